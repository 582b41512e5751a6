#include "db/ConnectionBatchExecutor.h"

#include "db/DatabaseError.h"

namespace db {

namespace {

template <typename Step> void asBatch(Step step)
{
    try {
        step();
    } catch (const DatabaseError &e) {
        throw BatchError(e.message(), 0);
    }
}

} // namespace

void ConnectionBatchExecutor::executeBatch(const QString &sql, const QVector<QVariant> &params)
{
    Parameters parameters;
    for (qsizetype i = 0; i < params.size(); ++i)
        parameters.add(Parameter(QStringLiteral("p%1").arg(i + 1))).setValue(params[i]);
    Connection::Request r;
    r.positional = true;
    r.sql = sql;
    r.parameters = &parameters;
    r.timeout = m_timeout;
    asBatch([&] { m_connection.run(r); });
}

void ConnectionBatchExecutor::beginTransaction()
{
    asBatch([&] { m_connection.beginTransaction(); });
}

void ConnectionBatchExecutor::commitTransaction()
{
    asBatch([&] { m_connection.commit(); });
}

void ConnectionBatchExecutor::rollbackTransaction()
{
    asBatch([&] {
        if (m_connection.inTransaction())
            m_connection.rollback();
    });
}

} // namespace db
