#include "shell/FLoginRequisitante.h"

#include "Comum/Excecoes.h"
#include "shell/DControleAcesso2.h"

#include <QLabel>
#include <QLineEdit>

TFrmLoginRequisitante::TFrmLoginRequisitante(QWidget *parent) : T_FrmModeloLogin(parent)
{
    setObjectName(QStringLiteral("FrmLoginRequisitante"));
    lblUsuario->setText(QStringLiteral("Login"));
    MaskEditUser->setMaxLength(15);
    PrepararAparencia();
}

void TFrmLoginRequisitante::Entrar()
{
    TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    if (!acesso)
        throw Exception(QStringLiteral("O controle de acesso não foi criado."));
    acesso->EfetuarLoginRequisitante(MaskEditUser->text(), MaskEditPassWord->text());
    ConcluirLogin();
}
