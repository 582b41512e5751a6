#pragma once
// The one thing the script runner needs from a database connection: run a T-SQL batch.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <exception>

namespace db {

// A batch refused by the server: its message and the line inside the batch (0 when unknown).
class BatchError : public std::exception
{
public:
    BatchError(const QString &message, int line) : m_message(message), m_line(line), m_utf8(message.toUtf8())
    {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }
    int line() const { return m_line; }

private:
    QString m_message;
    int m_line;
    QByteArray m_utf8;
};

class BatchExecutor
{
public:
    virtual ~BatchExecutor() = default;
    // Runs one batch on the connection; '?' markers take the values in order. Throws BatchError.
    virtual void executeBatch(const QString &sql, const QVector<QVariant> &params = {}) = 0;
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
};

} // namespace db
