#pragma once
// The application context: command line, program folder, today and the clock.
// Everything in the program asks here, so that tests can set each of them.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class AppContext
{
public:
    // Arguments as the program received them; index 0 is the program path.
    static QStringList arguments();
    static void setArguments(const QStringList &arguments);

    // The folder of the program, with a trailing separator ("/opt/valtrix/").
    static QString programFolder();
    static void setProgramFolder(const QString &folder);

    // The local clock of the workstation.
    static QDateTime now();
    static QDate today();
    static QDateTime nowUtc();
    // Tests freeze the clock at a given moment (or hand in a function); an invalid value restores it.
    static void setNow(const QDateTime &fixed);
    static void setClock(std::function<QDateTime()> clock);

    // Restores arguments, folder and clock to what the process really has.
    static void reset();
};

} // namespace platform
