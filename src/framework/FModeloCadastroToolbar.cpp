/*
 * Builds the command toolbar of a record-editing form: a row of tool buttons, each bound to an
 * action, that drives a data set through a data source (search, insert, edit, save, cancel,
 * delete, move, refresh, reports). Inicializar must run first: it stores the functionality id and
 * the data set, and wires the data set's signals to AtualizarEstado. AtualizarEstado keeps every
 * action's enabled state in step with the data set, disabling the other visible actions while a
 * record is being edited and restoring them afterwards. Custom actions are shown or hidden by
 * OrganizarBotoes from permission pairs stored by DefinirPermissaoCustom, checked through the
 * process-wide TServicosFormulario. Holding Shift while moving the mouse over the toolbar shows a
 * hint naming the functionalities involved.
 */
#include "framework/FModeloCadastroToolbar.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastro.h"
#include "framework/UContextoTrabalho.h"
#include "widgets/Controles.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// --- services ------------------------------------------------------------------------------------------

TServicosFormulario &TServicosFormulario::atual()
{
    // A function-local static, so the whole process shares one instance, built on the first call.
    static TServicosFormulario servicos;
    return servicos;
}

void TServicosFormulario::restaurar()
{
    // Assigns a default-built object over the shared instance, which drops every hook set on it;
    // references already taken from atual() stay valid because the object itself is the same.
    atual() = TServicosFormulario();
}

// Precedence is the hook, then the working context, then a fixed fallback: with neither, id -2
// yields 0 and any other id yields 2.
int TServicosFormulario::tipoAcesso(int idFuncionalidade) const
{
    if (TipoAcesso)
        return TipoAcesso(idFuncionalidade);
    if (const TContextoTrabalho *acesso = ContextoTrabalho())
        return acesso->TipoAcesso(idFuncionalidade);
    return idFuncionalidade == -2 ? 0 : 2;
}

// Same precedence as tipoAcesso; with no hook and no context the id itself is returned as text,
// e.g. 42 gives "42".
QString TServicosFormulario::nomeFuncionalidade(int idFuncionalidade) const
{
    if (NomeFuncionalidade)
        return NomeFuncionalidade(idFuncionalidade);
    if (const TContextoTrabalho *acesso = ContextoTrabalho())
        return acesso->NomeFuncionalidade(idFuncionalidade);
    return QString::number(idFuncionalidade);
}

// Yields an empty string when there is neither a hook nor a working context.
QString TServicosFormulario::loginAtual() const
{
    if (LoginAtual)
        return LoginAtual();
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso ? acesso->Login : QString();
}

// --- toolbar -------------------------------------------------------------------------------------------

namespace {

// True when the server's error text reports a delete blocked by a referencing row; any of the
// three phrasings counts, and Excluir uses it to tell this failure from any other.
bool conflitoReferencia(const QString &mensagem)
{
    return mensagem.contains(QLatin1String("DELETE statement conflicted with COLUMN REFERENCE constraint")) ||
           mensagem.contains(QLatin1String("DELETE statement conflicted with the REFERENCE constraint")) ||
           mensagem.contains(QLatin1String("DELETE statement conflicted with TABLE REFERENCE constraint"));
}

// Reads the runtime class from Qt's meta-object, so a subclass reports its own name, not the
// declared type's.
QString nomeClasse(const QObject *objeto)
{
    return QString::fromLatin1(objeto->metaObject()->className());
}

} // namespace

T_FrmModeloCadastroToolbar::T_FrmModeloCadastroToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("_FrmModeloCadastroToolbar"));
    setFocusPolicy(Qt::ClickFocus);
    // Mouse tracking makes MouseMove arrive without a pressed button, which the Shift hint in
    // eventFilter depends on.
    setMouseTracking(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Owned by the toolbar; it has no data set until Inicializar attaches one, and DataSet() reads
    // through it.
    DatasourceCadastro = new db::DataSource(this);
    DatasourceCadastro->setObjectName(QStringLiteral("DatasourceCadastro"));

    actLocalizar = criarAcao("actLocalizar", QStringLiteral("F9-Pesquisar"), TDmImagem::imgPesquisar);
    actLocalizarPesquisaAnterior =
        criarAcao("actLocalizarPesquisaAnterior", QStringLiteral("Anterior"), TDmImagem::imgAnterior);
    actLocalizarPesquisaProximo =
        criarAcao("actLocalizarPesquisaProximo", QStringLiteral("Próximo"), TDmImagem::imgProximo);
    actDataSetInsert = criarAcao("actDataSetInsert", QStringLiteral("F2-Inserir"), TDmImagem::imgInserir);
    actDataSetDelete = criarAcao("actDataSetDelete", QStringLiteral("F3-Apagar"), TDmImagem::imgExcluir);
    actDataSetEdit = criarAcao("actDataSetEdit", QStringLiteral("F4-Alterar"), TDmImagem::imgEditar);
    actDataSetPost = criarAcao("actDataSetPost", QStringLiteral("F5-Gravar"), TDmImagem::imgGravar);
    actDataSetCancel = criarAcao("actDataSetCancel", QStringLiteral("F6-Cancelar"), TDmImagem::imgCancelar);
    actDataSetFirst = criarAcao("actDataSetFirst", QStringLiteral("Primeiro"), TDmImagem::imgPrimeiro);
    actDataSetPrior = criarAcao("actDataSetPrior", QStringLiteral("Anterior"), TDmImagem::imgAnterior);
    actDataSetNext = criarAcao("actDataSetNext", QStringLiteral("Próximo"), TDmImagem::imgProximo);
    actDataSetLast = criarAcao("actDataSetLast", QStringLiteral("Último"), TDmImagem::imgUltimo);
    actCustom1 = criarAcao("actCustom1", QStringLiteral("Custom1"), TDmImagem::imgCustom);
    actCustom2 = criarAcao("actCustom2", QStringLiteral("Custom2"), TDmImagem::imgCustom);
    actCustom3 = criarAcao("actCustom3", QStringLiteral("Custom3"), TDmImagem::imgCustom);
    actCustom4 = criarAcao("actCustom4", QStringLiteral("Custom4"), TDmImagem::imgCustom);
    actCustom5 = criarAcao("actCustom5", QStringLiteral("Custom5"), TDmImagem::imgCustom);
    // Pointers to the ten members let one loop fill them, deriving name and caption from the
    // index: i = 0 gives "actCustom11" and "Custom11", i = 9 gives "actCustom20" and "Custom20".
    QAction **altos[] = {&actCustom11, &actCustom12, &actCustom13, &actCustom14, &actCustom15,
                         &actCustom16, &actCustom17, &actCustom18, &actCustom19, &actCustom20};
    for (int i = 0; i < 10; ++i) {
        const QByteArray nome = "actCustom" + QByteArray::number(11 + i);
        *altos[i] = criarAcao(nome.constData(), QStringLiteral("Custom%1").arg(11 + i), TDmImagem::imgCustom);
    }
    actAuditoria = criarAcao("actAuditoria", QStringLiteral("Auditoria"), TDmImagem::imgAuditoria);
    actAtualizar = criarAcao("actAtualizar", QStringLiteral("F8-Atualizar"), TDmImagem::imgAtualizar);
    actRelatorios = criarAcao("actRelatorios", QStringLiteral("F10-Relatórios"), TDmImagem::imgRelatorios);
    // The nine actions whose enabled state atualizarAcoesDataSet computes; AtualizarEstado leaves
    // these out when it saves and disables the others during an edit.
    m_acoesDataSet = {actDataSetInsert, actDataSetDelete, actDataSetEdit, actDataSetPost, actDataSetCancel,
                      actDataSetFirst,  actDataSetPrior,  actDataSetNext, actDataSetLast};

    PopupMenuOperacoes = new QMenu(this);
    PopupMenuOperacoes->setObjectName(QStringLiteral("PopupMenuOperacoes"));
    PopupMenuRelatorios = new QMenu(this);
    PopupMenuRelatorios->setObjectName(QStringLiteral("PopupMenuRelatorios"));

    // The order of these calls is the default left-to-right order; OrganizarBotoes replaces it
    // only when OrdemBotoesToolbar has stored an order.
    criarBotao(btLocalizar, ToolButtonLocalizar, "ToolButtonLocalizar", actLocalizar);
    criarBotao(btAnterior, ToolButton2, "ToolButton2", actLocalizarPesquisaAnterior);
    criarBotao(btProximo, ToolButton3, "ToolButton3", actLocalizarPesquisaProximo);
    criarBotao(btInserir, ToolButtonInserir, "ToolButtonInserir", actDataSetInsert);
    criarBotao(btExcluir, ToolButtonExcluir, "ToolButtonExcluir", actDataSetDelete);
    criarBotao(btEditar, ToolButtonEditar, "ToolButtonEditar", actDataSetEdit);
    criarBotao(btConfirmar, ToolButtonConfirmar, "ToolButtonConfirmar", actDataSetPost);
    criarBotao(btCancelar, ToolButtonCancelar, "ToolButtonCancelar", actDataSetCancel);
    criarBotao(btCustom1, ToolButtonCustom1, "ToolButtonCustom1", actCustom1);
    criarBotao(btCustom2, ToolButtonCustom2, "ToolButtonCustom2", actCustom2);
    criarBotao(btCustom3, ToolButton1, "ToolButton1", actCustom3);
    criarBotao(btCustom4, ToolButton4, "ToolButton4", actCustom4);
    criarBotao(btCustom5, ToolButtonCustom5, "ToolButtonCustom5", actCustom5);
    criarBotao(btAuditoria, ToolButtonAuditoria, "ToolButtonAuditoria", actAuditoria);
    // This button has no action: it only opens PopupMenuOperacoes, so its visibility is not tied
    // to an action's.
    criarBotao(btOperacoes, ToolButtonOperacoes, "ToolButtonOperacoes", nullptr);
    criarBotao(btAtualizar, ToolButtonAtualizar, "ToolButtonAtualizar", actAtualizar);
    criarBotao(btRelatorios, ToolButtonRelatorios, "ToolButtonRelatorios", actRelatorios);
    // The trailing stretch keeps the buttons packed to the left; OrganizarBotoes reinserts buttons
    // from index 0, so they stay in front of it.
    m_layout->addStretch(1);

    ToolButtonOperacoes->setText(QStringLiteral("Operações"));
    if (TDmImagem *imagens = TDmImagem::instancia())
        ToolButtonOperacoes->setIcon(imagens->imlCadastro->icone(TDmImagem::imgOperacoes));
    ToolButtonOperacoes->setMenu(PopupMenuOperacoes);
    ToolButtonOperacoes->setPopupMode(QToolButton::InstantPopup);
    // Starts hidden; OrganizarBotoes only ever narrows its visibility, so the form has to show it
    // before that check can keep it.
    ToolButtonOperacoes->setVisible(false);

    // Only insert, delete, edit, save, cancel and refresh remain visible by default; the form must
    // show any of the others it wants.
    for (QAction *a : {actLocalizar, actLocalizarPesquisaAnterior, actLocalizarPesquisaProximo, actCustom1,
                       actCustom2, actCustom3, actCustom4, actCustom5, actAuditoria, actRelatorios,
                       actDataSetFirst, actDataSetPrior, actDataSetNext, actDataSetLast})
        a->setVisible(false);
    for (QAction *a : {actCustom11, actCustom12, actCustom13, actCustom14, actCustom15, actCustom16,
                       actCustom17, actCustom18, actCustom19, actCustom20})
        a->setVisible(false);

    // Every one of these runs antesDaAcao first, so the focused editor hands over its text before
    // the command reads the data set.
    conectarAcao(actLocalizar, &T_FrmModeloCadastroToolbar::Localizar);
    conectarAcao(actLocalizarPesquisaAnterior, &T_FrmModeloCadastroToolbar::PesquisaAnterior);
    conectarAcao(actLocalizarPesquisaProximo, &T_FrmModeloCadastroToolbar::PesquisaProxima);
    conectarAcao(actDataSetInsert, &T_FrmModeloCadastroToolbar::Inserir);
    conectarAcao(actDataSetDelete, &T_FrmModeloCadastroToolbar::Excluir);
    conectarAcao(actDataSetEdit, &T_FrmModeloCadastroToolbar::Editar);
    conectarAcao(actDataSetPost, &T_FrmModeloCadastroToolbar::Gravar);
    conectarAcao(actDataSetCancel, &T_FrmModeloCadastroToolbar::Cancelar);
    conectarAcao(actDataSetFirst, &T_FrmModeloCadastroToolbar::Primeiro);
    conectarAcao(actDataSetPrior, &T_FrmModeloCadastroToolbar::Anterior);
    conectarAcao(actDataSetNext, &T_FrmModeloCadastroToolbar::Proximo);
    conectarAcao(actDataSetLast, &T_FrmModeloCadastroToolbar::Ultimo);
    conectarAcao(actAtualizar, &T_FrmModeloCadastroToolbar::Atualizar);
    conectarAcao(actRelatorios, &T_FrmModeloCadastroToolbar::Relatorios);
    // Actions with no handler here (the customs and audit) still get antesDaAcao; since Qt calls
    // slots in connection order, it runs before any handler the form connects later.
    for (QAction *a : m_acoes) {
        if (a != actDataSetInsert && a != actDataSetDelete && a != actDataSetEdit && a != actDataSetPost &&
            a != actDataSetCancel && a != actDataSetFirst && a != actDataSetPrior && a != actDataSetNext &&
            a != actDataSetLast && a != actLocalizar && a != actLocalizarPesquisaAnterior &&
            a != actLocalizarPesquisaProximo && a != actAtualizar && a != actRelatorios)
            connect(
                a, &QAction::triggered, this, [this] { antesDaAcao(); }, Qt::DirectConnection);
    }

    // A ToolTip-flagged label is its own top-level window, so it can float over other widgets at a
    // screen position; it uses the tooltip palette.
    m_janelaHint = new QLabel(this, Qt::ToolTip);
    m_janelaHint->setObjectName(QStringLiteral("HintFuncionalidade"));
    m_janelaHint->setWordWrap(true);
    m_janelaHint->setMaximumWidth(600);
    m_janelaHint->setMargin(4);
    m_janelaHint->setFrameShape(QFrame::Box);
    m_janelaHint->setAutoFillBackground(true);
    m_janelaHint->setBackgroundRole(QPalette::ToolTipBase);
    m_janelaHint->setForegroundRole(QPalette::ToolTipText);
    // Single-shot and restarted by each shown hint, so the hint closes one second after the last
    // Shift mouse move.
    m_timerHint = new QTimer(this);
    m_timerHint->setObjectName(QStringLiteral("TimerHint"));
    m_timerHint->setSingleShot(true);
    m_timerHint->setInterval(1000);
    connect(m_timerHint, &QTimer::timeout, m_janelaHint, &QWidget::hide);

    // With no data set yet, ativo is false and all nine data-set actions start disabled.
    atualizarAcoesDataSet();
}

T_FrmModeloCadastroToolbar::~T_FrmModeloCadastroToolbar()
{
    // These connections include ones to the search data set, which the toolbar does not own, so
    // they are cut explicitly.
    for (const QMetaObject::Connection &c : std::as_const(m_ligacoesDataSet))
        disconnect(c);
}

QAction *T_FrmModeloCadastroToolbar::criarAcao(const char *nome, const QString &legenda, int imagem)
{
    // The action is registered on the widget and in m_acoes; m_acoes is what AtualizarEstado and
    // the constructor's antesDaAcao loop walk.
    auto *acao = new QAction(legenda, this);
    acao->setObjectName(QString::fromLatin1(nome));
    // The icon is set only when the image module exists; otherwise the action has text alone.
    if (TDmImagem *imagens = TDmImagem::instancia())
        acao->setIcon(imagens->imlCadastro->icone(imagem));
    addAction(acao);
    m_acoes.append(acao);
    return acao;
}

void T_FrmModeloCadastroToolbar::criarBotao(TBotaoToolbar botao, QToolButton *&membro, const char *nome,
                                            QAction *acao)
{
    membro = new QToolButton(this);
    membro->setObjectName(QString::fromLatin1(nome));
    membro->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    membro->setAutoRaise(true);
    membro->setIconSize(QSize(24, 24));
    // Clicking a button never moves focus onto it, so the editor being typed in keeps focus until
    // antesDaAcao deals with it.
    membro->setFocusPolicy(Qt::NoFocus);
    membro->setMouseTracking(true);
    // Filtering each button's events lets mouse moves over any button reach eventFilter and show
    // the hint.
    membro->installEventFilter(this);
    if (acao) {
        membro->setDefaultAction(acao);
        membro->setVisible(acao->isVisible());
        // A button follows its action's visibility, as it does on a toolbar.
        connect(acao, &QAction::changed, membro, [membro, acao] {
            // isVisibleTo(parent) reads the button's own flag even when the toolbar is hidden;
            // changed also fires for text and enabled changes, so visibility is only touched when
            // it differs.
            if (membro->isVisibleTo(membro->parentWidget()) != acao->isVisible())
                membro->setVisible(acao->isVisible());
        });
    }
    m_layout->addWidget(membro);
    // m_botoes is keyed by TBotaoToolbar; OrdemBotoesToolbar requires it to hold every button and
    // OrganizarBotoes indexes it by the stored order.
    m_botoes[botao] = membro;
}

void T_FrmModeloCadastroToolbar::conectarAcao(QAction *acao, void (T_FrmModeloCadastroToolbar::*executar)())
{
    // Binds a handler to an action with antesDaAcao run in front of it; each action is connected
    // this way once, in the constructor.
    connect(acao, &QAction::triggered, this, [this, executar] {
        antesDaAcao();
        (this->*executar)();
    });
}

// --- configuration ---------------------------------------------------------------------------------------

void T_FrmModeloCadastroToolbar::Inicializar(int idFuncionalidade, db::DataSet *dataSet,
                                             QWidget *winControlIniciarInsercao)
{
    // All three checks run before any state changes, so a rejected call leaves the toolbar as it
    // was.
    if (!dataSet)
        throw Exception(QStringLiteral("Atributo 'DataSet' não atribuído."));
    if (!winControlIniciarInsercao)
        throw Exception(QStringLiteral("Atributo 'WinControl_IniciarInsercao' não atribuído."));
    // Zero means unset; negative ids such as -1 and -2 are accepted, and Relatorios and tipoAcesso
    // give them special treatment.
    if (idFuncionalidade == 0)
        throw Exception(QStringLiteral("Atributo 'IdFuncionalidade' não atribuído."));

    m_idFuncionalidade = idFuncionalidade;
    // Resets every custom permission to {0, 0}, so DefinirPermissaoCustom calls made before
    // Inicializar are lost and must come after it.
    m_permissoes.fill({0, 0});
    reconstruirHint();
    // Filtering the toolbar's own events lets mouse moves over the frame's empty area show the
    // hint as the buttons do.
    removeEventFilter(this);
    installEventFilter(this);

    m_controleInsercao = winControlIniciarInsercao;
    // Cuts the links made by an earlier Inicializar, so calling it again neither fires
    // AtualizarEstado twice nor keeps following the old data set.
    for (const QMetaObject::Connection &c : std::as_const(m_ligacoesDataSet))
        disconnect(c);
    m_ligacoesDataSet.clear();
    DatasourceCadastro->setDataSet(dataSet);
    m_ligacoesDataSet.append(
        connect(DatasourceCadastro, &db::DataSource::stateChanged, this, [this] { AtualizarEstado(); }));
    m_ligacoesDataSet.append(
        connect(DatasourceCadastro, &db::DataSource::scrolled, this, [this] { AtualizarEstado(); }));
    m_ligacoesDataSet.append(
        connect(DatasourceCadastro, &db::DataSource::layoutChanged, this, [this] { AtualizarEstado(); }));
    m_ligacoesDataSet.append(
        connect(DatasourceCadastro, &db::DataSource::dataChanged, this, [this](db::Field *f) {
            // A null field means the whole record changed; a single field's change does not
            // recompute the state.
            if (!f)
                AtualizarEstado();
        }));
    // When the data module owns a search data set, its moves also refresh the previous/next search
    // actions.
    if (auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados())) {
        m_ligacoesDataSet.append(
            connect(pesquisa->dtsPesquisa, &db::DataSet::scrolled, this, [this] { AtualizarEstado(); }));
        m_ligacoesDataSet.append(
            connect(pesquisa->dtsPesquisa, &db::DataSet::stateChanged, this, [this] { AtualizarEstado(); }));
    }

    // Checked after the wiring and against the current visibility, so the search buttons must be
    // shown before Inicializar for this to apply; the message names the data module's class, or
    // else the data set's parent.
    if ((actLocalizarPesquisaAnterior->isVisible() || actLocalizarPesquisaProximo->isVisible()) &&
        !dynamic_cast<IPesquisaParaCadastro *>(ModuloDados())) {
        const QObject *dono = ModuloDados() ? static_cast<QObject *>(ModuloDados()) : dataSet->parent();
        throw Exception(
            QStringLiteral("A classe ") + (dono ? nomeClasse(dono) : QString()) +
            QStringLiteral(" precisa implementar a interface IPesquisaParaCadastro para exibir os "
                           "botões de pesquisa."));
    }
    AtualizarEstado();
}

db::DataSet *T_FrmModeloCadastroToolbar::DataSet() const
{
    return DatasourceCadastro->dataSet();
}

T_DmModeloDataset *T_FrmModeloCadastroToolbar::ModuloDados() const
{
    db::DataSet *d = DataSet();
    // The data module is the data set's Qt parent when that parent is a T_DmModeloDataset; any
    // other parent, or no data set, gives null.
    return d ? qobject_cast<T_DmModeloDataset *>(d->parent()) : nullptr;
}

// Numbers 1 to 5 and 11 to 20 map to actions; 6 to 10 and anything outside those ranges give null.
QAction *T_FrmModeloCadastroToolbar::AcaoCustom(int numeroCustom) const
{
    switch (numeroCustom) {
    case 1:
        return actCustom1;
    case 2:
        return actCustom2;
    case 3:
        return actCustom3;
    case 4:
        return actCustom4;
    case 5:
        return actCustom5;
    default:
        break;
    }
    if (numeroCustom >= 11 && numeroCustom <= 20) {
        QAction *const altos[] = {actCustom11, actCustom12, actCustom13, actCustom14, actCustom15,
                                  actCustom16, actCustom17, actCustom18, actCustom19, actCustom20};
        return altos[numeroCustom - 11];
    }
    return nullptr;
}

void T_FrmModeloCadastroToolbar::DefinirPermissaoCustom(int numeroCustom, int idFuncionalidade,
                                                        int nivelMinimo)
{
    // Only the upper bound throws; numbers below 1 are ignored silently. Slot n - 1 is used, e.g.
    // custom 12 is stored at index 11.
    if (numeroCustom > QuantidadeCustom)
        throw Exception(QStringLiteral("O número de botões do tipo custom ultrapassou o limite."));
    if (numeroCustom < 1)
        return;
    m_permissoes[size_t(numeroCustom - 1)] = {idFuncionalidade, nivelMinimo};
    // Rebuilt at once so the Shift hint shows the new permission.
    reconstruirHint();
}

void T_FrmModeloCadastroToolbar::reconstruirHint()
{
    const TServicosFormulario &servicos = TServicosFormulario::atual();
    // The first line names the form's own functionality; one block follows per custom with a
    // positive id, so unset (0) and -1 entries are left out.
    m_hint = QStringLiteral("Padrão: ") + servicos.nomeFuncionalidade(m_idFuncionalidade).trimmed();
    for (int n = 1; n <= QuantidadeCustom; ++n) {
        const auto &[funcionalidade, nivel] = m_permissoes[size_t(n - 1)];
        if (funcionalidade <= 0)
            continue;
        QAction *acao = AcaoCustom(n);
        // For custom 3 with id 15 and minimum 2 this adds a blank line, then "Custom3: <name>
        // (número: 15; permissão mínima: 2)", the caption being the action's current text.
        m_hint += QStringLiteral("\r\n\r\n") + (acao ? acao->text() : QString()) + QStringLiteral(": ") +
                  servicos.nomeFuncionalidade(funcionalidade).trimmed() + QStringLiteral(" (número: ") +
                  QString::number(funcionalidade) + QStringLiteral("; permissão mínima: ") +
                  QString::number(nivel) + QStringLiteral(")");
    }
}

void T_FrmModeloCadastroToolbar::OrdemBotoesToolbar(const QList<TBotaoToolbar> &ordem)
{
    // Stored first and cleared on each error, so a rejected vector leaves no order for
    // OrganizarBotoes to apply.
    m_ordem = ordem;
    if (m_botoes.size() != size_t(QuantidadeBotoes) || ordem.size() != QuantidadeBotoes) {
        m_ordem.clear();
        throw Exception(QStringLiteral("Erro no vetor OrdemBotoesToolbar."));
    }
    for (int i = 0; i < ordem.size(); ++i) {
        // indexOf returns the first occurrence, so any repeat is caught at its second position:
        // for [A, B, A], i = 2 finds index 0.
        if (ordem.indexOf(ordem[i]) != i) {
            m_ordem.clear();
            throw Exception(
                QStringLiteral("Um mesmo botão está definido para ser exibido duas vezes na toolbar."));
        }
    }
}

// Must run after the permissions are set; it decides custom visibility, trims the operations
// button and applies the stored order.
void T_FrmModeloCadastroToolbar::OrganizarBotoes()
{
    const TServicosFormulario &servicos = TServicosFormulario::atual();
    for (int n = 1; n <= QuantidadeCustom; ++n) {
        QAction *acao = AcaoCustom(n);
        if (!acao)
            continue;
        const auto &[funcionalidade, nivel] = m_permissoes[size_t(n - 1)];
        // Id 0 hides the action, -1 shows it regardless of access, any other id shows it when its
        // access level reaches the minimum; with no hook or context tipoAcesso gives 2, so a
        // minimum of 2 shows and 3 hides.
        acao->setVisible(funcionalidade != 0 &&
                         (funcionalidade == -1 || servicos.tipoAcesso(funcionalidade) >= nivel));
    }

    // Only narrows: a hidden button stays hidden, a shown one stays only if the menu has a visible
    // item that is not a separator.
    if (ToolButtonOperacoes->isVisibleTo(this)) {
        bool algum = false;
        for (QAction *item : PopupMenuOperacoes->actions()) {
            if (item->isVisible() && !item->isSeparator())
                algum = true;
        }
        ToolButtonOperacoes->setVisible(algum);
    }

    // With no stored order the construction order stays as it is.
    if (m_ordem.isEmpty())
        return;
    for (TBotaoToolbar b : std::as_const(m_ordem)) {
        // The range check runs before anything is removed, so a bad value leaves the layout
        // untouched.
        if (int(b) < 0 || int(b) >= QuantidadeBotoes)
            throw Exception(QStringLiteral("Erro na re-ordenação dos botões."));
    }
    // Visible buttons in the vector's order; the hidden ones after them.
    for (QToolButton *botao : m_botoes)
        m_layout->removeWidget(botao);
    // Inserting at a growing index keeps the buttons ahead of the stretch; e.g. with order
    // [Relatorios, Inserir, ...] and Relatorios hidden, Inserir lands at 0 and Relatorios after
    // the last visible button.
    int posicao = 0;
    for (TBotaoToolbar b : std::as_const(m_ordem)) {
        if (m_botoes[b]->isVisibleTo(this))
            m_layout->insertWidget(posicao++, m_botoes[b]);
    }
    for (TBotaoToolbar b : std::as_const(m_ordem)) {
        if (!m_botoes[b]->isVisibleTo(this))
            m_layout->insertWidget(posicao++, m_botoes[b]);
    }
    m_layout->invalidate();
}

// Returns the shown buttons in layout order; the stretch item has no widget, so the cast yields
// null and it is skipped.
QList<QToolButton *> T_FrmModeloCadastroToolbar::BotoesExibidos() const
{
    QList<QToolButton *> lista;
    for (int i = 0; i < m_layout->count(); ++i) {
        auto *botao = qobject_cast<QToolButton *>(m_layout->itemAt(i)->widget());
        if (botao && botao->isVisibleTo(this))
            lista.append(botao);
    }
    return lista;
}

// --- state -------------------------------------------------------------------------------------------------

void T_FrmModeloCadastroToolbar::atualizarAcoesDataSet()
{
    db::DataSet *d = DataSet();
    const bool ativo = d && d->isActive();
    const bool editando = ativo && d->isEditing();
    const bool navegando = ativo && !editando;
    // An inactive data set counts as empty, so delete, edit and moves are off.
    const bool vazio = !ativo || d->isEmpty();
    actDataSetInsert->setEnabled(navegando);
    actDataSetDelete->setEnabled(navegando && !vazio);
    actDataSetEdit->setEnabled(navegando && !vazio);
    actDataSetPost->setEnabled(editando);
    actDataSetCancel->setEnabled(editando);
    // For an active, browsing, non-empty set where bof() is true and eof() false: insert, delete,
    // edit, next and last are on; save, cancel, first and prior are off.
    actDataSetFirst->setEnabled(navegando && !vazio && !d->bof());
    actDataSetPrior->setEnabled(navegando && !vazio && !d->bof());
    actDataSetNext->setEnabled(navegando && !vazio && !d->eof());
    actDataSetLast->setEnabled(navegando && !vazio && !d->eof());
}

void T_FrmModeloCadastroToolbar::AtualizarEstado()
{
    db::DataSet *d = DataSet();
    const bool editando = d && d->isEditing();
    // The flag makes the save happen once per edit, so later calls during the same edit do not
    // overwrite the saved states with the disabled ones.
    if (editando && !m_estadosGuardados) {
        m_estadosSalvos.clear();
        for (QAction *a : std::as_const(m_acoes)) {
            // A hidden action reads as disabled whatever it was set to: leave it alone.
            if (m_acoesDataSet.contains(a) || !a->isVisible())
                continue;
            m_estadosSalvos.append({a, a->isEnabled()});
            a->setEnabled(false);
        }
        m_estadosGuardados = true;
    } else if (!editando && m_estadosGuardados) {
        // Only the actions saved at the start of the edit are restored; those hidden then were
        // never touched.
        for (const auto &[acao, habilitada] : std::as_const(m_estadosSalvos))
            acao->setEnabled(habilitada);
        m_estadosSalvos.clear();
        m_estadosGuardados = false;
    }
    atualizarAcoesDataSet();
    // While editing, the search and audit actions stay as the save step left them.
    if (editando)
        return;

    if (auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados())) {
        db::DataSet *p = pesquisa->dtsPesquisa;
        const bool aberto = p->isActive();
        // recNo counts from 1: with 5 records, at recNo 1 only next is on, at recNo 5 only
        // previous.
        actLocalizarPesquisaAnterior->setEnabled(aberto && !p->isEmpty() && p->recNo() > 1);
        actLocalizarPesquisaProximo->setEnabled(aberto && !p->isEmpty() && p->recNo() < p->recordCount());
    }
    // Audit needs an active data set with at least one record.
    actAuditoria->setEnabled(d && d->isActive() && !d->isEmpty());
}

// --- hint --------------------------------------------------------------------------------------------------

bool T_FrmModeloCadastroToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Nothing happens before Inicializar sets a non-zero id; the event is always passed on, never
    // consumed.
    if (event->type() == QEvent::MouseMove && m_idFuncionalidade != 0) {
        auto *m = static_cast<QMouseEvent *>(event);
        MostrarHintComNomeFuncionalidade(watched, m->modifiers(), m->globalPosition().toPoint());
    }
    return QFrame::eventFilter(watched, event);
}

void T_FrmModeloCadastroToolbar::MostrarHintComNomeFuncionalidade(QObject *,
                                                                  Qt::KeyboardModifiers modificadores,
                                                                  const QPoint &posicaoGlobal)
{
    // Any mouse move without Shift closes the hint at once.
    if (!(modificadores & Qt::ShiftModifier)) {
        m_janelaHint->hide();
        return;
    }
    m_janelaHint->setText(m_hint);
    m_janelaHint->adjustSize();
    // Placed 10 pixels right of and below the cursor, and the timer restart keeps it up while
    // Shift moves continue.
    m_janelaHint->move(posicaoGlobal + QPoint(10, 10));
    m_janelaHint->show();
    m_timerHint->start();
}

// --- actions -----------------------------------------------------------------------------------------------

void T_FrmModeloCadastroToolbar::antesDaAcao()
{
    // Whatever is being typed reaches its field before the action runs.
    QWidget *janela = window();
    QWidget *focado = janela ? janela->focusWidget() : nullptr;
    // Nothing to flush when no widget has focus or the toolbar already has it.
    if (!focado || focado == this)
        return;
    // Taking focus makes the editor receive a focus-out; the check below confirms focus really
    // moved before handing it back.
    setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == this) {
        focado->setFocus(Qt::OtherFocusReason);
    } else {
        // Without an active window no focus change is delivered: leave the control by hand.
        QFocusEvent saida(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(focado, &saida);
        QFocusEvent entrada(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(focado, &entrada);
    }
}

void T_FrmModeloCadastroToolbar::exigirDataSet() const
{
    // Each command starts here, so one triggered before Inicializar throws instead of using a null
    // data set.
    if (!DataSet())
        throw Exception(QStringLiteral("Datasource não especificado."));
}

void T_FrmModeloCadastroToolbar::Localizar()
{
    exigirDataSet();
    auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados());
    auto *cadastro = dynamic_cast<IPesquisaParaCadastro *>(ModuloDados());
    // The data module must be both a search module and an IPesquisaParaCadastro; the message names
    // the toolbar's class.
    if (!pesquisa || !cadastro)
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" não implementa a interface IPesquisaParaCadastro."));
    // Only a search closed with mrOk loads the found record into the form and then opens the data
    // set.
    if (pesquisa->Pesquisar(QString()) == mrOk) {
        cadastro->CarregarRegistroPesquisado();
        DataSet()->open();
    }
}

void T_FrmModeloCadastroToolbar::PesquisaAnterior()
{
    exigirDataSet();
    if (auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados()))
        pesquisa->PesquisaAnterior();
}

void T_FrmModeloCadastroToolbar::PesquisaProxima()
{
    exigirDataSet();
    if (auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados()))
        pesquisa->PesquisaProxima();
}

void T_FrmModeloCadastroToolbar::Inserir()
{
    exigirDataSet();
    // Focus moves to the control given to Inicializar before the append starts the new record.
    Focar(m_controleInsercao);
    DataSet()->append();
}

void T_FrmModeloCadastroToolbar::Editar()
{
    exigirDataSet();
    DataSet()->edit();
}

void T_FrmModeloCadastroToolbar::Gravar()
{
    exigirDataSet();
    // The AntesGravar hook is asked only while editing; false cancels the save and leaves the
    // record in edit.
    if (AntesGravar && DataSet()->isEditing() && !AntesGravar())
        return;
    DataSet()->post();
    // A quick insert ends with the search module's id value, or 0 when the module is not a search
    // module.
    if (m_formulario && m_formulario->InsercaoRapida) {
        auto *pesquisa = qobject_cast<T_DmModeloDatasetPesquisa *>(ModuloDados());
        m_formulario->FinalizarInsercaoRapida(pesquisa ? QVariant(pesquisa->ValorCampoID()) : QVariant(0));
    }
}

void T_FrmModeloCadastroToolbar::Cancelar()
{
    exigirDataSet();
    DataSet()->cancel();
    // A cancelled quick insert always ends with 0.
    if (m_formulario && m_formulario->InsercaoRapida)
        m_formulario->FinalizarInsercaoRapida(0);
}

void T_FrmModeloCadastroToolbar::Excluir()
{
    exigirDataSet();
    // Any answer but Yes leaves the record untouched.
    if (DialogService::mensagem(QStringLiteral("Confirma a exclusão?"),
                                QStringLiteral("Mensagem de confirmação"), TipoMensagem::Confirmacao,
                                mbYes | mbNo) != mrYes)
        return;
    try {
        DataSet()->remove();
    } catch (const std::exception &e) {
        // Other errors, or modules not of the duplicate-removal type, rethrow; a reference
        // conflict there offers a replacement, and answering No drops the error without a message.
        auto *duplicado = qobject_cast<T_DmModeloDatasetPesquisaExcluirDuplicado *>(ModuloDados());
        if (!duplicado || !conflitoReferencia(QString::fromUtf8(e.what())))
            throw;
        if (DialogService::mensagem(
                QStringLiteral(
                    "Não é possível excluir o registro porque o mesmo possui informações vinculadas.") +
                    QStringLiteral("\r\nDeseja substituí-lo por outro?"),
                QStringLiteral("Mensagem de confirmação"), TipoMensagem::Confirmacao, mbYes | mbNo) == mrYes)
            duplicado->ExcluirDuplicado();
    }
}

void T_FrmModeloCadastroToolbar::Primeiro()
{
    exigirDataSet();
    DataSet()->first();
}

void T_FrmModeloCadastroToolbar::Anterior()
{
    exigirDataSet();
    DataSet()->prior();
}

void T_FrmModeloCadastroToolbar::Proximo()
{
    exigirDataSet();
    DataSet()->next();
}

void T_FrmModeloCadastroToolbar::Ultimo()
{
    exigirDataSet();
    DataSet()->last();
}

void T_FrmModeloCadastroToolbar::Atualizar()
{
    exigirDataSet();
    // A pending edit is settled first; a refusal or a save that fails its check stops the refresh.
    if (!ConfirmarPendencias())
        return;
    // The module's own refresh is used only when this data set is its main one; any other data set
    // goes through the static helper.
    if (T_DmModeloDataset *modulo = ModuloDados(); modulo && modulo->dts == DataSet()) {
        modulo->Atualizar();
    } else {
        T_DmModeloDataset::AtualizarDataSet(DataSet());
    }
}

void T_FrmModeloCadastroToolbar::Relatorios()
{
    exigirDataSet();
    // Ids -1 and -2, or no form, show no menu; neither does a form whose page control is not a
    // QTabWidget or that has no page holding this toolbar.
    if (m_idFuncionalidade == -1 || m_idFuncionalidade == -2 || !m_formulario)
        return;
    if (!qobject_cast<QTabWidget *>(m_formulario->PageControlCadastro) ||
        m_formulario->PaginaDe(this) == nullptr)
        return;
    // The menu is rebuilt on each click; clear() deletes the items it owned, so their connections
    // go with them.
    PopupMenuRelatorios->clear();
    // With no hook the list is empty and the menu shows only the "no reports" line.
    const QList<QPair<int, QString>> relatorios =
        TServicosFormulario::atual().RelatoriosAssociados
            ? TServicosFormulario::atual().RelatoriosAssociados(m_idFuncionalidade)
            : QList<QPair<int, QString>>();
    if (relatorios.isEmpty()) {
        PopupMenuRelatorios->addAction(QStringLiteral("Não há relatórios associados"));
    } else {
        PopupMenuRelatorios->addAction(QStringLiteral("Relatórios associados"));
        PopupMenuRelatorios->addSeparator();
        for (const auto &[codigo, nome] : relatorios) {
            QAction *item = PopupMenuRelatorios->addAction(nome);
            // The code is copied into the lambda, while m_parametrosRelatorio is read at click
            // time, so parameter changes after opening still apply.
            const int c = codigo;
            connect(item, &QAction::triggered, this, [this, c] {
                if (TServicosFormulario::atual().ExecutarRelatorio)
                    TServicosFormulario::atual().ExecutarRelatorio(c, m_parametrosRelatorio);
            });
        }
    }
    // Opens just below the button's bottom-left corner.
    PopupMenuRelatorios->popup(ToolButtonRelatorios->mapToGlobal(QPoint(0, ToolButtonRelatorios->height())));
}

bool T_FrmModeloCadastroToolbar::ConfirmarPendencias()
{
    db::DataSet *d = DataSet();
    // True means the caller may go on; with no data set or no edit there is nothing to ask.
    if (!d || !d->isEditing())
        return true;
    // Edit state reads as an alteration; any other editing state reads as an insertion.
    const QString tipo =
        d->state() == db::DataSet::State::Edit ? QStringLiteral("alteração") : QStringLiteral("inclusão");
    const int escolha = DialogService::personalizada(
        QStringLiteral("Confirmação"),
        QStringLiteral("Você está fazendo uma ") + tipo +
            QStringLiteral(" em dados existentes. Deseja confirmar antes de sair?"),
        3, false, 0, 2,
        {QStringLiteral("  Confirmar e sair  "), QStringLiteral("  Não confirmar e sair  "),
         QStringLiteral("  Cancelar  ")});
    // Through the commands themselves, so a quick insert ends with the new key or none.
    switch (escolha) {
    // Choice 0 saves, 1 discards and leaves, and any other value, including closing the dialog,
    // keeps the user in the form.
    case 0:
        Gravar();
        // Refused by the check before saving: the record stays in edit.
        return !d->isEditing();
    case 1:
        Cancelar();
        return true;
    default:
        return false;
    }
}
