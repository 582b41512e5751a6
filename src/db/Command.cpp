#include "db/Command.h"

namespace db {

Command::Command(QObject *parent) : Command(nullptr, parent)
{}

Command::Command(Connection *connection, QObject *parent)
    : QObject(parent), m_statement(connection, QStringLiteral("O comando não tem conexão."))
{}

QList<ResultSet> Command::executeQuery(int maxRows)
{
    return m_statement.run(maxRows, &m_rowsAffected);
}

qint64 Command::execute()
{
    executeQuery();
    return m_rowsAffected;
}

} // namespace db
