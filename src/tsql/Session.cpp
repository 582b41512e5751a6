// The session: runs T-SQL batches on one SQLite connection.
//
// A batch is parsed once (cached by text, the parse-time SET options, the schema version and the
// parameter types) and then interpreted statement by statement: control flow (IF, WHILE, BEGIN..END,
// TRY..CATCH), DECLARE/SET of variables and transactions run here; every set-based statement is compiled
// by Compiler to one SQLite statement, prepared once per cached batch, whose '?N' markers take the batch
// parameters and the variables (stored form: INTEGER for integers and scaled decimals, REAL, TEXT for
// strings and dates, BLOB). Errors come back as SQL Server's, translated in throwSqlite().
// Procedures, functions and triggers are kept in the catalog with their source text (catalog.objects).

#include "tsql/Engine.h"

#include "tsql/AlterColumn.h"
#include "tsql/Compiler.h"
#include "tsql/Parser.h"
#include "tsql/Procedures.h"
#include "tsql/Runtime.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <list>
#include <unordered_map>

namespace tsql {

Error::Error(int number, int severity, int state, const QString &message, int line, const QString &procedure)
    : m_number(number), m_severity(severity), m_state(state), m_line(line), m_message(message),
      m_procedure(procedure), m_utf8(message.toUtf8())
{}

namespace {

const int kCacheSize = 256;
const char kVersion[] =
    "Microsoft SQL Server 2012 - 11.0.7001.0 (X64) \n\tValtrix embedded T-SQL engine on SQLite %1\n";

Error timeoutError()
{
    return Error(
        -2, 11, 0,
        QStringLiteral("Timeout expired.  The timeout period elapsed prior to completion of the operation or "
                       "the server is not responding."));
}

// PBKDF2-HMAC-SHA256, one block (32 bytes), with the HMAC pads prepared once.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key = password;
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(64, '\0');
    QByteArray ipad(64, 0), opad(64, 0);
    for (int i = 0; i < 64; ++i) {
        ipad[i] = char(key[i] ^ 0x36);
        opad[i] = char(key[i] ^ 0x5c);
    }
    QCryptographicHash inner(QCryptographicHash::Sha256), outer(QCryptographicHash::Sha256);
    auto hmac = [&](const QByteArray &message) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(message);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.resultView());
        return QByteArray(outer.resultView().data(), outer.resultView().size());
    };
    QByteArray u = hmac(salt + QByteArray::fromHex("00000001"));
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac(u);
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

const int kIterations = 20000;

struct Stmt
{
    sqlite3_stmt *stmt = nullptr;
    ~Stmt()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

struct Compiled
{
    CompiledQuery query;
    QVector<Column> columns;
    sqlite3_stmt *stmt = nullptr;
    QString tableKey; // query.table in lower case, once a DML statement has run
    ~Compiled()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

struct CachedBatch
{
    Batch batch;
    std::unordered_map<const void *, std::shared_ptr<Compiled>> compiled; // per statement/expression node
    bool valid = true;
};

struct Variable
{
    TypeInfo type;
    QVariant value; // stored form
    const void *declaredBy = nullptr;
};

enum class Flow { Normal, Break, Continue, Return };

} // namespace

class SessionPrivate : public FunctionContext
{
public:
    sqlite3 *db = nullptr;
    QString file;
    QString login;
    QString dbName;
    Catalog catalog;
    // SET options
    bool quotedIdentifier = true;
    bool concatNullYieldsNull = true;
    bool noCount = false;
    QString language = QStringLiteral("us_english");
    QSet<QString> identityInsert;
    // state
    int tranCount = 0;
    qint64 rowCount = 0;
    QVariant scopeIdentity;
    QVariant lastIdentity;
    int lastError = 0;
    QHash<QString, Variable> vars;
    QVector<QVariant> params;
    QVector<TypeInfo> paramTypes;
    ExecResult *result = nullptr;
    // error info for CATCH blocks
    QVariant errorNumber, errorMessage, errorSeverity, errorState, errorLine, errorProcedure;
    // An error under XACT_ABORT (or in a trigger) caught by a CATCH leaves a transaction that can only be
    // rolled back: XACT_STATE() = -1.
    bool doomed = false;
    // timeouts
    int busyTimeoutMs = 30000;
    int commandTimeoutS = 0;
    Durability durability = Durability::Full;
    std::atomic<bool> interrupted{false};
    QElapsedTimer batchTimer;
    bool timedOut = false;
    std::function<QDateTime()> clock;
    // cache
    std::list<QString> lru;
    QHash<QString, std::pair<std::shared_ptr<CachedBatch>, std::list<QString>::iterator>> cache;
    std::shared_ptr<CachedBatch> current;
    quint64 catalogVersionAtBegin = 0;
    // SAVE TRAN names of the open transaction, oldest first, and the name of its outermost BEGIN TRAN.
    struct Savepoint
    {
        QString name;
        QString sqlName;
        quint64 catalogVersion = 0;
    };
    QVector<Savepoint> savepoints;
    QString transactionName;
    int savepointSerial = 0;
    sqlite3_stmt *beginStmt = nullptr;
    sqlite3_stmt *commitStmt = nullptr;
    // Rows changed per table (lower-case name) since its statistics were last taken, and the rows these
    // statistics counted.
    QHash<QString, qint64> modifiedRows;
    QHash<QString, qint64> countedRows;
    QSet<QString> staleTables;

    ~SessionPrivate() override
    {
        cache.clear();
        captures.clear();
        current.reset();
        if (beginStmt)
            sqlite3_finalize(beginStmt);
        if (commitStmt)
            sqlite3_finalize(commitStmt);
        if (db) {
            // Temporary tables die with the connection.
            sqlite3_close_v2(db);
        }
    }

    // ---- FunctionContext
    QDateTime now() const override { return clock ? clock() : QDateTime::currentDateTime(); }
    QDateTime utcNow() const override
    {
        const QDateTime u = now().toUTC();
        return QDateTime(u.date(), u.time());
    }
    QVariant objectId(const QString &nameIn, const QString &kind) const override
    {
        QString name = nameIn.trimmed();
        if (name.startsWith(QLatin1String("tempdb.."), Qt::CaseInsensitive))
            name = name.mid(8);
        else if (name.startsWith(QLatin1String("tempdb.dbo."), Qt::CaseInsensitive))
            name = name.mid(11);
        name = name.section(QLatin1Char('.'), -1);
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        const QString k = kind.trimmed().toUpper();
        if (const TableInfo *t = catalog.findTable(name)) {
            if (k.isEmpty() || (k == QLatin1String("U") && !t->view) || (k == QLatin1String("V") && t->view))
                return t->objectId;
            return QVariant();
        }
        auto it = catalog.objects.find(name.toLower());
        if (it != catalog.objects.end()) {
            if (k.isEmpty() || k == it->kind)
                return it->objectId;
        }
        return QVariant();
    }
    QString dateFormat() const override { return dateFormatValue; }
    int dateFirst() const override { return dateFirstValue; }
    QString languageName() const override { return language; }
    int dateFirstValue = 7;
    QString dateFormatValue = QStringLiteral("mdy");
    QString databaseName() const override { return dbName; }
    QString loginName() const override { return login; }

    // ------------------------------------------------------------ errors

    [[noreturn]] void throwSqlite(int rc, const CompiledQuery *q, int line)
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

    // ------------------------------------------------------------ low level

    void execRaw(const QString &sql, int line = 0)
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
    QVariant scalarRaw(const QString &sql, int line = 0)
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

    // Runs an INSERT into a table whose identity increment is not 1: tsql_ident hands out the values
    // from the table's current identity value, which is written back afterwards.
    template <class F>
    qint64 withIdentity(const CompiledQuery &q, int line, F &&insert)
    {
        if (q.verb != QLatin1String("INSERT") || !q.identity || q.identityIncrement == 1)
            return insert();
        const QString seq = q.tempTable ? QStringLiteral("temp.sqlite_sequence") : QStringLiteral("sqlite_sequence");
        const QString name = QString(q.table).replace(QLatin1Char('\''), QLatin1String("''"));
        const QVariant stored =
            scalarRaw(QStringLiteral("SELECT seq FROM %1 WHERE name = '%2'").arg(seq, name), line);
        const qint64 start = stored.isNull() ? q.identitySeed - q.identityIncrement : stored.toLongLong();
        const qint64 savedCurrent = identityCurrent, savedIncrement = identityIncrement;
        identityCurrent = start;
        identityIncrement = q.identityIncrement;
        qint64 n = 0;
        try {
            n = insert();
        } catch (...) {
            identityCurrent = savedCurrent;
            identityIncrement = savedIncrement;
            throw;
        }
        qint64 last = identityCurrent;
        identityCurrent = savedCurrent;
        identityIncrement = savedIncrement;
        if (q.identityInsert && q.identityIncrement < 0) {
            // an explicit value moves the current one only in the direction of the increment
            const TableInfo *t = catalog.findTable(q.table);
            const QVariant lowest =
                t ? scalarRaw(QStringLiteral("SELECT min(rowid) FROM %1").arg(t->sqlName()), line) : QVariant();
            last = lowest.isNull() ? start : std::min(start, lowest.toLongLong());
        } else if (q.identityInsert) {
            return n; // SQLite keeps the highest value
        }
        execRaw(QStringLiteral("UPDATE %1 SET seq = %2 WHERE name = '%3'").arg(seq).arg(last).arg(name), line);
        return n;
    }

    sqlite3_stmt *prepare(const QString &sql, const CompiledQuery *q, int line)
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

    QVariant bindingValue(const Binding &b) const
    {
        if (b.kind == Binding::Param)
            return storedParam(b.index);
        const QString &n = b.name;
        if (n.startsWith(QLatin1String("@@"))) {
            if (n == QLatin1String("@@rowcount"))
                return qlonglong(rowCount);
            if (n.startsWith(QLatin1String("@@update:")))
                return qlonglong(updatedColumns.contains(n.mid(9)) ? 1 : 0);
            if (n == QLatin1String("@@trancount"))
                return qlonglong(tranCount);
            if (n == QLatin1String("@@scope_identity"))
                return scopeIdentity;
            if (n == QLatin1String("@@identity"))
                return lastIdentity;
            if (n == QLatin1String("@@error"))
                return qlonglong(lastError);
            if (n == QLatin1String("@@version"))
                return QString::fromLatin1(kVersion).arg(QLatin1String(sqlite3_libversion()));
            if (n == QLatin1String("@@spid"))
                return qlonglong(51);
            if (n == QLatin1String("@@servername") || n == QLatin1String("@@servicename") ||
                n == QLatin1String("@@host_name"))
                return QSysInfo::machineHostName();
            if (n == QLatin1String("@@language"))
                return language;
            if (n == QLatin1String("@@culture")) // FORMAT without a culture: the session's language
                return language == QStringLiteral("Português (Brasil)") ? QStringLiteral("pt-BR")
                       : language.compare(QLatin1String("us_english"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("en-US")
                           : QStringLiteral("en-GB");
            if (n == QLatin1String("@@app_name"))
                return QStringLiteral("valtrix");
            if (n == QLatin1String("@@datefirst"))
                return qlonglong(dateFirstValue);
            if (n == QLatin1String("@@nestlevel"))
                return qlonglong(procDepth);
            if (n == QLatin1String("@@fetch_status"))
                return qlonglong(0);
            if (n == QLatin1String("@@error_number"))
                return errorNumber;
            if (n == QLatin1String("@@error_message"))
                return errorMessage;
            if (n == QLatin1String("@@error_severity"))
                return errorSeverity;
            if (n == QLatin1String("@@error_state"))
                return errorState;
            if (n == QLatin1String("@@error_procedure"))
                return errorProcedure;
            if (n == QLatin1String("@@xact_state"))
                return qlonglong(tranCount == 0 ? 0 : doomed ? -1 : 1);
            if (n == QLatin1String("@@error_line"))
                return errorLine;
            return QVariant();
        }
        return vars.value(n).value;
    }

    QVariant storedParam(int index) const
    {
        if (index >= params.size())
            return QVariant();
        return toStored(params[index], paramTypes.value(index));
    }

    static QVariant toStored(const QVariant &v, const TypeInfo &t)
    {
        if (v.isNull() || !v.isValid())
            return QVariant();
        if (v.userType() == qMetaTypeId<Decimal>()) {
            const Decimal d = v.value<Decimal>();
            if (t.isDecimal())
                return qlonglong(d.rescaled(t.scale).units);
            return qlonglong(d.units);
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            return qlonglong(v.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULongLong:
            return qlonglong(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toDouble();
        case QMetaType::QByteArray:
            return v.toByteArray();
        case QMetaType::QDateTime:
            return dateTimeToStored(v.toDateTime());
        case QMetaType::QDate:
            return dateTimeToStored(QDateTime(v.toDate(), QTime(0, 0)));
        case QMetaType::QTime:
            return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        default:
            return v.toString();
        }
    }

    static TypeInfo typeOfParam(const QVariant &v)
    {
        if (v.isNull() || !v.isValid())
            return TypeInfo();
        if (v.userType() == qMetaTypeId<Decimal>())
            return TypeInfo::decimal(18, v.value<Decimal>().scale);
        switch (v.typeId()) {
        case QMetaType::Bool:
            return TypeInfo::of(Type::Bit);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            return TypeInfo::of(Type::Int);
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULongLong:
            return TypeInfo::of(Type::BigInt);
        case QMetaType::Double:
        case QMetaType::Float:
            return TypeInfo::of(Type::Float);
        case QMetaType::QByteArray:
            return TypeInfo::of(Type::VarBinary, -1);
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return TypeInfo::of(Type::DateTime);
        case QMetaType::QTime:
            return TypeInfo::of(Type::Time);
        default:
            return TypeInfo::of(Type::NVarChar, v.toString().size() > 4000 ? -1 : 4000);
        }
    }

    static void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
    {
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(st, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, i, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = v.toString();
            sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }

    void bindAll(sqlite3_stmt *st, const CompiledQuery &q)
    {
        for (int i = 0; i < q.bindings.size(); ++i)
            bindValue(st, i + 1, bindingValue(q.bindings[i]));
    }

    static QVariant columnStored(sqlite3_stmt *st, int i)
    {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                              sqlite3_column_bytes(st, i));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, i)),
                           sqlite3_column_bytes16(st, i) / 2);
        }
    }

    // Stored form -> the API's value.
    static QVariant toApi(const QVariant &v, const TypeInfo &t)
    {
        if (v.isNull() || !v.isValid())
            return QVariant();
        switch (t.type) {
        case Type::Bit:
            return v.toLongLong() != 0;
        case Type::TinyInt:
        case Type::SmallInt:
        case Type::Int: {
            // SQLite computes in 64 bits: an INT result beyond 32 bits is SQL Server's overflow.
            const qint64 x = v.toLongLong();
            if (x > INT32_MAX || x < INT32_MIN || v.typeId() == QMetaType::Double)
                throw Error(
                    8115, 16, 2,
                    QStringLiteral("Arithmetic overflow error converting expression to data type int."));
            return int(x);
        }
        case Type::BigInt:
            if (v.typeId() == QMetaType::Double)
                throw Error(
                    8115, 16, 2,
                    QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
            return qlonglong(v.toLongLong());
        case Type::Decimal:
        case Type::Money:
        case Type::SmallMoney:
            if (v.typeId() == QMetaType::Double)
                return QVariant::fromValue(Decimal(qint64(std::llround(v.toDouble())), t.scale));
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                Decimal d = Decimal::fromString(v.toString(), &ok);
                return ok ? QVariant::fromValue(d.rescaled(t.scale)) : QVariant();
            }
            return QVariant::fromValue(Decimal(v.toLongLong(), t.scale));
        case Type::Float:
        case Type::Real:
            return v.toDouble();
        case Type::Char:
        case Type::NChar: {
            QString s = v.toString();
            if (t.size > 0 && s.size() < t.size)
                s += QString(t.size - s.size(), QLatin1Char(' '));
            return s;
        }
        case Type::Binary:
        case Type::VarBinary:
        case Type::Image:
            return v.toByteArray();
        case Type::DateTime:
        case Type::SmallDateTime:
        case Type::Date:
            return storedToDateTime(v.toString());
        case Type::Time:
            return QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss.zzz"));
        case Type::Null:
            if (v.typeId() == QMetaType::LongLong)
                return int(v.toLongLong());
            return v;
        default:
            return v.toString();
        }
    }

    // Called between statements: loops of short statements never reach the progress handler.
    void checkTimeout()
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

    // ------------------------------------------------------------ catalog

    void loadCatalog()
    {
        catalog.tables.clear();
        catalog.objects.clear();
        sqlite3_stmt *st =
            prepare(QStringLiteral("SELECT name, kind, id, meta FROM __tsql_catalog"), nullptr, 0);
        Stmt guard{st};
        qint64 maxId = 1000;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString kind =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const qint64 id = sqlite3_column_int64(st, 2);
            const QByteArray meta(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)),
                                  sqlite3_column_bytes(st, 3));
            maxId = std::max(maxId, id);
            const QJsonObject o = QJsonDocument::fromJson(meta).object();
            if (kind == QLatin1String("U") || kind == QLatin1String("V")) {
                TableInfo t = TableInfo::fromJson(o);
                t.objectId = id;
                catalog.tables.insert(t.name.toLower(), t);
            } else {
                ObjectInfo oi;
                oi.name = o[QStringLiteral("name")].toString();
                oi.kind = kind;
                oi.objectId = id;
                oi.definition = o[QStringLiteral("definition")].toString();
                oi.parentTable = o[QStringLiteral("parent")].toString();
                oi.disabled = o[QStringLiteral("disabled")].toBool();
                catalog.objects.insert(oi.name.toLower(), oi);
            }
        }
        catalog.nextObjectId = std::max(catalog.nextObjectId, maxId + 1);
        ++catalog.version;
    }

    void saveTable(const TableInfo &t)
    {
        if (t.temp)
            return;
        const QByteArray json = QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact);
        sqlite3_stmt *st =
            prepare(QStringLiteral(
                        "INSERT OR REPLACE INTO __tsql_catalog (name, kind, id, meta) VALUES (?, ?, ?, ?)"),
                    nullptr, 0);
        Stmt guard{st};
        const QByteArray name = t.name.toLower().toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, t.view ? "V" : "U", 1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, t.objectId);
        sqlite3_bind_text(st, 4, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            throwSqlite(rc, nullptr, 0);
    }

    void saveObject(const ObjectInfo &o)
    {
        QJsonObject j;
        j[QStringLiteral("name")] = o.name;
        j[QStringLiteral("definition")] = o.definition;
        j[QStringLiteral("parent")] = o.parentTable;
        j[QStringLiteral("disabled")] = o.disabled;
        const QByteArray json = QJsonDocument(j).toJson(QJsonDocument::Compact);
        sqlite3_stmt *st =
            prepare(QStringLiteral(
                        "INSERT OR REPLACE INTO __tsql_catalog (name, kind, id, meta) VALUES (?, ?, ?, ?)"),
                    nullptr, 0);
        Stmt guard{st};
        const QByteArray name = o.name.toLower().toUtf8();
        const QByteArray kind = o.kind.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, o.objectId);
        sqlite3_bind_text(st, 4, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            throwSqlite(rc, nullptr, 0);
    }

    void deleteCatalogEntry(const QString &name)
    {
        sqlite3_stmt *st = prepare(QStringLiteral("DELETE FROM __tsql_catalog WHERE name = ?"), nullptr, 0);
        Stmt guard{st};
        const QByteArray n = name.toLower().toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }

    void schemaChanged()
    {
        ++catalog.version;
        if (current)
            current->valid = false;
    }

    // ------------------------------------------------------------ compile helpers

    CompileEnv env()
    {
        CompileEnv e;
        e.catalog = &catalog;
        for (auto it = vars.begin(); it != vars.end(); ++it)
            e.variables.insert(it.key(), it->type);
        e.paramTypes = paramTypes;
        e.concatNullYieldsNull = concatNullYieldsNull;
        e.dateFormat = dateFormatValue;
        e.databaseName = dbName;
        e.identityInsertTables = identityInsert;
        e.userFunction = [this](const QString &name) { return userFunction(name); };
        e.triggerTable = triggerTable;
        return e;
    }

    template <typename F> std::shared_ptr<Compiled> compiled(const void *node, F compile, int line)
    {
        if (current) {
            auto it = current->compiled.find(node);
            if (it != current->compiled.end())
                return it->second;
        }
        auto c = std::make_shared<Compiled>();
        CompileEnv e = env();
        Compiler compiler(e);
        c->query = compile(compiler);
        c->stmt = prepare(c->query.sql, &c->query, line);
        if (current)
            current->compiled.emplace(node, c);
        return c;
    }

    // Runs a compiled query; calls row(stmt) for each row. Returns changes.
    template <typename RowFn> qint64 run(Compiled &c, int line, RowFn row)
    {
        if (!c.query.tableCalls.isEmpty())
            fillTableCalls(c.query, line);
        sqlite3_stmt *st = c.stmt;
        sqlite3_reset(st);
        bindAll(st, c.query);
        int rc;
        try {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                row(st);
        } catch (...) {
            sqlite3_reset(st); // never leave a statement holding its read lock
            throw;
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(st);
            throwSqlite(rc, &c.query, line);
        }
        const qint64 changes = sqlite3_changes64(db);
        sqlite3_reset(st);
        return changes;
    }

    // Statements that write outside an explicit transaction take the write lock before they read.
    template <typename F> auto writing(F f, bool onlyTemporary = false)
    {
        // Temporary tables live in this connection's own database: no lock on the shared file.
        if (onlyTemporary || tranCount > 0 || !sqlite3_get_autocommit(db))
            return f();
        stepSimple(beginStmt);
        try {
            auto r = f();
            stepSimple(commitStmt);
            return r;
        } catch (...) {
            if (!sqlite3_get_autocommit(db)) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                afterRollback();
            }
            throw;
        }
    }

    void stepSimple(sqlite3_stmt *st)
    {
        sqlite3_reset(st);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throwSqlite(rc, nullptr, 0);
    }

    QVariant evalScalar(const ExprP &e, const TypeInfo &target)
    {
        auto c = compiled(
            e.get(), [&](Compiler &comp) { return comp.scalar(e, target); }, e->line);
        QVariant v;
        run(*c, e->line, [&](sqlite3_stmt *st) { v = columnStored(st, 0); });
        return v;
    }

    bool evalCondition(const ExprP &e)
    {
        auto c = compiled(
            e.get(), [&](Compiler &comp) { return comp.condition(e); }, e->line);
        bool v = false;
        run(*c, e->line, [&](sqlite3_stmt *st) { v = sqlite3_column_int(st, 0) != 0; });
        return v;
    }

    void assign(const QString &name, const QVariant &stored, int line)
    {
        auto it = vars.find(name.toLower());
        if (it == vars.end())
            throw Error(137, 15, 1, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name),
                        line);
        it->value = stored;
    }

    // ------------------------------------------------------------ statements

    int completedStatements = 0;

    Flow execList(const std::vector<StmtP> &list)
    {
        for (const StmtP &s : list) {
            if (!s)
                continue;
            Flow f = Flow::Normal;
            try {
                f = exec(*s);
            } catch (const Error &e) {
                if (!continuesAfter(e))
                    throw;
                // the statement ends; the batch goes on with the next one, as the server does
                recordError(e);
                ++completedStatements;
                continue;
            }
            ++completedStatements;
            if (s->kind != SK::Block && s->kind != SK::If && s->kind != SK::While && s->kind != SK::TryCatch)
                lastError = 0;
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }

    // ------------------------------------------------------------ error semantics

    bool xactAbort = false;
    int tryDepth = 0;
    int functionDepth = 0;
    bool abortingBatch = false;
    QVector<Error> pendingErrors; // errors that ended only their statement, in order
    QString scopeName;            // procedure, function or trigger running

    // Errors that end only the statement that raised them (outside TRY and XACT_ABORT).
    static bool endsStatementOnly(const Error &e)
    {
        if (e.fromThrow())
            return false;
        if (e.fromRaiserror())
            return true;
        switch (e.number()) {
        case 2627: // duplicate key
        case 2601:
        case 547:  // foreign key / check
        case 515:  // NULL into NOT NULL
        case 8152: // truncation
        case 8115: // arithmetic overflow
        case 8134: // divide by zero
        case 512:  // subquery returned more than one value
        case 3902: // COMMIT / ROLLBACK without BEGIN
        case 3903:
        case 628: // SAVE TRAN outside a transaction, unknown savepoint
        case 6401:
        case 266:  // transaction count changed by a procedure
        case 2812: // procedure not found and wrong arguments
        case 201:
        case 8144:
        case 8145:
        case 8143:
        case 8162:
        case 179:
        case 2714: // DDL on existing / missing objects
        case 3701:
        case 3726:
        case 1088:
        case 4902:
        case 4701:
        case 8106:
            return true;
        default:
            return false;
        }
    }

    bool continuesAfter(const Error &e)
    {
        // inside a function the error ends the statement that called it
        if (functionDepth > 0 || abortingBatch || e.severity() >= 20)
            return false;
        if (tryDepth > 0) {
            if (xactAbort && !e.fromRaiserror() && tranCount > 0)
                doomed = true;
            return false;
        }
        if (!endsStatementOnly(e)) {
            abortingBatch = true;
            return false;
        }
        if (xactAbort && !e.fromRaiserror()) {
            // XACT_ABORT: the error rolls the whole transaction back and ends the batch
            abortingBatch = true;
            if (tranCount > 0 || !sqlite3_get_autocommit(db))
                rollback();
            return false;
        }
        return true;
    }

    void recordError(const Error &e)
    {
        if (e.procedure().isEmpty() && !scopeName.isEmpty()) {
            pendingErrors.append(withProcedure(e, scopeName));
        } else {
            pendingErrors.append(e);
        }
        lastError = e.number();
        if (tranCount > 0 && sqlite3_get_autocommit(db)) {
            tranCount = 0; // SQLite ended the transaction itself
            afterRollback();
        }
    }

    // The error the caller gets for the batch: the first one the server sent, the others after it.
    [[noreturn]] void throwBatchErrors(const Error *aborting)
    {
        if (pendingErrors.isEmpty())
            throw *aborting;
        Error first = pendingErrors.first();
        for (int i = 1; i < pendingErrors.size(); ++i)
            first.addLaterError(
                Message{pendingErrors[i].number(), pendingErrors[i].severity(), pendingErrors[i].message()});
        if (aborting)
            first.addLaterError(Message{aborting->number(), aborting->severity(), aborting->message()});
        pendingErrors.clear();
        throw first;
    }

    void beginBatchErrors()
    {
        pendingErrors.clear();
        abortingBatch = false;
        tryDepth = 0;
        scopeName.clear();
        triggerLevel = 0;
        catalog.pseudoTables.clear();
        triggerTable.clear();
        restoreCaught(CaughtState());
    }

    // The column descriptions of a compiled query, built once and shared by every result.
    static QVector<Column> describe(const CompiledQuery &q)
    {
        QVector<Column> columns;
        for (int i = 0; i < q.names.size(); ++i) {
            Column c;
            c.name = q.names[i];
            c.type = q.types[i].type;
            c.size = q.types[i].size;
            c.precision = q.types[i].precision;
            c.scale = q.types[i].scale;
            if (q.types[i].isInteger())
                c.precision = q.types[i].type == Type::BigInt     ? 19
                              : q.types[i].type == Type::Int      ? 10
                              : q.types[i].type == Type::SmallInt ? 5
                              : q.types[i].type == Type::TinyInt  ? 3
                                                                  : 1;
            c.nullable = q.nullable.value(i, true);
            columns.append(c);
        }
        return columns;
    }

    void addResult(Compiled &c, QVector<QVector<QVariant>> &&rows)
    {
        if (c.columns.isEmpty() && !c.query.names.isEmpty())
            c.columns = describe(c.query);
        ResultSet rs;
        rs.columns = c.columns;
        rs.rows = std::move(rows);
        result->resultSets.append(std::move(rs));
    }

    Flow exec(const Statement &s)
    {
        checkTimeout();
        switch (s.kind) {
        case SK::Select:
            return execSelect(s);
        case SK::Insert:
        case SK::Update:
        case SK::Delete:
            return execDml(s);
        case SK::Truncate: {
            TableInfo *t = catalog.findTable(s.target.last());
            if (!t || t->view)
                throw Error(4701, 16, 1,
                            QStringLiteral("Cannot find the object \"%1\" because it does not exist or you "
                                           "do not have permissions.")
                                .arg(s.target.last()),
                            s.line);
            for (const TableInfo &other : std::as_const(catalog.tables))
                for (const ForeignKeyInfo &fk : other.foreignKeys)
                    if (fk.refTable.compare(t->name, Qt::CaseInsensitive) == 0)
                        throw Error(4712, 16, 1,
                                    QStringLiteral("Cannot truncate table '%1' because it is being referenced by "
                                                   "a FOREIGN KEY constraint.")
                                        .arg(t->name),
                                    s.line);
            writing([&] {
                execRaw(QStringLiteral("DELETE FROM %1").arg(t->sqlName()), s.line);
                if (t->identityColumn() >= 0)
                    execRaw(QStringLiteral("UPDATE %1sqlite_sequence SET seq = %2 WHERE name = '%3'")
                                .arg(t->temp ? QStringLiteral("temp.") : QString())
                                .arg(t->columns[t->identityColumn()].seed -
                                     t->columns[t->identityColumn()].increment)
                                .arg(QString(t->name).replace(QLatin1Char('\''), QLatin1String("''"))),
                            s.line);
                return 0;
            });
            rowCount = 0;
            return Flow::Normal;
        }
        case SK::CreateTable: {
            CompileEnv e = env();
            Compiler comp(e);
            TableInfo t;
            const QStringList sql = comp.createTable(s, &t);
            writing(
                [&] {
                    for (const QString &x : sql)
                        execRaw(x, s.line);
                    saveTable(t);
                    return 0;
                },
                t.temp);
            catalog.tables.insert(t.name.toLower(), t);
            schemaChanged();
            return Flow::Normal;
        }
        case SK::CreateView: {
            CompileEnv e = env();
            Compiler comp(e);
            TableInfo t;
            const QStringList sql = comp.createView(s, &t);
            writing([&] {
                for (const QString &x : sql)
                    execRaw(x, s.line);
                saveTable(t);
                return 0;
            });
            catalog.tables.insert(t.name.toLower(), t);
            schemaChanged();
            return Flow::Normal;
        }
        case SK::CreateIndex: {
            TableInfo *t = catalog.findTable(s.target.last());
            if (!t || t->view)
                throw Error(1088, 16, 12,
                            QStringLiteral("Cannot find the object \"%1\" because it does not exist or you "
                                           "do not have permissions.")
                                .arg(s.target.last()),
                            s.line);
            TableInfo copy = *t;
            CompileEnv e = env();
            Compiler comp(e);
            const QStringList sql = comp.createIndex(s, &copy);
            writing([&] {
                for (const QString &x : sql)
                    execRaw(x, s.line);
                saveTable(copy);
                return 0;
            });
            *t = copy;
            schemaChanged();
            return Flow::Normal;
        }
        case SK::AlterTable: {
            TableInfo *t = catalog.findTable(s.target.last());
            if (!t || t->view)
                throw Error(4902, 16, 1,
                            QStringLiteral("Cannot find the object \"%1\" because it does not exist or you "
                                           "do not have permissions.")
                                .arg(s.target.last()),
                            s.line);
            TableInfo copy = *t;
            if (s.alterAction == QLatin1String("ALTER COLUMN")) {
                writing(
                    [&] {
                        alterColumn(db, catalog, &copy, s.columnDefs[0], dbName, s.line);
                        saveTable(copy);
                        return 0;
                    },
                    t->temp);
                *t = copy;
                schemaChanged();
                return Flow::Normal;
            }
            CompileEnv e = env();
            Compiler comp(e);
            const QStringList sql = comp.alterTable(s, &copy);
            writing([&] {
                for (const QString &x : sql)
                    execRaw(x, s.line);
                saveTable(copy);
                return 0;
            });
            *t = copy;
            schemaChanged();
            return Flow::Normal;
        }
        case SK::Drop:
            return execDrop(s);
        case SK::Declare:
            for (const VariableDecl &v : s.vars) {
                if (v.isTable) {
                    declareTableVariable(v, s.line);
                    continue;
                }
                const QString key = v.name.toLower();
                auto existing = vars.find(key);
                if (existing != vars.end() && existing->declaredBy == &v) {
                    // the same DECLARE run again (in a loop): only its initial value is assigned again
                    if (v.init)
                        existing->value = evalScalar(v.init, existing->type);
                    continue;
                }
                if (existing != vars.end())
                    throw Error(
                        134, 15, 1,
                        QStringLiteral("The variable name '%1' has already been declared. Variable names "
                                       "must be unique within a query batch or stored procedure.")
                            .arg(v.name),
                        s.line);
                TypeInfo t = v.type;
                if (t.isDecimal() && t.precision > 18)
                    t.precision = 18;
                vars.insert(key, Variable{t, QVariant(), &v});
                if (v.init)
                    vars[key].value = evalScalar(v.init, t);
            }
            return Flow::Normal;
        case SK::SetVariable: {
            const auto &a = s.assignments[0];
            const QString key = a.first->text.toLower();
            auto it = vars.find(key);
            if (it == vars.end())
                throw Error(137, 15, 1,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(a.first->text),
                            s.line);
            ExprP value = a.second;
            if (s.assignOps[0] != QLatin1String("=")) {
                auto bin = std::make_shared<Expr>();
                bin->kind = EK::Binary;
                bin->text = s.assignOps[0].left(1);
                bin->line = s.line;
                bin->args = {a.first, a.second};
                value = bin;
                // keep the synthetic node alive with the cached batch
                synthetic.push_back(bin);
            }
            it->value = evalScalar(value, it->type);
            rowCount = 1; // SET @v = ... counts as one row
            return Flow::Normal;
        }
        case SK::SetOption:
            return execSetOption(s);
        case SK::BeginTran: {
            const QString name = transactionNameOf(s);
            if (tranCount == 0) {
                catalogVersionAtBegin = catalog.version;
                stepSimple(beginStmt);
                savepoints.clear();
                transactionName = name;
            }
            ++tranCount;
            return Flow::Normal;
        }
        case SK::CommitTran:
            if (tranCount == 0)
                throw Error(
                    3902, 16, 1,
                    QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                    s.line);
            if (doomed)
                throw Error(
                    3930, 16, 1,
                    QStringLiteral("The current transaction cannot be committed and cannot support "
                                   "operations that write to the log file. Roll back the transaction."),
                    s.line);
            if (--tranCount == 0) {
                stepSimple(commitStmt);
                savepoints.clear();
            }
            return Flow::Normal;
        case SK::RollbackTran: {
            const QString name = transactionNameOf(s);
            if (tranCount == 0)
                throw Error(3903, 16, 1,
                            QStringLiteral(
                                "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                            s.line);
            if (!name.isEmpty())
                for (int i = savepoints.size() - 1; i >= 0; --i)
                    if (savepoints[i].name == name)
                        return rollbackToSavepoint(i, s.line);
            if (!name.isEmpty() && name != transactionName)
                throw Error(6401, 16, 1,
                            QStringLiteral("Cannot roll back %1. No transaction or savepoint of that name "
                                           "was found.")
                                .arg(name),
                            s.line);
            rollback();
            return Flow::Normal;
        }
        case SK::SaveTran: {
            const QString name = transactionNameOf(s);
            if (tranCount == 0 || sqlite3_get_autocommit(db))
                throw Error(628, 16, 0,
                            QStringLiteral("Cannot issue SAVE TRANSACTION when there is no active transaction."),
                            s.line);
            if (doomed)
                throw Error(
                    3931, 16, 1,
                    QStringLiteral("The current transaction cannot be committed and cannot be rolled back to a "
                                   "savepoint. Roll back the entire transaction."),
                    s.line);
            Savepoint sp{name, QStringLiteral("__sp%1").arg(++savepointSerial), catalog.version};
            execRaw(QStringLiteral("SAVEPOINT \"%1\"").arg(sp.sqlName), s.line);
            savepoints.append(sp);
            return Flow::Normal;
        }
        case SK::Block:
            return execList(s.body);
        case SK::If: {
            if (evalCondition(s.condition))
                return s.body[0] ? exec(*s.body[0]) : Flow::Normal;
            return s.body.size() > 1 && s.body[1] ? exec(*s.body[1]) : Flow::Normal;
        }
        case SK::While: {
            while (evalCondition(s.condition)) {
                checkTimeout();
                const Flow f = exec(*s.body[0]);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Return)
                    return f;
            }
            return Flow::Normal;
        }
        case SK::Break:
            return Flow::Break;
        case SK::Continue:
            return Flow::Continue;
        case SK::Return:
            if (functionReturn) {
                if (s.value)
                    functionResult = evalScalar(s.value, *functionReturn);
                return Flow::Return;
            }
            if (procDepth > 0)
                procReturn = s.value ? int(evalScalar(s.value, TypeInfo::of(Type::Int)).toLongLong()) : 0;
            else if (s.value)
                throw Error(
                    178, 15, 1,
                    QStringLiteral("A RETURN statement with a return value cannot be used in this context."),
                    s.line);
            return Flow::Return;
        case SK::Print: {
            const QVariant v = evalScalar(s.value, TypeInfo::of(Type::NVarChar, 4000));
            result->messages.append(Message{0, 0, v.toString()});
            return Flow::Normal;
        }
        case SK::Raiserror:
            return execRaiserror(s);
        case SK::Throw: {
            if (s.args.empty()) {
                // THROW; re-raises the error of the innermost CATCH block running
                if (!caughtError)
                    throw Error(10704, 15, 1,
                                QStringLiteral("To rethrow an error, a THROW statement must be used inside a "
                                               "CATCH block."),
                                s.line);
                Error again = *caughtError;
                again.setFromRaiserror(false);
                again.setFromThrow(true);
                throw again;
            }
            if (s.args.size() != 3)
                throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near 'THROW'."), s.line);
            const QVariant number = evalScalar(s.args[0], TypeInfo::of(Type::Int));
            const QString msg = evalScalar(s.args[1], TypeInfo::of(Type::NVarChar, 2048)).toString();
            const QVariant state = evalScalar(s.args[2], TypeInfo::of(Type::TinyInt));
            if (number.isNull() || number.toLongLong() < 50000)
                throw Error(35100, 16, 10,
                            QStringLiteral("Error number %1 in the THROW statement is outside the valid range. "
                                           "Specify an error number in the valid range of 50000 to 2147483647.")
                                .arg(number.toLongLong()),
                            s.line);
            Error thrown(int(number.toLongLong()), 16, int(state.toLongLong()), msg, s.line);
            thrown.setFromThrow(true);
            throw thrown;
        }
        case SK::TryCatch: {
            const int outerTry = tryDepth;
            const QString outerScope = scopeName;
            try {
                ++tryDepth;
                const Flow f = execList(s.body);
                tryDepth = outerTry;
                return f;
            } catch (const Error &caught) {
                tryDepth = outerTry;
                scopeName = outerScope;
                if (caught.severity() >= 20)
                    throw;
                abortingBatch = false;
                const Error e = caught.procedure().isEmpty() && !outerScope.isEmpty()
                                    ? withProcedure(caught, outerScope)
                                    : caught;
                // the error functions answer for this CATCH block until it ends, then for the outer one
                const CaughtState outer = caughtState();
                errorNumber = qlonglong(e.number());
                errorMessage = e.message();
                errorSeverity = qlonglong(e.severity());
                errorState = qlonglong(e.state());
                errorLine = qlonglong(e.line());
                errorProcedure = e.procedure().isEmpty() ? QVariant() : QVariant(e.procedure());
                caughtError = std::make_shared<Error>(e);
                lastError = e.number(); // @@ERROR in the first statement of the CATCH block
                Flow f = Flow::Normal;
                try {
                    f = execList(s.catchBody);
                } catch (...) {
                    restoreCaught(outer);
                    throw;
                }
                restoreCaught(outer);
                return f;
            }
        }
        case SK::Exec:
            if (s.execString)
                return execDynamic(s);
            return execProcedureStatement(s);
        case SK::CreateProcedure:
        case SK::CreateFunction:
        case SK::CreateTrigger:
            return execCreateObject(s);
        case SK::CreateType:
            return execCreateType(s);
        case SK::EnableTrigger:
            return execEnableTrigger(s);
        case SK::Goto:
        case SK::Label:
            throw unsupported(QStringLiteral("GOTO"), s.line);
        case SK::Empty:
            return Flow::Normal;
        }
        return Flow::Normal;
    }

    std::vector<ExprP> synthetic;
    QStringList tableVariables;

    // The same error, told as raised in a procedure, function or trigger.
    static Error withProcedure(const Error &e, const QString &procedure)
    {
        Error named(e.number(), e.severity(), e.state(), e.message(), e.line(), procedure);
        named.setFromRaiserror(e.fromRaiserror());
        named.setFromThrow(e.fromThrow());
        for (const Message &m : e.laterErrors())
            named.addLaterError(m);
        return named;
    }

    // The error of the innermost CATCH block running (THROW; and the ERROR_ functions).
    std::shared_ptr<Error> caughtError;
    struct CaughtState
    {
        QVariant number, message, severity, state, line, procedure;
        std::shared_ptr<Error> error;
    };
    CaughtState caughtState() const
    {
        return CaughtState{errorNumber, errorMessage, errorSeverity, errorState, errorLine, errorProcedure,
                           caughtError};
    }
    void restoreCaught(const CaughtState &c)
    {
        errorNumber = c.number;
        errorMessage = c.message;
        errorSeverity = c.severity;
        errorState = c.state;
        errorLine = c.line;
        errorProcedure = c.procedure;
        caughtError = c.error;
    }

    // A table variable is a temporary table named after the variable, dropped when the batch ends.
    void declareTableVariable(const VariableDecl &v, int line)
    {
        const QString key = v.name.toLower();
        if (tableVariables.contains(key) || vars.contains(key))
            throw Error(
                134, 15, 1,
                QStringLiteral("The variable name '%1' has already been declared. Variable names must be "
                               "unique within a query batch or stored procedure.")
                    .arg(v.name),
                line);
        Statement create;
        create.kind = SK::CreateTable;
        create.line = line;
        create.target = QStringList{v.name};
        create.columnDefs = v.tableColumns;
        create.constraints = v.tableConstraints;
        if (!v.tableType.isEmpty()) {
            const auto type = tableType(v.tableType, line);
            create.columnDefs = type->columnDefs;
            create.constraints = type->constraints;
        }
        CompileEnv e = env();
        Compiler comp(e);
        TableInfo t;
        const QStringList sql = comp.createTable(create, &t);
        for (const QString &x : sql)
            execRaw(x, line);
        catalog.tables.insert(key, t);
        tableVariables << key;
    }

    void dropTableVariables()
    {
        for (const QString &key : std::as_const(tableVariables)) {
            if (const TableInfo *t = catalog.findTable(key))
                sqlite3_exec(db,
                             QStringLiteral("DROP TABLE IF EXISTS %1").arg(t->sqlName()).toUtf8().constData(),
                             nullptr, nullptr, nullptr);
            catalog.tables.remove(key);
        }
        if (!tableVariables.isEmpty())
            schemaChanged();
        tableVariables.clear();
    }

    // The temporary tables that exist now, to tell apart those a procedure or trigger makes.
    QSet<QString> tempTableKeys() const
    {
        QSet<QString> keys;
        for (auto it = catalog.tables.cbegin(); it != catalog.tables.cend(); ++it)
            if (it->temp)
                keys.insert(it.key());
        return keys;
    }

    // Temporary tables made by a procedure or trigger end with it.
    void dropTempTablesNotIn(const QSet<QString> &callerTemps)
    {
        QStringList made;
        for (auto it = catalog.tables.cbegin(); it != catalog.tables.cend(); ++it)
            if (it->temp && !callerTemps.contains(it.key()))
                made << it.key();
        for (const QString &key : std::as_const(made)) {
            sqlite3_exec(db,
                         QStringLiteral("DROP TABLE IF EXISTS %1")
                             .arg(catalog.tables[key].sqlName())
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
            catalog.tables.remove(key);
        }
        if (!made.isEmpty())
            schemaChanged();
    }

    // The name a BEGIN/ROLLBACK/SAVE TRAN gives, literal or from a variable; only 32 characters count.
    QString transactionNameOf(const Statement &s)
    {
        QString name = s.name;
        if (s.value)
            name = evalScalar(s.value, TypeInfo::of(Type::NVarChar, 4000)).toString();
        return name.left(32);
    }

    // ROLLBACK TRAN savepoint: undoes the work done since it; the transaction and @@TRANCOUNT stay.
    Flow rollbackToSavepoint(int index, int line)
    {
        if (doomed)
            throw Error(
                3931, 16, 1,
                QStringLiteral("The current transaction cannot be committed and cannot be rolled back to a "
                               "savepoint. Roll back the entire transaction."),
                line);
        const Savepoint sp = savepoints[index];
        execRaw(QStringLiteral("ROLLBACK TO \"%1\"").arg(sp.sqlName), line);
        savepoints.resize(index + 1);
        // temporary helpers made since the savepoint are gone with it
        captures.clear();
        levelViews.clear();
        tableCallColumns.clear();
        if (catalog.version != sp.catalogVersion)
            reloadCatalog();
        return Flow::Normal;
    }

    void rollback()
    {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        tranCount = 0;
        afterRollback();
        if (catalog.version != catalogVersionAtBegin)
            reloadCatalog(); // undo the catalog changes made in the transaction
    }

    // Reloads the persistent catalog, keeping the temporary tables that still exist.
    void reloadCatalog()
    {
        {
            QMap<QString, TableInfo> temps;
            for (auto it = catalog.tables.begin(); it != catalog.tables.end(); ++it)
                if (it->temp)
                    temps.insert(it.key(), it.value());
            loadCatalog();
            for (auto it = temps.begin(); it != temps.end(); ++it) {
                sqlite3_stmt *st = prepare(
                    QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                    nullptr, 0);
                Stmt guard{st};
                const QByteArray n = it->name.toUtf8();
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    catalog.tables.insert(it.key(), it.value());
            }
            schemaChanged();
        }
    }

    Flow execSelect(const Statement &s)
    {
        if (!s.select->intoTable.isEmpty()) {
            CompileEnv e = env();
            Compiler comp(e);
            CompiledQuery q = comp.select(*s.select);
            QVector<ColumnInfo> cols;
            for (int i = 0; i < q.names.size(); ++i) {
                if (q.names[i].isEmpty())
                    throw Error(1038, 15, 5,
                                QStringLiteral("An object or column name is missing or empty. For SELECT "
                                               "INTO statements, verify each column has a name."),
                                s.line);
                ColumnInfo c;
                c.name = q.names[i];
                c.type = q.types[i];
                cols.append(c);
            }
            TableInfo t;
            const QStringList sql =
                comp.createTableFromColumns(s.select->intoTable.section(QLatin1Char('.'), -1), cols, &t);
            QStringList names;
            for (const ColumnInfo &c : cols)
                names << QLatin1Char('"') + c.name + QLatin1Char('"');
            qint64 n = writing(
                [&] {
                    for (const QString &x : sql)
                        execRaw(x, s.line);
                    saveTable(t);
                    catalog.tables.insert(t.name.toLower(), t);
                    Compiled c;
                    c.query = q;
                    c.query.sql = QStringLiteral("INSERT INTO %1 (%2) %3")
                                      .arg(t.sqlName(), names.join(QStringLiteral(", ")), q.sql);
                    c.stmt = prepare(c.query.sql, &c.query, s.line);
                    return run(c, s.line, [](sqlite3_stmt *) {});
                },
                t.temp);
            schemaChanged();
            rowCount = n;
            result->rowsAffected = n;
            return Flow::Normal;
        }
        auto c = compiled(
            &s, [&](Compiler &comp) { return comp.select(*s.select); }, s.line);
        const CompiledQuery &q = c->query;
        const bool assigning = !q.assignVars.isEmpty() && !q.assignVars[0].isEmpty();
        if (assigning) {
            qint64 n = 0;
            QVector<QVariant> last;
            run(*c, s.line, [&](sqlite3_stmt *st) {
                ++n;
                for (int i = 0; i < q.assignVars.size(); ++i) {
                    auto it = vars.find(q.assignVars[i].toLower());
                    if (it == vars.end())
                        throw Error(
                            137, 15, 1,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(q.assignVars[i]),
                            s.line);
                    it->value = convertStored(columnStored(st, i), q.types[i], it->type);
                }
            });
            rowCount = n;
            return Flow::Normal;
        }
        QVector<QVector<QVariant>> rows;
        const int ncol = int(q.types.size());
        run(*c, s.line, [&](sqlite3_stmt *st) {
            QVector<QVariant> row(ncol);
            for (int i = 0; i < ncol; ++i)
                row[i] = toApi(columnStored(st, i), q.types[i]);
            rows.append(std::move(row));
        });
        rowCount = rows.size();
        addResult(*c, std::move(rows));
        return Flow::Normal;
    }

    // A stored value of one type assigned to a variable of another (SELECT @v = col).
    QVariant convertStored(const QVariant &v, const TypeInfo &from, const TypeInfo &to)
    {
        if (v.isNull() || from == to)
            return v;
        const QVariant api = toApi(v, from);
        if (to.isString()) {
            QString s;
            if (from.type == Type::Money || from.type == Type::SmallMoney)
                s = moneyText(api.value<Decimal>().rescaled(4).units, 0);
            else if (from.isDecimal())
                s = api.value<Decimal>().toString();
            else if (from.isDate())
                s = formatDateTime(api.toDateTime(), from.type == Type::Date ? 23 : 0);
            else
                s = v.toString();
            if (to.size > 0)
                s = s.left(to.size);
            if ((to.type == Type::Char || to.type == Type::NChar) && s.size() < to.size)
                s += QString(to.size - s.size(), QLatin1Char(' '));
            return s;
        }
        if (to.isDecimal()) {
            if (from.isDecimal())
                return qlonglong(Decimal(v.toLongLong(), from.scale).rescaled(to.scale).units);
            if (from.isInteger())
                return qlonglong(v.toLongLong() * pow10(to.scale));
            if (from.isFloat())
                return qlonglong(std::llround(v.toDouble() * double(pow10(to.scale))));
            bool ok = false;
            Decimal d = Decimal::fromString(v.toString(), &ok);
            if (!ok)
                throw Error(8114, 16, 5, QStringLiteral("Error converting data type varchar to numeric."));
            return qlonglong(d.rescaled(to.scale).units);
        }
        if (to.isInteger()) {
            auto checked = [&](qlonglong x, const QString &source) -> QVariant {
                if (to.type == Type::Bit)
                    return qlonglong(x != 0);
                const QString error =
                    integerRangeError(x, typeName(to.type).toLower(), source, QString::number(x));
                if (!error.isEmpty())
                    throw Error(error.section(QLatin1Char(':'), 0, 0).toInt(), 16, 1,
                                error.section(QLatin1String(": "), 1));
                return x;
            };
            if (from.type == Type::Money || from.type == Type::SmallMoney)
                return checked(Decimal(v.toLongLong(), from.scale).rescaled(0).units, QStringLiteral("money"));
            if (from.isDecimal())
                return checked(v.toLongLong() / pow10(from.scale), QStringLiteral("numeric"));
            if (from.isFloat())
                return checked(qlonglong(v.toDouble()), QStringLiteral("float"));
            if (from.isInteger())
                return checked(v.toLongLong(), QString());
            if (from.isString()) {
                bool ok = false;
                const qlonglong x = v.toString().trimmed().toLongLong(&ok);
                if (!ok)
                    throw Error(
                        245, 16, 1,
                        QStringLiteral(
                            "Conversion failed when converting the varchar value '%1' to data type int.")
                            .arg(v.toString()));
                return x;
            }
            return v;
        }
        if (to.isFloat()) {
            if (from.isDecimal())
                return double(v.toLongLong()) / double(pow10(from.scale));
            return v.toDouble();
        }
        if (to.isDate() && from.isString()) {
            const QDateTime dt = parseDateTime(v.toString(), dateFormatValue);
            if (!dt.isValid())
                throw Error(241, 16, 1,
                            QStringLiteral(
                                "Conversion failed when converting date and/or time from character string."));
            return dateTimeToStored(dt);
        }
        return v;
    }

    Flow execSetOption(const Statement &s)
    {
        const QString &v = s.optionValue;
        const bool on = v == QLatin1String("ON");
        for (const QString &opt : s.dropNames.isEmpty() ? QStringList{s.option} : s.dropNames) {
            if (opt == QLatin1String("QUOTED_IDENTIFIER"))
                quotedIdentifier = on;
            else if (opt == QLatin1String("CONCAT_NULL_YIELDS_NULL"))
                concatNullYieldsNull = on;
            else if (opt == QLatin1String("NOCOUNT"))
                noCount = on;
            else if (opt == QLatin1String("DATEFORMAT")) {
                const QString f = v.toLower();
                static const QStringList valid = {QStringLiteral("mdy"), QStringLiteral("dmy"),
                                                  QStringLiteral("ymd"), QStringLiteral("ydm"),
                                                  QStringLiteral("myd"), QStringLiteral("dym")};
                if (!valid.contains(f))
                    throw Error(2741, 16, 1,
                                QStringLiteral("SET DATEFORMAT date order '%1' is invalid.").arg(v), s.line);
                dateFormatValue = f;
            } else if (opt == QLatin1String("LANGUAGE")) {
                const QString l = v.toLower();
                if (l == QLatin1String("portuguese") || l == QLatin1String("português") ||
                    l == QLatin1String("brazilian")) {
                    language = QStringLiteral("Português (Brasil)");
                    dateFormatValue = QStringLiteral("dmy");
                    dateFirstValue = 7;
                } else if (l == QLatin1String("us_english") || l == QLatin1String("english")) {
                    language = QStringLiteral("us_english");
                    dateFormatValue = QStringLiteral("mdy");
                    dateFirstValue = 7;
                } else if (l == QLatin1String("british")) {
                    language = QStringLiteral("British");
                    dateFormatValue = QStringLiteral("dmy");
                    dateFirstValue = 1;
                } else {
                    throw Error(
                        2738, 16, 1,
                        QStringLiteral("A table named '%1' was not found in the syslanguages table.").arg(v),
                        s.line);
                }
            } else if (opt == QLatin1String("IDENTITY_INSERT")) {
                const TableInfo *t = catalog.findTable(s.target.last());
                if (!t)
                    throw Error(1088, 16, 11,
                                QStringLiteral("Cannot find the object \"%1\" because it does not exist or "
                                               "you do not have permissions.")
                                    .arg(s.target.last()),
                                s.line);
                if (t->identityColumn() < 0)
                    throw Error(
                        8106, 16, 1,
                        QStringLiteral(
                            "Table '%1' does not have the identity property. Cannot perform SET operation.")
                            .arg(t->name),
                        s.line);
                if (on) {
                    // one table of the session at a time
                    for (const QString &other : std::as_const(identityInsert))
                        if (other != t->name.toLower())
                            throw Error(8107, 16, 1,
                                        QStringLiteral("IDENTITY_INSERT is already ON for table '%1.dbo.%2'. "
                                                       "Cannot perform SET operation for table '%3'.")
                                            .arg(dbName, catalog.findTable(other)
                                                             ? catalog.findTable(other)->name
                                                             : other,
                                                 t->name),
                                        s.line);
                    identityInsert.insert(t->name.toLower());
                }
                else
                    identityInsert.remove(t->name.toLower());
                // compiled INSERTs depend on it
                schemaChanged();
            } else if (opt == QLatin1String("XACT_ABORT")) {
                xactAbort = on;
            } else if (opt == QLatin1String("DATEFIRST")) {
                bool ok = false;
                const int first = v.toInt(&ok);
                if (!ok || first < 1 || first > 7)
                    throw unsupported(QStringLiteral("SET DATEFIRST %1").arg(v), s.line);
                dateFirstValue = first;
            } else if (opt == QLatin1String("ANSI_NULLS") || opt == QLatin1String("ANSI_PADDING") ||
                       opt == QLatin1String("ANSI_WARNINGS") || opt == QLatin1String("ARITHABORT") ||
                       opt == QLatin1String("ANSI_NULL_DFLT_ON")) {
                // the engine always behaves as with these ON
                if (!on)
                    throw unsupported(QStringLiteral("SET %1 %2").arg(opt, v), s.line);
            } else if (opt == QLatin1String("NUMERIC_ROUNDABORT") ||
                       opt == QLatin1String("IMPLICIT_TRANSACTIONS")) {
                if (v != QLatin1String("OFF"))
                    throw unsupported(QStringLiteral("SET %1 %2").arg(opt, v), s.line);
            } else if (opt == QLatin1String("ROWCOUNT")) {
                if (v != QLatin1String("0"))
                    throw unsupported(QStringLiteral("SET ROWCOUNT %1").arg(v), s.line);
            } else if (opt == QLatin1String("TRANSACTION") || opt == QLatin1String("LOCK_TIMEOUT") ||
                       opt == QLatin1String("DEADLOCK_PRIORITY") || opt == QLatin1String("STATISTICS")) {
                // no effect on results: one connection holds the write lock for its whole transaction
            } else {
                throw Error(195, 15, 10, QStringLiteral("'%1' is not a recognized SET option.").arg(opt),
                            s.line);
            }
        }
        return Flow::Normal;
    }

    Flow execRaiserror(const Statement &s)
    {
        if (s.args.size() < 3)
            throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near 'RAISERROR'."), s.line);
        const QVariant first = evalScalar(s.args[0], TypeInfo());
        QString msg;
        int number = 50000;
        if (first.typeId() == QMetaType::LongLong) {
            number = int(first.toLongLong());
            msg = QStringLiteral("Error %1").arg(number);
        } else {
            msg = first.toString();
        }
        const int severity = int(evalScalar(s.args[1], TypeInfo::of(Type::Int)).toLongLong());
        const int state = int(evalScalar(s.args[2], TypeInfo::of(Type::Int)).toLongLong());
        // printf-style arguments: %[flags][width][.precision][h|l]type
        size_t argi = 3;
        auto nextArg = [&]() -> QVariant {
            return argi < s.args.size() ? evalScalar(s.args[argi++], TypeInfo()) : QVariant();
        };
        QString out;
        for (int i = 0; i < msg.size(); ++i) {
            if (msg[i] != QLatin1Char('%') || i + 1 >= msg.size()) {
                out += msg[i];
                continue;
            }
            if (msg[i + 1] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            int j = i + 1;
            QString flags;
            while (j < msg.size() && QStringLiteral("-+0# ").contains(msg[j]))
                flags += msg[j++];
            auto number = [&](int *value) {
                if (j < msg.size() && msg[j] == QLatin1Char('*')) {
                    ++j;
                    *value = int(nextArg().toLongLong());
                    return;
                }
                int v = -1;
                while (j < msg.size() && msg[j].isDigit())
                    v = (v < 0 ? 0 : v * 10) + msg[j++].digitValue();
                *value = v;
            };
            int width = -1, precision = -1;
            number(&width);
            if (j < msg.size() && msg[j] == QLatin1Char('.')) {
                ++j;
                number(&precision);
                if (precision < 0)
                    precision = 0;
            }
            if (j < msg.size() && (msg[j] == QLatin1Char('h') || msg[j] == QLatin1Char('l')))
                ++j;
            if (j >= msg.size() || !QStringLiteral("diosuxX").contains(msg[j]))
                throw Error(2787, 16, 1,
                            QStringLiteral("Invalid format specification: '%1'.").arg(msg.mid(i, j - i + 1)),
                            s.line);
            const QChar conv = msg[j];
            const QVariant v = nextArg();
            QString value;
            if (v.isNull()) {
                value = QStringLiteral("(null)");
            } else if (conv == QLatin1Char('s')) {
                value = v.toString();
                if (precision >= 0)
                    value = value.left(precision);
            } else {
                const qlonglong n = v.toLongLong();
                const bool isSigned = conv == QLatin1Char('d') || conv == QLatin1Char('i');
                const quint32 bits = quint32(qint32(n));
                if (conv == QLatin1Char('o'))
                    value = QString::number(bits, 8);
                else if (conv == QLatin1Char('x') || conv == QLatin1Char('X'))
                    value = QString::number(bits, 16);
                else if (conv == QLatin1Char('u'))
                    value = QString::number(bits);
                else
                    value = QString::number(qAbs(qint64(qint32(n))));
                if (conv == QLatin1Char('X'))
                    value = value.toUpper();
                if (precision >= 0 && value.size() < precision)
                    value.prepend(QString(precision - value.size(), QLatin1Char('0')));
                QString sign;
                if (isSigned && qint32(n) < 0)
                    sign = QStringLiteral("-");
                else if (isSigned && flags.contains(QLatin1Char('+')))
                    sign = QStringLiteral("+");
                else if (isSigned && flags.contains(QLatin1Char(' ')))
                    sign = QStringLiteral(" ");
                if (flags.contains(QLatin1Char('#')) && n != 0) {
                    if (conv == QLatin1Char('o'))
                        sign += QStringLiteral("0");
                    else if (conv == QLatin1Char('x'))
                        sign += QStringLiteral("0x");
                    else if (conv == QLatin1Char('X'))
                        sign += QStringLiteral("0X");
                }
                if (flags.contains(QLatin1Char('0')) && !flags.contains(QLatin1Char('-')) && precision < 0 &&
                    width > 0 && sign.size() + value.size() < width)
                    value.prepend(QString(width - sign.size() - value.size(), QLatin1Char('0')));
                value.prepend(sign);
            }
            if (width > 0 && value.size() < width) {
                const QString pad(width - value.size(), QLatin1Char(' '));
                value = flags.contains(QLatin1Char('-')) ? value + pad : pad + value;
            }
            out += value;
            i = j;
        }
        if (severity <= 10) {
            result->messages.append(Message{number, severity, out});
            return Flow::Normal;
        }
        Error e(number, severity, state, out, s.line);
        e.setFromRaiserror(true);
        throw e;
    }

    Flow execDrop(const Statement &s)
    {
        for (const QString &full : s.dropNames) {
            const QString name = full.section(QLatin1Char('.'), -1);
            if (s.objectKind == QLatin1String("TABLE") || s.objectKind == QLatin1String("VIEW")) {
                TableInfo *t = catalog.findTable(name);
                const bool wantView = s.objectKind == QLatin1String("VIEW");
                if (!t || t->view != wantView)
                    throw Error(3701, 11, 5,
                                QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do "
                                               "not have permission.")
                                    .arg(s.objectKind.toLower(), full),
                                s.line);
                QStringList sql;
                if (!wantView) {
                    for (const TableInfo &other : catalog.tables) {
                        if (other.name.compare(t->name, Qt::CaseInsensitive) == 0)
                            continue;
                        for (const ForeignKeyInfo &fk : other.foreignKeys)
                            if (fk.refTable.compare(t->name, Qt::CaseInsensitive) == 0)
                                throw Error(3726, 16, 1,
                                            QStringLiteral("Could not drop object '%1' because it is "
                                                           "referenced by a FOREIGN KEY constraint.")
                                                .arg(full),
                                            s.line);
                    }
                    for (const ForeignKeyInfo &fk : t->foreignKeys)
                        for (const char *suffix : {"d", "pu"})
                            sql << QStringLiteral("DROP TRIGGER IF EXISTS \"__fk_%1_%2\"")
                                       .arg(fk.name, QLatin1String(suffix));
                }
                sql << QStringLiteral("DROP %1 %2")
                           .arg(wantView ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), t->sqlName());
                const QString key = t->name.toLower();
                const bool temp = t->temp;
                // the table's triggers go with it
                QStringList triggers;
                for (const ObjectInfo &o : std::as_const(catalog.objects))
                    if (o.kind == QLatin1String("TR") &&
                        o.parentTable.compare(t->name, Qt::CaseInsensitive) == 0)
                        triggers << o.name.toLower();
                writing(
                    [&] {
                        for (const QString &x : sql)
                            execRaw(x, s.line);
                        if (!temp) {
                            deleteCatalogEntry(key);
                            for (const QString &tr : std::as_const(triggers))
                                deleteCatalogEntry(tr);
                        }
                        return 0;
                    },
                    temp);
                catalog.tables.remove(key);
                for (const QString &tr : std::as_const(triggers))
                    catalog.objects.remove(tr);
                identityInsert.remove(key);
            } else if (s.objectKind == QLatin1String("INDEX")) {
                QString table = s.target.isEmpty() ? full.section(QLatin1Char('.'), -2, -2) : s.target.last();
                QString index = name;
                TableInfo *t = catalog.findTable(table);
                int found = -1;
                for (int i = 0; t && i < t->keys.size(); ++i)
                    if (t->keys[i].name.compare(index, Qt::CaseInsensitive) == 0 &&
                        (t->keys[i].kind == KeyInfo::Index || t->keys[i].kind == KeyInfo::UniqueIndex))
                        found = i;
                if (found < 0)
                    throw Error(3701, 11, 7,
                                QStringLiteral("Cannot drop the index '%1', because it does not exist or you "
                                               "do not have permission.")
                                    .arg(full),
                                s.line);
                TableInfo copy = *t;
                const QString sqlName = copy.name + QLatin1Char('$') + copy.keys[found].name;
                copy.keys.removeAt(found);
                writing([&] {
                    execRaw(QStringLiteral("DROP INDEX %1\"%2\"")
                                .arg(copy.temp ? QStringLiteral("temp.") : QString(), sqlName),
                            s.line);
                    saveTable(copy);
                    return 0;
                });
                *t = copy;
            } else if (s.objectKind == QLatin1String("TYPE")) {
                auto it = catalog.objects.find(typeKey(name));
                if (it == catalog.objects.end())
                    throw Error(
                        218, 16, 1,
                        QStringLiteral("Cannot find the type '%1', because it does not exist or you do not "
                                       "have permission.")
                            .arg(full),
                        s.line);
                writing([&] {
                    deleteCatalogEntry(it->name);
                    return 0;
                });
                catalog.objects.erase(it);
            } else {
                auto it = catalog.objects.find(name.toLower());
                const QString kind = s.objectKind == QLatin1String("PROCEDURE") ? QStringLiteral("P")
                                     : s.objectKind == QLatin1String("TRIGGER") ? QStringLiteral("TR")
                                                                                : QStringLiteral("FN");
                if (it == catalog.objects.end() ||
                    (it->kind != kind && !(kind == QLatin1String("FN") && (it->kind == QLatin1String("IF") ||
                                                                           it->kind == QLatin1String("TF")))))
                    throw Error(3701, 11, 5,
                                QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do "
                                               "not have permission.")
                                    .arg(s.objectKind.toLower(), full),
                                s.line);
                writing([&] {
                    deleteCatalogEntry(name);
                    return 0;
                });
                catalog.objects.erase(it);
            }
        }
        schemaChanged();
        return Flow::Normal;
    }

    // Procedures, functions and triggers are kept with their source text.
    // User-defined table types live beside the objects, under a name of their own kind.
    static QString typeKey(const QString &name) { return QStringLiteral("type:") + name.toLower(); }

    Flow execCreateType(const Statement &s)
    {
        const QString name = s.target.last();
        if (catalog.objects.contains(typeKey(name)))
            throw Error(
                219, 16, 1,
                QStringLiteral("The type '%1' already exists, or you do not have permission to create it.")
                    .arg(s.target.join(QLatin1Char('.'))),
                s.line);
        ObjectInfo o;
        o.name = QStringLiteral("type:") + name;
        o.kind = QStringLiteral("TT");
        o.objectId = catalog.nextObjectId++;
        o.definition = s.definition;
        writing([&] {
            saveObject(o);
            return 0;
        });
        catalog.objects.insert(typeKey(name), o);
        schemaChanged();
        return Flow::Normal;
    }

    // The CREATE TYPE of a table type, for a table variable declared with it.
    std::shared_ptr<Statement> tableType(const QStringList &name, int line)
    {
        auto it = catalog.objects.find(typeKey(name.last()));
        if (it == catalog.objects.end() || it->kind != QLatin1String("TT"))
            throw Error(2715, 16, 3,
                        QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.")
                            .arg(name.join(QLatin1Char('.'))),
                        line);
        const Batch b = parseBatch(it->definition, ParseOptions());
        if (b.statements.empty() || !b.statements.front() || b.statements.front()->kind != SK::CreateType)
            throw Error(50000, 16, 1, QStringLiteral("The table type '%1' is damaged.").arg(name.last()),
                        line);
        return b.statements.front();
    }

    Flow execCreateObject(const Statement &s)
    {
        const QString name = s.kind == SK::CreateTrigger ? s.name : s.procName.last();
        const QString kind = s.kind == SK::CreateProcedure ? QStringLiteral("P")
                             : s.kind == SK::CreateTrigger ? QStringLiteral("TR")
                             : !s.returnVar.isEmpty()      ? QStringLiteral("TF")
                             : s.returnsTable              ? QStringLiteral("IF")
                                                           : QStringLiteral("FN");
        auto it = catalog.objects.find(name.toLower());
        if (!s.orAlter && (it != catalog.objects.end() || catalog.findTable(name)))
            throw Error(2714, 16, 3,
                        QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                        s.line);
        // ALTER needs the object; CREATE OR ALTER makes it when missing
        if (s.orAlter && it == catalog.objects.end() &&
            s.definition.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive))
            throw Error(208, 16, 6, QStringLiteral("Invalid object name '%1'.").arg(name), s.line);
        if (s.kind == SK::CreateTrigger && s.triggerTiming != QLatin1String("AFTER"))
            throw unsupported(QStringLiteral("Gatilho INSTEAD OF"), s.line);
        if (s.kind == SK::CreateTrigger && catalog.findTable(s.target.last()) &&
            catalog.findTable(s.target.last())->temp)
            throw Error(8197, 16, 6,
                        QStringLiteral("The object '%1' does not exist or is invalid for this operation.")
                            .arg(s.target.join(QLatin1Char('.'))),
                        s.line);
        if (s.kind == SK::CreateTrigger && !catalog.findTable(s.target.last()))
            throw Error(8197, 16, 4,
                        QStringLiteral("The object '%1' does not exist or is invalid for this operation.")
                            .arg(s.target.join(QLatin1Char('.'))),
                        s.line);
        ObjectInfo o;
        o.name = name;
        o.kind = kind;
        o.objectId = it != catalog.objects.end() ? it->objectId : catalog.nextObjectId++;
        o.definition = s.definition;
        o.parentTable = s.kind == SK::CreateTrigger ? s.target.last() : QString();
        writing([&] {
            saveObject(o);
            return 0;
        });
        catalog.objects.insert(name.toLower(), o);
        schemaChanged();
        return Flow::Normal;
    }

    // ------------------------------------------------------------ procedures

    struct CachedProcedure
    {
        quint64 version = 0;
        QString options; // the compiled statements depend on them
        std::shared_ptr<ProcedureDefinition> definition;
        std::shared_ptr<CachedBatch> compiled; // compiled statements of the body
    };
    QHash<QString, CachedProcedure> procedures;
    int procDepth = 0;
    int procReturn = 0;

    static TypeInfo variableType(TypeInfo t)
    {
        if (t.isDecimal() && t.precision > 18)
            t.precision = 18;
        return t;
    }

    CachedProcedure procedureFor(const QString &fullName, int line)
    {
        QString name = fullName.trimmed().section(QLatin1Char('.'), -1).section(QLatin1Char(';'), 0, 0);
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        const QString key = name.toLower();
        auto it = catalog.objects.find(key);
        if (it == catalog.objects.end() && tranCount == 0) {
            reloadCatalog(); // another connection may have created it
            it = catalog.objects.find(key);
        }
        if (it == catalog.objects.end() || it->kind != QLatin1String("P"))
            throw Error(2812, 16, 62, QStringLiteral("Could not find stored procedure '%1'.").arg(fullName),
                        line);
        auto c = procedures.find(key);
        const QString options = QString::number(int(concatNullYieldsNull)) + dateFormatValue;
        if (c != procedures.end() && c->version == catalog.version && c->options == options)
            return *c;
        CachedProcedure p;
        p.version = catalog.version;
        p.options = options;
        p.definition = parseProcedure(it->name, it->definition);
        p.compiled = std::make_shared<CachedBatch>();
        procedures.insert(key, p);
        return p;
    }

    // Runs a procedure in its own scope. values[k] is the stored value of parameter k, or nothing for
    // its default. Returns the RETURN value; outputs gets the final value of every parameter.
    int runProcedure(const CachedProcedure &p, const QVector<std::optional<QVariant>> &values,
                     QVector<QVariant> *outputs, int line)
    {
        const ProcedureDefinition &def = *p.definition;
        if (procDepth >= 32)
            throw Error(217, 16, 1,
                        QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                       "exceeded (limit 32)."),
                        line);
        QHash<QString, Variable> callerVars = std::move(vars);
        vars.clear();
        QStringList callerTables = std::move(tableVariables);
        tableVariables.clear();
        std::shared_ptr<CachedBatch> callerCurrent = current;
        const bool callerNoCount = noCount;
        const bool callerXactAbort = xactAbort;
        const int callerDateFirst = dateFirstValue;
        const QString callerDateFormat = dateFormatValue;
        const QString callerLanguage = language;
        const QString callerScope = scopeName;
        const QVariant callerScopeIdentity = scopeIdentity;
        scopeIdentity = QVariant(); // SCOPE_IDENTITY() is per procedure, function and trigger
        const int callerTranCount = tranCount;
        const int callerReturn = procReturn;
        const QSet<QString> callerTemps = tempTableKeys();
        current = p.compiled;
        ++procDepth;
        procReturn = 0;
        auto restore = [&] {
            dropTableVariables();
            dropTempTablesNotIn(callerTemps);
            vars = std::move(callerVars);
            tableVariables = std::move(callerTables);
            current = callerCurrent;
            noCount = callerNoCount; // SET options of a procedure end with it
            xactAbort = callerXactAbort;
            dateFirstValue = callerDateFirst; // as every SET option, they end with the procedure
            dateFormatValue = callerDateFormat;
            language = callerLanguage;
            scopeName = callerScope;
            scopeIdentity = callerScopeIdentity;
            --procDepth;
        };
        int ret = 0;
        try {
            const auto &params = def.parameters();
            for (size_t k = 0; k < params.size(); ++k) {
                const VariableDecl &v = params[k];
                const TypeInfo t = variableType(v.type);
                QVariant value;
                if (values[int(k)])
                    value = *values[int(k)];
                else if (v.defaultValue)
                    value = evalScalar(v.defaultValue, t);
                else
                    throw missingParameter(def, v.name, line);
                vars.insert(v.name.toLower(), Variable{t, value, &v});
            }
            scopeName = def.name;
            execList(def.statement().body);
            if (outputs)
                for (const VariableDecl &v : params)
                    outputs->append(vars.value(v.name.toLower()).value);
            ret = procReturn;
        } catch (const Error &e) {
            restore();
            procReturn = callerReturn;
            if (e.procedure().isEmpty())
                throw withProcedure(e, def.name);
            throw;
        }
        restore();
        procReturn = callerReturn;
        if (tranCount != callerTranCount)
            throw Error(
                266, 16, 2,
                QStringLiteral("Transaction count after EXECUTE indicates a mismatching number of BEGIN "
                               "and COMMIT statements. Previous count = %1, current count = %2.")
                    .arg(callerTranCount)
                    .arg(tranCount),
                line, def.name);
        return ret;
    }

    // ------------------------------------------------------------ DML and triggers
    //
    // Triggers run after their statement, once per statement, as the server runs them. The rows a
    // statement touches are captured by SQLite triggers of this connection (temp schema) into
    // temp."__ins$t" / temp."__del$t", tagged with the trigger nesting level that ran the statement;
    // while a trigger runs, `inserted` and `deleted` name views over its level's rows.

    struct TriggerDefinition
    {
        QString name;
        QString definition;
        qint64 objectId = 0;
        std::shared_ptr<Batch> batch;
        QHash<int, std::shared_ptr<CachedBatch>> compiled; // by nesting level
        const Statement &statement() const { return *batch->statements.front(); }
    };
    QHash<QString, std::shared_ptr<TriggerDefinition>> triggerDefinitions;     // lower-case name
    QHash<QString, QVector<std::shared_ptr<TriggerDefinition>>> tableTriggers; // lower-case table
    quint64 triggersVersion = ~quint64(0);
    int triggersConcatNull = -1;
    QString triggersDateFormat;
    struct Capture
    {
        QString columns;
        quint64 version = 0;
        // DELETE of the captured rows from a nesting level on, of inserted and deleted
        std::shared_ptr<sqlite3_stmt> clearInserted, clearDeleted;
    };
    QHash<QString, Capture> captures; // lower-case table -> capture installed on this connection
    QSet<QString> levelViews;
    int triggerLevel = 0;
    QString triggerTable;
    QSet<QString> updatedColumns; // lower case; what UPDATE(column) answers
    QSet<QString> runningTriggers;

    static QString quoteId(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    }

    static void captureLevel(sqlite3_context *ctx, int, sqlite3_value **)
    {
        sqlite3_result_int(ctx, static_cast<SessionPrivate *>(sqlite3_user_data(ctx))->triggerLevel);
    }

    // A rolled back transaction took the temporary objects it created with it.
    void afterRollback()
    {
        doomed = false;
        savepoints.clear();
        captures.clear();
        levelViews.clear();
        tableCallColumns.clear();
    }

    // The triggers of a table (its lower-case name).
    const QVector<std::shared_ptr<TriggerDefinition>> *triggersOn(const QString &tableKey)
    {
        if (triggersVersion != catalog.version || triggersConcatNull != int(concatNullYieldsNull) ||
            triggersDateFormat != dateFormatValue) {
            QHash<QString, std::shared_ptr<TriggerDefinition>> defs;
            tableTriggers.clear();
            for (const ObjectInfo &o : std::as_const(catalog.objects)) {
                if (o.kind != QLatin1String("TR"))
                    continue;
                auto d = std::make_shared<TriggerDefinition>();
                auto old = triggerDefinitions.find(o.name.toLower());
                if (old != triggerDefinitions.end() && (*old)->definition == o.definition) {
                    d->batch = (*old)->batch;
                } else {
                    d->batch = std::make_shared<Batch>(parseBatch(o.definition, ParseOptions()));
                    if (d->batch->statements.empty() || !d->batch->statements.front() ||
                        d->batch->statements.front()->kind != SK::CreateTrigger)
                        continue;
                }
                d->name = o.name;
                d->definition = o.definition;
                d->objectId = o.objectId;
                defs.insert(o.name.toLower(), d);
                tableTriggers[o.parentTable.toLower()].append(d);
            }
            for (auto &list : tableTriggers)
                std::sort(list.begin(), list.end(),
                          [](const auto &a, const auto &b) { return a->objectId < b->objectId; });
            triggerDefinitions = std::move(defs);
            triggersVersion = catalog.version;
            triggersConcatNull = int(concatNullYieldsNull);
            triggersDateFormat = dateFormatValue;
        }
        if (tableTriggers.isEmpty())
            return nullptr;
        auto it = tableTriggers.constFind(tableKey);
        return it == tableTriggers.constEnd() ? nullptr : &it.value();
    }

    // The enabled triggers of a table for a verb ("INSERT", "UPDATE", "DELETE").
    QVector<std::shared_ptr<TriggerDefinition>> enabledTriggers(const QString &tableKey, const QString &verb)
    {
        QVector<std::shared_ptr<TriggerDefinition>> out;
        const auto *all = triggersOn(tableKey);
        if (!all)
            return out;
        for (const auto &t : *all) {
            const auto o = catalog.objects.constFind(t->name.toLower());
            if (o == catalog.objects.constEnd() || o->disabled)
                continue;
            if (t->statement().triggerEvents.contains(verb))
                out.append(t);
        }
        return out;
    }

    bool tempObjectExists(const QString &name)
    {
        sqlite3_stmt *st =
            prepare(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = ?"), nullptr, 0);
        Stmt guard{st};
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        return sqlite3_step(st) == SQLITE_ROW;
    }

    void ensureCapture(const TableInfo &t)
    {
        const QString key = t.name.toLower();
        if (const auto known = captures.constFind(key); known != captures.constEnd() && known->version == catalog.version)
            return;
        QStringList cols, news, olds;
        for (const ColumnInfo &c : t.columns) {
            cols << quoteId(c.name);
            news << QStringLiteral("NEW.") + quoteId(c.name);
            olds << QStringLiteral("OLD.") + quoteId(c.name);
        }
        const QString signature = cols.join(QStringLiteral(", "));
        auto it = captures.find(key);
        if (it != captures.end() && it->columns == signature) {
            if (it->version == catalog.version)
                return;
            // the schema changed meanwhile: a table rebuilt by ALTER TABLE lost its triggers
            if (tempObjectExists(QStringLiteral("__cap$%1$i").arg(key))) {
                it->version = catalog.version;
                return;
            }
        }
        const QString ins = quoteId(QStringLiteral("__ins$") + key);
        const QString del = quoteId(QStringLiteral("__del$") + key);
        QString sql;
        for (const char *e : {"i", "u", "d"})
            sql += QStringLiteral("DROP TRIGGER IF EXISTS temp.%1;")
                       .arg(quoteId(QStringLiteral("__cap$%1$%2").arg(key, QLatin1String(e))));
        for (auto v = levelViews.begin(); v != levelViews.end();) {
            if (v->section(QLatin1Char('$'), 1, 1) == key) {
                sql += QStringLiteral("DROP VIEW IF EXISTS temp.%1;").arg(quoteId(*v));
                v = levelViews.erase(v);
            } else {
                ++v;
            }
        }
        sql += QStringLiteral("DROP TABLE IF EXISTS temp.%1; DROP TABLE IF EXISTS temp.%2;").arg(ins, del);
        sql += QStringLiteral("CREATE TEMP TABLE %1 (\"__lvl\", %2); CREATE TEMP TABLE %3 (\"__lvl\", %2);")
                   .arg(ins, signature, del);
        const QString table = QStringLiteral("main.") + quoteId(t.name);
        const QString insertNew = QStringLiteral("INSERT INTO %1 VALUES (__trglevel(), %2);")
                                      .arg(ins, news.join(QStringLiteral(", ")));
        const QString insertOld = QStringLiteral("INSERT INTO %1 VALUES (__trglevel(), %2);")
                                      .arg(del, olds.join(QStringLiteral(", ")));
        sql += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END;")
                   .arg(quoteId(QStringLiteral("__cap$%1$i").arg(key)), table, insertNew);
        sql += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE ON %2 BEGIN %3 %4 END;")
                   .arg(quoteId(QStringLiteral("__cap$%1$u").arg(key)), table, insertOld, insertNew);
        sql += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END;")
                   .arg(quoteId(QStringLiteral("__cap$%1$d").arg(key)), table, insertOld);
        execRaw(sql);
        captures.insert(key, Capture{signature, catalog.version, {}, {}});
    }

    void clearCapture(const QString &key, int level)
    {
        const auto it = captures.find(key);
        if (it == captures.end())
            return;
        auto prepared = [&](const QString &table) {
            return std::shared_ptr<sqlite3_stmt>(
                prepare(QStringLiteral("DELETE FROM temp.%1 WHERE \"__lvl\" >= ?").arg(quoteId(table)), nullptr, 0),
                sqlite3_finalize);
        };
        if (!it->clearInserted) {
            it->clearInserted = prepared(QStringLiteral("__ins$") + key);
            it->clearDeleted = prepared(QStringLiteral("__del$") + key);
        }
        for (sqlite3_stmt *st : {it->clearInserted.get(), it->clearDeleted.get()}) {
            sqlite3_bind_int(st, 1, level);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throwSqlite(rc, nullptr, 0);
        }
    }

    // `inserted` or `deleted` of a table at a nesting level.
    TableInfo levelTable(const TableInfo &table, bool inserted, int level)
    {
        const QString key = table.name.toLower();
        const QString view = QStringLiteral("__%1v$%2$%3")
                                 .arg(QLatin1String(inserted ? "i" : "d"), key, QString::number(level));
        if (!levelViews.contains(view)) {
            QStringList cols;
            for (const ColumnInfo &c : table.columns)
                cols << quoteId(c.name);
            execRaw(QStringLiteral(
                        "CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT %2 FROM temp.%3 WHERE \"__lvl\" = %4")
                        .arg(quoteId(view), cols.join(QStringLiteral(", ")),
                             quoteId((inserted ? QStringLiteral("__ins$") : QStringLiteral("__del$")) + key),
                             QString::number(level)));
            levelViews.insert(view);
        }
        TableInfo t;
        t.name = view;
        t.temp = true;
        t.view = true;
        t.columns = table.columns;
        for (ColumnInfo &c : t.columns)
            c.identity = false;
        return t;
    }

    Flow execDml(const Statement &s)
    {
        auto c = compiled(
            &s,
            [&](Compiler &comp) {
                return s.kind == SK::Insert   ? comp.insert(s)
                       : s.kind == SK::Update ? comp.update(s)
                                              : comp.remove(s);
            },
            s.line);
        std::optional<TableInfo> target;
        QVector<std::shared_ptr<TriggerDefinition>> triggers;
        if (c->tableKey.isEmpty())
            c->tableKey = c->query.table.toLower();
        if (!c->query.tempTable) {
            const TableInfo *t = nullptr;
            if (catalog.pseudoTables.isEmpty()) {
                const auto it = catalog.tables.constFind(c->tableKey);
                t = it == catalog.tables.constEnd() ? nullptr : &it.value();
            } else {
                t = catalog.findTable(c->query.table);
            }
            if (t && !t->view && !t->temp) {
                target = *t;
                triggers = enabledTriggers(c->tableKey, c->query.verb);
            }
        }
        const QString key = target ? c->tableKey : QString();
        const bool output = !s.output.empty();
        if (output) {
            if (!target)
                throw unsupported(
                    QStringLiteral("OUTPUT sobre tabela temporária, variável de tabela ou view"), s.line);
            if (!triggers.isEmpty() && s.outputInto.isEmpty())
                throw Error(
                    334, 16, 1,
                    QStringLiteral("The target table '%1' of the DML statement cannot have any enabled "
                                   "triggers if the statement contains an OUTPUT clause without INTO "
                                   "clause.")
                        .arg(s.target.join(QLatin1Char('.'))),
                    s.line);
        }
        QVector<QVector<QVariant>> outputRows;
        Compiled outputShape;
        const qint64 n = writing(
            [&] {
                if (!triggers.isEmpty() || output) {
                    ensureCapture(*target);
                    // rows a statement without triggers left there (TRUNCATE TABLE) are not this one's
                    clearCapture(key, triggerLevel);
                }
                qint64 changes = 0;
                try {
                    if (s.kind == SK::Insert && s.execSource)
                        changes = insertExec(s);
                    else
                        changes = withIdentity(c->query, s.line,
                                               [&] { return run(*c, s.line, [](sqlite3_stmt *) {}); });
                } catch (...) {
                    if (target)
                        clearCapture(key, triggerLevel);
                    throw;
                }
                if (s.kind == SK::Insert && changes > 0 && c->query.identity) {
                    scopeIdentity = qlonglong(sqlite3_last_insert_rowid(db));
                    lastIdentity = scopeIdentity; // @@IDENTITY: the last one in any scope
                }
                if (output) {
                    try {
                        runOutput(*target, s, &outputShape, &outputRows);
                    } catch (...) {
                        clearCapture(key, triggerLevel);
                        throw;
                    }
                }
                if (!triggers.isEmpty())
                    fireTriggers(*target, triggers, s, changes);
                else if (target)
                    clearCapture(key, triggerLevel);
                return changes;
            },
            c->query.tempTable);
        if (target && n > 0)
            noteModifiedRows(*target, key, n);
        if (output && s.outputInto.isEmpty())
            addResult(outputShape, std::move(outputRows));
        rowCount = n;
        result->rowsAffected = n;
        lastError = 0;
        return Flow::Normal;
    }

    // Keeps the planner's statistics of a table current, as the server does on its own: once the rows
    // changed since they were taken reach 500 plus a fifth of the rows they counted, the table is
    // analysed again (a sample of each index) when no transaction is open. Statistics only guide the
    // plan; a failure to take them is no failure of the batch.
    void noteModifiedRows(const TableInfo &table, const QString &key, qint64 n)
    {
        if (table.temp || table.view)
            return;
        qint64 &modified = modifiedRows[key];
        modified += n;
        if (staleTables.contains(key))
            return;
        auto counted = countedRows.find(key);
        if (counted == countedRows.end())
            counted = countedRows.insert(key, statisticsRows(table.name));
        if (modified >= 500 + counted.value() / 5)
            staleTables.insert(key);
    }

    void refreshStatistics()
    {
        if (staleTables.isEmpty() || tranCount > 0 || sqlite3_get_autocommit(db) == 0)
            return;
        for (const QString &key : std::as_const(staleTables)) {
            if (const TableInfo *t = catalog.findTable(key); t && !t->temp && !t->view) {
                try {
                    execRaw(QStringLiteral("ANALYZE %1").arg(t->sqlName()));
                } catch (const Error &) {
                }
            }
            modifiedRows.remove(key);
            countedRows.remove(key);
        }
        staleTables.clear();
    }

    // A database that never had statistics (made before they were kept) gets them once.
    void firstStatistics()
    {
        try {
            if (catalog.tables.isEmpty() ||
                scalarRaw(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"))
                        .toLongLong() > 0)
                return;
            execRaw(QStringLiteral("ANALYZE"));
        } catch (const Error &) {
        }
    }

    // The rows of a table as its statistics last counted them, 0 when it has none.
    qint64 statisticsRows(const QString &table)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT max(CAST(stat AS INTEGER)) FROM sqlite_stat1 WHERE tbl = ?", -1, &st,
                               nullptr) != SQLITE_OK)
            return 0;
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const qint64 rows = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return rows;
    }

    // The rows a DML statement captured at this level as `inserted` and `deleted`, numbered in the order
    // they changed so that an UPDATE's old and new row meet.
    TableInfo outputTable(const TableInfo &table, bool inserted, int level)
    {
        const QString key = table.name.toLower();
        const QString view = QStringLiteral("__o%1$%2$%3")
                                 .arg(QLatin1String(inserted ? "i" : "d"), key, QString::number(level));
        QStringList cols;
        for (const ColumnInfo &c : table.columns)
            cols << quoteId(c.name);
        if (!levelViews.contains(view)) {
            execRaw(
                QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT %2, row_number() OVER (ORDER BY "
                               "rowid) AS \"__n\" FROM temp.%3 WHERE \"__lvl\" = %4")
                    .arg(quoteId(view), cols.join(QStringLiteral(", ")),
                         quoteId((inserted ? QStringLiteral("__ins$") : QStringLiteral("__del$")) + key),
                         QString::number(level)));
            levelViews.insert(view);
        }
        TableInfo t;
        t.name = view;
        t.temp = true;
        t.view = true;
        t.columns = table.columns;
        for (ColumnInfo &c : t.columns)
            c.identity = false;
        ColumnInfo n;
        n.name = QStringLiteral("__n");
        n.type = TypeInfo::of(Type::BigInt);
        n.hidden = true;
        t.columns.append(n);
        return t;
    }

    // OUTPUT: its rows as a result set (stored in *rows) or inserted INTO its target.
    void runOutput(const TableInfo &table, const Statement &s, Compiled *shape,
                   QVector<QVector<QVariant>> *rows)
    {
        const int level = triggerLevel;
        auto source = [](const char *name) {
            auto r = std::make_shared<TableRef>();
            r->name = QStringList{QLatin1String(name)};
            r->alias = QLatin1String(name);
            return r;
        };
        auto sel = std::make_shared<Select>();
        sel->items = s.output;
        sel->line = s.line;
        if (s.kind == SK::Insert) {
            sel->from = {source("inserted")};
        } else if (s.kind == SK::Delete) {
            sel->from = {source("deleted")};
        } else {
            auto j = std::make_shared<TableRef>();
            j->kind = TableRef::Join;
            j->join = JoinKind::Inner;
            j->left = source("inserted");
            j->right = source("deleted");
            auto column = [](const char *table) {
                auto e = std::make_shared<Expr>();
                e->kind = EK::Column;
                e->parts = QStringList{QLatin1String(table), QStringLiteral("__n")};
                e->text = QStringLiteral("__n");
                return e;
            };
            j->on = std::make_shared<Expr>();
            j->on->kind = EK::Binary;
            j->on->text = QStringLiteral("=");
            j->on->args = {column("inserted"), column("deleted")};
            sel->from = {j};
        }
        const QHash<QString, TableInfo> callerPseudo = catalog.pseudoTables;
        catalog.pseudoTables.insert(QStringLiteral("inserted"), outputTable(table, true, level));
        catalog.pseudoTables.insert(QStringLiteral("deleted"), outputTable(table, false, level));
        Compiled c;
        try {
            CompileEnv e = env();
            Compiler comp(e);
            if (s.outputInto.isEmpty()) {
                c.query = comp.select(*sel);
            } else {
                Statement insert;
                insert.kind = SK::Insert;
                insert.line = s.line;
                insert.target = s.outputInto;
                insert.columns = s.outputColumns;
                insert.select = sel;
                c.query = comp.insert(insert);
            }
        } catch (...) {
            catalog.pseudoTables = callerPseudo;
            throw;
        }
        catalog.pseudoTables = callerPseudo;
        c.stmt = prepare(c.query.sql, &c.query, s.line);
        if (!s.outputInto.isEmpty()) {
            run(c, s.line, [](sqlite3_stmt *) {});
            return;
        }
        const int ncol = int(c.query.types.size());
        run(c, s.line, [&](sqlite3_stmt *st) {
            QVector<QVariant> row(ncol);
            for (int i = 0; i < ncol; ++i)
                row[i] = toApi(columnStored(st, i), c.query.types[i]);
            rows->append(std::move(row));
        });
        shape->query = c.query;
    }

    void fireTriggers(const TableInfo &table, const QVector<std::shared_ptr<TriggerDefinition>> &triggers,
                      const Statement &s, qint64 changes)
    {
        const QString key = table.name.toLower();
        const int level = triggerLevel;
        if (level >= 32)
            throw Error(217, 16, 1,
                        QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                       "exceeded (limit 32)."),
                        s.line);
        QSet<QString> updated;
        if (s.kind == SK::Insert) {
            for (const ColumnInfo &c : table.columns)
                updated.insert(c.name.toLower());
        } else if (s.kind == SK::Update) {
            for (const auto &a : s.assignments)
                if (a.first && a.first->kind == EK::Column)
                    updated.insert(
                        (a.first->parts.isEmpty() ? a.first->text : a.first->parts.last()).toLower());
        }
        const TableInfo ins = levelTable(table, true, level);
        const TableInfo del = levelTable(table, false, level);
        const QHash<QString, TableInfo> callerPseudo = catalog.pseudoTables;
        const QString callerTriggerTable = triggerTable;
        const QSet<QString> callerUpdated = updatedColumns;
        const QVariant callerIdentity = scopeIdentity;
        const qint64 callerRowsAffected = result ? result->rowsAffected : -1;
        const int tranBefore = tranCount;
        catalog.pseudoTables.insert(QStringLiteral("inserted"), ins);
        catalog.pseudoTables.insert(QStringLiteral("deleted"), del);
        triggerTable = table.name;
        updatedColumns = updated;
        if (tranCount == 0) {
            tranCount = 1; // the statement's own transaction
            catalogVersionAtBegin = catalog.version;
        }
        ++triggerLevel;
        auto restore = [&] {
            catalog.pseudoTables = callerPseudo;
            triggerTable = callerTriggerTable;
            updatedColumns = callerUpdated;
            scopeIdentity = callerIdentity; // SCOPE_IDENTITY() stays the statement's
            if (result)
                result->rowsAffected = callerRowsAffected;
            rowCount = changes;
            --triggerLevel;
        };
        bool ended = false;
        try {
            for (const auto &t : triggers) {
                if (runningTriggers.contains(t->name.toLower()))
                    continue; // no direct recursion
                const int inTrigger = tranCount;
                runTrigger(*t, level, changes, s.line);
                if (tranCount == 0) {
                    ended = true;
                    break;
                }
                if (tranCount != inTrigger) {
                    // a BEGIN TRAN left open by the trigger: its later fate depends on the server's
                    // statement transaction, which the engine does not model
                    rollback();
                    abortingBatch = true;
                    throw unsupported(QStringLiteral("BEGIN TRANSACTION sem COMMIT dentro de um gatilho"),
                                      s.line);
                }
            }
        } catch (...) {
            restore();
            clearCapture(key, level);
            throw;
        }
        restore();
        clearCapture(key, level);
        if (ended)
            throw Error(3609, 16, 1,
                        QStringLiteral("The transaction ended in the trigger. The batch has been aborted."),
                        s.line);
        if (tranBefore == 0)
            tranCount = 0;
    }

    void runTrigger(TriggerDefinition &t, int level, qint64 changes, int line)
    {
        std::shared_ptr<CachedBatch> &body = t.compiled[level];
        if (!body)
            body = std::make_shared<CachedBatch>();
        if (procDepth >= 32)
            throw Error(217, 16, 1,
                        QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                       "exceeded (limit 32)."),
                        line);
        QHash<QString, Variable> callerVars = std::move(vars);
        vars.clear();
        QStringList callerTables = std::move(tableVariables);
        tableVariables.clear();
        std::shared_ptr<CachedBatch> callerCurrent = current;
        const bool callerNoCount = noCount;
        const bool callerXactAbort = xactAbort;
        const int callerDateFirst = dateFirstValue;
        const QString callerDateFormat = dateFormatValue;
        const QString callerLanguage = language;
        const QString callerScope = scopeName;
        const QVariant callerScopeIdentity = scopeIdentity;
        scopeIdentity = QVariant(); // SCOPE_IDENTITY() is per procedure, function and trigger
        const int callerReturn = procReturn;
        const TypeInfo *callerFunctionReturn = functionReturn;
        const QSet<QString> callerTemps = tempTableKeys();
        const std::shared_ptr<Batch> keep = t.batch;
        const QString name = t.name;
        current = body;
        ++procDepth;
        procReturn = 0;
        functionReturn = nullptr;
        xactAbort = true; // errors inside a trigger end the batch and its transaction
        scopeName = name;
        rowCount = changes;
        runningTriggers.insert(name.toLower());
        auto restore = [&] {
            dropTableVariables();
            dropTempTablesNotIn(callerTemps);
            vars = std::move(callerVars);
            tableVariables = std::move(callerTables);
            current = callerCurrent;
            noCount = callerNoCount;
            xactAbort = callerXactAbort;
            dateFirstValue = callerDateFirst; // as every SET option, they end with the procedure
            dateFormatValue = callerDateFormat;
            language = callerLanguage;
            scopeName = callerScope;
            scopeIdentity = callerScopeIdentity;
            procReturn = callerReturn;
            functionReturn = callerFunctionReturn;
            runningTriggers.remove(name.toLower());
            --procDepth;
        };
        try {
            execList(keep->statements.front()->body);
        } catch (const Error &e) {
            restore();
            if (e.procedure().isEmpty())
                throw withProcedure(e, name);
            throw;
        }
        restore();
    }

    Flow execEnableTrigger(const Statement &s)
    {
        const bool disable = s.option == QLatin1String("DISABLE");
        const TableInfo *t = catalog.findTable(s.target.last());
        const QString target = s.target.join(QLatin1Char('.'));
        if (!t || t->temp || t->view)
            throw Error(
                1088, 16, 8,
                QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not "
                               "have permissions.")
                    .arg(target),
                s.line);
        QVector<ObjectInfo> changed;
        for (const ObjectInfo &o : std::as_const(catalog.objects)) {
            if (o.kind != QLatin1String("TR") || o.parentTable.compare(t->name, Qt::CaseInsensitive) != 0)
                continue;
            if (s.name == QLatin1String("ALL") || o.name.compare(s.name, Qt::CaseInsensitive) == 0)
                changed.append(o);
        }
        if (changed.isEmpty())
            throw Error(
                1088, 16, 8,
                QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not "
                               "have permissions.")
                    .arg(s.name),
                s.line);
        writing([&] {
            for (ObjectInfo &o : changed) {
                o.disabled = disable;
                saveObject(o);
            }
            return 0;
        });
        for (const ObjectInfo &o : changed)
            catalog.objects[o.name.toLower()] = o;
        schemaChanged();
        return Flow::Normal;
    }

    // INSERT ... EXEC: the rows of the procedure's result sets go into the target, one by one.
    qint64 insertExec(const Statement &s)
    {
        ExecResult collected;
        ExecResult *caller = result;
        result = &collected;
        try {
            exec(*s.execSource);
        } catch (...) {
            result = caller;
            throw;
        }
        result = caller;
        result->messages += collected.messages;
        qint64 total = 0;
        for (const ResultSet &rs : std::as_const(collected.resultSets)) {
            if (rs.rows.isEmpty())
                continue;
            QVector<TypeInfo> types;
            QString formKey = s.target.join(QLatin1Char('.')) + QLatin1Char('(') +
                              s.columns.join(QLatin1Char(',')) + QLatin1Char(')');
            for (const Column &col : rs.columns) {
                types.append(TypeInfo::of(col.type, col.size, col.precision, col.scale));
                formKey += QLatin1Char('|') + types.last().toString();
            }
            // one compiled insert per statement and shape of the rows
            auto form = insertExecForms.find(formKey);
            const int ncol = int(rs.columns.size());
            if (form == insertExecForms.end()) {
                InsertExecForm f;
                f.columns = ncol;
                f.statement = std::make_shared<Statement>(s);
                f.statement->execSource.reset();
                std::vector<ExprP> row;
                for (int i = 0; i < ncol; ++i) {
                    auto p = std::make_shared<Expr>();
                    p->kind = EK::Param;
                    p->param = i;
                    p->line = s.line;
                    row.push_back(p);
                }
                f.statement->values = {row};
                form = insertExecForms.insert(formKey, f);
            }
            const QVector<QVariant> callerParams = params;
            const QVector<TypeInfo> callerTypes = paramTypes;
            paramTypes = types;
            try {
                const Statement &insert = *form->statement;
                std::shared_ptr<Compiled> c;
                try {
                    c = compiled(
                        form->statement.get(), [&](Compiler &comp) { return comp.insert(insert); }, s.line);
                } catch (const Error &e) {
                    if (e.number() != 109 && e.number() != 110)
                        throw;
                    throw Error(
                        213, 16, 1,
                        QStringLiteral("Column name or number of supplied values does not match table "
                                       "definition."),
                        s.line);
                }
                total += withIdentity(c->query, s.line, [&] {
                    qint64 rows = 0;
                    for (const QVector<QVariant> &row : rs.rows) {
                        params = row;
                        rows += run(*c, s.line, [](sqlite3_stmt *) {});
                    }
                    return rows;
                });
            } catch (...) {
                params = callerParams;
                paramTypes = callerTypes;
                throw;
            }
            params = callerParams;
            paramTypes = callerTypes;
        }
        return total;
    }

    struct InsertExecForm
    {
        int columns = 0;
        std::shared_ptr<Statement> statement;
    };
    QHash<QString, InsertExecForm> insertExecForms;

    // ------------------------------------------------------------ functions

    struct CachedFunction
    {
        QString definition;
        quint64 version = 0;
        std::shared_ptr<Batch> batch;
        std::shared_ptr<CachedBatch> compiled;
        bool busy = false;
    };
    QHash<QString, CachedFunction> functions;
    const TypeInfo *functionReturn = nullptr; // set while a scalar function's body runs
    QVariant functionResult;
    QHash<QString, QString> tableCallColumns; // temporary table of a table function call -> its columns

    // The parsed CREATE FUNCTION of a user function (lower-case name), or null when there is none.
    std::shared_ptr<const Statement> userFunction(const QString &key)
    {
        auto it = catalog.objects.find(key);
        if (it == catalog.objects.end() ||
            (it->kind != QLatin1String("FN") && it->kind != QLatin1String("IF") &&
             it->kind != QLatin1String("TF")))
            return nullptr;
        CachedFunction &f = functions[key];
        if (!f.batch || f.definition != it->definition) {
            auto b = std::make_shared<Batch>(parseBatch(it->definition, ParseOptions()));
            if (b->statements.empty() || !b->statements.front() ||
                b->statements.front()->kind != SK::CreateFunction)
                throw Error(50000, 16, 1,
                            QStringLiteral("The definition of '%1' is not a function.").arg(key));
            f.batch = b;
            f.definition = it->definition;
            f.version = 0;
        }
        if (f.version != catalog.version || !f.compiled) {
            f.compiled = std::make_shared<CachedBatch>();
            f.version = catalog.version;
        }
        return std::shared_ptr<const Statement>(f.batch, f.batch->statements.front().get());
    }

    // Runs a user function with the stored values of its arguments. A scalar function gives its value; a
    // multi-statement table function leaves its rows in the temporary table `intoTable`.
    QVariant callFunction(const QString &key, const QVector<QVariant> &args, const QString &intoTable,
                          int line)
    {
        const std::shared_ptr<const Statement> def = userFunction(key);
        if (!def)
            throw Error(4121, 16, 1,
                        QStringLiteral("Cannot find either column \"dbo\" or the user-defined function or "
                                       "aggregate \"dbo.%1\", or the name is ambiguous.")
                            .arg(key),
                        line);
        if (procDepth >= 32)
            throw Error(217, 16, 1,
                        QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                       "exceeded (limit 32)."),
                        line);
        CachedFunction &cf = functions[key];
        // a function running already (recursion) gets statements of its own
        const std::shared_ptr<CachedBatch> body = cf.busy ? std::make_shared<CachedBatch>() : cf.compiled;
        const bool wasBusy = cf.busy;
        cf.busy = true;
        QHash<QString, Variable> callerVars = std::move(vars);
        vars.clear();
        QStringList callerTables = std::move(tableVariables);
        tableVariables.clear();
        std::shared_ptr<CachedBatch> callerCurrent = current;
        const TypeInfo *callerReturn = functionReturn;
        const QVariant callerResult = functionResult;
        const qint64 callerRowCount = rowCount;
        const int callerProcReturn = procReturn;
        const QVariant callerScopeIdentity = scopeIdentity;
        scopeIdentity = QVariant();
        const TypeInfo returns = def->returns;
        current = body;
        ++procDepth;
        ++functionDepth;
        functionReturn = def->returnsTable ? nullptr : &returns;
        functionResult = QVariant();
        auto restore = [&] {
            dropTableVariables();
            vars = std::move(callerVars);
            tableVariables = std::move(callerTables);
            current = callerCurrent;
            functionReturn = callerReturn;
            functionResult = callerResult;
            rowCount = callerRowCount;
            procReturn = callerProcReturn;
            scopeIdentity = callerScopeIdentity;
            --procDepth;
            --functionDepth;
            functions[key].busy = wasBusy;
        };
        QVariant value;
        try {
            for (size_t k = 0; k < def->params.size(); ++k) {
                const VariableDecl &v = def->params[k];
                vars.insert(v.name.toLower(), Variable{variableType(v.type), args.value(int(k)), &v});
            }
            if (!def->returnVar.isEmpty()) {
                VariableDecl table;
                table.name = def->returnVar;
                table.isTable = true;
                table.tableColumns = def->columnDefs;
                table.tableConstraints = def->constraints;
                declareTableVariable(table, line);
            }
            execList(def->body);
            value = functionResult;
            if (!intoTable.isEmpty() && !def->returnVar.isEmpty()) {
                const TableInfo *t = catalog.findTable(def->returnVar);
                QStringList cols;
                for (const ColumnDef &c : def->columnDefs)
                    cols << QLatin1Char('"') +
                                QString(c.name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                QLatin1Char('"');
                execRaw(QStringLiteral("DELETE FROM temp.%1").arg(quoteId(intoTable)), line);
                if (t)
                    execRaw(QStringLiteral("INSERT INTO temp.%1 (%2) SELECT %2 FROM %3")
                                .arg(quoteId(intoTable), cols.join(QStringLiteral(", ")), t->sqlName()),
                            line);
            }
        } catch (const Error &e) {
            restore();
            if (e.procedure().isEmpty())
                throw withProcedure(e, def->procName.last());
            throw;
        }
        restore();
        return value;
    }

    // The temporary tables that receive the rows of the table functions of a query.
    void makeTableCallTables(const CompiledQuery &q, int line)
    {
        for (const TableFunctionCall &call : q.tableCalls) {
            const std::shared_ptr<const Statement> def = userFunction(call.function);
            if (!def)
                continue;
            QStringList cols;
            for (const ColumnDef &c : def->columnDefs)
                cols << QLatin1Char('"') + QString(c.name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                            QLatin1Char('"');
            const QString columns = cols.join(QStringLiteral(", "));
            if (tableCallColumns.value(call.table) == columns)
                continue;
            execRaw(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteId(call.table)), line);
            execRaw(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoteId(call.table), columns), line);
            tableCallColumns.insert(call.table, columns);
        }
    }

    void fillTableCalls(const CompiledQuery &q, int line)
    {
        makeTableCallTables(q, line); // a rollback may have taken them since the query was prepared
        for (const TableFunctionCall &call : q.tableCalls) {
            const std::shared_ptr<const Statement> def = userFunction(call.function);
            if (!def)
                throw Error(208, 16, 1, QStringLiteral("Invalid object name '%1'.").arg(call.function), line);
            QVector<QVariant> args;
            for (size_t k = 0; k < call.args.size() && k < def->params.size(); ++k)
                args.append(evalScalar(call.args[k], variableType(def->params[k].type)));
            callFunction(call.function, args, call.table, line);
        }
    }

    static QVariant valueStored(sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString(reinterpret_cast<const QChar *>(sqlite3_value_text16(v)),
                           sqlite3_value_bytes16(v) / 2);
        }
    }

    // __udf('name', args...): a scalar user function called from a compiled statement.
    static void udf(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        auto *self = static_cast<SessionPrivate *>(sqlite3_user_data(ctx));
        try {
            QVector<QVariant> args;
            for (int i = 1; i < argc; ++i)
                args.append(valueStored(argv[i]));
            const QVariant r = self->callFunction(valueStored(argv[0]).toString(), args, QString(), 0);
            if (r.isNull() || !r.isValid()) {
                sqlite3_result_null(ctx);
            } else if (r.typeId() == QMetaType::LongLong) {
                sqlite3_result_int64(ctx, r.toLongLong());
            } else if (r.typeId() == QMetaType::Double) {
                sqlite3_result_double(ctx, r.toDouble());
            } else if (r.typeId() == QMetaType::QByteArray) {
                const QByteArray b = r.toByteArray();
                sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else {
                const QString t = r.toString();
                sqlite3_result_text16(ctx, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            }
        } catch (const Error &e) {
            const QByteArray m = encodeError(e.number(), e.severity(), e.message()).toUtf8();
            sqlite3_result_error(ctx, m.constData(), int(m.size()));
        } catch (const std::exception &e) {
            sqlite3_result_error(ctx, e.what(), -1);
        }
    }

    // EXEC [@ret =] proc args
    // EXEC ( text ): the text runs as a batch of its own, nested like a procedure: it sees none of the
    // caller's variables, and its variables, table variables, temporary tables and SET options end with it.
    Flow execDynamic(const Statement &s)
    {
        const QVariant text = evalScalar(s.value, TypeInfo::of(Type::NVarChar, -1));
        if (text.isNull() || text.toString().trimmed().isEmpty())
            return Flow::Normal;
        if (procDepth >= 32)
            throw Error(217, 16, 1,
                        QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                       "exceeded (limit 32)."),
                        s.line);
        ParseOptions opt;
        opt.quotedIdentifier = quotedIdentifier;
        auto batch = std::make_shared<CachedBatch>();
        batch->batch = parseBatch(text.toString(), opt);
        QHash<QString, Variable> callerVars = std::move(vars);
        vars.clear();
        QStringList callerTables = std::move(tableVariables);
        tableVariables.clear();
        std::shared_ptr<CachedBatch> callerCurrent = current;
        const bool callerNoCount = noCount;
        const bool callerXactAbort = xactAbort;
        const QSet<QString> callerTemps = tempTableKeys();
        current = batch;
        ++procDepth;
        auto restore = [&] {
            dropTableVariables();
            dropTempTablesNotIn(callerTemps);
            vars = std::move(callerVars);
            tableVariables = std::move(callerTables);
            current = callerCurrent;
            noCount = callerNoCount;
            xactAbort = callerXactAbort;
            --procDepth;
        };
        try {
            execList(batch->batch.statements);
        } catch (...) {
            restore();
            throw;
        }
        restore();
        return Flow::Normal;
    }

    // EXEC [@r =] dbo.Function arguments: a scalar function run as a statement.
    Flow execFunctionStatement(const Statement &s, const Statement &f)
    {
        const QString name = s.procName.join(QLatin1Char('.'));
        std::vector<ExprP> args(f.params.size());
        size_t position = 0;
        bool named = false;
        for (const ExecArg &a : s.execArgs) {
            size_t k = 0;
            if (!a.name.isEmpty()) {
                named = true;
                while (k < f.params.size() && f.params[k].name.compare(a.name, Qt::CaseInsensitive) != 0)
                    ++k;
                if (k == f.params.size())
                    throw Error(8145, 16, 2,
                                QStringLiteral("%1 is not a parameter for procedure %2.").arg(a.name, name),
                                s.line);
            } else {
                if (named)
                    throw Error(
                        119, 15, 1,
                        QStringLiteral("Must pass parameter number %1 and subsequent parameters as '@name = "
                                       "value'. After the form '@name = value' has been used, all "
                                       "subsequent parameters must be passed in the form '@name = value'.")
                            .arg(position + 1),
                        s.line);
                k = position++;
                if (k >= f.params.size())
                    throw Error(8144, 16, 2,
                                QStringLiteral("Procedure or function %1 has too many arguments specified.")
                                    .arg(name),
                                s.line);
            }
            if (a.value) {
                args[k] = a.value;
            } else {
                args[k] = std::make_shared<Expr>();
                args[k]->kind = EK::Column;
                args[k]->text = QStringLiteral("DEFAULT");
                args[k]->star = true;
            }
        }
        for (size_t k = 0; k < args.size(); ++k) {
            if (args[k])
                continue;
            if (!f.params[k].defaultValue)
                throw Error(201, 16, 4,
                            QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not "
                                           "supplied.")
                                .arg(f.procName.last(), f.params[k].name),
                            s.line);
            args[k] = f.params[k].defaultValue;
        }
        auto call = std::make_shared<Expr>();
        call->kind = EK::Func;
        call->line = s.line;
        call->parts =
            s.procName.size() > 1 ? s.procName : QStringList{QStringLiteral("dbo"), s.procName.last()};
        call->text = call->parts.last();
        call->args = std::move(args);
        if (s.returnVar.isEmpty()) {
            evalScalar(call, f.returns);
            return Flow::Normal;
        }
        auto it = vars.find(s.returnVar.toLower());
        if (it == vars.end())
            throw Error(137, 15, 1,
                        QStringLiteral("Must declare the scalar variable \"%1\".").arg(s.returnVar), s.line);
        it->value = evalScalar(call, it->type);
        return Flow::Normal;
    }

    Flow execProcedureStatement(const Statement &s)
    {
        {
            QString key = s.procName.last().section(QLatin1Char(';'), 0, 0);
            if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')))
                key = key.mid(1, key.size() - 2);
            const auto function = userFunction(key.toLower());
            if (function && !function->returnsTable)
                return execFunctionStatement(s, *function);
        }
        const CachedProcedure p = procedureFor(s.procName.join(QLatin1Char('.')), s.line);
        const auto &params = p.definition->parameters();
        QVector<CallArgument> args;
        for (const ExecArg &a : s.execArgs) {
            if (a.output && a.value && a.value->kind != EK::Variable)
                throw Error(179, 15, 1,
                            QStringLiteral("Cannot use the OUTPUT option when passing a constant to a stored "
                                           "procedure."),
                            s.line);
            args.append(CallArgument{a.name, a.output});
        }
        const QVector<int> given = matchArguments(*p.definition, args, s.line);
        QVector<std::optional<QVariant>> values(int(params.size()));
        for (int k = 0; k < given.size(); ++k)
            if (given[k] >= 0 && s.execArgs[size_t(given[k])].value)
                values[k] =
                    evalScalar(s.execArgs[size_t(given[k])].value, variableType(params[size_t(k)].type));
        QVector<QVariant> outputs;
        const int ret = runProcedure(p, values, &outputs, s.line);
        for (int k = 0; k < given.size(); ++k) {
            if (given[k] < 0)
                continue;
            const ExecArg &a = s.execArgs[size_t(given[k])];
            if (!a.output || !a.value)
                continue;
            auto it = vars.find(a.value->text.toLower());
            if (it == vars.end())
                throw Error(137, 15, 1,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(a.value->text),
                            s.line);
            it->value = convertStored(outputs[k], variableType(params[size_t(k)].type), it->type);
        }
        if (!s.returnVar.isEmpty()) {
            auto it = vars.find(s.returnVar.toLower());
            if (it == vars.end())
                throw Error(137, 15, 1,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(s.returnVar),
                            s.line);
            it->value = convertStored(qlonglong(ret), TypeInfo::of(Type::Int), it->type);
        }
        return Flow::Normal;
    }

    ExecResult callProcedure(const QString &name, const QVector<ProcedureArgument> &arguments)
    {
        completedStatements = 0;
        beginBatchErrors();
        ExecResult r;
        result = &r;
        params.clear();
        paramTypes.clear();
        vars.clear();
        synthetic.clear();
        timedOut = false;
        interrupted = false;
        if (commandTimeoutS > 0)
            batchTimer.start();
        else
            batchTimer.invalidate();
        try {
            const CachedProcedure p = procedureFor(name, 0);
            const auto &decl = p.definition->parameters();
            QVector<CallArgument> args;
            QVector<const ProcedureArgument *> passed;
            for (const ProcedureArgument &a : arguments) {
                if (a.direction == ParameterDirection::ReturnValue)
                    continue;
                args.append(CallArgument{a.name, a.direction == ParameterDirection::Output ||
                                                     a.direction == ParameterDirection::InputOutput});
                passed.append(&a);
            }
            const QVector<int> given = matchArguments(*p.definition, args, 0);
            QVector<std::optional<QVariant>> values(int(decl.size()));
            for (int k = 0; k < given.size(); ++k) {
                if (given[k] < 0)
                    continue;
                const ProcedureArgument &a = *passed[given[k]];
                if (a.direction == ParameterDirection::Output) {
                    values[k] = QVariant();
                    continue;
                }
                const TypeInfo from = typeOfParam(a.value);
                values[k] = convertStored(toStored(a.value, from), from, variableType(decl[size_t(k)].type));
            }
            QVector<QVariant> outputs;
            r.returnValue = runProcedure(p, values, &outputs, 0);
            for (int k = 0; k < int(decl.size()); ++k)
                if (decl[size_t(k)].output)
                    r.outputParameters.append(
                        {decl[size_t(k)].name, toApi(outputs[k], variableType(decl[size_t(k)].type))});
        } catch (const Error &e) {
            endBatch();
            lastError = e.number();
            if (doomed && tranCount > 0) {
                rollback();
                Error first = e;
                first.addLaterError(Message{3998, 16, uncommittableText()});
                throwBatchErrors(&first);
            }
            throwBatchErrors(&e);
        }
        endBatch();
        if (doomed && tranCount > 0) {
            rollback();
            pendingErrors.append(Error(3998, 16, 1, uncommittableText()));
        }
        if (!pendingErrors.isEmpty())
            throwBatchErrors(nullptr);
        return r;
    }

    static QString uncommittableText()
    {
        return QStringLiteral(
            "Uncommittable transaction is detected at the end of the batch. The transaction is rolled back.");
    }

    void endBatch()
    {
        current.reset();
        result = nullptr;
        dropTableVariables();
        scopeName.clear();
        catalog.pseudoTables.clear();
        triggerTable.clear();
        triggerLevel = 0;
        tryDepth = 0;
        functionDepth = 0;
        abortingBatch = false;
        if (tranCount > 0 && sqlite3_get_autocommit(db)) {
            tranCount = 0; // SQLite ended the transaction itself
            afterRollback();
        }
    }

    // ------------------------------------------------------------ batches

    std::shared_ptr<CachedBatch> batchFor(const QString &text)
    {
        // Options, schema version and parameter types first, as single characters; then the text.
        QString key;
        key.reserve(text.size() + 8 + paramTypes.size() * 2);
        key += QChar(ushort((quotedIdentifier ? 1 : 0) | (concatNullYieldsNull ? 2 : 0) | 0x100));
        key += dateFormatValue;
        key += QChar(ushort(catalog.version & 0xFFFF));
        key += QChar(ushort((catalog.version >> 16) & 0xFFFF));
        for (const TypeInfo &t : paramTypes)
            key += QChar(ushort(0x100 + int(t.type) * 32 + (t.isDecimal() ? t.scale : 0)));
        key += QLatin1Char('|');
        key += text;
        auto it = cache.find(key);
        if (it != cache.end()) {
            lru.splice(lru.begin(), lru, it->second);
            if (it->first->valid)
                return it->first;
            lru.erase(it->second);
            cache.erase(it);
        }
        ParseOptions opt;
        opt.quotedIdentifier = quotedIdentifier;
        auto b = std::make_shared<CachedBatch>();
        b->batch = parseBatch(text, opt);
        if (!b->batch.hasDdl) {
            lru.push_front(key);
            cache.insert(key, {b, lru.begin()});
            while (cache.size() > kCacheSize) {
                cache.remove(lru.back());
                lru.pop_back();
            }
        }
        return b;
    }

    ExecResult execute(const QString &text, const QVector<QVariant> &ps)
    {
        try {
            return executeOnce(text, ps);
        } catch (const Error &e) {
            // Another process may have changed the schema since the catalog was read: when the batch failed
            // on an unknown object before doing anything, read the catalog again and run it once more.
            if ((e.number() == 208 || e.number() == 207) && completedStatements == 0 && tranCount == 0) {
                const quint64 before = catalogFingerprint();
                reloadCatalog();
                if (catalogFingerprint() != before)
                    return executeOnce(text, ps);
            }
            throw;
        }
    }

    quint64 catalogFingerprint() const
    {
        quint64 h = quint64(catalog.tables.size()) * 1000003u + quint64(catalog.objects.size());
        for (const TableInfo &t : catalog.tables)
            h = h * 31 + quint64(t.columns.size()) + qHash(t.name.toLower());
        return h;
    }

    ExecResult executeOnce(const QString &text, const QVector<QVariant> &ps)
    {
        completedStatements = 0;
        ExecResult r;
        result = &r;
        params = ps;
        paramTypes.resize(ps.size());
        for (int i = 0; i < ps.size(); ++i)
            paramTypes[i] = typeOfParam(ps[i]);
        vars.clear();
        synthetic.clear();
        timedOut = false;
        interrupted = false;
        if (commandTimeoutS > 0)
            batchTimer.start();
        else
            batchTimer.invalidate();
        std::shared_ptr<CachedBatch> b = batchFor(text);
        if (b->batch.paramCount != ps.size() && b->batch.paramCount > ps.size())
            throw Error(
                8178, 16, 1,
                QStringLiteral("The parameterized query expects parameter %1, which was not supplied.")
                    .arg(ps.size() + 1));
        current = b;
        beginBatchErrors();
        try {
            execList(b->batch.statements);
        } catch (const Error &e) {
            // A lock wait that timed out inside a transaction leaves it as it was; the caller rolls back.
            endBatch();
            lastError = e.number();
            if (doomed && tranCount > 0) {
                rollback();
                Error first = e;
                first.addLaterError(Message{3998, 16, uncommittableText()});
                throwBatchErrors(&first);
            }
            throwBatchErrors(&e);
        }
        endBatch();
        if (doomed && tranCount > 0) {
            rollback();
            pendingErrors.append(Error(3998, 16, 1, uncommittableText()));
        }
        if (!pendingErrors.isEmpty())
            throwBatchErrors(nullptr);
        return r;
    }

    void openDatabase(const QString &path, bool create)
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

    void applyDurability(Durability d)
    {
        // In WAL, FULL syncs the log on every commit; NORMAL only at checkpoints.
        execRaw(d == Durability::Full ? QStringLiteral("PRAGMA synchronous = FULL")
                                      : QStringLiteral("PRAGMA synchronous = NORMAL"));
        durability = d;
    }

    // The durability stored in the file; Full when none was stored.
    void loadDurability()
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

    void storeDurability(Durability d)
    {
        execRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS __tsql_settings (name TEXT PRIMARY KEY, "
                               "value TEXT NOT NULL)"));
        execRaw(d == Durability::Full
                    ? QStringLiteral("INSERT OR REPLACE INTO __tsql_settings VALUES ('durability', 'full')")
                    : QStringLiteral("INSERT OR REPLACE INTO __tsql_settings VALUES ('durability', 'fast')"));
        applyDurability(d);
    }

    static int progress(void *p)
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

    bool checkLogin(const QString &l, const QString &password)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT salt, hash, iterations FROM __tsql_logins WHERE login = ?", -1,
                               &st, nullptr) != SQLITE_OK)
            return false;
        Stmt guard{st};
        const QByteArray lu = l.toLower().toUtf8();
        sqlite3_bind_text(st, 1, lu.constData(), int(lu.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_ROW)
            return false;
        const QByteArray salt(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                              sqlite3_column_bytes(st, 0));
        const QByteArray hash(static_cast<const char *>(sqlite3_column_blob(st, 1)),
                              sqlite3_column_bytes(st, 1));
        const int iterations = sqlite3_column_int(st, 2);
        const QByteArray got = pbkdf2(password.toUtf8(), salt, iterations);
        // constant-time comparison
        if (got.size() != hash.size())
            return false;
        int diff = 0;
        for (int i = 0; i < got.size(); ++i)
            diff |= got[i] ^ hash[i];
        return diff == 0;
    }

    void setLogin(const QString &l, const QString &password)
    {
        QByteArray salt(16, 0);
        for (char &c : salt)
            c = char(QRandomGenerator::system()->bounded(256));
        const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);
        sqlite3_stmt *st = prepare(
            QStringLiteral(
                "INSERT OR REPLACE INTO __tsql_logins (login, salt, hash, iterations) VALUES (?, ?, ?, ?)"),
            nullptr, 0);
        Stmt guard{st};
        const QByteArray lu = l.toLower().toUtf8();
        sqlite3_bind_text(st, 1, lu.constData(), int(lu.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, kIterations);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            throwSqlite(rc, nullptr, 0);
    }
};

namespace {
void registerDecimal()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<Decimal>();
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    QMetaType::registerConverter<Decimal, qlonglong>(
        [](const Decimal &d) { return qlonglong(d.rescaled(0).units); });
    QMetaType::registerConverter<Decimal, int>([](const Decimal &d) { return int(d.rescaled(0).units); });
}
} // namespace

Session::Session(std::unique_ptr<SessionPrivate> dd) : d(std::move(dd))
{}
Session::~Session() = default;

std::unique_ptr<Session> Session::open(const QString &file, const QString &login, const QString &password)
{
    registerDecimal();
    if (!QFileInfo::exists(file))
        throw Error(4060, 11, 1,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                        .arg(QFileInfo(file).completeBaseName()));
    auto p = std::make_unique<SessionPrivate>();
    p->openDatabase(file, false);
    sqlite3_stmt *probe = nullptr;
    const bool engineFile =
        sqlite3_prepare_v2(p->db, "SELECT 1 FROM __tsql_logins LIMIT 1", -1, &probe, nullptr) == SQLITE_OK;
    if (probe)
        sqlite3_finalize(probe);
    if (!engineFile)
        throw Error(4060, 11, 1,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                        .arg(QFileInfo(file).completeBaseName()));
    if (!p->checkLogin(login, password))
        throw Error(18456, 14, 1, QStringLiteral("Login failed for user '%1'.").arg(login));
    p->login = login;
    p->loadDurability();
    p->loadCatalog();
    p->firstStatistics();
    return std::unique_ptr<Session>(new Session(std::move(p)));
}

std::unique_ptr<Session> Session::create(const QString &file, const QString &login, const QString &password)
{
    registerDecimal();
    if (QFileInfo::exists(file))
        throw Error(1801, 16, 3,
                    QStringLiteral("Database '%1' already exists. Choose a different database name.")
                        .arg(QFileInfo(file).completeBaseName()));
    if (login.trimmed().isEmpty())
        throw Error(15007, 16, 1,
                    QStringLiteral("'%1' is not a valid login or you do not have permission.").arg(login));
    auto p = std::make_unique<SessionPrivate>();
    p->openDatabase(file, true);
    p->execRaw(QStringLiteral(
        "CREATE TABLE __tsql_logins (login TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL, "
        "iterations INTEGER NOT NULL)"));
    p->execRaw(QStringLiteral(
        "CREATE TABLE __tsql_catalog (name TEXT PRIMARY KEY, kind TEXT NOT NULL, id INTEGER NOT NULL, "
        "meta TEXT NOT NULL)"));
    p->setLogin(login, password);
    p->login = login;
    p->loadCatalog();
    return std::unique_ptr<Session>(new Session(std::move(p)));
}

void Session::setLogin(const QString &login, const QString &password)
{
    d->setLogin(login, password);
}

ExecResult Session::execute(const QString &batch, const QVector<QVariant> &params)
{
    ExecResult r;
    try {
        r = d->execute(batch, params);
    } catch (...) {
        d->refreshStatistics();
        throw;
    }
    d->refreshStatistics();
    return r;
}

ExecResult Session::callProcedure(const QString &name, const QVector<ProcedureArgument> &arguments)
{
    ExecResult r;
    try {
        r = d->callProcedure(name, arguments);
    } catch (...) {
        d->refreshStatistics();
        throw;
    }
    d->refreshStatistics();
    return r;
}

QVector<ProcedureParameter> Session::procedureParameters(const QString &name)
{
    return describeParameters(*d->procedureFor(name, 0).definition);
}

int Session::transactionCount() const
{
    return d->tranCount;
}

void Session::setBusyTimeout(int milliseconds)
{
    d->busyTimeoutMs = milliseconds;
    sqlite3_busy_timeout(d->db, milliseconds);
}

int Session::busyTimeout() const
{
    return d->busyTimeoutMs;
}

void Session::setCommandTimeout(int seconds)
{
    d->commandTimeoutS = seconds;
}

void Session::interrupt()
{
    d->interrupted = true;
    sqlite3_interrupt(d->db);
}

Durability Session::durability() const
{
    return d->durability;
}

void Session::setDurability(Durability durability)
{
    d->applyDurability(durability);
}

void Session::storeDurability(Durability durability)
{
    if (d->tranCount > 0)
        throw Error(574, 16, 1,
                    QStringLiteral("The durability of the database cannot be changed inside a user transaction."));
    d->storeDurability(durability);
}

QStringList Session::checkIntegrity()
{
    QStringList problems;
    sqlite3_stmt *st = nullptr;
    const int rc = sqlite3_prepare_v2(d->db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return {QString::fromUtf8(sqlite3_errmsg(d->db))};
    }
    Stmt guard{st};
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (step != SQLITE_DONE)
        problems << QString::fromUtf8(sqlite3_errmsg(d->db));
    return problems;
}

void Session::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

QString Session::fileName() const
{
    return d->file;
}

QString Session::login() const
{
    return d->login;
}

} // namespace tsql
