// Calendar arithmetic: day numbers and dates of the historical calendar
// (Julian up to 1582-10-04, Gregorian from 1582-10-15, no year 0).
#include "velmora/datetime.h"

#include "velmora/toss.h"

namespace velmora {

namespace exception {

datetime::datetime(const char* what) : std::runtime_error(what) {}
datetime::datetime(const std::string& what) : std::runtime_error(what) {}
datetime::~datetime() = default;

}  // namespace exception

namespace datetime {

namespace detail {

const long cFirstDayOfEachMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

namespace {

// Day numbers of the anchors the walks start from.
constexpr long cDay2000 = 10957;         // 2000-01-01
constexpr long cDays400Years = 146097;
constexpr long cDays100Years = 36524;    // a century without its 400-year leap day
constexpr long cDays4Years = 1461;
constexpr long cLastJulianDay = -141428;  // 1582-10-04
constexpr long cReformGap = 10;           // 1582-10-05 .. 1582-10-14
// Days this far back are split a whole number of Julian 4-year cycles later.
constexpr long cFarPast = -(1L << 40);

}  // namespace

long merge(long year, long month, long day) {
    if (month < 1 || month > 12 || day < 1)
        toss(exception::datetime("invalid date " + std::to_string(year) + "-" + std::to_string(month) +
                                 "-" + std::to_string(day)));
    // Astronomical count: 1 BC is year 0.
    long y = year <= 0 ? year + 1 : year;
    bool leap = isLeapYear(y);

    long ay = 2000;
    long n = cDay2000;
    if (y <= 1900) {
        if (y <= 1600) {
            ay = 1600;
            n -= cDays400Years;
        }
        while (ay > 1681 && ay - 100 >= y) {
            ay -= 100;
            n -= cDays100Years;
        }
    } else if (y >= 2100) {
        // From 2001 on, whole centuries (but the fourth of each 400) have 36524 days.
        ay = 2001;
        n += 366;
        long q = (y - ay) / 400;
        ay += 400 * q;
        n += cDays400Years * q;
        while (ay + 100 <= y) {
            ay += 100;
            n += cDays100Years;
        }
    }
    long k = (ay - y) / 4;
    ay -= 4 * k;
    n -= cDays4Years * k;
    while (ay > y) {
        --ay;
        n -= daysInYear(ay);
    }
    while (ay < y) {
        n += daysInYear(ay);
        ++ay;
    }
    n += cFirstDayOfEachMonth[leap ? 1 : 0][month - 1] + day - 1;
    // The count so far has no gap at the reform; close it.
    if (n < cLastJulianDay - cReformGap + 1) n += cReformGap;
    return n;
}

long merge(const dateparts_t& parts) { return merge(parts.year, parts.month, parts.day); }

dateparts_t split(long n) {
    // The Julian calendar repeats every 1461 days: moving a day of the far
    // past forward by whole cycles keeps the steps below within range.
    long cycles = 0;
    if (n < cFarPast) {
        cycles = (cFarPast - n) / cDays4Years + 1;
        n += cycles * cDays4Years;
    }
    if (n <= cLastJulianDay) n -= cReformGap;
    long r = n - cDay2000;
    long y = 2000;
    if (r > 10956) {
        r -= 366;
        y = 2001;
        long q = r / cDays400Years;
        y += 400 * q;
        r -= cDays400Years * q;
        // The fourth century of a 400-year cycle is a day longer: stop at three.
        for (int i = 0; i < 3 && r > cDays100Years - 1; ++i) {
            y += 100;
            r -= cDays100Years;
        }
    } else {
        if (r <= -145732) {  // 1600-12-31 or earlier
            y = 1600;
            r += cDays400Years;
        }
        while (y > 1681 && r < -36159) {
            y -= 100;
            r += cDays100Years;
        }
    }
    y += 4 * (r / cDays4Years);
    r %= cDays4Years;
    if (r < 0) {
        while (r < 0) {
            --y;
            r += daysInYear(y);
        }
    } else {
        for (long len = daysInYear(y); r >= len; len = daysInYear(y)) {
            r -= len;
            ++y;
        }
    }
    const long* row = cFirstDayOfEachMonth[isLeapYear(y) ? 1 : 0];
    // No month is longer than 31 days, so month r / 32 + 1 has not been passed.
    long m = r / 32 + 1;
    while (m < 12 && row[m] <= r) ++m;
    long d = r - row[m - 1] + 1;
    y -= 4 * cycles;
    if (y <= 0) --y;
    return dateparts_t(y, m, d);
}

}  // namespace detail

bool isLeapYear(long year) {
    return (year & 3) == 0 && (year <= 1582 || year % 100 != 0 || year % 400 == 0);
}

long daysInYear(long year) { return isLeapYear(year) ? 366 : 365; }

long daysInMonth(long year, long month) {
    if (month == 2) return isLeapYear(year) ? 29 : 28;
    return 30 + (month + month / 8) % 2;
}

bool isValid(long year, long month, long day) {
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    return !(year == 1582 && month == 10 && day >= 5 && day <= 14);
}

}  // namespace datetime
}  // namespace velmora
