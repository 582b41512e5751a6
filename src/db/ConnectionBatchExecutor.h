#pragma once
// Runs the script runner's batches on a Connection (either driver): what installs database/ on a
// real SQL Server through the odbc driver. Batch errors carry the server's message.

#include "db/BatchExecutor.h"
#include "db/Connection.h"

namespace db {

class ConnectionBatchExecutor : public BatchExecutor
{
public:
    explicit ConnectionBatchExecutor(Connection &connection, int timeoutSeconds = 0)
        : m_connection(connection), m_timeout(timeoutSeconds)
    {}

    void executeBatch(const QString &sql, const QVector<QVariant> &params = {}) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

private:
    Connection &m_connection;
    int m_timeout; // 0: no limit (installing may take long)
};

} // namespace db
