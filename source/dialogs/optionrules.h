// The options pages' rules that need no window: how a stored sync interval
// is shown on the AutoSync page and what its controls store back, and which
// log location the Logging page's choice stands for. Pure functions; any
// thread.
#pragma once

#include <cstdint>

#include <boost/optional.hpp>

#include "velmora/u8string.h"

namespace optionrules {

// The AutoSync page's controls.
struct interval_t {
    bool scheduled = false;  // the scheduled button, else the never button
    int hours = 2;
    int minutes = 0;
};

inline constexpr int cMaxHours = 96;
inline constexpr int cFloorMinutes = 10;

// What the page shows for `storedMinutes` (0: the never button, the spin
// controls keeping `current`); an interval under the floor shows the floor.
interval_t shownInterval(std::int32_t storedMinutes, const interval_t& current = interval_t());
// The interval in seconds the controls stand for: 0 for the never button,
// else never below the floor.
long long storedSeconds(const interval_t& controls);
// The lowest minute the minutes control offers beside `hours`.
int minutesFloor(int hours);

// The Logging page's location buttons.
enum class logplace_t { none, desktop, other };
// The location stored for a choice: none, the empty text (the desktop), or
// the typed path as it is (empty too when nothing was typed).
boost::optional<velmora::u8string> storedLogTo(logplace_t place, const velmora::u8string& path);
// The button a stored location selects.
logplace_t shownLogPlace(const boost::optional<velmora::u8string>& logTo);

}  // namespace optionrules
