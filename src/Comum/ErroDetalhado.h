#pragma once
// An application error that also keeps the technical text behind it (what a driver or the system
// said), shown only in the error window's details.

#include "Comum/Excecoes.h"

class EErroDetalhado : public Exception
{
public:
    EErroDetalhado(const QString &mensagem, const QString &detalhe) : Exception(mensagem), m_detalhe(detalhe) {}
    const QString &detalhe() const { return m_detalhe; }

private:
    QString m_detalhe;
};

// The detail of an error, when it has one.
inline QString DetalheDoErro(const std::exception &erro)
{
    if (const auto *e = dynamic_cast<const EErroDetalhado *>(&erro))
        return e->detalhe();
    return {};
}
