#pragma once
// What the product and sale units read of the working context: the module in use, the logged-in
// operator, the current stock place and the negative-stock switch. Without a context (tests of a
// bare data module) they read as the sales module, no operator, no stock place.

#include "framework/UContextoTrabalho.h"

#include <QString>

namespace ContextoEstoque {

inline QString Modulo()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso ? acesso->ModuloAtual : QStringLiteral("vda");
}

inline int IdCantina()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso ? acesso->IdCantina : 0;
}

inline int IdUsuario()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso ? acesso->IdUsuario : 0;
}

inline bool PermiteEstoqueNegativo()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso && acesso->StPermiteEstoqueNegativo;
}

// The warehouse and uniform modules call products materials.
inline bool ModuloMaterial()
{
    const QString m = Modulo();
    return m == QLatin1String("amx") || m == QLatin1String("fdt");
}

// "produto", or "material" in the warehouse module.
inline QString Substantivo()
{
    return Modulo() == QLatin1String("amx") ? QStringLiteral("material") : QStringLiteral("produto");
}

} // namespace ContextoEstoque
