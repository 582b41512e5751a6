#include "tsql/Engine.h"

namespace tsql {

Error::Error(int number, int severity, int state, const QString &message, int line, const QString &procedure)
    : m_number(number), m_severity(severity), m_state(state), m_line(line), m_message(message),
      m_procedure(procedure), m_utf8(message.toUtf8())
{}

class SessionPrivate
{
};

Session::Session(std::unique_ptr<SessionPrivate> dd) : d(std::move(dd))
{}
Session::~Session() = default;

std::unique_ptr<Session> Session::open(const QString &, const QString &, const QString &)
{
    throw Error(50000, 16, 1, QStringLiteral("Not implemented yet."));
}
std::unique_ptr<Session> Session::create(const QString &, const QString &, const QString &)
{
    throw Error(50000, 16, 1, QStringLiteral("Not implemented yet."));
}
void Session::setLogin(const QString &, const QString &)
{}
ExecResult Session::execute(const QString &, const QVector<QVariant> &)
{
    return {};
}
ExecResult Session::callProcedure(const QString &, const QVector<ProcedureArgument> &)
{
    return {};
}
QVector<ProcedureParameter> Session::procedureParameters(const QString &)
{
    return {};
}
int Session::transactionCount() const
{
    return 0;
}
void Session::setBusyTimeout(int)
{}
int Session::busyTimeout() const
{
    return 0;
}
void Session::setCommandTimeout(int)
{}
void Session::interrupt()
{}
void Session::setClock(std::function<QDateTime()>)
{}
QString Session::fileName() const
{
    return {};
}
QString Session::login() const
{
    return {};
}

} // namespace tsql
