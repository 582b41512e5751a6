#include "tsql/CompilerInternal.h"

namespace tsql {
namespace compilation {

QString Impl::bind(const Binding &b)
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

CExpr Impl::constant(const QVariant &stored, const TypeInfo &t)
{
    CExpr c;
    c.isConst = true;
    c.value = stored;
    c.type = t;
    c.sql = sqlValue(stored);
    c.nullable = stored.isNull();
    return c;
}

// An integer value converted to a narrower integer type: checked against the type's range.
CExpr Impl::rangeChecked(const QString &sql, const TypeInfo &to, const QString &source, bool fold,
                         qint64 value, int line)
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

CExpr Impl::convert(const CExpr &e, const TypeInfo &to, bool explicitCast, int style, int line)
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
bool Impl::conversionFailure(int number)
{
    static const QSet<int> numbers = {220, 232, 241, 242, 244, 245, 248, 293, 295, 517, 8114, 8115, 8169};
    return numbers.contains(number);
}

CExpr Impl::tryConvert(const CExpr &a, const TypeInfo &to, int style, int line)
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

void Impl::requireBool(const CExpr &c, const Expr &e)
{
    if (!c.isBool)
        throw err(4145,
                  QStringLiteral(
                      "An expression of non-boolean type specified in a context where a condition is "
                      "expected, near '%1'.")
                      .arg(e.text.isEmpty() ? QStringLiteral(")") : e.text),
                  e.line, 15);
}

void Impl::requireValue(const CExpr &c, const Expr &e)
{
    if (c.isBool)
        throw err(102, QStringLiteral("Incorrect syntax near '%1'.").arg(e.text), e.line, 15);
}

} // namespace compilation
} // namespace tsql
