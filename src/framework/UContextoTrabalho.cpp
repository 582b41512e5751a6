#include "framework/UContextoTrabalho.h"

namespace {

TContextoTrabalho *g_contexto = nullptr;

} // namespace

TContextoTrabalho::~TContextoTrabalho()
{
    if (g_contexto == this)
        g_contexto = nullptr;
}

TContextoTrabalho *TContextoTrabalho::atual()
{
    return g_contexto;
}

void TContextoTrabalho::instalar(TContextoTrabalho *contexto)
{
    g_contexto = contexto;
}
