#include "db/Connection.h"

#include "db/DatabaseError.h"
#include "db/Driver.h"
#include "platform/AppContext.h"

#include <QDir>
#include <QFileInfo>

namespace db {

const QString ConnectionParams::EmbeddedServerName = QStringLiteral("(embutido)");

ConnectionParams ConnectionParams::fromConnectionString(const QString &text)
{
    ConnectionParams p;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("data source") || key == QLatin1String("server"))
            p.server = value.trimmed();
        else if (key == QLatin1String("user id") || key == QLatin1String("uid"))
            p.login = value;
        else if (key == QLatin1String("password") || key == QLatin1String("pwd"))
            p.password = value;
        else if (key == QLatin1String("initial catalog") || key == QLatin1String("database"))
            p.database = value.trimmed();
        else if (key == QLatin1String("application name") || key == QLatin1String("app"))
            p.applicationName = value;
        else if (key == QLatin1String("current language") || key == QLatin1String("language"))
            p.language = value.trimmed();
    }
    p.driver = p.server.compare(EmbeddedServerName, Qt::CaseInsensitive) == 0 ? DriverKind::Embedded
                                                                              : DriverKind::Odbc;
    return p;
}

QString ConnectionParams::embeddedFilePath() const
{
    if (database.isEmpty() || QFileInfo(database).isAbsolute())
        return database;
    return QDir::cleanPath(platform::AppContext::programFolder() + database);
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Connection::Connection(QObject *parent) : QObject(parent)
{}

Connection::~Connection()
{
    if (m_driver)
        m_driver->close();
}

void Connection::open(const ConnectionParams &params)
{
    close();
    auto driver = params.driver == DriverKind::Embedded ? createEmbeddedDriver() : createOdbcDriver();
    driver->open(params);
    m_driver = std::move(driver);
    m_params = params;
    m_inTransaction = false;
    emit opened();
}

void Connection::close()
{
    if (!m_driver)
        return;
    m_driver->close();
    m_driver.reset();
    m_inTransaction = false;
    emit closed();
}

bool Connection::isOpen() const
{
    return m_driver && m_driver->isOpen();
}

void Connection::ensureOpen() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está aberta."));
}

namespace {

// Restores the pointer when the execution ends, also by an exception.
struct ExecutionNotice
{
    explicit ExecutionNotice(Connection *c) : connection(c) { emit connection->executionStarted(); }
    ~ExecutionNotice() { emit connection->executionFinished(); }
    Connection *connection;
};

} // namespace

QList<ResultSet> Connection::run(Request &request)
{
    ensureOpen();
    Parameters none;
    DriverStatement st;
    st.procedure = request.procedure;
    st.sql = request.sql;
    if (request.positional) {
        st.parsed.text = request.sql;
        if (request.parameters) {
            for (const Parameter &p : *request.parameters) {
                st.parsed.markers << p.name();
                st.parsed.names << p.name();
            }
        }
    } else if (!request.procedure) {
        st.parsed = parseSqlParameters(request.sql);
    }
    st.parameters = request.parameters ? request.parameters : &none;
    st.timeout = request.timeout < 0 ? m_commandTimeout : request.timeout;
    st.maxRows = request.maxRows;
    ExecutionNotice notice(this);
    DriverResult result = m_driver->execute(st);
    request.rowsAffected = result.rowsAffected;
    return result.resultSets;
}

qint64 Connection::execute(const QString &sql, const Parameters &params, int timeout)
{
    Parameters copy = params;
    Request r;
    r.sql = sql;
    r.parameters = &copy;
    r.timeout = timeout;
    run(r);
    return r.rowsAffected;
}

ResultSet Connection::query(const QString &sql, const Parameters &params, int maxRows)
{
    Parameters copy = params;
    Request r;
    r.sql = sql;
    r.parameters = &copy;
    r.maxRows = maxRows;
    const QList<ResultSet> sets = run(r);
    return sets.isEmpty() ? ResultSet() : sets.first();
}

QVariant Connection::queryValue(const QString &sql, const Parameters &params)
{
    const ResultSet rs = query(sql, params, 1);
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty())
        return {};
    return rs.rows.first().first();
}

Parameters Connection::procedureParameters(const QString &procedureName)
{
    ensureOpen();
    ExecutionNotice notice(this);
    return m_driver->procedureParameters(procedureName);
}

QList<ResultSet> Connection::callProcedure(const QString &procedureName, Parameters &params, int timeout,
                                           int maxRows)
{
    Request r;
    r.procedure = true;
    r.sql = procedureName;
    r.parameters = &params;
    r.timeout = timeout;
    r.maxRows = maxRows;
    return run(r);
}

void Connection::beginTransaction()
{
    ensureOpen();
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("Já existe uma transação aberta nesta conexão."));
    m_driver->beginTransaction(m_commandTimeout);
    m_inTransaction = true;
}

void Connection::commit()
{
    ensureOpen();
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("Não há transação aberta para confirmar."));
    m_inTransaction = false;
    m_driver->commit();
    emit committed();
}

void Connection::rollback()
{
    ensureOpen();
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("Não há transação aberta para desfazer."));
    m_inTransaction = false;
    m_driver->rollback();
    emit rolledBack();
}

} // namespace db
