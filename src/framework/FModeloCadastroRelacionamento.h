#pragma once
// The membership editor: who takes part in something and who does not. The module's `dts` lists
// every candidate with a participation flag ("V" takes part, "F" does not); the candidates outside
// are listed on the left, the participants in the grid on the right. "-->" starts a new participant
// from the chosen candidate (saved with the toolbar's "F5-Gravar"), "<--" deletes the current
// participant through the toolbar; an optional group holds controls for the participant's own
// properties, editable only while the participant is being edited.
//
// A concrete editor puts its property controls in GroupBoxPropriedades (and shows it), then calls
// Exibir with the module; `dts` must carry the key fields, the flag field and the description, and
// its commands write the membership.

#include "framework/DModeloDataset.h"
#include "framework/FModeloCadastro.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QGroupBox;
class QListWidget;
class QPushButton;
class T_FrmModeloCadastroToolbar;
class TEspecialHint;

namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace widgets {
class DbGrid;
}

// A candidate outside: its description and the values of the three key fields.
struct TItemRelacionamento
{
    QString Descricao;
    QVariant ValorChave1;
    QVariant ValorChave2;
    QVariant ValorChave3;
};
using TListaItemRelacionamento = QList<TItemRelacionamento>;

class T_FrmModeloCadastroRelacionamento : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    explicit T_FrmModeloCadastroRelacionamento(QWidget *parent = nullptr);
    ~T_FrmModeloCadastroRelacionamento() override;

    static constexpr int TempoDica = 3000;

    QWidget *TabSheetRelacionamento;
    T_FrmModeloCadastroToolbar *ToolbarRelacionamento;
    QListWidget *ListBoxNaoParticipante;
    widgets::DbGrid *DBGridParticipantes;
    QPushButton *btnAdicionar, *btnRemover;
    // Hidden until the concrete editor puts controls in it.
    QGroupBox *GroupBoxPropriedades;
    TEspecialHint *HintNaoParticipante, *HintParticipante;
    db::DataSource *DataSourceRelacionamento;

    // Binds the module and shows the window modally. Key fields left empty are not used.
    int Exibir(const QString &legenda, T_DmModeloDataset *modulo, int idFuncionalidade,
               const QString &campoChave1, const QString &campoChave2, const QString &campoChave3,
               const QString &campoParticipa, const QString &campoDescricao);
    // Binds the module without showing the window (Exibir does this first).
    void Vincular(const QString &legenda, T_DmModeloDataset *modulo, int idFuncionalidade,
                  const QString &campoChave1, const QString &campoChave2, const QString &campoChave3,
                  const QString &campoParticipa, const QString &campoDescricao);

    // Re-reads `dts`: the candidates outside go to the left list, the grid shows the participants.
    void PreencherListas();
    // "-->": the chosen candidate becomes a new participant row.
    void Adicionar();
    // "<--": deletes the current participant (with the toolbar's confirmation).
    void Remover();

    const TListaItemRelacionamento &ListaItens() const { return m_itens; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void atualizarEstado();
    void exibirDicaLista();
    void exibirDicaGrade();
    db::DataSet *dts() const;

    QPointer<T_DmModeloDataset> m_modulo;
    TListaItemRelacionamento m_itens;
    QStringList m_camposChave;
    QString m_campoParticipa;
    QString m_campoDescricao;
    bool m_setasPermitidas = true;
    bool m_adicionando = false;
    std::function<void(db::DataSet &)> m_antesInserir;
};
