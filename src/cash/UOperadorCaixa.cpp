/*
 * Looks up the logged-in operator's key and name by login in TbUsuario, and forwards access-level
 * questions to the form services.
 */
#include "cash/UOperadorCaixa.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "framework/DModeloDataset.h"
#include "framework/FModeloCadastroToolbar.h"

#include <memory>

namespace OperadorCaixa {

TOperadorCaixa Atual(T_DmModeloConexao *conexao)
{
    TOperadorCaixa operador;
    const QString login = TServicosFormulario::atual().loginAtual();
    // No login, or no user row for it, leaves the key 0 and the name empty.
    if (login.isEmpty())
        return operador;
    // The data module knows the program's connection when none is given.
    T_DmModeloDataset modulo(nullptr, conexao);
    std::unique_ptr<db::DataSet> dados(new db::DataSet(modulo.Conexao()->Conexao));
    // The login is put into the SQL through QuotedStr rather than bound as a parameter.
    dados->setSql(QStringLiteral("SELECT IdUsuario, NomeUsuario FROM TbUsuario WHERE Login = ") +
                  QuotedStr(login));
    dados->open();
    if (!dados->isEmpty()) {
        operador.IdUsuario = dados->fieldByName(QStringLiteral("IdUsuario"))->asInteger();
        operador.NomeUsuario = dados->fieldByName(QStringLiteral("NomeUsuario"))->asString();
    }
    return operador;
}

int TipoAcesso(int idFuncionalidade)
{
    return TServicosFormulario::atual().tipoAcesso(idFuncionalidade);
}

} // namespace OperadorCaixa
