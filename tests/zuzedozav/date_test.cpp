/*
 * Checks date_t, a signed count of milliseconds, along its ways in and out: text, whole seconds,
 * toolkit date-times, local display, and the JSON sub-items and blocks that carry a date. Most
 * tests run a table of cases through one conversion and often back again. Zero doubles as "no
 * date": unreadable text and empty toolkit dates give 0, and 0 converts to an empty toolkit date,
 * though it still displays as the epoch. Some fixtures change process-wide state, the time zone or
 * the shard source of new ids, and reset it after each test.
 */
#include "zuzedozav/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"
#include "zuzedozav/block.h"
#include "zuzedozav/uuid.h"

namespace {

using zuzedozav::date_t;

TEST(DateRead, TextTable) {
    struct case_t {
        std::string text;
        long long value;
    };
    // The whole text must match: a bare number or the /Date(...)/ form, with the word in any case
    // and an optional sign. One stray character gives 0, so the result alone does not tell a bad
    // text from a real zero. The limit applies to the magnitude for both signs, so
    // -9223372036854775807 is read while -9223372036854775808 gives 0, although a long long could
    // hold it.
    const std::vector<case_t> cases = {
        {"/Date(500)/", 500},
        {"/DATE(5)/", 5},
        {"/dAtE(7)/", 7},
        {"/Date(-1000)/", -1000},
        {"/Date(+42)/", 42},
        {"/Date(0)/", 0},
        {"/Date(1330938300000)/", 1330938300000},
        {"/Date(500+0100)/", 0},  // no time-zone suffix
        {"/Date()/", 0},
        {"/Date(12)/x", 0},
        {"/Date(12)\\", 0},
        {"/Date(-)/", 0},
        {"/Date(+)/", 0},
        {"/Date( 5)/", 0},
        {"/Date(1.5)/", 0},
        {"500", 500},
        {"-140938200000", -140938200000},
        {"", 0},
        {" 500", 0},
        {"500 ", 0},
        {"1.5", 0},
        {"abc", 0},
        {"/Date(9223372036854775807)/", std::numeric_limits<long long>::max()},
        {"/Date(9223372036854775808)/", 0},  // overflow
        {"/Date(-9223372036854775808)/", 0},  // a magnitude beyond the largest value
        {"-9223372036854775808", 0},
        {"/Date(-9223372036854775807)/", -std::numeric_limits<long long>::max()},
        {"/Date(-9223372036854775809)/", 0},
    };
    for (auto const& c : cases) {
        // Names the failing row, since the expectations in the loop share one source position.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(date_t(c.text).value(), c.value);
    }
}

TEST(DateText, WrittenFormsAndSeconds) {
    struct case_t {
        long long value;
        std::string str, valuestr;
        std::time_t seconds;
    };
    // Seconds come from division that cuts toward zero: -1999 gives -1, where rounding down would
    // give -2, and -5 gives 0.
    const std::vector<case_t> cases = {
        {0, "/Date(0)/", "0", 0},
        {-5, "/Date(-5)/", "-5", 0},
        {500, "/Date(500)/", "500", 0},
        {1999, "/Date(1999)/", "1999", 1},
        {-1999, "/Date(-1999)/", "-1999", -1},  // toward zero
        {-1500, "/Date(-1500)/", "-1500", -1},
        {-140938200000, "/Date(-140938200000)/", "-140938200000", -140938200},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        date_t d(c.value);
        EXPECT_EQ(d.str(), c.str);
        EXPECT_EQ(d.valuestr(), c.valuestr);
        EXPECT_EQ(d.time_t(), c.seconds);
        // Ties the writer to the reader: the written form must parse to the same value, negative
        // ones included.
        EXPECT_EQ(date_t(d.str()), d) << "reads back";
    }
}

TEST(DateCompare, SignedMilliseconds) {
    EXPECT_TRUE(date_t(-1) < date_t(0));
    EXPECT_TRUE(date_t(1) > date_t(-1));
    EXPECT_TRUE(date_t(5) <= date_t(5));
    EXPECT_TRUE(date_t(5) == date_t(5));
    EXPECT_TRUE(date_t(5) != date_t(6));
    date_t d(1);
    // The accessor hands out a reference on a non-const date, so the stored count can be changed
    // in place: 1 + 41 = 42.
    d.value() += 41;
    EXPECT_EQ(d.value(), 42);
}

TEST(DateNow, WholeSecondsOfTheClock) {
    // The clock is read before and after in whole seconds, so the bounds hold even if a second
    // turns between the calls. Equal bounds are fine as well, because the comparisons include
    // them.
    const long long before = static_cast<long long>(std::time(nullptr)) * 1000;
    const date_t now = date_t::now();
    const long long after = static_cast<long long>(std::time(nullptr)) * 1000;
    EXPECT_EQ(now.value() % 1000, 0);
    EXPECT_GE(now.value(), before);
    EXPECT_LE(now.value(), after);
}

// UTC milliseconds of ISO instants from python3's datetime, independent of
// the toolkit.
std::vector<long long> pythonMillis(std::vector<std::string> const& isoUtc) {
    // Takes one argument per instant and prints one line for each. Setting the zone to UTC
    // explicitly keeps the local zone out of the result.
    auto r = testsupport::run_python(
        "import sys, datetime\n"
        "for a in sys.argv[1:]:\n"
        "    d = datetime.datetime.fromisoformat(a).replace(tzinfo=datetime.timezone.utc)\n"
        "    print(int(d.timestamp()) * 1000)\n",
        isoUtc);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<long long> values;
    std::istringstream in(r.out);
    // Reading stops at the first thing that is not a number, so a failed script gives a short
    // list. The caller compares sizes before it indexes.
    for (long long v; in >> v;) values.push_back(v);
    return values;
}

TEST(DateToolkit, ConversionKeepsDatesOutsideTheTimeTRange) {
    // The rows lie where a detour through time_t can go wrong: before 1970, at one second before
    // the epoch, whose time_t of -1 is also the usual error result, and in 2100, past the end of a
    // signed 32-bit count.
    struct case_t {
        std::string iso;
        int year;
        wxDateTime::Month month;
        wxDateTime::wxDateTime_t day, hour, minute, second;
    };
    // The test executable runs under TZ=UTC, so the toolkit's local fields are UTC.
    const std::vector<case_t> cases = {
        {"1965-07-14T18:30:00", 1965, wxDateTime::Jul, 14, 18, 30, 0},
        {"1969-12-31T23:59:59", 1969, wxDateTime::Dec, 31, 23, 59, 59},
        {"2012-03-05T09:05:00", 2012, wxDateTime::Mar, 5, 9, 5, 0},
        {"2100-01-01T00:00:00", 2100, wxDateTime::Jan, 1, 0, 0, 0},
    };
    std::vector<std::string> isos;
    for (auto const& c : cases) isos.push_back(c.iso);
    const std::vector<long long> expected = pythonMillis(isos);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.iso);
        // The constructor takes the day first, then month and year, and reads the fields as local
        // time.
        const wxDateTime dt(c.day, c.month, c.year, c.hour, c.minute, c.second);
        const date_t d(dt);
        EXPECT_EQ(d.value(), expected[i]);
        auto back = d.wx();
        ASSERT_TRUE(back);
        // The fields are read back explicitly in UTC, so this half does not depend on the local
        // zone.
        EXPECT_EQ(back->GetYear(wxDateTime::UTC), c.year);
        EXPECT_EQ(back->GetMonth(wxDateTime::UTC), c.month);
        EXPECT_EQ(back->GetDay(wxDateTime::UTC), c.day);
        EXPECT_EQ(back->GetHour(wxDateTime::UTC), c.hour);
        EXPECT_EQ(back->GetSecond(wxDateTime::UTC), c.second);
        EXPECT_EQ(date_t(*back), d);
        // An optional that holds a date must convert just like the plain toolkit date.
        EXPECT_EQ(date_t(boost::optional<wxDateTime>(dt)), d);
    }
}

TEST(DateToolkit, EmptyAndSubSecondCases) {
    // Zero milliseconds means no date, so the optional comes back empty.
    EXPECT_FALSE(date_t(0).wx());
    // The test for "no date" looks at the milliseconds, not at the seconds left after cutting: 999
    // is a date, and its 0 whole seconds give a valid toolkit date at the epoch.
    auto epoch = date_t(999).wx();
    ASSERT_TRUE(epoch);
    EXPECT_EQ(epoch->GetValue(), 0);
    EXPECT_EQ(date_t(wxDateTime()).value(), 0) << "invalid toolkit date";
    EXPECT_EQ(date_t(boost::optional<wxDateTime>()).value(), 0);
    // The last three digits are lost on the way in: 1330938300123 becomes 1330938300000.
    wxDateTime withMillis(wxLongLong(1330938300123LL));
    EXPECT_EQ(date_t(withMillis).value(), 1330938300000) << "sub-second part dropped";
}

// Runs a test under the named time zone and puts the previous one back.
class DateDisplay : public ::testing::TestWithParam<char const*> {
protected:
    void SetUp() override {
        // The value is copied into a string because the setenv call below may invalidate the
        // pointer from getenv. An unset variable leaves the optional empty, which is how TearDown
        // knows to unset it again. The tzset call makes the C library take up the new zone.
        if (char const* tz = std::getenv("TZ")) mSaved = tz;
        ::setenv("TZ", GetParam(), 1);
        ::tzset();
    }
    void TearDown() override {
        if (mSaved)
            ::setenv("TZ", mSaved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    boost::optional<std::string> mSaved;
};

TEST_P(DateDisplay, DateAndTimeTable) {
    // Minutes are left out on the full hour ("12am") and seconds when they are zero ("9:05am"),
    // but nonzero seconds bring the minutes back ("12:00:05am"). Milliseconds do not show. New
    // York is five hours behind in March and four in July, so 16:45:59 UTC displays as 12:45:59pm,
    // and midnight UTC falls on the previous day there.
    struct case_t {
        long long value;
        char const* utc;
        char const* newYork;
    };
    // UTC instants (python3's datetime) and their display in each zone.
    const std::vector<case_t> cases = {
        {1330938300000, "2012-03-05 9:05am", "2012-03-05 4:05am"},
        {1330938300999, "2012-03-05 9:05am", "2012-03-05 4:05am"},
        {1330905600000, "2012-03-05 12am", "2012-03-04 7pm"},
        {1330905605000, "2012-03-05 12:00:05am", "2012-03-04 7:00:05pm"},
        {1330948800000, "2012-03-05 12pm", "2012-03-05 7am"},
        {1330952430000, "2012-03-05 1:00:30pm", "2012-03-05 8:00:30am"},
        {1330981507000, "2012-03-05 9:05:07pm", "2012-03-05 4:05:07pm"},
        {1330916400000, "2012-03-05 3am", "2012-03-04 10pm"},
        {1341161159000, "2012-07-01 4:45:59pm", "2012-07-01 12:45:59pm"},  // summer time in New York
        {-140938200000, "1965-07-14 6:30pm", "1965-07-14 2:30pm"},
        {0, "1970-01-01 12am", "1969-12-31 7pm"},  // no date is not special
    };
    const bool utc = std::string(GetParam()) == "UTC";
    for (auto const& c : cases) {
        const std::string expected = utc ? c.utc : c.newYork;
        SCOPED_TRACE(c.value);
        const date_t d(c.value);
        EXPECT_EQ(d.display_datetime(), expected);
        EXPECT_EQ(d.display(true), expected);
        // The first ten characters are the date, as in 2012-03-05. It must follow the local day,
        // so the midnight row expects 2012-03-04 in New York.
        EXPECT_EQ(d.display_date(), expected.substr(0, 10));
        EXPECT_EQ(d.display(false), expected.substr(0, 10));
    }
}

// The generator is needed because test names may not contain the slash in America/New_York.
INSTANTIATE_TEST_SUITE_P(Zones, DateDisplay, ::testing::Values("UTC", "America/New_York"),
                         [](auto const& info) { return std::string(info.param) == "UTC" ? "Utc" : "NewYork"; });

TEST(DateDisplayWords, UntranslatedAmPm) {
    EXPECT_EQ(date_t::cAm(), "am");
    EXPECT_EQ(date_t::cPm(), "pm");
    // Both calls must give the same object, so a caller can hold on to the reference.
    EXPECT_EQ(&date_t::cAm(), &date_t::cAm());
}

class DateSubitem : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the shard that new identifiers are built from, which lets a test predict how their
        // text begins.
        zuzedozav::uuid_t::setShardSource([] { return std::string("a7"); });
    }
    void TearDown() override { zuzedozav::uuid_t::setShardSource(nullptr); }
};

TEST_F(DateSubitem, NewObjectsHaveTypeFreshUuidAndDate) {
    struct case_t {
        velmora::json_t made;
        char const* type;
    };
    const date_t d(1330938300000);
    // Calling without an argument, or with an empty object, a null or a no-value, counts as having
    // no sub-item to update, and a new one is made.
    const std::vector<case_t> cases = {
        {d.datetimeSubitem(), "/Type(DateTimeObject)/"},
        {d.dateSubitem(), "/Type(DateObject)/"},
        {d.datetimeSubitem(velmora::json_t(velmora::json::EmptyObject)), "/Type(DateTimeObject)/"},
        {d.dateSubitem(velmora::json_t(velmora::json::Null)), "/Type(DateObject)/"},
        {d.datetimeSubitem(velmora::json_t(velmora::json::NoValue)), "/Type(DateTimeObject)/"},
    };
    std::string previous;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        velmora::json_t const& j = c.made;
        EXPECT_EQ(j["type"].asString(), c.type);
        const zuzedozav::uuid_t id(j["uuid"].asString().native());
        EXPECT_TRUE(id.isCanonical()) << id.text;
        // The first two characters are the shard set in SetUp.
        EXPECT_EQ(id.text.substr(0, 3), "a73");
        EXPECT_NE(id.text, previous);
        previous = id.text;
        EXPECT_EQ(j["properties"]["date"].asString(), "/Date(1330938300000)/");
        // The size checks make sure that nothing else comes along: the date alone under
        // properties, and three members at the top.
        EXPECT_EQ(j["properties"].size(), 1u);
        EXPECT_EQ(j.size(), 3u);
        EXPECT_EQ(date_t::fromSubitem(j), d);
    }
}

TEST_F(DateSubitem, UpdateKeepsEverythingButTheDate) {
    velmora::json_t existing(velmora::json::EmptyObject);
    // The sub-item carries extra members at both levels, allDay beside the date and extra at the
    // top, so that rebuilding either object instead of changing the date would be noticed.
    existing["type"] = "/Type(DateTimeObject)/";
    existing["uuid"] = "/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/";
    existing["properties"]["date"] = "/Date(1)/";
    existing["properties"]["allDay"] = velmora::json::True;
    existing["extra"] = "kept";
    // Kept for the comparison after the update, which would fail if the nested properties were
    // changed through a shared body.
    const velmora::json_t before = existing;

    velmora::json_t updated = date_t(-140938200000).datetimeSubitem(existing);
    EXPECT_EQ(updated["uuid"].asString(), "/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/");
    EXPECT_EQ(updated["type"].asString(), "/Type(DateTimeObject)/");
    EXPECT_EQ(updated["properties"]["date"].asString(), "/Date(-140938200000)/");
    EXPECT_TRUE(updated["properties"]["allDay"].asBool());
    EXPECT_EQ(updated["extra"].asString(), "kept");
    EXPECT_EQ(existing, before) << "the given sub-item is not changed";

    // The type is not checked: a DateObject update works on any sub-item.
    velmora::json_t other = date_t(5).dateSubitem(existing);
    EXPECT_EQ(other["type"].asString(), "/Type(DateTimeObject)/");
    EXPECT_EQ(date_t::fromSubitem(other).value(), 5);
}

TEST_F(DateSubitem, BlocksReadBackAndAreNotTracked) {
    using zuzedozav::block_t;
    struct case_t {
        block_t made;
        char const* type;
    };
    const date_t d(-140938200000);
    // Blocks follow the same rule as plain JSON: a block around an empty object or a null is
    // treated as nothing to update.
    const std::vector<case_t> cases = {
        {d.datetimeBlock(), "/Type(DateTimeObject)/"},
        {d.dateBlock(), "/Type(DateObject)/"},
        {d.datetimeBlock(block_t(velmora::json_t(velmora::json::EmptyObject))), "/Type(DateTimeObject)/"},
        {d.dateBlock(block_t(velmora::json_t(velmora::json::Null))), "/Type(DateObject)/"},
    };
    std::string previous;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        block_t const& b = c.made;
        EXPECT_FALSE(b.isTracking());
        EXPECT_EQ(b.type().str(), c.type);
        EXPECT_TRUE(b.uuid().isCanonical()) << b.uuid().text;
        EXPECT_NE(b.uuid().text, previous) << "a null block gives a new sub-item";
        previous = b.uuid().text;
        EXPECT_EQ(b.json()["properties"]["date"].asString(), "/Date(-140938200000)/");
        // Reads the date back through the constructor that takes a block, the counterpart of
        // fromSubitem.
        EXPECT_EQ(date_t(b), d);
        EXPECT_FALSE(b.isDirty()) << "reading the date leaves the block clean";
    }
}

TEST_F(DateSubitem, BlockUpdateKeepsTheIdentifierAndLeavesTheGivenBlock) {
    using zuzedozav::block_t;
    velmora::json_t existing(velmora::json::EmptyObject);
    existing["type"] = "/Type(DateObject)/";
    existing["uuid"] = "/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/";
    existing["properties"]["date"] = "/Date(1)/";
    existing["properties"]["allDay"] = velmora::json::True;
    block_t const given(existing);

    // The braced list lives for the whole loop, so the references to the updated blocks stay
    // valid. Both calls get the same DateObject block, and even datetimeBlock must leave its type
    // alone.
    for (block_t const& updated : {date_t(5).dateBlock(given), date_t(5).datetimeBlock(given)}) {
        EXPECT_EQ(updated.uuid(), given.uuid());
        EXPECT_EQ(updated.type().str(), "/Type(DateObject)/") << "the type is not checked";
        EXPECT_EQ(date_t(updated).value(), 5);
        EXPECT_TRUE(updated.prop("allDay").asBool(false));
        EXPECT_FALSE(updated.isTracking());
    }
    // Read after both updates: the given block still holds its old date of 1, not 5.
    EXPECT_EQ(date_t(given).value(), 1) << "the update works on a copy";
}

TEST(DateSubitemRead, DateMemberAsTextOrNumber) {
    struct case_t {
        char const* name;
        velmora::json_t properties;
        long long value;
    };
    // The date member may be a number or text, and text goes by the same rules as elsewhere, so a
    // bare "-7" works. An unreadable or absent member gives 0.
    const std::vector<case_t> cases = {
        {"text", velmora::json::initObject("date", "/Date(500)/"), 500},
        {"number", velmora::json::initObject("date", 500), 500},
        {"bare text", velmora::json::initObject("date", "-7"), -7},
        {"unreadable", velmora::json::initObject("date", "/Date(x)/"), 0},
        {"absent", velmora::json::initObject("other", "/Date(500)/"), 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::json_t item(velmora::json::EmptyObject);
        item["properties"] = c.properties;
        EXPECT_EQ(date_t::fromSubitem(item).value(), c.value);
    }
    // A null item has no properties to look into and must also read as 0.
    EXPECT_EQ(date_t::fromSubitem(velmora::json_t(velmora::json::Null)).value(), 0);
}

}  // namespace
