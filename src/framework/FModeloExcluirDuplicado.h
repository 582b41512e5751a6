#pragma once
// The duplicate merge window: shows the record to be removed (the module's current record) and a
// lookup frame to choose the record that will receive everything linked to it. "Confirmar" refuses
// an empty choice and a record merged into itself, then asks the user to type the removed
// record's key before the window closes with OK; the module then transfers the records.

#include "framework/DModeloDatasetPesquisa.h"
#include "framework/FModelo.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFraDBEditLookup;

namespace db {
class DataSource;
}

class T_FrmModeloExcluirDuplicado : public T_FrmModelo, public IFormExcluirDuplicado
{
    Q_OBJECT

public:
    // `dono` is the module whose current record is to be removed.
    Q_INVOKABLE explicit T_FrmModeloExcluirDuplicado(QObject *dono);
    ~T_FrmModeloExcluirDuplicado() override;

    QGroupBox *GroupBoxExcluir;
    QLabel *LabelExcluir;
    QLineEdit *EditExcluir;
    QGroupBox *GroupBoxReceber;
    TFraDBEditLookup *FraReceber;
    QPushButton *btnConfirmar;
    QPushButton *btnCancelar;
    db::DataSource *dsReceber;

    int Executar() override;
    int ChaveReceptora() const override { return m_chaveReceptora; }
    // The second instance of the module: its dtsPesquisa holds the row being chosen.
    T_DmModeloDatasetPesquisaExcluirDuplicado *ModuloReceptor() const { return m_receptor.get(); }
    // What "Confirmar" does; raises the refusals, closes with OK once the key was typed.
    void Confirmar();

private:
    T_DmModeloDatasetPesquisaExcluirDuplicado *m_modulo;
    std::unique_ptr<T_DmModeloDatasetPesquisaExcluirDuplicado> m_receptor;
    QString m_nomeID;
    QString m_nomeDS;
    QVariant m_chaveRemover;
    QString m_descricaoRemover;
    int m_chaveReceptora = 0;
};
