#include "platform/SystemClock.h"

#include <QTimeZone>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace platform {

namespace {

SystemClock::Relogio &substituto()
{
    static SystemClock::Relogio r;
    return r;
}

// While a test clock is installed the real one is never reached, even for a member it left empty.
bool &substitutoInstalado()
{
    static bool instalado = false;
    return instalado;
}

bool definirRelogioDoSistema(const QDateTime &momento)
{
    const QDateTime utc = momento.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    if (!d.isValid() || !t.isValid())
        return false;
#ifdef Q_OS_WIN
    SYSTEMTIME st{};
    st.wYear = WORD(d.year());
    st.wMonth = WORD(d.month());
    st.wDay = WORD(d.day());
    st.wHour = WORD(t.hour());
    st.wMinute = WORD(t.minute());
    st.wSecond = WORD(t.second());
    st.wMilliseconds = WORD(t.msec());
    // The day of the week is not filled: the system works it out.
    return SetSystemTime(&st) != 0;
#else
    const qint64 ms = QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
#endif
}

int biasDoSistema()
{
#ifdef Q_OS_WIN
    TIME_ZONE_INFORMATION tz{};
    switch (GetTimeZoneInformation(&tz)) {
    case TIME_ZONE_ID_STANDARD:
        return int(tz.Bias + tz.StandardBias);
    case TIME_ZONE_ID_DAYLIGHT:
        return int(tz.Bias + tz.DaylightBias);
    default:
        return int(tz.Bias);
    }
#else
    // The zone's offset now already holds daylight saving when it is in effect.
    return -QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60;
#endif
}

} // namespace

bool SystemClock::definirUtc(const QDateTime &utc)
{
    if (substitutoInstalado())
        return substituto().definirUtc ? substituto().definirUtc(utc) : false;
    return definirRelogioDoSistema(utc);
}

int SystemClock::biasMinutos()
{
    if (substitutoInstalado())
        return substituto().biasMinutos ? substituto().biasMinutos() : 0;
    return biasDoSistema();
}

QDateTime SystemClock::localParaUtc(const QDateTime &local)
{
    QDateTime utc(local.date(), local.time(), Qt::UTC);
    return utc.addSecs(qint64(biasMinutos()) * 60);
}

void SystemClock::setRelogio(const Relogio &relogio)
{
    substituto() = relogio;
    substitutoInstalado() = relogio.definirUtc || relogio.biasMinutos;
}

void SystemClock::reset()
{
    substituto() = {};
    substitutoInstalado() = false;
}

} // namespace platform
