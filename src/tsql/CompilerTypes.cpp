#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

Error err(int number, const QString &message, int line, int severity)
{
    return Error(number, severity, 1, message, line);
}

QString q(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

int intRank(Type t)
{
    switch (t) {
    case Type::Bit:
        return 1;
    case Type::TinyInt:
        return 2;
    case Type::SmallInt:
        return 3;
    case Type::Int:
        return 4;
    case Type::BigInt:
        return 5;
    default:
        return 0;
    }
}

int precedence(const TypeInfo &t)
{
    switch (t.type) {
    case Type::DateTime:
        return 100;
    case Type::SmallDateTime:
        return 99;
    case Type::Date:
        return 98;
    case Type::Time:
        return 97;
    case Type::Float:
        return 96;
    case Type::Real:
        return 95;
    case Type::Decimal:
        return 94;
    case Type::Money:
        return 93;
    case Type::SmallMoney:
        return 92;
    case Type::BigInt:
        return 91;
    case Type::Int:
        return 90;
    case Type::SmallInt:
        return 89;
    case Type::TinyInt:
        return 88;
    case Type::Bit:
        return 87;
    case Type::NText:
        return 86;
    case Type::Text:
        return 85;
    case Type::Image:
        return 84;
    case Type::UniqueIdentifier:
        return 83;
    case Type::NVarChar:
        return 82;
    case Type::NChar:
        return 81;
    case Type::VarChar:
        return 80;
    case Type::Char:
        return 79;
    case Type::VarBinary:
        return 78;
    case Type::Binary:
        return 77;
    case Type::Null:
        return 0;
    }
    return 0;
}

TypeInfo asDecimal(const TypeInfo &t)
{
    if (t.type == Type::Money)
        return TypeInfo::decimal(19, 4);
    if (t.type == Type::SmallMoney)
        return TypeInfo::decimal(10, 4);
    if (t.isDecimal())
        return TypeInfo::decimal(t.precision ? std::min(t.precision, 38) : 18, t.scale);
    if (t.isInteger())
        return TypeInfo::decimal(intPrecision(t.type), 0);
    return TypeInfo::decimal(18, 0);
}

TypeInfo capDecimal(int p, int s)
{
    if (p > 38) {
        s = std::max(std::min(s, 6), s - (p - 38));
        p = 38;
    }
    if (s > p)
        s = p;
    if (p > 18)
        s = std::max(std::min(s, 6), s - (p - 18));
    return TypeInfo::decimal(p, s);
}

QString storageType(const TypeInfo &t)
{
    if (t.isInteger() || t.isDecimal())
        return QStringLiteral("INTEGER");
    if (t.isFloat())
        return QStringLiteral("REAL");
    if (t.isBinary())
        return QStringLiteral("BLOB");
    return QStringLiteral("TEXT");
}

QString canonicalDatePart(const QString &p, int line)
{
    const QString l = p.toLower();
    static const QHash<QString, QString> map = {
        {QStringLiteral("year"), QStringLiteral("year")},
        {QStringLiteral("yy"), QStringLiteral("year")},
        {QStringLiteral("yyyy"), QStringLiteral("year")},
        {QStringLiteral("quarter"), QStringLiteral("quarter")},
        {QStringLiteral("qq"), QStringLiteral("quarter")},
        {QStringLiteral("q"), QStringLiteral("quarter")},
        {QStringLiteral("month"), QStringLiteral("month")},
        {QStringLiteral("mm"), QStringLiteral("month")},
        {QStringLiteral("m"), QStringLiteral("month")},
        {QStringLiteral("dayofyear"), QStringLiteral("dayofyear")},
        {QStringLiteral("dy"), QStringLiteral("dayofyear")},
        {QStringLiteral("y"), QStringLiteral("dayofyear")},
        {QStringLiteral("day"), QStringLiteral("day")},
        {QStringLiteral("dd"), QStringLiteral("day")},
        {QStringLiteral("d"), QStringLiteral("day")},
        {QStringLiteral("week"), QStringLiteral("week")},
        {QStringLiteral("wk"), QStringLiteral("week")},
        {QStringLiteral("ww"), QStringLiteral("week")},
        {QStringLiteral("weekday"), QStringLiteral("weekday")},
        {QStringLiteral("dw"), QStringLiteral("weekday")},
        {QStringLiteral("w"), QStringLiteral("weekday")},
        {QStringLiteral("hour"), QStringLiteral("hour")},
        {QStringLiteral("hh"), QStringLiteral("hour")},
        {QStringLiteral("minute"), QStringLiteral("minute")},
        {QStringLiteral("mi"), QStringLiteral("minute")},
        {QStringLiteral("n"), QStringLiteral("minute")},
        {QStringLiteral("second"), QStringLiteral("second")},
        {QStringLiteral("ss"), QStringLiteral("second")},
        {QStringLiteral("s"), QStringLiteral("second")},
        {QStringLiteral("millisecond"), QStringLiteral("millisecond")},
        {QStringLiteral("ms"), QStringLiteral("millisecond")},
    };
    auto it = map.find(l);
    if (it == map.end())
        throw err(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(p), line, 15);
    return it.value();
}

QString sqlValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        QString s = QString::number(v.toDouble(), 'g', 17);
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) &&
            !s.contains(QLatin1String("inf")))
            s += QStringLiteral(".0");
        return s;
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        return Compiler::quote(v.toString());
    }
}

} // namespace compilation

using namespace compilation;

TypeInfo commonType(const TypeInfo &a, const TypeInfo &b)
{
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    if (a.isString() && b.isString()) {
        TypeInfo t = TypeInfo::of(a.isUnicode() || b.isUnicode() ? Type::NVarChar : Type::VarChar);
        t.size = (a.size < 0 || b.size < 0) ? -1 : std::max(a.size, b.size);
        return t;
    }
    if (a.isInteger() && b.isInteger())
        return intRank(a.type) >= intRank(b.type) ? a : b;
    if (a.isNumeric() && b.isNumeric()) {
        if (a.isFloat() || b.isFloat())
            return TypeInfo::of(Type::Float);
        const TypeInfo da = asDecimal(a), db = asDecimal(b);
        const int s = std::max(da.scale, db.scale);
        return capDecimal(std::max(da.precision - da.scale, db.precision - db.scale) + s, s);
    }
    return precedence(a) >= precedence(b) ? a : b;
}

} // namespace tsql
