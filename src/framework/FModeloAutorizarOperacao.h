#pragma once
// The supervisor's authorisation of an operation the current operator may not do alone: the errors
// found, a justification, and the login and password of the operator who authorises. The password
// is checked and the authoriser's access to the functionality is read from the server; only then
// does the window close with OK.

#include "framework/FModelo.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class T_FrmModeloAutorizarOperacao : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit T_FrmModeloAutorizarOperacao(QWidget *parent = nullptr);
    ~T_FrmModeloAutorizarOperacao() override;

    QPlainTextEdit *MemoMensagemErro;
    QPlainTextEdit *MemoJustificativa;
    QLineEdit *EditOperador;
    QLineEdit *MskEditSenha;
    QPushButton *btnConfirmar, *btnCancelar;

    // True when an operator with access to the functionality confirmed with his password; the
    // justification (possibly edited) and his key come back.
    bool Autorizar(int funcionalidade, const QString &mensagem, QString &justificativa, int &idUsuarioAutorizador);

    // What "Confirmar" checks; raises with the message to show.
    void Confirmar();

    int Funcionalidade() const { return m_funcionalidade; }
    int IdUsuarioAutorizador() const { return m_idUsuario; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_funcionalidade = 0;
    int m_idUsuario = 0;
};
