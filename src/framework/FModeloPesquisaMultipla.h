#pragma once
// The multiple search: the user searches a searchable data module by typed text, gathers rows of
// the results into a selection ("-->" and "<--", a double click adds) and confirms; the result is
// the keys of the selected rows joined by ",". Two instances of the module's class serve it: one
// lists the results, the other holds the selection, which lives only in the window and is never
// written to the server. Rows already selected are shown in italics in the results.
//
// PesquisarMultiplo(entity) opens it for the module class registered under that entity name
// (RegistrarEntidade); the module class needs a Q_INVOKABLE constructor taking its owner as
// `QObject *` and implements IPesquisaRapida and IPesquisaMultipla.

#include "framework/FModelo.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class T_DmModeloDatasetPesquisa;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

class T_FrmModeloPesquisaMultipla : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit T_FrmModeloPesquisaMultipla(QWidget *parent = nullptr);
    ~T_FrmModeloPesquisaMultipla() override;

    // Opens the window for the module class of the entity ("CLIENTE" ...); the selected keys joined
    // by ",", or empty after "Cancelar" and for an entity without a class.
    static QString PesquisarMultiplo(const QString &entidade, QWidget *dono = nullptr);
    // The module class that serves an entity name (the entity's own folder registers it).
    static void RegistrarEntidade(const QString &entidade, const QMetaObject *classeModulo);
    static void RemoverEntidade(const QString &entidade);
    static const QMetaObject *ClasseEntidade(const QString &entidade);

    QTabWidget *PageControlPesquisa;
    QWidget *TabSheetPesquisar;
    QLabel *lblPesquisa;
    QLineEdit *edtPesquisa;
    QPushButton *btnPesquisar;
    widgets::DbGrid *grdPesquisa;
    widgets::DbGrid *grdSelecionado;
    QPushButton *btnAdicionar, *btnRemover;
    QPushButton *btnOK, *btnCancelar;

    // Creates the two module instances, prepares and opens them and shows the window modally;
    // returns the modal result (mrOk, mrCancel).
    int Exibir(const QMetaObject *classeModulo);

    // "&Pesquisar" (and Enter anywhere in the window).
    void Pesquisar();
    // "-->": the current result row joins the selection, unless it is there already.
    void Adicionar();
    // "<--": the current selection row leaves it.
    void Remover();
    // "&OK": builds the result and closes.
    void Confirmar();

    const QString &Resultado() const { return m_resultado; }
    T_DmModeloDatasetPesquisa *ModuloPesquisa() const { return m_pesquisa; }
    T_DmModeloDatasetPesquisa *ModuloSelecionado() const { return m_selecionado; }
    // True when the selection holds a row whose every field equals the result row `linha`.
    bool LinhaSelecionada(int linha) const;

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;

private:
    T_DmModeloDatasetPesquisa *criarModulo(const QMetaObject *classeModulo);

    T_DmModeloDatasetPesquisa *m_pesquisa = nullptr;
    T_DmModeloDatasetPesquisa *m_selecionado = nullptr;
    db::DataSource *m_fontePesquisa;
    db::DataSource *m_fonteSelecionado;
    QString m_resultado;
};
