#pragma once
// The script runner's view of an embedded engine session.

#include "db/BatchExecutor.h"
#include "tsql/Engine.h"

namespace db {

class EmbeddedBatchExecutor : public BatchExecutor
{
public:
    explicit EmbeddedBatchExecutor(tsql::Session &session) : m_session(session) {}

    void executeBatch(const QString &sql, const QVector<QVariant> &params = {}) override
    {
        try {
            m_session.execute(sql, params);
        } catch (const tsql::Error &e) {
            throw BatchError(e.message(), e.line());
        }
    }
    void beginTransaction() override { executeBatch(QStringLiteral("BEGIN TRANSACTION")); }
    void commitTransaction() override
    {
        while (m_session.transactionCount() > 0)
            executeBatch(QStringLiteral("COMMIT TRANSACTION"));
    }
    void rollbackTransaction() override
    {
        if (m_session.transactionCount() > 0)
            executeBatch(QStringLiteral("ROLLBACK TRANSACTION"));
    }

private:
    tsql::Session &m_session;
};

} // namespace db
