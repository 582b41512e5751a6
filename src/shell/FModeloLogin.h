#pragma once
// The base of the login windows: the borderless window with the logo, the version lines, the maker's
// contact lines and the group "Identifique-se" with the user and password boxes and the buttons
// "Entrar" and "Sair". A derived window does its own checks in Entrar and ends with ConcluirLogin.

#include <QDialog>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class T_FrmModeloLogin : public QDialog
{
    Q_OBJECT

public:
    explicit T_FrmModeloLogin(QWidget *parent = nullptr);
    ~T_FrmModeloLogin() override;

    QLabel *ImageLogo = nullptr;
    QLabel *lblVersaoBancoDados = nullptr;
    QLabel *lblVersaoAplicativo = nullptr;
    QLabel *lblDataConclusao = nullptr;
    QLabel *lblContato = nullptr;
    QGroupBox *GroupBoxIdentificacao = nullptr;
    QLabel *lblUsuario = nullptr;
    QLineEdit *MaskEditUser = nullptr;
    QLabel *lblSenha = nullptr;
    QLineEdit *MaskEditPassWord = nullptr;
    QPushButton *btnEntrar = nullptr;
    QPushButton *btnSair = nullptr;

    // The logo of the login windows in a module: the main window's first logo, the second in amx and
    // req, none in aut.
    static QPixmap LogotipoModulo(const QString &modulo);
    static QPixmap Logotipo(int indice);
    // The white panel with navy text that carries the logo on the login, logout and lock windows.
    static QFrame *PainelBranco(QWidget *pai, const QString &nome);

    // Runs "Entrar" as the button does; an error goes to the application's error handler.
    void ClicarEntrar();

protected:
    // What "Entrar" does; errors propagate.
    virtual void Entrar() = 0;
    // The last step of every login: pads the user box and closes with OK.
    void ConcluirLogin();
    // Fills the logo and, for a connection that is not marked local, colours the boxes red.
    void PrepararAparencia();

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Rows of the identification group: label column 0, box column 1.
    QGridLayout *GradeIdentificacao = nullptr;

private:
    bool m_ativado = false;
};
