#include "tsql/Compiler.h"

#include "tsql/CatalogViews.h"

#include "tsql/Parser.h"
#include "tsql/Runtime.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace tsql {

namespace {

Error err(int number, const QString &message, int line = 0, int severity = 16)
{
    return Error(number, severity, 1, message, line);
}

QString q(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

struct CExpr
{
    QString sql;
    TypeInfo type;
    bool nullable = true;
    bool isConst = false;
    QVariant value; // stored form of a constant
    bool isBool = false;
    bool isColumn = false;
    bool isAggregate = false;
    QString collation; // from a COLLATE clause: "CS_AS" or "CI_AI"
};

struct Source
{
    QString key; // lower-case alias or table name
    QString sqlAlias;
    QString tableKey; // lower-case table name when the source is a table (qualification by table name)
    QVector<ColumnInfo> columns;
    QStringList sqlColumns; // quoted SQLite names of the columns
    bool nullable = false;
    bool expressions = false; // sqlColumns hold whole expressions (APPLY), not names under sqlAlias

    QString columnSql(int i) const
    {
        return expressions ? sqlColumns[i] : sqlAlias + QLatin1Char('.') + sqlColumns[i];
    }
};

struct Scope
{
    QVector<Source> sources;
    Scope *outer = nullptr;
    // select-list aliases usable in ORDER BY
    QHash<QString, int> aliases;
};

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

int intPrecision(Type t)
{
    switch (t) {
    case Type::Bit:
        return 1;
    case Type::TinyInt:
        return 3;
    case Type::SmallInt:
        return 5;
    case Type::Int:
        return 10;
    case Type::BigInt:
        return 19;
    default:
        return 18;
    }
}

// Type precedence: higher wins in implicit conversions.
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

// Decimal view of a numeric type.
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

// The server's result type (at most 38 digits, the scale giving way first but kept at 6), with the scale
// then cut the same way to what 18 stored digits hold; the precision reported stays the server's.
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

class Impl
{
public:
    Impl(CompileEnv &env) : m_env(env) {}

    CompileEnv &m_env;
    QVector<Binding> m_bindings;
    QHash<QString, int> m_varBinding;
    QHash<int, int> m_paramBinding;
    int m_derived = 0;
    QVector<TableFunctionCall> m_tableCalls;
    // Parameters of a user function being expanded in place: name -> the argument's expression.
    QHash<QString, CExpr> m_inline;
    bool m_inlineOnly = false;
    int m_hidden = 0;

    QString bind(const Binding &b)
    {
        if (b.kind == Binding::Variable) {
            auto it = m_varBinding.find(b.name);
            if (it != m_varBinding.end())
                return QStringLiteral("?%1").arg(it.value() + 1);
            m_bindings.append(b);
            m_varBinding.insert(b.name, int(m_bindings.size() - 1));
        } else {
            auto it = m_paramBinding.find(b.index);
            if (it != m_paramBinding.end())
                return QStringLiteral("?%1").arg(it.value() + 1);
            m_bindings.append(b);
            m_paramBinding.insert(b.index, int(m_bindings.size() - 1));
        }
        return QStringLiteral("?%1").arg(m_bindings.size());
    }

    static CExpr constant(const QVariant &stored, const TypeInfo &t)
    {
        CExpr c;
        c.isConst = true;
        c.value = stored;
        c.type = t;
        c.sql = sqlValue(stored);
        c.nullable = stored.isNull();
        return c;
    }

    // ---------------------------------------------------------------- conversions

    // An integer value converted to a narrower integer type: checked against the type's range.
    CExpr rangeChecked(const QString &sql, const TypeInfo &to, const QString &source, bool fold, qint64 value,
                       int line)
    {
        const QString type = typeName(to.type).toLower();
        if (fold) {
            const QString error = integerRangeError(value, type, source, QString::number(value));
            if (!error.isEmpty())
                throw err(error.section(QLatin1Char(':'), 0, 0).toInt(), error.section(QLatin1String(": "), 1), line);
            return constant(qlonglong(value), to);
        }
        CExpr r;
        r.type = to;
        r.sql = to.type == Type::BigInt ? sql
                                        : QStringLiteral("tsql_icheck(%1, '%2', '%3')").arg(sql, type, source);
        return r;
    }

    CExpr convert(const CExpr &e, const TypeInfo &to, bool explicitCast, int style = -1, int line = 0)
    {
        const TypeInfo &from = e.type;
        if (to.isNull())
            return e;
        CExpr r;
        r.type = to;
        r.nullable = e.nullable;
        if (from.isNull() || (e.isConst && e.value.isNull())) {
            r.sql = QStringLiteral("NULL");
            r.isConst = true;
            r.value = QVariant();
            return r;
        }
        if (from == to && style < 0)
            return e;
        const bool fold = e.isConst;
        auto done = [&](const QString &sql) {
            r.sql = sql;
            return r;
        };
        auto folded = [&](const QVariant &v) {
            CExpr c = constant(v, to);
            return c;
        };
        // ---- to integer types
        if (to.isInteger()) {
            if (from.isInteger()) {
                if (to.type == Type::Bit && from.type != Type::Bit) {
                    if (fold)
                        return folded(qlonglong(e.value.toLongLong() != 0));
                    return done(
                        QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END)")
                            .arg(e.sql));
                }
                if (intRank(to.type) < intRank(from.type))
                    return rangeChecked(e.sql, to, QString(), fold, e.value.toLongLong(), line);
                return done(e.sql);
            }
            if (from.type == Type::Money || from.type == Type::SmallMoney) {
                // money rounds to the nearest whole number; other decimals are cut
                if (to.type == Type::Bit) {
                    if (fold)
                        return folded(qlonglong(e.value.toLongLong() != 0));
                    return done(
                        QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END)")
                            .arg(e.sql));
                }
                if (fold)
                    return rangeChecked(QString(), to, QStringLiteral("money"), true,
                                        Decimal(e.value.toLongLong(), from.scale).rescaled(0).units, line);
                return rangeChecked(
                    QStringLiteral("tsql_dround(%1, %2)").arg(e.sql, QString::number(pow10(from.scale))), to,
                    QStringLiteral("money"), false, 0, line);
            }
            if (from.isDecimal()) {
                if (fold) {
                    const qint64 u = e.value.toLongLong() / pow10(from.scale);
                    if (to.type == Type::Bit)
                        return folded(qlonglong(e.value.toLongLong() != 0));
                    return rangeChecked(QString(), to, QStringLiteral("numeric"), true, u, line);
                }
                if (to.type == Type::Bit)
                    return done(
                        QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END)")
                            .arg(e.sql));
                const QString whole =
                    from.scale == 0 ? e.sql
                                    : QStringLiteral("(%1 / %2)").arg(e.sql, QString::number(pow10(from.scale)));
                return rangeChecked(whole, to, QStringLiteral("numeric"), false, 0, line);
            }
            if (from.isFloat()) {
                if (to.type == Type::Bit)
                    return done(
                        QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END)")
                            .arg(e.sql));
                return done(QStringLiteral("tsql_icheck(%1, '%2', 'float')")
                                .arg(e.sql, typeName(to.type).toLower()));
            }
            if (from.isString()) {
                const QString tn = typeName(to.type).toLower();
                if (fold) {
                    bool ok = false;
                    const QString s = e.value.toString().trimmed();
                    qint64 v = s.isEmpty() ? 0 : s.toLongLong(&ok);
                    if (!ok && !s.isEmpty()) {
                        if (to.type == Type::Bit &&
                            (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                             s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
                            v = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                        } else {
                            throw err(
                                245,
                                QStringLiteral(
                                    "Conversion failed when converting the %1 value '%2' to data type %3.")
                                    .arg(from.isUnicode() ? QStringLiteral("nvarchar")
                                                          : QStringLiteral("varchar"),
                                         e.value.toString(), tn),
                                line);
                        }
                    }
                    if (to.type == Type::Bit)
                        v = v != 0;
                    const QString range = textIntegerRangeError(v, tn, e.value.toString(), from.isUnicode());
                    if (!range.isEmpty())
                        throw err(range.section(QLatin1Char(':'), 0, 0).toInt(),
                                  range.section(QLatin1String(": "), 1), line);
                    return folded(qlonglong(v));
                }
                return done(QStringLiteral("tsql_s2i(%1, '%2')").arg(e.sql, tn));
            }
            if (from.isDate() && explicitCast)
                return done(QStringLiteral("tsql_datediff('day', '1900-01-01 00:00:00.000', %1)").arg(e.sql));
        }
        // ---- to decimal
        if (to.isDecimal()) {
            const int s = to.scale;
            const int p = to.precision ? to.precision : 18;
            if (from.isInteger()) {
                if (fold) {
                    const __int128 v = __int128(e.value.toLongLong()) * pow10(s);
                    if (p < 19 && (v >= pow10(p) || v <= -pow10(p)))
                        throw err(
                            8115,
                            QStringLiteral("Arithmetic overflow error converting int to data type numeric."),
                            line);
                    return folded(qlonglong(v));
                }
                if (s == 0)
                    return done(e.sql);
                return done(QStringLiteral("(%1 * %2)").arg(e.sql, QString::number(pow10(s))));
            }
            if (from.isDecimal()) {
                const int d = s - from.scale;
                if (fold) {
                    bool ok = true;
                    Decimal dv = Decimal(e.value.toLongLong(), from.scale).rescaled(s, &ok);
                    if (!ok || (p < 19 && (dv.units >= pow10(p) || dv.units <= -pow10(p))))
                        throw err(8115,
                                  QStringLiteral(
                                      "Arithmetic overflow error converting numeric to data type numeric."),
                                  line);
                    return folded(qlonglong(dv.units));
                }
                QString sql = e.sql;
                if (d > 0)
                    sql = QStringLiteral("(%1 * %2)").arg(sql, QString::number(pow10(d)));
                else if (d < 0)
                    sql = QStringLiteral("tsql_dround(%1, %2)").arg(sql, QString::number(pow10(-d)));
                if ((p - s) < (from.precision - from.scale) && p < 19)
                    sql = QStringLiteral("tsql_dcheck(%1, %2)").arg(sql, QString::number(p));
                return done(sql);
            }
            if (from.isFloat()) {
                if (fold) {
                    const double v = std::round(e.value.toDouble() * double(pow10(s)));
                    return folded(qlonglong(v));
                }
                return done(QStringLiteral("tsql_f2d(%1, %2)").arg(e.sql, QString::number(pow10(s))));
            }
            if (from.isString()) {
                const bool money = to.type == Type::Money || to.type == Type::SmallMoney;
                if (fold) {
                    bool ok = false;
                    Decimal dv = Decimal::fromString(
                        money ? moneyLiteralText(e.value.toString()) : e.value.toString(), &ok);
                    if (!ok)
                        throw err(8114,
                                  QStringLiteral("Error converting data type %1 to numeric.")
                                      .arg(from.isUnicode() ? QStringLiteral("nvarchar")
                                                            : QStringLiteral("varchar")),
                                  line);
                    bool fits = true;
                    dv = dv.rescaled(s, &fits);
                    if (!fits || (p < 19 && (dv.units >= pow10(p) || dv.units <= -pow10(p))))
                        throw err(8115,
                                  QStringLiteral(
                                      "Arithmetic overflow error converting varchar to data type numeric."),
                                  line);
                    return folded(qlonglong(dv.units));
                }
                return done(QStringLiteral("tsql_s2d(%1, %2, %3)")
                                .arg(money ? QStringLiteral("tsql_moneytext(%1)").arg(e.sql) : e.sql,
                                     QString::number(s), QString::number(p)));
            }
        }
        // ---- to float
        if (to.isFloat()) {
            if (from.isInteger()) {
                if (fold)
                    return folded(double(e.value.toLongLong()));
                return done(QStringLiteral("CAST(%1 AS REAL)").arg(e.sql));
            }
            if (from.isDecimal()) {
                if (fold)
                    return folded(double(e.value.toLongLong()) / double(pow10(from.scale)));
                return done(
                    QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(e.sql, QString::number(pow10(from.scale))));
            }
            if (from.isFloat())
                return done(e.sql);
            if (from.isString()) {
                if (fold) {
                    bool ok = false;
                    const double v = e.value.toString().trimmed().toDouble(&ok);
                    if (!ok)
                        throw err(8114, QStringLiteral("Error converting data type varchar to float."), line);
                    return folded(v);
                }
                return done(QStringLiteral("tsql_s2f(%1)").arg(e.sql));
            }
        }
        // ---- to strings
        if (to.isString()) {
            QString sql;
            QVariant fv;
            bool canFold = fold;
            if (from.isString()) {
                sql = e.sql;
                fv = e.value;
            } else if (from.isInteger()) {
                sql = QStringLiteral("CAST(%1 AS TEXT)").arg(e.sql);
                fv = QString::number(e.value.toLongLong());
            } else if (from.type == Type::Money || from.type == Type::SmallMoney) {
                const int st = style < 0 ? 0 : style;
                if (st > 2)
                    throw err(281,
                              QStringLiteral("%1 is not a valid style number when converting from money to a "
                                             "character string.")
                                  .arg(st),
                              line);
                sql = QStringLiteral("tsql_m2s(%1, %2)").arg(e.sql, QString::number(st));
                fv = moneyText(e.value.toLongLong(), st);
            } else if (from.isDecimal()) {
                sql = QStringLiteral("tsql_d2s(%1, %2)").arg(e.sql, QString::number(from.scale));
                fv = Decimal(e.value.toLongLong(), from.scale).toString();
            } else if (from.isFloat()) {
                sql = QStringLiteral("tsql_f2s(%1)").arg(e.sql);
                fv = QString::number(e.value.toDouble(), 'g', 6);
            } else if (from.isDate()) {
                // a DATE reads as yyyy-mm-dd unless a style says otherwise
                int st = style < 0 ? (from.type == Type::Date ? 23 : 0) : style;
                if (!validDateStyle(st))
                    throw err(281,
                              QStringLiteral("%1 is not a valid style number when converting from %2 to a "
                                             "character string.")
                                  .arg(st)
                                  .arg(typeName(from.type).toLower()),
                              line);
                sql = QStringLiteral("tsql_dt2s(%1, %2)").arg(e.sql, QString::number(st));
                canFold = false;
            } else if (from.isBinary()) {
                sql = QStringLiteral("CAST(%1 AS TEXT)").arg(e.sql);
                canFold = false;
            } else {
                canFold = false;
                sql = e.sql;
            }
            if (explicitCast && to.size > 0) {
                if (canFold)
                    fv = fv.toString().left(to.size);
                else
                    sql = QStringLiteral("substr(%1, 1, %2)").arg(sql, QString::number(to.size));
            }
            if ((to.type == Type::Char || to.type == Type::NChar) && to.size > 0) {
                // CHAR(n) and NCHAR(n) hold exactly n characters: blank-padded
                if (canFold) {
                    QString padded = fv.toString();
                    if (padded.size() < to.size)
                        padded += QString(to.size - padded.size(), QLatin1Char(' '));
                    fv = padded;
                } else {
                    sql = QStringLiteral("tsql_pad(%1, %2)").arg(sql, QString::number(to.size));
                }
            }
            if (canFold)
                return folded(fv);
            return done(sql);
        }
        // ---- to date/time
        if (to.isDate()) {
            QString sql;
            if (from.isString()) {
                // CONVERT styles fix the order of day and month in the text.
                QString order = m_env.dateFormat;
                if (style == 3 || style == 103 || style == 4 || style == 104 || style == 5 || style == 105)
                    order = QStringLiteral("dmy");
                else if (style == 1 || style == 101 || style == 10 || style == 110)
                    order = QStringLiteral("mdy");
                else if (style == 11 || style == 111 || style == 120 || style == 121 || style == 126 ||
                         style == 23)
                    order = QStringLiteral("ymd");
                if (fold) {
                    const QDateTime dt = parseDateTime(e.value.toString(), order);
                    if (!dt.isValid())
                        throw err(
                            241,
                            QStringLiteral(
                                "Conversion failed when converting date and/or time from character string."),
                            line);
                    QDateTime v = dt;
                    if (to.type == Type::Date)
                        v = QDateTime(dt.date(), QTime(0, 0));
                    else if (to.type == Type::SmallDateTime)
                        v = roundedToSmallDateTime(dt);
                    return folded(dateTimeToStored(v));
                }
                sql = style >= 0 ? QStringLiteral("tsql_s2dt(%1, '%2')").arg(e.sql, order)
                                 : QStringLiteral("tsql_s2dt(%1)").arg(e.sql);
            } else if (from.isDate()) {
                sql = e.sql;
            } else if ((from.isNumeric()) && (to.type == Type::Date || to.type == Type::Time)) {
                // only DATETIME and SMALLDATETIME count days from a number
                if (!explicitCast)
                    throw err(206,
                              QStringLiteral("Operand type clash: %1 is incompatible with %2")
                                  .arg(typeName(from.type).toLower(), typeName(to.type).toLower()),
                              line);
            } else if (from.isInteger() || from.isDecimal()) {
                const CExpr days = convert(e, TypeInfo::of(Type::Int), false);
                sql = QStringLiteral("tsql_dateadd('day', %1, '1900-01-01 00:00:00.000')").arg(days.sql);
            } else if (from.isFloat()) {
                sql = QStringLiteral("tsql_dateadd('millisecond', CAST(round(%1 * 86400000) AS INTEGER), "
                                     "'1900-01-01 00:00:00.000')")
                          .arg(e.sql);
            }
            if (!sql.isEmpty()) {
                if (to.type == Type::Date)
                    sql = QStringLiteral("(substr(%1, 1, 10) || ' 00:00:00.000')").arg(sql);
                else if (to.type == Type::SmallDateTime)
                    sql = QStringLiteral("tsql_sdt(%1)").arg(sql);
                return done(sql);
            }
        }
        if (to.isBinary()) {
            if (from.isBinary())
                return done(e.sql);
            if (from.isString() || from.isInteger())
                return done(QStringLiteral("CAST(%1 AS BLOB)").arg(e.sql));
        }
        throw err(explicitCast ? 529 : 257,
                  explicitCast
                      ? QStringLiteral("Explicit conversion from data type %1 to %2 is not allowed.")
                            .arg(typeName(from.type).toLower(), typeName(to.type).toLower())
                      : QStringLiteral("Implicit conversion from data type %1 to %2 is not allowed. Use the "
                                       "CONVERT function to run this query.")
                            .arg(typeName(from.type).toLower(), typeName(to.type).toLower()),
                  line);
    }

    // TRY_CAST / TRY_CONVERT: a value that does not convert gives NULL; a conversion the server never
    // allows (int to date ...) and a wrong style are still errors.
    static bool conversionFailure(int number)
    {
        static const QSet<int> numbers = {220, 232, 241, 242, 244, 245, 248, 293, 295, 517, 8114, 8115, 8169};
        return numbers.contains(number);
    }

    CExpr tryConvert(const CExpr &a, const TypeInfo &to, int style, int line)
    {
        if (a.isConst) {
            try {
                CExpr r = convert(a, to, true, style, line);
                if (r.isConst)
                    return r;
            } catch (const Error &x) {
                if (!conversionFailure(x.number()))
                    throw;
                return constant(QVariant(), to);
            }
        }
        // the conversion's own functions run under their quiet names; the operand's keep failing
        CExpr hole = a;
        hole.isConst = false;
        hole.sql = QStringLiteral("\x01");
        CExpr r = convert(hole, to, true, style, line);
        r.sql.replace(QLatin1String("tsql_"), QLatin1String("tsql_try_"));
        r.sql.replace(QStringLiteral("\x01"), a.sql);
        r.isConst = false;
        r.nullable = true;
        return r;
    }

    // ---------------------------------------------------------------- expressions

    void requireBool(const CExpr &c, const Expr &e)
    {
        if (!c.isBool)
            throw err(4145,
                      QStringLiteral(
                          "An expression of non-boolean type specified in a context where a condition is "
                          "expected, near '%1'.")
                          .arg(e.text.isEmpty() ? QStringLiteral(")") : e.text),
                      e.line, 15);
    }
    void requireValue(const CExpr &c, const Expr &e)
    {
        if (c.isBool)
            throw err(102, QStringLiteral("Incorrect syntax near '%1'.").arg(e.text), e.line, 15);
    }

    CExpr boolExpr(const ExprP &e, Scope *scope)
    {
        CExpr c = expr(e, scope);
        requireBool(c, *e);
        return c;
    }

    CExpr valueExpr(const ExprP &e, Scope *scope)
    {
        CExpr c = expr(e, scope);
        requireValue(c, *e);
        return c;
    }

    CExpr column(const Expr &e, Scope *scope)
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

    CExpr variable(const QString &name, int line)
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

    CExpr sysVar(const Expr &e)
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

    static QString collate(const QString &sql, const QString &collation = QString())
    {
        return sql + QStringLiteral(" COLLATE TSQL") +
               (collation.isEmpty() ? QString() : QLatin1Char('_') + collation);
    }
    static int collationMode(const QString &collation)
    {
        return collation == QLatin1String("CS_AS") ? 1 : collation == QLatin1String("CI_AI") ? 2 : 0;
    }

    // An operand of the places that honour a COLLATE clause (comparisons, LIKE, IN, BETWEEN, REPLACE,
    // ORDER BY, GROUP BY); anywhere else expr() refuses the clause.
    const Expr *m_collationOk = nullptr;
    CExpr operand(const ExprP &e, Scope *scope)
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
    static QString collationOf(const CExpr &a, const CExpr &b, int line)
    {
        if (!a.collation.isEmpty() && !b.collation.isEmpty() && a.collation != b.collation)
            throw err(468,
                      QStringLiteral("Cannot resolve the collation conflict between \"Latin1_General_%1\" and "
                                     "\"Latin1_General_%2\".")
                          .arg(a.collation, b.collation),
                      line);
        return a.collation.isEmpty() ? b.collation : a.collation;
    }

    // Brings two operands to one type for comparison; returns the comparison type.
    TypeInfo unify(CExpr &a, CExpr &b, int line)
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

    CExpr comparison(const QString &op, CExpr a, CExpr b, int line)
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

    CExpr arithmetic(const QString &op, CExpr a, CExpr b, int line)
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

    static QString opName(const QString &op)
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

    CExpr expr(const ExprP &ep, Scope *scope)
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
            if (sub.types.size() != 1)
                throw err(116,
                          QStringLiteral("Only one expression can be specified in the select list when the "
                                         "subquery is not introduced with EXISTS."),
                          e.line);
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
            if (sub.types.size() != 1)
                throw err(116,
                          QStringLiteral("Only one expression can be specified in the select list when the "
                                         "subquery is not introduced with EXISTS."),
                          e.line);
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

    CExpr caseExpr(const Expr &e, Scope *scope)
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

    CExpr windowFunction(const Expr &e, Scope *scope)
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

    void argCount(const Expr &e, size_t min, size_t max)
    {
        if (e.args.size() < min || e.args.size() > max)
            throw err(174,
                      QStringLiteral("The %1 function requires %2 argument(s).")
                          .arg(e.text.toLower(), QString::number(min)),
                      e.line, 15);
    }

    CExpr str(const ExprP &a, Scope *scope, int line)
    {
        CExpr c = valueExpr(a, scope);
        if (!c.type.isString() && !c.type.isNull())
            c = convert(c, TypeInfo::of(Type::VarChar, 8000), false, -1, line);
        return c;
    }

    CExpr integer(const ExprP &a, Scope *scope, int line)
    {
        CExpr c = valueExpr(a, scope);
        if (!c.type.isInteger() && !c.type.isNull())
            c = convert(c, TypeInfo::of(Type::Int), false, -1, line);
        return c;
    }

    CExpr dateArg(const ExprP &a, Scope *scope, int line)
    {
        CExpr c = valueExpr(a, scope);
        if (!c.type.isDate() && !c.type.isNull())
            c = convert(c, TypeInfo::of(Type::DateTime), false, -1, line);
        return c;
    }

    // A DATE has no time parts for DATEADD, DATEPART and DATENAME (error 9810).
    static void checkDatePart(const QString &part, const TypeInfo &type, const QString &function, int line)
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

    QString datePartArg(const ExprP &a)
    {
        if (a->kind != EK::Column || a->parts.size() != 1)
            throw err(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(a->text), a->line,
                      15);
        return canonicalDatePart(a->text, a->line);
    }

    CExpr make(const QString &sql, const TypeInfo &t, bool agg = false)
    {
        CExpr c;
        c.sql = sql;
        c.type = t;
        c.isAggregate = agg;
        return c;
    }

    std::shared_ptr<const Statement> userFunctionFor(const QStringList &parts, bool table)
    {
        if (!m_env.userFunction)
            return nullptr;
        auto f = m_env.userFunction(parts.last().toLower());
        if (!f || f->returnsTable != table)
            return nullptr;
        return f;
    }

    // The arguments of a user function call converted to the declared parameter types.
    QVector<CExpr> userFunctionArgs(const Statement &f, const std::vector<ExprP> &args, Scope *scope,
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

    static bool isDefaultMarker(const ExprP &e)
    {
        return e && e->kind == EK::Column && e->star && e->text == QLatin1String("DEFAULT");
    }

    // DEFAULT as an argument stands for the parameter's declared default.
    static ExprP argumentOrDefault(const Statement &f, const std::vector<ExprP> &args, size_t k, int line)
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
    static const Statement *singleReturn(const Statement &f)
    {
        const std::vector<StmtP> *body = &f.body;
        while (body->size() == 1 && body->front() && body->front()->kind == SK::Block)
            body = &body->front()->body;
        if (body->size() == 1 && body->front() && body->front()->kind == SK::Return && body->front()->value)
            return body->front().get();
        return nullptr;
    }

    template <typename F> auto expanded(const Statement &f, const QVector<CExpr> &args, F compile)
    {
        QHash<QString, CExpr> saved = std::move(m_inline);
        const bool savedOnly = m_inlineOnly;
        m_inline.clear();
        for (int k = 0; k < args.size(); ++k)
            m_inline.insert(f.params[size_t(k)].name.toLower(), args[k]);
        m_inlineOnly = true;
        try {
            auto r = compile();
            m_inline = std::move(saved);
            m_inlineOnly = savedOnly;
            return r;
        } catch (...) {
            m_inline = std::move(saved);
            m_inlineOnly = savedOnly;
            throw;
        }
    }

    CExpr userFunction(const Statement &f, const Expr &e, Scope *scope)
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
    CExpr format(const Expr &e, Scope *scope)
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

    CExpr function(const Expr &e, Scope *scope)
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

    // ---------------------------------------------------------------- FROM

    Source tableSource(const TableInfo &t, const QString &alias)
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

    static Error missingTable(const QStringList &name, int line)
    {
        if (name.last().startsWith(QLatin1Char('@')))
            return err(1087, QStringLiteral("Must declare the table variable \"%1\".").arg(name.last()), line,
                       15);
        return err(208, QStringLiteral("Invalid object name '%1'.").arg(name.join(QLatin1Char('.'))), line);
    }

    const TableInfo &lookupTable(const QStringList &name, int line)
    {
        const QString n = name.last();
        const TableInfo *t = m_env.catalog->findTable(n);
        if (!t)
            throw missingTable(name, line);
        return *t;
    }

    QString tableRef(const TableRefP &r, Scope &scope, int line)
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
                ColumnInfo ci;
                ci.name = sub.names[i];
                ci.type = sub.types[i];
                ci.nullable = sub.nullable.value(i, true);
                s.columns.append(ci);
                s.sqlColumns << q(QStringLiteral("__c%1").arg(i + 1));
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
                    ColumnInfo ci;
                    ci.name = sub.names[i];
                    ci.type = sub.types[i];
                    ci.nullable = sub.nullable.value(i, true);
                    s.columns.append(ci);
                    s.sqlColumns << q(QStringLiteral("__c%1").arg(i + 1));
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
    QString catalogViewRef(const TableRefP &r, Scope &scope, int line)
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

    // CROSS APPLY / OUTER APPLY: the right side sees the columns on its left. SQLite has no lateral
    // join, but a table-valued function's argument may use them: the right side's rows travel, for each
    // row on the left, as one JSON array handed to json_each.
    int m_applied = 0;

    QString applied(const TableRefP &r, Scope &scope, int line)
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

    QString fromClause(const std::vector<TableRefP> &from, Scope &scope, int line)
    {
        QStringList parts;
        for (const TableRefP &r : from)
            parts << tableRef(r, scope, line);
        return parts.join(QStringLiteral(", "));
    }

    // ---------------------------------------------------------------- SELECT

    struct Core
    {
        QVector<CExpr> items;
        QStringList names;
        QStringList assignVars;
        QStringList assignOps;
        QString rest; // FROM ... HAVING
        QString distinct;
        QString top;
        QString topCount; // the TOP expression
        std::unique_ptr<Scope> scope;
    };

    Core core(const Select &s, Scope *outer, bool existsOnly)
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

    static bool isAggregateName(const QString &n)
    {
        return n == QLatin1String("COUNT") || n == QLatin1String("COUNT_BIG") || n == QLatin1String("SUM") ||
               n == QLatin1String("AVG") || n == QLatin1String("MIN") || n == QLatin1String("MAX");
    }

    static bool containsAggregate(const ExprP &e)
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
    void checkGrouping(const Select &s, Scope &scope)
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

    QString emitCore(Core &c, const QVector<TypeInfo> &types, bool named)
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

    QHash<QString, Source> m_ctes;

    static void checkNoOrderBy(const Select &s, int line)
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
    QString commonTableExpressions(const Select &s)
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

    CompiledQuery selectQuery(const Select &s, Scope *outer, const QVector<TypeInfo> *targetTypes,
                              bool existsOnly = false)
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

    // An OFFSET or FETCH count: a whole number not below `least`, else the server's error.
    QString rowCount(const ExprP &e, int number, const QString &message, qint64 least)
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

    // ---------------------------------------------------------------- DML

    TableInfo &targetTable(const QStringList &name, int line)
    {
        if (isCatalogViewName(name))
            throw err(259, QStringLiteral("Ad hoc updates to system catalogs are not allowed."), line);
        TableInfo *t = m_env.catalog->findTable(name.last());
        if (!t)
            throw missingTable(name, line);
        if (t->view)
            throw err(
                4405,
                QStringLiteral("View or function '%1' is not updatable because the modification affects "
                               "multiple base tables.")
                    .arg(t->name),
                line);
        return *t;
    }

    CompiledQuery insert(const Statement &s)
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
    QString findTargetAlias(const std::vector<TableRefP> &from, const QString &target,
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

    CompiledQuery update(const Statement &s)
    {
        CompiledQuery out;
        out.verb = QStringLiteral("UPDATE");
        const QString target = s.target.last();
        const TableInfo *table = nullptr;
        QString alias;
        if (!s.from.empty())
            alias = findTargetAlias(s.from, target, &table, s.line);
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
                scope.sources.append(tableSource(t, QString()));
                scope.sources.last().sqlAlias = QStringLiteral("\"__upd\"");
            } else {
                scope.sources.append(tableSource(t, QString()));
                scope.sources.last().sqlAlias = t.sqlName();
            }
        }
        if (!table)
            throw missingTable(QStringList{target}, s.line);
        if (table->view)
            throw err(
                4405,
                QStringLiteral("View or function '%1' is not updatable because the modification affects "
                               "multiple base tables.")
                    .arg(table->name),
                s.line);
        out.table = table->name;
        out.tempTable = table->temp;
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

    CompiledQuery remove(const Statement &s)
    {
        CompiledQuery out;
        out.verb = QStringLiteral("DELETE");
        const QString target = s.target.last();
        const TableInfo *table = nullptr;
        QString alias;
        if (!s.from.empty())
            alias = findTargetAlias(s.from, target, &table, s.line);
        Scope scope;
        if (alias.isEmpty()) {
            const TableInfo &t = targetTable(s.target, s.line);
            table = &t;
            if (!s.from.empty()) {
                const QString fromSql = fromClause(s.from, scope, s.line);
                scope.sources.append(tableSource(t, QString()));
                scope.sources.last().sqlAlias = QStringLiteral("\"__del\"");
                const QString where = s.where ? boolExpr(s.where, &scope).sql : QString();
                out.sql =
                    QStringLiteral(
                        "DELETE FROM %1 WHERE rowid IN (SELECT \"__del\".rowid FROM %2, %1 AS \"__del\"%3)")
                        .arg(t.sqlName(), fromSql,
                             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
            } else {
                scope.sources.append(tableSource(t, QString()));
                scope.sources.last().sqlAlias = t.sqlName();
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
        if (table->view)
            throw err(
                4405,
                QStringLiteral("View or function '%1' is not updatable because the modification affects "
                               "multiple base tables.")
                    .arg(table->name),
                s.line);
        out.table = table->name;
        out.tempTable = table->temp;
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------- catalog

int TableInfo::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableInfo::identityColumn() const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].identity)
            return i;
    return -1;
}

QString TableInfo::sqlName() const
{
    return temp ? QStringLiteral("temp.") + q(name) : q(name);
}

QJsonObject TableInfo::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("name")] = name;
    o[QStringLiteral("view")] = view;
    o[QStringLiteral("id")] = objectId;
    QJsonArray cols;
    for (const ColumnInfo &c : columns) {
        QJsonObject j;
        j[QStringLiteral("name")] = c.name;
        j[QStringLiteral("type")] = c.type.toString();
        j[QStringLiteral("t")] = int(c.type.type);
        j[QStringLiteral("size")] = c.type.size;
        j[QStringLiteral("p")] = c.type.precision;
        j[QStringLiteral("s")] = c.type.scale;
        j[QStringLiteral("null")] = c.nullable;
        if (c.identity) {
            j[QStringLiteral("identity")] = true;
            j[QStringLiteral("seed")] = c.seed;
            j[QStringLiteral("incr")] = c.increment;
        }
        if (!c.defaultName.isEmpty())
            j[QStringLiteral("defaultName")] = c.defaultName;
        if (!c.defaultSql.isEmpty())
            j[QStringLiteral("default")] = c.defaultSql;
        if (c.defaultAdded)
            j[QStringLiteral("defaultAdded")] = true;
        cols.append(j);
    }
    o[QStringLiteral("columns")] = cols;
    QJsonArray keysJ;
    for (const KeyInfo &k : keys) {
        QJsonObject j;
        j[QStringLiteral("name")] = k.name;
        j[QStringLiteral("kind")] = int(k.kind);
        j[QStringLiteral("columns")] = QJsonArray::fromStringList(k.columns);
        keysJ.append(j);
    }
    o[QStringLiteral("keys")] = keysJ;
    QJsonArray fks;
    for (const ForeignKeyInfo &f : foreignKeys) {
        QJsonObject j;
        j[QStringLiteral("name")] = f.name;
        j[QStringLiteral("columns")] = QJsonArray::fromStringList(f.columns);
        j[QStringLiteral("refTable")] = f.refTable;
        j[QStringLiteral("refColumns")] = QJsonArray::fromStringList(f.refColumns);
        j[QStringLiteral("onDelete")] = f.onDelete;
        j[QStringLiteral("onUpdate")] = f.onUpdate;
        fks.append(j);
    }
    o[QStringLiteral("foreignKeys")] = fks;
    QJsonArray checksJ;
    for (const CheckInfo &c : checks) {
        QJsonObject j;
        j[QStringLiteral("name")] = c.name;
        j[QStringLiteral("column")] = c.column;
        checksJ.append(j);
    }
    o[QStringLiteral("checks")] = checksJ;
    return o;
}

TableInfo TableInfo::fromJson(const QJsonObject &o)
{
    TableInfo t;
    t.name = o[QStringLiteral("name")].toString();
    t.view = o[QStringLiteral("view")].toBool();
    t.objectId = o[QStringLiteral("id")].toInteger();
    auto strings = [](const QJsonValue &v) {
        QStringList l;
        for (const QJsonValue &x : v.toArray())
            l << x.toString();
        return l;
    };
    for (const QJsonValue &v : o[QStringLiteral("columns")].toArray()) {
        const QJsonObject j = v.toObject();
        ColumnInfo c;
        c.name = j[QStringLiteral("name")].toString();
        c.type = TypeInfo::of(Type(j[QStringLiteral("t")].toInt()), j[QStringLiteral("size")].toInt(),
                              j[QStringLiteral("p")].toInt(), j[QStringLiteral("s")].toInt());
        c.nullable = j[QStringLiteral("null")].toBool();
        c.identity = j[QStringLiteral("identity")].toBool();
        c.seed = j[QStringLiteral("seed")].toInteger(1);
        c.increment = j[QStringLiteral("incr")].toInteger(1);
        c.defaultName = j[QStringLiteral("defaultName")].toString();
        c.defaultSql = j[QStringLiteral("default")].toString();
        c.defaultAdded = j[QStringLiteral("defaultAdded")].toBool();
        t.columns.append(c);
    }
    for (const QJsonValue &v : o[QStringLiteral("keys")].toArray()) {
        const QJsonObject j = v.toObject();
        KeyInfo k;
        k.name = j[QStringLiteral("name")].toString();
        k.kind = KeyInfo::Kind(j[QStringLiteral("kind")].toInt());
        k.columns = strings(j[QStringLiteral("columns")]);
        t.keys.append(k);
    }
    for (const QJsonValue &v : o[QStringLiteral("foreignKeys")].toArray()) {
        const QJsonObject j = v.toObject();
        ForeignKeyInfo f;
        f.name = j[QStringLiteral("name")].toString();
        f.columns = strings(j[QStringLiteral("columns")]);
        f.refTable = j[QStringLiteral("refTable")].toString();
        f.refColumns = strings(j[QStringLiteral("refColumns")]);
        f.onDelete = j[QStringLiteral("onDelete")].toString();
        f.onUpdate = j[QStringLiteral("onUpdate")].toString();
        t.foreignKeys.append(f);
    }
    for (const QJsonValue &v : o[QStringLiteral("checks")].toArray()) {
        const QJsonObject j = v.toObject();
        t.checks.append({j[QStringLiteral("name")].toString(), j[QStringLiteral("column")].toString()});
    }
    return t;
}

TableInfo *Catalog::findTable(const QString &name)
{
    if (!pseudoTables.isEmpty()) {
        auto p = pseudoTables.find(name.toLower());
        if (p != pseudoTables.end())
            return &p.value();
    }
    auto it = tables.find(name.toLower());
    return it == tables.end() ? nullptr : &it.value();
}

const TableInfo *Catalog::findTable(const QString &name) const
{
    if (!pseudoTables.isEmpty()) {
        auto p = pseudoTables.find(name.toLower());
        if (p != pseudoTables.end())
            return &p.value();
    }
    auto it = tables.find(name.toLower());
    return it == tables.end() ? nullptr : &it.value();
}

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

QString Compiler::quote(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    // SQLite reads SQL text only up to a NUL character: such characters join the literal as char(0)
    if (r.contains(QChar(0)))
        return QStringLiteral("('") + r.replace(QChar(0), QLatin1String("' || char(0) || '")) +
               QStringLiteral("')");
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

CompiledQuery Compiler::select(const Select &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.selectQuery(s, nullptr, nullptr);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::scalar(const ExprP &e, const TypeInfo &target)
{
    Impl impl(m_env);
    CExpr c = impl.valueExpr(e, nullptr);
    TypeInfo t = target.isNull() ? c.type : target;
    // Assignment to a variable truncates strings silently.
    CExpr v = impl.convert(c, t, t.isString(), -1, e->line);
    CompiledQuery out;
    out.sql = QStringLiteral("SELECT ") + v.sql;
    out.types.append(t.isNull() ? TypeInfo::of(Type::Int) : t);
    out.names.append(QString());
    out.nullable.append(true);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::condition(const ExprP &e)
{
    Impl impl(m_env);
    CExpr c = impl.boolExpr(e, nullptr);
    CompiledQuery out;
    out.sql = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(c.sql);
    out.types.append(TypeInfo::of(Type::Int));
    out.names.append(QString());
    out.nullable.append(false);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::insert(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.insert(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::update(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.update(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::remove(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.remove(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

// ---------------------------------------------------------------- DDL

namespace {

QString checkName(const QString &table, const QString &column, const QString &prefix)
{
    return QStringLiteral("%1__%2__%3").arg(prefix, table.left(9), column.left(5));
}

} // namespace

QStringList Compiler::foreignKeyTriggers(const TableInfo &child, const ForeignKeyInfo &fk)
{
    QStringList out;
    const TableInfo *parent = m_env.catalog->findTable(fk.refTable);
    if (!parent)
        throw err(
            1767,
            QStringLiteral("Foreign key '%1' references invalid table '%2'.").arg(fk.name, fk.refTable));
    QStringList refCols = fk.refColumns;
    if (refCols.isEmpty()) {
        for (const KeyInfo &k : parent->keys)
            if (k.kind == KeyInfo::PrimaryKey)
                refCols = k.columns;
    }
    if (refCols.size() != fk.columns.size())
        throw err(1770,
                  QStringLiteral("Foreign key '%1' references invalid column(s) in referenced table '%2'.")
                      .arg(fk.name, parent->name));
    QStringList childCols, parentCols;
    for (const QString &c : fk.columns) {
        const int i = child.columnIndex(c);
        if (i < 0)
            throw err(1769, QStringLiteral(
                                "Foreign key '%1' references invalid column '%2' in referencing table '%3'.")
                                .arg(fk.name, c, child.name));
        childCols << child.columns[i].name;
    }
    for (const QString &c : refCols) {
        const int i = parent->columnIndex(c);
        if (i < 0)
            throw err(1770, QStringLiteral(
                                "Foreign key '%1' references invalid column '%2' in referenced table '%3'.")
                                .arg(fk.name, c, parent->name));
        parentCols << parent->columns[i].name;
    }
    auto match = [&](const QString &childPrefix, const QString &parentPrefix) {
        QStringList conds;
        for (int i = 0; i < childCols.size(); ++i)
            conds << QStringLiteral("%1%2 = %3%4")
                         .arg(childPrefix, q(childCols[i]), parentPrefix, q(parentCols[i]));
        return conds.join(QStringLiteral(" AND "));
    };
    QStringList notNull, changed, parentChanged;
    for (const QString &c : childCols) {
        notNull << QStringLiteral("NEW.%1 IS NOT NULL").arg(q(c));
        changed << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(q(c));
    }
    for (const QString &c : parentCols)
        parentChanged << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(q(c));
    const QString columnPart = childCols.size() == 1 ? QStringLiteral(", column '%1'") : QString();
    auto conflict = [&](const QString &verb) {
        return quote(encodeError(
            547, 16,
            QStringLiteral("The %1 statement conflicted with the FOREIGN KEY constraint \"%2\". The "
                           "conflict occurred in database \"%3\", table \"dbo.%4\"%5.")
                .arg(verb, fk.name, m_env.databaseName, parent->name, columnPart.arg(parentCols.value(0)))));
    };
    auto reference = [&](const QString &verb) {
        return quote(encodeError(
            547, 16,
            QStringLiteral("The %1 statement conflicted with the REFERENCE constraint \"%2\". The "
                           "conflict occurred in database \"%3\", table \"dbo.%4\"%5.")
                .arg(verb, fk.name, m_env.databaseName, child.name, columnPart.arg(childCols.value(0)))));
    };
    const QString base = q(QStringLiteral("__fk_%1").arg(fk.name));
    auto trig = [&](const QString &suffix) { return q(QStringLiteral("__fk_%1_%2").arg(fk.name, suffix)); };
    Q_UNUSED(base);
    QStringList colList;
    for (const QString &c : childCols)
        colList << q(c);
    QStringList parentColList;
    for (const QString &c : parentCols)
        parentColList << q(c);
    out << QStringLiteral(
               "CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 AND NOT EXISTS (SELECT 1 FROM %4 WHERE %5) "
               "BEGIN SELECT RAISE(ABORT, %6); END")
               .arg(trig(QStringLiteral("i")), q(child.name), notNull.join(QStringLiteral(" AND ")),
                    q(parent->name), match(QStringLiteral("NEW."), q(parent->name) + QLatin1Char('.')),
                    conflict(QStringLiteral("INSERT")));
    out << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4 AND (%5) AND NOT EXISTS "
                          "(SELECT 1 FROM %6 "
                          "WHERE %7) BEGIN SELECT RAISE(ABORT, %8); END")
               .arg(trig(QStringLiteral("u")), colList.join(QStringLiteral(", ")), q(child.name),
                    notNull.join(QStringLiteral(" AND ")), changed.join(QStringLiteral(" OR ")),
                    q(parent->name), match(QStringLiteral("NEW."), q(parent->name) + QLatin1Char('.')),
                    conflict(QStringLiteral("UPDATE")));
    const QString childRef = match(q(child.name) + QLatin1Char('.'), QStringLiteral("OLD."));
    if (fk.onDelete == QLatin1String("CASCADE")) {
        out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4; END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name), childRef);
    } else if (fk.onDelete == QLatin1String("SET NULL")) {
        QStringList sets;
        for (const QString &c : childCols)
            sets << q(c) + QStringLiteral(" = NULL");
        out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN UPDATE %3 SET %4 WHERE %5; END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name),
                        sets.join(QStringLiteral(", ")), childRef);
    } else {
        out << QStringLiteral(
                   "CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN EXISTS (SELECT 1 FROM %3 WHERE %4) BEGIN "
                   "SELECT RAISE(ABORT, %5); END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name), childRef,
                        reference(QStringLiteral("DELETE")));
    }
    if (fk.onUpdate == QLatin1String("CASCADE")) {
        QStringList sets;
        for (int i = 0; i < childCols.size(); ++i)
            sets << QStringLiteral("%1 = NEW.%2").arg(q(childCols[i]), q(parentCols[i]));
        out << QStringLiteral(
                   "CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN UPDATE %4 SET %5 WHERE %6; END")
                   .arg(trig(QStringLiteral("pu")), parentColList.join(QStringLiteral(", ")), q(parent->name),
                        q(child.name), sets.join(QStringLiteral(", ")), childRef);
    } else {
        out << QStringLiteral(
                   "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND EXISTS (SELECT 1 FROM %5 WHERE "
                   "%6) BEGIN SELECT RAISE(ABORT, %7); END")
                   .arg(trig(QStringLiteral("pu")), parentColList.join(QStringLiteral(", ")), q(parent->name),
                        parentChanged.join(QStringLiteral(" OR ")), q(child.name), childRef,
                        reference(QStringLiteral("UPDATE")));
    }
    return out;
}

namespace {

// Column definition text of a table column and its engine checks.
QString columnSql(const ColumnInfo &c, bool rowidKey, QStringList *checks, const QString &table)
{
    QString sql = q(c.name) + QLatin1Char(' ');
    if (rowidKey) {
        sql += QStringLiteral("INTEGER PRIMARY KEY");
        if (c.identity)
            sql += QStringLiteral(" AUTOINCREMENT");
    } else {
        sql += storageType(c.type);
        if (c.type.isString())
            sql += QStringLiteral(" COLLATE TSQL");
    }
    if (!c.nullable)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty())
        sql += QStringLiteral(" DEFAULT (%1)").arg(c.defaultSql);
    if (c.type.isString() && c.type.size > 0)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(q(QStringLiteral("__len_") + c.name), q(c.name), QString::number(c.type.size));
    if (c.type.isBinary() && c.type.size > 0)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(q(QStringLiteral("__len_") + c.name), q(c.name), QString::number(c.type.size));
    if (c.type.isDecimal() && c.type.precision < 19) {
        const qint64 lim = pow10(c.type.precision);
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 > -%3 AND %2 < %3)")
                       .arg(q(QStringLiteral("__ovf_") + c.name), q(c.name), QString::number(lim));
    }
    const qint64 ranges[][2] = {{0, 255}, {-32768, 32767}, {INT32_MIN, INT32_MAX}};
    int r = c.type.type == Type::TinyInt    ? 0
            : c.type.type == Type::SmallInt ? 1
            : c.type.type == Type::Int      ? 2
                                            : -1;
    if (r >= 0 && !rowidKey)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 BETWEEN %3 AND %4)")
                       .arg(q(QStringLiteral("__int_") + c.name), q(c.name), QString::number(ranges[r][0]),
                            QString::number(ranges[r][1]));
    Q_UNUSED(table);
    return sql;
}

} // namespace

QString Compiler::columnDefinition(const ColumnInfo &c, QStringList *checks)
{
    return columnSql(c, false, checks, QString());
}

QStringList Compiler::createTableFromColumns(const QString &name, const QVector<ColumnInfo> &columns,
                                             TableInfo *out)
{
    Statement s;
    s.target = QStringList{name};
    for (const ColumnInfo &c : columns) {
        ColumnDef d;
        d.name = c.name;
        d.type = c.type;
        d.nullable = true;
        d.identity = c.identity;
        s.columnDefs.push_back(d);
    }
    return createTable(s, out);
}

QStringList Compiler::createTable(const Statement &s, TableInfo *out)
{
    const QString name = s.target.last();
    TableInfo t;
    t.name = name;
    t.temp = name.startsWith(QLatin1Char('#')) || name.startsWith(QLatin1Char('@'));
    if (m_env.catalog->findTable(name))
        throw err(2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                  s.line);
    Impl impl(m_env);
    QSet<QString> seen;
    for (const ColumnDef &d : s.columnDefs) {
        if (seen.contains(d.name.toLower()))
            throw err(
                2705,
                QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is "
                               "specified more than once.")
                    .arg(d.name, name),
                s.line);
        seen.insert(d.name.toLower());
        if (d.computed)
            throw unsupported(QStringLiteral("A coluna calculada '%1'").arg(d.name), s.line);
        ColumnInfo c;
        c.name = d.name;
        c.type = d.type;
        if (c.type.isDecimal() && c.type.precision > 18)
            c.type.precision = 18;
        c.nullable = d.nullable && !d.identity;
        c.identity = d.identity;
        c.seed = d.identitySeed;
        c.increment = d.identityIncrement;
        if (d.defaultExpr) {
            Impl di(m_env);
            CExpr v = di.valueExpr(d.defaultExpr, nullptr);
            c.defaultSql = di.convert(v, c.type, false, -1, s.line).sql;
            c.defaultName =
                d.defaultName.isEmpty()
                    ? QStringLiteral("DF__%1__%2__%3")
                          .arg(name.left(9), d.name.left(5), QString::number(m_env.catalog->nextObjectId, 16))
                          .toUpper()
                    : d.defaultName;
        }
        t.columns.append(c);
    }
    // Constraints.
    QStringList constraintSql;
    QString rowidColumn;
    for (const ConstraintDef &k : s.constraints) {
        if (k.kind == ConstraintDef::PrimaryKey || k.kind == ConstraintDef::Unique) {
            KeyInfo key;
            key.kind = k.kind == ConstraintDef::PrimaryKey ? KeyInfo::PrimaryKey : KeyInfo::Unique;
            key.columns = k.columns;
            key.name = k.name.isEmpty() ? QStringLiteral("%1__%2__%3")
                                              .arg(k.kind == ConstraintDef::PrimaryKey ? QStringLiteral("PK")
                                                                                       : QStringLiteral("UQ"),
                                                   name.left(8),
                                                   QString::number(m_env.catalog->nextObjectId++, 16)
                                                       .rightJustified(16, QLatin1Char('0')))
                                              .toUpper()
                                        : k.name;
            for (const QString &c : k.columns) {
                const int i = t.columnIndex(c);
                if (i < 0)
                    throw err(
                        1911,
                        QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(c),
                        s.line);
                if (key.kind == KeyInfo::PrimaryKey) {
                    if (t.columns[i].nullable && s.columnDefs[size_t(i)].explicitNull)
                        throw err(
                            8111,
                            QStringLiteral(
                                "Cannot define PRIMARY KEY constraint on nullable column in table '%1'.")
                                .arg(name),
                            s.line);
                    t.columns[i].nullable = false;
                }
            }
            for (const KeyInfo &other : t.keys)
                if (other.kind == KeyInfo::PrimaryKey && key.kind == KeyInfo::PrimaryKey)
                    throw err(8110,
                              QStringLiteral("Cannot add multiple PRIMARY KEY constraints to table '%1'.")
                                  .arg(name),
                              s.line);
            if (key.kind == KeyInfo::PrimaryKey && key.columns.size() == 1) {
                const ColumnInfo &c = t.columns[t.columnIndex(key.columns[0])];
                if (c.type.isInteger() && c.type.type != Type::Bit)
                    rowidColumn = c.name;
            }
            QStringList cols;
            for (const QString &c : key.columns)
                cols << q(t.columns[t.columnIndex(c)].name);
            if (rowidColumn.isEmpty() || key.kind != KeyInfo::PrimaryKey)
                constraintSql << QStringLiteral("CONSTRAINT %1 %2 (%3)")
                                     .arg(q(key.name),
                                          key.kind == KeyInfo::PrimaryKey ? QStringLiteral("PRIMARY KEY")
                                                                          : QStringLiteral("UNIQUE"),
                                          cols.join(QStringLiteral(", ")));
            t.keys.append(key);
        } else if (k.kind == ConstraintDef::Check) {
            CheckInfo ci;
            ci.name = k.name.isEmpty() ? checkName(name, k.column, QStringLiteral("CK")) +
                                             QStringLiteral("__%1")
                                                 .arg(m_env.catalog->nextObjectId++, 16, 16, QLatin1Char('0'))
                                                 .toUpper()
                                       : k.name;
            ci.column = k.column;
            Impl ck(m_env);
            Scope scope;
            Source src;
            src.key = name.toLower();
            src.sqlAlias = q(name);
            src.columns = t.columns;
            for (const ColumnInfo &col : t.columns)
                src.sqlColumns << q(col.name);
            scope.sources.append(src);
            // Inside a table definition columns are referenced unqualified.
            src.sqlAlias.clear();
            CExpr c = ck.boolExpr(k.check, &scope);
            if (!ck.m_bindings.isEmpty())
                throw err(8116, QStringLiteral("Variables are not allowed in the CHECK constraint."), s.line);
            QString sql = c.sql;
            sql.replace(q(name) + QLatin1Char('.'), QString());
            constraintSql << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(q(ci.name), sql);
            t.checks.append(ci);
        } else if (k.kind == ConstraintDef::ForeignKey) {
            ForeignKeyInfo f;
            f.name = k.name.isEmpty() ? QStringLiteral("FK__%1__%2__%3")
                                            .arg(name.left(9), k.columns.value(0).left(5),
                                                 QString::number(m_env.catalog->nextObjectId++, 16)
                                                     .rightJustified(16, QLatin1Char('0')))
                                            .toUpper()
                                      : k.name;
            f.columns = k.columns;
            f.refTable = k.refTable.last();
            f.refColumns = k.refColumns;
            f.onDelete = k.onDelete;
            f.onUpdate = k.onUpdate;
            if (!t.temp)
                t.foreignKeys.append(f);
        }
    }
    int identity = t.identityColumn();
    if (identity >= 0 && t.columns[identity].name.compare(rowidColumn, Qt::CaseInsensitive) != 0) {
        // An identity column that is not the single-column key becomes the row id anyway, with a unique key.
        if (rowidColumn.isEmpty()) {
            rowidColumn = t.columns[identity].name;
        } else {
            throw err(50000,
                      QStringLiteral("IDENTITY is supported only on the primary key column (table '%1').")
                          .arg(name),
                      s.line);
        }
    }
    if (identity >= 0 && t.columns[identity].increment == 0)
        throw unsupported(QStringLiteral("IDENTITY com incremento zero (tabela '%1')").arg(name), s.line);
    if (!t.temp) {
        // constraints are objects of the database: their names are unique in it
        const auto namesOf = [](const TableInfo &table) {
            QStringList names;
            for (const KeyInfo &k : table.keys)
                if (k.kind == KeyInfo::PrimaryKey || k.kind == KeyInfo::Unique)
                    names << k.name;
            for (const ForeignKeyInfo &f : table.foreignKeys)
                names << f.name;
            for (const CheckInfo &c : table.checks)
                names << c.name;
            for (const ColumnInfo &c : table.columns)
                if (!c.defaultName.isEmpty())
                    names << c.defaultName;
            return names;
        };
        QSet<QString> taken;
        for (const TableInfo &other : std::as_const(m_env.catalog->tables)) {
            if (other.temp)
                continue;
            taken.insert(other.name.toLower());
            for (const QString &n : namesOf(other))
                taken.insert(n.toLower());
        }
        for (const ObjectInfo &o : std::as_const(m_env.catalog->objects))
            taken.insert(o.name.toLower());
        for (const QString &n : namesOf(t)) {
            if (taken.contains(n.toLower()) || n.compare(name, Qt::CaseInsensitive) == 0)
                throw err(2714,
                          QStringLiteral("There is already an object named '%1' in the database.").arg(n),
                          s.line);
            taken.insert(n.toLower());
        }
    }
    QStringList columnDefs, checks;
    for (const ColumnInfo &c : t.columns)
        columnDefs << columnSql(c, c.name.compare(rowidColumn, Qt::CaseInsensitive) == 0, &checks, name);
    QStringList all = columnDefs + constraintSql + checks;
    QStringList sql;
    sql << QStringLiteral("CREATE %1TABLE %2 (%3)")
               .arg(t.temp ? QStringLiteral("TEMP ") : QString(), q(name), all.join(QStringLiteral(", ")));
    if (identity >= 0 && (t.columns[identity].seed != 1 || t.columns[identity].increment != 1))
        sql << QStringLiteral("INSERT INTO %1sqlite_sequence (name, seq) VALUES (%2, %3)")
                   .arg(t.temp ? QStringLiteral("temp.") : QString(), quote(name),
                        QString::number(t.columns[identity].seed - t.columns[identity].increment));
    // Foreign keys need the table in the catalog first (self references).
    t.objectId = m_env.catalog->nextObjectId++;
    *out = t;
    if (!t.foreignKeys.isEmpty()) {
        const bool had = m_env.catalog->tables.contains(name.toLower());
        m_env.catalog->tables.insert(name.toLower(), t);
        try {
            for (const ForeignKeyInfo &f : t.foreignKeys)
                sql << foreignKeyTriggers(t, f);
        } catch (...) {
            if (!had)
                m_env.catalog->tables.remove(name.toLower());
            throw;
        }
        if (!had)
            m_env.catalog->tables.remove(name.toLower());
    }
    return sql;
}

QStringList Compiler::createIndex(const Statement &s, TableInfo *table)
{
    QStringList cols;
    for (int i = 0; i < s.columns.size(); ++i) {
        const int ci = table->columnIndex(s.columns[i]);
        if (ci < 0)
            throw err(1911,
                      QStringLiteral("Column name '%1' does not exist in the target table or view.")
                          .arg(s.columns[i]),
                      s.line);
        cols << q(table->columns[ci].name) + (s.columnDesc[size_t(i)] ? QStringLiteral(" DESC") : QString());
    }
    for (const KeyInfo &k : table->keys)
        if (k.name.compare(s.name, Qt::CaseInsensitive) == 0)
            throw err(
                1913,
                QStringLiteral("The operation failed because an index or statistics with name '%1' already "
                               "exists on table '%2'.")
                    .arg(s.name, table->name),
                s.line);
    QString where;
    if (s.indexWhere) {
        Impl impl(m_env);
        Scope scope;
        Source src;
        src.key = table->name.toLower();
        src.sqlAlias = q(table->name);
        src.columns = table->columns;
        for (const ColumnInfo &col : table->columns)
            src.sqlColumns << q(col.name);
        scope.sources.append(src);
        where = impl.boolExpr(s.indexWhere, &scope).sql;
        where.replace(q(table->name) + QLatin1Char('.'), QString());
        where = QStringLiteral(" WHERE ") + where;
    }
    KeyInfo k;
    k.name = s.name;
    k.kind = s.unique ? KeyInfo::UniqueIndex : KeyInfo::Index;
    k.columns = s.columns;
    table->keys.append(k);
    return {QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)%6")
                .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(),
                     table->temp ? QStringLiteral("temp.") : QString(),
                     q(table->name + QLatin1Char('$') + s.name), q(table->name),
                     cols.join(QStringLiteral(", ")), where)};
}

QStringList Compiler::createView(const Statement &s, TableInfo *out)
{
    const QString name = s.target.last();
    if (!s.orAlter && m_env.catalog->findTable(name))
        throw err(2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                  s.line);
    Impl impl(m_env);
    Impl::checkNoOrderBy(*s.select, s.line);
    CompiledQuery c = impl.selectQuery(*s.select, nullptr, nullptr);
    if (!impl.m_bindings.isEmpty())
        throw err(4104, QStringLiteral("Views or functions cannot reference variables or parameters."),
                  s.line);
    if (!impl.m_tableCalls.isEmpty())
        throw unsupported(QStringLiteral("Uma view sobre função de tabela com várias instruções"), s.line);
    TableInfo t;
    t.name = name;
    t.view = true;
    QStringList names;
    QSet<QString> seen;
    for (int i = 0; i < c.names.size(); ++i) {
        if (c.names[i].isEmpty())
            throw err(
                4511,
                QStringLiteral(
                    "Create View or Function failed because no column name was specified for column %1.")
                    .arg(i + 1),
                s.line);
        if (seen.contains(c.names[i].toLower()))
            throw err(
                4506,
                QStringLiteral("Column names in each view or function must be unique. Column name '%1' in "
                               "view or function '%2' is specified more than once.")
                    .arg(c.names[i], name),
                s.line);
        seen.insert(c.names[i].toLower());
        ColumnInfo ci;
        ci.name = c.names[i];
        ci.type = c.types[i];
        ci.nullable = c.nullable.value(i, true);
        t.columns.append(ci);
        names << q(c.names[i]);
    }
    const TableInfo *old = m_env.catalog->findTable(name);
    t.objectId = old ? old->objectId : m_env.catalog->nextObjectId++;
    *out = t;
    QStringList sql;
    if (old)
        sql << QStringLiteral("DROP VIEW IF EXISTS %1").arg(q(name));
    sql << QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(q(name), names.join(QStringLiteral(", ")), c.sql);
    return sql;
}

QStringList Compiler::alterTable(const Statement &s, TableInfo *table)
{
    QStringList sql;
    if (s.alterAction == QLatin1String("ADD")) {
        for (const ColumnDef &d : s.columnDefs) {
            if (d.computed)
                throw unsupported(QStringLiteral("A coluna calculada '%1'").arg(d.name), s.line);
            if (table->columnIndex(d.name) >= 0)
                throw err(2705,
                          QStringLiteral(
                              "Column names in each table must be unique. Column name '%1' in table '%2' "
                              "is specified more than once.")
                              .arg(d.name, table->name),
                          s.line);
            ColumnInfo c;
            c.name = d.name;
            c.type = d.type;
            c.nullable = d.nullable;
            if (d.identity)
                throw unsupported(QStringLiteral("Acrescentar uma coluna IDENTITY"), s.line);
            if (d.defaultExpr) {
                Impl di(m_env);
                CExpr v = di.valueExpr(d.defaultExpr, nullptr);
                c.defaultSql = di.convert(v, c.type, false, -1, s.line).sql;
                c.defaultName = d.defaultName;
            } else if (!c.nullable) {
                throw err(4901,
                          QStringLiteral(
                              "ALTER TABLE only allows columns to be added that can contain nulls, or have "
                              "a DEFAULT definition specified, or the column being added is an identity or "
                              "timestamp column, or alternatively if none of the previous conditions are "
                              "satisfied the table must be empty to allow addition of this column. Column "
                              "'%1' cannot be added to non-empty table '%2' because it does not satisfy "
                              "these conditions.")
                              .arg(c.name, table->name),
                          s.line);
            }
            QStringList checks;
            QString def = columnSql(c, false, &checks, table->name);
            sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table->sqlName(), def);
            table->columns.append(c);
        }
        for (const ConstraintDef &k : s.constraints) {
            if (k.kind == ConstraintDef::ForeignKey) {
                ForeignKeyInfo f;
                f.name = k.name;
                f.columns = k.columns.isEmpty() ? QStringList{k.column} : k.columns;
                f.refTable = k.refTable.last();
                f.refColumns = k.refColumns;
                f.onDelete = k.onDelete;
                f.onUpdate = k.onUpdate;
                sql << foreignKeyTriggers(*table, f);
                table->foreignKeys.append(f);
            } else if (k.kind == ConstraintDef::PrimaryKey || k.kind == ConstraintDef::Unique) {
                QStringList cols;
                for (const QString &c : k.columns)
                    cols << q(c);
                sql << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(q(table->name + QLatin1Char('$') + k.name), table->sqlName(),
                                cols.join(QStringLiteral(", ")));
                KeyInfo key;
                key.name = k.name;
                key.kind = k.kind == ConstraintDef::PrimaryKey ? KeyInfo::PrimaryKey : KeyInfo::Unique;
                key.columns = k.columns;
                table->keys.append(key);
            } else if (k.kind == ConstraintDef::Check) {
                Impl ck(m_env);
                Scope scope;
                Source src;
                src.key = table->name.toLower();
                src.sqlAlias = QStringLiteral("NEW");
                src.columns = table->columns;
                for (const ColumnInfo &col : table->columns)
                    src.sqlColumns << q(col.name);
                scope.sources.append(src);
                const QString cond = ck.boolExpr(k.check, &scope).sql;
                const QString msg = QStringLiteral(
                    "The %1 statement conflicted with the CHECK constraint \"%2\". The conflict "
                    "occurred in database \"%3\", table \"dbo.%4\".");
                for (const QString &verb : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")})
                    sql << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN NOT (%4) BEGIN SELECT "
                                          "RAISE(ABORT, %5); END")
                               .arg(q(QStringLiteral("__ck_%1_%2").arg(k.name, verb.left(1))), verb,
                                    table->sqlName(), cond,
                                    quote(encodeError(
                                        547, 16, msg.arg(verb, k.name, m_env.databaseName, table->name))));
                table->checks.append({k.name, QString()});
            } else if (k.kind == ConstraintDef::Default) {
                const int ci = table->columnIndex(k.column);
                if (ci < 0)
                    throw err(1752,
                              QStringLiteral(
                                  "Column '%1' in table '%2' is invalid for creating a default constraint.")
                                  .arg(k.column, table->name),
                              s.line);
                Impl di(m_env);
                CExpr v = di.valueExpr(k.defaultExpr, nullptr);
                table->columns[ci].defaultSql = di.convert(v, table->columns[ci].type, false, -1, s.line).sql;
                table->columns[ci].defaultName = k.name;
                // SQLite cannot change a column default in place: the INSERT compiler writes it out.
                table->columns[ci].defaultAdded = true;
                sql << QStringLiteral("SELECT 1");
            }
        }
        return sql;
    }
    if (s.alterAction == QLatin1String("DROP CONSTRAINT")) {
        for (const QString &n : s.dropNames) {
            bool found = false;
            for (int i = 0; i < table->foreignKeys.size(); ++i) {
                if (table->foreignKeys[i].name.compare(n, Qt::CaseInsensitive) == 0) {
                    for (const char *suffix : {"i", "u", "d", "pu"})
                        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                                   .arg(q(QStringLiteral("__fk_%1_%2")
                                              .arg(table->foreignKeys[i].name, QLatin1String(suffix))));
                    table->foreignKeys.removeAt(i);
                    found = true;
                    break;
                }
            }
            for (int i = 0; !found && i < table->checks.size(); ++i) {
                if (table->checks[i].name.compare(n, Qt::CaseInsensitive) == 0) {
                    sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                               .arg(q(QStringLiteral("__ck_%1_I").arg(n)));
                    sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                               .arg(q(QStringLiteral("__ck_%1_U").arg(n)));
                    table->checks.removeAt(i);
                    found = true;
                }
            }
            for (ColumnInfo &c : table->columns) {
                if (!found && c.defaultName.compare(n, Qt::CaseInsensitive) == 0) {
                    c.defaultName.clear();
                    c.defaultSql.clear();
                    found = true;
                }
            }
            if (!found)
                throw err(3728, QStringLiteral("'%1' is not a constraint.").arg(n), s.line);
        }
        if (sql.isEmpty())
            sql << QStringLiteral("SELECT 1");
        return sql;
    }
    if (s.alterAction == QLatin1String("NOCHECK") || s.alterAction == QLatin1String("CHECK") ||
        s.alterAction.endsWith(QLatin1String("TRIGGER"))) {
        return {QStringLiteral("SELECT 1")};
    }
    throw unsupported(QStringLiteral("ALTER TABLE %1").arg(s.alterAction), s.line);
}

} // namespace tsql
