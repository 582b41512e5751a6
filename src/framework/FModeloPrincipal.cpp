/*
 * Builds the main window: a work area that paints a gradient and an optional centred watermark
 * behind its child windows, a fixed toolbar, a status bar and the "&Arquivo" menu, all filling the
 * primary screen maximised. Every close runs through closeEvent, which lets the window go only
 * when FechamentoConfirmado is already set or ConfirmarFechamento returns true, and then emits
 * fechada. FecharSemConfirmar sets the flag first so the question is skipped. FecharTelas closes
 * the child windows newest first and stops at the first one that stays open.
 */
#include "framework/FModeloPrincipal.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The work area: the child windows over a soft background with the program's mark in the middle.
class AreaTrabalho : public QMdiArea
{
public:
    using QMdiArea::QMdiArea;

    // The watermark set by DefinirMarcaDagua; when both are empty, paintEvent leaves the plain
    // background.
    QPixmap imagem;
    QString texto;

protected:
    // A soft vertical gradient over the whole area (fixed to it, so partial repaints match).
    void resizeEvent(QResizeEvent *event) override
    {
        // The gradient ends at the viewport's height, so it is rebuilt on every resize; qMax(1,
        // ...) keeps the end point off the start point when the viewport is zero high.
        QLinearGradient fundo(0, 0, 0, qMax(1, viewport()->height()));
        fundo.setColorAt(0, QColor(226, 234, 244));
        fundo.setColorAt(1, QColor(188, 204, 224));
        setBackground(fundo);
        QMdiArea::resizeEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints the background first, so the mark is drawn over it.
        QMdiArea::paintEvent(event);
        if (imagem.isNull() && texto.isEmpty())
            return;
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area = viewport()->rect();
        const QSizeF tamanho = imagem.deviceIndependentSize();
        QFont fonte = font();
        fonte.setPixelSize(18);
        const int alturaTexto = texto.isEmpty() ? 0 : 30;
        // Centres the picture and text as one block: in a 600 px high area with a 200 px picture
        // and text, topo = 300 - (200 + 30) / 2 = 185, the picture spans 185 to 385 and the text
        // starts at 391.
        const qreal topo = area.center().y() - (tamanho.height() + alturaTexto) / 2;
        // Drawn half transparent so it reads as a mark behind the windows.
        p.setOpacity(0.55);
        if (!imagem.isNull())
            p.drawPixmap(QPointF(area.center().x() - tamanho.width() / 2, topo), imagem);
        if (!texto.isEmpty()) {
            p.setFont(fonte);
            p.setPen(QColor(60, 70, 90));
            p.drawText(QRectF(area.left(), topo + tamanho.height() + 6, area.width(), alturaTexto),
                       Qt::AlignHCenter | Qt::AlignTop, texto);
        }
    }
};

} // namespace

T_FrmModeloPrincipal::T_FrmModeloPrincipal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmModeloPrincipal"));

    MDIArea = new AreaTrabalho(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MDIArea);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);

    ToolBarPrincipal = new QToolBar(QStringLiteral("Barra de ferramentas"), this);
    ToolBarPrincipal->setObjectName(QStringLiteral("ToolBarPrincipal"));
    ToolBarPrincipal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarPrincipal->setIconSize(QSize(32, 32));
    ToolBarPrincipal->setMovable(false);
    ToolBarPrincipal->setFloatable(false);
    // With the view action disabled the user cannot hide the toolbar from the context menu.
    ToolBarPrincipal->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, ToolBarPrincipal);

    actSair = new QAction(QStringLiteral("&Sair"), this);
    actSair->setObjectName(QStringLiteral("actSair"));
    actSair->setToolTip(QStringLiteral("Sair"));
    actSair->setStatusTip(QStringLiteral("Fechar a aplicação"));
    actSair->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(actSair, &QAction::triggered, this, &QWidget::close);

    mnuArquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    mniLogoff = mnuArquivo->addAction(QStringLiteral("Logoff"));
    mniLogoff->setObjectName(QStringLiteral("mniLogoff"));
    // Hidden here; a derived window decides when to show it.
    mniLogoff->setVisible(false);
    mnuArquivo->addAction(actSair);

    // The whole screen also where nothing maximises windows.
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        setGeometry(tela->availableGeometry());
    // The geometry above covers the screen even where the maximised state has no effect.
    setWindowState(windowState() | Qt::WindowMaximized);
}

T_FrmModeloPrincipal::~T_FrmModeloPrincipal() = default;

void T_FrmModeloPrincipal::DefinirMarcaDagua(const QPixmap &imagem, const QString &texto)
{
    // The cast relies on MDIArea still being the AreaTrabalho the constructor created.
    auto *area = static_cast<AreaTrabalho *>(MDIArea);
    area->imagem = imagem;
    area->texto = texto;
    MDIArea->viewport()->update();
}

void T_FrmModeloPrincipal::FecharSemConfirmar()
{
    // Set before close() so closeEvent skips ConfirmarFechamento.
    FechamentoConfirmado = true;
    close();
}

QList<QMdiSubWindow *> T_FrmModeloPrincipal::TelasAbertas() const
{
    return MDIArea->subWindowList(QMdiArea::CreationOrder);
}

bool T_FrmModeloPrincipal::FecharTelas()
{
    const QList<QMdiSubWindow *> telas = TelasAbertas();
    // Reverse creation order: the most recently opened window closes first.
    for (auto it = telas.crbegin(); it != telas.crend(); ++it) {
        // A QPointer turns null if the window was deleted during the loop, so a deleted window is
        // skipped instead of used.
        QPointer<QMdiSubWindow> tela = *it;
        if (!tela)
            continue;
        tela->close();
        // A window that still exists, is still in the area and is still visible refused to close;
        // the loop stops so the older windows stay open.
        if (tela && MDIArea->subWindowList().contains(tela.data()) && tela->isVisible())
            return false;
    }
    return true;
}

bool T_FrmModeloPrincipal::ConfirmarFechamento()
{
    // The base allows every close; a derived window overrides this with its own logic.
    return true;
}

void T_FrmModeloPrincipal::closeEvent(QCloseEvent *event)
{
    if (!FechamentoConfirmado && !ConfirmarFechamento()) {
        event->ignore();
        return;
    }
    // A close that went through the logout logic, or one it allowed while it ran.
    FechamentoConfirmado = true;
    // Once accepted, the flag stays set, so later close requests never ask again.
    event->accept();
    QMainWindow::closeEvent(event);
    // Emitted only after the close was accepted, never for an ignored one.
    emit fechada();
}
