#pragma once
// The one database connection of the program, driver-neutral. Two drivers: "embedded" (the
// in-process T-SQL engine over a database file) and "odbc" (a real SQL Server through ODBC).
// It runs SQL texts with :Name parameters and procedure calls, keeps the transaction state the
// program asks about (inTransaction), and signals around every execution so the program can show
// its SQL-wait cursor. Errors are db::DatabaseError.

#include "db/Parameter.h"
#include "db/Types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Driver;

enum class DriverKind { Embedded, Odbc };

// Where and how to connect.
struct ConnectionParams
{
    // The server name that selects the embedded engine; the database is then a file name
    // relative to the program folder (or an absolute path).
    static const QString EmbeddedServerName; // "(embutido)"

    DriverKind driver = DriverKind::Odbc;
    QString server;   // host, "host,port", "host\instance" or a client alias
    QString database; // Initial Catalog, or the embedded database file
    QString login;
    QString password;
    QString applicationName;
    QString language; // "Portuguese" sets the session language of a real server
    int loginTimeout = 15;
    // When set, the odbc driver uses this text as it stands (DSN or DRIVER=... string).
    QString odbcConnectionString;

    // Reads an OLE DB style text ("Provider=...; Data Source=...;User ID=...;Password=...;
    // Initial Catalog=...;Application Name=...;Current Language=...;"). The embedded server name
    // selects the embedded driver.
    static ConnectionParams fromConnectionString(const QString &text);
    // The embedded database file as a path: relative names are taken from the program folder.
    QString embeddedFilePath() const;
};

// The ODBC connection text the odbc driver uses for these parameters: the given text when there is
// one, else DRIVER (FreeTDS here, "SQL Server" on Windows, or $VALTRIX_ODBC_DRIVER), SERVER with a
// client alias resolved, PORT, DATABASE, UID, PWD, APP. Values that hold ; { } = or outer blanks
// are written in braces, so no value can add attributes of its own.
QString odbcConnectionText(const ConnectionParams &params);

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;      // characters or bytes
    int precision = 0; // decimals: digits in all
    int scale = 0;     // decimals: digits after the point
    bool nullable = true;
};

// A result fetched whole (the client-side cursor holds every row).
struct ResultSet
{
    QList<ColumnInfo> columns;
    QList<QVector<QVariant>> rows;
    int columnIndex(const QString &name) const; // letter case ignored; -1 when missing
};

class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Closes any open session first. Throws DatabaseError when the driver refuses.
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;
    const ConnectionParams &params() const { return m_params; }
    DriverKind driverKind() const { return m_params.driver; }

    // Seconds a command may run before it fails with "Timeout expired"; 0 waits for ever.
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // Runs a SQL text (several statements allowed) with :Name parameters taken from params.
    // Returns the rows affected (-1 when the driver cannot tell).
    qint64 execute(const QString &sql, const Parameters &params = {}, int timeout = -1);
    // Runs a SQL text and returns its first result set (at most maxRows rows, 0 = all).
    ResultSet query(const QString &sql, const Parameters &params = {}, int maxRows = 0);
    // First column of the first row; invalid QVariant when there is no row.
    QVariant queryValue(const QString &sql, const Parameters &params = {});

    // Procedure calls: the server's parameter list (@RETURN_VALUE first) and the call itself,
    // which writes output values back into params and returns the result sets.
    Parameters procedureParameters(const QString &procedureName);
    QList<ResultSet> callProcedure(const QString &procedureName, Parameters &params, int timeout = -1,
                                   int maxRows = 0);

    bool inTransaction() const { return m_inTransaction; }
    void beginTransaction();
    void commit();
    void rollback();

    // Low level, for datasets and commands: runs a parsed statement. See Driver.h.
    struct Request;
    QList<ResultSet> run(Request &request);

signals:
    void executionStarted();
    void executionFinished();
    void opened();
    void closed();
    // After a transaction ended on the server.
    void committed();
    void rolledBack();

private:
    void ensureOpen() const;
    std::unique_ptr<Driver> m_driver;
    ConnectionParams m_params;
    int m_commandTimeout = 30;
    bool m_inTransaction = false;
};

// One execution: a SQL text (with its :Name parameters) or a procedure call.
struct Connection::Request
{
    bool procedure = false;
    // The text already holds ? markers that take the parameters in their order (no :Name parsing).
    bool positional = false;
    QString sql;                      // SQL text with :Name parameters, or the procedure's name
    Parameters *parameters = nullptr; // values by name; outputs come back here
    int timeout = -1;                 // -1: the connection's command time-out
    int maxRows = 0;                  // 0: all rows
    qint64 rowsAffected = -1;         // filled by run()
};

} // namespace db
