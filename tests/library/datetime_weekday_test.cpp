// Weekdays and weekday sets: wrapping, steps to a weekday and to a set, set
// operations and the weekday of a date.
#include "velmora/weekday.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dt = velmora::datetime;
using dt::dayofweek_t;
using dt::multidayofweek_t;

namespace {

TEST(DatetimeWeekday, Wrapping) {
    struct row_t {
        long n, want;
    };
    // Numbers wrap into 0 to 6, with 0 as Sunday. Negative ones wrap downward, so -8 becomes 6,
    // whereas the plain C++ remainder would be -1.
    for (auto r : {row_t{0, 0}, row_t{6, 6}, row_t{7, 0}, row_t{-1, 6}, row_t{13, 6}, row_t{-7, 0}, row_t{-8, 6},
                   row_t{700000001, 700000001 % 7}})
        EXPECT_EQ(dayofweek_t(r.n).value(), r.want) << r.n;
    EXPECT_EQ(dayofweek_t(-1), dt::Sat);
    EXPECT_EQ(dayofweek_t(7), dt::Sun);
    EXPECT_NE(dt::Mon, dt::Tue);
}

TEST(DatetimeWeekday, StepsToOneWeekday) {
    struct row_t {
        dayofweek_t from, to;
        long nearest, next, prev;
    };
    // Despite its name, nearest looks forward only: Monday to Sunday is 6, although Sunday was one
    // day ago. It is 0 for the same weekday, while next and prev then take a full 7. Here prev is
    // a positive number of days back.
    const row_t rows[] = {
        {dt::Mon, dt::Mon, 0, 7, 7}, {dt::Mon, dt::Sun, 6, 6, 1}, {dt::Mon, dt::Tue, 1, 1, 6},
        {dt::Sat, dt::Sun, 1, 1, 6}, {dt::Sun, dt::Sat, 6, 6, 1}, {dt::Thu, dt::Mon, 4, 4, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from.value() << " to " << r.to.value());
        EXPECT_EQ(r.from.toNearest(r.to), r.nearest);
        EXPECT_EQ(r.from.toNext(r.to), r.next);
        EXPECT_EQ(r.from.toPrev(r.to), r.prev);
    }
}

TEST(DatetimeWeekday, StepsToASet) {
    struct row_t {
        dayofweek_t from;
        multidayofweek_t set;
        long nearest, next, prev;
    };
    // For a set, prev is negative, unlike the step to a single weekday. From Monday with Monday
    // and Thursday, nearest is 0, next skips the start and gives 3, and prev goes back to Thursday
    // at -4.
    const row_t rows[] = {
        {dt::Mon, dt::Mon + dt::Thu, 0, 3, -4},
        {dt::Sat, multidayofweek_t(dt::Sun), 1, 1, -6},
        {dt::Mon, multidayofweek_t(dt::Mon), 0, 7, -7},
        {dt::Wed, dt::Mon + dt::Fri, 2, 2, -2},
        {dt::Sun, dt::Sun + dt::Sat, 0, 6, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "from " << r.from.value());
        EXPECT_EQ(r.from.toNearest(r.set), r.nearest);
        EXPECT_EQ(r.from.toNext(r.set), r.next);
        EXPECT_EQ(r.from.toPrev(r.set), r.prev);
    }
}

TEST(DatetimeWeekday, EmptySetSteps) {
    multidayofweek_t none;
    // One call for each pass, since the first exception would otherwise keep the remaining calls
    // from running.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        try {
            if (which == 0) dt::Mon.toNearest(none);
            if (which == 1) dt::Mon.toNext(none);
            if (which == 2) dt::Mon.toPrev(none);
            // Reached only when the chosen call did not throw.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "empty multidayofweek_t");
        }
    }
}

TEST(DatetimeWeekday, SetOperations) {
    multidayofweek_t s = dt::Mon + dt::Thu;
    EXPECT_EQ(s.size(), 2);
    EXPECT_TRUE(s.contains(dt::Mon));
    EXPECT_TRUE(s.contains(dt::Thu));
    EXPECT_FALSE(s.contains(dt::Tue));
    EXPECT_EQ(s - dt::Thu, multidayofweek_t(dt::Mon));
    EXPECT_EQ((s - dt::Thu).size(), 1);
    // Removing a weekday that is not in the set leaves it unchanged.
    EXPECT_EQ(s - dt::Sun, s);

    multidayofweek_t week;
    EXPECT_TRUE(week.empty());
    EXPECT_EQ(week.size(), 0);
    for (long n = 0; n < 7; ++n) week += dayofweek_t(n);
    EXPECT_EQ(week.size(), 7);
    EXPECT_EQ(week - s, dt::Sun + dt::Tue + dt::Wed + dt::Fri + dt::Sat);
    week -= s;
    EXPECT_EQ(week.size(), 5);
    EXPECT_FALSE(week.contains(dt::Mon));
    // The two sets share no day, so their union is the full week again.
    EXPECT_EQ(week + s, (dt::Sun + dt::Mon + dt::Tue + dt::Wed + dt::Thu + dt::Fri + dt::Sat));
    EXPECT_NE(week, s);
}

TEST(DatetimeWeekday, TodayIfNone) {
    multidayofweek_t s = dt::Tue + dt::Sat;
    EXPECT_EQ(s.todayIfNone(), s);
    // The weekday is read before and after the call, so the test still passes when midnight falls
    // between the readings.
    dayofweek_t before = velmora::today().dayofweek();
    multidayofweek_t today = multidayofweek_t().todayIfNone();
    dayofweek_t after = velmora::today().dayofweek();
    EXPECT_EQ(today.size(), 1);
    EXPECT_TRUE(today.contains(before) || today.contains(after));
}

TEST(DatetimeWeekday, WeekdayOfADate) {
    struct row_t {
        long y, m, d;
        dayofweek_t want;
    };
    // The reform skipped dates but not weekdays: Thursday 1582-10-04 is followed by Friday
    // 1582-10-15.
    const row_t rows[] = {
        {1970, 1, 1, dt::Thu}, {2000, 1, 1, dt::Sat}, {1582, 10, 15, dt::Fri},
        {1582, 10, 4, dt::Thu}, {1969, 12, 31, dt::Wed}, {1, 1, 1, dt::Sat},  // Julian 1 AD began on a Saturday
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
        EXPECT_EQ(dt::date_t(r.y, r.m, r.d).dayofweek(), r.want);
        EXPECT_EQ(dt::detail::dayofweek(dt::detail::merge(r.y, r.m, r.d)), r.want);
    }
    // Day 0 is a Thursday, so day -1 is a Wednesday and day -7 a Thursday again. Negative day
    // numbers must therefore wrap downward too.
    EXPECT_EQ(dt::detail::dayofweek(-1), dt::Wed);
    EXPECT_EQ(dt::detail::dayofweek(-7), dt::Thu);
}

}  // namespace
