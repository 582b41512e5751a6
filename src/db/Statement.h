#pragma once
// What a Command and a DataSet run: a SQL text with its :Name parameters, or a stored procedure with
// the parameters the server declares (@RETURN_VALUE first), on a connection, with a time-out.

#include "db/Connection.h"
#include "db/Parameter.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace db {

class Statement
{
public:
    enum class Type { Text, StoredProc };

    // `semConexao` is the error raised when it runs without a connection.
    Statement(Connection *connection, const QString &semConexao);

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection) { m_connection = connection; }
    // Setting a text re-reads the parameter names, keeping the values of those that remain.
    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql);
    Type type() const { return m_type; }
    void setType(Type type);
    Parameters &parameters() { return m_params; }
    const Parameters &parameters() const { return m_params; }
    // Procedures: the list the server declares. SQL texts: the :Name list.
    void refreshParameters();
    int timeout() const { return m_timeout; } // -1: the connection's
    void setTimeout(int seconds) { m_timeout = seconds; }

    // Runs it: the result sets (each with at most `maxRows` rows, 0 for all); output values come
    // back into parameters().
    QList<ResultSet> run(int maxRows = 0, qint64 *rowsAffected = nullptr);

private:
    Connection *exigirConexao() const;

    QPointer<Connection> m_connection;
    QString m_semConexao;
    QString m_sql;
    Type m_type = Type::Text;
    Parameters m_params;
    int m_timeout = -1;
};

} // namespace db
