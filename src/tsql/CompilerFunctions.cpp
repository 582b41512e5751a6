#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

void Impl::argCount(const Expr &e, size_t min, size_t max)
{
    if (e.args.size() < min || e.args.size() > max)
        throw err(174,
                  QStringLiteral("The %1 function requires %2 argument(s).")
                      .arg(e.text.toLower(), QString::number(min)),
                  e.line, 15);
}

CExpr Impl::str(const ExprP &a, Scope *scope, int line)
{
    CExpr c = valueExpr(a, scope);
    if (!c.type.isString() && !c.type.isNull())
        c = convert(c, TypeInfo::of(Type::VarChar, 8000), false, -1, line);
    return c;
}

CExpr Impl::integer(const ExprP &a, Scope *scope, int line)
{
    CExpr c = valueExpr(a, scope);
    if (!c.type.isInteger() && !c.type.isNull())
        c = convert(c, TypeInfo::of(Type::Int), false, -1, line);
    return c;
}

CExpr Impl::dateArg(const ExprP &a, Scope *scope, int line)
{
    CExpr c = valueExpr(a, scope);
    if (!c.type.isDate() && !c.type.isNull())
        c = convert(c, TypeInfo::of(Type::DateTime), false, -1, line);
    return c;
}

// A DATE has no time parts for DATEADD, DATEPART and DATENAME (error 9810).
void Impl::checkDatePart(const QString &part, const TypeInfo &type, const QString &function, int line)
{
    if (type.type != Type::Date)
        return;
    if (part == QLatin1String("hour") || part == QLatin1String("minute") || part == QLatin1String("second") ||
        part == QLatin1String("millisecond"))
        throw err(9810,
                  QStringLiteral("The datepart %1 is not supported by date function %2 for data type date.")
                      .arg(part, function),
                  line);
}

QString Impl::datePartArg(const ExprP &a)
{
    if (a->kind != EK::Column || a->parts.size() != 1)
        throw err(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(a->text), a->line,
                  15);
    return canonicalDatePart(a->text, a->line);
}

CExpr Impl::make(const QString &sql, const TypeInfo &t, bool agg)
{
    CExpr c;
    c.sql = sql;
    c.type = t;
    c.isAggregate = agg;
    return c;
}

std::shared_ptr<const Statement> Impl::userFunctionFor(const QStringList &parts, bool table)
{
    if (!m_env.userFunction)
        return nullptr;
    auto f = m_env.userFunction(parts.last().toLower());
    if (!f || f->returnsTable != table)
        return nullptr;
    return f;
}

// The arguments of a user function call converted to the declared parameter types.
QVector<CExpr> Impl::userFunctionArgs(const Statement &f, const std::vector<ExprP> &args, Scope *scope,
                                      int line)
{
    const QString name = f.procName.join(QLatin1Char('.'));
    if (args.size() > f.params.size())
        throw err(8144,
                  QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(name),
                  line);
    if (args.size() < f.params.size())
        throw err(313,
                  QStringLiteral("An insufficient number of arguments were supplied for the procedure or "
                                 "function %1.")
                      .arg(name),
                  line);
    QVector<CExpr> out;
    for (size_t k = 0; k < args.size(); ++k)
        out.append(convert(valueExpr(argumentOrDefault(f, args, k, line), scope), f.params[k].type,
                           f.params[k].type.isString(), -1,
                           line)); // parameters take strings as assignments do: cut to size
    return out;
}

bool Impl::isDefaultMarker(const ExprP &e)
{
    return e && e->kind == EK::Column && e->star && e->text == QLatin1String("DEFAULT");
}

// DEFAULT as an argument stands for the parameter's declared default.
ExprP Impl::argumentOrDefault(const Statement &f, const std::vector<ExprP> &args, size_t k, int line)
{
    if (!isDefaultMarker(args[k]))
        return args[k];
    if (!f.params[k].defaultValue)
        throw unsupported(QStringLiteral("DEFAULT para o parâmetro '%1', que não tem valor padrão")
                              .arg(f.params[k].name),
                          line);
    return f.params[k].defaultValue;
}

// The one RETURN of a scalar function whose body is nothing else; such a function is expanded in place.
const Statement *Impl::singleReturn(const Statement &f)
{
    const std::vector<StmtP> *body = &f.body;
    while (body->size() == 1 && body->front() && body->front()->kind == SK::Block)
        body = &body->front()->body;
    if (body->size() == 1 && body->front() && body->front()->kind == SK::Return && body->front()->value)
        return body->front().get();
    return nullptr;
}

CExpr Impl::userFunction(const Statement &f, const Expr &e, Scope *scope)
{
    const QVector<CExpr> args = userFunctionArgs(f, e.args, scope, e.line);
    bool aggregate = false;
    for (const CExpr &a : args)
        aggregate = aggregate || a.isAggregate;
    if (const Statement *ret = singleReturn(f)) {
        CExpr body = expanded(f, args, [&] { return valueExpr(ret->value, nullptr); });
        CExpr c = convert(body, f.returns, f.returns.isString(), -1, e.line);
        c.isConst = false;
        c.isColumn = false;
        c.isAggregate = aggregate;
        c.nullable = true;
        return c;
    }
    QString sql = QStringLiteral("__udf(") + Compiler::quote(f.procName.last().toLower());
    for (const CExpr &a : args)
        sql += QStringLiteral(", ") + a.sql;
    sql += QLatin1Char(')');
    CExpr c = make(sql, f.returns, aggregate);
    return c;
}

// FORMAT(value, format [, culture]): numbers go to the runtime as exact decimal text, dates as stored.
CExpr Impl::format(const Expr &e, Scope *scope)
{
    const int line = e.line;
    argCount(e, 2, 3);
    CExpr v = valueExpr(e.args[0], scope);
    QString kind;
    if (v.type.isInteger()) {
        kind = QStringLiteral("i");
        v = convert(v, TypeInfo::of(Type::VarChar, 30), true, -1, line);
    } else if (v.type.isDecimal()) {
        kind = QStringLiteral("n");
        const TypeInfo exact = asDecimal(v.type);
        v = convert(convert(v, exact, true, -1, line), TypeInfo::of(Type::VarChar, 60), true, -1, line);
    } else if (v.type.isFloat()) {
        kind = QStringLiteral("f");
    } else if (v.type.isDate() && v.type.type != Type::Time) {
        kind = QStringLiteral("d");
    } else if (v.type.isNull()) {
        return make(QStringLiteral("NULL"), TypeInfo::of(Type::NVarChar, 4000));
    } else {
        throw err(8116,
                  QStringLiteral("Argument data type %1 is invalid for argument 1 of format function.")
                      .arg(typeName(v.type.type).toLower()),
                  line);
    }
    const CExpr pattern = str(e.args[1], scope, line);
    QString culture;
    if (e.args.size() > 2) {
        culture = str(e.args[2], scope, line).sql;
    } else {
        Binding b;
        b.kind = Binding::Variable;
        b.name = QStringLiteral("@@culture");
        culture = bind(b);
    }
    return make(QStringLiteral("tsql_format('%1', %2, %3, %4)").arg(kind, v.sql, pattern.sql, culture),
                TypeInfo::of(Type::NVarChar, 4000), v.isAggregate);
}

CExpr Impl::function(const Expr &e, Scope *scope)
{
    const QString &n = e.text;
    if (e.parts.size() > 1) {
        if (auto f = userFunctionFor(e.parts, false))
            return userFunction(*f, e, scope);
        throw err(
            4121,
            QStringLiteral("Cannot find either column \"%1\" or the user-defined function or aggregate "
                           "\"%2\", or the name is ambiguous.")
                .arg(e.parts.first(), e.parts.join(QLatin1Char('.'))),
            e.line);
    }
    const int line = e.line;
    // aggregates
    if (n == QLatin1String("COUNT") || n == QLatin1String("COUNT_BIG")) {
        const TypeInfo t = TypeInfo::of(n == QLatin1String("COUNT") ? Type::Int : Type::BigInt);
        if (e.star)
            return make(QStringLiteral("count(*)"), t, true);
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        return make(QStringLiteral("count(%1%2)")
                        .arg(e.distinct ? QStringLiteral("DISTINCT ") : QString(), a.sql),
                    t, true);
    }
    if (n == QLatin1String("SUM") || n == QLatin1String("AVG") || n == QLatin1String("MIN") ||
        n == QLatin1String("MAX")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        const QString d = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        if (n == QLatin1String("MIN") || n == QLatin1String("MAX")) {
            CExpr c = make(QStringLiteral("%1(%2%3)").arg(n.toLower(), d, a.sql), a.type, true);
            return c;
        }
        if (!a.type.isNumeric() && !a.type.isNull())
            throw err(8117,
                      QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                          .arg(typeName(a.type.type).toLower(), n.toLower()),
                      line);
        // SUM and AVG of the small integer types add in INT: beyond its range they overflow
        const bool intSum = a.type.isInteger() && a.type.type != Type::BigInt;
        const QString sum = intSum ? QStringLiteral("tsql_icheck(sum(%1%2), 'int', '')").arg(d, a.sql)
                                   : QStringLiteral("sum(%1%2)").arg(d, a.sql);
        if (n == QLatin1String("SUM")) {
            TypeInfo t = a.type;
            if (intSum)
                return make(sum, TypeInfo::of(Type::Int), true);
            if (t.isInteger())
                t = TypeInfo::of(t.type == Type::BigInt ? Type::BigInt : Type::Int);
            else if (t.type == Type::Money || t.type == Type::SmallMoney)
                t = TypeInfo::of(Type::Money, 0, 19, 4);
            else if (t.isDecimal())
                t = TypeInfo::decimal(38, t.scale);
            return make(QStringLiteral("sum(%1%2)").arg(d, a.sql), t, true);
        }
        // AVG
        if (a.type.isInteger())
            return make(QStringLiteral("CAST(%3 / count(%1%2) AS INTEGER)").arg(d, a.sql, sum),
                        TypeInfo::of(a.type.type == Type::BigInt ? Type::BigInt : Type::Int), true);
        if (a.type.type == Type::Money || a.type.type == Type::SmallMoney)
            return make(QStringLiteral("tsql_ddiv(sum(%1%2), count(%1%2), 1)").arg(d, a.sql),
                        TypeInfo::of(Type::Money, 0, 19, 4), true);
        if (a.type.isDecimal()) {
            const int s = std::max(6, a.type.scale);
            return make(QStringLiteral("tsql_ddiv(sum(%1%2), count(%1%2), %3)")
                            .arg(d, a.sql, QString::number(pow10(s - a.type.scale))),
                        TypeInfo::decimal(38, s), true);
        }
        return make(QStringLiteral("avg(%1%2)").arg(d, a.sql), TypeInfo::of(Type::Float), true);
    }
    if (n == QLatin1String("ISNULL")) {
        argCount(e, 2, 2);
        CExpr a = valueExpr(e.args[0], scope);
        CExpr b = valueExpr(e.args[1], scope);
        TypeInfo t = a.type.isNull() ? b.type : a.type;
        // the result has the first argument's type: a longer replacement string is cut to it
        b = convert(b, t, t.isString(), -1, line);
        CExpr c =
            make(QStringLiteral("ifnull(%1, %2)").arg(a.sql, b.sql), t, a.isAggregate || b.isAggregate);
        c.nullable = b.nullable;
        return c;
    }
    if (n == QLatin1String("COALESCE")) {
        if (e.args.size() < 2)
            throw err(189, QStringLiteral("The coalesce function requires 2 to 254 arguments."), line,
                      15);
        QVector<CExpr> xs;
        TypeInfo t;
        for (const ExprP &a : e.args) {
            xs.append(valueExpr(a, scope));
            t = commonType(t, xs.last().type);
        }
        QStringList parts;
        bool agg = false;
        for (CExpr &x : xs) {
            parts << convert(x, t, false, -1, line).sql;
            agg = agg || x.isAggregate;
        }
        return make(QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", "))), t, agg);
    }
    if (n == QLatin1String("NULLIF")) {
        argCount(e, 2, 2);
        if (e.args[0]->kind == EK::Null)
            throw err(4151,
                      QStringLiteral("The type of the first argument to NULLIF cannot be the NULL constant "
                                     "because the type of the first argument has to be known."),
                      line);
        CExpr a = valueExpr(e.args[0], scope);
        CExpr b = valueExpr(e.args[1], scope);
        CExpr cmp = comparison(QStringLiteral("="), a, b, line);
        return make(QStringLiteral("(CASE WHEN %1 THEN NULL ELSE %2 END)").arg(cmp.sql, a.sql), a.type,
                    a.isAggregate);
    }
    if (n == QLatin1String("UPDATE")) {
        if (m_env.triggerTable.isEmpty())
            throw err(50000, QStringLiteral("UPDATE() can only be used inside a trigger."), line, 15);
        argCount(e, 1, 1);
        const ExprP &a = e.args[0];
        const TableInfo *t = m_env.catalog->findTable(m_env.triggerTable);
        const QString column = a->parts.isEmpty() ? a->text : a->parts.last();
        if (a->kind != EK::Column || a->star || !t || t->columnIndex(column) < 0)
            throw err(207, QStringLiteral("Invalid column name '%1'.").arg(column), line);
        Binding b;
        b.kind = Binding::Variable;
        b.name = QStringLiteral("@@update:") + column.toLower();
        CExpr c = make(QStringLiteral("(%1 <> 0)").arg(bind(b)), TypeInfo::of(Type::Bit));
        c.isBool = true;
        c.nullable = false;
        return c;
    }
    if (n == QLatin1String("IIF")) {
        argCount(e, 3, 3);
        const CExpr cond = boolExpr(e.args[0], scope);
        CExpr a = valueExpr(e.args[1], scope);
        CExpr b = valueExpr(e.args[2], scope);
        const TypeInfo t = commonType(a.type, b.type);
        return make(
            QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
                .arg(cond.sql, convert(a, t, false, -1, line).sql, convert(b, t, false, -1, line).sql),
            t, a.isAggregate || b.isAggregate);
    }
    if (n == QLatin1String("GETDATE") || n == QLatin1String("SYSDATETIME") ||
        n == QLatin1String("CURRENT_TIMESTAMP")) {
        argCount(e, 0, 0);
        return make(QStringLiteral("tsql_getdate()"), TypeInfo::of(Type::DateTime));
    }
    if (n == QLatin1String("GETUTCDATE") || n == QLatin1String("SYSUTCDATETIME")) {
        argCount(e, 0, 0);
        return make(QStringLiteral("tsql_getutcdate()"), TypeInfo::of(Type::DateTime));
    }
    if (n == QLatin1String("DATEADD")) {
        argCount(e, 3, 3);
        const QString part = datePartArg(e.args[0]);
        CExpr num = integer(e.args[1], scope, line);
        CExpr d = dateArg(e.args[2], scope, line);
        checkDatePart(part, d.type, QStringLiteral("dateadd"), line);
        TypeInfo t = d.type.isDate() ? d.type : TypeInfo::of(Type::DateTime);
        return make(QStringLiteral("tsql_dateadd('%1', %2, %3)").arg(part, num.sql, d.sql), t);
    }
    if (n == QLatin1String("DATEDIFF")) {
        argCount(e, 3, 3);
        const QString part = datePartArg(e.args[0]);
        CExpr a = dateArg(e.args[1], scope, line);
        CExpr b = dateArg(e.args[2], scope, line);
        return make(QStringLiteral("tsql_datediff('%1', %2, %3)").arg(part, a.sql, b.sql),
                    TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("DATEPART") || n == QLatin1String("DATENAME")) {
        argCount(e, 2, 2);
        const QString part = datePartArg(e.args[0]);
        CExpr a = dateArg(e.args[1], scope, line);
        checkDatePart(part, a.type, n.toLower(), line);
        if (n == QLatin1String("DATENAME"))
            return make(QStringLiteral("CAST(tsql_datename('%1', %2) AS TEXT)").arg(part, a.sql),
                        TypeInfo::of(Type::NVarChar, 30));
        return make(QStringLiteral("tsql_datepart('%1', %2)").arg(part, a.sql), TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("YEAR") || n == QLatin1String("MONTH") || n == QLatin1String("DAY")) {
        argCount(e, 1, 1);
        CExpr a = dateArg(e.args[0], scope, line);
        return make(QStringLiteral("tsql_datepart('%1', %2)").arg(n.toLower(), a.sql),
                    TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("LEN")) {
        argCount(e, 1, 1);
        return make(QStringLiteral("tsql_len(%1)").arg(str(e.args[0], scope, line).sql),
                    TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("DATALENGTH")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        QString sql = QStringLiteral("tsql_datalength(%1)").arg(a.sql);
        if (a.type.isUnicode())
            sql = QStringLiteral("(length(%1) * 2)").arg(a.sql);
        else if (a.type.isString())
            sql = QStringLiteral("length(%1)").arg(a.sql); // one byte a character in the code page
        return make(sql, TypeInfo::of(Type::Int));
    }
    auto strResult = [&](const CExpr &src, int size = 0) {
        TypeInfo t = src.type.isString() ? src.type : TypeInfo::of(Type::VarChar, 8000);
        if (size)
            t.size = size;
        if (t.type == Type::Text)
            t = TypeInfo::of(Type::VarChar, -1);
        if (t.type == Type::NText)
            t = TypeInfo::of(Type::NVarChar, -1);
        if (t.type == Type::Char)
            t.type = Type::VarChar;
        if (t.type == Type::NChar)
            t.type = Type::NVarChar;
        return t;
    };
    if (n == QLatin1String("SUBSTRING")) {
        argCount(e, 3, 3);
        CExpr s = str(e.args[0], scope, line);
        return make(
            QStringLiteral("tsql_substring(%1, %2, %3)")
                .arg(s.sql, integer(e.args[1], scope, line).sql, integer(e.args[2], scope, line).sql),
            strResult(s));
    }
    if (n == QLatin1String("LEFT") || n == QLatin1String("RIGHT")) {
        argCount(e, 2, 2);
        CExpr s = str(e.args[0], scope, line);
        return make(QStringLiteral("tsql_%1(%2, %3)")
                        .arg(n.toLower(), s.sql, integer(e.args[1], scope, line).sql),
                    strResult(s));
    }
    if (n == QLatin1String("CHARINDEX")) {
        argCount(e, 2, 3);
        QString sql = QStringLiteral("tsql_charindex(%1, %2")
                          .arg(str(e.args[0], scope, line).sql, str(e.args[1], scope, line).sql);
        if (e.args.size() > 2)
            sql += QStringLiteral(", ") + integer(e.args[2], scope, line).sql;
        return make(sql + QLatin1Char(')'), TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("PATINDEX")) {
        argCount(e, 2, 2);
        return make(QStringLiteral("tsql_patindex(%1, %2)")
                        .arg(str(e.args[0], scope, line).sql, str(e.args[1], scope, line).sql),
                    TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("REPLACE")) {
        argCount(e, 3, 3);
        CExpr s = operand(e.args[0], scope);
        CExpr f = operand(e.args[1], scope);
        CExpr r = operand(e.args[2], scope);
        CExpr sf = s;
        sf.collation = collationOf(s, f, line);
        const QString coll = collationOf(sf, r, line);
        if (!s.type.isString())
            s = str(e.args[0], scope, line);
        if (!f.type.isString())
            f = str(e.args[1], scope, line);
        if (!r.type.isString())
            r = str(e.args[2], scope, line);
        const QString mode = coll.isEmpty() ? QString() : QStringLiteral(", %1").arg(collationMode(coll));
        return make(QStringLiteral("tsql_replace(%1, %2, %3%4)").arg(s.sql, f.sql, r.sql, mode),
                    strResult(s, -1));
    }
    if (n == QLatin1String("LTRIM") || n == QLatin1String("RTRIM") || n == QLatin1String("UPPER") ||
        n == QLatin1String("LOWER") || n == QLatin1String("REVERSE")) {
        argCount(e, 1, 1);
        CExpr s = str(e.args[0], scope, line);
        return make(QStringLiteral("tsql_%1(%2)").arg(n.toLower(), s.sql), strResult(s));
    }
    if (n == QLatin1String("REPLICATE")) {
        argCount(e, 2, 2);
        CExpr s = str(e.args[0], scope, line);
        return make(
            QStringLiteral("tsql_replicate(%1, %2)").arg(s.sql, integer(e.args[1], scope, line).sql),
            strResult(s, 8000));
    }
    if (n == QLatin1String("SPACE")) {
        argCount(e, 1, 1);
        return make(QStringLiteral("tsql_space(%1)").arg(integer(e.args[0], scope, line).sql),
                    TypeInfo::of(Type::VarChar, 8000));
    }
    if (n == QLatin1String("STUFF")) {
        argCount(e, 4, 4);
        CExpr s = str(e.args[0], scope, line);
        return make(QStringLiteral("tsql_stuff(%1, %2, %3, %4)")
                        .arg(s.sql, integer(e.args[1], scope, line).sql,
                             integer(e.args[2], scope, line).sql, str(e.args[3], scope, line).sql),
                    strResult(s, 8000));
    }
    if (n == QLatin1String("CONCAT")) {
        if (e.args.size() < 2)
            throw err(189, QStringLiteral("The concat function requires 2 to 254 arguments."), line, 15);
        QStringList parts;
        bool unicode = false;
        for (const ExprP &a : e.args) {
            CExpr x = str(a, scope, line);
            unicode = unicode || x.type.isUnicode();
            parts << x.sql;
        }
        CExpr c = make(QStringLiteral("tsql_concat(%1)").arg(parts.join(QStringLiteral(", "))),
                       TypeInfo::of(unicode ? Type::NVarChar : Type::VarChar, 8000));
        c.nullable = false;
        return c;
    }
    if (n == QLatin1String("ASCII") || n == QLatin1String("UNICODE")) {
        argCount(e, 1, 1);
        return make(QStringLiteral("tsql_ascii(%1)").arg(str(e.args[0], scope, line).sql),
                    TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR")) {
        argCount(e, 1, 1);
        return make(QStringLiteral("tsql_char(%1)").arg(integer(e.args[0], scope, line).sql),
                    TypeInfo::of(n == QLatin1String("CHAR") ? Type::Char : Type::NChar, 1));
    }
    if (n == QLatin1String("STR")) {
        argCount(e, 1, 3);
        CExpr a = convert(valueExpr(e.args[0], scope), TypeInfo::of(Type::Float), false, -1, line);
        int len = 10, dec = 0;
        if (e.args.size() > 1)
            len = int(valueExpr(e.args[1], scope).value.toLongLong());
        if (e.args.size() > 2)
            dec = int(valueExpr(e.args[2], scope).value.toLongLong());
        return make(QStringLiteral("printf('%%%1.%2f', %3)").arg(len).arg(dec).arg(a.sql),
                    TypeInfo::of(Type::VarChar, len));
    }
    if (n == QLatin1String("ABS")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        if (a.type.isString())
            a = convert(a, TypeInfo::of(Type::Float), false, -1, line);
        return make(QStringLiteral("abs(%1)").arg(a.sql), a.type, a.isAggregate);
    }
    if (n == QLatin1String("SIGN")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        QString sql =
            QStringLiteral("(CASE WHEN %1 > 0 THEN 1 WHEN %1 < 0 THEN -1 WHEN %1 = 0 THEN 0 END)")
                .arg(a.sql);
        if (a.type.isDecimal())
            sql = QStringLiteral("(%1 * %2)").arg(sql, QString::number(pow10(a.type.scale)));
        return make(sql, a.type, a.isAggregate);
    }
    if (n == QLatin1String("ROUND")) {
        argCount(e, 2, 3);
        CExpr a = valueExpr(e.args[0], scope);
        CExpr d = integer(e.args[1], scope, line);
        QString trunc = e.args.size() > 2 ? integer(e.args[2], scope, line).sql : QStringLiteral("0");
        // the result keeps the argument's type: a rounding that needs one more digit overflows
        if (a.type.isDecimal()) {
            QString sql = QStringLiteral("tsql_round(%1, %2, %3, %4)")
                              .arg(a.sql, QString::number(a.type.scale), d.sql, trunc);
            if (a.type.precision > 0 && a.type.precision < 19)
                sql = QStringLiteral("tsql_dcheck(%1, %2)").arg(sql, QString::number(a.type.precision));
            return make(sql, a.type, a.isAggregate);
        }
        if (a.type.isInteger()) {
            QString sql = QStringLiteral("tsql_round(%1, 0, %2, %3)").arg(a.sql, d.sql, trunc);
            if (a.type.type != Type::BigInt && a.type.type != Type::Bit)
                sql = QStringLiteral("tsql_icheck(%1, '%2', '')").arg(sql, typeName(a.type.type).toLower());
            return make(sql, a.type, a.isAggregate);
        }
        a = convert(a, TypeInfo::of(Type::Float), false, -1, line);
        return make(QStringLiteral("tsql_fround(%1, %2, %3)").arg(a.sql, d.sql, trunc), a.type,
                    a.isAggregate);
    }
    if (n == QLatin1String("FLOOR") || n == QLatin1String("CEILING")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        if (a.type.isInteger())
            return a;
        const bool floor = n == QLatin1String("FLOOR");
        if (a.type.isDecimal()) {
            const qint64 k = pow10(a.type.scale);
            QString sql =
                floor ? QStringLiteral("(CASE WHEN %1 >= 0 THEN %1 / %2 ELSE -((-%1 + %2 - 1) / %2) END)")
                      : QStringLiteral(
                            "(CASE WHEN %1 <= 0 THEN -((-%1) / %2) ELSE (%1 + %2 - 1) / %2 END)");
            return make(sql.arg(a.sql, QString::number(k)), TypeInfo::decimal(a.type.precision, 0),
                        a.isAggregate);
        }
        a = convert(a, TypeInfo::of(Type::Float), false, -1, line);
        QString sql = floor ? QStringLiteral("(CAST(%1 AS INTEGER) - (%1 < CAST(%1 AS INTEGER)))")
                            : QStringLiteral("(CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)))");
        return make(QStringLiteral("CAST(%1 AS REAL)").arg(sql.arg(a.sql)), TypeInfo::of(Type::Float),
                    a.isAggregate);
    }
    if (n == QLatin1String("POWER") || n == QLatin1String("SQRT")) {
        argCount(e, n == QLatin1String("SQRT") ? 1 : 2, n == QLatin1String("SQRT") ? 1 : 2);
        CExpr a = convert(valueExpr(e.args[0], scope), TypeInfo::of(Type::Float), false, -1, line);
        if (n == QLatin1String("SQRT"))
            return make(QStringLiteral("sqrt(%1)").arg(a.sql), a.type);
        CExpr b = convert(valueExpr(e.args[1], scope), TypeInfo::of(Type::Float), false, -1, line);
        return make(QStringLiteral("pow(%1, %2)").arg(a.sql, b.sql), a.type);
    }
    if (n == QLatin1String("OBJECT_ID")) {
        argCount(e, 1, 2);
        QString sql = QStringLiteral("tsql_object_id(%1").arg(str(e.args[0], scope, line).sql);
        if (e.args.size() > 1)
            sql += QStringLiteral(", ") + str(e.args[1], scope, line).sql;
        return make(sql + QLatin1Char(')'), TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("SCOPE_IDENTITY")) {
        argCount(e, 0, 0);
        Binding b;
        b.kind = Binding::Variable;
        b.name = QStringLiteral("@@scope_identity");
        return make(bind(b), TypeInfo::decimal(18, 0));
    }
    if (n == QLatin1String("IDENT_CURRENT")) {
        argCount(e, 1, 1);
        CExpr a = str(e.args[0], scope, line);
        if (a.isConst) {
            // Before the first row, and after TRUNCATE TABLE, the current value is the seed.
            const TableInfo *t = a.value.isNull() ? nullptr : m_env.catalog->findTable(a.value.toString().section(QLatin1Char('.'), -1).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
            if (!t || t->view || t->identityColumn() < 0)
                return constant(QVariant(), TypeInfo::decimal(18, 0));
            const ColumnInfo &ic = t->columns[t->identityColumn()];
            return make(QStringLiteral("COALESCE((SELECT CASE WHEN seq = %1 THEN %2 ELSE seq END FROM "
                                       "%3sqlite_sequence WHERE name = %4), %2)")
                            .arg(QString::number(ic.seed - ic.increment), QString::number(ic.seed),
                                 t->temp ? QStringLiteral("temp.") : QString(), Compiler::quote(t->name)),
                        TypeInfo::decimal(18, 0));
        }
        return make(QStringLiteral("(SELECT CASE WHEN seq = 0 THEN NULL ELSE seq END FROM "
                                   "sqlite_sequence WHERE name = %1 COLLATE NOCASE)")
                        .arg(a.sql),
                    TypeInfo::decimal(18, 0));
    }
    if (n == QLatin1String("ISNUMERIC") || n == QLatin1String("ISDATE")) {
        argCount(e, 1, 1);
        CExpr a = valueExpr(e.args[0], scope);
        return make(QStringLiteral("tsql_%1(%2)").arg(n.toLower(), a.sql), TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("NEWID")) {
        argCount(e, 0, 0);
        return make(QStringLiteral("tsql_newid()"), TypeInfo::of(Type::UniqueIdentifier, 36));
    }
    if (n == QLatin1String("DB_NAME")) {
        argCount(e, 0, 1);
        return make(QStringLiteral("tsql_db_name()"), TypeInfo::of(Type::NVarChar, 128));
    }
    if (n == QLatin1String("SUSER_SNAME") || n == QLatin1String("SUSER_NAME") ||
        n == QLatin1String("USER_NAME") || n == QLatin1String("SYSTEM_USER")) {
        argCount(e, 0, 1);
        return make(QStringLiteral("tsql_login()"), TypeInfo::of(Type::NVarChar, 128));
    }
    if (n == QLatin1String("HOST_NAME") || n == QLatin1String("APP_NAME")) {
        argCount(e, 0, 0);
        Binding b;
        b.kind = Binding::Variable;
        b.name = n == QLatin1String("HOST_NAME") ? QStringLiteral("@@host_name")
                                                 : QStringLiteral("@@app_name");
        return make(bind(b), TypeInfo::of(Type::NVarChar, 128));
    }
    if (n == QLatin1String("ERROR_MESSAGE") || n == QLatin1String("ERROR_NUMBER") ||
        n == QLatin1String("ERROR_SEVERITY") || n == QLatin1String("ERROR_STATE") ||
        n == QLatin1String("ERROR_LINE") || n == QLatin1String("ERROR_PROCEDURE")) {
        argCount(e, 0, 0);
        Binding b;
        b.kind = Binding::Variable;
        b.name = QStringLiteral("@@") + n.toLower();
        const bool text = n == QLatin1String("ERROR_MESSAGE") || n == QLatin1String("ERROR_PROCEDURE");
        return make(bind(b), text ? TypeInfo::of(Type::NVarChar, 4000) : TypeInfo::of(Type::Int));
    }
    if (n == QLatin1String("XACT_STATE")) {
        argCount(e, 0, 0);
        Binding b;
        b.kind = Binding::Variable;
        b.name = QStringLiteral("@@xact_state");
        return make(bind(b), TypeInfo::of(Type::SmallInt));
    }
    if (n == QLatin1String("CHOOSE")) {
        if (e.args.size() < 2)
            throw err(174, QStringLiteral("The choose function requires 2 argument(s)."), line, 15);
        const CExpr index = integer(e.args[0], scope, line);
        QVector<CExpr> xs;
        TypeInfo t;
        bool agg = index.isAggregate;
        for (size_t k = 1; k < e.args.size(); ++k) {
            xs.append(valueExpr(e.args[k], scope));
            t = commonType(t, xs.last().type);
            agg = agg || xs.last().isAggregate;
        }
        QString sql = QStringLiteral("(CASE %1").arg(index.sql);
        for (int k = 0; k < xs.size(); ++k)
            sql +=
                QStringLiteral(" WHEN %1 THEN %2").arg(k + 1).arg(convert(xs[k], t, false, -1, line).sql);
        return make(sql + QStringLiteral(" END)"), t, agg);
    }
    if (n == QLatin1String("EOMONTH")) {
        argCount(e, 1, 2);
        CExpr d = valueExpr(e.args[0], scope);
        if (d.type.isString())
            d = convert(d, TypeInfo::of(Type::Date), false, -1, line);
        else if (!d.type.isDate() && !d.type.isNull())
            throw err(
                8116,
                QStringLiteral("Argument data type %1 is invalid for argument 1 of EOMONTH function.")
                    .arg(typeName(d.type.type).toLower()),
                line);
        if (d.type.type == Type::Time)
            throw err(
                8116,
                QStringLiteral("Argument data type time is invalid for argument 1 of EOMONTH function."),
                line);
        const QString months =
            e.args.size() > 1 ? integer(e.args[1], scope, line).sql : QStringLiteral("0");
        return make(QStringLiteral("tsql_eomonth(%1, %2)").arg(d.sql, months), TypeInfo::of(Type::Date),
                    d.isAggregate);
    }
    if (n == QLatin1String("DATEFROMPARTS")) {
        argCount(e, 3, 3);
        return make(QStringLiteral("tsql_datefromparts(%1, %2, %3)")
                        .arg(integer(e.args[0], scope, line).sql, integer(e.args[1], scope, line).sql,
                             integer(e.args[2], scope, line).sql),
                    TypeInfo::of(Type::Date));
    }
    if (n == QLatin1String("QUOTENAME")) {
        argCount(e, 1, 2);
        const CExpr s = str(e.args[0], scope, line);
        const QString quote = e.args.size() > 1 ? str(e.args[1], scope, line).sql : QStringLiteral("'['");
        return make(QStringLiteral("tsql_quotename(%1, %2)").arg(s.sql, quote),
                    TypeInfo::of(Type::NVarChar, 258), s.isAggregate);
    }
    if (n == QLatin1String("FORMAT"))
        return format(e, scope);
    if (n == QLatin1String("ROW_NUMBER") || n == QLatin1String("RANK") ||
        n == QLatin1String("DENSE_RANK"))
        throw err(10753, QStringLiteral("The function '%1' must have an OVER clause.").arg(n), line, 15);
    throw err(195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(e.parts.last()),
              line, 15);
}

} // namespace compilation
} // namespace tsql
