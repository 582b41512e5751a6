/*
 * Implements how a Parameter's value is prepared for sending and how the Parameters list finds
 * entries by name. The sending type is the declared one, or the value's own type when that is
 * Unknown; the value is converted to it and, for Bcd, cut to the scale. Every lookup (find,
 * byName, setValue, value, syncNames) goes through indexOf.
 */
#include "db/Parameter.h"

#include "Comum/Excecoes.h"

namespace db {

Parameter::Parameter(const QString &name, FieldType type, ParameterDirection direction, int size)
    : m_name(name), m_type(type), m_direction(direction), m_size(size)
{}

bool Parameter::isInput() const
{
    return m_direction == ParameterDirection::Input || m_direction == ParameterDirection::InputOutput;
}

bool Parameter::isOutput() const
{
    // Every direction other than Input counts, so InputOutput is both input and output.
    return m_direction != ParameterDirection::Input;
}

FieldType Parameter::effectiveType() const
{
    return m_type != FieldType::Unknown ? m_type : typeOfValue(m_value);
}

QVariant Parameter::valueForSending() const
{
    if (isNull())
        return {};
    const FieldType type = effectiveType();
    QVariant v = convertValue(m_value, type);
    // A scale of -1 (unknown), or one at or above Money::Decimals, leaves the converted value as
    // is; with scale 2, 1.239 becomes 1.23.
    if (type == FieldType::Bcd && m_scale >= 0 && m_scale < Money::Decimals)
        v = QVariant::fromValue(v.value<Money>().truncated(m_scale));
    return v;
}

Parameter *Parameters::find(const QString &name)
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[static_cast<size_t>(i)];
}

const Parameter *Parameters::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[static_cast<size_t>(i)];
}

int Parameters::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    // A procedure's "@Nome" may be asked for as "Nome" and the other way round.
    auto bare = [](const QString &n) { return n.startsWith(QLatin1Char('@')) ? n.mid(1) : n; };
    const QString wanted = bare(name);
    // This pass runs only after no exact match, so when both "@Nome" and "Nome" exist, the
    // spelling asked for wins; otherwise the earliest match in list order is returned.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (bare(m_items[i].name()).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

Parameter &Parameters::byName(const QString &name)
{
    Parameter *p = find(name);
    if (!p)
        throw Exception(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    return *p;
}

void Parameters::setValue(const QString &name, const QVariant &value)
{
    byName(name).setValue(value);
}

QVariant Parameters::value(const QString &name) const
{
    const Parameter *p = find(name);
    return p ? p->value() : QVariant();
}

Parameter &Parameters::add(const Parameter &parameter)
{
    m_items.push_back(parameter);
    return m_items.back();
}

void Parameters::syncNames(const QStringList &names)
{
    std::vector<Parameter> next;
    next.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names) {
        // find still searches the old m_items, which stay intact until the move below.
        const Parameter *old = find(name);
        if (old) {
            Parameter p = *old;
            // Takes the new spelling, so "nome" becomes "Nome" while keeping its type and value.
            p.setName(name);
            next.push_back(p);
        } else {
            // Unmatched names start with Unknown type, Input direction and no value.
            next.emplace_back(name);
        }
    }
    m_items = std::move(next);
}

} // namespace db
