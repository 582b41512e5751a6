#pragma once
// Calls of the server's stored procedures from the data modules.

#include <QString>
#include <QVariant>

#include <memory>

class T_DmModeloConexao;
namespace db {
class Command;
}

// A call of the procedure on the module's connection with the parameters the server declares.
std::unique_ptr<db::Command> Procedimento(T_DmModeloConexao *conexao, const QString &nome);

// NULL for an empty text, as the optional text parameters of the procedures want it.
QVariant TextoOuNulo(const QString &texto);
