#include "db/Command.h"

#include "db/DatabaseError.h"
#include "db/SqlText.h"

namespace db {

Command::Command(QObject *parent) : QObject(parent)
{}

Command::Command(Connection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{}

void Command::setSql(const QString &sql)
{
    m_sql = sql;
    if (m_commandType == CommandType::Text)
        m_params.syncNames(parseSqlParameters(sql).names);
}

void Command::setCommandType(CommandType type)
{
    if (type == m_commandType)
        return;
    m_commandType = type;
    m_params.clear();
    if (type == CommandType::Text)
        m_params.syncNames(parseSqlParameters(m_sql).names);
}

void Command::refreshParameters()
{
    if (m_commandType == CommandType::StoredProc) {
        if (!m_connection)
            throw DatabaseError(QStringLiteral("O comando não tem conexão."));
        m_params = m_connection->procedureParameters(m_sql);
    } else {
        m_params.syncNames(parseSqlParameters(m_sql).names);
    }
}

QList<ResultSet> Command::executeQuery(int maxRows)
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("O comando não tem conexão."));
    Connection::Request r;
    r.procedure = m_commandType == CommandType::StoredProc;
    r.sql = m_sql;
    r.parameters = &m_params;
    r.timeout = m_timeout;
    r.maxRows = maxRows;
    const QList<ResultSet> sets = m_connection->run(r);
    m_rowsAffected = r.rowsAffected;
    return sets;
}

qint64 Command::execute()
{
    executeQuery();
    return m_rowsAffected;
}

} // namespace db
