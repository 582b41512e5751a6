#include "shell/UServicosPrograma.h"

#include "admin/FAuditoriaTabela.h"
#include "framework/FModeloCadastroToolbar.h"

void InstalarServicosPrograma()
{
    TServicosFormulario::atual().AbrirAuditoria = &TFrmAuditoriaTabela::AbrirAuditoria;
}
