#include "AppContext.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {

struct State {
    bool argumentsSet = false;
    QStringList arguments;
    QString programFolder;
    std::function<QDateTime()> clock;
};

State &state()
{
    static State s;
    return s;
}

QString withSeparator(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QStringList AppContext::arguments()
{
    if (state().argumentsSet)
        return state().arguments;
    return QCoreApplication::arguments();
}

void AppContext::setArguments(const QStringList &arguments)
{
    state().argumentsSet = true;
    state().arguments = arguments;
}

QString AppContext::programFolder()
{
    if (!state().programFolder.isEmpty())
        return state().programFolder;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return withSeparator(dir);
}

void AppContext::setProgramFolder(const QString &folder)
{
    state().programFolder = withSeparator(folder);
}

QDateTime AppContext::now()
{
    if (state().clock)
        return state().clock();
    return QDateTime::currentDateTime();
}

QDate AppContext::today()
{
    return now().date();
}

QDateTime AppContext::nowUtc()
{
    return now().toUTC();
}

void AppContext::setNow(const QDateTime &fixed)
{
    if (!fixed.isValid()) {
        state().clock = nullptr;
        return;
    }
    state().clock = [fixed] { return fixed; };
}

void AppContext::setClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void AppContext::reset()
{
    state() = State{};
}

} // namespace platform
