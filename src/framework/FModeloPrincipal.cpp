#include "framework/FModeloPrincipal.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

T_FrmModeloPrincipal::T_FrmModeloPrincipal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmModeloPrincipal"));

    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setBackground(QColor(171, 171, 171));
    setCentralWidget(MDIArea);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);

    ToolBarPrincipal = new QToolBar(QStringLiteral("Barra de ferramentas"), this);
    ToolBarPrincipal->setObjectName(QStringLiteral("ToolBarPrincipal"));
    ToolBarPrincipal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarPrincipal->setIconSize(QSize(32, 32));
    ToolBarPrincipal->setMovable(false);
    ToolBarPrincipal->setFloatable(false);
    ToolBarPrincipal->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, ToolBarPrincipal);

    actSair = new QAction(QStringLiteral("&Sair"), this);
    actSair->setObjectName(QStringLiteral("actSair"));
    actSair->setToolTip(QStringLiteral("Sair"));
    actSair->setStatusTip(QStringLiteral("Fechar a aplicação"));
    actSair->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    actSair->setShortcutContext(Qt::ApplicationShortcut);
    connect(actSair, &QAction::triggered, this, &QWidget::close);

    mnuArquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    mniLogoff = mnuArquivo->addAction(QStringLiteral("Logoff"));
    mniLogoff->setObjectName(QStringLiteral("mniLogoff"));
    mniLogoff->setVisible(false);
    mnuArquivo->addAction(actSair);

    setWindowState(windowState() | Qt::WindowMaximized);
}

T_FrmModeloPrincipal::~T_FrmModeloPrincipal() = default;

void T_FrmModeloPrincipal::FecharSemConfirmar()
{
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
    for (auto it = telas.crbegin(); it != telas.crend(); ++it) {
        QPointer<QMdiSubWindow> tela = *it;
        if (!tela)
            continue;
        tela->close();
        if (tela && MDIArea->subWindowList().contains(tela.data()) && tela->isVisible())
            return false;
    }
    return true;
}

bool T_FrmModeloPrincipal::ConfirmarFechamento()
{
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
    event->accept();
    QMainWindow::closeEvent(event);
    emit fechada();
}
