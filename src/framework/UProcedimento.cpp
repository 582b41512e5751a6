#include "framework/UProcedimento.h"

#include "db/Command.h"
#include "framework/DModeloConexao.h"

std::unique_ptr<db::Command> Procedimento(T_DmModeloConexao *conexao, const QString &nome)
{
    auto comando = std::make_unique<db::Command>(conexao->Conexao);
    comando->setCommandType(db::Command::CommandType::StoredProc);
    comando->setSql(nome);
    comando->refreshParameters();
    return comando;
}

QVariant TextoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}
