#include "db/DatabaseError.h"

namespace db {

const QString DatabaseError::TimeoutMessage = QStringLiteral("Timeout expired");
const QString DatabaseError::ConnectionLostMessage = QStringLiteral("General network error.");

DatabaseError::DatabaseError(const QString &message, const QString &sqlState, int nativeError,
                             const QList<ErrorRecord> &records, const QString &driverMessage)
    : Exception(message), m_sqlState(sqlState), m_nativeError(nativeError), m_records(records),
      m_driverMessage(driverMessage.isEmpty() ? message : driverMessage)
{}

bool DatabaseError::isTimeout() const
{
    return m_sqlState == QLatin1String("HYT00") || m_sqlState == QLatin1String("HYT01");
}

bool DatabaseError::isConnectionLost() const
{
    return m_sqlState == QLatin1String("08S01");
}

QString DatabaseError::stripVendorTags(const QString &message)
{
    QString text = message;
    while (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    return text.trimmed();
}

DatabaseError DatabaseError::fromRecords(const QList<ErrorRecord> &records, const QString &fallback)
{
    if (records.isEmpty())
        return DatabaseError(fallback);
    ErrorRecord first = records.first();
    for (const ErrorRecord &r : records) {
        if (!r.sqlState.startsWith(QLatin1String("01"))) {
            first = r;
            break;
        }
    }
    // A time-out or a lost connection anywhere in the chain decides what the user is told.
    QString state = first.sqlState;
    for (const ErrorRecord &r : records) {
        if (r.sqlState == QLatin1String("HYT00") || r.sqlState == QLatin1String("HYT01") ||
            r.sqlState == QLatin1String("08S01")) {
            state = r.sqlState;
            break;
        }
    }
    const QString driverText = stripVendorTags(first.message);
    QString message = driverText.isEmpty() ? fallback : driverText;
    if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        message = TimeoutMessage;
    else if (state == QLatin1String("08S01"))
        message = ConnectionLostMessage;
    return DatabaseError(message, state, first.nativeError, records, driverText);
}

} // namespace db
