/*
 * Builds the wizard frame: a fixed-width scrolling list of step captions on the left, a tab widget
 * with its tab bar hidden on the right, and the Anterior, Próximo, Concluir and Cancelar buttons
 * below. After a subclass has added its pages, Criar makes one read-only text per page, hides the
 * buttons and goes to step 1. IrParaEtapa keeps the bold caption, the shown page and m_etapa in
 * step. Cancelling goes through actCancelar, which asks for confirmation.
 */
#include "framework/FModeloAssistente.h"

#include "framework/DialogService.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

T_FrmModeloAssistente::T_FrmModeloAssistente(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("_FrmModeloAssistente"));
    setWindowTitle(QStringLiteral("Assistente"));
    resize(680, 440);

    ScrollBoxEtapas = new QScrollArea(this);
    ScrollBoxEtapas->setObjectName(QStringLiteral("ScrollBoxEtapas"));
    ScrollBoxEtapas->setFixedWidth(LarguraEtapas);
    ScrollBoxEtapas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxEtapas->setBackgroundRole(QPalette::Base);
    m_listaEtapas = new QWidget;
    m_listaEtapas->setObjectName(QStringLiteral("PanelEtapas"));
    m_listaEtapas->setBackgroundRole(QPalette::Base);
    ScrollBoxEtapas->setWidget(m_listaEtapas);

    PageControlAssistente = new QTabWidget(this);
    PageControlAssistente->setObjectName(QStringLiteral("PageControlAssistente"));
    // The steps list stands in for the tabs.
    PageControlAssistente->tabBar()->setVisible(false);
    PageControlAssistente->setDocumentMode(true);

    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnAnterior = new QPushButton(QStringLiteral("&Anterior"), this);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    btnProximo = new QPushButton(QStringLiteral("&Próximo"), this);
    btnProximo->setObjectName(QStringLiteral("btnProximo"));
    btnConcluir = new QPushButton(QStringLiteral("Concluir"), this);
    btnConcluir->setObjectName(QStringLiteral("btnConcluir"));
    // With auto-default off, Enter is not taken by a button just because it has the focus; it goes
    // to the default button that eventFilter sets.
    for (QPushButton *b : {btnCancelar, btnAnterior, btnProximo, btnConcluir})
        b->setAutoDefault(false);
    actCancelar = new QAction(QStringLiteral("&Cancelar"), this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));
    addAction(actCancelar);
    connect(actCancelar, &QAction::triggered, this, &T_FrmModeloAssistente::Cancelar);
    // The button fires the action, so the action added to the window and the button share one
    // cancel path.
    connect(btnCancelar, &QPushButton::clicked, actCancelar, &QAction::trigger);

    auto *conteudo = new QHBoxLayout;
    conteudo->addWidget(ScrollBoxEtapas);
    conteudo->addWidget(PageControlAssistente, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnAnterior);
    botoes->addWidget(btnProximo);
    botoes->addWidget(btnConcluir);
    botoes->addSpacing(12);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conteudo, 1);
    layout->addLayout(botoes);
}

T_FrmModeloAssistente::~T_FrmModeloAssistente() = default;

void T_FrmModeloAssistente::Criar()
{
    // Criar can be called again: the old step texts are deleted before the pages are listed anew.
    qDeleteAll(m_textosEtapas);
    m_textosEtapas.clear();
    const int largura = LarguraEtapas - 28;
    for (int i = 0; i < PageControlAssistente->count(); ++i) {
        auto *texto = new QTextEdit(m_listaEtapas);
        texto->setObjectName(QStringLiteral("MemoEtapa%1").arg(i + 1));
        texto->setReadOnly(true);
        texto->setFrameShape(QFrame::NoFrame);
        texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        texto->setTextInteractionFlags(Qt::NoTextInteraction);
        // Never a stop for the focus: it passes on to the next control.
        texto->setFocusPolicy(Qt::NoFocus);
        texto->viewport()->setCursor(Qt::ArrowCursor);
        texto->setPlainText(PageControlAssistente->tabText(i).remove(QLatin1Char('&')));
        // Each step sits 49 pixels below the last, starting at 16. With three pages the tops are
        // 16, 65 and 114, and the list below is sized 3 * 49 + 32 = 179 high.
        texto->setGeometry(8, i * AlturaEtapa + 16, largura, AlturaEtapa);
        texto->show();
        m_textosEtapas.append(texto);
    }
    m_listaEtapas->resize(LarguraEtapas - 2, int(m_textosEtapas.size()) * AlturaEtapa + 32);
    for (QPushButton *b : {btnCancelar, btnAnterior, btnProximo, btnConcluir})
        b->setVisible(false);
    // Reset to 0 first: with no pages, IrParaEtapa(1) is out of range and m_etapa stays 0.
    m_etapa = 0;
    IrParaEtapa(1);
}

int T_FrmModeloAssistente::QuantidadeEtapas() const
{
    return PageControlAssistente->count();
}

QTextEdit *T_FrmModeloAssistente::TextoEtapa(int etapa) const
{
    // Converts the 1-based step to the list index; 0, or a step past the end, gives null.
    return etapa >= 1 && etapa <= m_textosEtapas.size() ? m_textosEtapas.at(etapa - 1) : nullptr;
}

void T_FrmModeloAssistente::IrParaEtapa(int etapa)
{
    // An out-of-range step leaves the captions, the page and m_etapa unchanged.
    if (etapa < 1 || etapa > QuantidadeEtapas())
        return;
    for (int i = 0; i < m_textosEtapas.size(); ++i) {
        QFont fonte = m_textosEtapas.at(i)->font();
        fonte.setBold(i == etapa - 1);
        m_textosEtapas.at(i)->setFont(fonte);
    }
    PageControlAssistente->setCurrentIndex(etapa - 1);
    m_etapa = etapa;
}

void T_FrmModeloAssistente::Cancelar()
{
    // Only "Sim" closes. "Não", or closing the message box, leaves the wizard open.
    if (DialogService::mensagem(QStringLiteral("Confirma cancelamento do assistente?"),
                                QStringLiteral("Assistente"), TipoMensagem::Confirmacao,
                                mbYes | mbNo) == mrYes)
        close();
}

bool T_FrmModeloAssistente::eventFilter(QObject *watched, QEvent *event)
{
    // The application-wide filter installed by T_FrmModelo delivers the buttons' show events here.
    // A QDialog keeps a single default button, so whichever of the two was shown last takes that
    // role.
    if (event->type() == QEvent::Show && (watched == btnProximo || watched == btnConcluir))
        static_cast<QPushButton *>(watched)->setDefault(true);
    return T_FrmModelo::eventFilter(watched, event);
}
