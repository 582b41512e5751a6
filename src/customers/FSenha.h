#pragma once
// The password window shared by the customer and operator registers and the screen lock: it creates
// or changes a person's password and hands back its stored (enciphered) form.
//
// Use: set SenhaAtualCodificada (empty when the person has none) and IdPessoa, call Preparar(),
// exec(); on QDialog::Accepted read NovaSenhaCodificada.

#include "framework/FModelo.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

class TFrmSenha : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit TFrmSenha(QWidget *parent = nullptr);
    ~TFrmSenha() override;

    // Inputs.
    QString SenhaAtualCodificada;
    int IdPessoa = 0;
    // Output, set when the window closes with OK.
    QString NovaSenhaCodificada;

    QTabWidget *PageControlSenha = nullptr;
    QWidget *TabSheetSenha = nullptr;
    QLabel *lblSenhaAtual = nullptr;
    QLineEdit *edtSenhaAtual = nullptr;
    QLabel *lblNovaSenha = nullptr;
    QLineEdit *edtNovaSenha = nullptr;
    QLabel *lblNovaSenhaConfirmacao = nullptr;
    QLineEdit *edtNovaSenhaConfirmacao = nullptr;
    QAction *actConfirmar = nullptr;
    QAction *actCancelar = nullptr;
    QToolButton *ToolButtonConfirmar = nullptr;
    QToolButton *ToolButtonCancelar = nullptr;

    // Clears the boxes and chooses creation or change by whether a password is stored.
    void Preparar();
    // Checks the boxes and closes with OK; a refused entry raises its message and the window stays.
    void Confirmar();

    static const QString MensagemNaoConfirmada;
    static const QString MensagemNaoPreenchida;
    static const QString MensagemSenhaAtualIncorreta;

    // The stored form of a person's password (padded to 10 characters, the key is the person's number).
    static QString Codificar(const QString &senha, int idPessoa);

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    void showEvent(QShowEvent *event) override;

private:
    void executarConfirmar();
    bool possuiSenha() const;

    QLineEdit *m_primeiraCaixa = nullptr;
};
