#include "tsql/SessionInternal.h"

namespace tsql {

Flow SessionPrivate::execDml(const Statement &s)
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
void SessionPrivate::noteModifiedRows(const TableInfo &table, const QString &key, qint64 n)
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

void SessionPrivate::refreshStatistics()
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
void SessionPrivate::firstStatistics()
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
qint64 SessionPrivate::statisticsRows(const QString &table)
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
TableInfo SessionPrivate::outputTable(const TableInfo &table, bool inserted, int level)
{
    return capturedRows(table, inserted, level, true);
}

// OUTPUT: its rows as a result set (stored in *rows) or inserted INTO its target.
void SessionPrivate::runOutput(const TableInfo &table, const Statement &s, Compiled *shape,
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

// INSERT ... EXEC: the rows of the procedure's result sets go into the target, one by one.
qint64 SessionPrivate::insertExec(const Statement &s)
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

} // namespace tsql
