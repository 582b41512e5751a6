/*
 * Asks a second operator to authorise an operation. It shows the error text, takes a
 * justification, an operator login and a password, and closes accepted only when Confirmar passes.
 * Autorizar fills the window, runs it modally and, on acceptance, writes back the justification
 * and the authoriser's user id. Confirmar checks the justification, the login and the operator's
 * access to the functionality given to Autorizar, throwing on each failure; the confirm button's
 * handler turns those exceptions into messages and keeps the window open.
 */
#include "framework/FModeloAutorizarOperacao.h"

#include "Comum/Excecoes.h"
#include "framework/DialogService.h"
#include "framework/UContextoTrabalho.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

T_FrmModeloAutorizarOperacao::T_FrmModeloAutorizarOperacao(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmModeloAutorizarOperacao"));
    setWindowTitle(QStringLiteral("Autorizar operação"));
    resize(460, 400);
    MemoMensagemErro = new QPlainTextEdit(this);
    MemoMensagemErro->setObjectName(QStringLiteral("MemoMensagemErro"));
    MemoMensagemErro->setReadOnly(true);
    MemoJustificativa = new QPlainTextEdit(this);
    MemoJustificativa->setObjectName(QStringLiteral("MemoJustificativa"));
    MemoJustificativa->setTabChangesFocus(true);
    auto *grupo = new QGroupBox(QStringLiteral("Informe os dados do operador que irá autorizar a operação"), this);
    EditOperador = new QLineEdit(grupo);
    EditOperador->setObjectName(QStringLiteral("EditOperador"));
    MskEditSenha = new QLineEdit(grupo);
    MskEditSenha->setObjectName(QStringLiteral("MskEditSenha"));
    MskEditSenha->setEchoMode(QLineEdit::Password);
    auto *dados = new QGridLayout(grupo);
    auto *lblOperador = new QLabel(QStringLiteral("Operador"), grupo);
    lblOperador->setBuddy(EditOperador);
    auto *lblSenha = new QLabel(QStringLiteral("Senha"), grupo);
    lblSenha->setBuddy(MskEditSenha);
    dados->addWidget(lblOperador, 0, 0);
    dados->addWidget(lblSenha, 0, 1);
    dados->addWidget(EditOperador, 1, 0);
    dados->addWidget(MskEditSenha, 1, 1);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // accept() is reached only when Confirmar returns without throwing. EErroLogin is caught
    // before the general Exception, so a login failure clears the password and puts the focus back
    // there. Any other Exception only warns and leaves every field as typed.
    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        try {
            Confirmar();
        } catch (const EErroLogin &e) {
            DialogService::erro(e.message(), windowTitle());
            MskEditSenha->clear();
            MskEditSenha->setFocus();
            return;
        } catch (const Exception &e) {
            DialogService::aviso(e.message(), windowTitle());
            return;
        }
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *lblErro = new QLabel(QStringLiteral("Erro(s) encontrado(s):"), this);
    lblErro->setBuddy(MemoMensagemErro);
    auto *lblJustificativa = new QLabel(QStringLiteral("Justificativa"), this);
    lblJustificativa->setBuddy(MemoJustificativa);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblErro);
    layout->addWidget(MemoMensagemErro, 1);
    layout->addWidget(lblJustificativa);
    layout->addWidget(MemoJustificativa, 1);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
}

T_FrmModeloAutorizarOperacao::~T_FrmModeloAutorizarOperacao() = default;

bool T_FrmModeloAutorizarOperacao::Autorizar(int funcionalidade, const QString &mensagem, QString &justificativa,
                                             int &idUsuarioAutorizador)
{
    m_funcionalidade = funcionalidade;
    // Reset on each call, so a cancelled or earlier run leaves no id behind.
    m_idUsuario = 0;
    MemoMensagemErro->setPlainText(mensagem);
    MemoJustificativa->setPlainText(justificativa);
    const TContextoTrabalho *acesso = ContextoTrabalho();
    // Prefills the operator with the current login; it is empty when there is no work context.
    EditOperador->setText(acesso ? acesso->Login : QString());
    MskEditSenha->clear();
    if (exec() != QDialog::Accepted)
        return false;
    justificativa = MemoJustificativa->toPlainText();
    idUsuarioAutorizador = m_idUsuario;
    return true;
}

void T_FrmModeloAutorizarOperacao::Confirmar()
{
    // A justification of only whitespace counts as empty.
    if (MemoJustificativa->toPlainText().trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a justificativa para autorizar esta operação."));
    TContextoTrabalho *acesso = ContextoTrabalho();
    if (!acesso)
        throw EErroLogin(QStringLiteral("Não foi possível verificar o operador."));
    const QString operador = EditOperador->text().trimmed();
    int idUsuario = 0;
    QString nome, senhaGravada;
    // Any exception this call throws reaches the confirm button's handlers, so the window stays
    // open.
    acesso->ValidarLoginSenha(operador, MskEditSenha->text(), idUsuario, nome, senhaGravada);
    // The level of the authoriser, as the server holds it: no pseudo-functionality grants it.
    if (!acesso->LoginPossuiAcesso(m_funcionalidade, operador))
        throw Exception(QStringLiteral("O operador '") + operador +
                        QStringLiteral("' não tem permissão para autorizar empréstimos com impedimentos."));
    // Stored only after every check has passed.
    m_idUsuario = idUsuario;
}

void T_FrmModeloAutorizarOperacao::showEvent(QShowEvent *event)
{
    T_FrmModelo::showEvent(event);
    // The base show runs first, so the position is restored. The focus then goes to the
    // justification when it is empty, and otherwise to the password, since the operator is already
    // filled in.
    if (MemoJustificativa->toPlainText().trimmed().isEmpty())
        MemoJustificativa->setFocus();
    else
        MskEditSenha->setFocus();
}
