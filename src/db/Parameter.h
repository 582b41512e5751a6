#pragma once
// Parameters of datasets, commands and procedure calls. The program writes them as :Name in its SQL
// texts (one Parameter per distinct name, however often the name occurs); procedure calls get theirs
// from the server (@RETURN_VALUE first). Names are matched without regard to letter case.

#include "db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

class Parameter
{
public:
    Parameter() = default;
    explicit Parameter(const QString &name, FieldType type = FieldType::Unknown,
                       ParameterDirection direction = ParameterDirection::Input, int size = 0);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    ParameterDirection direction() const { return m_direction; }
    void setDirection(ParameterDirection direction) { m_direction = direction; }
    bool isInput() const;
    bool isOutput() const;
    // Text length or byte count; for decimals the precision and the scale are apart.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }
    // Declared decimals of a decimal parameter, -1 when unknown. Values are cut (never rounded) to
    // them when sent.
    int numericScale() const { return m_scale; }
    void setNumericScale(int scale) { m_scale = scale; }

    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    void clear() { m_value = QVariant(); }

    // The type the value is sent with: the declared one, else the value's own.
    FieldType effectiveType() const;
    // The value as it goes to the driver: converted to the type, decimals cut to the scale.
    QVariant valueForSending() const;

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    ParameterDirection m_direction = ParameterDirection::Input;
    int m_size = 0;
    int m_precision = 0;
    int m_scale = -1;
    QVariant m_value;
};

class Parameters
{
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Parameter &operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    const Parameter &operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // nullptr when there is none of that name (letter case ignored; "@Nome" and "Nome" are taken as
    // the same name when only one of them is there).
    Parameter *find(const QString &name);
    const Parameter *find(const QString &name) const;
    int indexOf(const QString &name) const;
    // Throws Exception "Parâmetro 'X' não encontrado." when missing.
    Parameter &byName(const QString &name);
    // Sets the value of the parameter of that name; throws when missing.
    void setValue(const QString &name, const QVariant &value);
    QVariant value(const QString &name) const;

    // Adding may move the others: do not keep references across it.
    Parameter &add(const Parameter &parameter);
    void clear() { m_items.clear(); }

    // Makes the list hold exactly these names, in this order, keeping type and value of the
    // parameters already there (so a re-parsed SQL text keeps what was set).
    void syncNames(const QStringList &names);

private:
    std::vector<Parameter> m_items;
};

} // namespace db
