#include "shell/UServicosPrograma.h"

#include "admin/FAuditoriaTabela.h"
#include "cash/UServicosCaixa.h"
#include "framework/FModeloAutorizarOperacao.h"
#include "framework/FModeloCadastroToolbar.h"

#include <QApplication>

void InstalarServicosPrograma()
{
    TServicosFormulario::atual().AbrirAuditoria = &TFrmAuditoriaTabela::AbrirAuditoria;
    TServicosCaixa::atual().Autorizar = [](int funcionalidade, const QString &mensagem,
                                           QString &justificativa, int &idUsuarioAutorizacao) {
        T_FrmModeloAutorizarOperacao janela(QApplication::activeWindow());
        return janela.Autorizar(funcionalidade, mensagem, justificativa, idUsuarioAutorizacao);
    };
}
