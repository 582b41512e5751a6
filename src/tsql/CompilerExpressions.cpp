#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

// A subquery used as a value or after IN gives one column.
void Impl::checkSingleColumn(const CompiledQuery &sub, int line)
{
    if (sub.types.size() != 1)
        throw err(116,
                  QStringLiteral("Only one expression can be specified in the select list when the subquery "
                                 "is not introduced with EXISTS."),
                  line);
}

CExpr Impl::boolExpr(const ExprP &e, Scope *scope)
{
    CExpr c = expr(e, scope);
    requireBool(c, *e);
    return c;
}

CExpr Impl::valueExpr(const ExprP &e, Scope *scope)
{
    CExpr c = expr(e, scope);
    requireValue(c, *e);
    return c;
}

CExpr Impl::column(const Expr &e, Scope *scope)
{
    const QString name = e.parts.last();
    const QString lname = name.toLower();
    QString qual;
    if (e.parts.size() >= 2)
        qual = e.parts[e.parts.size() - 2].toLower();
    for (Scope *s = scope; s; s = s->outer) {
        const Source *found = nullptr;
        int foundIndex = -1;
        for (const Source &src : s->sources) {
            if (!qual.isEmpty() && src.key != qual)
                continue;
            for (int i = 0; i < src.columns.size(); ++i) {
                if (src.columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    if (found && qual.isEmpty())
                        throw err(209, QStringLiteral("Ambiguous column name '%1'.").arg(name), e.line);
                    found = &src;
                    foundIndex = i;
                    break;
                }
            }
        }
        if (found) {
            CExpr c;
            const ColumnInfo &ci = found->columns[foundIndex];
            c.sql = found->columnSql(foundIndex);
            c.type = ci.type;
            c.nullable = ci.nullable || found->nullable;
            c.isColumn = true;
            return c;
        }
        if (!qual.isEmpty()) {
            bool qualExists = false;
            for (const Source &src : s->sources)
                if (src.key == qual)
                    qualExists = true;
            if (qualExists)
                throw err(207, QStringLiteral("Invalid column name '%1'.").arg(name), e.line);
        }
    }
    if (e.parts.size() == 1) {
        const QString up = name.toUpper();
        if (up == QLatin1String("CURRENT_TIMESTAMP")) {
            CExpr c;
            c.sql = QStringLiteral("tsql_getdate()");
            c.type = TypeInfo::of(Type::DateTime);
            c.nullable = false;
            return c;
        }
    }
    if (!qual.isEmpty())
        throw err(4104,
                  QStringLiteral("The multi-part identifier \"%1\" could not be bound.")
                      .arg(e.parts.join(QLatin1Char('.'))),
                  e.line);
    Q_UNUSED(lname);
    throw err(207, QStringLiteral("Invalid column name '%1'.").arg(name), e.line);
}

CExpr Impl::variable(const QString &name, int line)
{
    const QString key = name.toLower();
    auto inl = m_inline.find(key);
    if (inl != m_inline.end())
        return inl.value();
    auto it = m_env.variables.find(key);
    if (m_inlineOnly || it == m_env.variables.end())
        throw err(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name), line, 15);
    CExpr c;
    c.type = it.value();
    Binding b;
    b.kind = Binding::Variable;
    b.name = key;
    c.sql = bind(b);
    return c;
}

CExpr Impl::sysVar(const Expr &e)
{
    const QString n = e.text.toUpper();
    TypeInfo t;
    if (n == QLatin1String("@@ROWCOUNT") || n == QLatin1String("@@TRANCOUNT") ||
        n == QLatin1String("@@ERROR") || n == QLatin1String("@@FETCH_STATUS") ||
        n == QLatin1String("@@DATEFIRST") || n == QLatin1String("@@NESTLEVEL"))
        t = TypeInfo::of(Type::Int);
    else if (n == QLatin1String("@@SPID"))
        t = TypeInfo::of(Type::SmallInt);
    else if (n == QLatin1String("@@IDENTITY"))
        t = TypeInfo::decimal(18, 0);
    else if (n == QLatin1String("@@VERSION") || n == QLatin1String("@@SERVERNAME") ||
             n == QLatin1String("@@LANGUAGE") || n == QLatin1String("@@SERVICENAME"))
        t = TypeInfo::of(Type::NVarChar, 300);
    else
        throw err(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.text), e.line,
                  15);
    CExpr c;
    c.type = t;
    Binding b;
    b.kind = Binding::Variable;
    b.name = n.toLower();
    c.sql = bind(b);
    c.nullable = n == QLatin1String("@@IDENTITY");
    return c;
}

QString Impl::collate(const QString &sql, const QString &collation)
{
    return sql + QStringLiteral(" COLLATE TSQL") +
           (collation.isEmpty() ? QString() : QLatin1Char('_') + collation);
}

int Impl::collationMode(const QString &collation)
{
    return collation == QLatin1String("CS_AS") ? 1 : collation == QLatin1String("CI_AI") ? 2 : 0;
}

CExpr Impl::operand(const ExprP &e, Scope *scope)
{
    if (e->collation.isEmpty())
        return valueExpr(e, scope);
    m_collationOk = e.get();
    CExpr c = valueExpr(e, scope);
    m_collationOk = nullptr;
    if (!c.type.isString())
        throw err(447,
                  QStringLiteral("Expression type %1 is invalid for COLLATE clause.")
                      .arg(typeName(c.type.type).toLower()),
                  e->line);
    c.collation = e->collation;
    return c;
}

QString Impl::collationOf(const CExpr &a, const CExpr &b, int line)
{
    if (!a.collation.isEmpty() && !b.collation.isEmpty() && a.collation != b.collation)
        throw err(468,
                  QStringLiteral("Cannot resolve the collation conflict between \"Latin1_General_%1\" and "
                                 "\"Latin1_General_%2\".")
                      .arg(a.collation, b.collation),
                  line);
    return a.collation.isEmpty() ? b.collation : a.collation;
}

CExpr Impl::expr(const ExprP &ep, Scope *scope)
{
    const Expr &e = *ep;
    if (!e.collation.isEmpty() && m_collationOk != &e)
        throw unsupported(QStringLiteral("COLLATE fora de comparações, LIKE, IN, BETWEEN, REPLACE, ORDER BY e "
                                         "GROUP BY"),
                          e.line);
    m_collationOk = nullptr;
    switch (e.kind) {
    case EK::Null: {
        CExpr c = constant(QVariant(), TypeInfo());
        return c;
    }
    case EK::Integer: {
        bool ok = false;
        const qint64 v = e.text.toLongLong(&ok);
        if (!ok) {
            bool dok = false;
            Decimal d = Decimal::fromString(e.text, &dok);
            if (!dok)
                throw err(8115,
                          QStringLiteral(
                              "Arithmetic overflow error converting expression to data type numeric."),
                          e.line);
            return constant(qlonglong(d.units), TypeInfo::decimal(18, 0));
        }
        if (v > INT32_MAX || v < INT32_MIN) {
            const int digits = int(QString::number(v < 0 ? -v : v).size());
            return constant(qlonglong(v), TypeInfo::decimal(std::min(18, digits), 0));
        }
        return constant(qlonglong(v), TypeInfo::of(Type::Int));
    }
    case EK::Number: {
        bool ok = false;
        Decimal d = Decimal::fromString(e.text, &ok);
        if (!ok)
            throw err(
                8115,
                QStringLiteral("Arithmetic overflow error converting expression to data type numeric."),
                e.line);
        QString digits = e.text;
        digits.remove(QLatin1Char('-')).remove(QLatin1Char('+')).remove(QLatin1Char('.'));
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        const int p = std::max<int>(int(digits.size()), d.scale);
        return constant(qlonglong(d.units), TypeInfo::decimal(std::max(1, std::min(p, 18)), d.scale));
    }
    case EK::Float:
        return constant(e.text.toDouble(), TypeInfo::of(Type::Float));
    case EK::Bytes: {
        // an odd count of digits reads as if led by a zero
        const QByteArray hex = (e.text.size() % 2 ? QStringLiteral("0") + e.text : e.text).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        return constant(bytes, TypeInfo::of(Type::VarBinary, std::max<int>(1, int(bytes.size()))));
    }
    case EK::String: {
        const int n = std::max<int>(1, int(e.text.size()));
        return constant(e.text, TypeInfo::of(e.unicode ? Type::NVarChar : Type::VarChar, n));
    }
    case EK::Column:
        if (e.star)
            throw err(102, QStringLiteral("Incorrect syntax near the keyword 'DEFAULT'."), e.line, 15);
        return column(e, scope);
    case EK::Star:
        throw err(102, QStringLiteral("Incorrect syntax near '*'."), e.line, 15);
    case EK::Variable:
        return variable(e.text, e.line);
    case EK::SysVar:
        return sysVar(e);
    case EK::Param: {
        CExpr c;
        c.type = e.param < m_env.paramTypes.size() ? m_env.paramTypes[e.param]
                                                   : TypeInfo::of(Type::NVarChar, 4000);
        if (c.type.isNull())
            c.type = TypeInfo();
        Binding b;
        b.kind = Binding::Param;
        b.index = e.param;
        c.sql = bind(b);
        return c;
    }
    case EK::Unary: {
        if (e.text == QLatin1String("NOT")) {
            CExpr a = boolExpr(e.args[0], scope);
            a.sql = QStringLiteral("(NOT %1)").arg(a.sql);
            return a;
        }
        CExpr a = valueExpr(e.args[0], scope);
        if (e.text == QLatin1String("-")) {
            if (!a.type.isNumeric() && !a.type.isNull())
                throw err(8117,
                          QStringLiteral("Operand data type %1 is invalid for minus operator.")
                              .arg(typeName(a.type.type).toLower()),
                          e.line);
            if (a.isConst && !a.value.isNull()) {
                if (a.type.isFloat())
                    return constant(-a.value.toDouble(), a.type);
                return constant(qlonglong(-a.value.toLongLong()), a.type);
            }
            a.sql = QStringLiteral("(-%1)").arg(a.sql);
            a.isConst = false;
            return a;
        }
        a.sql = QStringLiteral("(~%1)").arg(a.sql);
        a.isConst = false;
        return a;
    }
    case EK::Binary: {
        if (e.text == QLatin1String("AND") || e.text == QLatin1String("OR")) {
            CExpr a = boolExpr(e.args[0], scope);
            CExpr b = boolExpr(e.args[1], scope);
            CExpr c;
            c.isBool = true;
            c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, e.text, b.sql);
            return c;
        }
        const bool compares = e.text == QLatin1String("=") || e.text == QLatin1String("<>") ||
                              e.text == QLatin1String("<") || e.text == QLatin1String(">") ||
                              e.text == QLatin1String("<=") || e.text == QLatin1String(">=");
        CExpr a = compares ? operand(e.args[0], scope) : valueExpr(e.args[0], scope);
        CExpr b = compares ? operand(e.args[1], scope) : valueExpr(e.args[1], scope);
        if (compares)
            return comparison(e.text, a, b, e.line);
        CExpr r = arithmetic(e.text, a, b, e.line);
        r.isAggregate = a.isAggregate || b.isAggregate;
        return r;
    }
    case EK::Case:
        return caseExpr(e, scope);
    case EK::Cast: {
        CExpr a = valueExpr(e.args[0], scope);
        int style = -1;
        if (e.args.size() > 1) {
            CExpr st = valueExpr(e.args[1], scope);
            if (!st.isConst)
                throw err(102, QStringLiteral("Incorrect syntax near 'CONVERT'."), e.line, 15);
            style = int(st.value.toLongLong());
        }
        TypeInfo to = e.type;
        if ((to.isString() || to.isBinary()) && to.size == 0)
            to.size = 30;
        if (to.isDecimal() && to.precision == 0)
            to.precision = 18;
        if (to.isDecimal() && to.precision > 18) {
            to.precision = 18;
        }
        CExpr r = e.text.startsWith(QLatin1String("TRY_")) ? tryConvert(a, to, style, e.line)
                                                           : convert(a, to, true, style, e.line);
        r.type = to;
        return r;
    }
    case EK::Subquery: {
        checkNoOrderBy(*e.select, e.line);
        CompiledQuery sub = selectQuery(*e.select, scope, nullptr);
        checkSingleColumn(sub, e.line);
        CExpr c;
        c.type = sub.types[0];
        // A subquery used as a value must give at most one row; one that surely does is left alone.
        const Select &sel = *e.select;
        const bool single =
            sel.setOps.empty() &&
            ((sel.top && sel.top->kind == EK::Integer && sel.top->text == QLatin1String("1")) ||
             (sel.groupBy.empty() && !sel.items.empty() && containsAggregate(sel.items[0].expr)) ||
             sel.from.empty());
        if (single)
            c.sql = QStringLiteral("(%1)").arg(sub.sql);
        else
            c.sql = QStringLiteral("(SELECT tsql_single(\"__c1\") FROM (SELECT * FROM (%1) LIMIT 2))")
                        .arg(sub.sql);
        return c;
    }
    case EK::Exists: {
        CompiledQuery sub = selectQuery(*e.select, scope, nullptr, true);
        CExpr c;
        c.isBool = true;
        c.sql = QStringLiteral("EXISTS (%1)").arg(sub.sql);
        return c;
    }
    case EK::InList: {
        CExpr a = operand(e.args[0], scope);
        QVector<CExpr> items;
        TypeInfo t = a.type;
        for (size_t i = 1; i < e.args.size(); ++i) {
            items.append(valueExpr(e.args[i], scope));
            CExpr x = a, y = items.last();
            t = unify(x, y, e.line);
        }
        QStringList parts;
        if (!(a.type == t) && !(t.isString() && a.type.isString()) &&
            !(t.isDecimal() && a.type.isDecimal() && a.type.scale == t.scale))
            a = convert(a, t.isDecimal() ? TypeInfo::decimal(18, t.scale) : t, false, -1, e.line);
        for (CExpr &it : items) {
            if (t.isDecimal())
                it = convert(it, TypeInfo::decimal(18, t.scale), false, -1, e.line);
            else if (!(it.type.isString() && t.isString()))
                it = convert(it, t, false, -1, e.line);
            parts << it.sql;
        }
        CExpr c;
        c.isBool = true;
        c.sql =
            QStringLiteral("(%1 %2IN (%3))")
                .arg(t.isString() ? collate(a.sql, a.collation) : a.sql,
                     e.negated ? QStringLiteral("NOT ") : QString(), parts.join(QStringLiteral(", ")));
        return c;
    }
    case EK::InSelect: {
        CExpr a = valueExpr(e.args[0], scope);
        CompiledQuery sub = selectQuery(*e.select, scope, nullptr);
        checkSingleColumn(sub, e.line);
        CExpr probe;
        probe.type = sub.types[0];
        probe.sql = QStringLiteral("x");
        CExpr a2 = a;
        const TypeInfo t = unify(a2, probe, e.line);
        QString subSql = sub.sql;
        if (probe.sql != QLatin1String("x")) // the subquery side needs a conversion
            subSql = QStringLiteral("SELECT %1 FROM (%2)")
                         .arg(QString(probe.sql).replace(QLatin1String("x"), QStringLiteral("\"__c1\"")),
                              sub.sql);
        CExpr c;
        c.isBool = true;
        c.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(t.isString() ? collate(a2.sql) : a2.sql,
                         e.negated ? QStringLiteral("NOT ") : QString(), subSql);
        return c;
    }
    case EK::Between: {
        CExpr a = operand(e.args[0], scope);
        CExpr lo = operand(e.args[1], scope);
        CExpr hi = operand(e.args[2], scope);
        CExpr c1 = comparison(QStringLiteral(">="), a, lo, e.line);
        CExpr c2 = comparison(QStringLiteral("<="), a, hi, e.line);
        CExpr c;
        c.isBool = true;
        c.sql = QStringLiteral("(%1(%2 AND %3))")
                    .arg(e.negated ? QStringLiteral("NOT ") : QString(), c1.sql, c2.sql);
        return c;
    }
    case EK::Like: {
        CExpr a = operand(e.args[0], scope);
        CExpr p = operand(e.args[1], scope);
        const QString coll = collationOf(a, p, e.line);
        const TypeInfo str = TypeInfo::of(Type::NVarChar, -1);
        if (!a.type.isString())
            a = convert(a, str, false, -1, e.line);
        if (!p.type.isString())
            p = convert(p, str, false, -1, e.line);
        CExpr c;
        c.isBool = true;
        if (!coll.isEmpty()) {
            c.sql = QStringLiteral("(%1tsql_like(%2, %3, %4, %5))")
                        .arg(e.negated ? QStringLiteral("NOT ") : QString(), a.sql, p.sql,
                             e.args.size() > 2 ? valueExpr(e.args[2], scope).sql : QStringLiteral("NULL"),
                             QString::number(collationMode(coll)));
            return c;
        }
        QString esc;
        if (e.args.size() > 2)
            esc = QStringLiteral(" ESCAPE ") + valueExpr(e.args[2], scope).sql;
        c.sql = QStringLiteral("(%1 %2LIKE %3%4)")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), p.sql, esc);
        // A column against a pattern with a fixed start: every match sorts from that start up to the
        // start followed by the last character, a range an index of the column can find.
        if (!e.negated && e.args.size() < 3 && e.args[0]->kind == EK::Column && p.isConst &&
            !p.value.isNull()) {
            const QString pattern = p.value.toString();
            int n = 0;
            while (n < pattern.size() && pattern[n] != QLatin1Char('%') && pattern[n] != QLatin1Char('_') &&
                   pattern[n] != QLatin1Char('['))
                ++n;
            QString start = pattern.left(n);
            while (start.endsWith(QLatin1Char(' ')))
                start.chop(1);
            if (!start.isEmpty())
                c.sql = QStringLiteral("(%1 AND %2 >= %3 COLLATE TSQL AND %2 < %4 COLLATE TSQL)")
                            .arg(c.sql, a.sql, Compiler::quote(start),
                                 Compiler::quote(start + QChar(0xFFFF)));
        }
        return c;
    }
    case EK::IsNull: {
        CExpr a = valueExpr(e.args[0], scope);
        CExpr c;
        c.isBool = true;
        c.sql =
            QStringLiteral("(%1 IS %2NULL)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString());
        return c;
    }
    case EK::Func:
        return function(e, scope);
    case EK::Over:
        return windowFunction(e, scope);
    case EK::DatePart:
        break;
    }
    throw err(102, QStringLiteral("Incorrect syntax near '%1'.").arg(e.text), e.line, 15);
}

CExpr Impl::caseExpr(const Expr &e, Scope *scope)
{
    size_t i = 0;
    CExpr operand;
    if (e.hasOperand)
        operand = valueExpr(e.args[i++], scope);
    QVector<QPair<QString, CExpr>> whens;
    const size_t end = e.hasElse ? e.args.size() - 1 : e.args.size();
    for (; i + 1 < end + 1 && i < end; i += 2) {
        QString cond;
        if (e.hasOperand) {
            cond = comparison(QStringLiteral("="), operand, valueExpr(e.args[i], scope), e.line).sql;
        } else {
            cond = boolExpr(e.args[i], scope).sql;
        }
        whens.append({cond, valueExpr(e.args[i + 1], scope)});
    }
    CExpr elseExpr;
    bool hasElse = e.hasElse;
    if (hasElse)
        elseExpr = valueExpr(e.args.back(), scope);
    TypeInfo t;
    for (const auto &w : whens)
        t = commonType(t, w.second.type);
    if (hasElse)
        t = commonType(t, elseExpr.type);
    QString sql = QStringLiteral("(CASE");
    bool agg = false;
    for (auto &w : whens) {
        CExpr v = convert(w.second, t, false, -1, e.line);
        agg = agg || w.second.isAggregate;
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(w.first, v.sql);
    }
    if (hasElse)
        sql += QStringLiteral(" ELSE %1").arg(convert(elseExpr, t, false, -1, e.line).sql);
    sql += QStringLiteral(" END)");
    CExpr c;
    c.sql = sql;
    c.type = t;
    c.isAggregate = agg;
    return c;
}

CExpr Impl::windowFunction(const Expr &e, Scope *scope)
{
    const Expr &f = *e.args[0];
    QStringList partition;
    for (size_t i = 1; i < e.args.size(); ++i)
        partition << valueExpr(e.args[i], scope).sql;
    QStringList order;
    for (const OrderItem &o : e.orderBy) {
        CExpr x = valueExpr(o.expr, scope);
        order << (x.type.isString() ? collate(x.sql) : x.sql) +
                     (o.desc ? QStringLiteral(" DESC") : QString());
    }
    QString over = QStringLiteral(" OVER (");
    if (!partition.isEmpty())
        over += QStringLiteral("PARTITION BY ") + partition.join(QStringLiteral(", "));
    if (!order.isEmpty())
        over += (partition.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("ORDER BY ") +
                order.join(QStringLiteral(", "));
    if (!e.frame.isEmpty()) {
        if (f.text == QLatin1String("ROW_NUMBER") || f.text == QLatin1String("RANK") ||
            f.text == QLatin1String("DENSE_RANK"))
            throw err(10752, QStringLiteral("The function '%1' may not have a window frame.").arg(f.text),
                      e.line, 15);
        if (order.isEmpty())
            throw err(10756,
                      QStringLiteral("Window frame with ROWS or RANGE must have an ORDER BY clause."),
                      e.line, 15);
        static const QRegularExpression offsetBound(QStringLiteral("\\d+ (PRECEDING|FOLLOWING)"));
        if (e.frame.startsWith(QLatin1String("RANGE")) && e.frame.contains(offsetBound))
            throw err(
                4194,
                QStringLiteral("RANGE is only supported with UNBOUNDED and CURRENT ROW window frame "
                               "delimiters."),
                e.line);
        over += QLatin1Char(' ') + e.frame;
    }
    over += QLatin1Char(')');
    CExpr c;
    if (f.text == QLatin1String("ROW_NUMBER") || f.text == QLatin1String("RANK") ||
        f.text == QLatin1String("DENSE_RANK")) {
        c.sql = f.text.toLower() + QStringLiteral("()") + over;
        c.type = TypeInfo::of(Type::BigInt);
        return c;
    }
    CExpr inner = function(f, scope);
    if (!inner.isAggregate)
        throw err(4112,
                  QStringLiteral("The function '%1' must have an OVER clause with ORDER BY.").arg(f.text),
                  e.line, 15);
    if (f.distinct)
        throw err(10759, QStringLiteral("Use of DISTINCT is not allowed with the OVER clause."), e.line,
                  15);
    c = inner;
    // each aggregate call of the compiled form (AVG is a SUM over a COUNT) gets the window
    const QString arg = f.star               ? QStringLiteral("*")
                        : f.args.size() == 1 ? valueExpr(f.args[0], scope).sql
                                             : QString();
    bool placed = false;
    for (const char *name : {"count", "sum", "avg", "min", "max"}) {
        const QString call = QLatin1String(name) + QLatin1Char('(') + arg + QLatin1Char(')');
        if (!arg.isEmpty() && c.sql.contains(call)) {
            c.sql.replace(call, call + over);
            placed = true;
        }
    }
    if (!placed)
        c.sql = inner.sql + over;
    c.isAggregate = false;
    return c;
}

} // namespace compilation
} // namespace tsql
