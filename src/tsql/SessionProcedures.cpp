#include "tsql/SessionInternal.h"

namespace tsql {

TypeInfo SessionPrivate::variableType(TypeInfo t)
{
    if (t.isDecimal() && t.precision > 18)
        t.precision = 18;
    return t;
}

SessionPrivate::CachedProcedure SessionPrivate::procedureFor(const QString &fullName, int line)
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
int SessionPrivate::runProcedure(const CachedProcedure &p, const QVector<std::optional<QVariant>> &values,
                                 QVector<QVariant> *outputs, int line)
{
    const ProcedureDefinition &def = *p.definition;
    if (procDepth >= 32)
        throw nestingError(line);
    const int callerTranCount = tranCount;
    const int callerReturn = procReturn;
    CallerScope caller = enterScope(p.compiled, true);
    procReturn = 0;
    auto restore = [&] { leaveScope(caller); };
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

// The parsed CREATE FUNCTION of a user function (lower-case name), or null when there is none.
std::shared_ptr<const Statement> SessionPrivate::userFunction(const QString &key)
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
QVariant SessionPrivate::callFunction(const QString &key, const QVector<QVariant> &args,
                                      const QString &intoTable, int line)
{
    const std::shared_ptr<const Statement> def = userFunction(key);
    if (!def)
        throw Error(4121, 16, 1,
                    QStringLiteral("Cannot find either column \"dbo\" or the user-defined function or "
                                   "aggregate \"dbo.%1\", or the name is ambiguous.")
                        .arg(key),
                    line);
    if (procDepth >= 32)
        throw nestingError(line);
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
void SessionPrivate::makeTableCallTables(const CompiledQuery &q, int line)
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

void SessionPrivate::fillTableCalls(const CompiledQuery &q, int line)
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

// __udf('name', args...): a scalar user function called from a compiled statement.
void SessionPrivate::udf(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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
Flow SessionPrivate::execDynamic(const Statement &s)
{
    const QVariant text = evalScalar(s.value, TypeInfo::of(Type::NVarChar, -1));
    if (text.isNull() || text.toString().trimmed().isEmpty())
        return Flow::Normal;
    if (procDepth >= 32)
        throw nestingError(s.line);
    ParseOptions opt;
    opt.quotedIdentifier = quotedIdentifier;
    auto batch = std::make_shared<CachedBatch>();
    batch->batch = parseBatch(text.toString(), opt);
    // The text is a scope of its own, as a procedure's body is.
    CallerScope caller = enterScope(batch, true);
    auto restore = [&] { leaveScope(caller); };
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
Flow SessionPrivate::execFunctionStatement(const Statement &s, const Statement &f)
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

Flow SessionPrivate::execProcedureStatement(const Statement &s)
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

ExecResult SessionPrivate::callProcedure(const QString &name, const QVector<ProcedureArgument> &arguments)
{
    completedStatements = 0;
    beginBatchErrors();
    ExecResult r;
    result = &r;
    params.clear();
    paramTypes.clear();
    resetBatchState();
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
        failBatch(e);
    }
    finishBatch();
    return r;
}

} // namespace tsql
