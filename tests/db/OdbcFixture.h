#pragma once
// A fresh SQLite database reached through unixODBC and the SQLite ODBC driver: a real ODBC driver
// that every machine with the project's packages has. Tests use neutral SQL on it.

#include "db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace dbtest {

inline QString sqliteOdbcDriver()
{
    // The registered name when the package registered it, else the library itself.
    QFile ini(QStringLiteral("/etc/odbcinst.ini"));
    if (ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[SQLite3]"))
        return QStringLiteral("{SQLite3}");
    for (const char *path :
         {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

// Opens a connection on a new database file in dir; false (and the reason) when this machine
// has no SQLite ODBC driver, which scripts/install-deps.sh installs: its absence is a failure.
inline bool openSqlite(db::Connection &connection, const QTemporaryDir &dir, QString *why = nullptr)
{
    const QString driver = sqliteOdbcDriver();
    if (driver.isEmpty()) {
        if (why)
            *why = QStringLiteral("SQLite ODBC driver (package libsqliteodbc) not installed");
        return false;
    }
    db::ConnectionParams p;
    p.driver = db::DriverKind::Odbc;
    p.odbcConnectionString = QStringLiteral("DRIVER=%1;Database=%2;SyncPragma=OFF;")
                                 .arg(driver, dir.filePath(QStringLiteral("teste.db")));
    connection.open(p);
    return true;
}

} // namespace dbtest

#define OPEN_SQLITE(connection, dir)                                                                         \
    do {                                                                                                     \
        QString why_;                                                                                        \
        if (!dbtest::openSqlite(connection, dir, &why_))                                                     \
            QFAIL(qPrintable(why_));                                                                         \
    } while (false)
