/*
 * Holds what a query runs and hands it to its Connection. setSql and setType keep the parameter
 * list in step with the :Name names of the text, and run packs text, parameters and time-out into
 * one request.
 */
#include "db/Statement.h"

#include "db/DatabaseError.h"
#include "db/SqlText.h"

namespace db {

Statement::Statement(Connection *connection, const QString &semConexao)
    : m_connection(connection), m_semConexao(semConexao)
{}

void Statement::setSql(const QString &sql)
{
    m_sql = sql;
    // Stored procedure parameters come from the server through refreshParameters, not from the
    // text.
    if (m_type == Type::Text)
        m_params.syncNames(parseSqlParameters(sql).names);
}

void Statement::setType(Type type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_params.clear();
    if (type == Type::Text)
        m_params.syncNames(parseSqlParameters(m_sql).names);
}

void Statement::refreshParameters()
{
    if (m_type == Type::StoredProc)
        m_params = exigirConexao()->procedureParameters(m_sql);
    else
        m_params.syncNames(parseSqlParameters(m_sql).names);
}

Connection *Statement::exigirConexao() const
{
    // The QPointer turns null when the connection is destroyed, so a deleted connection also
    // raises the semConexao error.
    if (!m_connection)
        throw DatabaseError(m_semConexao);
    return m_connection;
}

QList<ResultSet> Statement::run(int maxRows, qint64 *rowsAffected)
{
    Connection *connection = exigirConexao();
    Connection::Request r;
    r.procedure = m_type == Type::StoredProc;
    r.sql = m_sql;
    // Passed by pointer so that the connection can write output values back into m_params.
    r.parameters = &m_params;
    r.timeout = m_timeout;
    r.maxRows = maxRows;
    QList<ResultSet> sets = connection->run(r);
    if (rowsAffected)
        *rowsAffected = r.rowsAffected;
    return sets;
}

} // namespace db
