#pragma once
// One column of a dataset's current record: typed access to its value and its value as read from
// the server, the display label, size, required flag, display format and read-only flag, and the
// text hooks the program uses to show and take values in its own way (times of day as H:MM).
// A calculated field is filled by the dataset's onCalcFields handler.

#include "db/Types.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {

class DataSet;

enum class FieldKind { Data, Calculated };

class Field
{
public:
    Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind);

    DataSet *dataSet() const { return m_dataSet; }
    const QString &name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    // Position among the dataset's fields.
    int index() const { return m_index; }

    // Characters for text; decimal places for Bcd fields.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }

    // The name the user sees (the field name when none was given).
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // ",0.00", "R$ ,0.00", "0.000", "dd/mm/yyyy hh:nn" (see DisplayFormat.h).
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Characters a grid column shows (0: from the size).
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }

    // The current record's value; in edit and insert the value being edited.
    QVariant value() const;
    // Stores a value, converted to the field's type (text cut to the size). Allowed in edit and
    // insert state, and for calculated fields inside onCalcFields.
    void setValue(const QVariant &value);
    // The value as the record was read from the server (null for a new record).
    QVariant oldValue() const;
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    // Bcd fields: cuts the value towards zero to the declared decimals (12.345 -> 12.34) and stores
    // it back. Nothing happens to other fields, nulls, or values that already fit.
    void cutToDecimals();

    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    Money asMoney() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QByteArray asBytes() const;

    // What a grid or a label shows: onGetText, else the display format, else the plain text.
    QString displayText() const;
    // The text an editor starts from: onGetText (not for display), else the plain text.
    QString text() const;
    // Takes a typed text: onSetText, else converted to the field's type (empty text is null).
    void setText(const QString &text);

    // The same texts for any value of this field (grids show other rows than the current one).
    QString displayTextFor(const QVariant &value) const;
    QString plainText(const QVariant &value) const;

    // Hooks. onGetText(field, display) returns the text; onSetText(field, text) stores a value (and
    // may throw EAbortSilencioso to refuse it); onValidate runs with the new value in place and
    // may throw to refuse it; onChange runs after a value was stored.
    std::function<QString(const Field &, bool display)> onGetText;
    std::function<void(Field &, const QString &)> onSetText;
    std::function<void(Field &)> onValidate;
    std::function<void(Field &)> onChange;

private:
    friend class DataSet;
    DataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_precision = 0;
    FieldKind m_kind;
    int m_index = -1;
    QString m_displayLabel;
    QString m_displayFormat;
    int m_displayWidth = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_persistent = false;
    // The (otherwise plain) text being shown through a hook for another row.
    mutable const QVariant *m_valueOverride = nullptr;
};

} // namespace db
