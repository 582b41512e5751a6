// The embedded driver: the in-process T-SQL engine over one database file.

#include "db/DatabaseError.h"
#include "db/Driver.h"
#include "platform/AppContext.h"
#include "tsql/Engine.h"

#include <limits>

namespace db {

namespace {

FieldType fieldTypeOf(tsql::Type type, int size)
{
    switch (type) {
    case tsql::Type::Null:
        return FieldType::Unknown;
    case tsql::Type::Bit:
        return FieldType::Boolean;
    case tsql::Type::TinyInt:
    case tsql::Type::SmallInt:
        return FieldType::SmallInt;
    case tsql::Type::Int:
        return FieldType::Integer;
    case tsql::Type::BigInt:
        return FieldType::LargeInt;
    case tsql::Type::Decimal:
    case tsql::Type::Money:
    case tsql::Type::SmallMoney:
        return FieldType::Bcd;
    case tsql::Type::Float:
    case tsql::Type::Real:
        return FieldType::Float;
    case tsql::Type::Char:
    case tsql::Type::VarChar:
    case tsql::Type::NChar:
    case tsql::Type::NVarChar:
        return size < 0 ? FieldType::Memo : FieldType::String;
    case tsql::Type::Text:
    case tsql::Type::NText:
        return FieldType::Memo;
    case tsql::Type::Binary:
    case tsql::Type::VarBinary:
    case tsql::Type::Image:
        return FieldType::Bytes;
    case tsql::Type::DateTime:
    case tsql::Type::SmallDateTime:
        return FieldType::DateTime;
    case tsql::Type::Date:
        return FieldType::Date;
    case tsql::Type::Time:
        return FieldType::Time;
    case tsql::Type::UniqueIdentifier:
        return FieldType::Guid;
    }
    return FieldType::Unknown;
}

DatabaseError translate(const tsql::Error &e)
{
    ErrorRecord r;
    r.nativeError = e.number();
    r.message = e.message();
    r.sqlState = QStringLiteral("42000");
    if (e.message().contains(DatabaseError::TimeoutMessage, Qt::CaseInsensitive))
        r.sqlState = QStringLiteral("HYT00");
    else if (e.number() == 18456)
        r.sqlState = QStringLiteral("28000");
    return DatabaseError::fromRecords({r}, e.message());
}

QVariant toEngine(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return QVariant::fromValue(tsql::Decimal::fromMoney(value.value<Money>().scaled()));
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    return value;
}

QVariant fromEngine(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<tsql::Decimal>()) {
        const tsql::Decimal d = value.value<tsql::Decimal>();
        bool ok = true;
        if (d.scale > Money::Decimals) {
            // Cut, never round, what does not fit four decimals.
            qint64 units = d.units;
            for (int s = d.scale; s > Money::Decimals; --s)
                units /= 10;
            return QVariant::fromValue(Money::fromScaled(units));
        }
        const tsql::Decimal scaled = d.rescaled(Money::Decimals, &ok);
        if (ok)
            return QVariant::fromValue(Money::fromScaled(scaled.units));
        return QVariant::fromValue(Money::fromDouble(d.toDouble()));
    }
    switch (type) {
    case FieldType::Date:
        return value.toDateTime().date();
    case FieldType::Time:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().time();
        return convertValue(value, FieldType::Time);
    case FieldType::Bcd:
        return QVariant::fromValue(toMoney(value));
    default:
        return value;
    }
}

ResultSet convert(const tsql::ResultSet &in, int maxRows)
{
    ResultSet out;
    for (const tsql::Column &c : in.columns) {
        ColumnInfo info;
        info.name = c.name;
        info.type = fieldTypeOf(c.type, c.size);
        info.size = c.size < 0 ? 0 : c.size;
        info.precision = c.precision;
        info.scale = c.scale;
        info.nullable = c.nullable;
        out.columns << info;
    }
    const qsizetype count = maxRows > 0 ? qMin<qsizetype>(maxRows, in.rows.size()) : in.rows.size();
    out.rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QVector<QVariant> &row = in.rows[i];
        QVector<QVariant> converted(row.size());
        for (qsizetype c = 0; c < row.size() && c < out.columns.size(); ++c)
            converted[c] = fromEngine(row[c], out.columns[c].type);
        out.rows << converted;
    }
    return out;
}

ParameterDirection directionOf(tsql::ParameterDirection d)
{
    switch (d) {
    case tsql::ParameterDirection::Input:
        return ParameterDirection::Input;
    case tsql::ParameterDirection::Output:
        return ParameterDirection::Output;
    case tsql::ParameterDirection::InputOutput:
        return ParameterDirection::InputOutput;
    case tsql::ParameterDirection::ReturnValue:
        return ParameterDirection::ReturnValue;
    }
    return ParameterDirection::Input;
}

tsql::ParameterDirection engineDirection(ParameterDirection d)
{
    switch (d) {
    case ParameterDirection::Input:
        return tsql::ParameterDirection::Input;
    case ParameterDirection::Output:
        return tsql::ParameterDirection::Output;
    case ParameterDirection::InputOutput:
        return tsql::ParameterDirection::InputOutput;
    case ParameterDirection::ReturnValue:
        return tsql::ParameterDirection::ReturnValue;
    }
    return tsql::ParameterDirection::Input;
}

class EmbeddedDriver : public Driver
{
public:
    void open(const ConnectionParams &params) override
    {
        close();
        try {
            m_session = tsql::Session::open(params.embeddedFilePath(), params.login, params.password);
        } catch (const tsql::Error &e) {
            throw translate(e);
        }
        m_session->setClock([] { return platform::AppContext::now(); });
    }

    void close() override { m_session.reset(); }
    bool isOpen() const override { return m_session != nullptr; }

    // BEGIN TRAN takes the write lock at once, so it waits for other workstations like a statement.
    void beginTransaction(int timeout) override
    {
        limitarEspera(timeout);
        run(QStringLiteral("BEGIN TRANSACTION"));
    }

    void commit() override
    {
        if (m_session->transactionCount() > 0)
            run(QStringLiteral("COMMIT TRANSACTION"));
    }

    void rollback() override
    {
        // A trigger or a procedure may have rolled the transaction back already.
        if (m_session->transactionCount() > 0)
            run(QStringLiteral("ROLLBACK TRANSACTION"));
    }

    DriverResult execute(DriverStatement &st) override
    {
        limitarEspera(st.timeout);
        tsql::ExecResult r;
        try {
            if (st.procedure) {
                QVector<tsql::ProcedureArgument> args;
                for (const Parameter &p : *st.parameters) {
                    if (p.direction() == ParameterDirection::ReturnValue)
                        continue;
                    tsql::ProcedureArgument a;
                    a.name = p.name().startsWith(QLatin1Char('@')) ? p.name() : QLatin1Char('@') + p.name();
                    a.direction = engineDirection(p.direction());
                    if (p.isInput())
                        a.value = toEngine(p.valueForSending());
                    args << a;
                }
                r = m_session->callProcedure(st.sql, args);
            } else {
                QVector<QVariant> values;
                values.reserve(st.parsed.markers.size());
                for (const QString &name : std::as_const(st.parsed.markers)) {
                    const Parameter *p = st.parameters ? st.parameters->find(name) : nullptr;
                    if (!p)
                        throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
                    values << toEngine(p->valueForSending());
                }
                r = m_session->execute(st.parsed.text, values);
            }
        } catch (const tsql::Error &e) {
            throw translate(e);
        }
        DriverResult result;
        result.rowsAffected = r.rowsAffected;
        for (const tsql::ResultSet &rs : std::as_const(r.resultSets))
            result.resultSets << convert(rs, st.maxRows);
        if (st.procedure) {
            for (Parameter &p : *st.parameters) {
                if (p.direction() == ParameterDirection::ReturnValue) {
                    p.setValue(r.returnValue ? QVariant(*r.returnValue) : QVariant());
                    continue;
                }
                if (!p.isOutput())
                    continue;
                const QString name =
                    p.name().startsWith(QLatin1Char('@')) ? p.name() : QLatin1Char('@') + p.name();
                for (const auto &out : std::as_const(r.outputParameters)) {
                    if (out.first.compare(name, Qt::CaseInsensitive) == 0) {
                        p.setValue(convertValue(fromEngine(out.second, p.dataType()), p.dataType()));
                        break;
                    }
                }
            }
        }
        return result;
    }

    Parameters procedureParameters(const QString &procedureName) override
    {
        Parameters params;
        QVector<tsql::ProcedureParameter> list;
        try {
            list = m_session->procedureParameters(procedureName);
        } catch (const tsql::Error &e) {
            throw translate(e);
        }
        for (const tsql::ProcedureParameter &pp : std::as_const(list)) {
            Parameter p(pp.name, fieldTypeOf(pp.type, pp.size), directionOf(pp.direction), pp.size);
            if (p.dataType() == FieldType::Bcd) {
                p.setPrecision(pp.precision);
                p.setNumericScale(pp.scale);
            }
            params.add(p);
        }
        return params;
    }

private:
    void limitarEspera(int timeout)
    {
        m_session->setCommandTimeout(timeout);
        // Waiting for another workstation's lock counts against the same limit, as on a server.
        const int espera = timeout > 0 && timeout < std::numeric_limits<int>::max() / 1000
                               ? timeout * 1000
                               : std::numeric_limits<int>::max();
        if (m_session->busyTimeout() != espera)
            m_session->setBusyTimeout(espera);
    }

    void run(const QString &sql)
    {
        try {
            m_session->execute(sql);
        } catch (const tsql::Error &e) {
            throw translate(e);
        }
    }

    std::unique_ptr<tsql::Session> m_session;
};

} // namespace

std::unique_ptr<Driver> createEmbeddedDriver()
{
    return std::make_unique<EmbeddedDriver>();
}

} // namespace db
