#pragma once
// Setting the workstation's system clock, and the time-zone bias needed to turn a local time of the
// server into UTC. The system may refuse to set the clock (missing rights): that is reported by the
// return value and otherwise ignored. Tests install a fake and never touch the real clock.

#include <QDateTime>

#include <functional>

namespace platform {

class SystemClock
{
public:
    struct Relogio
    {
        // Sets the system clock to this UTC moment; false when the system refuses.
        std::function<bool(const QDateTime &utc)> definirUtc;
        // Minutes to add to the local time to get UTC at this moment (west of Greenwich positive):
        // the bare bias plus the standard or the daylight bias, as the system reports its state.
        std::function<int()> biasMinutos;
    };

    // Sets the system clock (UTC) to the value broken into year, month, day, hour, minute, second
    // and millisecond. Returns false when the system refused.
    static bool definirUtc(const QDateTime &utc);
    static int biasMinutos();

    // A local time of this workstation's zone as UTC: local + bias.
    static QDateTime localParaUtc(const QDateTime &local);

    // Tests replace the clock. While a replacement is installed the real clock is never set, even when
    // a member is left empty (setting then fails, the bias is 0); reset() restores the real one.
    static void setRelogio(const Relogio &relogio);
    static void reset();
};

} // namespace platform
