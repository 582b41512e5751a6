#pragma once
// What a driver does for the connection (internal to the data-access layer).

#include "db/Connection.h"
#include "db/SqlText.h"

namespace db {

struct DriverStatement
{
    bool procedure = false;
    QString sql;      // the SQL text as the program wrote it, or the procedure's name
    ParsedSql parsed; // the text with ? markers and the marker names (SQL texts only)
    Parameters *parameters = nullptr;
    int timeout = 30; // seconds, 0 = none
    int maxRows = 0;  // 0 = all
};

struct DriverResult
{
    QList<ResultSet> resultSets;
    qint64 rowsAffected = -1;
};

class Driver
{
public:
    virtual ~Driver() = default;
    virtual void open(const ConnectionParams &params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual DriverResult execute(DriverStatement &statement) = 0;
    // timeout: seconds the wait for another connection's lock may take, 0 = none.
    virtual void beginTransaction(int timeout) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual Parameters procedureParameters(const QString &procedureName) = 0;
};

std::unique_ptr<Driver> createOdbcDriver();
std::unique_ptr<Driver> createEmbeddedDriver();

} // namespace db
