#pragma once
// A SQL text or a procedure call run without a result set to browse: the entity modules' insert,
// update and delete commands and the program's procedure calls. Parameters are written as :Name
// in texts; for procedures refreshParameters() asks the server for the list (@RETURN_VALUE first),
// and output values come back into parameters() after execute().

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Parameter.h"
#include "db/Statement.h"

#include <QObject>

namespace db {

class Command : public QObject
{
    Q_OBJECT
public:
    using CommandType = DataSet::CommandType;

    explicit Command(QObject *parent = nullptr);
    explicit Command(Connection *connection, QObject *parent = nullptr);

    Connection *connection() const { return m_statement.connection(); }
    void setConnection(Connection *connection) { m_statement.setConnection(connection); }
    // SQL text with :Name parameters or the procedure's name. Setting a text re-reads the parameter
    // names, keeping the values of those that remain.
    const QString &sql() const { return m_statement.sql(); }
    void setSql(const QString &sql) { m_statement.setSql(sql); }
    CommandType commandType() const { return m_statement.type(); }
    void setCommandType(CommandType type) { m_statement.setType(type); }
    Parameters &parameters() { return m_statement.parameters(); }
    const Parameters &parameters() const { return m_statement.parameters(); }
    void refreshParameters() { m_statement.refreshParameters(); }
    int commandTimeout() const { return m_statement.timeout(); } // -1: the connection's
    void setCommandTimeout(int seconds) { m_statement.setTimeout(seconds); }

    // Returns the rows affected (-1 when unknown). Result sets, if any, are read and dropped.
    qint64 execute();
    // The same, keeping the result sets.
    QList<ResultSet> executeQuery(int maxRows = 0);

private:
    Statement m_statement;
    qint64 m_rowsAffected = -1;
};

} // namespace db
