// Leap seconds: the table against the system's tzdata list, day lengths,
// spans and the two second-count conversions.
#include "velmora/datetime.h"

#include "datetime_print.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <sstream>
#include <vector>

#include "testsupport.h"

namespace dt = velmora::datetime;
namespace d = velmora::datetime::detail;

namespace {

const char* cLeapList = "/usr/share/zoneinfo/leap-seconds.list";

// For each entry of tzdata's list: the POSIX count of the day the entry
// starts (the day after a leap second), TAI-UTC from then on, and the date of
// the leap-second day itself.
const char* cLeapScript = R"(
import sys, datetime as dt
ntp = dt.datetime(1900, 1, 1)
for line in open(sys.argv[1]):
    if line.startswith('#') or not line.strip(): continue
    t, tai = line.split()[:2]
    start = ntp + dt.timedelta(seconds=int(t))
    leapday = (start - dt.timedelta(days=1)).date()
    posix = int((start - dt.datetime(1970, 1, 1)).total_seconds())
    print(posix, tai, leapday.year, leapday.month, leapday.day)
)";

struct tzentry_t {
    long posix, tai, y, m, d;
};

// Runs the script on the tzdata list and reads back five numbers for each entry. A missing list
// records a failure and gives an empty vector, so the caller has to check the size before it
// indexes anything.
std::vector<tzentry_t> tzdataEntries() {
    std::vector<tzentry_t> out;
    if (!std::filesystem::exists(cLeapList)) {
        ADD_FAILURE() << cLeapList << " is missing (package tzdata)";
        return out;
    }
    auto r = testsupport::run_python(cLeapScript, {cLeapList});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    // Extraction stops at the end of the output or at the first token that is not a number, so an
    // incomplete last line is never pushed.
    tzentry_t e;
    while (in >> e.posix >> e.tai >> e.y >> e.m >> e.d) out.push_back(e);
    return out;
}

TEST(DatetimeLeapSeconds, TableMatchesTzdataApartFromThe1971Row) {
    auto entries = tzdataEntries();
    // An ASSERT rather than an EXPECT, because entries[0] is read next and the vector is empty
    // when the list could not be found.
    ASSERT_GE(entries.size(), 28u);
    // The first entry is the start of UTC's integer offsets (TAI-UTC 10), not a leap second.
    ASSERT_EQ(entries[0].tai, 10);
    const auto& table = d::leapSecondTable();
    // Collects the table's days in iteration order. The final comparison is between vectors, so
    // the table has to yield its days in ascending order as well as hold the right ones.
    std::vector<long> days;
    for (const auto& [day, entry] : table) {
        days.push_back(day);
        EXPECT_EQ(entry.seconds, 1) << day;
    }
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(d::split(days[0]), dt::dateparts_t(1971, 12, 31));
    // The table's own first day seeds the expected list, since the loop starts at index 1 and adds
    // nothing for the first entry. The 1971 date was checked on its own just above.
    std::vector<long> expected{days[0]};
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Each entry has to raise TAI-UTC by exactly one second, which is what lets every table
        // row carry a length of 1.
        ASSERT_EQ(entries[i].tai - entries[i - 1].tai, 1) << "entry " << i;
        expected.push_back(d::merge(entries[i].y, entries[i].m, entries[i].d));
    }
    EXPECT_EQ(days, expected);

    // Leap-aware counts: the real leap seconds plus the 1971 row.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        long startDay = e.posix / 86400;
        SCOPED_TRACE(testing::Message() << "day after " << e.y << "-" << e.m << "-" << e.d);
        EXPECT_EQ(d::toSecondsSinceEpoch(startDay, true), e.posix);
        // The offset above 10 counts the leap seconds up to this entry, and the final 1 is the
        // 1971 row. For 2012-07-01 the offset is 35, so the result is 1341100800 + 25 + 1 =
        // 1341100826.
        EXPECT_EQ(d::toSecondsSinceEpoch(startDay, false), e.posix + (e.tai - 10) + 1);
        if (i > 0) {
            EXPECT_EQ(d::secondsInDay(startDay - 1), 86401);
        }
    }
}

TEST(DatetimeLeapSeconds, EntryFields) {
    const auto& table = d::leapSecondTable();
    auto it = table.find(15521);  // 2012-06-30
    ASSERT_NE(it, table.end());
    EXPECT_EQ(it->second.before, 25);
    EXPECT_EQ(it->second.seconds, 1);
    // The time field is the leap-aware count at which the following day starts: 15521 * 86400 + 25
    // earlier leap seconds + the day's own 86401 seconds = 1341100826.
    EXPECT_EQ(it->second.time, 1341100826);
    EXPECT_EQ(table.size(), 28u);
}

TEST(DatetimeLeapSeconds, DayLengthsAndSpans) {
    struct row_t {
        long day, length;
    };
    for (auto r : {row_t{15521, 86401}, row_t{15522, 86400}, row_t{729, 86401}, row_t{0, 86400}, row_t{-1, 86400},
                   row_t{d::merge(2016, 12, 31), 86401}, row_t{d::merge(2015, 6, 30), 86401}})
        EXPECT_EQ(d::secondsInDay(r.day), r.length) << r.day;

    struct span_t {
        long a, b, want;
    };
    // The order of the two days does not matter and the result is not negative. The earlier day
    // counts and the later one does not: 0 to 15521 gives 25, and 0 to 15522 gives 26.
    const span_t spans[] = {
        {0, 15522, 26}, {15522, 0, 26}, {0, 15521, 25}, {15521, 15521, 0}, {729, 730, 1},
        {-5000, 729, 0}, {0, 100000, 28}, {100000, 0, 28},
    };
    for (const auto& s : spans) EXPECT_EQ(d::leapSecondsBetweenDates(s.a, s.b), s.want) << s.a << ".." << s.b;
    // These spans are leap-aware counts, not days. A leap second is included only once the later
    // end is past the entry's time field, so 1341100826 still gives 25 and 1341100827 gives 26.
    const span_t times[] = {
        {0, 1341100826, 25}, {0, 1341100827, 26}, {1341100827, 0, 26}, {5, 5, 0}, {-100, 0, 0},
    };
    for (const auto& s : times) EXPECT_EQ(d::leapSecondsBetweenTimes(s.a, s.b), s.want) << s.a << ".." << s.b;
}

TEST(DatetimeLeapSeconds, CountsToDayAndSecond) {
    struct row_t {
        long count;
        bool posix;
        long day, second;
    };
    // Counts below zero round down to the earlier day, so -1 is second 86399 of day -1, not second
    // -1 of day 0. The leap second itself is second 86400 of day 15521 and appears only in
    // leap-aware counts.
    const row_t rows[] = {
        {1341100825, false, 15521, 86400}, {1341100826, false, 15522, 0}, {1341100827, false, 15522, 1},
        {1341100824, false, 15521, 86399}, {-1, true, -1, 86399},         {0, true, 0, 0},
        {-1, false, -1, 86399},            {-86400, true, -1, 0},          {-86401, true, -2, 86399},
        {1341100800, true, 15522, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.count << (r.posix ? " posix" : " leap-aware"));
        dt::duration_t at = d::fromSecondsSinceEpoch(r.count, r.posix);
        EXPECT_EQ(at._days(), r.day);
        EXPECT_EQ(at._seconds(), r.second);
        EXPECT_EQ(at._usecs(), 0);
    }
    EXPECT_EQ(d::toSecondsSinceEpoch(15522, true), 1341100800);
    EXPECT_EQ(d::toSecondsSinceEpoch(15522, false), 1341100826);
}

TEST(DatetimeLeapSeconds, EverySecondOfTheLeapDaysRoundTrips) {
    // Leap-aware: each leap-second day and the day after; POSIX: days around 0.
    std::vector<std::pair<long, bool>> days{{-2, true}, {-1, true}, {0, true}, {1, true}, {15521, true},
                                            {-1, false}, {0, false}, {1, false}};
    for (const auto& [day, entry] : d::leapSecondTable()) {
        days.push_back({day, false});
        // The day after is included because a wrong boundary would show up in its first second.
        days.push_back({day + 1, false});
    }
    for (const auto& [day, posix] : days) {
        long begin = d::toSecondsSinceEpoch(day, posix);
        long length = posix ? 86400 : d::secondsInDay(day);
        for (long s = 0; s < length; ++s) {
            dt::duration_t at = d::fromSecondsSinceEpoch(begin + s, posix);
            // A plain comparison keeps the loop over millions of seconds cheap, and FAIL leaves
            // the test at the first mismatch instead of reporting each later one.
            if (at._days() != day || at._seconds() != s) {
                FAIL() << "day " << day << " second " << s << (posix ? " posix" : " leap-aware") << ": got day "
                       << at._days() << " second " << at._seconds();
            }
        }
        if (!posix) {
            // The next day must begin exactly where this one ends, so leap-aware counts have
            // neither a gap nor an overlap.
            EXPECT_EQ(d::toSecondsSinceEpoch(day + 1, false), begin + length) << day;
        }
    }
}

}  // namespace
