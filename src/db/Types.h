#pragma once
// Value types shared by fields, parameters and the drivers. Values travel as QVariant:
// text QString, whole numbers int / qlonglong, bool, double, exact decimals Money, date and time
// QDateTime / QDate / QTime, binary QByteArray; a null value is an invalid QVariant.

#include "Comum/Money.h"

#include <QString>
#include <QVariant>

namespace db {

enum class FieldType {
    Unknown,
    String,   // varchar / char / nvarchar up to the declared size
    Memo,     // text / varchar(max): long text
    SmallInt, // smallint, tinyint
    Integer,  // int
    LargeInt, // bigint
    Boolean,  // bit
    Float,    // float / real
    Bcd,      // decimal / numeric / money: exact, held as Money
    DateTime, // datetime
    Date,
    Time,
    Bytes, // binary / varbinary / image
    Guid,
};

enum class ParameterDirection { Input, Output, InputOutput, ReturnValue };

QString fieldTypeName(FieldType type);
bool isNumericType(FieldType type);
bool isTextType(FieldType type);

// Converts a value to the representation the given type uses (Money for Bcd, qlonglong for
// LargeInt ...). Empty text gives null for every type but String and Memo. Throws Exception with a
// Portuguese message when the value cannot be converted.
QVariant convertValue(const QVariant &value, FieldType type);

// Money from any numeric value or decimal text; null gives zero.
Money toMoney(const QVariant &value);

// Orders two values: null first, numbers by value (Money exactly), dates by time, text without
// regard to letter case (and then with it, so the order is total).
int compareValues(const QVariant &a, const QVariant &b);

// The type that best describes a value (for parameters that were given a value but no type).
FieldType typeOfValue(const QVariant &value);

} // namespace db
