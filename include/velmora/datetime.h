// Date and time: UTC instants with microseconds, calendar dates across the
// Julian and Gregorian calendars (the reform of October 1582, no year 0),
// signed durations, leap seconds, the current time and a stopwatch.
//
// Thread-safety: every type here is a plain value; one object is used by one
// thread at a time. The free functions keep no state of their own and may run
// on any thread; the leap-second table is built once under a guarded static
// and only read afterwards.
//
// Zone offsets are signed seconds east of UTC (local = UTC + offset); 0 is UTC
// and +1 or -1 stand for the machine's current local offset.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace velmora {

namespace exception {

// Invalid dates and times.
class datetime : public std::runtime_error {
public:
    explicit datetime(const char* what);
    explicit datetime(const std::string& what);
    virtual ~datetime();
};

}  // namespace exception

namespace datetime {

class dayofweek_t;  // weekday.h

// ---------------------------------------------------------------- calendar

// A calendar date; years run ..., -2, -1 (1 BC), 1, 2, ...
struct dateparts_t {
    long year;
    long month;  // 1 to 12
    long day;    // 1 to 31

    constexpr dateparts_t(long y, long m, long d) : year(y), month(m), day(d) {}
    friend bool operator==(const dateparts_t&, const dateparts_t&) = default;
};

// These take the year number as passed (0 is a year like any other here).
bool isLeapYear(long year);
long daysInYear(long year);
long daysInMonth(long year, long month);
bool isValid(long year, long month, long day);

namespace detail {

// Days before each month of a common (row 0) and a leap (row 1) year;
// entry 12 is the year's length.
extern const long cFirstDayOfEachMonth[2][13];

// Day number (0 = 1970-01-01) to calendar date and back. merge throws
// velmora::exception::datetime for a month outside 1..12 or a day below 1;
// a day past the month's end runs on into the next months.
dateparts_t split(long day);
long merge(long year, long month, long day);
long merge(const dateparts_t& parts);

}  // namespace detail

// ------------------------------------------------------------------ units

struct seconds {
    constexpr explicit seconds(long long n) : count(n) {}
    long long count;
};
struct minutes : seconds {
    constexpr explicit minutes(long long n) : seconds(n * 60) {}
};
struct hours : seconds {
    constexpr explicit hours(long long n) : seconds(n * 3600) {}
};
struct microseconds {
    constexpr explicit microseconds(long long n) : count(n) {}
    long long count;
};
struct days {
    constexpr explicit days(long n) : count(n) {}
    long count;
};
struct months {
    constexpr explicit months(long n) : count(n) {}
    long count;
};

// --------------------------------------------------------------- duration

// A signed span of calendar days, seconds and microseconds (0..999,999).
// Seconds are never folded into days; comparisons and inSeconds() count a
// day as 86,400 seconds, but adding a duration to an instant moves the date
// by whole calendar days first and then by elapsed seconds.
class duration_t {
public:
    constexpr duration_t() = default;
    duration_t(const days& d) : nDays(d.count) {}
    duration_t(const seconds& s) : nSeconds(s.count) {}
    duration_t(const microseconds& us) : nUsecs(us.count) { _fixup(false); }
    duration_t(const days& d, const seconds& s, const microseconds& us)
        : nDays(d.count), nSeconds(s.count), nUsecs(us.count) {
        _fixup(false);
    }

    long _days() const { return nDays; }
    long long _seconds() const { return nSeconds; }
    long long _usecs() const { return nUsecs; }

    long long inSeconds() const { return nDays * 86400LL + nSeconds; }
    long long inMinutes() const { return nDays * 1440LL + nSeconds / 60; }
    long long inMicroseconds() const { return inSeconds() * 1000000LL + nUsecs; }

    int compare(const duration_t& other) const;

    duration_t& operator+=(const duration_t& other);
    duration_t& operator-=(const duration_t& other);
    // Scaling works on the span in microseconds (days become 0) and
    // truncates toward zero. A result beyond the 64-bit microsecond range
    // saturates at its end; a NaN result (0 times infinity, 0 / 0) is zero.
    duration_t& operator*=(double factor);
    duration_t& operator/=(double divisor);
    duration_t operator-() const;

    // Moves whole seconds out of the microseconds so that they lie in
    // 0..999,999; with carryDays, whole days of the seconds move into the days
    // as well (the seconds keep the sign of the span).
    void _fixup(bool carryDays);

private:
    double _asDouble() const;
    static duration_t _scaled(double us);

    long nDays = 0;
    long long nSeconds = 0;
    long long nUsecs = 0;
};

duration_t operator+(duration_t a, const duration_t& b);
duration_t operator-(duration_t a, const duration_t& b);
duration_t operator*(duration_t a, double factor);
duration_t operator*(double factor, duration_t a);
duration_t operator/(duration_t a, double divisor);
inline bool operator==(const duration_t& a, const duration_t& b) { return a.compare(b) == 0; }
inline bool operator!=(const duration_t& a, const duration_t& b) { return a.compare(b) != 0; }
inline bool operator<(const duration_t& a, const duration_t& b) { return a.compare(b) < 0; }
inline bool operator<=(const duration_t& a, const duration_t& b) { return a.compare(b) <= 0; }
inline bool operator>(const duration_t& a, const duration_t& b) { return a.compare(b) > 0; }
inline bool operator>=(const duration_t& a, const duration_t& b) { return a.compare(b) >= 0; }

// One microsecond each, built once.
const duration_t& smallestSystemDuration();
const duration_t& smallestLibraryDuration();

// ------------------------------------------------------------ leap seconds

namespace detail {

struct leapseconds_t {
    std::int64_t time;     // leap-aware count at which the following day begins
    std::int32_t before;   // seconds of all earlier rows
    std::int32_t seconds;  // seconds added at the end of this day
};

// Day number -> entry; built on first use.
const std::map<long, leapseconds_t>& leapSecondTable();

long secondsInDay(long day);
// Seconds of the rows whose day (time) lies in [low, high), whatever the order.
long leapSecondsBetweenDates(long a, long b);
long leapSecondsBetweenTimes(long a, long b);

// The count at which a day begins, in POSIX (86,400-second days) or
// leap-aware mode, and back: the result's days are the day number and its
// seconds the second of that day (86,400 only for a leap second).
long toSecondsSinceEpoch(long day, bool posix);
duration_t fromSecondsSinceEpoch(long count, bool posix);

}  // namespace detail

// ------------------------------------------------------------------- parts

struct timeparts_t {
    long long hour;
    long long minute;
    long long second;  // 60 (61) within a leap second
    long long microsecond;

    constexpr timeparts_t(long long h, long long m, long long s, long long us)
        : hour(h), minute(m), second(s), microsecond(us) {}
    friend bool operator==(const timeparts_t&, const timeparts_t&) = default;
};

struct datetimeparts_t {
    long long year;
    long long month;
    long long day;
    long long hour;
    long long minute;
    long long second;
    long long microsecond;
    long long offset;  // the zone offset the parts are shifted by

    constexpr datetimeparts_t(const dateparts_t& d, const timeparts_t& t, long long off)
        : year(d.year), month(d.month), day(d.day), hour(t.hour), minute(t.minute),
          second(t.second), microsecond(t.microsecond), offset(off) {}
    dateparts_t dateparts() const { return dateparts_t(year, month, day); }
    timeparts_t timeparts() const { return timeparts_t(hour, minute, second, microsecond); }
    friend bool operator==(const datetimeparts_t&, const datetimeparts_t&) = default;
};

// The second of the day; throws velmora::exception::datetime unless
// 0 <= hour <= 23, 0 <= minute <= 59 and 0 <= second <= 61.
long long splice(long long hour, long long minute, long long second);
long long splice(const timeparts_t& parts);

// The machine's current offset from UTC in seconds, read on every call.
long long local_tzoffset();

namespace detail {

timeparts_t splittime(long long second, long long microsecond);
datetimeparts_t split(long day, long long second, long long microsecond);

}  // namespace detail

// ------------------------------------------------------------------- dates

class basedate_t {
public:
    constexpr basedate_t() = default;
    constexpr explicit basedate_t(long day) : day(day) {}

    long _rawdate() const { return day; }
    int compare(const basedate_t& other) const { return day < other.day ? -1 : day > other.day ? 1 : 0; }

    long _add(const days& n) const { return day + n.count; }
    // Calendar months; a day past the new month's end becomes its last day.
    long _add(const months& n) const;
    long _sub(const months& n) const { return _add(months(-n.count)); }

protected:
    long day = 0;
};

inline bool operator==(const basedate_t& a, const basedate_t& b) { return a.compare(b) == 0; }
inline bool operator!=(const basedate_t& a, const basedate_t& b) { return a.compare(b) != 0; }
inline bool operator<(const basedate_t& a, const basedate_t& b) { return a.compare(b) < 0; }
inline bool operator<=(const basedate_t& a, const basedate_t& b) { return a.compare(b) <= 0; }
inline bool operator>(const basedate_t& a, const basedate_t& b) { return a.compare(b) > 0; }
inline bool operator>=(const basedate_t& a, const basedate_t& b) { return a.compare(b) >= 0; }
inline duration_t operator-(const basedate_t& a, const basedate_t& b) {
    return duration_t(days(a._rawdate() - b._rawdate()));
}

// Arithmetic of a date type D that returns D.
template <class D>
class _date_t : public basedate_t {
public:
    constexpr _date_t() = default;
    constexpr explicit _date_t(long day) : basedate_t(day) {}
    constexpr explicit _date_t(const basedate_t& b) : basedate_t(b) {}

    D& cast() { return static_cast<D&>(*this); }
    const D& cast() const { return static_cast<const D&>(*this); }

    D operator+(const days& n) const { return D(basedate_t(_add(n))); }
    D operator-(const days& n) const { return D(basedate_t(_add(days(-n.count)))); }
    D operator+(const months& n) const { return D(basedate_t(_add(n))); }
    D operator-(const months& n) const { return D(basedate_t(_sub(n))); }
    D& operator+=(const days& n) { day = _add(n); return cast(); }
    D& operator-=(const days& n) { day = _add(days(-n.count)); return cast(); }
    D& operator+=(const months& n) { day = _add(n); return cast(); }
    D& operator-=(const months& n) { day = _sub(n); return cast(); }

    dateparts_t dateparts() const { return detail::split(day); }
};

class date_t : public _date_t<date_t> {
public:
    constexpr date_t() = default;
    constexpr explicit date_t(const basedate_t& b) : _date_t(b) {}
    // The UTC date of a POSIX second count.
    explicit date_t(long posixSeconds);
    // From calendar parts; throws as detail::merge.
    date_t(long year, long month, long day) : _date_t(detail::merge(year, month, day)) {}
    explicit date_t(const dateparts_t& parts) : _date_t(detail::merge(parts)) {}

    dayofweek_t dayofweek() const;  // weekday.h
};

// ---------------------------------------------------------------- instants

// A UTC instant: day, second of the day (86,400 only within a leap-second
// day, shown as 23:59:60) and microsecond. The default is 1970-01-01 00:00 UTC.
class basedatetime_t {
public:
    constexpr basedatetime_t() = default;
    constexpr basedatetime_t(long day, long long second, long long microsecond)
        : day(day), second(second), microsecond(microsecond) {}
    basedatetime_t(long day, long long hour, long long minute, long long second, long long microsecond);
    // POSIX seconds since 1970-01-01 00:00:00 UTC.
    explicit basedatetime_t(long posixSeconds);

    long _rawday() const { return day._rawdate(); }
    long long _rawtime() const { return second; }
    long long _rawmicrosecond() const { return microsecond; }

    int compare(const basedatetime_t& other) const;

    // The instant after a duration, in POSIX or leap-aware mode.
    basedatetime_t _add(const duration_t& d, bool posix) const;
    basedatetime_t _sub(const duration_t& d) const { return _add(-d, false); }

    long time_t() const { return day._rawdate() * 86400L + static_cast<long>(second); }
    long long _inMicroseconds() const { return time_t() * 1000000LL + microsecond; }

    void roundToNearestSecond();
    void roundToNearestMinute();
    // Shifts by a zone offset (+1/-1: the local one); returns the offset applied.
    long long _adjust(long long offset);

protected:
    basedate_t day;
    long long second = 0;
    long long microsecond = 0;
};

inline bool operator==(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) == 0; }
inline bool operator!=(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) != 0; }
inline bool operator<(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) < 0; }
inline bool operator<=(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) <= 0; }
inline bool operator>(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) > 0; }
inline bool operator>=(const basedatetime_t& a, const basedatetime_t& b) { return a.compare(b) >= 0; }
// Calendar days plus seconds plus microseconds; adding it back to b gives a.
duration_t operator-(const basedatetime_t& a, const basedatetime_t& b);

// Arithmetic of an instant type D that returns D; additions are leap-aware.
template <class D>
class _datetime_t : public basedatetime_t {
public:
    constexpr _datetime_t() = default;
    constexpr _datetime_t(long day, long long second, long long microsecond)
        : basedatetime_t(day, second, microsecond) {}
    constexpr explicit _datetime_t(const basedatetime_t& b) : basedatetime_t(b) {}

    D& cast() { return static_cast<D&>(*this); }
    const D& cast() const { return static_cast<const D&>(*this); }

    D operator+(const duration_t& d) const { return D(_add(d, false)); }
    D operator-(const duration_t& d) const { return D(_sub(d)); }
    D& operator+=(const duration_t& d) { _base() = _add(d, false); return cast(); }
    D& operator-=(const duration_t& d) { _base() = _sub(d); return cast(); }

private:
    basedatetime_t& _base() { return *this; }
};

class datetime_t : public _datetime_t<datetime_t> {
public:
    constexpr datetime_t() = default;
    // The fields as passed: day number, second of the day, microsecond.
    constexpr datetime_t(long day, long long second, long long microsecond)
        : _datetime_t(day, second, microsecond) {}
    constexpr explicit datetime_t(const basedatetime_t& b) : _datetime_t(b) {}
    // An instant read as local time at `offset`, made UTC.
    datetime_t(const basedatetime_t& b, long long offset);
    datetime_t(long posixSeconds, long long offset);
    // From local calendar parts at an offset; throw as detail::merge and splice.
    explicit datetime_t(const datetimeparts_t& parts);
    datetime_t(const dateparts_t& date, const timeparts_t& time, long long offset);
    datetime_t(const dateparts_t& date, long long hour, long long minute, long long second,
               long long microsecond, long long offset);
    datetime_t(long year, long month, long day, long long hour, long long minute, long long second,
               long long microsecond, long long offset);

    // Calendar parts at an offset (0 UTC, +1/-1 local).
    datetimeparts_t datetimeparts(long long offset) const;
    date_t date() const { return date_t(day); }
};

}  // namespace datetime

// ------------------------------------------------------------------- clock

// The current UTC instant, with microseconds; 1970-01-01 00:00 UTC when the
// clock cannot be read.
datetime::datetime_t now();
// The current UTC date.
datetime::date_t today();

// Elapsed time; the default start instant means not running. One object, one thread.
class stopwatch_t {
public:
    explicit stopwatch_t(datetime::duration_t offset = datetime::duration_t());
    // Starts a new lap now with `offset` already counted.
    void restart(datetime::duration_t offset = datetime::duration_t());
    bool running() const;
    datetime::duration_t _thisLap() const;
    datetime::duration_t elapsed() const;

private:
    datetime::datetime_t start;
    datetime::duration_t offset;
};

}  // namespace velmora
