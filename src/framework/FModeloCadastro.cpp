#include "framework/FModeloCadastro.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

T_FrmModeloCadastro::T_FrmModeloCadastro(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("_FrmModeloCadastro"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControlCadastro = new QTabWidget(this);
    PageControlCadastro->setObjectName(QStringLiteral("PageControlCadastro"));
    layout->addWidget(PageControlCadastro);
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    lblMensagem->setVisible(false);
    layout->addWidget(lblMensagem);
    connect(PageControlCadastro, &QTabWidget::currentChanged, this, &T_FrmModeloCadastro::paginaAlterada);
}

T_FrmModeloCadastro::~T_FrmModeloCadastro() = default;

QList<T_FrmModeloCadastroToolbar *> T_FrmModeloCadastro::Toolbars(QWidget *pagina) const
{
    if (!pagina)
        pagina = PageControlCadastro->currentWidget();
    if (!pagina)
        return {};
    return pagina->findChildren<T_FrmModeloCadastroToolbar *>();
}

QWidget *T_FrmModeloCadastro::PaginaDe(const QWidget *widget) const
{
    for (int i = 0; i < PageControlCadastro->count(); ++i) {
        QWidget *pagina = PageControlCadastro->widget(i);
        if (pagina == widget || pagina->isAncestorOf(widget))
            return pagina;
    }
    return nullptr;
}

bool T_FrmModeloCadastro::PaginaVisivel(QWidget *pagina) const
{
    const int i = PageControlCadastro->indexOf(pagina);
    return i >= 0 && PageControlCadastro->isTabVisible(i);
}

void T_FrmModeloCadastro::Criar()
{
    if (m_criado)
        return;
    m_criado = true;
    m_revertendo = true;
    if (PageControlCadastro->count() > 0)
        PageControlCadastro->setCurrentIndex(0);
    m_revertendo = false;
    AplicarPermissoes();

    int visivel = -1;
    for (int i = 0; i < PageControlCadastro->count() && visivel < 0; ++i) {
        if (PageControlCadastro->isTabVisible(i))
            visivel = i;
    }
    if (visivel < 0) {
        PageControlCadastro->setVisible(false);
        lblMensagem->setText(
            QStringLiteral("Você não tem permissão para acessar as informações deste formulário."));
        lblMensagem->setVisible(true);
    } else {
        m_revertendo = true;
        PageControlCadastro->setCurrentIndex(visivel);
        m_revertendo = false;
        m_paginaAtual = visivel;
        MudancaPagina();
    }
    for (int i = 0; i < PageControlCadastro->count(); ++i) {
        for (T_FrmModeloCadastroToolbar *t : Toolbars(PageControlCadastro->widget(i))) {
            t->DefinirFormularioCadastro(this);
            t->AtualizarEstado();
        }
    }
    for (auto *grade : findChildren<widgets::DbGrid *>())
        grade->installEventFilter(this);
}

void T_FrmModeloCadastro::AplicarPermissoes()
{
    const TServicosFormulario &servicos = TServicosFormulario::atual();
    QSet<const db::DataSet *> somenteLeitura;
    for (int i = 0; i < PageControlCadastro->count(); ++i) {
        QWidget *pagina = PageControlCadastro->widget(i);
        const QList<T_FrmModeloCadastroToolbar *> toolbars = Toolbars(pagina);
        if (toolbars.isEmpty())
            continue;
        for (T_FrmModeloCadastroToolbar *t : toolbars) {
            if (t->IdFuncionalidade() == 0) {
                PageControlCadastro->setTabVisible(i, false);
                lblMensagem->setText(QStringLiteral("Atribua a propriedade IdFuncionalidade à toolbar '") +
                                     t->objectName() + QStringLiteral("'."));
                lblMensagem->setVisible(true);
                continue;
            }
            const int nivel = t->IdFuncionalidade() == -1 ? 2 : servicos.tipoAcesso(t->IdFuncionalidade());
            if (nivel <= 0)
                PageControlCadastro->setTabVisible(i, false);
            for (QAction *a : {t->actDataSetInsert, t->actDataSetDelete, t->actDataSetEdit, t->actDataSetPost,
                               t->actDataSetCancel})
                a->setVisible(a->isVisible() && nivel > 1);
            t->actRelatorios->setVisible(t->actRelatorios->isVisible() && nivel > 0);
            if (!t->actDataSetEdit->isVisible() && t->DataSet())
                somenteLeitura << t->DataSet();
        }
    }
    // Where the operator may only read, typing into a control does not start an edit either.
    for (db::DataSource *fonte : findChildren<db::DataSource *>()) {
        if (somenteLeitura.contains(fonte->dataSet()))
            fonte->setAutoEdit(false);
    }
}

void T_FrmModeloCadastro::MudancaPagina()
{
    QWidget *pagina = PageControlCadastro->currentWidget();
    if (!pagina)
        return;
    for (auto *grade : pagina->findChildren<widgets::DbGrid *>())
        AjustarColunasGrade(grade);
    for (T_FrmModeloCadastroToolbar *t : Toolbars(pagina))
        t->OrganizarBotoes();
}

bool T_FrmModeloCadastro::podeSair(QWidget *pagina)
{
    try {
        for (T_FrmModeloCadastroToolbar *t : Toolbars(pagina)) {
            if (!t->ConfirmarPendencias())
                return false;
        }
    } catch (const std::exception &e) {
        DialogService::mensagem(QString::fromUtf8(e.what()), windowTitle(), TipoMensagem::Personalizada);
        return false;
    }
    return true;
}

void T_FrmModeloCadastro::paginaAlterada(int indice)
{
    if (m_revertendo || !m_criado)
        return;
    if (m_paginaAtual >= 0 && m_paginaAtual != indice) {
        if (!podeSair(PageControlCadastro->widget(m_paginaAtual))) {
            m_revertendo = true;
            PageControlCadastro->setCurrentIndex(m_paginaAtual);
            m_revertendo = false;
            return;
        }
    }
    m_paginaAtual = indice;
    MudancaPagina();
}

void T_FrmModeloCadastro::closeEvent(QCloseEvent *event)
{
    // A quick insert asks too: confirming saves and returns the new key, not confirming discards.
    if (!m_fechando) {
        if (!podeSair(PageControlCadastro->currentWidget())) {
            event->ignore();
            return;
        }
    }
    for (int i = 0; i < PageControlCadastro->count(); ++i) {
        for (T_FrmModeloCadastroToolbar *t : Toolbars(PageControlCadastro->widget(i))) {
            if (t->DatasourceCadastro->property("Tag").toInt() == 0 && t->DataSet())
                t->DataSet()->close();
        }
    }
    T_FrmModelo::closeEvent(event);
}

void T_FrmModeloCadastro::showEvent(QShowEvent *event)
{
    Criar();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_subJanelaLigada) {
        m_subJanelaLigada = true;
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Inside the main window a switch between child windows changes no window activation.
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates anterior, Qt::WindowStates atual) {
                    if ((atual & Qt::WindowActive) && !(anterior & Qt::WindowActive))
                        ativacao();
                });
    }
    T_FrmModelo::showEvent(event);
    ativacao();
}

void T_FrmModeloCadastro::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ativacao();
    T_FrmModelo::changeEvent(event);
}

void T_FrmModeloCadastro::ativacao()
{
    if (!m_criado || !PageControlCadastro->isVisible())
        return;
    MudancaPagina();
    for (T_FrmModeloCadastroToolbar *t : Toolbars()) {
        if (t->DataSet() && t->DataSet()->state() == db::DataSet::State::Insert)
            Focar(t->WinControl_IniciarInsercao());
    }
}

bool T_FrmModeloCadastro::ExecutarAcaoPorTecla(const QString &tecla)
{
    bool executou = false;
    for (T_FrmModeloCadastroToolbar *t : Toolbars()) {
        for (QAction *a : t->Acoes()) {
            if (a->text().startsWith(tecla) && a->isEnabled() && a->isVisible()) {
                a->trigger();
                executou = true;
            }
        }
    }
    return executou;
}

bool T_FrmModeloCadastro::TeclaPressionada(QKeyEvent *evento)
{
    // Ctrl+PageDown / Ctrl+PageUp go to the next / previous page the operator may see (Ctrl+Tab
    // belongs to the main window's child windows).
    if (evento->modifiers() == Qt::ControlModifier &&
        (evento->key() == Qt::Key_PageDown || evento->key() == Qt::Key_PageUp)) {
        const int passo = evento->key() == Qt::Key_PageDown ? 1 : -1;
        const int n = PageControlCadastro->count();
        for (int i = PageControlCadastro->currentIndex() + passo; n > 0 && i >= 0 && i < n; i += passo) {
            if (PageControlCadastro->isTabVisible(i) && PageControlCadastro->isTabEnabled(i)) {
                PageControlCadastro->setCurrentIndex(i);
                break;
            }
        }
        return true;
    }
    if (evento->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return T_FrmModelo::TeclaPressionada(evento);
    const int tecla = evento->key();
    if (tecla >= Qt::Key_F2 && tecla <= Qt::Key_F12) {
        ExecutarAcaoPorTecla(QStringLiteral("F") + QString::number(tecla - Qt::Key_F1 + 1));
        return true;
    }
    if (tecla == Qt::Key_Escape && ExecutarAcaoPorTecla(QStringLiteral("ESC")))
        return true;
    return T_FrmModelo::TeclaPressionada(evento);
}

bool T_FrmModeloCadastro::eventFilter(QObject *watched, QEvent *event)
{
    // No deleting from a grid.
    if (event->type() == QEvent::KeyPress && qobject_cast<widgets::DbGrid *>(watched)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
            return true;
    }
    return T_FrmModelo::eventFilter(watched, event);
}

QVariant T_FrmModeloCadastro::IniciarInsercaoRapida(const QString &nomeTabSheet, const QString &texto)
{
    Criar();
    QWidget *pagina = nullptr;
    for (int i = 0; i < PageControlCadastro->count(); ++i) {
        if (PageControlCadastro->widget(i)->objectName() == nomeTabSheet)
            pagina = PageControlCadastro->widget(i);
    }
    if (!pagina)
        throw Exception(QStringLiteral("Não existe a TabSheet '") + nomeTabSheet + QStringLiteral("'."));
    const QList<T_FrmModeloCadastroToolbar *> toolbars = Toolbars(pagina);
    if (toolbars.isEmpty())
        throw Exception(QStringLiteral("Toolbar não encontrada na TabSheet ") + nomeTabSheet);
    T_FrmModeloCadastroToolbar *toolbar = toolbars.first();
    auto *modulo = qobject_cast<T_DmModeloDatasetPesquisa *>(toolbar->ModuloDados());
    if (!dynamic_cast<IInsercaoRapida *>(toolbar->ModuloDados()) || !modulo) {
        const QObject *dono = toolbar->ModuloDados();
        throw Exception(QStringLiteral("O ") +
                        (dono ? QString::fromLatin1(dono->metaObject()->className()) : QString()) +
                        QStringLiteral(" não implementa a interface IInsercaoRapida"));
    }
    if (!toolbar->actDataSetInsert->isVisible())
        throw Exception(QStringLiteral("Não há permissão para inserir."));

    m_revertendo = true;
    for (int i = 0; i < PageControlCadastro->count(); ++i)
        PageControlCadastro->setTabVisible(i, PageControlCadastro->widget(i) == pagina);
    PageControlCadastro->setCurrentWidget(pagina);
    m_paginaAtual = PageControlCadastro->currentIndex();
    m_revertendo = false;
    for (QAction *a : toolbar->Acoes())
        a->setVisible(a == toolbar->actDataSetPost || a == toolbar->actDataSetCancel);
    toolbar->ToolButtonOperacoes->setVisible(false);
    InsercaoRapida = true;
    ResultadoInsercaoRapida = 0;

    modulo->IniciarInsercaoRapida(texto);
    QString titulo = modulo->TituloPesquisa();
    const int p = titulo.indexOf(QLatin1String("Pesquisar no "), 0, Qt::CaseInsensitive);
    if (p >= 0)
        titulo.remove(p, 13);
    setWindowTitle(QStringLiteral("Inserindo dados no ") + titulo);

    setModal(true);
    DialogService::executarJanela(this);
    return ResultadoInsercaoRapida;
}

void T_FrmModeloCadastro::FinalizarInsercaoRapida(const QVariant &resultado)
{
    ResultadoInsercaoRapida = resultado;
    m_fechando = true;
    if (isVisible())
        done(resultado.toInt() != 0 ? QDialog::Accepted : QDialog::Rejected);
    m_fechando = false;
}

void T_FrmModeloCadastro::AbrirAuditoria(const QString &descricao, const QStringList &tabelas,
                                         const QStringList &chaves)
{
    const TServicosFormulario &servicos = TServicosFormulario::atual();
    if (servicos.AbrirAuditoria)
        servicos.AbrirAuditoria(this, descricao, tabelas, chaves);
}
