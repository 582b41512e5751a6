#pragma once
// The lock window shown after the operator's idle minutes: only the logged-in operator's password
// unlocks it. From it the operator also sets the idle minutes, changes the password, ends the session
// or closes the program. exec() returns 1 to log off, 2 to close the program, 3 when unlocked; the
// window cannot be closed any other way.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TDmControleAcesso2;

class TFrmProtecaoTela : public QDialog
{
    Q_OBJECT

public:
    enum Resultado : int { EfetuarLogoff = 1, FecharSistema = 2, Desbloqueado = 3 };

    explicit TFrmProtecaoTela(QWidget *parent = nullptr);
    ~TFrmProtecaoTela() override;

    QLabel *ImageLogo = nullptr;
    QLabel *lblTitulo = nullptr;
    QLineEdit *edtUsuario = nullptr;
    QLineEdit *edtSenha = nullptr;
    QPushButton *btnDesbloquear = nullptr;
    QPushButton *btnConfigurar = nullptr;
    QWidget *PanelTempo = nullptr;
    QSlider *TrackBarTempo = nullptr;
    QLabel *lblTempoValor = nullptr;
    QPushButton *btnFinalizarSessao = nullptr;
    QPushButton *btnEncerrarSistema = nullptr;
    QPushButton *btnAlterarSenha = nullptr;

    static const QString MensagemSenhaIncorreta;
    static const QString MensagemDesativar;
    static const QString MensagemUsuarioNaoEncontrado;
    // The confirmation of a new number of idle minutes.
    static QString MensagemConfirmarTempo(int minutos);

    // What the buttons do; errors propagate.
    void Desbloquear();
    void AlterarSenha();

    // True while the time slider is shown.
    bool FormaExpandida() const;

    // The logo comes from the same source as the logout dialog's (TFrmLogOut::DefinirFonteLogotipo).
    static void DefinirFonteLogotipo(std::function<QPixmap(int indice)> fonte);

public slots:
    // Refused: the window only closes with one of its results.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void executar(void (TFrmProtecaoTela::*acao)());
    void finalizar(int resultado);
    void alternarConfiguracao();
    void mostrarTempo(int minutos);
    void verificarUsuario(int idUsuario);

    TDmControleAcesso2 *m_acesso = nullptr;
    bool m_tempoAlterado = false;
    bool m_preparando = false;
};
