#include "tsql/SessionInternal.h"

namespace tsql {

QString SessionPrivate::quoteId(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

void SessionPrivate::captureLevel(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, static_cast<SessionPrivate *>(sqlite3_user_data(ctx))->triggerLevel);
}

// A rolled back transaction took the temporary objects it created with it.
void SessionPrivate::afterRollback()
{
    doomed = false;
    savepoints.clear();
    captures.clear();
    levelViews.clear();
    tableCallColumns.clear();
}

// The triggers of a table (its lower-case name).
const QVector<std::shared_ptr<SessionPrivate::TriggerDefinition>> *
SessionPrivate::triggersOn(const QString &tableKey)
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
QVector<std::shared_ptr<SessionPrivate::TriggerDefinition>>
SessionPrivate::enabledTriggers(const QString &tableKey, const QString &verb)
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

bool SessionPrivate::tempObjectExists(const QString &name)
{
    sqlite3_stmt *st =
        prepare(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = ?"), nullptr, 0);
    Stmt guard{st};
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st) == SQLITE_ROW;
}

void SessionPrivate::ensureCapture(const TableInfo &t)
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

void SessionPrivate::clearCapture(const QString &key, int level)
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
TableInfo SessionPrivate::levelTable(const TableInfo &table, bool inserted, int level)
{
    return capturedRows(table, inserted, level, false);
}

// A view on the rows a statement captured at a level; `numbered` adds "__n", the order they changed in.
TableInfo SessionPrivate::capturedRows(const TableInfo &table, bool inserted, int level, bool numbered)
{
    const QString key = table.name.toLower();
    const QString view = QString::fromLatin1(numbered ? "__o%1$%2$%3" : "__%1v$%2$%3")
                             .arg(QLatin1String(inserted ? "i" : "d"), key, QString::number(level));
    if (!levelViews.contains(view)) {
        QStringList cols;
        for (const ColumnInfo &c : table.columns)
            cols << quoteId(c.name);
        if (numbered)
            cols << QStringLiteral("row_number() OVER (ORDER BY rowid) AS \"__n\"");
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
    if (numbered) {
        ColumnInfo n;
        n.name = QStringLiteral("__n");
        n.type = TypeInfo::of(Type::BigInt);
        n.hidden = true;
        t.columns.append(n);
    }
    return t;
}

void SessionPrivate::fireTriggers(const TableInfo &table,
                                  const QVector<std::shared_ptr<TriggerDefinition>> &triggers,
                                  const Statement &s, qint64 changes)
{
    const QString key = table.name.toLower();
    const int level = triggerLevel;
    if (level >= 32)
        throw nestingError(s.line);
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

CallerScope SessionPrivate::enterScope(std::shared_ptr<CachedBatch> body, bool options)
{
    CallerScope c;
    c.vars = std::move(vars);
    vars.clear();
    c.tableVariables = std::move(tableVariables);
    tableVariables.clear();
    c.current = current;
    c.noCount = noCount;
    c.xactAbort = xactAbort;
    c.options = options;
    if (options) {
        c.dateFirst = dateFirstValue;
        c.dateFormat = dateFormatValue;
        c.language = language;
        c.scopeName = scopeName;
        c.scopeIdentity = scopeIdentity;
        scopeIdentity = QVariant(); // SCOPE_IDENTITY() is per procedure, function and trigger
    }
    c.temps = tempTableKeys();
    current = std::move(body);
    ++procDepth;
    return c;
}

// Gives the caller back its state; the SET options of the nested run end with it.
void SessionPrivate::leaveScope(CallerScope &caller)
{
    dropTableVariables();
    dropTempTablesNotIn(caller.temps);
    vars = std::move(caller.vars);
    tableVariables = std::move(caller.tableVariables);
    current = caller.current;
    noCount = caller.noCount;
    xactAbort = caller.xactAbort;
    if (caller.options) {
        dateFirstValue = caller.dateFirst;
        dateFormatValue = caller.dateFormat;
        language = caller.language;
        scopeName = caller.scopeName;
        scopeIdentity = caller.scopeIdentity;
    }
    --procDepth;
}

void SessionPrivate::runTrigger(TriggerDefinition &t, int level, qint64 changes, int line)
{
    std::shared_ptr<CachedBatch> &body = t.compiled[level];
    if (!body)
        body = std::make_shared<CachedBatch>();
    if (procDepth >= 32)
        throw nestingError(line);
    const int callerReturn = procReturn;
    const TypeInfo *callerFunctionReturn = functionReturn;
    const std::shared_ptr<Batch> keep = t.batch;
    const QString name = t.name;
    CallerScope caller = enterScope(body, true);
    procReturn = 0;
    functionReturn = nullptr;
    xactAbort = true; // errors inside a trigger end the batch and its transaction
    scopeName = name;
    rowCount = changes;
    runningTriggers.insert(name.toLower());
    auto restore = [&] {
        leaveScope(caller);
        procReturn = callerReturn;
        functionReturn = callerFunctionReturn;
        runningTriggers.remove(name.toLower());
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

Flow SessionPrivate::execEnableTrigger(const Statement &s)
{
    const bool disable = s.option == QLatin1String("DISABLE");
    const TableInfo *t = catalog.findTable(s.target.last());
    const QString target = s.target.join(QLatin1Char('.'));
    if (!t || t->temp || t->view)
        throw objectNotFound(1088, 8, target, s.line);
    QVector<ObjectInfo> changed;
    for (const ObjectInfo &o : std::as_const(catalog.objects)) {
        if (o.kind != QLatin1String("TR") || o.parentTable.compare(t->name, Qt::CaseInsensitive) != 0)
            continue;
        if (s.name == QLatin1String("ALL") || o.name.compare(s.name, Qt::CaseInsensitive) == 0)
            changed.append(o);
    }
    if (changed.isEmpty())
        throw objectNotFound(1088, 8, s.name, s.line);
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

} // namespace tsql
