// The odbc driver: a real server through the ODBC driver manager (unixODBC on Linux). Text goes
// through the wide-character calls, so every QString crosses as UTF-16 without loss.

#include "db/DatabaseError.h"
#include "db/Driver.h"
#include "platform/ClientAliases.h"

#include <QDateTime>
#include <QHash>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <deque>

namespace db {

namespace {

const SQLSMALLINT SqlSsTime2 = -154; // SQL Server's time(n)

const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

QString fromWide(const SQLWCHAR *text, qsizetype length = -1)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QList<ErrorRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<ErrorRecord> records;
    if (!handle)
        return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, message,
                                            static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        ErrorRecord r;
        r.sqlState = fromWide(state, 5);
        r.nativeError = static_cast<int>(native);
        r.message = fromWide(message, qMin<qsizetype>(length, std::size(message) - 1));
        records << r;
    }
    return records;
}

[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &what)
{
    throw DatabaseError::fromRecords(diagnostics(handleType, handle), what);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *what)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(handleType, handle, QString::fromLatin1(what));
}

// Quotes a value for a connection string when it holds characters that would end or change it.
QString attribute(const QString &value)
{
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
        value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('=')) || value.trimmed() != value) {
        QString v = value;
        v.replace(QLatin1String("}"), QLatin1String("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    return value;
}

QString defaultOdbcDriverName()
{
    const QString fromEnvironment = qEnvironmentVariable("VALTRIX_ODBC_DRIVER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef Q_OS_WIN
    return QStringLiteral("SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

FieldType fieldTypeOf(SQLSMALLINT sqlType, SQLULEN size)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return size == 0 || size > 8000 ? FieldType::Memo : FieldType::String;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::Memo;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        return FieldType::SmallInt;
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_BIGINT:
        return FieldType::LargeInt;
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return FieldType::Bcd;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_DATETIME:
        return FieldType::DateTime;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return FieldType::Time;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldType::Bytes;
    case SQL_GUID:
        return FieldType::Guid;
    default:
        return FieldType::Unknown;
    }
}

class OdbcEnvironment
{
public:
    OdbcEnvironment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            throw DatabaseError(QStringLiteral("Não foi possível iniciar o gerenciador de drivers ODBC."));
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~OdbcEnvironment() { SQLFreeHandle(SQL_HANDLE_ENV, m_env); }
    SQLHENV handle() const { return m_env; }

    static OdbcEnvironment &instance()
    {
        static OdbcEnvironment env;
        return env;
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
};

// One bound parameter's storage; it must stay put until the statement is done.
struct Binding
{
    QByteArray data;
    SQLLEN indicator = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimals = 0;
    FieldType type = FieldType::Unknown;
};

class Statement
{
public:
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            fail(SQL_HANDLE_DBC, dbc, QStringLiteral("SQLAllocHandle"));
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    SQLHSTMT handle() const { return m_stmt; }
    void check(SQLRETURN rc, const char *what) const { db::check(rc, SQL_HANDLE_STMT, m_stmt, what); }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

class OdbcDriver : public Driver
{
public:
    ~OdbcDriver() override { close(); }

    void open(const ConnectionParams &params) override
    {
        close();
        SQLHENV env = OdbcEnvironment::instance().handle();
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_dbc)))
            fail(SQL_HANDLE_ENV, env, QStringLiteral("SQLAllocHandle"));
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(params.loginTimeout)), 0);
        const QString text = odbcConnectionText(params);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc =
            SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS, out,
                              static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            const QList<ErrorRecord> records = diagnostics(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = SQL_NULL_HDBC;
            throw DatabaseError::fromRecords(records, QStringLiteral("Falha de conexão"));
        }
        m_open = true;
    }

    void close() override
    {
        if (m_dbc) {
            if (m_open)
                SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        m_dbc = SQL_NULL_HDBC;
        m_open = false;
    }

    bool isOpen() const override { return m_open; }

    void beginTransaction(int) override
    {
        check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                0),
              SQL_HANDLE_DBC, m_dbc, "BEGIN TRANSACTION");
    }

    void commit() override { endTransaction(SQL_COMMIT); }
    void rollback() override { endTransaction(SQL_ROLLBACK); }

    DriverResult execute(DriverStatement &st) override
    {
        Statement stmt(m_dbc);
        if (st.timeout > 0)
            SQLSetStmtAttr(stmt.handle(), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(st.timeout)), 0);
        std::deque<Binding> bindings;
        QList<Parameter *> bound;
        QString text;
        if (st.procedure) {
            text = procedureCallText(st);
            for (Parameter &p : *st.parameters)
                bound << &p;
        } else {
            text = st.parsed.text;
            for (const QString &name : std::as_const(st.parsed.markers)) {
                Parameter *p = st.parameters ? st.parameters->find(name) : nullptr;
                if (!p)
                    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
                bound << p;
            }
        }
        // A text with parameters is prepared and executed; one without runs directly, so that a server
        // takes it as a plain batch and what it creates for the session (#temporary tables, SET
        // options) outlives the statement.
        SQLRETURN rc = SQL_SUCCESS;
        if (bound.isEmpty()) {
            rc = SQLExecDirectW(stmt.handle(), const_cast<SQLWCHAR *>(wide(text)), SQL_NTS);
        } else {
            stmt.check(SQLPrepareW(stmt.handle(), const_cast<SQLWCHAR *>(wide(text)), SQL_NTS), "SQLPrepare");
            for (int i = 0; i < bound.size(); ++i) {
                bindings.emplace_back();
                bind(stmt, static_cast<SQLUSMALLINT>(i + 1), *bound[i], bindings.back());
            }
            rc = SQLExecute(stmt.handle());
        }
        DriverResult result;
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            fail(SQL_HANDLE_STMT, stmt.handle(), QStringLiteral("SQLExecute"));
        for (;;) {
            SQLSMALLINT columns = 0;
            stmt.check(SQLNumResultCols(stmt.handle(), &columns), "SQLNumResultCols");
            if (columns > 0) {
                result.resultSets << fetch(stmt, columns, st.maxRows);
            } else {
                SQLLEN count = -1;
                if (SQL_SUCCEEDED(SQLRowCount(stmt.handle(), &count)) && count >= 0 &&
                    result.rowsAffected < 0)
                    result.rowsAffected = count;
            }
            rc = SQLMoreResults(stmt.handle());
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, stmt.handle(), QStringLiteral("SQLMoreResults"));
        }
        for (size_t i = 0; i < bindings.size(); ++i) {
            Parameter *p = bound[static_cast<int>(i)];
            if (p->isOutput())
                p->setValue(readOutput(bindings[i]));
        }
        return result;
    }

    Parameters procedureParameters(const QString &procedureName) override
    {
        Statement stmt(m_dbc);
        QString schema;
        QString name = procedureName;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            schema = name.left(dot);
            name = name.mid(dot + 1);
        }
        auto unbracket = [](QString s) {
            if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
                s = s.mid(1, s.size() - 2);
            return s;
        };
        schema = unbracket(schema);
        name = unbracket(name);
        // ODBC returns procedure names as "name;1" on SQL Server; the name itself is the pattern.
        stmt.check(SQLProcedureColumnsW(stmt.handle(), nullptr, 0,
                                        schema.isEmpty() ? nullptr : const_cast<SQLWCHAR *>(wide(schema)),
                                        schema.isEmpty() ? 0 : SQL_NTS, const_cast<SQLWCHAR *>(wide(name)),
                                        SQL_NTS, nullptr, 0),
                   "SQLProcedureColumns");
        Parameters params;
        const ResultSet rows = fetch(stmt, 0, 0);
        for (const QVector<QVariant> &row : rows.rows) {
            const int kind = row.value(4).toInt();
            if (kind == SQL_RESULT_COL)
                continue;
            Parameter p(row.value(3).toString());
            switch (kind) {
            case SQL_PARAM_INPUT_OUTPUT:
                p.setDirection(ParameterDirection::InputOutput);
                break;
            case SQL_PARAM_OUTPUT:
                p.setDirection(ParameterDirection::Output);
                break;
            case SQL_RETURN_VALUE:
                p.setDirection(ParameterDirection::ReturnValue);
                break;
            default:
                p.setDirection(ParameterDirection::Input);
                break;
            }
            const SQLSMALLINT sqlType = static_cast<SQLSMALLINT>(row.value(5).toInt());
            const int size = row.value(7).toInt();
            p.setDataType(fieldTypeOf(sqlType, static_cast<SQLULEN>(size)));
            p.setSize(size);
            if (p.dataType() == FieldType::Bcd) {
                p.setPrecision(size);
                p.setNumericScale(row.value(9).toInt());
            }
            params.add(p);
        }
        return params;
    }

private:
    void endTransaction(SQLSMALLINT completion)
    {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
        const QList<ErrorRecord> records =
            SQL_SUCCEEDED(rc) ? QList<ErrorRecord>() : diagnostics(SQL_HANDLE_DBC, m_dbc);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (!SQL_SUCCEEDED(rc))
            throw DatabaseError::fromRecords(records, completion == SQL_COMMIT ? QStringLiteral("COMMIT")
                                                                               : QStringLiteral("ROLLBACK"));
    }

    static QString procedureCallText(const DriverStatement &st)
    {
        QString marks;
        bool returnValue = false;
        int count = 0;
        for (const Parameter &p : *st.parameters) {
            if (p.direction() == ParameterDirection::ReturnValue && count == 0 && !returnValue) {
                returnValue = true;
                continue;
            }
            marks += count++ == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        return QStringLiteral("{%1CALL %2(%3)}")
            .arg(returnValue ? QStringLiteral("? = ") : QString(), st.sql, marks);
    }

    static void bind(const Statement &stmt, SQLUSMALLINT number, const Parameter &p, Binding &b)
    {
        const QVariant value = p.isInput() ? p.valueForSending() : QVariant();
        const bool null = !value.isValid() || value.isNull();
        b.type = p.effectiveType();
        if (b.type == FieldType::Unknown)
            b.type = FieldType::String;
        const bool output = p.isOutput();
        SQLSMALLINT ioType = SQL_PARAM_INPUT;
        switch (p.direction()) {
        case ParameterDirection::Input:
            break;
        case ParameterDirection::InputOutput:
            ioType = SQL_PARAM_INPUT_OUTPUT;
            break;
        case ParameterDirection::Output:
        case ParameterDirection::ReturnValue:
            ioType = SQL_PARAM_OUTPUT;
            break;
        }
        auto setFixed = [&](const void *data, int size) {
            b.data = QByteArray(static_cast<const char *>(data), size);
            b.indicator = null ? SQL_NULL_DATA : size;
        };
        switch (b.type) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            const SQLINTEGER v = null ? 0 : value.toInt();
            b.cType = SQL_C_SLONG;
            b.sqlType = SQL_INTEGER;
            setFixed(&v, sizeof v);
            break;
        }
        case FieldType::LargeInt: {
            const SQLBIGINT v = null ? 0 : value.toLongLong();
            b.cType = SQL_C_SBIGINT;
            b.sqlType = SQL_BIGINT;
            setFixed(&v, sizeof v);
            break;
        }
        case FieldType::Boolean: {
            const unsigned char v = !null && value.toBool() ? 1 : 0;
            b.cType = SQL_C_BIT;
            b.sqlType = SQL_BIT;
            setFixed(&v, sizeof v);
            break;
        }
        case FieldType::Float: {
            const double v = null ? 0 : value.toDouble();
            b.cType = SQL_C_DOUBLE;
            b.sqlType = SQL_DOUBLE;
            setFixed(&v, sizeof v);
            break;
        }
        case FieldType::Bcd: {
            const int scale =
                p.numericScale() >= 0 ? qMin(p.numericScale(), Money::Decimals) : Money::Decimals;
            b.cType = SQL_C_CHAR;
            b.sqlType = SQL_DECIMAL;
            b.columnSize = p.precision() > 0 ? p.precision() : 19;
            b.decimals = static_cast<SQLSMALLINT>(p.numericScale() >= 0 ? p.numericScale() : Money::Decimals);
            b.data = null ? QByteArray() : value.value<Money>().toString(scale).toLatin1();
            b.indicator = null ? SQL_NULL_DATA : b.data.size();
            if (output)
                b.data.resize(qMax<qsizetype>(b.data.size(), 64));
            break;
        }
        case FieldType::DateTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!null) {
                const QDateTime dt = value.toDateTime();
                ts.year = static_cast<SQLSMALLINT>(dt.date().year());
                ts.month = static_cast<SQLUSMALLINT>(dt.date().month());
                ts.day = static_cast<SQLUSMALLINT>(dt.date().day());
                ts.hour = static_cast<SQLUSMALLINT>(dt.time().hour());
                ts.minute = static_cast<SQLUSMALLINT>(dt.time().minute());
                ts.second = static_cast<SQLUSMALLINT>(dt.time().second());
                ts.fraction = static_cast<SQLUINTEGER>(dt.time().msec()) * 1000000u;
            }
            b.cType = SQL_C_TYPE_TIMESTAMP;
            b.sqlType = SQL_TYPE_TIMESTAMP;
            b.columnSize = 23;
            b.decimals = 3;
            setFixed(&ts, sizeof ts);
            break;
        }
        case FieldType::Date: {
            SQL_DATE_STRUCT d{};
            if (!null) {
                const QDate date = value.toDate();
                d.year = static_cast<SQLSMALLINT>(date.year());
                d.month = static_cast<SQLUSMALLINT>(date.month());
                d.day = static_cast<SQLUSMALLINT>(date.day());
            }
            b.cType = SQL_C_TYPE_DATE;
            b.sqlType = SQL_TYPE_DATE;
            b.columnSize = 10;
            setFixed(&d, sizeof d);
            break;
        }
        case FieldType::Time: {
            SQL_TIME_STRUCT t{};
            if (!null) {
                const QTime time = value.toTime();
                t.hour = static_cast<SQLUSMALLINT>(time.hour());
                t.minute = static_cast<SQLUSMALLINT>(time.minute());
                t.second = static_cast<SQLUSMALLINT>(time.second());
            }
            b.cType = SQL_C_TYPE_TIME;
            b.sqlType = SQL_TYPE_TIME;
            b.columnSize = 8;
            setFixed(&t, sizeof t);
            break;
        }
        case FieldType::Bytes: {
            b.data = null ? QByteArray() : value.toByteArray();
            b.indicator = null ? SQL_NULL_DATA : b.data.size();
            b.cType = SQL_C_BINARY;
            b.sqlType = b.data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            b.columnSize = static_cast<SQLULEN>(qMax<qsizetype>(b.data.size(), 1));
            if (output) {
                b.data.resize(qMax(b.data.size(), qMax<qsizetype>(p.size(), 8000)));
                b.columnSize = static_cast<SQLULEN>(b.data.size());
            }
            break;
        }
        default: { // text
            const QString text = null ? QString() : value.toString();
            b.data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            b.indicator = null ? SQL_NULL_DATA : b.data.size();
            b.cType = SQL_C_WCHAR;
            b.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            b.columnSize = static_cast<SQLULEN>(qMax<qsizetype>(text.size(), 1));
            if (output) {
                const qsizetype chars = qMax<qsizetype>(qMax<qsizetype>(p.size(), text.size()), 4000);
                b.data.resize((chars + 1) * 2);
                b.columnSize = static_cast<SQLULEN>(chars);
            }
            b.data.append(2, '\0');
            break;
        }
        }
        if (b.data.isEmpty())
            b.data.resize(8);
        stmt.check(SQLBindParameter(stmt.handle(), number, ioType, b.cType, b.sqlType, b.columnSize,
                                    b.decimals, b.data.data(), static_cast<SQLLEN>(b.data.size()),
                                    &b.indicator),
                   "SQLBindParameter");
    }

    static QVariant readOutput(const Binding &b)
    {
        if (b.indicator == SQL_NULL_DATA)
            return {};
        const char *d = b.data.constData();
        switch (b.type) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            SQLINTEGER v;
            std::memcpy(&v, d, sizeof v);
            return static_cast<int>(v);
        }
        case FieldType::LargeInt: {
            SQLBIGINT v;
            std::memcpy(&v, d, sizeof v);
            return static_cast<qlonglong>(v);
        }
        case FieldType::Boolean:
            return d[0] != 0;
        case FieldType::Float: {
            double v;
            std::memcpy(&v, d, sizeof v);
            return v;
        }
        case FieldType::Bcd:
            return decimalFromText(QString::fromLatin1(d, qMin<qsizetype>(b.indicator, b.data.size())));
        case FieldType::DateTime: {
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, d, sizeof ts);
            return QDateTime(QDate(ts.year, ts.month, ts.day),
                             QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u)));
        }
        case FieldType::Date: {
            SQL_DATE_STRUCT v;
            std::memcpy(&v, d, sizeof v);
            return QDate(v.year, v.month, v.day);
        }
        case FieldType::Time: {
            SQL_TIME_STRUCT v;
            std::memcpy(&v, d, sizeof v);
            return QTime(v.hour, v.minute, v.second);
        }
        case FieldType::Bytes:
            return b.data.left(qMin<qsizetype>(b.indicator, b.data.size()));
        default:
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(d),
                                      qMin<qsizetype>(b.indicator, b.data.size() - 2) / 2);
        }
    }

    static QVariant decimalFromText(const QString &raw)
    {
        // Some drivers leave out the zero before the point (".50", "-.50").
        QString text = raw.trimmed();
        if (text.startsWith(QLatin1Char('.')))
            text.prepend(QLatin1Char('0'));
        else if (text.startsWith(QLatin1String("-.")))
            text.insert(1, QLatin1Char('0'));
        Money m;
        if (Money::tryFromString(text, &m))
            return QVariant::fromValue(m);
        bool ok = false;
        const double d = text.toDouble(&ok); // "1e-05" from drivers that keep decimals as real numbers
        return ok ? QVariant::fromValue(Money::fromDouble(d)) : QVariant();
    }

    // Fetches the current result whole. With columns == 0 the count is asked of the driver.
    static ResultSet fetch(const Statement &stmt, SQLSMALLINT columns, int maxRows)
    {
        ResultSet rs;
        SQLHSTMT h = stmt.handle();
        if (columns == 0)
            stmt.check(SQLNumResultCols(h, &columns), "SQLNumResultCols");
        QList<SQLSMALLINT> sqlTypes;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLWCHAR name[512] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT sqlType = 0;
            SQLULEN size = 0;
            SQLSMALLINT decimals = 0;
            SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
            stmt.check(SQLDescribeColW(h, static_cast<SQLUSMALLINT>(c), name,
                                       static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &sqlType,
                                       &size, &decimals, &nullable),
                       "SQLDescribeCol");
            ColumnInfo info;
            info.name = fromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1));
            info.type = fieldTypeOf(sqlType, size);
            info.size = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
            if (info.type == FieldType::Bcd) {
                info.precision = static_cast<int>(size);
                info.scale = decimals;
            }
            info.nullable = nullable != SQL_NO_NULLS;
            rs.columns << info;
            sqlTypes << sqlType;
        }
        for (;;) {
            if (maxRows > 0 && rs.rows.size() >= maxRows)
                break;
            const SQLRETURN rc = SQLFetch(h);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, h, QStringLiteral("SQLFetch"));
            QVector<QVariant> row(columns);
            for (SQLSMALLINT c = 0; c < columns; ++c)
                row[c] = getData(stmt, static_cast<SQLUSMALLINT>(c + 1), rs.columns[c].type, sqlTypes[c]);
            rs.rows << row;
        }
        return rs;
    }

    static QVariant getData(const Statement &stmt, SQLUSMALLINT column, FieldType type, SQLSMALLINT sqlType)
    {
        SQLHSTMT h = stmt.handle();
        SQLLEN indicator = 0;
        auto fixed = [&](SQLSMALLINT cType, void *target, SQLLEN size) -> bool {
            stmt.check(SQLGetData(h, column, cType, target, size, &indicator), "SQLGetData");
            return indicator != SQL_NULL_DATA;
        };
        switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            SQLINTEGER v = 0;
            return fixed(SQL_C_SLONG, &v, sizeof v) ? QVariant(static_cast<int>(v)) : QVariant();
        }
        case FieldType::LargeInt: {
            SQLBIGINT v = 0;
            return fixed(SQL_C_SBIGINT, &v, sizeof v) ? QVariant(static_cast<qlonglong>(v)) : QVariant();
        }
        case FieldType::Boolean: {
            unsigned char v = 0;
            return fixed(SQL_C_BIT, &v, sizeof v) ? QVariant(v != 0) : QVariant();
        }
        case FieldType::Float: {
            double v = 0;
            return fixed(SQL_C_DOUBLE, &v, sizeof v) ? QVariant(v) : QVariant();
        }
        case FieldType::Bcd: {
            char text[128] = {};
            if (!fixed(SQL_C_CHAR, text, sizeof text))
                return {};
            return decimalFromText(QString::fromLatin1(text));
        }
        case FieldType::DateTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!fixed(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts))
                return {};
            return QDateTime(QDate(ts.year, ts.month, ts.day),
                             QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u)));
        }
        case FieldType::Date: {
            SQL_DATE_STRUCT d{};
            if (!fixed(SQL_C_TYPE_DATE, &d, sizeof d))
                return {};
            return QDate(d.year, d.month, d.day);
        }
        case FieldType::Time:
            if (sqlType != SqlSsTime2) {
                SQL_TIME_STRUCT t{};
                if (!fixed(SQL_C_TYPE_TIME, &t, sizeof t))
                    return {};
                return QTime(t.hour, t.minute, t.second);
            }
            break;
        case FieldType::Bytes: {
            QByteArray data;
            char chunk[8192];
            for (;;) {
                const SQLRETURN rc = SQLGetData(h, column, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
                if (rc == SQL_NO_DATA)
                    break;
                stmt.check(rc, "SQLGetData");
                if (indicator == SQL_NULL_DATA)
                    return {};
                const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof chunk))
                                       ? SQLLEN(sizeof chunk)
                                       : indicator;
                data.append(chunk, got);
                if (rc == SQL_SUCCESS)
                    break;
            }
            return data;
        }
        default:
            break;
        }
        // Text, and anything else, read as UTF-16 in chunks.
        QString text;
        SQLWCHAR chunk[4096];
        for (;;) {
            const SQLRETURN rc = SQLGetData(h, column, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            stmt.check(rc, "SQLGetData");
            if (indicator == SQL_NULL_DATA)
                return {};
            const SQLLEN room = SQLLEN(sizeof chunk) - SQLLEN(sizeof(SQLWCHAR));
            const SQLLEN bytes = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
            text += fromWide(chunk, bytes / SQLLEN(sizeof(SQLWCHAR)));
            if (rc == SQL_SUCCESS)
                break;
        }
        if (type == FieldType::Time)
            return QTime::fromString(text.left(12), QStringLiteral("HH:mm:ss.zzz")).isValid()
                       ? QVariant(QTime::fromString(text.left(12), QStringLiteral("HH:mm:ss.zzz")))
                       : QVariant(QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss")));
        return text;
    }

    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_open = false;
};

} // namespace

QString odbcConnectionText(const ConnectionParams &p)
{
    if (!p.odbcConnectionString.isEmpty())
        return p.odbcConnectionString;
    const QString driver = defaultOdbcDriverName();
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    // A client alias stands for "address,port".
    QString host = platform::ClientAliases::resolve(p.server.trimmed()).trimmed();
    QString port;
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString text = QStringLiteral("DRIVER={%1};").arg(driver);
    if (freeTds) {
        text += QStringLiteral("SERVER=%1;").arg(attribute(host));
        if (!port.isEmpty())
            text += QStringLiteral("PORT=%1;").arg(attribute(port));
        text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    } else {
        text += QStringLiteral("SERVER=%1;")
                    .arg(attribute(port.isEmpty() ? host : host + QLatin1Char(',') + port));
        if (!p.language.isEmpty())
            text += QStringLiteral("Language=%1;").arg(attribute(p.language));
    }
    if (!p.database.isEmpty())
        text += QStringLiteral("DATABASE=%1;").arg(attribute(p.database));
    text += QStringLiteral("UID=%1;PWD=%2;").arg(attribute(p.login), attribute(p.password));
    if (!p.applicationName.isEmpty())
        text += QStringLiteral("APP=%1;").arg(attribute(p.applicationName));
    return text;
}

std::unique_ptr<Driver> createOdbcDriver()
{
    return std::make_unique<OdbcDriver>();
}

} // namespace db
