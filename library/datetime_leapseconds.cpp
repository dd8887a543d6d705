// Leap seconds: the built-in list, day lengths, and second counts since
// 1970-01-01 00:00:00 UTC in POSIX and leap-aware mode.
#include <algorithm>
#include <array>

#include "velmora/datetime.h"

namespace velmora {
namespace datetime {
namespace detail {

namespace {

// year, month, day, seconds added at the end of that UTC day; a 0 ends it.
// The 1971-12-31 row is kept: stored leap-aware counts rest on it.
constexpr long cLeapSecondsInit[][4] = {
    {1971, 12, 31, 1}, {1972, 6, 30, 1},  {1972, 12, 31, 1}, {1973, 12, 31, 1}, {1974, 12, 31, 1},
    {1975, 12, 31, 1}, {1976, 12, 31, 1}, {1977, 12, 31, 1}, {1978, 12, 31, 1}, {1979, 12, 31, 1},
    {1981, 6, 30, 1},  {1982, 6, 30, 1},  {1983, 6, 30, 1},  {1985, 6, 30, 1},  {1987, 12, 31, 1},
    {1989, 12, 31, 1}, {1990, 12, 31, 1}, {1992, 6, 30, 1},  {1993, 6, 30, 1},  {1994, 6, 30, 1},
    {1995, 12, 31, 1}, {1997, 6, 30, 1},  {1998, 12, 31, 1}, {2005, 12, 31, 1}, {2008, 12, 31, 1},
    {2012, 6, 30, 1},  {2015, 6, 30, 1},  {2016, 12, 31, 1}, {0, 0, 0, 0},
};

constexpr std::size_t cRows = sizeof(cLeapSecondsInit) / sizeof(cLeapSecondsInit[0]) - 1;

// The same rows sorted, for binary searches; the map is the public view.
struct table_t {
    std::map<long, leapseconds_t> map;
    std::array<long, cRows> day{};
    std::array<long, cRows> time{};
    std::array<long, cRows> before{};
    std::size_t size = 0;
    long total = 0;

    table_t() { _init(); }

    void _init() {
        long sum = 0;
        for (const auto& row : cLeapSecondsInit) {
            if (row[3] == 0) break;
            long d = merge(row[0], row[1], row[2]);
            leapseconds_t entry{(d + 1) * 86400L + sum + row[3], static_cast<std::int32_t>(sum),
                                static_cast<std::int32_t>(row[3])};
            map.emplace(d, entry);
            sum += row[3];
        }
        for (const auto& [d, entry] : map) {
            day[size] = d;
            time[size] = entry.time;
            before[size] = entry.before;
            ++size;
        }
        total = sum;
    }

    // Seconds of the rows whose key lies below x.
    long _below(const std::array<long, cRows>& keys, long x) const {
        auto end = keys.begin() + size;
        auto it = std::lower_bound(keys.begin(), end, x);
        return it == end ? total : before[it - keys.begin()];
    }

    long _between(const std::array<long, cRows>& keys, long a, long b) const {
        if (a == b) return 0;
        if (a > b) std::swap(a, b);
        return _below(keys, b) - _below(keys, a);
    }
};

const table_t& table() {
    static const table_t sTable;
    return sTable;
}

}  // namespace

const std::map<long, leapseconds_t>& leapSecondTable() { return table().map; }

long secondsInDay(long day) {
    const auto& t = table();
    auto end = t.day.begin() + t.size;
    auto it = std::lower_bound(t.day.begin(), end, day);
    if (it == end || *it != day) return 86400;
    return 86400 + t.map.find(day)->second.seconds;
}

long leapSecondsBetweenDates(long a, long b) {
    const auto& t = table();
    return t._between(t.day, a, b);
}

long leapSecondsBetweenTimes(long a, long b) {
    const auto& t = table();
    return t._between(t.time, a, b);
}

long toSecondsSinceEpoch(long day, bool posix) {
    long count = day * 86400L;
    return posix ? count : count + leapSecondsBetweenDates(0, day);
}

duration_t fromSecondsSinceEpoch(long count, bool posix) {
    auto floordiv = [](long a, long b) { return a / b - (a % b < 0 ? 1 : 0); };
    if (posix) {
        long day = floordiv(count, 86400);
        return duration_t(days(day), seconds(count - day * 86400L), microseconds(0));
    }
    // Rows whose following day has begun by `count` all lie behind it; the
    // next row's day, at most, is the day sought, and every day from the
    // previous row's on carries the same leap seconds before it.
    const auto& t = table();
    auto end = t.time.begin() + t.size;
    std::size_t k = std::upper_bound(t.time.begin(), end, count) - t.time.begin();
    long before = k < t.size ? t.before[k] : t.total;
    long day = floordiv(count - before, 86400);
    if (k < t.size && day > t.day[k]) day = t.day[k];
    return duration_t(days(day), seconds(count - (day * 86400L + before)), microseconds(0));
}

}  // namespace detail
}  // namespace datetime
}  // namespace velmora
