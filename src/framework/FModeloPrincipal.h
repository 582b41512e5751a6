#pragma once
// The base of the program's main window: a maximised multiple-document parent with a status bar, a
// toolbar with captions, the menu "&Arquivo" with "Logoff" (hidden) and "&Sair", and the action
// actSair. The window closes only once FechamentoConfirmado is set; until then every close asks
// ConfirmarFechamento, which a derived window routes through its own logic.

#include <QMainWindow>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPixmap;
class QToolBar;

class T_FrmModeloPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    explicit T_FrmModeloPrincipal(QWidget *parent = nullptr);
    ~T_FrmModeloPrincipal() override;

    QMdiArea *MDIArea = nullptr;
    QToolBar *ToolBarPrincipal = nullptr;
    QMenu *mnuArquivo = nullptr;
    QAction *mniLogoff = nullptr;
    QAction *actSair = nullptr;

    // False until the logout logic allows the window to close.
    bool FechamentoConfirmado = false;

    // The picture and text drawn in the middle of the empty work area.
    void DefinirMarcaDagua(const QPixmap &imagem, const QString &texto);

    // Closes the window without asking.
    void FecharSemConfirmar();

    // The open child windows, in the order they were opened.
    QList<QMdiSubWindow *> TelasAbertas() const;
    // Closes every child window, the last opened first. False when one of them refused to close
    // (it keeps unsaved work); the ones after it stay open too.
    bool FecharTelas();

signals:
    // The window closed for good: the program's loop may end.
    void fechada();

protected:
    // Asked when the window is about to close without confirmation; true lets it close.
    virtual bool ConfirmarFechamento();

    void closeEvent(QCloseEvent *event) override;
};
