#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

Source Impl::tableSource(const TableInfo &t, const QString &alias)
{
    Source s;
    s.key = (alias.isEmpty() ? t.name : alias).toLower();
    s.sqlAlias = q(alias.isEmpty() ? t.name : alias);
    s.tableKey = t.name.toLower();
    s.columns = t.columns;
    for (const ColumnInfo &c : t.columns)
        s.sqlColumns << q(c.name);
    return s;
}

Error Impl::missingTable(const QStringList &name, int line)
{
    if (name.last().startsWith(QLatin1Char('@')))
        return err(1087, QStringLiteral("Must declare the table variable \"%1\".").arg(name.last()), line,
                   15);
    return err(208, QStringLiteral("Invalid object name '%1'.").arg(name.join(QLatin1Char('.'))), line);
}

const TableInfo &Impl::lookupTable(const QStringList &name, int line)
{
    const QString n = name.last();
    const TableInfo *t = m_env.catalog->findTable(n);
    if (!t)
        throw missingTable(name, line);
    return *t;
}

// Column i of a query used as a table, named "__c<i+1>" in its SQL.
void Impl::appendQueryColumn(Source &s, const CompiledQuery &sub, int i)
{
    ColumnInfo ci;
    ci.name = sub.names[i];
    ci.type = sub.types[i];
    ci.nullable = sub.nullable.value(i, true);
    s.columns.append(ci);
    s.sqlColumns << q(QStringLiteral("__c%1").arg(i + 1));
}

QString Impl::tableRef(const TableRefP &r, Scope &scope, int line)
{
    switch (r->kind) {
    case TableRef::Table: {
        if (r->name.size() == 1) {
            auto cte = m_ctes.find(r->name.last().toLower());
            if (cte != m_ctes.end()) {
                Source s = cte.value();
                s.key = (r->alias.isEmpty() ? r->name.last() : r->alias).toLower();
                s.sqlAlias = q(r->alias.isEmpty() ? r->name.last() : r->alias);
                scope.sources.append(s);
                return q(cte.key()) + QStringLiteral(" AS ") + s.sqlAlias;
            }
        }
        if (isCatalogViewName(r->name))
            return catalogViewRef(r, scope, line);
        const TableInfo &t = lookupTable(r->name, line);
        Source s = tableSource(t, r->alias);
        // inside a function expanded in place, the body's names must not hide the caller's columns
        // that its arguments use
        if (m_inlineOnly)
            s.sqlAlias =
                q(QStringLiteral("%1$%2").arg(r->alias.isEmpty() ? t.name : r->alias).arg(++m_hidden));
        for (const Source &other : scope.sources)
            if (other.key == s.key)
                throw err(1011,
                          QStringLiteral(
                              "The correlation name '%1' is specified multiple times in a FROM clause.")
                              .arg(r->alias.isEmpty() ? t.name : r->alias),
                          line, 15);
        scope.sources.append(s);
        return t.sqlName() + QStringLiteral(" AS ") + s.sqlAlias;
    }
    case TableRef::Derived: {
        checkNoOrderBy(*r->select, line);
        CompiledQuery sub = selectQuery(*r->select, nullptr, nullptr);
        Source s;
        s.key = r->alias.toLower();
        s.sqlAlias = q(r->alias);
        for (int i = 0; i < sub.names.size(); ++i) {
            if (sub.names[i].isEmpty())
                throw err(8155,
                          QStringLiteral("No column name was specified for column %1 of '%2'.")
                              .arg(i + 1)
                              .arg(r->alias),
                          line);
            appendQueryColumn(s, sub, i);
        }
        scope.sources.append(s);
        return QStringLiteral("(%1) AS %2").arg(sub.sql, s.sqlAlias);
    }
    case TableRef::Function: {
        auto f = userFunctionFor(r->name, true);
        if (!f)
            throw err(208,
                      QStringLiteral("Invalid object name '%1'.").arg(r->name.join(QLatin1Char('.'))),
                      line);
        const QString alias = r->alias.isEmpty() ? r->name.last() : r->alias;
        Source s;
        s.key = alias.toLower();
        s.sqlAlias = q(alias);
        QString from;
        if (f->returnVar.isEmpty()) {
            const QVector<CExpr> args = userFunctionArgs(*f, r->args, &scope, line);
            CompiledQuery sub =
                expanded(*f, args, [&] { return selectQuery(*f->select, nullptr, nullptr); });
            for (int i = 0; i < sub.names.size(); ++i) {
                appendQueryColumn(s, sub, i);
            }
            from = QStringLiteral("(%1) AS %2").arg(sub.sql, s.sqlAlias);
        } else {
            if (r->args.size() != f->params.size())
                userFunctionArgs(*f, r->args, &scope, line); // reports the count
            TableFunctionCall call;
            call.function = r->name.last().toLower();
            for (size_t k = 0; k < r->args.size(); ++k)
                call.args.push_back(argumentOrDefault(*f, r->args, k, line));
            call.table =
                QStringLiteral("__tvf$%1$%2").arg(call.function, QString::number(m_tableCalls.size()));
            m_tableCalls.append(call);
            for (const ColumnDef &cd : f->columnDefs) {
                ColumnInfo ci;
                ci.name = cd.name;
                ci.type = cd.type;
                ci.nullable = cd.nullable;
                s.columns.append(ci);
                s.sqlColumns << q(cd.name);
            }
            from = QStringLiteral("temp.%1 AS %2").arg(q(call.table), s.sqlAlias);
        }
        for (const Source &other : scope.sources)
            if (other.key == s.key)
                throw err(1011,
                          QStringLiteral(
                              "The correlation name '%1' is specified multiple times in a FROM clause.")
                              .arg(alias),
                          line, 15);
        scope.sources.append(s);
        return from;
    }
    case TableRef::Join: {
        const QString left = tableRef(r->left, scope, line);
        if (r->join == JoinKind::CrossApply || r->join == JoinKind::OuterApply)
            return QLatin1Char('(') + left + applied(r, scope, line) + QLatin1Char(')');
        const int firstRight = int(scope.sources.size());
        const QString right = tableRef(r->right, scope, line);
        if (r->join == JoinKind::Left || r->join == JoinKind::Full)
            for (int i = firstRight; i < scope.sources.size(); ++i)
                scope.sources[i].nullable = true;
        if (r->join == JoinKind::Right || r->join == JoinKind::Full)
            for (int i = 0; i < firstRight; ++i)
                scope.sources[i].nullable = true;
        QString kw;
        switch (r->join) {
        case JoinKind::Left:
            kw = QStringLiteral("LEFT JOIN");
            break;
        case JoinKind::Right:
            kw = QStringLiteral("RIGHT JOIN");
            break;
        case JoinKind::Full:
            kw = QStringLiteral("FULL JOIN");
            break;
        case JoinKind::Cross:
            kw = QStringLiteral("CROSS JOIN");
            break;
        default:
            kw = QStringLiteral("JOIN");
            break;
        }
        QString sql = QStringLiteral("%1 %2 %3").arg(left, kw, right);
        if (r->on)
            sql += QStringLiteral(" ON ") + boolExpr(r->on, &scope).sql;
        return QLatin1Char('(') + sql + QLatin1Char(')');
    }
    }
    return QString();
}

// sys.objects and friends: the catalog's rows as constants in the query.
QString Impl::catalogViewRef(const TableRefP &r, Scope &scope, int line)
{
    CatalogView v;
    catalogView(*m_env.catalog, r->name, m_env.databaseName, &v, line);
    const QString alias = r->alias.isEmpty() ? r->name.last() : r->alias;
    Source s;
    s.key = alias.toLower();
    s.sqlAlias = q(alias);
    s.columns = v.columns;
    QStringList names, firstRow;
    for (int i = 0; i < v.columns.size(); ++i) {
        s.columns[i].nullable = true;
        s.sqlColumns << q(QStringLiteral("__c%1").arg(i + 1));
        names << QStringLiteral("column%1 AS %2").arg(i + 1).arg(s.sqlColumns.last());
        firstRow << QStringLiteral("NULL AS ") + s.sqlColumns.last();
    }
    for (const Source &other : scope.sources)
        if (other.key == s.key)
            throw err(1011,
                      QStringLiteral("The correlation name '%1' is specified multiple times in a FROM clause.")
                          .arg(alias),
                      line, 15);
    scope.sources.append(s);
    if (v.rows.isEmpty())
        return QStringLiteral("(SELECT %1 WHERE 0) AS %2").arg(firstRow.join(QStringLiteral(", ")), s.sqlAlias);
    QStringList rows;
    for (const auto &row : v.rows) {
        QStringList cells;
        for (const QVariant &x : row)
            cells << sqlValue(x);
        rows << QLatin1Char('(') + cells.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("(SELECT %1 FROM (VALUES %2)) AS %3")
        .arg(names.join(QStringLiteral(", ")), rows.join(QStringLiteral(", ")), s.sqlAlias);
}

QString Impl::applied(const TableRefP &r, Scope &scope, int line)
{
    const bool outerApply = r->join == JoinKind::OuterApply;
    const TableRefP &right = r->right;
    CompiledQuery sub;
    QString alias = right->alias;
    if (right->kind == TableRef::Derived) {
        checkNoOrderBy(*right->select, line);
        sub = selectQuery(*right->select, &scope, nullptr);
    } else if (right->kind == TableRef::Function) {
        auto f = userFunctionFor(right->name, true);
        if (f && f->returnVar.isEmpty()) {
            const QVector<CExpr> args = userFunctionArgs(*f, right->args, &scope, line);
            sub = expanded(*f, args, [&] { return selectQuery(*f->select, nullptr, nullptr); });
            if (alias.isEmpty())
                alias = right->name.last();
        } else if (f) {
            throw unsupported(QStringLiteral("APPLY de função de tabela com várias instruções"), line);
        } else {
            throw err(208,
                      QStringLiteral("Invalid object name '%1'.").arg(right->name.join(QLatin1Char('.'))),
                      line);
        }
    } else {
        // a table or a join: nothing to correlate, an ordinary join
        const QString other = tableRef(right, scope, line);
        return (outerApply ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" CROSS JOIN ")) + other +
               (outerApply ? QStringLiteral(" ON 1") : QString());
    }
    const QString j = q(QStringLiteral("__apply%1").arg(++m_applied));
    Source src;
    src.key = alias.toLower();
    src.sqlAlias = j;
    src.expressions = true;
    src.nullable = outerApply;
    QStringList packed;
    for (int i = 0; i < sub.names.size(); ++i) {
        if (sub.names[i].isEmpty())
            throw err(8155,
                      QStringLiteral("No column name was specified for column %1 of '%2'.")
                          .arg(i + 1)
                          .arg(alias),
                      line);
        const TypeInfo &t = sub.types[i];
        if (t.isBinary())
            throw unsupported(QStringLiteral("APPLY com coluna binária ('%1')").arg(sub.names[i]), line);
        const QString col = q(QStringLiteral("__c%1").arg(i + 1));
        const QString value = QStringLiteral("json_extract(%1.value, '$[%2]')").arg(j).arg(i);
        // floats go as text, which keeps all their digits
        packed << (t.isFloat()
                       ? QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE printf('%!.17g', %1) END")
                             .arg(col)
                       : col);
        src.sqlColumns << (t.isFloat() ? QStringLiteral("CAST(%1 AS REAL)").arg(value) : value);
        ColumnInfo ci;
        ci.name = sub.names[i];
        ci.type = t;
        ci.nullable = true;
        src.columns.append(ci);
    }
    for (const Source &other : scope.sources)
        if (other.key == src.key)
            throw err(
                1011,
                QStringLiteral("The correlation name '%1' is specified multiple times in a FROM clause.")
                    .arg(alias),
                line, 15);
    scope.sources.append(src);
    const QString rows = QStringLiteral("(SELECT json_group_array(json_array(%1)) FROM (%2))")
                             .arg(packed.join(QStringLiteral(", ")), sub.sql);
    return (outerApply ? QStringLiteral(" LEFT JOIN json_each(%1) AS %2 ON 1")
                       : QStringLiteral(" JOIN json_each(%1) AS %2"))
        .arg(rows, j);
}

QString Impl::fromClause(const std::vector<TableRefP> &from, Scope &scope, int line)
{
    QStringList parts;
    for (const TableRefP &r : from)
        parts << tableRef(r, scope, line);
    return parts.join(QStringLiteral(", "));
}

Impl::Core Impl::core(const Select &s, Scope *outer, bool existsOnly)
{
    Core c;
    c.scope = std::make_unique<Scope>();
    c.scope->outer = outer;
    Scope &scope = *c.scope;
    QString from;
    if (!s.from.empty())
        from = fromClause(s.from, scope, s.line);
    for (const SelectItem &it : s.items) {
        if (it.expr->kind == EK::Star) {
            if (existsOnly) {
                c.items.append(make(QStringLiteral("1"), TypeInfo::of(Type::Int)));
                c.names << QString();
                c.assignVars << QString();
                c.assignOps << QString();
                continue;
            }
            bool any = false;
            const QString qual = it.expr->parts.isEmpty() ? QString() : it.expr->parts.last().toLower();
            for (const Source &src : scope.sources) {
                if (!qual.isEmpty() && src.key != qual)
                    continue;
                any = true;
                for (const ColumnInfo &ci : src.columns) {
                    if (ci.hidden)
                        continue;
                    CExpr x;
                    x.sql = src.columnSql(int(&ci - src.columns.data()));
                    x.type = ci.type;
                    x.nullable = ci.nullable || src.nullable;
                    x.isColumn = true;
                    c.items.append(x);
                    c.names << ci.name;
                    c.assignVars << QString();
                    c.assignOps << QString();
                }
            }
            if (!any) {
                if (qual.isEmpty())
                    throw err(263, QStringLiteral("Must specify table to select from."), s.line, 15);
                throw err(4104,
                          QStringLiteral("The multi-part identifier \"%1\" could not be bound.")
                              .arg(it.expr->parts.join(QLatin1Char('.'))),
                          s.line);
            }
            continue;
        }
        CExpr x;
        if (!it.assignVar.isEmpty() && it.assignOp != QLatin1String("=")) {
            auto bin = std::make_shared<Expr>();
            bin->kind = EK::Binary;
            bin->text = it.assignOp.left(1);
            auto var = std::make_shared<Expr>();
            var->kind = EK::Variable;
            var->text = it.assignVar;
            var->line = it.expr->line;
            bin->args = {var, it.expr};
            bin->line = it.expr->line;
            x = valueExpr(bin, &scope);
        } else {
            x = valueExpr(it.expr, &scope);
        }
        c.items.append(x);
        QString name = it.alias;
        if (name.isEmpty() && it.expr->kind == EK::Column)
            name = it.expr->parts.last();
        c.names << name;
        c.assignVars << it.assignVar;
        c.assignOps << it.assignOp;
        if (!it.alias.isEmpty())
            scope.aliases.insert(it.alias.toLower(), int(c.items.size() - 1));
    }
    bool anyAssign = false, anyPlain = false;
    for (const QString &v : c.assignVars)
        (v.isEmpty() ? anyPlain : anyAssign) = true;
    if (anyAssign && anyPlain)
        throw err(
            141,
            QStringLiteral("A SELECT statement that assigns a value to a variable must not be combined "
                           "with data-retrieval operations."),
            s.line, 15);
    QString rest;
    if (!from.isEmpty())
        rest += QStringLiteral(" FROM ") + from;
    if (s.where)
        rest += QStringLiteral(" WHERE ") + boolExpr(s.where, &scope).sql;
    if (!s.groupBy.empty()) {
        QStringList g;
        for (const ExprP &x : s.groupBy) {
            CExpr gx = operand(x, &scope);
            g << (gx.type.isString() ? collate(gx.sql, gx.collation) : gx.sql);
        }
        rest += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (s.having)
        rest += QStringLiteral(" HAVING ") + boolExpr(s.having, &scope).sql;
    checkGrouping(s, scope);
    c.rest = rest;
    if (s.distinct)
        c.distinct = QStringLiteral("DISTINCT ");
    if (s.top) {
        CExpr t = valueExpr(s.top, &scope);
        if (s.topPercent)
            throw err(102, QStringLiteral("Incorrect syntax near 'PERCENT'."), s.line, 15);
        c.topCount = convert(t, TypeInfo::of(Type::BigInt), false, -1, s.line).sql;
        c.top = QStringLiteral(" LIMIT ") + c.topCount;
        if (s.withTies && s.distinct)
            throw unsupported(QStringLiteral("TOP WITH TIES com DISTINCT"), s.line);
    }
    return c;
}

bool Impl::isAggregateName(const QString &n)
{
    return n == QLatin1String("COUNT") || n == QLatin1String("COUNT_BIG") || n == QLatin1String("SUM") ||
           n == QLatin1String("AVG") || n == QLatin1String("MIN") || n == QLatin1String("MAX");
}

bool Impl::containsAggregate(const ExprP &e)
{
    if (!e)
        return false;
    if (e->kind == EK::Over || e->kind == EK::Subquery || e->kind == EK::Exists)
        return false;
    if (e->kind == EK::Func && e->parts.size() == 1 && isAggregateName(e->text))
        return true;
    for (const ExprP &a : e->args)
        if (containsAggregate(a))
            return true;
    return false;
}

// Outside aggregates, a grouped query may only use what it groups by.
void Impl::checkGrouping(const Select &s, Scope &scope)
{
    bool grouped = !s.groupBy.empty() || s.having;
    for (const SelectItem &it : s.items)
        grouped = grouped || containsAggregate(it.expr);
    if (!grouped)
        return;
    QSet<QString> groupSql;
    for (const ExprP &x : s.groupBy)
        groupSql.insert(operand(x, &scope).sql);
    Scope local;
    local.sources = scope.sources;
    std::function<void(const ExprP &)> check = [&](const ExprP &e) {
        if (!e)
            return;
        switch (e->kind) {
        case EK::Over:
        case EK::Subquery:
        case EK::Exists:
        case EK::Null:
        case EK::Integer:
        case EK::Number:
        case EK::Float:
        case EK::Bytes:
        case EK::String:
        case EK::Variable:
        case EK::SysVar:
        case EK::Param:
            return;
        case EK::Star:
            throw err(
                8120,
                QStringLiteral("Column '%1' is invalid in the select list because it is not contained in "
                               "either an aggregate function or the GROUP BY clause.")
                    .arg(scope.sources.isEmpty() || scope.sources[0].columns.isEmpty()
                             ? QStringLiteral("*")
                             : scope.sources[0].key + QLatin1Char('.') +
                                   scope.sources[0].columns[0].name),
                e->line);
        case EK::Func:
            if (e->parts.size() == 1 && isAggregateName(e->text))
                return;
            break;
        case EK::Column: {
            if (e->star)
                return;
            CExpr c;
            try {
                c = column(*e, &local);
            } catch (const Error &) {
                return; // an outer reference or a pseudo-column
            }
            if (!groupSql.contains(c.sql)) {
                QString owner = e->parts.size() > 1 ? e->parts[e->parts.size() - 2] : QString();
                if (owner.isEmpty())
                    for (const Source &src : scope.sources)
                        for (const ColumnInfo &ci : src.columns)
                            if (ci.name.compare(e->text, Qt::CaseInsensitive) == 0 && owner.isEmpty())
                                owner = src.sqlAlias.mid(src.sqlAlias.lastIndexOf(QLatin1Char('.')) + 1)
                                            .remove(QLatin1Char('"'));
                throw err(
                    8120,
                    QStringLiteral("Column '%1.%2' is invalid in the select list because it is not "
                                   "contained in either an aggregate function or the GROUP BY clause.")
                        .arg(owner, e->text),
                    e->line);
            }
            return;
        }
        default:
            break;
        }
        if (e->kind != EK::Case && e->kind != EK::Cast) {
            // the whole expression may be grouped on
            try {
                if (groupSql.contains(valueExpr(e, &scope).sql))
                    return;
            } catch (const Error &) {
            }
        }
        for (const ExprP &a : e->args)
            check(a);
    };
    for (const SelectItem &it : s.items)
        check(it.expr);
}

QString Impl::emitCore(Core &c, const QVector<TypeInfo> &types, bool named)
{
    QStringList items;
    for (int i = 0; i < c.items.size(); ++i) {
        CExpr x = c.items[i];
        if (!types.isEmpty() && !(types[i] == x.type) && !types[i].isNull())
            x = convert(x, types[i], false);
        QString sql = x.sql;
        if (named)
            sql += QStringLiteral(" AS ") + q(QStringLiteral("__c%1").arg(i + 1));
        items << sql;
    }
    return QStringLiteral("SELECT %1%2%3").arg(c.distinct, items.join(QStringLiteral(", ")), c.rest);
}

void Impl::checkNoOrderBy(const Select &s, int line)
{
    if (!s.orderBy.empty() && !s.top && !s.offset)
        throw err(
            1033,
            QStringLiteral("The ORDER BY clause is invalid in views, inline functions, derived tables, "
                           "subqueries, and common table expressions, unless TOP, OFFSET or FOR XML is "
                           "also specified."),
            line, 15);
}

// WITH ... : each expression becomes a named SQLite CTE usable as a table by what follows.
QString Impl::commonTableExpressions(const Select &s)
{
    QStringList parts;
    bool recursive = false;
    for (const Select::Cte &c : s.ctes) {
        const QString key = c.name.toLower();
        // The anchor (first member) gives the columns, so that a recursive member can refer to them.
        Select anchor = *c.select;
        anchor.setOps.clear();
        anchor.orderBy.clear();
        CompiledQuery first = selectQuery(anchor, nullptr, nullptr);
        Source src;
        for (int i = 0; i < first.names.size(); ++i) {
            ColumnInfo ci;
            ci.name = i < c.columns.size() ? c.columns[i] : first.names[i];
            if (ci.name.isEmpty())
                throw err(8155,
                          QStringLiteral("No column name was specified for column %1 of '%2'.")
                              .arg(i + 1)
                              .arg(c.name),
                          s.line);
            ci.type = first.types[i];
            src.columns.append(ci);
            src.sqlColumns << q(QStringLiteral("__c%1").arg(i + 1));
        }
        m_ctes.insert(key, src);
        CompiledQuery whole = selectQuery(*c.select, nullptr, nullptr);
        if (whole.sql.contains(q(key)))
            recursive = true;
        parts << QStringLiteral("%1 AS (%2)").arg(q(key), whole.sql);
    }
    return QStringLiteral("WITH %1%2 ")
        .arg(recursive ? QStringLiteral("RECURSIVE ") : QString(), parts.join(QStringLiteral(", ")));
}

CompiledQuery Impl::selectQuery(const Select &s, Scope *outer, const QVector<TypeInfo> *targetTypes,
                                bool existsOnly)
{
    if (!s.ctes.empty()) {
        const QString with = commonTableExpressions(s);
        Select body = s;
        body.ctes.clear();
        CompiledQuery out = selectQuery(body, outer, targetTypes, existsOnly);
        out.sql = with + out.sql;
        return out;
    }
    std::vector<Core> cores;
    cores.push_back(core(s, outer, existsOnly));
    for (const Select::SetOp &op : s.setOps) {
        cores.push_back(core(*op.select, outer, existsOnly));
        if (!op.select->orderBy.empty())
            throw err(156, QStringLiteral("Incorrect syntax near the keyword 'ORDER'."), op.select->line,
                      15);
    }
    const int n = int(cores[0].items.size());
    for (const Core &c : cores)
        if (c.items.size() != n)
            throw err(
                205,
                QStringLiteral("All queries combined using a UNION, INTERSECT or EXCEPT operator must "
                               "have an equal number of expressions in their target lists."),
                s.line);
    if (targetTypes && targetTypes->size() != n)
        throw err(120,
                  QStringLiteral(
                      "The select list for the INSERT statement contains %1 items than the insert list. "
                      "The number of SELECT values must match the number of INSERT columns.")
                      .arg(n < targetTypes->size() ? QStringLiteral("fewer") : QStringLiteral("more")),
                  s.line, 15);
    QVector<TypeInfo> types;
    QVector<bool> nullable;
    for (int i = 0; i < n; ++i) {
        TypeInfo t;
        bool nul = false;
        for (const Core &c : cores) {
            t = commonType(t, c.items[i].type);
            nul = nul || c.items[i].nullable;
        }
        if (targetTypes)
            t = (*targetTypes)[i];
        if (t.isNull() && !targetTypes)
            t = TypeInfo::of(Type::Int);
        types.append(t);
        nullable.append(nul);
    }
    QVector<TypeInfo> conv = types;
    if (!targetTypes && cores.size() == 1) {
        // Keep each item's own type.
        conv.clear();
        types.clear();
        for (const CExpr &x : cores[0].items)
            types.append(x.type.isNull() ? TypeInfo::of(Type::Int) : x.type);
    }
    QString sql;
    for (size_t k = 0; k < cores.size(); ++k) {
        Core &c = cores[k];
        QString part = emitCore(c, conv, true);
        if (!c.top.isEmpty() && cores.size() > 1)
            part = QStringLiteral("SELECT * FROM (%1%2)").arg(part, c.top);
        if (k > 0)
            sql += QLatin1Char(' ') + s.setOps[k - 1].op + QLatin1Char(' ');
        sql += part;
    }
    // ORDER BY
    QStringList windowOrder; // the same order over the items' own expressions (TOP WITH TIES)
    if (s.withTies && s.orderBy.empty())
        throw err(
            1062,
            QStringLiteral("The TOP N WITH TIES clause is not allowed without a corresponding ORDER BY "
                           "clause."),
            s.line, 15);
    if (s.withTies && cores.size() > 1)
        throw unsupported(QStringLiteral("TOP WITH TIES com UNION, EXCEPT ou INTERSECT"), s.line);
    if (!s.orderBy.empty()) {
        QStringList order;
        for (const OrderItem &o : s.orderBy) {
            QString item;
            TypeInfo t;
            const Expr &oe = *o.expr;
            int ordinal = -1;
            if (oe.kind == EK::Integer) {
                ordinal = oe.text.toInt() - 1;
                if (ordinal < 0 || ordinal >= n)
                    throw err(
                        108,
                        QStringLiteral("The ORDER BY position number %1 is out of range of the number of "
                                       "items in the select list.")
                            .arg(oe.text),
                        oe.line, 15);
            } else if (oe.kind == EK::Column && oe.parts.size() == 1) {
                const QString key = oe.text.toLower();
                auto it = cores[0].scope->aliases.find(key);
                if (it != cores[0].scope->aliases.end())
                    ordinal = it.value();
                else if (cores.size() > 1) {
                    for (int i = 0; i < n; ++i)
                        if (cores[0].names[i].compare(oe.text, Qt::CaseInsensitive) == 0)
                            ordinal = i;
                }
            }
            QString own;
            if (ordinal >= 0) {
                item = q(QStringLiteral("__c%1").arg(ordinal + 1));
                own = cores[0].items[ordinal].sql;
                t = types[ordinal];
            } else {
                if (cores.size() > 1)
                    throw err(
                        104,
                        QStringLiteral("ORDER BY items must appear in the select list if the statement "
                                       "contains a UNION, INTERSECT or EXCEPT operator."),
                        oe.line, 15);
                CExpr x = operand(o.expr, cores[0].scope.get());
                item = x.sql;
                own = x.sql;
                t = x.type;
            }
            if (!oe.collation.isEmpty() && !t.isString())
                throw err(447,
                          QStringLiteral("Expression type %1 is invalid for COLLATE clause.")
                              .arg(typeName(t.type).toLower()),
                          oe.line);
            if (t.isString()) {
                item = collate(item, oe.collation);
                own = collate(own, oe.collation);
            }
            order << item + (o.desc ? QStringLiteral(" DESC") : QString());
            windowOrder << own + (o.desc ? QStringLiteral(" DESC") : QString());
        }
        if (s.withTies) {
            // the rows ranked within the first n, ties included, in the same order
            Core &c = cores[0];
            c.items.append(make(
                QStringLiteral("rank() OVER (ORDER BY %1)").arg(windowOrder.join(QStringLiteral(", "))),
                TypeInfo::of(Type::BigInt)));
            QVector<TypeInfo> withRank = conv;
            if (!withRank.isEmpty())
                withRank.append(TypeInfo::of(Type::BigInt));
            QStringList names;
            for (int i = 1; i <= n; ++i)
                names << q(QStringLiteral("__c%1").arg(i));
            const QString rank = q(QStringLiteral("__c%1").arg(n + 1));
            sql =
                QStringLiteral("SELECT %1 FROM (%2) WHERE %3 <= %4 ORDER BY %3")
                    .arg(names.join(QStringLiteral(", ")), emitCore(c, withRank, true), rank, c.topCount);
            c.top.clear();
        } else {
            sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        }
    }
    if (s.offset) {
        if (!cores[0].top.isEmpty())
            throw err(10741,
                      QStringLiteral("A TOP can not be used in the same query or sub-query as a OFFSET."),
                      s.line, 15);
        const QString offset =
            rowCount(s.offset, 10742,
                     QStringLiteral("The offset specified in a OFFSET clause may not be negative."), 0);
        const QString fetch =
            s.fetch ? rowCount(s.fetch, 10744,
                               QStringLiteral(
                                   "The number of rows provided for a FETCH clause must be greater then "
                                   "zero."),
                               1)
                    : QStringLiteral("-1");
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(fetch, offset);
    }
    if (cores.size() == 1 && !cores[0].top.isEmpty())
        sql += cores[0].top;
    CompiledQuery out;
    out.sql = sql;
    out.names = cores[0].names.toVector();
    out.types = types;
    out.nullable = nullable;
    out.assignVars = cores[0].assignVars.toVector();
    out.assignOps = cores[0].assignOps.toVector();
    return out;
}

} // namespace compilation
} // namespace tsql
