#pragma once
// The logout dialog: the operator chooses between ending the session (another operator logs in)
// and closing the program. exec() returns 0 when cancelled, 1 to log off, 2 to close the program.

#include <QDialog>
#include <QPixmap>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class TFrmLogOut : public QDialog
{
    Q_OBJECT

public:
    enum Resultado : int { Cancelado = 0, EfetuarLogoff = 1, FecharSistema = 2 };

    explicit TFrmLogOut(QWidget *parent = nullptr);
    ~TFrmLogOut() override;

    QLabel *ImageLogo = nullptr;
    QGroupBox *GroupBoxOpcoes = nullptr;
    QListWidget *ListBoxOpcoes = nullptr;
    QLabel *lblAjuda = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

    // The help lines of an item of the list (0 "Efetuar logoff", 1 "Fechar o sistema").
    static QString TextoAjuda(int item);

    // The logos of the logout and lock windows come from the main window: the source gives its logo
    // 1 or 2. Without a source, the login window's logos are used.
    using TFonteLogotipo = std::function<QPixmap(int indice)>;
    static void DefinirFonteLogotipo(TFonteLogotipo fonte);
    // The logo these windows show in the current module: the second one in amx and req, else the first.
    static QPixmap LogotipoEncerramento();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirmar();
    void itemAlterado(int item);
};
