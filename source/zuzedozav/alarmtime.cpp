/*
 * Finds the first date a repeat rule yields at or after a given instant. nextFireTime passes a
 * shifted threshold to occurrenceFrom, which reads the date and rule from the JSON for
 * firstOccurrence. There the base instant is split into a local day number and a time of day,
 * candidate days are stepped as plain integers, and each is turned back into an instant to compare
 * with the threshold. The helpers throw outofrange_t once a date leaves the years 1 to 9999;
 * firstOccurrence catches it and answers with none.
 */
#include "zuzedozav/alarmtime.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/type.h"

namespace zuzedozav {
namespace alarmtime {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// The service gives up on a rule after this many candidate days.
constexpr int cMaxSteps = 4000;

// Beyond the calendar of four-digit years the service finds no occurrence.
struct outofrange_t {};

// A local time of day on a calendar day, to the millisecond.
struct local_t {
    long long day;  // days since 1970-01-01
    int hour, minute, second, millis;
};

// Rounds towards minus infinity, where plain division rounds towards zero: -1 ms is second -1, not
// second 0.
long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
// Not negative for a positive b: floorMod(-1, 1000) is 999, so times before 1970 keep millis
// within 0 to 999.
long long floorMod(long long a, long long b) {
    return a - floorDiv(a, b) * b;
}

year_month_day civil(long long day) {
    const year_month_day d{sys_days(days(day))};
    if (int(d.year()) < 1 || int(d.year()) > 9999) throw outofrange_t();
    return d;
}

long long dayOf(long long year, unsigned month, unsigned day) {
    if (year < 1 || year > 9999) throw outofrange_t();
    return sys_days(
               year_month_day(std::chrono::year(int(year)), std::chrono::month(month), std::chrono::day(day)))
        .time_since_epoch()
        .count();
}

// Monday 0 to Sunday 6.
int weekdayOf(long long day) {
    // Day 0, 1970-01-01, was a Thursday, which is 3 in this numbering; hence the shift.
    return int(floorMod(day + 3, 7));
}

unsigned lastDay(long long year, unsigned month) {
    if (year < 1 || year > 9999) throw outofrange_t();
    return unsigned(std::chrono::year_month_day_last(std::chrono::year(int(year)),
                                                     std::chrono::month_day_last(std::chrono::month(month)))
                        .day());
}

// A day the month lacks becomes its last day: the 31st gives 30 April, and 29 February gives the
// 28th outside leap years.
long long monthDay(long long year, unsigned month, unsigned day) {
    return dayOf(year, month, std::min(day, lastDay(year, month)));
}

// The `week`th (1 to 4; 5: the last) `weekday` of the month.
long long nthWeekday(long long year, unsigned month, int weekday, int week) {
    const long long first = dayOf(year, month, 1);
    // January 1970 begins on a Thursday (3): for the second Monday, floorMod(0 - 3, 7) = 4 leads
    // to the 5th, and 7 more days to the 12th.
    long long day = first + floorMod(weekday - weekdayOf(first), 7) + 7 * (week - 1);
    // Testing the week first keeps civil() from throwing when a fifth week in December 9999 would
    // run into the next year.
    if (week >= 5 || unsigned(civil(day).month()) != month) {
        const long long last = monthDay(year, month, 31);
        day = last - floorMod(weekdayOf(last) - weekday, 7);
    }
    return day;
}

local_t toLocal(long long ms) {
    const long long seconds = floorDiv(ms, 1000);
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (!localtime_r(&t, &tm)) throw outofrange_t();
    const long long year = static_cast<long long>(tm.tm_year) + 1900;
    return {dayOf(year, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)), tm.tm_hour, tm.tm_min, tm.tm_sec,
            int(floorMod(ms, 1000))};
}

long long toMs(const local_t& local) {
    const year_month_day d = civil(local.day);
    std::tm tm{};
    tm.tm_year = int(d.year()) - 1900;
    tm.tm_mon = int(unsigned(d.month())) - 1;
    tm.tm_mday = int(unsigned(d.day()));
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // Lets mktime decide whether summer time applies on that day, so an occurrence keeps its
    // wall-clock time across a clock change.
    tm.tm_isdst = -1;
    // A marker: -1 is also mktime's valid result for the second before 1970, but success sets
    // tm_wday to 0 to 6. Only a -1 still standing here means failure.
    tm.tm_wday = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1) throw outofrange_t();
    return static_cast<long long>(t) * 1000 + local.millis;
}

// The kind, interval and day set (bit 0 Monday) as they act: a weekly rule
// on all seven days is daily, on Monday to Friday exactly the weekdays, on
// none no repetition.
repeat_t effective(repeat_t rule) {
    using namespace repeat;
    // An interval of 0 would divide by zero in firstOccurrence.
    if (rule.every == 0) rule.every = 1;
    if (rule.frequency == frequency::weekly) {
        const unsigned char set = rule.daysOfWeek & day::all;
        // The interval is dropped along with the day set: every second week on all seven days acts
        // as every single day.
        if (set == day::all) return repeat_t(frequency::daily, 1, 0);
        if (set == day::mondayToFriday) return repeat_t(frequency::weekdays, 1, 0);
        if (set == 0) return repeat_t();
        rule.daysOfWeek = set;
    }
    return rule;
}

}  // namespace

std::optional<long long> firstOccurrence(long long date, repeat_t const& given, long long threshold) {
    using namespace repeat;
    // The base date needs no rule, so it counts even for an item that does not repeat. Past this
    // line, the answer must be a later day.
    if (date >= threshold) return date;
    const repeat_t rule = effective(given);
    if (rule.frequency == frequency::never || rule.frequency > frequency::yearly) return std::nullopt;
    try {
        const local_t base = toLocal(date);
        const long long bday = base.day;
        // One day early, so that the jump ahead cannot pass over an occurrence near the threshold;
        // candidates that come too soon are turned down by take.
        const long long start = toLocal(threshold).day - 1;
        civil(start);
        const long long every = rule.every;
        const long long span = std::max(0LL, start - bday);
        int steps = 0;
        // Each candidate day after the base day, in order; the first whose
        // instant reaches the threshold is the answer.
        auto take = [&](long long day) -> std::optional<long long> {
            civil(day);
            // The base day is already known to lie before the threshold, and the weekly rule also
            // offers days of the base week that precede it.
            if (day <= bday) return std::nullopt;
            local_t at = base;
            at.day = day;
            const long long ms = toMs(at);
            if (ms >= threshold) return ms;
            return std::nullopt;
        };
        const year_month_day b = civil(bday);
        const year_month_day s = civil(start);
        switch (rule.frequency) {
            case frequency::daily:
                // Jumps close to the threshold instead of walking from the base. With every 3,
                // base day 100 and threshold day 111, span is 10 and k starts at 3: day 109 is too
                // early, day 112 is taken.
                for (long long k = span / every;; ++k) {
                    if (++steps > cMaxSteps) return std::nullopt;
                    if (auto r = take(bday + k * every)) return r;
                }
            case frequency::weekdays:
                for (long long day = bday + span;; ++day) {
                    civil(day);
                    if (weekdayOf(day) >= 5) continue;
                    if (++steps > cMaxSteps) return std::nullopt;
                    if (auto r = take(day)) return r;
                }
            case frequency::weekly: {
                // Intervals count calendar weeks from the Monday of the base week. Every second
                // week on Monday and Friday from Wednesday 1970-01-07 gives Friday the 9th, then
                // Monday the 19th.
                const long long monday = bday - weekdayOf(bday);
                for (long long k = span / (7 * every);; ++k) {
                    const long long week = monday + 7 * every * k;
                    for (int d = 0; d < 7; ++d) {
                        if (!(rule.daysOfWeek & (1u << d))) continue;
                        if (++steps > cMaxSteps) return std::nullopt;
                        if (auto r = take(week + d)) return r;
                    }
                }
            }
            case frequency::monthlyDayOfMonth:
            case frequency::monthlyDayOfWeek: {
                const long long by = int(b.year());
                const unsigned bm = unsigned(b.month()), bd = unsigned(b.day());
                // Starts a month early, because the candidate in the threshold's own month may
                // fall on either side of it.
                const long long months = std::max(
                    0LL, (static_cast<long long>(int(s.year())) - by) * 12 + unsigned(s.month()) - bm - 1);
                // Days 1 to 7 are week 1, 8 to 14 week 2; 29 to 31 give 5, which nthWeekday takes
                // as the last such weekday.
                const int week = int((bd - 1) / 7 + 1);
                for (long long k = months / every;; ++k) {
                    if (++steps > cMaxSteps) return std::nullopt;
                    // Months counted through from year 0: November 2023 plus 3 is 2023 * 12 + 10 +
                    // 3 = 24289, which splits into year 2024 and month 2.
                    const long long index = by * 12 + (bm - 1) + k * every;
                    const long long year = floorDiv(index, 12);
                    const unsigned month = unsigned(floorMod(index, 12) + 1);
                    // Worked out from the base day each time, so a short month does not shift
                    // later ones: 31 January, 28 February, 31 March.
                    const long long day = rule.frequency == frequency::monthlyDayOfMonth
                                              ? monthDay(year, month, bd)
                                              : nthWeekday(year, month, weekdayOf(bday), week);
                    if (auto r = take(day)) return r;
                }
            }
            case frequency::yearly: {
                const long long by = int(b.year());
                for (long long k = std::max(0LL, static_cast<long long>(int(s.year())) - by - 1) / every;;
                     ++k) {
                    if (++steps > cMaxSteps) return std::nullopt;
                    // A rule based on 29 February falls on the 28th in common years and returns to
                    // the 29th in leap years.
                    if (auto r = take(monthDay(by + k * every, unsigned(b.month()), unsigned(b.day()))))
                        return r;
                }
            }
            default:
                return std::nullopt;
        }
    } catch (const outofrange_t&) {
        return std::nullopt;
    }
}

std::optional<long long> occurrenceFrom(velmora::json_t const& item, long long threshold) {
    velmora::json_t const& props = item["properties"];
    if (!props.isObject()) return std::nullopt;
    const type_t type(item["type"].asString().native());
    if (type.code != type::alrm && type.code != type::evnt) return std::nullopt;
    // Only alarms heed "enabled", and one without the property counts as enabled.
    if (type.code == type::alrm && !props["enabled"].asBool(true)) return std::nullopt;
    const long long date = date_t::fromSubitem(props["date"]).value();
    if (date == 0) return std::nullopt;
    return firstOccurrence(date, repeat_t::fromSubitem(props["frequency"]), threshold);
}

// For a daily alarm at 08:00, the answer at 08:04 is still today's 08:00; at 08:06 it is
// tomorrow's.
std::optional<long long> nextFireTime(velmora::json_t const& item, long long now) {
    return occurrenceFrom(item, now - graceMs);
}

}  // namespace alarmtime
}  // namespace zuzedozav
