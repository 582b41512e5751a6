#pragma once
// The record-editing toolbar every register window places on its tab pages: the standard commands
// (search, insert, delete, edit, save, cancel, refresh, reports, audit and up to 20 screen commands)
// bound to one dataset of an entity data module, their enabling by the dataset's state, the
// permissions per functionality of the screen commands, the functionality hint shown with Shift,
// a configurable button order and the unsaved-changes dialog.

#include "framework/FModeloCadastro.h"
#include "framework/PLista.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QHBoxLayout;
class T_DmModeloDataset;

namespace db {
class DataSet;
class DataSource;
} // namespace db

// What the forms ask of the rest of the program. Unset answers: levels, functionality names and the
// login come from the working context (TContextoTrabalho) when one is installed, otherwise every
// functionality is granted (the pseudo-functionality -2 never); no report is linked until the report
// catalogue installs its answers, and no audit window opens until the program installs it.
struct TServicosFormulario
{
    std::function<int(int idFuncionalidade)> TipoAcesso;
    std::function<QString(int idFuncionalidade)> NomeFuncionalidade;
    // The login of the operator in the program ("suporte" for the support user).
    std::function<QString()> LoginAtual;
    // Code and name of every report linked to the functionality.
    std::function<QList<QPair<int, QString>>(int idFuncionalidade)> RelatoriosAssociados;
    std::function<void(int codigoRelatorio, const TLista &parametros)> ExecutarRelatorio;
    // The audit window of the rows of those tables with those keys; `legenda` follows its caption.
    std::function<void(QWidget *dono, const QString &legenda, const QStringList &tabelas,
                       const QStringList &chaves)>
        AbrirAuditoria;

    static TServicosFormulario &atual();
    // Back to the answers above (tests).
    static void restaurar();

    int tipoAcesso(int idFuncionalidade) const;
    QString nomeFuncionalidade(int idFuncionalidade) const;
    QString loginAtual() const;
};

enum TBotaoToolbar {
    btLocalizar,
    btAnterior,
    btProximo,
    btInserir,
    btExcluir,
    btEditar,
    btConfirmar,
    btCancelar,
    btCustom1,
    btCustom2,
    btCustom3,
    btCustom4,
    btCustom5,
    btAuditoria,
    btOperacoes,
    btAtualizar,
    btRelatorios,
};

class T_FrmModeloCadastroToolbar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int QuantidadeBotoes = 17;
    static constexpr int QuantidadeCustom = 20;

    explicit T_FrmModeloCadastroToolbar(QWidget *parent = nullptr);
    ~T_FrmModeloCadastroToolbar() override;

    // Buttons, in design order.
    QToolButton *ToolButtonLocalizar, *ToolButton2, *ToolButton3, *ToolButtonInserir, *ToolButtonExcluir,
        *ToolButtonEditar, *ToolButtonConfirmar, *ToolButtonCancelar, *ToolButtonCustom1, *ToolButtonCustom2,
        *ToolButton1, *ToolButton4, *ToolButtonCustom5, *ToolButtonAuditoria, *ToolButtonOperacoes,
        *ToolButtonAtualizar, *ToolButtonRelatorios;

    QAction *actLocalizar, *actLocalizarPesquisaAnterior, *actLocalizarPesquisaProximo;
    QAction *actDataSetInsert, *actDataSetDelete, *actDataSetEdit, *actDataSetPost, *actDataSetCancel;
    QAction *actDataSetFirst, *actDataSetPrior, *actDataSetNext, *actDataSetLast;
    QAction *actCustom1, *actCustom2, *actCustom3, *actCustom4, *actCustom5;
    QAction *actCustom11, *actCustom12, *actCustom13, *actCustom14, *actCustom15, *actCustom16, *actCustom17,
        *actCustom18, *actCustom19, *actCustom20;
    QAction *actAuditoria, *actAtualizar, *actRelatorios;
    QMenu *PopupMenuOperacoes, *PopupMenuRelatorios;
    db::DataSource *DatasourceCadastro;

    void Inicializar(int idFuncionalidade, db::DataSet *dataSet, QWidget *winControlIniciarInsercao);
    void DefinirPermissaoCustom(int numeroCustom, int idFuncionalidade, int nivelMinimo);
    void OrdemBotoesToolbar(const QList<TBotaoToolbar> &ordem);
    void OrganizarBotoes();
    // False when the user chose to stay (or saving failed).
    bool ConfirmarPendencias();

    // Asked by "F5-Gravar" before the record is posted; false leaves it being edited.
    std::function<bool()> AntesGravar;

    int IdFuncionalidade() const { return m_idFuncionalidade; }
    db::DataSet *DataSet() const;
    T_DmModeloDataset *ModuloDados() const;
    QWidget *WinControl_IniciarInsercao() const { return m_controleInsercao; }
    // The action of a custom number (1 to 5, 11 to 20), or null.
    QAction *AcaoCustom(int numeroCustom) const;
    QToolButton *Botao(TBotaoToolbar botao) const { return m_botoes[botao]; }
    // The buttons in the order they are shown, visible ones first.
    QList<QToolButton *> BotoesExibidos() const;
    QList<QAction *> Acoes() const { return m_acoes; }

    QString TextoHint() const { return m_hint; }
    QLabel *JanelaHint() const { return m_janelaHint; }
    QTimer *TimerHint() const { return m_timerHint; }

    TLista &ParametrosRelatorio() { return m_parametrosRelatorio; }

    T_FrmModeloCadastro *FormularioCadastro() const { return m_formulario; }
    void DefinirFormularioCadastro(T_FrmModeloCadastro *formulario) { m_formulario = formulario; }

    // The enabling of the actions after a state change of the dataset.
    void AtualizarEstado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarBotao(TBotaoToolbar botao, QToolButton *&membro, const char *nome, QAction *acao);
    QAction *criarAcao(const char *nome, const QString &legenda, int imagem);
    void conectarAcao(QAction *acao, void (T_FrmModeloCadastroToolbar::*executar)());
    void reconstruirHint();
    void MostrarHintComNomeFuncionalidade(QObject *origem, Qt::KeyboardModifiers modificadores,
                                          const QPoint &posicaoGlobal);
    void antesDaAcao();
    void exigirDataSet() const;
    void atualizarAcoesDataSet();

    void Localizar();
    void PesquisaAnterior();
    void PesquisaProxima();
    void Inserir();
    void Excluir();
    void Editar();
    void Gravar();
    void Cancelar();
    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();
    void Atualizar();
    void Relatorios();

    int m_idFuncionalidade = 0;
    QPointer<QWidget> m_controleInsercao;
    std::array<QPair<int, int>, QuantidadeCustom> m_permissoes{};
    QList<TBotaoToolbar> m_ordem;
    QList<QPair<QAction *, bool>> m_estadosSalvos;
    bool m_estadosGuardados = false;
    TLista m_parametrosRelatorio;
    QPointer<T_FrmModeloCadastro> m_formulario;

    std::array<QToolButton *, QuantidadeBotoes> m_botoes{};
    QList<QAction *> m_acoes;
    QList<QAction *> m_acoesDataSet;
    QHBoxLayout *m_layout = nullptr;
    QString m_hint;
    QLabel *m_janelaHint = nullptr;
    QTimer *m_timerHint = nullptr;
    QList<QMetaObject::Connection> m_ligacoesDataSet;
};
