// Calendar arithmetic: every day of years 1 to 9999 against python3, and the
// reform, BC and validity edges.
#include "velmora/datetime.h"

#include "datetime_print.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"
#include "velmora/weekday.h"

namespace dt = velmora::datetime;

namespace {

// Runs of consecutive days: "year month first-day count day-number isoweekday".
// Julian dates come from the Julian day number, Gregorian ones from
// date.toordinal(); weekdays from isoweekday().
const char* cCalendarScript = R"(
import calendar, datetime as dt
EPOCH = dt.date(1970, 1, 1).toordinal()
JDN_EPOCH = 2440588
def jdn_julian(y, m, d):
    a = (14 - m) // 12
    yy = y + 4800 - a
    mm = m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - 32083
def iso(n):
    o = n + EPOCH
    while o < 1: o += 7
    return dt.date.fromordinal(o).isoweekday()
out = []
for y in range(1, 1583):
    for m in range(1, 13):
        if (y, m) > (1582, 10): break
        first = jdn_julian(y, m, 1) - JDN_EPOCH
        ny, nm = (y, m + 1) if m < 12 else (y + 1, 1)
        length = jdn_julian(ny, nm, 1) - JDN_EPOCH - first
        if (y, m) == (1582, 10): length = 4
        out.append('%d %d 1 %d %d %d' % (y, m, length, first, iso(first)))
start = dt.date(1582, 10, 15).toordinal() - EPOCH
out.append('1582 10 15 17 %d %d' % (start, iso(start)))
for y in range(1582, 10000):
    for m in range(1, 13):
        if y == 1582 and m < 11: continue
        first = dt.date(y, m, 1).toordinal() - EPOCH
        out.append('%d %d 1 %d %d %d' % (y, m, calendar.monthrange(y, m)[1], first, iso(first)))
print('\n'.join(out))
)";

// Each line from python describes a run of consecutive days, so day k of the run must have number
// n0 + k. Every day is checked through merge, split, isValid and dayofweek together.
TEST(DatetimeCalendar, EveryDayOfYears1To9999MatchesPython) {
    auto r = testsupport::run_python(cCalendarScript);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    long y, m, d0, count, n0, iso;
    long expectNext = 0;
    bool first = true;
    int runs = 0, failures = 0;
    while (in >> y >> m >> d0 >> count >> n0 >> iso) {
        ++runs;
        // Each run must start where the last one ended, across the reform too: 1582-10-01 is day
        // -141431, its run has 4 days, and 1582-10-15 follows as day -141427.
        if (!first && n0 != expectNext) {
            ADD_FAILURE() << "python's runs are not contiguous at " << y << "-" << m;
            return;
        }
        first = false;
        expectNext = n0 + count;
        for (long k = 0; k < count; ++k) {
            long d = d0 + k, n = n0 + k;
            dt::dateparts_t want(y, m, d);
            // ISO weekdays run from 1 for Monday to 7 for Sunday, and the remainder by 7 turns
            // Sunday into 0, the value the library uses.
            bool ok = dt::detail::merge(y, m, d) == n && dt::detail::split(n) == want && dt::isValid(y, m, d) &&
                      dt::detail::dayofweek(n).value() == (iso + k) % 7;
            if (!ok) {
                ADD_FAILURE() << y << "-" << m << "-" << d << " (day " << n << "): merge " << dt::detail::merge(y, m, d)
                              << ", split " << testing::PrintToString(dt::detail::split(n)) << ", valid "
                              << dt::isValid(y, m, d) << ", weekday " << dt::detail::dayofweek(n).value()
                              << " want " << (iso + k) % 7;
                // Stops at the eleventh bad day, so that a broken formula does not print millions
                // of failures.
                if (++failures > 10) return;
            }
        }
        // The day just past a run must be invalid: January 32, or October 5 for the short run of
        // 1582.
        EXPECT_FALSE(dt::isValid(y, m, d0 + count)) << y << "-" << m << "-" << d0 + count;
    }
    // Months up to October 1582 give 18982 runs, the rest of that October 1, the years from 1583
    // on 101004, and November and December 1582 the last 2, which makes 119989.
    EXPECT_EQ(runs, 1582 * 12 - 2 + 1 + (9999 - 1582) * 12 + 2);
    EXPECT_EQ(expectNext, dt::detail::merge(10000, 1, 1));
}

TEST(DatetimeCalendar, MergeAndSplitEdges) {
    struct row_t {
        long y, m, d, day;
    };
    // Neighbouring numbers mark the joints of the calendar: 1582-10-04 and 1582-10-15 are -141428
    // and -141427, and -1-12-31 and 1-01-01 are -719165 and -719164, as there is no year 0 between
    // them.
    const row_t rows[] = {
        {1970, 1, 1, 0},       {2000, 1, 1, 10957},    {1600, 1, 1, -135140},   {1582, 10, 15, -141427},
        {1582, 10, 4, -141428}, {1582, 9, 25, -141437}, {1, 1, 1, -719164},      {-1, 12, 31, -719165},
        {1600, 12, 31, -134775}, {2400, 12, 31, 157419}, {2401, 1, 1, 157420},  {1500, 2, 29, -171596},
        {1969, 12, 31, -1},    {2100, 3, 1, 47541},    {-1, 2, 29, -719471},   {-5, 2, 29, -720932},
        {-4713, 1, 1, -2440588},  // Julian day 0
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
        EXPECT_EQ(dt::detail::merge(r.y, r.m, r.d), r.day);
        EXPECT_EQ(dt::detail::merge(dt::dateparts_t(r.y, r.m, r.d)), r.day);
        EXPECT_EQ(dt::detail::split(r.day), dt::dateparts_t(r.y, r.m, r.d));
    }
}

TEST(DatetimeCalendar, MergeRunsOffTheEndOfAMonth) {
    // The missing reform days run on from 1582-09-30; February 30 into March.
    EXPECT_EQ(dt::detail::merge(1582, 10, 10), -141432);
    EXPECT_EQ(dt::detail::split(-141432), dt::dateparts_t(1582, 9, 30));
    EXPECT_EQ(dt::detail::merge(2013, 2, 30), 15766);
    EXPECT_EQ(dt::detail::split(15766), dt::dateparts_t(2013, 3, 2));
    // January 400 passes the 365 days of 2013 and leaves 35, which is January 31 plus 4, so
    // February 4.
    EXPECT_EQ(dt::detail::merge(2013, 1, 400), dt::detail::merge(2014, 2, 4));
}

TEST(DatetimeCalendar, SplitInvertsMergeAcrossBcAndFarYears) {
    // Day numbers far outside years 1 to 9999 both ways.
    for (long n : {-3000000L, -1000000L, -719166L, -719164L, 3000000L, 10000000L, 100000000L}) {
        for (long k = -400; k <= 400; ++k) {
            // 400 steps of 367 days reach 146800 days each way, a little more than the 146097 days
            // of a full Gregorian cycle of 400 years, and the odd step lands on changing days of
            // the year.
            long day = n + k * 367;
            ASSERT_EQ(dt::detail::merge(dt::detail::split(day)), day) << day;
        }
    }
}

TEST(DatetimeCalendar, SplitOfTheFarPastMatchesPython) {
    // Down to the smallest day number, where the first steps used to overflow.
    const long lo = std::numeric_limits<long>::min();
    const long edge = -(1L << 40);
    // The offsets 1461 and 146097 are the lengths of the 4-year and 400-year leap cycles, so the
    // days next to the smallest long are tried on both sides of a 4-year step.
    std::vector<long> days = {lo, lo + 1, lo + 1460, lo + 1461, lo + 146097, -2440588};
    for (long k = -3; k <= 3; ++k) days.push_back(edge + k);
    std::vector<std::string> args;
    for (long n : days) args.push_back(std::to_string(n));
    // Python integers have no upper or lower limit, so the same Julian steps cannot overflow
    // there. The script counts a year 0 internally and prints it as -1, and shifts the earlier
    // years by one likewise.
    const char* script = R"(
import sys
for a in sys.argv[1:]:
    c = int(a) + 2440588 + 32082
    d = (4 * c + 3) // 1461
    e = c - (1461 * d) // 4
    m = (5 * e + 2) // 153
    y = d - 4800 + m // 10
    print(y - 1 if y <= 0 else y, m + 3 - 12 * (m // 10), e - (153 * m + 2) // 5 + 1)
)";
    auto r = testsupport::run_python(script, args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    for (long n : days) {
        long y = 0, m = 0, d = 0;
        // The answers come back in the order of the arguments, so one line is read for each day,
        // and the test stops if the output runs short.
        ASSERT_TRUE(in >> y >> m >> d) << n;
        EXPECT_EQ(dt::detail::split(n), dt::dateparts_t(y, m, d)) << n;
    }
    for (long n : {edge - 2000, edge - 1, edge, edge + 1461}) EXPECT_EQ(dt::detail::merge(dt::detail::split(n)), n) << n;
}

TEST(DatetimeCalendar, MergeRejectsBadMonthAndDay) {
    struct row_t {
        long y, m, d;
        const char* text;
    };
    const row_t rows[] = {
        {2013, 13, 1, "invalid date 2013-13-1"},
        {2013, 0, 1, "invalid date 2013-0-1"},
        {2013, 1, 0, "invalid date 2013-1-0"},
        {-5, -1, -2, "invalid date -5--1--2"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        try {
            dt::detail::merge(r.y, r.m, r.d);
            // Reached only when merge returns normally, so a date that is wrongly accepted fails
            // the test.
            ADD_FAILURE() << "no exception";
        } catch (const velmora::exception::datetime& e) {
            EXPECT_STREQ(e.what(), r.text);
            // This binding compiles only if the exception derives from std::runtime_error, which
            // callers catching the general type depend on.
            const std::runtime_error& base = e;
            EXPECT_STREQ(base.what(), r.text);
        }
    }
}

TEST(DatetimeCalendar, LeapYearsAndValidity) {
    // Before the reform every fourth year is a leap year, centuries such as 1100 and 1500
    // included. After it a century must divide by 400, so 1600 and 2000 are leap years and 1700
    // and 1900 are not.
    for (long y : {1500L, 1100L, 1600L, 2000L, 1996L, 4L, 0L, -4L, -8L, 1580L}) EXPECT_TRUE(dt::isLeapYear(y)) << y;
    for (long y : {1700L, 1800L, 1900L, 2100L, 2013L, -1L, 1L, 1583L}) EXPECT_FALSE(dt::isLeapYear(y)) << y;
    EXPECT_EQ(dt::daysInYear(1500), 366);
    EXPECT_EQ(dt::daysInYear(1900), 365);
    // This is the number of the last day, not a count of days: the ten missing dates are not taken
    // off. The loop at the end checks that isValid still refuses the 5th to the 14th.
    EXPECT_EQ(dt::daysInMonth(1582, 10), 31);
    EXPECT_EQ(dt::daysInMonth(1900, 2), 28);
    EXPECT_EQ(dt::daysInMonth(1500, 2), 29);

    struct row_t {
        long y, m, d;
        bool valid;
    };
    const row_t rows[] = {
        {1500, 2, 29, true}, {1900, 2, 29, false}, {2000, 2, 29, true}, {1582, 10, 4, true},
        {1582, 10, 15, true}, {0, 1, 1, false},    {-1, 2, 29, false},  {2013, 2, 30, false},
        {2013, 13, 1, false}, {2013, 0, 1, false}, {2013, 1, 0, false}, {-5, 2, 29, false}, {-4, 2, 29, true},
    };
    for (const auto& r : rows) EXPECT_EQ(dt::isValid(r.y, r.m, r.d), r.valid) << r.y << "-" << r.m << "-" << r.d;
    for (long d = 5; d <= 14; ++d) EXPECT_FALSE(dt::isValid(1582, 10, d)) << "1582-10-" << d;
}

TEST(DatetimeCalendar, MonthTable) {
    for (int leap = 0; leap < 2; ++leap) {
        for (long m = 1; m <= 12; ++m)
            EXPECT_EQ(dt::detail::cFirstDayOfEachMonth[leap][m] - dt::detail::cFirstDayOfEachMonth[leap][m - 1],
                      dt::daysInMonth(leap ? 2000 : 2001, m))
                << "leap " << leap << " month " << m;
    }
}

}  // namespace
