// The clock, the stopwatch, ptime and the machine's local offset (checked
// against python3 under zones with half-hour offsets and shifts).
#include "velmora/datetime.h"

#include "datetime_print.h"

#include <gtest/gtest.h>

#include <ostream>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "testsupport.h"
#include "velmora/datetime_ptime.h"

namespace dt = velmora::datetime;
using dt::datetime_t;
using dt::duration_t;

namespace {

long long realtimeMicros() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // The LL constant keeps the product in 64 bits, and the division drops the nanoseconds below a
    // full microsecond.
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

TEST(DatetimeClock, NowIsWithinAMillisecondOfClockGettime) {
    for (int i = 0; i < 200; ++i) {
        // now() is read between two clock readings and must lie between them, with 1000
        // microseconds allowed on either side.
        long long before = realtimeMicros();
        datetime_t n = velmora::now();
        long long after = realtimeMicros();
        long long us = n._inMicroseconds();
        ASSERT_GE(us, before - 1000) << "round " << i;
        ASSERT_LE(us, after + 1000) << "round " << i;
        ASSERT_GE(n._rawmicrosecond(), 0);
        ASSERT_LT(n._rawmicrosecond(), 1000000);
        ASSERT_LT(n._rawtime(), 86400);
    }
}

TEST(DatetimeClock, TodayIsTheUtcDateOfNow) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::time_t t1 = ::time(nullptr);
        dt::date_t d = velmora::today();
        datetime_t n = velmora::now();
        ::time_t t2 = ::time(nullptr);
        // The clock reads are separate, so the date can change among them. Such a round proves
        // nothing and is tried again, at most three times in all.
        if (t1 / 86400 != t2 / 86400) continue;  // midnight passed in between
        EXPECT_EQ(d, n.date());
        EXPECT_EQ(d._rawdate(), t1 / 86400);
        return;
    }
}

TEST(DatetimeClock, Stopwatch) {
    velmora::stopwatch_t idle;
    EXPECT_FALSE(idle.running());
    EXPECT_EQ(idle.elapsed(), duration_t());
    EXPECT_EQ(idle._thisLap(), duration_t());

    velmora::stopwatch_t preset(dt::seconds(5));
    EXPECT_FALSE(preset.running());
    EXPECT_EQ(preset.elapsed(), duration_t(dt::seconds(5)));
    // 1500000 microseconds are 1.5 seconds, and inSeconds() drops the fraction.
    EXPECT_EQ(velmora::stopwatch_t(dt::microseconds(1500000)).elapsed().inSeconds(), 1);

    preset.restart(duration_t());
    EXPECT_TRUE(preset.running());
    duration_t first = preset.elapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    duration_t second = preset.elapsed();
    // The bound stays 5 ms below the sleep, so a small difference between the two clocks does not
    // fail the test.
    EXPECT_GE(second - first, duration_t(dt::microseconds(15000)));
    // Staying below 5 seconds shows that restart() replaced the preset time instead of adding to
    // it.
    EXPECT_LT(second, duration_t(dt::seconds(5)));

    preset.restart(dt::seconds(2));
    EXPECT_GE(preset.elapsed(), duration_t(dt::seconds(2)));
    EXPECT_LT(preset.elapsed(), duration_t(dt::seconds(3)));
    EXPECT_GT(preset.elapsed().inSeconds(), 1);
}

TEST(DatetimeClock, Ptime) {
    using boost::posix_time::ptime;
    using boost::posix_time::time_from_string;
    struct row_t {
        datetime_t from;
        const char* want;
    };
    // The leap second 23:59:60.7 becomes the following midnight, and fractions are cut off, not
    // rounded: 30.999999 seconds stay 30.
    const row_t rows[] = {
        {datetime_t(2012, 6, 30, 23, 59, 60, 700000, 0), "2012-07-01 00:00:00"},
        {datetime_t(2013, 5, 1, 10, 20, 30, 999999, 0), "2013-05-01 10:20:30"},
        {datetime_t(1970, 1, 1, 0, 0, 0, 0, 0), "1970-01-01 00:00:00"},
        {datetime_t(9999, 12, 31, 23, 59, 59, 0, 0), "9999-12-31 23:59:59"},
    };
    for (const auto& r : rows) EXPECT_EQ(velmora::ptime(r.from), time_from_string(r.want)) << r.want;
    // Boost's calendar starts with the year 1400, so the last day of 1399 is just outside it.
    EXPECT_THROW(velmora::ptime(datetime_t(1399, 12, 31, 0, 0, 0, 0, 0)), std::out_of_range);
    // Cut down to 16 bits, 67000 would become 1464, a year Boost accepts, so the range has to be
    // checked before the year is narrowed.
    EXPECT_THROW(velmora::ptime(datetime_t(67000, 1, 1, 0, 0, 0, 0, 0)), std::out_of_range);
    EXPECT_THROW(velmora::ptime(datetime_t(-1, 1, 1, 0, 0, 0, 0, 0)), std::out_of_range);
}

// Sets TZ for one test and puts the test executable's UTC back.
class DatetimeLocalOffset : public ::testing::Test {
protected:
    // The C library keeps the zone it has parsed, so tzset() must follow the change of TZ.
    void zone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Runs even when an ASSERT ends the test early, so the zone does not leak into later tests.
    void TearDown() override { zone("UTC"); }
};

TEST_F(DatetimeLocalOffset, MatchesTheCLibraryAsPythonSeesIt) {
    for (const char* tz : {"Asia/Kolkata", "America/St_Johns", "Australia/Lord_Howe", "UTC", "Europe/Berlin"}) {
        SCOPED_TRACE(tz);
        zone(tz);
        long long ours = dt::local_tzoffset();
        // The child process sees the zone through the TZ variable set above. Comparing live values
        // lets zones with daylight saving time pass in summer and winter alike.
        auto r = testsupport::run_python("import time; print(time.localtime().tm_gmtoff)");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ours, std::stoll(r.out));
    }
}

TEST_F(DatetimeLocalOffset, HalfHourZones) {
    // Neither has daylight saving time, so the figures are fixed.
    zone("Asia/Kolkata");
    EXPECT_EQ(dt::local_tzoffset(), 19800);
    // POSIX zone strings count hours west of UTC as positive, so 3:30 means -(3 * 3600 + 30 * 60)
    // = -12600 seconds.
    zone("<-0330>3:30");
    EXPECT_EQ(dt::local_tzoffset(), -12600);
}

TEST_F(DatetimeLocalOffset, PlusOrMinusOneStandsForTheLocalOffset) {
    zone("<+01>-1");
    datetime_t noon = datetime_t(2013, 1, 1, 12, 0, 0, 0, 0);
    // An offset of 1 or -1 is not taken as seconds but replaced by the local offset, here 3600.
    // Noon UTC therefore reads as 13:00, and 13:00 given with the marker is noon again.
    for (long long marker : {1LL, -1LL}) {
        SCOPED_TRACE(marker);
        EXPECT_EQ(noon.datetimeparts(marker), dt::datetimeparts_t({2013, 1, 1}, {13, 0, 0, 0}, 3600));
        EXPECT_EQ(datetime_t(2013, 1, 1, 13, 0, 0, 0, marker), noon);
        EXPECT_EQ(datetime_t(dt::basedatetime_t(datetime_t(2013, 1, 1, 13, 0, 0, 0, 0)), marker), noon);
        datetime_t shifted = noon;
        // _adjust moves the value itself and returns the seconds it applied, so the marker's real
        // offset can be seen.
        EXPECT_EQ(shifted._adjust(marker), 3600);
        EXPECT_EQ(shifted, datetime_t(2013, 1, 1, 13, 0, 0, 0, 0));
    }
    zone("America/St_Johns");
    long long local = dt::local_tzoffset();
    // The offset in force now is expected even for this January date, so during daylight saving
    // time it differs from the zone's winter offset.
    EXPECT_EQ(noon.datetimeparts(1).offset, local);
    EXPECT_EQ(datetime_t(noon.datetimeparts(1)), noon);
}

}  // namespace
