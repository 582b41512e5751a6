/*
 * One shared instance, made on first use; restaurar empties it.
 */
#include "cash/UServicosCaixa.h"

TServicosCaixa &TServicosCaixa::atual()
{
    static TServicosCaixa servicos;
    return servicos;
}

void TServicosCaixa::restaurar()
{
    atual() = TServicosCaixa();
}
