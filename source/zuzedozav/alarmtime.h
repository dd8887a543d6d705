// When an alarm or event fires next: the service's rule for "nextFireTime",
// worked out here as well, so that an alarm set or changed on this computer
// is armed before the service has seen it (and while offline).
//
// The occurrences are the item's date, then the later days its repeat rule
// names, each at the date's time of day in the process's local time zone.
// Thread-safety: plain functions; they read the C library's local time zone
// (TZ), which callers must not change meanwhile.
#pragma once

#include <optional>

#include "velmora/json.h"

namespace zuzedozav {

class repeat_t;

namespace alarmtime {

// A fire time that has just passed still counts for this long, so that the
// once-a-minute check fires it before a download moves the alarm on.
inline constexpr long long graceMs = 5 * 60 * 1000;

// The first occurrence of `date` under `rule` at or after `threshold` (all
// milliseconds since 1970 UTC); none when the rule never reaches it or the
// calendar runs out.
std::optional<long long> firstOccurrence(long long date, repeat_t const& rule, long long threshold);

// The first occurrence of an alarm or event item (its JSON) at or after
// `threshold`; none for a disabled alarm, an item without a date or one that
// never fires again.
std::optional<long long> occurrenceFrom(velmora::json_t const& item, long long threshold);

// The item's "nextFireTime" as the service works it out at `now`: the first
// occurrence not more than graceMs before now.
std::optional<long long> nextFireTime(velmora::json_t const& item, long long now);

}  // namespace alarmtime
}  // namespace zuzedozav
