// The session: runs T-SQL batches on one SQLite connection.
//
// A batch is parsed once (cached by text, the parse-time SET options, the schema version and the
// parameter types) and then interpreted statement by statement: control flow (IF, WHILE, BEGIN..END,
// TRY..CATCH), DECLARE/SET of variables and transactions run here; every set-based statement is compiled
// by Compiler to one SQLite statement, prepared once per cached batch, whose '?N' markers take the batch
// parameters and the variables (stored form: INTEGER for integers and scaled decimals, REAL, TEXT for
// strings and dates, BLOB). Errors come back as SQL Server's, translated in throwSqlite().
// Procedures, functions and triggers are kept in the catalog with their source text (catalog.objects).

#include "tsql/SessionInternal.h"

namespace tsql {

Error::Error(int number, int severity, int state, const QString &message, int line, const QString &procedure)
    : m_number(number), m_severity(severity), m_state(state), m_line(line), m_message(message),
      m_procedure(procedure), m_utf8(message.toUtf8())
{}

namespace sessionimpl {

Error timeoutError()
{
    return Error(
        -2, 11, 0,
        QStringLiteral("Timeout expired.  The timeout period elapsed prior to completion of the operation or "
                       "the server is not responding."));
}

Error nestingError(int line)
{
    return Error(217, 16, 1,
                 QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level exceeded "
                                "(limit 32)."),
                 line);
}

Error objectNotFound(int number, int state, const QString &name, int line)
{
    return Error(number, 16, state,
                 QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                                "permissions.")
                     .arg(name),
                 line);
}

} // namespace sessionimpl

QDateTime SessionPrivate::utcNow() const
{
    const QDateTime u = now().toUTC();
    return QDateTime(u.date(), u.time());
}

QVariant SessionPrivate::objectId(const QString &nameIn, const QString &kind) const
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

void SessionPrivate::stepSimple(sqlite3_stmt *st)
{
    sqlite3_reset(st);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        throwSqlite(rc, nullptr, 0);
}

QVariant SessionPrivate::evalScalar(const ExprP &e, const TypeInfo &target)
{
    auto c = compiled(
        e.get(), [&](Compiler &comp) { return comp.scalar(e, target); }, e->line);
    QVariant v;
    run(*c, e->line, [&](sqlite3_stmt *st) { v = columnStored(st, 0); });
    return v;
}

bool SessionPrivate::evalCondition(const ExprP &e)
{
    auto c = compiled(
        e.get(), [&](Compiler &comp) { return comp.condition(e); }, e->line);
    bool v = false;
    run(*c, e->line, [&](sqlite3_stmt *st) { v = sqlite3_column_int(st, 0) != 0; });
    return v;
}

void SessionPrivate::assign(const QString &name, const QVariant &stored, int line)
{
    auto it = vars.find(name.toLower());
    if (it == vars.end())
        throw Error(137, 15, 1, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name),
                    line);
    it->value = stored;
}

void SessionPrivate::writeTable(const QStringList &sql, const TableInfo &t, int line, bool onlyTemporary)
{
    writing(
        [&] {
            for (const QString &x : sql)
                execRaw(x, line);
            saveTable(t);
            return 0;
        },
        onlyTemporary);
}

Flow SessionPrivate::execList(const std::vector<StmtP> &list)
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

// Errors that end only the statement that raised them (outside TRY and XACT_ABORT).
bool SessionPrivate::endsStatementOnly(const Error &e)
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

bool SessionPrivate::continuesAfter(const Error &e)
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

void SessionPrivate::recordError(const Error &e)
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
[[noreturn]] void SessionPrivate::throwBatchErrors(const Error *aborting)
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

void SessionPrivate::beginBatchErrors()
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
QVector<Column> SessionPrivate::describe(const CompiledQuery &q)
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

void SessionPrivate::addResult(Compiled &c, QVector<QVector<QVariant>> &&rows)
{
    if (c.columns.isEmpty() && !c.query.names.isEmpty())
        c.columns = describe(c.query);
    ResultSet rs;
    rs.columns = c.columns;
    rs.rows = std::move(rows);
    result->resultSets.append(std::move(rs));
}

Flow SessionPrivate::exec(const Statement &s)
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
            throw objectNotFound(4701, 1, s.target.last(), s.line);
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
        writeTable(sql, t, s.line, t.temp);
        catalog.tables.insert(t.name.toLower(), t);
        schemaChanged();
        return Flow::Normal;
    }
    case SK::CreateView: {
        CompileEnv e = env();
        Compiler comp(e);
        TableInfo t;
        const QStringList sql = comp.createView(s, &t);
        writeTable(sql, t, s.line);
        catalog.tables.insert(t.name.toLower(), t);
        schemaChanged();
        return Flow::Normal;
    }
    case SK::CreateIndex: {
        TableInfo *t = catalog.findTable(s.target.last());
        if (!t || t->view)
            throw objectNotFound(1088, 12, s.target.last(), s.line);
        TableInfo copy = *t;
        CompileEnv e = env();
        Compiler comp(e);
        const QStringList sql = comp.createIndex(s, &copy);
        writeTable(sql, copy, s.line);
        *t = copy;
        schemaChanged();
        return Flow::Normal;
    }
    case SK::AlterTable: {
        TableInfo *t = catalog.findTable(s.target.last());
        if (!t || t->view)
            throw objectNotFound(4902, 1, s.target.last(), s.line);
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
        writeTable(sql, copy, s.line);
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

// The same error, told as raised in a procedure, function or trigger.
Error SessionPrivate::withProcedure(const Error &e, const QString &procedure)
{
    Error named(e.number(), e.severity(), e.state(), e.message(), e.line(), procedure);
    named.setFromRaiserror(e.fromRaiserror());
    named.setFromThrow(e.fromThrow());
    for (const Message &m : e.laterErrors())
        named.addLaterError(m);
    return named;
}

SessionPrivate::CaughtState SessionPrivate::caughtState() const
{
    return CaughtState{errorNumber, errorMessage, errorSeverity, errorState, errorLine, errorProcedure,
                       caughtError};
}

void SessionPrivate::restoreCaught(const CaughtState &c)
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
void SessionPrivate::declareTableVariable(const VariableDecl &v, int line)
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

void SessionPrivate::dropTableVariables()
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
QSet<QString> SessionPrivate::tempTableKeys() const
{
    QSet<QString> keys;
    for (auto it = catalog.tables.cbegin(); it != catalog.tables.cend(); ++it)
        if (it->temp)
            keys.insert(it.key());
    return keys;
}

// Temporary tables made by a procedure or trigger end with it.
void SessionPrivate::dropTempTablesNotIn(const QSet<QString> &callerTemps)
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
QString SessionPrivate::transactionNameOf(const Statement &s)
{
    QString name = s.name;
    if (s.value)
        name = evalScalar(s.value, TypeInfo::of(Type::NVarChar, 4000)).toString();
    return name.left(32);
}

// ROLLBACK TRAN savepoint: undoes the work done since it; the transaction and @@TRANCOUNT stay.
Flow SessionPrivate::rollbackToSavepoint(int index, int line)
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

void SessionPrivate::rollback()
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    tranCount = 0;
    afterRollback();
    if (catalog.version != catalogVersionAtBegin)
        reloadCatalog(); // undo the catalog changes made in the transaction
}

Flow SessionPrivate::execSelect(const Statement &s)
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

Flow SessionPrivate::execSetOption(const Statement &s)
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
                throw objectNotFound(1088, 11, s.target.last(), s.line);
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

Flow SessionPrivate::execRaiserror(const Statement &s)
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
