#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

// An OFFSET or FETCH count: a whole number not below `least`, else the server's error.
QString Impl::rowCount(const ExprP &e, int number, const QString &message, qint64 least)
{
    const CExpr n = convert(valueExpr(e, nullptr), TypeInfo::of(Type::BigInt), false, -1, e->line);
    if (n.isConst) {
        if (n.value.isNull() || n.value.toLongLong() < least)
            throw err(number, message, e->line);
        return n.sql;
    }
    return QStringLiteral("(CASE WHEN %1 >= %2 THEN %1 ELSE tsql_err(%3, 16, %4) END)")
        .arg(n.sql, QString::number(least), QString::number(number), Compiler::quote(message));
}

TableInfo &Impl::targetTable(const QStringList &name, int line)
{
    if (isCatalogViewName(name))
        throw err(259, QStringLiteral("Ad hoc updates to system catalogs are not allowed."), line);
    TableInfo *t = m_env.catalog->findTable(name.last());
    if (!t)
        throw missingTable(name, line);
    checkUpdatable(*t, line);
    return *t;
}

CompiledQuery Impl::insert(const Statement &s)
{
    TableInfo &t = targetTable(s.target, s.line);
    QVector<int> cols;
    const bool identityInsert = m_env.identityInsertTables.contains(t.name.toLower());
    if (s.columns.isEmpty()) {
        if (identityInsert && !s.defaultValues)
            throw err(8101,
                      QStringLiteral("An explicit value for the identity column in table '%1' can only be "
                                     "specified when a column list is used and IDENTITY_INSERT is ON.")
                          .arg(t.name),
                      s.line);
        for (int i = 0; i < t.columns.size(); ++i)
            if (!t.columns[i].identity)
                cols.append(i);
    } else {
        for (const QString &c : s.columns) {
            const int i = t.columnIndex(c);
            if (i < 0)
                throw err(207, QStringLiteral("Invalid column name '%1'.").arg(c), s.line);
            if (cols.contains(i))
                throw err(264,
                          QStringLiteral(
                              "The column name '%1' is specified more than once in the SET clause or "
                              "column list of an INSERT. A column cannot be assigned more than one "
                              "value in the same clause. Modify the clause to make sure that a column "
                              "is updated only once. If this statement updates or inserts columns "
                              "into a view, column aliasing can conceal the duplication in your code.")
                              .arg(c),
                          s.line);
            if (t.columns[i].identity && !identityInsert)
                throw err(
                    544,
                    QStringLiteral("Cannot insert explicit value for identity column in table '%1' when "
                                   "IDENTITY_INSERT is set to OFF.")
                        .arg(t.name),
                    s.line);
            cols.append(i);
        }
        const int identity = t.identityColumn();
        if (identityInsert && identity >= 0 && !cols.contains(identity))
            throw err(545,
                      QStringLiteral("Explicit value must be specified for identity column in table '%1' "
                                     "either when IDENTITY_INSERT is set to ON or when a replication user "
                                     "is inserting into a NOT FOR REPLICATION identity column.")
                          .arg(t.name),
                      s.line);
    }
    QStringList colSql;
    QVector<TypeInfo> types;
    for (int i : cols) {
        colSql << q(t.columns[i].name);
        types.append(t.columns[i].type);
    }
    CompiledQuery out;
    out.verb = QStringLiteral("INSERT");
    out.table = t.name;
    out.tempTable = t.temp;
    out.identity = t.identityColumn() >= 0;
    out.identityInsert = identityInsert;
    // An increment other than 1: the session hands out the values, one per row, through tsql_ident.
    QString identSql;
    if (out.identity) {
        const ColumnInfo &ic = t.columns[t.identityColumn()];
        out.identityIncrement = ic.increment;
        out.identitySeed = ic.seed;
        if (ic.increment != 1 && !identityInsert) {
            const qint64 hi = ic.type.type == Type::TinyInt    ? 255
                              : ic.type.type == Type::SmallInt ? 32767
                              : ic.type.type == Type::Int      ? INT32_MAX
                              : ic.type.isDecimal() && ic.type.precision < 19
                                  ? pow10(ic.type.precision) - 1
                                  : INT64_MAX;
            const qint64 lo = ic.type.type == Type::TinyInt ? 0 : -hi;
            identSql = QStringLiteral("tsql_ident('%1', %2, %3)")
                           .arg(ic.type.isDecimal() ? QStringLiteral("numeric") : typeName(ic.type.type).toLower())
                           .arg(lo)
                           .arg(hi);
            colSql.prepend(q(ic.name));
        }
    }
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) ").arg(t.sqlName(), colSql.join(QStringLiteral(", ")));
    if (s.defaultValues) {
        out.sql = identSql.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.sqlName())
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(t.sqlName(), colSql.first(), identSql);
        return out;
    }
    if (s.execSource) {
        // INSERT ... EXEC: the session inserts the procedure's rows itself
        out.sql = QStringLiteral("SELECT 1 WHERE 0");
        return out;
    }
    if (s.select) {
        CompiledQuery sub = selectQuery(*s.select, nullptr, &types);
        out.sql = identSql.isEmpty() ? head + sub.sql
                                     : head + QStringLiteral("SELECT %1, * FROM (%2)").arg(identSql, sub.sql);
        return out;
    }
    QStringList rows;
    Scope empty;
    for (const auto &row : s.values) {
        if (int(row.size()) != cols.size())
            throw err(
                row.size() > size_t(cols.size()) ? 110 : 109,
                row.size() > size_t(cols.size())
                    ? QStringLiteral(
                          "There are fewer columns in the INSERT statement than values specified in "
                          "the VALUES clause. The number of values in the VALUES clause must match "
                          "the number of columns specified in the INSERT statement.")
                    : QStringLiteral(
                          "There are more columns in the INSERT statement than values specified in "
                          "the VALUES clause. The number of values in the VALUES clause must match "
                          "the number of columns specified in the INSERT statement."),
                s.line, 15);
        QStringList vals;
        for (int k = 0; k < cols.size(); ++k) {
            const ColumnInfo &ci = t.columns[cols[k]];
            if (row[k]->kind == EK::Column && row[k]->star) {
                vals << (ci.defaultSql.isEmpty() ? QStringLiteral("NULL") : ci.defaultSql);
                continue;
            }
            CExpr v = valueExpr(row[k], &empty);
            vals << convert(v, ci.type, false, -1, s.line).sql;
        }
        if (!identSql.isEmpty())
            vals.prepend(identSql);
        rows << QLatin1Char('(') + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Defaults added by ALTER TABLE are not known to SQLite: supply them for omitted columns.
    QStringList extraCols, extraVals;
    for (int i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].defaultAdded && !cols.contains(i)) {
            extraCols << q(t.columns[i].name);
            extraVals << t.columns[i].defaultSql;
        }
    }
    if (!extraCols.isEmpty()) {
        for (QString &r : rows)
            r.insert(r.size() - 1, QStringLiteral(", ") + extraVals.join(QStringLiteral(", ")));
        colSql << extraCols;
        out.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                      .arg(t.sqlName(), colSql.join(QStringLiteral(", "))) +
                  rows.join(QStringLiteral(", "));
        return out;
    }
    out.sql = head + QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
    return out;
}

// Finds the FROM source an UPDATE/DELETE target denotes: the source exposed under that name (an
// alias, or a table without one), else the only aliased instance of that table. Empty when the
// table is not in the FROM clause; error 8154 when several aliased instances could be meant.
QString Impl::findTargetAlias(const std::vector<TableRefP> &from, const QString &target,
                              const TableInfo **table, int line)
{
    QVector<const TableRef *> refs;
    std::function<void(const TableRefP &)> walk = [&](const TableRefP &r) {
        if (!r)
            return;
        if (r->kind == TableRef::Join) {
            walk(r->left);
            walk(r->right);
        } else if (r->kind == TableRef::Table) {
            refs.append(r.get());
        }
    };
    for (const TableRefP &r : from)
        walk(r);
    for (const TableRef *r : refs) {
        const QString exposed = r->alias.isEmpty() ? r->name.last() : r->alias;
        if (exposed.compare(target, Qt::CaseInsensitive) == 0) {
            *table = m_env.catalog->findTable(r->name.last());
            return exposed;
        }
    }
    const TableRef *only = nullptr;
    int count = 0;
    for (const TableRef *r : refs) {
        if (r->name.last().compare(target, Qt::CaseInsensitive) == 0) {
            only = r;
            ++count;
        }
    }
    if (count > 1)
        throw err(8154, QStringLiteral("The table '%1' is ambiguous.").arg(target), line);
    if (only) {
        *table = m_env.catalog->findTable(only->name.last());
        return only->alias;
    }
    return QString();
}

void Impl::checkUpdatable(const TableInfo &t, int line)
{
    if (t.view)
        throw err(
            4405,
            QStringLiteral("View or function '%1' is not updatable because the modification affects "
                           "multiple base tables.")
                .arg(t.name),
            line);
}

void Impl::setTarget(CompiledQuery &out, const TableInfo &t, int line)
{
    checkUpdatable(t, line);
    out.table = t.name;
    out.tempTable = t.temp;
}

// The alias of the target among the FROM tables of an UPDATE or DELETE, empty when it is not there.
QString Impl::targetAlias(const Statement &s, const TableInfo **table)
{
    return s.from.empty() ? QString() : findTargetAlias(s.from, s.target.last(), table, s.line);
}

// The target table as a source of its own statement, named `sqlAlias` in the emitted SQL.
void Impl::addTargetSource(Scope &scope, const TableInfo &t, const QString &sqlAlias)
{
    scope.sources.append(tableSource(t, QString()));
    scope.sources.last().sqlAlias = sqlAlias;
}

CompiledQuery Impl::update(const Statement &s)
{
    CompiledQuery out;
    out.verb = QStringLiteral("UPDATE");
    const QString target = s.target.last();
    const TableInfo *table = nullptr;
    const QString alias = targetAlias(s, &table);
    Scope scope;
    QString fromSql;
    if (!alias.isEmpty()) {
        fromSql = fromClause(s.from, scope, s.line);
    } else {
        const TableInfo &t = targetTable(s.target, s.line);
        table = &t;
        if (!s.from.empty()) {
            // UPDATE T SET ... FROM U: T is not among the FROM tables
            fromSql = fromClause(s.from, scope, s.line);
            addTargetSource(scope, t, QStringLiteral("\"__upd\""));
        } else {
            addTargetSource(scope, t, t.sqlName());
        }
    }
    if (!table)
        throw missingTable(QStringList{target}, s.line);
    setTarget(out, *table, s.line);
    QStringList setCols, setVals;
    for (size_t i = 0; i < s.assignments.size(); ++i) {
        const ExprP &lhs = s.assignments[i].first;
        if (lhs->kind == EK::Variable)
            throw err(102, QStringLiteral("Incorrect syntax near '%1'.").arg(lhs->text), s.line, 15);
        // SET x.col: x must name the target (as written after UPDATE, or its instance in FROM)
        if (lhs->parts.size() >= 2) {
            const QString qualifier = lhs->parts[lhs->parts.size() - 2];
            if (qualifier.compare(target, Qt::CaseInsensitive) != 0 &&
                qualifier.compare(alias, Qt::CaseInsensitive) != 0 &&
                qualifier.compare(table->name, Qt::CaseInsensitive) != 0)
                throw err(4104,
                          QStringLiteral("The multi-part identifier \"%1\" could not be bound.")
                              .arg(lhs->parts.join(QLatin1Char('.'))),
                          s.line);
        }
        const int ci = table->columnIndex(lhs->parts.last());
        if (ci < 0)
            throw err(207, QStringLiteral("Invalid column name '%1'.").arg(lhs->parts.last()), s.line);
        const ColumnInfo &col = table->columns[ci];
        if (col.identity)
            throw err(8102, QStringLiteral("Cannot update identity column '%1'.").arg(col.name), s.line);
        const ExprP &rhs = s.assignments[i].second;
        QString val;
        if (rhs->kind == EK::Column && rhs->star) {
            val = col.defaultSql.isEmpty() ? QStringLiteral("NULL") : col.defaultSql;
        } else {
            ExprP value = rhs;
            const QString &op = s.assignOps[i];
            if (op != QLatin1String("=")) {
                auto bin = std::make_shared<Expr>();
                bin->kind = EK::Binary;
                bin->text = op.left(1);
                bin->line = rhs->line;
                bin->args = {lhs, rhs};
                value = bin;
            }
            val = convert(valueExpr(value, &scope), col.type, false, -1, s.line).sql;
        }
        setCols << q(col.name);
        setVals << val;
    }
    QString where = s.where ? boolExpr(s.where, &scope).sql : QString();
    if (fromSql.isEmpty()) {
        out.sql = QStringLiteral("UPDATE %1 SET ").arg(table->sqlName());
        QStringList sets;
        for (int i = 0; i < setCols.size(); ++i)
            sets << setCols[i] + QStringLiteral(" = ") + setVals[i];
        out.sql += sets.join(QStringLiteral(", "));
        QString cond = where;
        if (s.top) {
            const QString lim = convert(valueExpr(s.top, &scope), TypeInfo::of(Type::BigInt), false).sql;
            cond = QStringLiteral("rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                       .arg(table->sqlName(),
                            where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, lim);
        }
        if (!cond.isEmpty())
            out.sql += QStringLiteral(" WHERE ") + cond;
        return out;
    }
    // UPDATE ... FROM: the values come from the first matching row of the FROM clause.
    const QString rowidRef =
        alias.isEmpty() ? QStringLiteral("\"__upd\".rowid") : q(alias) + QStringLiteral(".rowid");
    QString inner = QStringLiteral(" FROM %1 WHERE %2 = %3.rowid%4")
                        .arg(fromSql, rowidRef, QStringLiteral("\"__tgt\""),
                             where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where));
    QString keys =
        QStringLiteral("SELECT %1 FROM %2%3")
            .arg(rowidRef, fromSql, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    if (alias.isEmpty()) {
        // the target itself is joined as "__upd": cross join it into FROM
        inner = QStringLiteral(" FROM %1, %2 AS \"__upd\" WHERE %3 = \"__tgt\".rowid%4")
                    .arg(fromSql, table->sqlName(), rowidRef,
                         where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where));
        keys = QStringLiteral("SELECT %1 FROM %2, %3 AS \"__upd\"%4")
                   .arg(rowidRef, fromSql, table->sqlName(),
                        where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    }
    if (s.top)
        keys += QStringLiteral(" LIMIT ") +
                convert(valueExpr(s.top, &scope), TypeInfo::of(Type::BigInt), false).sql;
    out.sql = QStringLiteral(
                  "UPDATE %1 AS \"__tgt\" SET (%2) = (SELECT %3%4 LIMIT 1) WHERE \"__tgt\".rowid IN (%5)")
                  .arg(table->sqlName(), setCols.join(QStringLiteral(", ")),
                       setVals.join(QStringLiteral(", ")), inner, keys);
    return out;
}

CompiledQuery Impl::remove(const Statement &s)
{
    CompiledQuery out;
    out.verb = QStringLiteral("DELETE");
    const QString target = s.target.last();
    const TableInfo *table = nullptr;
    const QString alias = targetAlias(s, &table);
    Scope scope;
    if (alias.isEmpty()) {
        const TableInfo &t = targetTable(s.target, s.line);
        table = &t;
        if (!s.from.empty()) {
            const QString fromSql = fromClause(s.from, scope, s.line);
            addTargetSource(scope, t, QStringLiteral("\"__del\""));
            const QString where = s.where ? boolExpr(s.where, &scope).sql : QString();
            out.sql =
                QStringLiteral(
                    "DELETE FROM %1 WHERE rowid IN (SELECT \"__del\".rowid FROM %2, %1 AS \"__del\"%3)")
                    .arg(t.sqlName(), fromSql,
                         where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        } else {
            addTargetSource(scope, t, t.sqlName());
            const QString where = s.where ? boolExpr(s.where, &scope).sql : QString();
            out.sql = QStringLiteral("DELETE FROM %1").arg(t.sqlName());
            if (s.top) {
                const QString lim =
                    convert(valueExpr(s.top, &scope), TypeInfo::of(Type::BigInt), false).sql;
                out.sql += QStringLiteral(" WHERE rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                               .arg(t.sqlName(),
                                    where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, lim);
            } else if (!where.isEmpty()) {
                out.sql += QStringLiteral(" WHERE ") + where;
            }
        }
    } else {
        const QString fromSql = fromClause(s.from, scope, s.line);
        const QString where = s.where ? boolExpr(s.where, &scope).sql : QString();
        out.sql = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT %2.rowid FROM %3%4)")
                      .arg(table->sqlName(), q(alias), fromSql,
                           where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    }
    setTarget(out, *table, s.line);
    return out;
}

} // namespace compilation
} // namespace tsql
