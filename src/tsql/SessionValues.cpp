#include "tsql/SessionInternal.h"

namespace tsql {

QVariant SessionPrivate::bindingValue(const Binding &b) const
{
    if (b.kind == Binding::Param)
        return storedParam(b.index);
    const QString &n = b.name;
    if (n.startsWith(QLatin1String("@@"))) {
        if (n == QLatin1String("@@rowcount"))
            return qlonglong(rowCount);
        if (n.startsWith(QLatin1String("@@update:")))
            return qlonglong(updatedColumns.contains(n.mid(9)) ? 1 : 0);
        if (n == QLatin1String("@@trancount"))
            return qlonglong(tranCount);
        if (n == QLatin1String("@@scope_identity"))
            return scopeIdentity;
        if (n == QLatin1String("@@identity"))
            return lastIdentity;
        if (n == QLatin1String("@@error"))
            return qlonglong(lastError);
        if (n == QLatin1String("@@version"))
            return QString::fromLatin1(kVersion).arg(QLatin1String(sqlite3_libversion()));
        if (n == QLatin1String("@@spid"))
            return qlonglong(51);
        if (n == QLatin1String("@@servername") || n == QLatin1String("@@servicename") ||
            n == QLatin1String("@@host_name"))
            return QSysInfo::machineHostName();
        if (n == QLatin1String("@@language"))
            return language;
        if (n == QLatin1String("@@culture")) // FORMAT without a culture: the session's language
            return language == QStringLiteral("Português (Brasil)") ? QStringLiteral("pt-BR")
                   : language.compare(QLatin1String("us_english"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("en-US")
                       : QStringLiteral("en-GB");
        if (n == QLatin1String("@@app_name"))
            return QStringLiteral("valtrix");
        if (n == QLatin1String("@@datefirst"))
            return qlonglong(dateFirstValue);
        if (n == QLatin1String("@@nestlevel"))
            return qlonglong(procDepth);
        if (n == QLatin1String("@@fetch_status"))
            return qlonglong(0);
        if (n == QLatin1String("@@error_number"))
            return errorNumber;
        if (n == QLatin1String("@@error_message"))
            return errorMessage;
        if (n == QLatin1String("@@error_severity"))
            return errorSeverity;
        if (n == QLatin1String("@@error_state"))
            return errorState;
        if (n == QLatin1String("@@error_procedure"))
            return errorProcedure;
        if (n == QLatin1String("@@xact_state"))
            return qlonglong(tranCount == 0 ? 0 : doomed ? -1 : 1);
        if (n == QLatin1String("@@error_line"))
            return errorLine;
        return QVariant();
    }
    return vars.value(n).value;
}

QVariant SessionPrivate::storedParam(int index) const
{
    if (index >= params.size())
        return QVariant();
    return toStored(params[index], paramTypes.value(index));
}

QVariant SessionPrivate::toStored(const QVariant &v, const TypeInfo &t)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    if (v.userType() == qMetaTypeId<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        if (t.isDecimal())
            return qlonglong(d.rescaled(t.scale).units);
        return qlonglong(d.units);
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return qlonglong(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULongLong:
        return qlonglong(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return v.toByteArray();
    case QMetaType::QDateTime:
        return dateTimeToStored(v.toDateTime());
    case QMetaType::QDate:
        return dateTimeToStored(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
        return v.toString();
    }
}

TypeInfo SessionPrivate::typeOfParam(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return TypeInfo();
    if (v.userType() == qMetaTypeId<Decimal>())
        return TypeInfo::decimal(18, v.value<Decimal>().scale);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return TypeInfo::of(Type::Bit);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return TypeInfo::of(Type::Int);
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULongLong:
        return TypeInfo::of(Type::BigInt);
    case QMetaType::Double:
    case QMetaType::Float:
        return TypeInfo::of(Type::Float);
    case QMetaType::QByteArray:
        return TypeInfo::of(Type::VarBinary, -1);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return TypeInfo::of(Type::DateTime);
    case QMetaType::QTime:
        return TypeInfo::of(Type::Time);
    default:
        return TypeInfo::of(Type::NVarChar, v.toString().size() > 4000 ? -1 : 4000);
    }
}

void SessionPrivate::bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

void SessionPrivate::bindAll(sqlite3_stmt *st, const CompiledQuery &q)
{
    for (int i = 0; i < q.bindings.size(); ++i)
        bindValue(st, i + 1, bindingValue(q.bindings[i]));
}

QVariant SessionPrivate::columnStored(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                          sqlite3_column_bytes(st, i));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / 2);
    }
}

// Stored form -> the API's value.
QVariant SessionPrivate::toApi(const QVariant &v, const TypeInfo &t)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (t.type) {
    case Type::Bit:
        return v.toLongLong() != 0;
    case Type::TinyInt:
    case Type::SmallInt:
    case Type::Int: {
        // SQLite computes in 64 bits: an INT result beyond 32 bits is SQL Server's overflow.
        const qint64 x = v.toLongLong();
        if (x > INT32_MAX || x < INT32_MIN || v.typeId() == QMetaType::Double)
            throw Error(
                8115, 16, 2,
                QStringLiteral("Arithmetic overflow error converting expression to data type int."));
        return int(x);
    }
    case Type::BigInt:
        if (v.typeId() == QMetaType::Double)
            throw Error(
                8115, 16, 2,
                QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        return qlonglong(v.toLongLong());
    case Type::Decimal:
    case Type::Money:
    case Type::SmallMoney:
        if (v.typeId() == QMetaType::Double)
            return QVariant::fromValue(Decimal(qint64(std::llround(v.toDouble())), t.scale));
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            Decimal d = Decimal::fromString(v.toString(), &ok);
            return ok ? QVariant::fromValue(d.rescaled(t.scale)) : QVariant();
        }
        return QVariant::fromValue(Decimal(v.toLongLong(), t.scale));
    case Type::Float:
    case Type::Real:
        return v.toDouble();
    case Type::Char:
    case Type::NChar: {
        QString s = v.toString();
        if (t.size > 0 && s.size() < t.size)
            s += QString(t.size - s.size(), QLatin1Char(' '));
        return s;
    }
    case Type::Binary:
    case Type::VarBinary:
    case Type::Image:
        return v.toByteArray();
    case Type::DateTime:
    case Type::SmallDateTime:
    case Type::Date:
        return storedToDateTime(v.toString());
    case Type::Time:
        return QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss.zzz"));
    case Type::Null:
        if (v.typeId() == QMetaType::LongLong)
            return int(v.toLongLong());
        return v;
    default:
        return v.toString();
    }
}

// A stored value of one type assigned to a variable of another (SELECT @v = col).
QVariant SessionPrivate::convertStored(const QVariant &v, const TypeInfo &from, const TypeInfo &to)
{
    if (v.isNull() || from == to)
        return v;
    const QVariant api = toApi(v, from);
    if (to.isString()) {
        QString s;
        if (from.type == Type::Money || from.type == Type::SmallMoney)
            s = moneyText(api.value<Decimal>().rescaled(4).units, 0);
        else if (from.isDecimal())
            s = api.value<Decimal>().toString();
        else if (from.isDate())
            s = formatDateTime(api.toDateTime(), from.type == Type::Date ? 23 : 0);
        else
            s = v.toString();
        if (to.size > 0)
            s = s.left(to.size);
        if ((to.type == Type::Char || to.type == Type::NChar) && s.size() < to.size)
            s += QString(to.size - s.size(), QLatin1Char(' '));
        return s;
    }
    if (to.isDecimal()) {
        if (from.isDecimal())
            return qlonglong(Decimal(v.toLongLong(), from.scale).rescaled(to.scale).units);
        if (from.isInteger())
            return qlonglong(v.toLongLong() * pow10(to.scale));
        if (from.isFloat())
            return qlonglong(std::llround(v.toDouble() * double(pow10(to.scale))));
        bool ok = false;
        Decimal d = Decimal::fromString(v.toString(), &ok);
        if (!ok)
            throw Error(8114, 16, 5, QStringLiteral("Error converting data type varchar to numeric."));
        return qlonglong(d.rescaled(to.scale).units);
    }
    if (to.isInteger()) {
        auto checked = [&](qlonglong x, const QString &source) -> QVariant {
            if (to.type == Type::Bit)
                return qlonglong(x != 0);
            const QString error =
                integerRangeError(x, typeName(to.type).toLower(), source, QString::number(x));
            if (!error.isEmpty())
                throw Error(error.section(QLatin1Char(':'), 0, 0).toInt(), 16, 1,
                            error.section(QLatin1String(": "), 1));
            return x;
        };
        if (from.type == Type::Money || from.type == Type::SmallMoney)
            return checked(Decimal(v.toLongLong(), from.scale).rescaled(0).units, QStringLiteral("money"));
        if (from.isDecimal())
            return checked(v.toLongLong() / pow10(from.scale), QStringLiteral("numeric"));
        if (from.isFloat())
            return checked(qlonglong(v.toDouble()), QStringLiteral("float"));
        if (from.isInteger())
            return checked(v.toLongLong(), QString());
        if (from.isString()) {
            bool ok = false;
            const qlonglong x = v.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw Error(
                    245, 16, 1,
                    QStringLiteral(
                        "Conversion failed when converting the varchar value '%1' to data type int.")
                        .arg(v.toString()));
            return x;
        }
        return v;
    }
    if (to.isFloat()) {
        if (from.isDecimal())
            return double(v.toLongLong()) / double(pow10(from.scale));
        return v.toDouble();
    }
    if (to.isDate() && from.isString()) {
        const QDateTime dt = parseDateTime(v.toString(), dateFormatValue);
        if (!dt.isValid())
            throw Error(241, 16, 1,
                        QStringLiteral(
                            "Conversion failed when converting date and/or time from character string."));
        return dateTimeToStored(dt);
    }
    return v;
}

QVariant SessionPrivate::valueStored(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_value_text16(v)),
                       sqlite3_value_bytes16(v) / 2);
    }
}

} // namespace tsql
