/*
 * Converts between stored option values and what the options pages show, in both directions and
 * without keeping state. Intervals come in as minutes but go back as seconds, and both ways apply
 * the same floor.
 */
#include "dialogs/optionrules.h"

namespace optionrules {

interval_t shownInterval(std::int32_t storedMinutes, const interval_t& current)
{
    interval_t shown = current;
    if (storedMinutes == 0) {
        shown.scheduled = false;
        return shown;
    }
    // A negative count cannot come from this page; it reads as the floor.
    const std::int32_t m = storedMinutes < cFloorMinutes ? cFloorMinutes : storedMinutes;
    // 125 minutes show as 2 hours 5 minutes; 4 minutes are first raised to 10.
    shown.scheduled = true;
    shown.hours = m / 60;
    shown.minutes = m % 60;
    return shown;
}

long long storedSeconds(const interval_t& controls)
{
    if (!controls.scheduled)
        return 0;
    // 0 hours 5 minutes make 300 seconds, raised to 600.
    const long long s = static_cast<long long>(controls.hours) * 3600 + static_cast<long long>(controls.minutes) * 60;
    return s < cFloorMinutes * 60 ? cFloorMinutes * 60 : s;
}

int minutesFloor(int hours) { return hours == 0 ? cFloorMinutes : 0; }

boost::optional<velmora::u8string> storedLogTo(logplace_t place, const velmora::u8string& path)
{
    switch (place) {
    case logplace_t::none:
        return boost::none;
    case logplace_t::desktop:
        return velmora::u8string();
    case logplace_t::other:
        break;
    }
    // An empty typed path is stored like the desktop choice, so shownLogPlace selects desktop for
    // it.
    return path;
}

logplace_t shownLogPlace(const boost::optional<velmora::u8string>& logTo)
{
    if (!logTo)
        return logplace_t::none;
    return logTo->empty() ? logplace_t::desktop : logplace_t::other;
}

}  // namespace optionrules
