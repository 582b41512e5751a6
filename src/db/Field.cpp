#include "db/Field.h"

#include "db/DataSet.h"
#include "db/DisplayFormat.h"

#include <QLocale>
#include <QUuid>

namespace db {

Field::Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_size(size), m_kind(kind)
{}

int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return qBound(4, m_size, 60);
    case FieldType::Memo:
        return 40;
    case FieldType::Boolean:
        return 5;
    case FieldType::DateTime:
        return 18;
    case FieldType::Date:
        return 10;
    default:
        return 12;
    }
}

QVariant Field::value() const
{
    if (m_valueOverride)
        return *m_valueOverride;
    const DataSet::Row *row = m_dataSet->activeRow();
    return row ? row->values.value(m_index) : QVariant();
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(this, value);
}

QVariant Field::oldValue() const
{
    const DataSet::Row *row = m_dataSet->activeRow();
    return row && !isCalculated() ? row->original.value(m_index) : QVariant();
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

void Field::cutToDecimals()
{
    if (m_type != FieldType::Bcd || isNull() || m_size < 0 || m_size >= Money::Decimals)
        return;
    const Money value = asMoney();
    const Money cut = value.truncated(m_size);
    if (cut != value)
        setValue(QVariant::fromValue(cut));
}

QString Field::asString() const
{
    return plainText(value());
}

int Field::asInteger() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid() ? 0 : convertValue(v, FieldType::Integer).toInt();
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid() ? 0 : convertValue(v, FieldType::LargeInt).toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid() ? 0.0 : convertValue(v, FieldType::Float).toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    return !(v.isNull() || !v.isValid()) && convertValue(v, FieldType::Boolean).toBool();
}

Money Field::asMoney() const
{
    return toMoney(value());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid() ? QDateTime() : convertValue(v, FieldType::DateTime).toDateTime();
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid() ? QByteArray() : convertValue(v, FieldType::Bytes).toByteArray();
}

QString Field::plainText(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>()) {
        // The general form: comma as separator, no trailing zeros ("4,5", "10").
        QString text = v.value<Money>().toString(Money::Decimals);
        const int point = text.indexOf(QLatin1Char('.'));
        QString frac = text.mid(point + 1);
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        return frac.isEmpty() ? text.left(point) : text.left(point) + QLatin1Char(',') + frac;
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale(QLocale::Portuguese, QLocale::Brazil)
            .toString(v.toDouble(), 'g', 15)
            .remove(QLatin1Char('.'));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

QString Field::displayTextFor(const QVariant &v) const
{
    if (onGetText) {
        m_valueOverride = &v;
        struct Reset
        {
            const Field *f;
            ~Reset() { f->m_valueOverride = nullptr; }
        } reset{this};
        return onGetText(*this, true);
    }
    if (!v.isValid() || v.isNull())
        return {};
    if (!m_displayFormat.isEmpty()) {
        switch (m_type) {
        case FieldType::Bcd:
            return formatMoney(m_displayFormat, toMoney(v));
        case FieldType::Float:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return formatMoney(m_displayFormat, toMoney(v));
        case FieldType::DateTime:
        case FieldType::Date:
        case FieldType::Time:
            return formatDateTime(m_displayFormat, convertValue(v, FieldType::DateTime).toDateTime());
        default:
            break;
        }
    }
    if (m_type == FieldType::Memo)
        return v.toString();
    return plainText(v);
}

QString Field::displayText() const
{
    return displayTextFor(value());
}

QString Field::text() const
{
    if (onGetText)
        return onGetText(*this, false);
    return asString();
}

void Field::setText(const QString &text)
{
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    setValue(text);
}

} // namespace db
