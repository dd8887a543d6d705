// Durations, dates and instants: normalisation, scaling, month arithmetic,
// leap-aware addition, differences, rounding and calendar parts.
#include "velmora/datetime.h"

#include "datetime_print.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace dt = velmora::datetime;
using dt::datetime_t;
using dt::duration_t;

namespace {

// Expected values of the three stored fields. They are compared one by one because duration
// equality treats one day and 86400 seconds as the same.
struct fields_t {
    long days;
    long long seconds, usecs;
};

void expectFields(const duration_t& d, fields_t want) {
    EXPECT_EQ(d._days(), want.days);
    EXPECT_EQ(d._seconds(), want.seconds);
    EXPECT_EQ(d._usecs(), want.usecs);
}

// Builds an instant at offset 0, so the arguments are also the stored day and time of day.
datetime_t at(long y, long m, long d, long long h, long long mi, long long s, long long us = 0) {
    return datetime_t(y, m, d, h, mi, s, us, 0);
}

// ---------------------------------------------------------------- duration

TEST(DatetimeDuration, ConstructionNormalises) {
    struct row_t {
        const char* name;
        duration_t value;
        fields_t want;
    };
    // Microseconds are brought into 0 to 999999 by borrowing from the seconds, so -2500000 us is
    // stored as -3 s plus 500000 us. Days and seconds are not carried into each other: 100000 s
    // keeps 0 days, and 1 day minus 2 s stays {1, -2, 0}. Scaling is different, as it works on the
    // total and leaves the result in seconds, so 1 day times 2 is 172800 s and 0 days.
    const row_t rows[] = {
        {"seconds(-1)", duration_t(dt::seconds(-1)), {0, -1, 0}},
        {"microseconds(-1)", duration_t(dt::microseconds(-1)), {0, -1, 999999}},
        {"microseconds(1000000)", duration_t(dt::microseconds(1000000)), {0, 1, 0}},
        {"microseconds(-2500000)", duration_t(dt::microseconds(-2500000)), {0, -3, 500000}},
        {"seconds(100000)", duration_t(dt::seconds(100000)), {0, 100000, 0}},
        {"days(1)", duration_t(dt::days(1)), {1, 0, 0}},
        {"minutes(2)", duration_t(dt::minutes(2)), {0, 120, 0}},
        {"hours(-3)", duration_t(dt::hours(-3)), {0, -10800, 0}},
        {"1d 5s -1us", duration_t(dt::days(1), dt::seconds(5), dt::microseconds(-1)), {1, 4, 999999}},
        {"-(1s 500000us)", -duration_t(dt::days(0), dt::seconds(1), dt::microseconds(500000)), {0, -2, 500000}},
        {"-(1d)", -duration_t(dt::days(1)), {-1, 0, 0}},
        {"1d + 5s", duration_t(dt::days(1)) + dt::seconds(5), {1, 5, 0}},
        {"0.7s + 0.6s", duration_t(dt::microseconds(700000)) + dt::microseconds(600000), {0, 1, 300000}},
        {"1s - 1us", duration_t(dt::seconds(1)) - dt::microseconds(1), {0, 0, 999999}},
        {"1d - 2s", duration_t(dt::days(1)) - dt::seconds(2), {1, -2, 0}},
        {"3s * 0.5", duration_t(dt::seconds(3)) * 0.5, {0, 1, 500000}},
        {"0.5 * 3s", 0.5 * duration_t(dt::seconds(3)), {0, 1, 500000}},
        {"3s / 4", duration_t(dt::seconds(3)) / 4.0, {0, 0, 750000}},
        {"1d * 2", duration_t(dt::days(1)) * 2.0, {0, 172800, 0}},
        {"-1us * 3", duration_t(dt::microseconds(-1)) * 3.0, {0, -1, 999997}},
        {"-1s / 3", duration_t(dt::seconds(-1)) / 3.0, {0, -1, 666667}},  // -333333 truncated toward zero
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        expectFields(r.value, r.want);
    }
}

TEST(DatetimeDuration, ScalingBeyondTheRangeSaturates) {
    // The 64-bit microsecond range: 9223372036854.775807 s down to -9223372036854.775808 s.
    const fields_t most = {0, 9223372036854LL, 775807}, least = {0, -9223372036855LL, 224192};
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const duration_t second(dt::seconds(1)), none;
    struct row_t {
        const char* name;
        duration_t value;
        fields_t want;
    };
    // A result outside the range stops at the end that matches its sign, and a finite nonzero span
    // divided by zero behaves as if it were infinite. A zero span stays zero even against infinity
    // or a zero divisor, and a NaN factor or divisor also gives zero. The lower limit is stored as
    // -9223372036855 s plus 224192 us because microseconds are kept non-negative.
    const row_t rows[] = {
        {"1s * 1e300", second * 1e300, most},
        {"1s * -1e300", second * -1e300, least},
        {"-1s * 1e19", -second * 1e19, least},
        {"1s * inf", second * inf, most},
        {"1s / 0", second / 0.0, most},
        {"-1s / 0", -second / 0.0, least},
        {"1s / 1e-300", second / 1e-300, most},
        {"0 * inf", none * inf, {0, 0, 0}},
        {"0 / 0", none / 0.0, {0, 0, 0}},
        {"1s * nan", second * nan, {0, 0, 0}},
        {"1s / nan", second / nan, {0, 0, 0}},
        // Spans whose microseconds do not fit 64 bits scale without overflow.
        {"most days * 1", duration_t(dt::days(std::numeric_limits<long>::max())) * 1.0, most},
        {"least days / 2", duration_t(dt::days(std::numeric_limits<long>::min())) / 2.0, least},
        {"most days * 0", duration_t(dt::days(std::numeric_limits<long>::max())) * 0.0, {0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        expectFields(r.value, r.want);
    }
}

TEST(DatetimeDuration, InPlaceOperatorsReturnTheLeftSide) {
    // Each statement chains a second operator onto the result of the first. If the first returned
    // a copy, the second would change that copy and d would keep only the first step, 15 s instead
    // of 14.999999 s.
    duration_t d(dt::seconds(10));
    (d += dt::seconds(5)) -= dt::microseconds(1);
    expectFields(d, {0, 14, 999999});
    (d *= 2.0) /= 4.0;
    // 14999999 us doubled is 29999998, and a quarter of that is 7499999.5. The fraction is
    // dropped, which leaves 7 s and 499999 us.
    expectFields(d, {0, 7, 499999});
}

TEST(DatetimeDuration, ComparisonCountsADayAs86400Seconds) {
    EXPECT_TRUE(duration_t(dt::days(1)) == duration_t(dt::seconds(86400)));
    // The fields differ from those of an empty duration, but the totals are equal, and the
    // comparison goes by the total.
    EXPECT_TRUE(duration_t(dt::days(1), dt::seconds(-86400), dt::microseconds(0)) == duration_t());
    EXPECT_LT(duration_t(dt::seconds(1)), duration_t(dt::days(0), dt::seconds(1), dt::microseconds(1)));
    // Stored as -1 s plus 999999 us, so the positive microseconds field must not make it rank
    // above zero.
    EXPECT_LT(duration_t(dt::microseconds(-1)), duration_t());
    EXPECT_GT(duration_t(dt::days(1)), duration_t(dt::seconds(86399)));
    EXPECT_EQ(duration_t(dt::seconds(3)).compare(duration_t(dt::seconds(2))), 1);
    EXPECT_EQ(duration_t(dt::seconds(2)).compare(duration_t(dt::seconds(3))), -1);
    EXPECT_EQ(duration_t(dt::seconds(2)).compare(duration_t(dt::seconds(2))), 0);
    EXPECT_TRUE(duration_t(dt::seconds(2)) >= duration_t(dt::seconds(2)));
    EXPECT_TRUE(duration_t(dt::seconds(2)) <= duration_t(dt::seconds(2)));
    EXPECT_TRUE(duration_t(dt::seconds(2)) != duration_t(dt::seconds(3)));
}

TEST(DatetimeDuration, WholeUnits) {
    EXPECT_EQ(duration_t(dt::seconds(90)).inMinutes(), 1);
    // Truncates toward zero; rounding down would give -2.
    EXPECT_EQ(duration_t(dt::seconds(-90)).inMinutes(), -1);
    // The seconds are cut to whole minutes apart from the days: 2 * 1440 + (-30 / 60, which is 0)
    // = 2880. Dividing the total of 172770 s would give 2879.
    EXPECT_EQ(duration_t(dt::days(2), dt::seconds(-30), dt::microseconds(0)).inMinutes(), 2880);
    EXPECT_EQ(duration_t(dt::days(1), dt::seconds(5), dt::microseconds(7)).inSeconds(), 86405);
    EXPECT_EQ(duration_t(dt::days(1), dt::seconds(5), dt::microseconds(7)).inMicroseconds(), 86405000007LL);
    EXPECT_EQ(duration_t(dt::microseconds(-1)).inMicroseconds(), -1);
    EXPECT_EQ(duration_t(dt::microseconds(1500000)).inSeconds(), 1);
}

TEST(DatetimeDuration, SmallestDurationsAreOneMicrosecondBuiltOnce) {
    expectFields(dt::smallestSystemDuration(), {0, 0, 1});
    expectFields(dt::smallestLibraryDuration(), {0, 0, 1});
    // Equal addresses show that both calls refer to one object and not to two equal ones.
    EXPECT_EQ(&dt::smallestSystemDuration(), &dt::smallestSystemDuration());
}

// ------------------------------------------------------------------- dates

TEST(DatetimeDate, FromPosixSeconds) {
    struct row_t {
        long posix;
        dt::dateparts_t want;
    };
    // A date keeps no time of day, and counts before 1970 round down to the earlier day: -86400 is
    // the first second of 1969-12-31, and -86401 already belongs to 1969-12-30.
    for (auto r : {row_t{-1, {1969, 12, 31}}, row_t{0, {1970, 1, 1}}, row_t{86399, {1970, 1, 1}},
                   row_t{86400, {1970, 1, 2}}, row_t{-86400, {1969, 12, 31}}, row_t{-86401, {1969, 12, 30}},
                   row_t{1341100800, {2012, 7, 1}}})
        EXPECT_EQ(dt::date_t(r.posix).dateparts(), r.want) << r.posix;
}

TEST(DatetimeDate, MonthArithmetic) {
    struct row_t {
        dt::dateparts_t from;
        long months;
        dt::dateparts_t want;
    };
    // A day past the end of the target month becomes that month's last day, as with 2013-01-31
    // plus one month giving 02-28. Years step from -1 to 1 with no year 0 between them. Dates
    // before the 1582 reform follow the Julian leap rule, so both 1500 and the year -1 have a
    // February 29.
    const row_t rows[] = {
        {{2013, 1, 31}, 1, {2013, 2, 28}},   {{2012, 1, 31}, 1, {2012, 2, 29}},  {{2013, 3, 31}, -1, {2013, 2, 28}},
        {{1, 1, 15}, -1, {-1, 12, 15}},      {{-1, 12, 15}, 1, {1, 1, 15}},      {{2013, 1, 15}, 25, {2015, 2, 15}},
        {{2013, 5, 31}, -17, {2011, 12, 31}}, {{2013, 11, 30}, 3, {2014, 2, 28}}, {{2013, 12, 31}, 12, {2014, 12, 31}},
        {{2013, 1, 1}, -12, {2012, 1, 1}},   {{2013, 1, 1}, -13, {2011, 12, 1}}, {{1, 3, 31}, -13, {-1, 2, 29}},
        {{2012, 2, 29}, 12, {2013, 2, 28}},  {{2013, 1, 30}, 0, {2013, 1, 30}},  {{1500, 1, 29}, 1, {1500, 2, 29}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(r.from) << " + " << r.months << " months");
        dt::date_t from(r.from);
        EXPECT_EQ((from + dt::months(r.months)).dateparts(), r.want);
        // Subtracting the negated count has to clamp in the same way as adding. The operators are
        // compared with each other from the same start, not undone, because a clamped day cannot
        // be recovered: 2013-01-31 plus a month and back would be 01-28.
        EXPECT_EQ((from - dt::months(-r.months)).dateparts(), r.want);
        // The _add member gives a raw day number, not a date, so split turns it back into calendar
        // parts.
        EXPECT_EQ(dt::detail::split(from._add(dt::months(r.months))), r.want);
        dt::date_t inPlace = from;
        inPlace += dt::months(r.months);
        EXPECT_EQ(inPlace.dateparts(), r.want);
    }
}

TEST(DatetimeDate, DaysAndDifferences) {
    dt::date_t a(2013, 3, 1), b(2013, 2, 1);
    // 2013 is not a leap year, so February has 28 days.
    EXPECT_EQ(a - b, duration_t(dt::days(28)));
    EXPECT_EQ((a - b)._days(), 28);
    EXPECT_EQ((b + dt::days(28)), a);
    EXPECT_EQ((a - dt::days(28)), b);
    EXPECT_EQ(a._add(dt::days(-1)), dt::detail::merge(2013, 2, 28));
    EXPECT_LT(b, a);
    EXPECT_EQ(a.compare(b), 1);
    EXPECT_EQ(dt::date_t(dt::basedate_t(0)).dateparts(), dt::dateparts_t(1970, 1, 1));
    // An impossible month throws; it is not carried into the next year.
    EXPECT_THROW(dt::date_t(2013, 13, 1), velmora::exception::datetime);
}

// ---------------------------------------------------------------- instants

TEST(DatetimeInstant, SpliceChecksRanges) {
    struct row_t {
        long long h, m, s;
        bool ok;
    };
    // Seconds 60 and 61 are accepted at any time of day and without looking at the date, as the
    // 12:30:61 row shows. Hour 24, minute 60, second 62 and negative fields are rejected.
    const row_t rows[] = {
        {0, 0, 0, true},   {23, 59, 59, true}, {23, 59, 60, true}, {12, 30, 61, true}, {0, 0, 61, true},
        {24, 0, 0, false}, {-1, 0, 0, false},  {0, 60, 0, false},  {0, -1, 0, false},  {0, 0, 62, false},
        {0, 0, -1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.h << ":" << r.m << ":" << r.s);
        if (r.ok) {
            // The result is seconds since midnight with nothing carried or clamped: 12:30:61 gives
            // 12 * 3600 + 30 * 60 + 61 = 45061.
            EXPECT_EQ(dt::splice(r.h, r.m, r.s), r.h * 3600 + r.m * 60 + r.s);
            EXPECT_EQ(dt::splice(dt::timeparts_t(r.h, r.m, r.s, 0)), r.h * 3600 + r.m * 60 + r.s);
        } else {
            // Bad fields are tested through the constructor, where they surface as an exception
            // with a fixed message.
            try {
                (void)datetime_t(2013, 1, 1, r.h, r.m, r.s, 0, 0);
                // Reached only if the constructor returned normally; without it a missing
                // exception would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const velmora::exception::datetime& e) {
                EXPECT_STREQ(e.what(), "invalid initialization of datetime_t");
            }
        }
    }
}

TEST(DatetimeInstant, PartsRoundTrip) {
    struct row_t {
        datetime_t value;
        long day;
        long long second;
        dt::datetimeparts_t parts;
    };
    // The offset is subtracted on construction, so 00:30 at offset 3600 is stored as second 84600
    // of the previous day, and midnight at -19800 becomes 05:30. Second 60 at 23:59 is stored as
    // 86400 and reads back unchanged. A second 61 at 12:30 reads back as 12:31:01, since only the
    // total of 45061 is kept.
    const row_t rows[] = {
        {at(2012, 6, 30, 23, 59, 60), 15521, 86400, {{2012, 6, 30}, {23, 59, 60, 0}, 0}},
        {at(2013, 1, 1, 12, 30, 61, 7), dt::detail::merge(2013, 1, 1), 45061, {{2013, 1, 1}, {12, 31, 1, 7}, 0}},
        {at(1970, 1, 1, 0, 0, 0), 0, 0, {{1970, 1, 1}, {0, 0, 0, 0}, 0}},
        {datetime_t(2013, 1, 1, 1, 0, 0, 0, 3600), dt::detail::merge(2013, 1, 1), 0, {{2013, 1, 1}, {0, 0, 0, 0}, 0}},
        {datetime_t(2013, 1, 1, 0, 30, 0, 0, 3600), dt::detail::merge(2012, 12, 31), 84600,
         {{2012, 12, 31}, {23, 30, 0, 0}, 0}},
        {datetime_t(dt::dateparts_t(2013, 1, 1), dt::timeparts_t(0, 0, 0, 5), -19800), dt::detail::merge(2013, 1, 1),
         19800, {{2013, 1, 1}, {5, 30, 0, 5}, 0}},
        {datetime_t(dt::datetimeparts_t({2012, 7, 1}, {1, 0, 0, 0}, 3600)), 15522, 0,
         {{2012, 7, 1}, {0, 0, 0, 0}, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.value));
        EXPECT_EQ(r.value._rawday(), r.day);
        EXPECT_EQ(r.value._rawtime(), r.second);
        EXPECT_EQ(r.value.datetimeparts(0), r.parts);
    }
    // Asking for parts at an offset shifts the clock time and also records the offset in the
    // parts. That is why constructing from them arrives at the same instant again.
    auto local = datetime_t(2013, 1, 1, 1, 0, 0, 0, 3600).datetimeparts(3600);
    EXPECT_EQ(local, dt::datetimeparts_t({2013, 1, 1}, {1, 0, 0, 0}, 3600));
    EXPECT_EQ(datetime_t(local), at(2013, 1, 1, 0, 0, 0));
}

TEST(DatetimeInstant, SplitTimeShowsLeapSeconds) {
    // From 86400 on, the time stays in minute 23:59 and the second runs past 59; it does not turn
    // into 24:00:00.
    EXPECT_EQ(dt::detail::splittime(86400, 3), dt::timeparts_t(23, 59, 60, 3));
    EXPECT_EQ(dt::detail::splittime(86401, 0), dt::timeparts_t(23, 59, 61, 0));
    EXPECT_EQ(dt::detail::splittime(86399, 0), dt::timeparts_t(23, 59, 59, 0));
    EXPECT_EQ(dt::detail::splittime(3661, 0), dt::timeparts_t(1, 1, 1, 0));
}

TEST(DatetimeInstant, FromPosixSeconds) {
    dt::basedatetime_t minusOne(-1L);
    // The count before 1970 is split into day -1 and second 86399, so the time of day is not
    // negative.
    EXPECT_EQ(minusOne, datetime_t(-1, 86399, 0));
    EXPECT_EQ(minusOne.time_t(), -1);
    EXPECT_EQ(minusOne._inMicroseconds(), -1000000);
    // POSIX counts have no leap seconds.
    EXPECT_EQ(datetime_t(1341100800L, 0), at(2012, 7, 1, 0, 0, 0));
    // This count and the one above are neighbours, yet 23:59:60 lies between their instants: a
    // POSIX count has no value for the leap second.
    EXPECT_EQ(datetime_t(1341100799L, 0), at(2012, 6, 30, 23, 59, 59));
    EXPECT_EQ(datetime_t(1341100800L, 0).time_t(), 1341100800);
    // The second argument is an offset to subtract, so the count for midnight of 2013-01-01 lands
    // at 23:00 the day before. The next check does the same starting from an instant.
    EXPECT_EQ(datetime_t(1356998400L, 3600), at(2012, 12, 31, 23, 0, 0));
    EXPECT_EQ(datetime_t(at(2012, 7, 1, 1, 0, 0), 3600), at(2012, 7, 1, 0, 0, 0));
}

TEST(DatetimeInstant, LeapAwareAddition) {
    struct row_t {
        const char* name;
        datetime_t from;
        duration_t add;
        datetime_t want;
    };
    // Days move the calendar date and keep the time of day; the seconds are then added by real
    // length, including leap seconds. From 23:59:59 on 2012-06-30, 86400 s end at 23:59:58,
    // because one of them is 23:59:60. Ten times 365 days in seconds cross three leap seconds and
    // so end 3 s short of midnight. A second 60 on a day without one is carried over even when
    // nothing is added. In the last row the day step gives second 86400 of July 1, and one more
    // second makes 00:00:01 on July 2.
    const row_t rows[] = {
        {"23:59:59.5 + 1s", at(2012, 6, 30, 23, 59, 59, 500000), dt::seconds(1), at(2012, 6, 30, 23, 59, 60, 500000)},
        {"23:59:59.5 + 2s", at(2012, 6, 30, 23, 59, 59, 500000), dt::seconds(2), at(2012, 7, 1, 0, 0, 0, 500000)},
        {"12:00 + 1 day", at(2012, 6, 30, 12, 0, 0), dt::days(1), at(2012, 7, 1, 12, 0, 0)},
        {"23:59:59 + 86400s", at(2012, 6, 30, 23, 59, 59), dt::seconds(86400), at(2012, 7, 1, 23, 59, 58)},
        {"00:00 - 1s", at(2012, 7, 1, 0, 0, 0), dt::seconds(-1), at(2012, 6, 30, 23, 59, 60)},
        {"23:59:60.5 + 0.6s", at(2012, 6, 30, 23, 59, 60, 500000), dt::microseconds(600000),
         at(2012, 7, 1, 0, 0, 0, 100000)},
        {"00:00:00.25 - 0.5s", at(2013, 1, 1, 0, 0, 0, 250000), -duration_t(dt::microseconds(500000)),
         at(2012, 12, 31, 23, 59, 59, 750000)},
        {"2016-12-31 23:59:59 + 1s", at(2016, 12, 31, 23, 59, 59), dt::seconds(1), at(2016, 12, 31, 23, 59, 60)},
        {"1971-12-31 23:59:59 + 1s", at(1971, 12, 31, 23, 59, 59), dt::seconds(1), at(1971, 12, 31, 23, 59, 60)},
        {"2013 23:59:59 + 1s", at(2013, 6, 30, 23, 59, 59), dt::seconds(1), at(2013, 7, 1, 0, 0, 0)},
        {"23:59:60 on a plain day + 0", at(2013, 6, 30, 23, 59, 60), duration_t(), at(2013, 7, 1, 0, 0, 0)},
        {"1969-12-31 23:59:59 + 1s", at(1969, 12, 31, 23, 59, 59), dt::seconds(1), at(1970, 1, 1, 0, 0, 0)},
        {"2012 + 10 years in seconds", at(2012, 1, 1, 0, 0, 0), dt::seconds(10LL * 365 * 86400),
         at(2021, 12, 28, 23, 59, 57)},
        {"1 day across the reform", at(1582, 10, 4, 6, 0, 0), dt::days(1), at(1582, 10, 15, 6, 0, 0)},
        {"1 day + 1s", at(2012, 6, 30, 23, 59, 60), duration_t(dt::days(1), dt::seconds(1), dt::microseconds(0)),
         at(2012, 7, 2, 0, 0, 1)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.from + r.add, r.want);
        datetime_t inPlace = r.from;
        inPlace += r.add;
        EXPECT_EQ(inPlace, r.want);
        // Negating shifts the borrow between seconds and microseconds: minus 0.6 s is held as -1 s
        // plus 400000 us. Subtracting it must still reach the same instant as adding the original.
        EXPECT_EQ(r.from - (-r.add), r.want);
        EXPECT_EQ(r.from._sub(-r.add), r.want);
    }
}

TEST(DatetimeInstant, DifferenceAddsBackExactly) {
    datetime_t leap = at(2012, 6, 30, 23, 59, 60), midnight = at(2012, 7, 1, 0, 0, 0);
    duration_t d = midnight - leap;
    // Day and second are subtracted separately: 15522 - 15521 = 1 and 0 - 86400 = -86400. As a
    // total this equals zero, although the two instants differ. Adding it back works only because
    // the fields are kept apart: the day step gives second 86400 of July 1, and the seconds then
    // bring it to 0. Folding the difference into one total would lose that second.
    EXPECT_EQ(d._days(), 1);
    EXPECT_EQ(d._seconds(), -86400);
    EXPECT_EQ(d, duration_t());
    EXPECT_EQ(leap + d, midnight);

    // Chosen to cross the awkward borders in both directions: two leap seconds, the calendar
    // reform, 1970 and a date after the last leap second. Each point is also paired with itself.
    const datetime_t points[] = {
        leap,
        midnight,
        at(2012, 6, 30, 23, 59, 59, 999999),
        at(1582, 10, 4, 12, 0, 0, 1),
        at(1960, 5, 5, 5, 5, 5, 5),
        at(2016, 12, 31, 23, 59, 60, 250000),
        at(2038, 1, 19, 3, 14, 8, 0),
    };
    for (const auto& a : points) {
        for (const auto& b : points) {
            SCOPED_TRACE(testing::PrintToString(a) + " - " + testing::PrintToString(b));
            EXPECT_EQ(b + (a - b), a);
            EXPECT_EQ((a - b)._usecs() >= 0 && (a - b)._usecs() < 1000000, true);
        }
    }
}

TEST(DatetimeInstant, Ordering) {
    datetime_t leap = at(2012, 6, 30, 23, 59, 60);
    // Order goes by day, then second, then microsecond, so the leap second falls strictly between
    // 23:59:59.999999 and the next midnight.
    EXPECT_LT(at(2012, 6, 30, 23, 59, 59, 999999), leap);
    EXPECT_LT(leap, at(2012, 7, 1, 0, 0, 0));
    // A second 60 on a plain day is kept until an addition carries it.
    datetime_t plain = at(2013, 1, 1, 23, 59, 60);
    EXPECT_LT(plain, at(2013, 1, 2, 0, 0, 0));
    EXPECT_EQ(plain.datetimeparts(0).second, 60);
    EXPECT_EQ(leap.compare(leap), 0);
    EXPECT_EQ(leap.compare(at(2012, 7, 1, 0, 0, 0)), -1);
    EXPECT_EQ(at(2012, 6, 30, 1, 0, 0, 2).compare(at(2012, 6, 30, 1, 0, 0, 1)), 1);
    EXPECT_TRUE(leap >= leap && leap <= leap && !(leap != leap));
}

TEST(DatetimeInstant, Rounding) {
    struct row_t {
        const char* name;
        datetime_t from;
        bool minute;
        datetime_t want;
    };
    // Second 30 rounds up to the next minute and 29.999999 rounds down; likewise 500000 us rounds
    // up to the next second. Rounding up can change the date, and the length of the day decides
    // when: 23:59:59.5 becomes 23:59:60 on a leap-second day but midnight of the next day on a
    // plain one.
    const row_t rows[] = {
        {"12:34:29.999999 to minute", at(2013, 5, 1, 12, 34, 29, 999999), true, at(2013, 5, 1, 12, 34, 0)},
        {"12:34:30 to minute", at(2013, 5, 1, 12, 34, 30), true, at(2013, 5, 1, 12, 35, 0)},
        {"12:34:00.5 to minute", at(2013, 5, 1, 12, 34, 0, 500000), true, at(2013, 5, 1, 12, 34, 0)},
        {"23:59:30 to minute", at(2013, 5, 1, 23, 59, 30), true, at(2013, 5, 2, 0, 0, 0)},
        {"23:59:59 to minute", at(2013, 5, 1, 23, 59, 59), true, at(2013, 5, 2, 0, 0, 0)},
        {"leap second to minute", at(2012, 6, 30, 23, 59, 60), true, at(2012, 7, 1, 0, 0, 0)},
        {"12:00:00.499999 to second", at(2013, 5, 1, 12, 0, 0, 499999), false, at(2013, 5, 1, 12, 0, 0)},
        {"12:00:00.5 to second", at(2013, 5, 1, 12, 0, 0, 500000), false, at(2013, 5, 1, 12, 0, 1)},
        {"23:59:59.5 on a leap day to second", at(2012, 6, 30, 23, 59, 59, 500000), false,
         at(2012, 6, 30, 23, 59, 60)},
        {"23:59:59.5 to second", at(2013, 6, 30, 23, 59, 59, 500000), false, at(2013, 7, 1, 0, 0, 0)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Rounding changes the object itself, so it is done on a copy of the constant row.
        datetime_t v = r.from;
        if (r.minute)
            v.roundToNearestMinute();
        else
            v.roundToNearestSecond();
        EXPECT_EQ(v, r.want);
    }
}

TEST(DatetimeInstant, AdjustByFixedOffsets) {
    datetime_t v = at(2013, 1, 1, 0, 30, 0);
    EXPECT_EQ(v._adjust(0), 0);
    EXPECT_EQ(v, at(2013, 1, 1, 0, 30, 0));
    // Shifts the value in place and returns the offset it applied. Here 00:30 less an hour crosses
    // back over midnight into the previous year.
    EXPECT_EQ(v._adjust(-3600), -3600);
    EXPECT_EQ(v, at(2012, 12, 31, 23, 30, 0));
    // Only the returned parts are shifted: 12:00 less 36000 s reads as 02:00 on the same date.
    EXPECT_EQ(at(2013, 1, 1, 12, 0, 0).datetimeparts(-36000),
              dt::datetimeparts_t({2013, 1, 1}, {2, 0, 0, 0}, -36000));
    EXPECT_EQ(at(2013, 1, 1, 12, 0, 0).date(), dt::date_t(2013, 1, 1));
}

}  // namespace
