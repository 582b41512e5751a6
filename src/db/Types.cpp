/*
 * Converts, classifies and orders the QVariant values of fields and parameters. convertValue maps
 * a value to the representation of a FieldType, using toWhole for whole numbers, plainDecimal for
 * decimal text and toMoney for exact decimals. When it cannot convert, it throws Exception through
 * invalid. typeOfValue derives a FieldType from a value's metatype, and compareValues uses it to
 * choose how to compare two values: as numbers, dates, times, bytes or, failing those, as text in
 * Portuguese collation.
 */
#include "db/Types.h"

#include "Comum/Excecoes.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <cmath>
#include <limits>

namespace db {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Bcd:
        return QStringLiteral("BCD");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    case FieldType::Guid:
        return QStringLiteral("Guid");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType type)
{
    // Guid counts as text because convertValue holds it as a QString.
    return type == FieldType::String || type == FieldType::Memo || type == FieldType::Guid;
}

namespace {

[[noreturn]] void invalid(const QVariant &value, const char *what)
{
    throw Exception(
        QStringLiteral("'%1' não é um valor %2 válido.").arg(value.toString(), QString::fromUtf8(what)));
}

bool isMoney(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Money>();
}

// Decimal text as the user or a driver writes it: '.' or ',' as separator; with both present the
// last one is the decimal separator ("1.234,56" and "1,234.56").
QString plainDecimal(QString text)
{
    text = text.trimmed();
    const int comma = text.lastIndexOf(QLatin1Char(','));
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (comma >= 0 && dot >= 0) {
        // The separator that occurs earlier is taken as the group separator. In "1.234,56" the
        // comma is last, so the dots are removed, giving "1234,56"; in "1,234.56" the commas go,
        // giving "1234.56". With only one kind present nothing is removed.
        const QChar group = comma > dot ? QLatin1Char('.') : QLatin1Char(',');
        text.remove(group);
    }
    return text;
}

qlonglong toWhole(const QVariant &value, qlonglong min, qlonglong max)
{
    qlonglong result = 0;
    bool ok = false;
    if (isMoney(value)) {
        const Money m = value.value<Money>();
        // Money holds a scaled integer; any remainder modulo Money::Scale is a fractional part, so
        // the value is not whole.
        if (m.scaled() % Money::Scale != 0)
            invalid(value.value<Money>().toString(4), "inteiro");
        result = m.scaled() / Money::Scale;
        ok = true;
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        // Doubles must already be whole: 3.0 gives 3, 3.5 throws.
        if (std::trunc(d) != d || std::isnan(d))
            invalid(value, "inteiro");
        result = static_cast<qlonglong>(d);
        ok = true;
    } else if (value.metaType().id() == QMetaType::QString) {
        // Text is trimmed first, so " 42 " gives 42.
        result = value.toString().trimmed().toLongLong(&ok);
    } else {
        result = value.toLongLong(&ok);
    }
    // The range check comes after conversion, so 40000 as SmallInt throws even though it is a
    // valid whole number.
    if (!ok || result < min || result > max)
        invalid(value, "inteiro");
    return result;
}

} // namespace

Money toMoney(const QVariant &value)
{
    // Null or invalid gives a default Money instead of an error.
    if (!value.isValid() || value.isNull())
        return {};
    if (isMoney(value))
        return value.value<Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    // Bool counts as a whole number here: true gives Money from 1.
    case QMetaType::Bool:
        return Money::fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(value.toDouble());
    default:
        break;
    }
    Money m;
    // Other types, text above all, go through plainDecimal first, so "1.234,56" reaches
    // tryFromString as "1234,56".
    if (!Money::tryFromString(plainDecimal(value.toString()), &m))
        invalid(value, "numérico");
    return m;
}

QVariant convertValue(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    // An empty string means no value for every non-text type, so an empty edit box gives null
    // rather than a conversion error.
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty() &&
        type != FieldType::String && type != FieldType::Memo)
        return {};
    switch (type) {
    case FieldType::Unknown:
        return value;
    case FieldType::String:
    case FieldType::Memo:
        if (isMoney(value))
            return value.value<Money>().toString(4);
        if (value.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case FieldType::Guid:
        return value.toString();
    case FieldType::SmallInt:
        // The range is checked by toWhole, then narrowed to int, which is also what Integer uses.
        return static_cast<int>(toWhole(value, -32768, 32767));
    case FieldType::Integer:
        return static_cast<int>(
            toWhole(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    case FieldType::LargeInt:
        return toWhole(value, std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max());
    case FieldType::Boolean: {
        // Text must be one of the listed words after trimming and lowering case: " Sim " is true,
        // "yes" throws.
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("sim") ||
                t == QLatin1String("verdadeiro"))
                return true;
            if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("não") ||
                t == QLatin1String("falso"))
                return false;
            invalid(value, "lógico");
        }
        if (isMoney(value))
            return !value.value<Money>().isZero();
        // Other types go through QVariant::toBool, so any non-zero number is true.
        return value.toBool();
    }
    case FieldType::Float: {
        if (isMoney(value))
            return value.value<Money>().toDouble();
        bool ok = false;
        const double d = value.metaType().id() == QMetaType::QString
                             ? plainDecimal(value.toString()).toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok)
            invalid(value, "numérico");
        return d;
    }
    case FieldType::Bcd:
        return QVariant::fromValue(toMoney(value));
    case FieldType::DateTime: {
        if (value.metaType().id() == QMetaType::QDateTime)
            return value;
        if (value.metaType().id() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        // A bare time gets the fixed date 1899-12-30.
        if (value.metaType().id() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), value.toTime());
        const QString text = value.toString().trimmed();
        // Formats are tried in order and the first valid parse wins; text matching none of them
        // throws.
        for (const char *format : {"dd/MM/yyyy HH:mm:ss.zzz", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",
                                   "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                   "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
            if (dt.isValid())
                return dt;
        }
        invalid(value, "de data e hora");
    }
    case FieldType::Date: {
        if (value.metaType().id() == QMetaType::QDate)
            return value;
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString text = value.toString().trimmed();
        for (const char *format : {"dd/MM/yyyy", "yyyy-MM-dd", "dd/MM/yy"}) {
            const QDate d = QDate::fromString(text, QString::fromLatin1(format));
            if (d.isValid())
                return d;
        }
        // Text in none of the date formats is tried as a date and time, and its time part is
        // dropped; if that also fails, the DateTime branch throws.
        const QVariant dt = convertValue(value, FieldType::DateTime);
        return dt.toDateTime().date();
    }
    case FieldType::Time: {
        if (value.metaType().id() == QMetaType::QTime)
            return value;
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().time();
        const QString text = value.toString().trimmed();
        // H:mm accepts a one-digit hour such as "9:05".
        for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm"}) {
            const QTime t = QTime::fromString(text, QString::fromLatin1(format));
            if (t.isValid())
                return t;
        }
        invalid(value, "de hora");
    }
    case FieldType::Bytes:
        // Text is stored as its UTF-8 bytes.
        if (value.metaType().id() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    // Reached only for a type outside the enumerators.
    return value;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    const FieldType ta = typeOfValue(a);
    const FieldType tb = typeOfValue(b);
    if (isNumericType(ta) && isNumericType(tb)) {
        if (ta == FieldType::Float || tb == FieldType::Float) {
            const double x = ta == FieldType::Bcd ? a.value<Money>().toDouble() : a.toDouble();
            const double y = tb == FieldType::Bcd ? b.value<Money>().toDouble() : b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Money against a whole number goes through toMoney so that the comparison stays exact:
        // Money 2.50 against int 2 gives 1.
        if (ta == FieldType::Bcd || tb == FieldType::Bcd) {
            const Money x = toMoney(a);
            const Money y = toMoney(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const qlonglong x = a.toLongLong();
        const qlonglong y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // false sorts before true.
    if (ta == FieldType::Boolean && tb == FieldType::Boolean)
        return int(a.toBool()) - int(b.toBool());
    if ((ta == FieldType::DateTime || ta == FieldType::Date) &&
        (tb == FieldType::DateTime || tb == FieldType::Date)) {
        // A Date is taken as midnight of that day, so it equals a date-time at 00:00 on the same
        // day.
        const QDateTime x = ta == FieldType::Date ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime y = tb == FieldType::Date ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == FieldType::Time && tb == FieldType::Time)
        return a.toTime() < b.toTime() ? -1 : (a.toTime() > b.toTime() ? 1 : 0);
    if (ta == FieldType::Bytes && tb == FieldType::Bytes)
        return a.toByteArray().compare(b.toByteArray());
    // Every other pair, including mixed kinds such as a number and a text, is compared as text.
    const QString x = ta == FieldType::Bcd ? a.value<Money>().toString(4) : a.toString();
    const QString y = tb == FieldType::Bcd ? b.value<Money>().toString(4) : b.toString();
    // Portuguese order: letter case and accents matter only to break ties.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int ci = collator.compare(x, y);
    // The collator ignores letter case, and only on a tie does plain QString order decide:
    // comparing "abc" with "ABC" gives 1, because 'A' has a lower code than 'a'.
    return ci != 0 ? (ci < 0 ? -1 : 1) : (x < y ? -1 : (x > y ? 1 : 0));
}

FieldType typeOfValue(const QVariant &value)
{
    if (isMoney(value))
        return FieldType::Bcd;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        // Short and int values map to Integer, never to SmallInt.
        return FieldType::Integer;
    case QMetaType::UInt:
    // UInt can exceed int, so it needs LargeInt.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Bytes;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

} // namespace db
