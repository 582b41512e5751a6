#include "tsql/SessionInternal.h"

namespace tsql {

[[noreturn]] void SessionPrivate::throwSqlite(int rc, const CompiledQuery *q, int line)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    int number = 0, severity = 16;
    QString text;
    if (decodeError(msg, &number, &severity, &text))
        throw Error(number, severity, 1, text, line);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw timeoutError();
    if (primary == SQLITE_INTERRUPT) {
        if (timedOut)
            throw timeoutError();
        throw Error(0, 11, 0, QStringLiteral("Operation cancelled by user."), line);
    }
    const QString verb = q && !q->verb.isEmpty() ? q->verb : QStringLiteral("INSERT");
    if (primary == SQLITE_CONSTRAINT) {
        if (msg.startsWith(QLatin1String("UNIQUE constraint failed: "))) {
            const QStringList parts = msg.mid(26).split(QStringLiteral(", "));
            QString table;
            QStringList cols;
            for (const QString &p : parts) {
                table = p.section(QLatin1Char('.'), 0, -2);
                cols << p.section(QLatin1Char('.'), -1).toLower();
            }
            if (const TableInfo *t = catalog.findTable(table)) {
                for (const KeyInfo &k : t->keys) {
                    QStringList kc;
                    for (const QString &c : k.columns)
                        kc << c.toLower();
                    if (QSet<QString>(kc.begin(), kc.end()) != QSet<QString>(cols.begin(), cols.end()))
                        continue;
                    if (k.kind == KeyInfo::UniqueIndex)
                        throw Error(2601, 14, 1,
                                    QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' "
                                                   "with unique index '%2'.")
                                        .arg(t->name, k.name),
                                    line);
                    throw Error(2627, 14, 1,
                                QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate "
                                               "key in object 'dbo.%3'.")
                                    .arg(k.kind == KeyInfo::PrimaryKey ? QStringLiteral("PRIMARY KEY")
                                                                       : QStringLiteral("UNIQUE KEY"),
                                         k.name, t->name),
                                line);
                }
            }
            throw Error(
                2627, 14, 1,
                QStringLiteral(
                    "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object 'dbo.%1'.")
                    .arg(table),
                line);
        }
        if (msg.startsWith(QLatin1String("NOT NULL constraint failed: "))) {
            const QString p = msg.mid(28);
            const QString table = p.section(QLatin1Char('.'), 0, -2);
            const QString col = p.section(QLatin1Char('.'), -1);
            throw Error(
                515, 16, 2,
                QStringLiteral(
                    "Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not "
                    "allow nulls. %4 fails.")
                    .arg(col, dbName, table, verb),
                line);
        }
        if (msg.startsWith(QLatin1String("CHECK constraint failed: "))) {
            const QString name = msg.mid(25);
            if (name.startsWith(QLatin1String("__len_")))
                throw Error(8152, 16, 14, QStringLiteral("String or binary data would be truncated."),
                            line);
            if (name.startsWith(QLatin1String("__ovf_")))
                throw Error(
                    8115, 16, 8,
                    QStringLiteral("Arithmetic overflow error converting numeric to data type numeric."),
                    line);
            if (name.startsWith(QLatin1String("__int_")))
                throw Error(
                    8115, 16, 2,
                    QStringLiteral("Arithmetic overflow error converting expression to data type int."),
                    line);
            QString table = q ? q->table : QString();
            QString column;
            if (const TableInfo *t = catalog.findTable(table)) {
                for (const CheckInfo &c : t->checks)
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                        column = c.column;
            }
            throw Error(
                547, 16, 0,
                QStringLiteral(
                    "The %1 statement conflicted with the CHECK constraint \"%2\". The conflict occurred "
                    "in database \"%3\", table \"dbo.%4\"%5.")
                    .arg(verb, name, dbName, table,
                         column.isEmpty() ? QString() : QStringLiteral(", column '%1'").arg(column)),
                line);
        }
    }
    if (msg.contains(QLatin1String("integer overflow")))
        throw Error(
            8115, 16, 2,
            QStringLiteral("Arithmetic overflow error converting expression to data type numeric."),
            line);
    if (primary == SQLITE_FULL)
        throw Error(1105, 17, 2,
                    QStringLiteral(
                        "Could not allocate space for object in database '%1' because the disk is full.")
                        .arg(dbName),
                    line);
    throw Error(50000, 16, 1, QStringLiteral("Internal error of the embedded engine: %1").arg(msg), line);
}

void SessionPrivate::execRaw(const QString &sql, int line)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    const char *tail = u.constData();
    const char *end = tail + u.size();
    while (tail < end) {
        int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &st, &tail);
        if (rc != SQLITE_OK)
            throwSqlite(rc, nullptr, line);
        if (!st)
            break;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            throwSqlite(rc, nullptr, line);
        }
        sqlite3_finalize(st);
    }
}

// The first column of the first row of a query of the engine's own, or a null value.
QVariant SessionPrivate::scalarRaw(const QString &sql, int line)
{
    sqlite3_stmt *st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        throwSqlite(rc, nullptr, line);
    QVariant v;
    const int step = sqlite3_step(st);
    if (step == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = qlonglong(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        throwSqlite(step, nullptr, line);
    return v;
}

sqlite3_stmt *SessionPrivate::prepare(const QString &sql, const CompiledQuery *q, int line)
{
    if (q && !q->tableCalls.isEmpty())
        makeTableCallTables(*q, line);
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        if (st)
            sqlite3_finalize(st);
        throwSqlite(rc, q, line);
    }
    return st;
}

// Called between statements: loops of short statements never reach the progress handler.
void SessionPrivate::checkTimeout()
{
    if (interrupted.load()) {
        interrupted = false;
        throw Error(0, 11, 0, QStringLiteral("Operation cancelled by user."));
    }
    if (commandTimeoutS > 0 && batchTimer.isValid() && batchTimer.elapsed() > commandTimeoutS * 1000LL) {
        timedOut = true;
        throw timeoutError();
    }
}

void SessionPrivate::openDatabase(const QString &path, bool create)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        throw Error(
            4060, 11, 1,
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed. (%2)")
                .arg(QFileInfo(path).completeBaseName(), msg));
    }
    file = path;
    dbName = QFileInfo(path).completeBaseName();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    registerFunctions(db, this);
    sqlite3_create_function_v2(db, "__trglevel", 0, SQLITE_UTF8, this, &SessionPrivate::captureLevel,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__udf", -1, SQLITE_UTF16, this, &SessionPrivate::udf, nullptr,
                               nullptr, nullptr);
    sqlite3_progress_handler(db, 4000, &SessionPrivate::progress, this);
    execRaw(QStringLiteral("PRAGMA journal_mode = WAL"));
    applyDurability(Durability::Full);
    execRaw(QStringLiteral("PRAGMA foreign_keys = OFF"));
    execRaw(QStringLiteral("PRAGMA recursive_triggers = OFF"));
    execRaw(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // statistics from a sample of each index, so that taking them stays quick on large tables
    execRaw(QStringLiteral("PRAGMA analysis_limit = 1000"));
    beginStmt = prepare(QStringLiteral("BEGIN IMMEDIATE"), nullptr, 0);
    commitStmt = prepare(QStringLiteral("COMMIT"), nullptr, 0);
}

void SessionPrivate::applyDurability(Durability d)
{
    // In WAL, FULL syncs the log on every commit; NORMAL only at checkpoints.
    execRaw(d == Durability::Full ? QStringLiteral("PRAGMA synchronous = FULL")
                                  : QStringLiteral("PRAGMA synchronous = NORMAL"));
    durability = d;
}

// The durability stored in the file; Full when none was stored.
void SessionPrivate::loadDurability()
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM __tsql_settings WHERE name = 'durability'", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    Stmt guard{st};
    if (sqlite3_step(st) == SQLITE_ROW &&
        qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "fast") == 0)
        applyDurability(Durability::Fast);
}

void SessionPrivate::storeDurability(Durability d)
{
    execRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS __tsql_settings (name TEXT PRIMARY KEY, "
                           "value TEXT NOT NULL)"));
    execRaw(d == Durability::Full
                ? QStringLiteral("INSERT OR REPLACE INTO __tsql_settings VALUES ('durability', 'full')")
                : QStringLiteral("INSERT OR REPLACE INTO __tsql_settings VALUES ('durability', 'fast')"));
    applyDurability(d);
}

int SessionPrivate::progress(void *p)
{
    auto *self = static_cast<SessionPrivate *>(p);
    if (self->interrupted.load())
        return 1;
    if (self->commandTimeoutS > 0 && self->batchTimer.isValid() &&
        self->batchTimer.elapsed() > self->commandTimeoutS * 1000LL) {
        self->timedOut = true;
        return 1;
    }
    return 0;
}

} // namespace tsql
