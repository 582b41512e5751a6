#pragma once
// The error every driver raises: the server's message (what the error handler translates), with the
// SQLSTATE and the native error number of the first error record, and every record the driver gave.
// Time-outs always read "Timeout expired" and a lost connection "General network error.", whatever
// the driver says underneath; the driver's own text stays in driverMessage().

#include "Comum/Excecoes.h"

#include <QList>
#include <QString>

namespace db {

struct ErrorRecord
{
    QString sqlState;
    int nativeError = 0;
    QString message;
};

class DatabaseError : public Exception
{
public:
    DatabaseError(const QString &message, const QString &sqlState = {}, int nativeError = 0,
                  const QList<ErrorRecord> &records = {}, const QString &driverMessage = {});

    const QString &sqlState() const { return m_sqlState; }
    int nativeError() const { return m_nativeError; }
    const QList<ErrorRecord> &records() const { return m_records; }
    const QString &driverMessage() const { return m_driverMessage; }

    bool isTimeout() const;
    bool isConnectionLost() const;

    static const QString TimeoutMessage;        // "Timeout expired"
    static const QString ConnectionLostMessage; // "General network error."

    // Builds the error from the driver's records: the first record that is not a warning decides;
    // time-out and lost-connection states get the fixed texts; vendor tags such as "[FreeTDS][SQL
    // Server]" are taken off the front of the message.
    static DatabaseError fromRecords(const QList<ErrorRecord> &records, const QString &fallback);
    static QString stripVendorTags(const QString &message);

private:
    QString m_sqlState;
    int m_nativeError = 0;
    QList<ErrorRecord> m_records;
    QString m_driverMessage;
};

} // namespace db
