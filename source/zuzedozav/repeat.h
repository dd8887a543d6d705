// zuzedozav::repeat_t: the recurrence rule of an alarm or event (never,
// daily, weekdays, weekly on chosen days, monthly by day of month or by week
// and weekday, yearly; every N units), its Frequency sub-item form (as JSON
// or as an untracked item block) and the sentence windows show for it.
// Thread-safety: a plain value without locks. display() goes through the
// toolkit's translation lookup, which belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "velmora/json.h"

namespace zuzedozav {

namespace repeat {
namespace frequency {
enum type_t : std::uint32_t {
    never = 0,
    daily = 1,              // every N days
    weekdays = 2,           // Monday to Friday
    weekly = 3,             // every N weeks on the days of the set
    monthlyDayOfMonth = 4,  // every N months on the same day of the month
    monthlyDayOfWeek = 5,   // every N months on the same week and weekday
    yearly = 6,             // every N years
};
}  // namespace frequency

// Bits of the day set.
namespace day {
enum type_t : unsigned char {
    monday = 0x01,
    tuesday = 0x02,
    wednesday = 0x04,
    thursday = 0x08,
    friday = 0x10,
    saturday = 0x20,
    sunday = 0x40,
    all = 0x7F,
    mondayToFriday = 0x1F,
};
}  // namespace day
}  // namespace repeat

class block_t;

class repeat_t {
public:
    // Never, interval 0, no days: how alarm and event records start.
    repeat_t() = default;
    repeat_t(repeat::frequency::type_t kind, unsigned int interval, unsigned char days)
        : frequency(kind), every(interval), daysOfWeek(days) {}

    // The rule kept in a Frequency sub-item's "properties". Never fails: an
    // unknown "repeat" text is never, a missing or unreadable "repeatEvery"
    // is 1.
    static repeat_t fromSubitem(velmora::json_t const& subitem);
    // The same, read from a Frequency block without marking it dirty.
    explicit repeat_t(block_t const& subitem);

    // Kinds differ, or effective intervals (0 for never and for 1), or
    // effective day sets (empty unless weekly).
    friend bool operator!=(repeat_t const& a, repeat_t const& b);
    friend bool operator==(repeat_t const& a, repeat_t const& b) { return !(a != b); }

    // The "repeat" value of the kind: "Never", "Daily", "Weekdays",
    // "Weekly", "Monthly" (both monthly kinds) or "Yearly"; "Never" for a
    // kind outside the enumeration.
    velmora::json_t repeat_str() const;

    // The Frequency "properties" object; no key is ever written as false.
    velmora::json_t frequencyProperties() const;
    // A new Frequency sub-item (fresh "uuid") holding the rule. Every form
    // that makes a new sub-item throws std::runtime_error while no
    // identifier can be generated (the account's shard is not known).
    velmora::json_t frequencySubitem() const;
    // The given sub-item with its whole "properties" replaced by the rule's,
    // everything else kept (its type is not checked); a null or empty one
    // gives a new sub-item.
    velmora::json_t frequencySubitem(velmora::json_t const& existing) const;

    // The same as untracked blocks: the bare "properties" object (no "type"
    // or "uuid"), a new Frequency sub-item, and the given one updated (a
    // null block gives a new one).
    block_t createFrequencyPropertyBlock() const;
    block_t frequencyBlock() const;
    block_t frequencyBlock(block_t const& existing) const;

    // The sentence for windows (UTF-8), e.g. "every 2 weeks on Monday,
    // Wednesday, and Friday". Every piece but "and" is translated.
    std::string display() const;

    repeat::frequency::type_t frequency = repeat::frequency::never;
    // 0 and 1 both mean every single unit.
    std::uint32_t every = 0;
    // repeat::day bits; used by weekly rules only.
    unsigned char daysOfWeek = 0;
};

}  // namespace zuzedozav
