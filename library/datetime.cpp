// Durations, dates and UTC instants: normalisation, month arithmetic,
// leap-aware addition, rounding, zone offsets and calendar parts.
#include "velmora/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "velmora/toss.h"

namespace velmora {
namespace datetime {

namespace {

constexpr long long cUsecsPerSecond = 1000000;

// Rounds down where plain division rounds toward zero; b must be positive. floordiv(-1, 86400) is
// -1, so the second before the epoch belongs to the day before it.
long floordiv(long a, long b) { return a / b - (a % b < 0 ? 1 : 0); }

// Below this second of the day no day (not even one that drops a second)
// has ended yet, so additions that stay under it need no table look-ups.
constexpr long long cShortestDay = 86399;

// Both 1 and -1 stand for the local zone; other values are offsets in seconds and pass through.
long long resolve(long long offset) { return offset == 1 || offset == -1 ? local_tzoffset() : offset; }

}  // namespace

// ---------------------------------------------------------------- duration

void duration_t::_fixup(bool carryDays) {
    // Brings nUsecs into 0..999999, with any sign carried by the seconds: -1 microsecond becomes
    // -1 second and 999999 microseconds. compare relies on this.
    if (nUsecs < 0 || nUsecs >= cUsecsPerSecond) {
        nSeconds += nUsecs / cUsecsPerSecond;
        nUsecs %= cUsecsPerSecond;
        // The remainder keeps the sign of the dividend, so a negative rest borrows one second.
        if (nUsecs < 0) {
            --nSeconds;
            nUsecs += cUsecsPerSecond;
        }
    }
    if (carryDays) {
        // Rounds toward zero, so days and seconds share a sign: -90000 seconds become -1 day and
        // -3600 seconds.
        nDays += static_cast<long>(nSeconds / 86400);
        nSeconds %= 86400;
    }
}

// Whole seconds decide first. That is right for negative durations too, because the microseconds
// always add forward from the second.
int duration_t::compare(const duration_t& other) const {
    long long a = inSeconds(), b = other.inSeconds();
    if (a != b) return a < b ? -1 : 1;
    return nUsecs < other.nUsecs ? -1 : nUsecs > other.nUsecs ? 1 : 0;
}

duration_t& duration_t::operator+=(const duration_t& other) {
    nDays += other.nDays;
    nSeconds += other.nSeconds;
    nUsecs += other.nUsecs;
    // Days are not carried, because basedatetime_t::_add treats the two differently: days move the
    // date, while seconds count as elapsed time.
    _fixup(false);
    return *this;
}

duration_t& duration_t::operator-=(const duration_t& other) {
    nDays -= other.nDays;
    nSeconds -= other.nSeconds;
    nUsecs -= other.nUsecs;
    _fixup(false);
    return *this;
}

// Works on the total in microseconds as a double, so results are exact only up to 2^53
// microseconds, about 285 years. Days and seconds are merged on the way.
duration_t& duration_t::operator*=(double factor) {
    *this = _scaled(_asDouble() * factor);
    return *this;
}

duration_t& duration_t::operator/=(double divisor) {
    *this = _scaled(_asDouble() / divisor);
    return *this;
}

double duration_t::_asDouble() const {
    // Each step runs only if the one before did not overflow, so the total stays an exact integer
    // until the single conversion to double.
    long long s, us;
    if (!__builtin_mul_overflow(static_cast<long long>(nDays), 86400LL, &s) && !__builtin_add_overflow(s, nSeconds, &s) &&
        !__builtin_mul_overflow(s, cUsecsPerSecond, &us) && !__builtin_add_overflow(us, nUsecs, &us))
        return static_cast<double>(us);
    // Beyond 64 bits of microseconds: in double arithmetic throughout.
    return (static_cast<double>(nDays) * 86400.0 + static_cast<double>(nSeconds)) * 1e6 +
           static_cast<double>(nUsecs);
}

duration_t duration_t::_scaled(double us) {
    // Converting a double outside the 64-bit range is undefined: saturate.
    constexpr double cLimit = 9223372036854775808.0;  // 2^63
    // Zero divided by zero ends here and gives an empty duration; any other division by zero gives
    // an infinity and saturates below.
    if (std::isnan(us)) return duration_t();
    // The two limits differ on purpose: 2^63 is one more than the largest 64-bit value, while
    // -2^63 is itself representable and may be converted.
    if (us >= cLimit) return duration_t(microseconds(std::numeric_limits<long long>::max()));
    if (us < -cLimit) return duration_t(microseconds(std::numeric_limits<long long>::min()));
    return duration_t(microseconds(static_cast<long long>(us)));
}

duration_t duration_t::operator-() const {
    duration_t r;
    r.nDays = -nDays;
    r.nSeconds = -nSeconds;
    r.nUsecs = -nUsecs;
    // Needed because negated microseconds fall below zero: 1.25 seconds becomes -1 second and
    // -250000 microseconds, then -2 seconds and 750000.
    r._fixup(false);
    return r;
}

duration_t operator+(duration_t a, const duration_t& b) { return a += b; }
duration_t operator-(duration_t a, const duration_t& b) { return a -= b; }
duration_t operator*(duration_t a, double factor) { return a *= factor; }
duration_t operator*(double factor, duration_t a) { return a *= factor; }
duration_t operator/(duration_t a, double divisor) { return a /= divisor; }

const duration_t& smallestSystemDuration() {
    static const duration_t sDuration(microseconds(1));
    return sDuration;
}

const duration_t& smallestLibraryDuration() {
    static const duration_t sDuration(microseconds(1));
    return sDuration;
}

// ------------------------------------------------------------------- parts

long long splice(long long hour, long long minute, long long second) {
    // Seconds 60 and 61 are let through for leap seconds, at any time of day: 23:59:60 gives
    // 86400, and 00:00:60 gives 60, the same as 00:01:00.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 61)
        toss(exception::datetime("invalid initialization of datetime_t"));
    return hour * 3600 + minute * 60 + second;
}

long long splice(const timeparts_t& parts) { return splice(parts.hour, parts.minute, parts.second); }

namespace detail {

timeparts_t splittime(long long second, long long microsecond) {
    long long h = second / 3600, m = (second / 60) % 60, s = second % 60;
    // Seconds past an ordinary day belong to its last minute: 86400 is shown as 23:59:60, not as
    // 24:00:00.
    if (h == 24 && m == 0 && s <= 1) return timeparts_t(23, 59, 60 + s, microsecond);
    return timeparts_t(h, m, s, microsecond);
}

datetimeparts_t split(long day, long long second, long long microsecond) {
    return datetimeparts_t(split(day), splittime(second, microsecond), 0);
}

}  // namespace detail

long long local_tzoffset() {
    // The C library knows the zone's real offset, half-hour daylight shifts
    // included; tzset picks up a changed TZ as localtime would. tzset costs a
    // lock and, without TZ, a look at the zone file, so the answer is kept per
    // thread for the rest of the second while TZ reads the same: a changed
    // zone file is seen within a second.
    struct cache_t {
        ::time_t second = -1;
        bool has_tz = false;
        std::string tz;
        long long offset = 0;
    };
    thread_local cache_t cache;
    ::time_t t = ::time(nullptr);
    char const* tz = std::getenv("TZ");
    // has_tz tells an unset TZ from an empty one, as both are stored as an empty string.
    if (t == cache.second && (tz != nullptr) == cache.has_tz && (!tz || cache.tz == tz)) return cache.offset;
    ::tzset();
    struct tm local;
    // The offset is in seconds east of UTC as of the current time; a failed conversion counts as
    // UTC.
    long long const offset = ::localtime_r(&t, &local) == nullptr ? 0 : local.tm_gmtoff;
    cache.second = t;
    cache.has_tz = tz != nullptr;
    // Copied, because the text getenv points to may change with the environment.
    cache.tz.assign(tz ? tz : "");
    cache.offset = offset;
    return offset;
}

// ------------------------------------------------------------------- dates

long basedate_t::_add(const months& n) const {
    dateparts_t p = detail::split(day);
    // Year -1 becomes 0, so adding months across the era needs no special case; the last line
    // turns it back. daysInMonth needs this astronomical count as well, for its leap year test.
    long y = p.year < 0 ? p.year + 1 : p.year;  // astronomical: no gap at year 0
    y += n.count / 12;
    // The remainder lies between -11 and 11, so m is between -10 and 23 and one correction by 12
    // is enough.
    long m = p.month + n.count % 12;
    if (m <= 0) {
        --y;
        m += 12;
    } else if (m > 12) {
        ++y;
        m -= 12;
    }
    long d = p.day;
    // A day the target month lacks is moved back to its last day: 2024-01-31 plus one month gives
    // 2024-02-29. Days up to 28 exist in every month.
    if (d > 28) d = std::min(d, daysInMonth(y, m));
    return detail::merge(y <= 0 ? y - 1 : y, m, d);
}

date_t::date_t(long posixSeconds) : _date_t(floordiv(posixSeconds, 86400)) {}

// ---------------------------------------------------------------- instants

basedatetime_t::basedatetime_t(long day, long long hour, long long minute, long long second,
                               long long microsecond)
    : day(day), second(splice(hour, minute, second)), microsecond(microsecond) {}

// Uses the POSIX mode, whose days all have 86400 seconds, while _adjust and the rounding pass
// false.
basedatetime_t::basedatetime_t(long posixSeconds) {
    *this = _add(duration_t(seconds(posixSeconds)), true);
}

int basedatetime_t::compare(const basedatetime_t& other) const {
    if (int c = day.compare(other.day)) return c;
    if (second != other.second) return second < other.second ? -1 : 1;
    return microsecond < other.microsecond ? -1 : microsecond > other.microsecond ? 1 : 0;
}

// Adds days to the date first, then seconds, then microseconds. A time that stays between 0 and
// 86398 seconds skips the conversion; 23:00:00 plus 7200 seconds is 90000 and goes through the
// seconds since the epoch.
basedatetime_t basedatetime_t::_add(const duration_t& d, bool posix) const {
    long n = day._rawdate() + d._days();
    long long s = second + d._seconds();
    if (s < 0 || s >= cShortestDay) {
        // Days move the date, seconds are elapsed seconds in the chosen mode.
        duration_t at = detail::fromSecondsSinceEpoch(detail::toSecondsSinceEpoch(n, posix) + static_cast<long>(s),
                                                      posix);
        n = at._days();
        s = at._seconds();
    }
    long long u = microsecond + d._usecs();
    // The sum can reach a full second: 600000 and 700000 give one second and 300000 microseconds.
    if (u != 0) {
        duration_t carry{microseconds(u)};
        s += carry._seconds();
        u = carry._usecs();
    }
    // Must follow the microsecond carry, which can push the time to the end of the day. Second
    // 86400 starts the next day after an ordinary day but is still 23:59:60 in a day of 86401
    // seconds.
    if (s >= cShortestDay) {
        for (long len = detail::secondsInDay(n); s >= len; len = detail::secondsInDay(n)) {
            s -= len;
            ++n;
        }
    }
    return basedatetime_t(n, s, u);
}

void basedatetime_t::roundToNearestSecond() {
    // Half a second rounds up. Going through _add lets 23:59:59.5 become 23:59:60 on a day with a
    // leap second and midnight on others.
    if (microsecond >= 500000) *this = _add(duration_t(seconds(1)), false);
    microsecond = 0;
}

void basedatetime_t::roundToNearestMinute() {
    microsecond = 0;
    // Counts half minutes and moves odd counts up: second 89 gives 2 and rounds to 60, second 90
    // gives 3, then 4, and rounds to 120.
    long long q = second / 30;
    if (q & 1) ++q;
    second = 30 * q;
    // Reached from 23:59:30 on, leap seconds included: the multiple of 30 is then 86400, which is
    // midnight of the next day.
    if (second >= 86400) {
        second -= 86400;
        day = basedate_t(day._rawdate() + 1);
    }
}

// Returns the offset really applied, so that datetimeparts can record a number of seconds instead
// of the marker for local time.
long long basedatetime_t::_adjust(long long offset) {
    offset = resolve(offset);
    if (offset == 0) return 0;
    *this = _add(duration_t(seconds(offset)), false);
    return offset;
}

// Subtracts field by field, so leap seconds between the two days are not counted. From 23:00 to
// 01:00 the next day is 1 day and -79200 seconds, 7200 in all.
duration_t operator-(const basedatetime_t& a, const basedatetime_t& b) {
    return duration_t(days(a._rawday() - b._rawday()), seconds(a._rawtime() - b._rawtime()),
                      microseconds(a._rawmicrosecond() - b._rawmicrosecond()));
}

// Reads b as wall time at the offset and shifts it to UTC: 12:00 at 3600 is stored as 11:00. The
// marker must be resolved before the sign changes, since -1 and 1 both mean local time and the
// shift would otherwise go the wrong way.
datetime_t::datetime_t(const basedatetime_t& b, long long offset) : _datetime_t(b) { _adjust(-resolve(offset)); }

datetime_t::datetime_t(long posixSeconds, long long offset) : _datetime_t(basedatetime_t(posixSeconds)) {
    _adjust(-resolve(offset));
}

// Takes the offset from the parts, so parts made by datetimeparts are shifted back to UTC by the
// amount they were shifted out.
datetime_t::datetime_t(const datetimeparts_t& p)
    : datetime_t(p.dateparts(), p.hour, p.minute, p.second, p.microsecond, p.offset) {}

datetime_t::datetime_t(const dateparts_t& date, const timeparts_t& time, long long offset)
    : datetime_t(date, time.hour, time.minute, time.second, time.microsecond, offset) {}

datetime_t::datetime_t(const dateparts_t& date, long long hour, long long minute, long long second,
                       long long microsecond, long long offset)
    : datetime_t(date.year, date.month, date.day, hour, minute, second, microsecond, offset) {}

datetime_t::datetime_t(long year, long month, long day, long long hour, long long minute, long long second,
                       long long microsecond, long long offset)
    : _datetime_t(basedatetime_t(detail::merge(year, month, day), hour, minute, second, microsecond)) {
    // Month and time of day were checked by merge and splice above, on the values as given; the
    // shift may then move the instant into another day.
    _adjust(-resolve(offset));
}

datetimeparts_t datetime_t::datetimeparts(long long offset) const {
    // Shifts a copy, so the stored instant stays in UTC. 11:00 with offset 3600 gives parts
    // reading 12:00 and an offset of 3600.
    basedatetime_t at = *this;
    long long applied = at._adjust(offset);
    datetimeparts_t parts = detail::split(at._rawday(), at._rawtime(), at._rawmicrosecond());
    parts.offset = applied;
    return parts;
}

}  // namespace datetime
}  // namespace velmora
