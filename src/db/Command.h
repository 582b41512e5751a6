#pragma once
// A SQL text or a procedure call run without a result set to browse: the entity modules' insert,
// update and delete commands and the program's procedure calls. Parameters are written as :Name
// in texts; for procedures refreshParameters() asks the server for the list (@RETURN_VALUE first),
// and output values come back into parameters() after execute().

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Parameter.h"

#include <QObject>
#include <QPointer>

namespace db {

class Command : public QObject
{
    Q_OBJECT
public:
    using CommandType = DataSet::CommandType;

    explicit Command(QObject *parent = nullptr);
    explicit Command(Connection *connection, QObject *parent = nullptr);

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection) { m_connection = connection; }
    // SQL text with :Name parameters or the procedure's name. Setting a text re-reads the parameter
    // names, keeping the values of those that remain.
    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql);
    CommandType commandType() const { return m_commandType; }
    void setCommandType(CommandType type);
    Parameters &parameters() { return m_params; }
    const Parameters &parameters() const { return m_params; }
    void refreshParameters();
    int commandTimeout() const { return m_timeout; } // -1: the connection's
    void setCommandTimeout(int seconds) { m_timeout = seconds; }

    // Returns the rows affected (-1 when unknown). Result sets, if any, are read and dropped.
    qint64 execute();
    // The same, keeping the result sets.
    QList<ResultSet> executeQuery(int maxRows = 0);

private:
    QPointer<Connection> m_connection;
    QString m_sql;
    CommandType m_commandType = CommandType::Text;
    Parameters m_params;
    int m_timeout = -1;
    qint64 m_rowsAffected = -1;
};

} // namespace db
