#pragma once

// Internals of the session shared by its source files.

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
namespace sessionimpl {

const int kCacheSize = 256;
const char kVersion[] =
    "Microsoft SQL Server 2012 - 11.0.7001.0 (X64) \n\tValtrix embedded T-SQL engine on SQLite %1\n";

Error timeoutError();

// "Cannot find the object" for a missing or unfit target of a statement
Error objectNotFound(int number, int state, const QString &name, int line);

// PBKDF2-HMAC-SHA256, one block (32 bytes), with the HMAC pads prepared once.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations);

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

// What a nested run (procedure, trigger, EXEC of a text) sets aside of its caller and gives back.
struct CallerScope
{
    QHash<QString, Variable> vars;
    QStringList tableVariables;
    std::shared_ptr<CachedBatch> current;
    bool noCount = false;
    bool xactAbort = false;
    bool options = false; // the other SET options and the scope come back too
    int dateFirst = 7;
    QString dateFormat;
    QString language;
    QString scopeName;
    QVariant scopeIdentity;
    QSet<QString> temps;
};

Error nestingError(int line);

} // namespace sessionimpl

using namespace sessionimpl;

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
    QDateTime utcNow() const override;
    QVariant objectId(const QString &nameIn, const QString &kind) const override;
    QString dateFormat() const override { return dateFormatValue; }
    int dateFirst() const override { return dateFirstValue; }
    QString languageName() const override { return language; }
    int dateFirstValue = 7;
    QString dateFormatValue = QStringLiteral("mdy");
    QString databaseName() const override { return dbName; }
    QString loginName() const override { return login; }

    // ------------------------------------------------------------ errors

    [[noreturn]] void throwSqlite(int rc, const CompiledQuery *q, int line);

    // ------------------------------------------------------------ low level

    void execRaw(const QString &sql, int line = 0);

    QVariant scalarRaw(const QString &sql, int line = 0);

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

    sqlite3_stmt *prepare(const QString &sql, const CompiledQuery *q, int line);

    QVariant bindingValue(const Binding &b) const;

    QVariant storedParam(int index) const;

    static QVariant toStored(const QVariant &v, const TypeInfo &t);

    static TypeInfo typeOfParam(const QVariant &v);

    static void bindValue(sqlite3_stmt *st, int i, const QVariant &v);

    void bindAll(sqlite3_stmt *st, const CompiledQuery &q);

    static QVariant columnStored(sqlite3_stmt *st, int i);

    static QVariant toApi(const QVariant &v, const TypeInfo &t);

    void checkTimeout();

    // ------------------------------------------------------------ catalog

    void loadCatalog();

    void saveTable(const TableInfo &t);

    // runs the statements that change a table and stores its new definition, under the write lock
    void writeTable(const QStringList &sql, const TableInfo &t, int line, bool onlyTemporary = false);

    void saveObject(const ObjectInfo &o);

    void writeCatalogEntry(const QString &nameIn, const QByteArray &kind, qint64 id, const QByteArray &json);

    void deleteCatalogEntry(const QString &name);

    void schemaChanged();

    // ------------------------------------------------------------ compile helpers

    CompileEnv env();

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

    void stepSimple(sqlite3_stmt *st);

    QVariant evalScalar(const ExprP &e, const TypeInfo &target);

    bool evalCondition(const ExprP &e);

    void assign(const QString &name, const QVariant &stored, int line);

    // ------------------------------------------------------------ statements

    int completedStatements = 0;

    Flow execList(const std::vector<StmtP> &list);

    // ------------------------------------------------------------ error semantics

    bool xactAbort = false;
    int tryDepth = 0;
    int functionDepth = 0;
    bool abortingBatch = false;
    QVector<Error> pendingErrors; // errors that ended only their statement, in order
    QString scopeName;            // procedure, function or trigger running

    static bool endsStatementOnly(const Error &e);

    bool continuesAfter(const Error &e);

    void recordError(const Error &e);

    [[noreturn]] void throwBatchErrors(const Error *aborting);

    void beginBatchErrors();

    static QVector<Column> describe(const CompiledQuery &q);

    void addResult(Compiled &c, QVector<QVector<QVariant>> &&rows);

    Flow exec(const Statement &s);

    std::vector<ExprP> synthetic;
    QStringList tableVariables;

    static Error withProcedure(const Error &e, const QString &procedure);

    // The error of the innermost CATCH block running (THROW; and the ERROR_ functions).
    std::shared_ptr<Error> caughtError;
    struct CaughtState
    {
        QVariant number, message, severity, state, line, procedure;
        std::shared_ptr<Error> error;
    };
    CaughtState caughtState() const;
    void restoreCaught(const CaughtState &c);

    void declareTableVariable(const VariableDecl &v, int line);

    void dropTableVariables();

    QSet<QString> tempTableKeys() const;

    void dropTempTablesNotIn(const QSet<QString> &callerTemps);

    CallerScope enterScope(std::shared_ptr<CachedBatch> body, bool options);

    void leaveScope(CallerScope &caller);

    QString transactionNameOf(const Statement &s);

    Flow rollbackToSavepoint(int index, int line);

    void rollback();

    void reloadCatalog();

    Flow execSelect(const Statement &s);

    QVariant convertStored(const QVariant &v, const TypeInfo &from, const TypeInfo &to);

    Flow execSetOption(const Statement &s);

    Flow execRaiserror(const Statement &s);

    Flow execDrop(const Statement &s);

    // Procedures, functions and triggers are kept with their source text.
    // User-defined table types live beside the objects, under a name of their own kind.
    static QString typeKey(const QString &name) { return QStringLiteral("type:") + name.toLower(); }

    Flow execCreateType(const Statement &s);

    std::shared_ptr<Statement> tableType(const QStringList &name, int line);

    Flow execCreateObject(const Statement &s);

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

    static TypeInfo variableType(TypeInfo t);

    CachedProcedure procedureFor(const QString &fullName, int line);

    int runProcedure(const CachedProcedure &p, const QVector<std::optional<QVariant>> &values,
                     QVector<QVariant> *outputs, int line);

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

    static QString quoteId(const QString &name);

    static void captureLevel(sqlite3_context *ctx, int, sqlite3_value **);

    void afterRollback();

    const QVector<std::shared_ptr<TriggerDefinition>> *triggersOn(const QString &tableKey);

    QVector<std::shared_ptr<TriggerDefinition>> enabledTriggers(const QString &tableKey, const QString &verb);

    bool tempObjectExists(const QString &name);

    void ensureCapture(const TableInfo &t);

    void clearCapture(const QString &key, int level);

    TableInfo levelTable(const TableInfo &table, bool inserted, int level);

    TableInfo capturedRows(const TableInfo &table, bool inserted, int level, bool numbered);

    Flow execDml(const Statement &s);

    void noteModifiedRows(const TableInfo &table, const QString &key, qint64 n);

    void refreshStatistics();

    void firstStatistics();

    qint64 statisticsRows(const QString &table);

    TableInfo outputTable(const TableInfo &table, bool inserted, int level);

    void runOutput(const TableInfo &table, const Statement &s, Compiled *shape,
                   QVector<QVector<QVariant>> *rows);

    void fireTriggers(const TableInfo &table, const QVector<std::shared_ptr<TriggerDefinition>> &triggers,
                      const Statement &s, qint64 changes);

    void runTrigger(TriggerDefinition &t, int level, qint64 changes, int line);

    Flow execEnableTrigger(const Statement &s);

    qint64 insertExec(const Statement &s);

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

    std::shared_ptr<const Statement> userFunction(const QString &key);

    QVariant callFunction(const QString &key, const QVector<QVariant> &args, const QString &intoTable,
                          int line);

    void makeTableCallTables(const CompiledQuery &q, int line);

    void fillTableCalls(const CompiledQuery &q, int line);

    static QVariant valueStored(sqlite3_value *v);

    static void udf(sqlite3_context *ctx, int argc, sqlite3_value **argv);

    Flow execDynamic(const Statement &s);

    Flow execFunctionStatement(const Statement &s, const Statement &f);

    Flow execProcedureStatement(const Statement &s);

    ExecResult callProcedure(const QString &name, const QVector<ProcedureArgument> &arguments);

    static QString uncommittableText();

    void endBatch();

    // clears what one batch leaves behind and starts its timeout
    void resetBatchState();

    [[noreturn]] void failBatch(const Error &e);

    void finishBatch();

    // ------------------------------------------------------------ batches

    std::shared_ptr<CachedBatch> batchFor(const QString &text);

    ExecResult execute(const QString &text, const QVector<QVariant> &ps);

    quint64 catalogFingerprint() const;

    ExecResult executeOnce(const QString &text, const QVector<QVariant> &ps);

    void openDatabase(const QString &path, bool create);

    void applyDurability(Durability d);

    void loadDurability();

    void storeDurability(Durability d);

    static int progress(void *p);

    bool checkLogin(const QString &l, const QString &password);

    void setLogin(const QString &l, const QString &password);
};

} // namespace tsql
