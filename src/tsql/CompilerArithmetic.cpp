#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

// Brings two operands to one type for comparison; returns the comparison type.
TypeInfo Impl::unify(CExpr &a, CExpr &b, int line)
{
    const TypeInfo &ta = a.type, &tb = b.type;
    if (ta.isNull() || tb.isNull())
        return ta.isNull() ? tb : ta;
    if (ta.isString() && tb.isString())
        return ta.isUnicode() ? ta : tb;
    if (ta.isInteger() && tb.isInteger())
        return intRank(ta.type) >= intRank(tb.type) ? ta : tb;
    if (ta.isNumeric() && tb.isNumeric()) {
        if (ta.isFloat() || tb.isFloat()) {
            const TypeInfo f = TypeInfo::of(Type::Float);
            a = convert(a, f, false, -1, line);
            b = convert(b, f, false, -1, line);
            return f;
        }
        const TypeInfo da = asDecimal(ta), db = asDecimal(tb);
        const int s = std::max(da.scale, db.scale);
        const int p = std::min(18, std::max(da.precision - da.scale, db.precision - db.scale) + s);
        // A constant at a larger scale than the other side keeps its digits: compare at its scale.
        const TypeInfo t = TypeInfo::decimal(std::max(p, s), s);
        if (!(ta.isDecimal() && ta.scale == s))
            a = convert(a, TypeInfo::decimal(18, s), false, -1, line);
        if (!(tb.isDecimal() && tb.scale == s))
            b = convert(b, TypeInfo::decimal(18, s), false, -1, line);
        return t;
    }
    // Mixed families: the type of higher precedence wins.
    if (precedence(ta) >= precedence(tb)) {
        b = convert(b, ta, false, -1, line);
        return ta;
    }
    a = convert(a, tb, false, -1, line);
    return tb;
}

CExpr Impl::comparison(const QString &op, CExpr a, CExpr b, int line)
{
    const TypeInfo t = unify(a, b, line);
    CExpr c;
    c.isBool = true;
    c.type = TypeInfo::of(Type::Bit);
    const QString sqlOp = op == QLatin1String("<>") ? QStringLiteral("<>") : op;
    if (t.isString())
        c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, sqlOp, collate(b.sql, collationOf(a, b, line)));
    else
        c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, sqlOp, b.sql);
    return c;
}

CExpr Impl::arithmetic(const QString &op, CExpr a, CExpr b, int line)
{
    const TypeInfo &ta = a.type, &tb = b.type;
    CExpr c;
    c.nullable = a.nullable || b.nullable;
    if (op == QLatin1String("+") && (ta.isString() || ta.isNull()) && (tb.isString() || tb.isNull()) &&
        !(ta.isNull() && tb.isNull())) {
        TypeInfo t = ta.isNull()   ? tb
                     : tb.isNull() ? ta
                                   : TypeInfo::of(ta.isUnicode() || tb.isUnicode() ? Type::NVarChar
                                                                                   : Type::VarChar);
        if (!ta.isNull() && !tb.isNull())
            t.size = (ta.size < 0 || tb.size < 0) ? -1 : std::min(8000, ta.size + tb.size);
        c.type = t;
        if (m_env.concatNullYieldsNull)
            c.sql = QStringLiteral("(%1 || %2)").arg(a.sql, b.sql);
        else
            c.sql = QStringLiteral("(ifnull(%1, '') || ifnull(%2, ''))").arg(a.sql, b.sql);
        if (a.isConst && b.isConst) {
            if (a.value.isNull() || b.value.isNull()) {
                if (m_env.concatNullYieldsNull)
                    return constant(QVariant(), t);
            }
            return constant(a.value.toString() + b.value.toString(), t);
        }
        return c;
    }
    if (ta.isNull() || tb.isNull()) {
        c.type = ta.isNull() ? tb : ta;
        if (c.type.isNull())
            c.type = TypeInfo::of(Type::Int);
        c.sql = QStringLiteral("NULL");
        return c;
    }
    // Dates: date + number adds days.
    if ((ta.isDate() || tb.isDate()) && (op == QLatin1String("+") || op == QLatin1String("-"))) {
        CExpr d = ta.isDate() ? a : b;
        CExpr n = ta.isDate() ? b : a;
        if (n.type.isDate() || n.type.isString())
            throw err(8117,
                      QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                          .arg(typeName(n.type.type).toLower(), op == QLatin1String("+")
                                                                    ? QStringLiteral("add")
                                                                    : QStringLiteral("subtract")),
                      line);
        if (n.type.isInteger()) {
            c.type = TypeInfo::of(Type::DateTime);
            c.sql = QStringLiteral("tsql_dateadd('day', %1%2, %3)")
                        .arg(op == QLatin1String("-") ? QStringLiteral("-") : QString(), n.sql, d.sql);
            return c;
        }
        const CExpr ms = convert(n, TypeInfo::of(Type::Float), false, -1, line);
        c.type = TypeInfo::of(Type::DateTime);
        c.sql = QStringLiteral("tsql_dateadd('millisecond', %1CAST(round(%2 * 86400000) AS INTEGER), %3)")
                    .arg(op == QLatin1String("-") ? QStringLiteral("-") : QString(), ms.sql, d.sql);
        return c;
    }
    // Strings meet numbers: the number's type wins (the string must convert).
    if (ta.isString() && tb.isNumeric())
        a = convert(a, tb, false, -1, line);
    else if (tb.isString() && ta.isNumeric())
        b = convert(b, ta, false, -1, line);
    else if (ta.isString() || tb.isString() || ta.isBinary() || tb.isBinary())
        throw err(402,
                  QStringLiteral("The data types %1 and %2 are incompatible in the %3 operator.")
                      .arg(typeName(ta.type).toLower(), typeName(tb.type).toLower(), opName(op)),
                  line);
    const TypeInfo &xa = a.type, &xb = b.type;
    if (op == QLatin1String("&") || op == QLatin1String("|") || op == QLatin1String("^")) {
        c.type = intRank(xa.type) >= intRank(xb.type) ? xa : xb;
        if (op == QLatin1String("^"))
            c.sql = QStringLiteral("((%1 | %2) - (%1 & %2))").arg(a.sql, b.sql);
        else
            c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
        return c;
    }
    if (xa.isInteger() && xb.isInteger()) {
        TypeInfo t = intRank(xa.type) >= intRank(xb.type) ? xa : xb;
        if (t.type == Type::Bit || t.type == Type::TinyInt || t.type == Type::SmallInt)
            t = TypeInfo::of(Type::Int);
        c.type = t;
        if (a.isConst && b.isConst) {
            const qint64 x = a.value.toLongLong(), y = b.value.toLongLong();
            if ((op == QLatin1String("/") || op == QLatin1String("%")) && y == 0)
                throw err(8134, QStringLiteral("Divide by zero error encountered."), line);
            qint64 v = op == QLatin1String("+")   ? x + y
                       : op == QLatin1String("-") ? x - y
                       : op == QLatin1String("*") ? x * y
                       : op == QLatin1String("/") ? x / y
                                                  : x % y;
            return constant(qlonglong(v), t);
        }
        if (op == QLatin1String("/"))
            c.sql = QStringLiteral("tsql_idiv(%1, %2)").arg(a.sql, b.sql);
        else if (op == QLatin1String("%"))
            c.sql = QStringLiteral("tsql_imod(%1, %2)").arg(a.sql, b.sql);
        else
            c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
        return c;
    }
    if (xa.isFloat() || xb.isFloat()) {
        const TypeInfo f = TypeInfo::of(Type::Float);
        a = convert(a, f, false, -1, line);
        b = convert(b, f, false, -1, line);
        c.type = f;
        if (op == QLatin1String("/"))
            c.sql = QStringLiteral("tsql_fdiv(%1, %2)").arg(a.sql, b.sql);
        else if (op == QLatin1String("%"))
            throw err(8117, QStringLiteral("Operand data type float is invalid for modulo operator."),
                      line);
        else
            c.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
        return c;
    }
    // Money with money or an integer stays money: four decimals, products rounded, quotients truncated.
    auto isMoney = [](const TypeInfo &t) { return t.type == Type::Money || t.type == Type::SmallMoney; };
    if ((isMoney(xa) || isMoney(xb)) && (isMoney(xa) || xa.isInteger()) &&
        (isMoney(xb) || xb.isInteger())) {
        const TypeInfo t = xa.type == Type::Money || xb.type == Type::Money
                               ? TypeInfo::of(Type::Money, 0, 19, 4)
                               : TypeInfo::of(Type::SmallMoney, 0, 10, 4);
        const CExpr ca = convert(a, t, false, -1, line);
        const CExpr cb = convert(b, t, false, -1, line);
        c.type = t;
        if (op == QLatin1String("*"))
            c.sql = QStringLiteral("tsql_dmul(%1, %2, 10000)").arg(ca.sql, cb.sql);
        else if (op == QLatin1String("/"))
            c.sql = QStringLiteral("tsql_ddiv(%1, %2, 10000)").arg(ca.sql, cb.sql);
        else if (op == QLatin1String("%"))
            c.sql = QStringLiteral("tsql_imod(%1, %2)").arg(ca.sql, cb.sql);
        else
            c.sql = QStringLiteral("(%1 %2 %3)").arg(ca.sql, op, cb.sql);
        return c;
    }
    // Decimals.
    // Integer constants count as decimals of their own number of digits.
    auto decView = [](const CExpr &x) {
        if (x.isConst && x.type.isInteger() && !x.value.isNull()) {
            const qint64 v = x.value.toLongLong();
            return TypeInfo::decimal(int(QString::number(v < 0 ? -v : v).size()), 0);
        }
        return asDecimal(x.type);
    };
    const TypeInfo da = decView(a), db = decView(b);
    const int p1 = da.precision, s1 = da.scale, p2 = db.precision, s2 = db.scale;
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("%")) {
        const int s = std::max(s1, s2);
        // A remainder is no larger than the smaller operand.
        const TypeInfo t = op == QLatin1String("%") ? capDecimal(std::min(p1 - s1, p2 - s2) + s, s)
                                                    : capDecimal(std::max(p1 - s1, p2 - s2) + s + 1, s);
        const CExpr ca = convert(a, TypeInfo::decimal(18, t.scale), false, -1, line);
        const CExpr cb = convert(b, TypeInfo::decimal(18, t.scale), false, -1, line);
        c.type = t;
        if (op == QLatin1String("%"))
            c.sql = QStringLiteral("tsql_imod(%1, %2)").arg(ca.sql, cb.sql);
        else
            c.sql = QStringLiteral("(%1 %2 %3)").arg(ca.sql, op, cb.sql);
        if (ca.isConst && cb.isConst && op != QLatin1String("%")) {
            const __int128 v = op == QLatin1String("+")
                                   ? __int128(ca.value.toLongLong()) + cb.value.toLongLong()
                                   : __int128(ca.value.toLongLong()) - cb.value.toLongLong();
            if (v > INT64_MAX || v < INT64_MIN)
                throw err(8115,
                          QStringLiteral(
                              "Arithmetic overflow error converting expression to data type numeric."),
                          line);
            return constant(qlonglong(v), t);
        }
        return c;
    }
    const CExpr ca = convert(a, da, false, -1, line);
    const CExpr cb = convert(b, db, false, -1, line);
    if (op == QLatin1String("*")) {
        const TypeInfo t = capDecimal(p1 + p2 + 1, s1 + s2);
        c.type = t;
        c.sql = QStringLiteral("tsql_dmul(%1, %2, %3)")
                    .arg(ca.sql, cb.sql, QString::number(pow10(s1 + s2 - t.scale)));
        return c;
    }
    // division
    const int s = std::max(6, s1 + p2 + 1);
    const TypeInfo t = capDecimal(p1 - s1 + s2 + s, s);
    c.type = t;
    const int e = t.scale - s1 + s2;
    if (e >= 0)
        c.sql = QStringLiteral("tsql_ddiv(%1, %2, %3)").arg(ca.sql, cb.sql, QString::number(pow10(e)));
    else
        c.sql = QStringLiteral("tsql_ddiv(tsql_dround(%1, %3, 1), %2, 1)")
                    .arg(ca.sql, cb.sql, QString::number(pow10(-e)));
    return c;
}

QString Impl::opName(const QString &op)
{
    if (op == QLatin1String("+"))
        return QStringLiteral("add");
    if (op == QLatin1String("-"))
        return QStringLiteral("subtract");
    if (op == QLatin1String("*"))
        return QStringLiteral("multiply");
    if (op == QLatin1String("/"))
        return QStringLiteral("divide");
    return QStringLiteral("modulo");
}

} // namespace compilation
} // namespace tsql
