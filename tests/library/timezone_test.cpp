// The local time zone: TZ rules, the zone database and "/etc/timezone", the
// fallback rule, the offset text; zones are checked against python3's
// zoneinfo hour by hour through a year.
#include "velmora/timezone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/local_time/local_time.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <unistd.h>

#include "testsupport.h"

namespace tz = velmora::datetime;
namespace tzd = velmora::datetime::detail;
namespace pt = boost::posix_time;

namespace {

// Not a leap year, so cHours below covers it exactly with 8760 hours.
const int cYear = 2030;
const int cHours = 365 * 24;

std::string zonespec() { return (testsupport::source_dir() / "resources" / "date_time_zonespec.csv").string(); }

// Minutes east of UTC in force at `utc`.
long offset_at(const tz::timezone_ptr& zone, const pt::ptime& utc)
{
    // The object is built from UTC and works out the local time by the zone's rules, so the
    // difference of the two is the offset in force, daylight time included.
    boost::local_time::local_date_time at(utc, zone);
    return (at.local_time() - at.utc_time()).total_seconds() / 60;
}

// Per region: the POSIX rule that ends its zone file, and the offset in
// minutes at every hour of cYear, from zoneinfo.
struct python_zone_t {
    // The last line of the zone file, a rule in the form the TZ variable takes, such as
    // "CET-1CEST,M3.5.0,M10.5.0/3" for Berlin.
    std::string footer;
    std::vector<long> offsets;
};

// Runs one Python process for all regions. It prints a line for each with the name, the footer and
// cHours offsets, parted by blanks, which the stream operators below read back in the same order.
std::map<std::string, python_zone_t> python_zones(const std::vector<std::string>& regions)
{
    const char* script =
        "import sys, datetime as dt, zoneinfo\n"
        "year, hours = int(sys.argv[1]), int(sys.argv[2])\n"
        "start = dt.datetime(year, 1, 1, tzinfo=dt.timezone.utc)\n"
        "for region in sys.argv[3:]:\n"
        "    z = zoneinfo.ZoneInfo(region)\n"
        "    with open('/usr/share/zoneinfo/' + region, 'rb') as f:\n"
        "        footer = f.read().rstrip(b'\\n').rsplit(b'\\n', 1)[-1].decode()\n"
        "    offs = [int((start + dt.timedelta(hours=h)).astimezone(z).utcoffset().total_seconds()) // 60\n"
        "            for h in range(hours)]\n"
        "    print(region, footer, *offs)\n";
    std::vector<std::string> args = {std::to_string(cYear), std::to_string(cHours)};
    args.insert(args.end(), regions.begin(), regions.end());
    const auto r = testsupport::run_python(script, args);
    // An exception, because gtest's ASSERT macros work only in functions that return void. The
    // test that called fails with Python's error text.
    if (r.exit_code != 0) throw std::runtime_error("python3 failed: " + r.err);
    std::map<std::string, python_zone_t> zones;
    std::istringstream in(r.out);
    std::string region;
    while (in >> region) {
        python_zone_t& z = zones[region];
        in >> z.footer;
        z.offsets.resize(cHours);
        // Reads exactly as many numbers as the script printed, so the next word in the stream is
        // the following region's name.
        for (long& v : z.offsets) in >> v;
    }
    return zones;
}

// Compares the zone with zoneinfo once a day and, with `transitions`, at
// every hour within three hours of each change of offset.
void expect_same_offsets(const tz::timezone_ptr& zone, const std::vector<long>& expected, const std::string& what,
                         bool transitions = true)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next zone.
    ASSERT_TRUE(zone) << what;
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(cHours)) << what;
    std::vector<bool> check(cHours);
    for (int h = 0; h < cHours; ++h) {
        // Noon UTC of each day gives 365 checks, enough to catch a wrong offset that lasts a day
        // or longer.
        if (h % 24 == 12) check[h] = true;
        // A change at hour h marks h - 3 to h + 3, cut off at the ends of the year, so a
        // transition that is an hour early or late is found. For h = 1 the marked hours are 0 to
        // 4.
        if (transitions && h > 0 && expected[h] != expected[h - 1])
            for (int k = std::max(0, h - 3); k < std::min(cHours, h + 4); ++k) check[k] = true;
    }
    const pt::ptime start(boost::gregorian::date(cYear, 1, 1));
    for (int h = 0; h < cHours; ++h) {
        if (!check[h]) continue;
        const pt::ptime at = start + pt::hours(h);
        const long got = offset_at(zone, at);
        if (got != expected[h]) {
            ADD_FAILURE() << what << ": at " << pt::to_simple_string(at) << " UTC offset " << got << " min, zoneinfo "
                          << expected[h];
            // Stops at the first difference, since a wrong rule would otherwise report hundreds of
            // hours.
            return;
        }
    }
}

// Sets TZ for the C library while it lives.
class scoped_tz_t {
public:
    // The environment belongs to the whole process, so objects of this class must be nested, and
    // no other thread may read the environment meanwhile.
    explicit scoped_tz_t(const std::string& value)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        // tzset then has the C library read the new value.
        if (const char* old = std::getenv("TZ")) _old = old;
        ::setenv("TZ", value.c_str(), 1);
        ::tzset();
    }
    ~scoped_tz_t()
    {
        ::setenv("TZ", _old.c_str(), 1);
        ::tzset();
    }

private:
    // Stays in place when TZ was not set before, in which case the destructor leaves TZ at UTC.
    std::string _old = "UTC";
};

// ------------------------------------------------------------------ TZ rules

TEST(Timezone, PosixRulesInBoostForm)
{
    struct case_t {
        std::string tz;
        // No value means that the text is not accepted as a rule.
        std::optional<std::string> boost_text;
    };
    // POSIX counts offsets west of UTC as positive and Boost those east of it, so the sign turns:
    // CET-1 becomes CET+1. A daylight name without dates gets M3.2.0,M11.1.0. A daylight offset of
    // its own is made relative to standard time: in IST-1GMT0 it is 0 - 1 = -1, hence GMT-1.
    const std::vector<case_t> cases = {
        {"CET-1CEST", std::string("CET+1CEST,M3.2.0,M11.1.0")},
        {"EST-5EDT,M3.2.0/2,M11.1.0/2", std::string("EST+5EDT,M3.2.0/2,M11.1.0/2")},
        {"UTC", std::string("UTC")},
        {"EST5EDT", std::string("EST-5EDT,M3.2.0,M11.1.0")},
        // the daylight offset becomes Boost's shift from standard time
        {"CET-1CEST-2", std::string("CET+1CEST+1,M3.2.0,M11.1.0")},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", std::string("IST+1GMT-1,M10.5.0,M3.5.0/1")},
        {"IST-5:30", std::string("IST+5:30")},
        {"NST3:30NDT,M3.2.0,M11.1.0", std::string("NST-3:30NDT,M3.2.0,M11.1.0")},
        {"XXX-0:05:30", std::string("XXX+0:05:30")},
        {"GMT0", std::string("GMT+0")},
        {"CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45", std::string("CHAST+12:45CHADT,M9.5.0/2:45,M4.1.0/3:45")},
        {"Europe/Berlin", std::nullopt},
        {":Europe/Paris", std::nullopt},
        {"<+0530>-5:30", std::nullopt},
        {"ABCDEF-1", std::nullopt},
        {"CET-1CEST-", std::nullopt},
        {"", std::nullopt},
        // Rules: two dates of one kind, each with an optional bounded time.
        {"EST5EDT,J60/2,J300/2:30", std::string("EST-5EDT,J60/2,J300/2:30")},
        {"EST5EDT,59,299", std::string("EST-5EDT,59,299")},
        {"EST5EDT,0/0,365/23:59:59", std::string("EST-5EDT,0/0,365/23:59:59")},
        {"EST5EDT,M12.5.6/-1,M1.1.0/+2", std::string("EST-5EDT,M12.5.6/-1,M1.1.0/+2")},
        {"CET-1CEST,M3,M10", std::nullopt},
        {"EST5EDT,M3.2.0,M11", std::nullopt},
        {"CET-1CEST,M3.5.0,0/3", std::nullopt},
        {"CET-1CEST,J60,M10.5.0", std::nullopt},
        {"CET-1CEST,60,J300", std::nullopt},
        {"EST5EDT,M3.9.0,M11.1.0", std::nullopt},
        {"EST5EDT,M3.0.0,M11.1.0", std::nullopt},
        {"EST5EDT,M3.2.7,M11.1.0", std::nullopt},
        {"EST5EDT,M0.2.0,M11.1.0", std::nullopt},
        {"EST5EDT,M13.2.0,M11.1.0", std::nullopt},
        {"EST5EDT,M03.2.0,M11.1.0", std::nullopt},
        {"EST5EDT,M3.2.0,M11.1.0,", std::nullopt},
        {"EST5EDT,M3.2.0", std::nullopt},
        {"EST5EDT,", std::nullopt},
        {"EST5EDT,J0,J300", std::nullopt},
        {"EST5EDT,J60,J366", std::nullopt},
        {"EST5EDT,60,366", std::nullopt},
        {"EST5EDT,0060,300", std::nullopt},
        {"EST5EDT,M3.2.0/99999999999999999999,M11.1.0", std::nullopt},
        {"EST5EDT,M3.2.0/2:000000000000000000001,M11.1.0", std::nullopt},
        {"EST5EDT,M3.2.0/2:00:00:00,M11.1.0", std::nullopt},
        {"EST5EDT,M3.2.0/,M11.1.0", std::nullopt},
    };
    // The rejected rows mark the bounds of a date: months 1 to 12, weeks 1 to 5, weekdays 0 to 6,
    // J days 1 to 365 and plain days 0 to 365. Leading zeros as in M03 or 0060 are refused too, as
    // are times with too many digits or parts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const std::optional<std::string> got = tzd::_posix_to_boost(c.tz);
        // Both sides become plain strings, so a missing value prints as "none" in a failure
        // message.
        EXPECT_EQ(got.value_or("none"), c.boost_text.value_or("none"));
    }
}

TEST(Timezone, TzRulesGiveTheZoneMeant)
{
    // Zone files whose closing rule is the whole story for cYear.
    const std::vector<std::string> regions = {
        "Europe/Berlin",   "America/New_York", "America/St_Johns", "Asia/Kolkata", "Australia/Sydney",
        "Pacific/Auckland", "Europe/London",   "Asia/Tokyo",       "America/Phoenix", "Europe/Dublin",
    };
    // The rule comes from the installed zone file and the expected offsets from the same Python
    // run, so both rest on one version of the zone data.
    for (const auto& [region, z] : python_zones(regions)) {
        SCOPED_TRACE(region + ": TZ=" + z.footer);
        // No zone database: the text is read as a rule.
        const tz::timezone_ptr zone = tzd::_from_tz(z.footer, "");
        expect_same_offsets(zone, z.offsets, "TZ=" + z.footer);
    }
}

TEST(Timezone, TzRegionNamesAndRejectedTexts)
{
    const auto zones = python_zones({"Asia/Tokyo", "Japan", "America/New_York"});
    expect_same_offsets(tzd::_from_tz(std::string("Asia/Tokyo"), zonespec()), zones.at("Asia/Tokyo").offsets,
                        "TZ=Asia/Tokyo");
    // The leading colon, which POSIX allows in TZ, must not become part of the region name.
    expect_same_offsets(tzd::_from_tz(std::string(":Asia/Tokyo"), zonespec()), zones.at("Asia/Tokyo").offsets,
                        "TZ=:Asia/Tokyo");
    expect_same_offsets(tzd::_from_tz(std::string("Japan"), zonespec()), zones.at("Japan").offsets, "TZ=Japan");
    // With no database path the text can only be read as a rule, and the dates filled in for it
    // are those New York keeps in cYear.
    expect_same_offsets(tzd::_from_tz(std::string("EST5EDT"), ""), zones.at("America/New_York").offsets,
                        "TZ=EST5EDT as a rule");

    // An unset TZ and an empty one both give an empty pointer.
    EXPECT_FALSE(tzd::_from_tz(std::nullopt, zonespec()));
    EXPECT_FALSE(tzd::_from_tz(std::string(), zonespec()));
    EXPECT_FALSE(tzd::_from_tz(std::string("Mars/Olympus"), zonespec()));
    EXPECT_FALSE(tzd::_from_tz(std::string("CET-1CEST,M3.5.0"), zonespec()));  // Boost wants both rules
    EXPECT_FALSE(tzd::_from_tz(std::string("ABC-15"), zonespec()));             // beyond Boost's range
    EXPECT_FALSE(tzd::_from_tz(std::string("IST-2IDT,M3.4.4/26,M10.5.0"), ""));  // Boost: times below 24:00
    // Malformed rules never reach Boost, which reads their fields unchecked.
    for (const char* text : {"CET-1CEST,M3,M10", "EST5EDT,M3.2.0,M11", "CET-1CEST,M3.5.0,0/3",
                             "EST5EDT,M3.9.0,M11.1.0", "EST5EDT,J400,J500", "EST5EDT,M3.2.0/99999999999999999999,M11.1.0"})
        EXPECT_FALSE(tzd::_from_tz(std::string(text), "")) << text;
}

// ------------------------------------------------------------ zone database

TEST(Timezone, ZoneDatabaseMatchesZoneinfo)
{
    // Boost's own database class reads the file here, so this test checks the data in the file
    // rather than velmora's code around it.
    boost::local_time::tz_database db;
    db.load_from_file(zonespec());
    // Negative, half- and quarter-hour offsets, southern summers, transition
    // times past midnight, a negative daylight shift, names that are numbers.
    const std::vector<std::string> regions = {
        "Europe/Berlin",  "America/New_York",    "America/Sao_Paulo", "Asia/Kathmandu",     "Asia/Jerusalem",
        "Australia/Lord_Howe", "Pacific/Chatham", "Europe/Dublin",   "Asia/Dubai",         "Etc/UTC",
        "Etc/GMT+5",      "Australia/Adelaide",  "America/Havana",    "America/St_Johns",   "Pacific/Auckland",
    };
    // Boost misplaces transitions whose local time crosses midnight (24:00,
    // -1:00); these are compared away from their transitions only.
    const std::vector<std::string> day_crossing = {"America/Nuuk", "America/Santiago"};
    std::vector<std::string> all = regions;
    all.insert(all.end(), day_crossing.begin(), day_crossing.end());
    for (const auto& [region, z] : python_zones(all)) {
        SCOPED_TRACE(region);
        const bool crossing = std::find(day_crossing.begin(), day_crossing.end(), region) != day_crossing.end();
        // For the regions whose changes cross midnight the last argument is false, which leaves
        // only the daily noon checks.
        expect_same_offsets(db.time_zone_from_region(region), z.offsets, region, !crossing);
    }
}

TEST(Timezone, ZoneDatabaseLoadsWhole)
{
    boost::local_time::tz_database db;
    ASSERT_NO_THROW(db.load_from_file(zonespec()));
    const std::string csv = testsupport::read_file(zonespec());
    std::size_t lines = 0;
    // The comparison counts as 0 or 1, so this adds up the line ends.
    for (char c : csv) lines += c == '\n';
    // One line is the header. The database keeps its zones by name, so a region listed twice would
    // also make the two counts differ.
    EXPECT_EQ(db.region_list().size(), lines - 1);
    // A file cut short could still pass the check above, so the size has a lower bound as well.
    EXPECT_GT(lines, 400u);
}

TEST(Timezone, StagedWithTheResources)
{
    // tests/bin/<test> and stage/Resources lie in the same build folder.
    const char* self = "/proc/self/exe";
    char buf[4096];
    // readlink writes no terminating zero, so the path below is built from the length it returns.
    const ssize_t n = ::readlink(self, buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    // The three steps up remove the program's name, then bin, then tests, which leaves the build
    // folder.
    const std::filesystem::path build = std::filesystem::path(std::string(buf, static_cast<std::size_t>(n)))
                                            .parent_path()
                                            .parent_path()
                                            .parent_path();
    const std::filesystem::path staged = build / "stage" / "Resources" / "date_time_zonespec.csv";
    ASSERT_TRUE(std::filesystem::exists(staged)) << staged;
    // The staged copy must match the source byte for byte; an old copy left in the build folder
    // fails here.
    EXPECT_EQ(testsupport::read_file(staged), testsupport::read_file(zonespec()));
}

// ------------------------------------------------------------ /etc/timezone

class TimezoneFiles : public testsupport::temp_dir_test {};

TEST_F(TimezoneFiles, EtcTimezone)
{
    const auto zones = python_zones({"Europe/Berlin"});
    const std::string file = (dir / "timezone").string();

    // Only the first line counts, and the text after it must do no harm.
    testsupport::write_file(file, "Europe/Berlin\nignored\n");
    expect_same_offsets(tzd::_from_system(file, zonespec()), zones.at("Europe/Berlin").offsets, "Europe/Berlin");

    // An empty first line is not skipped in search of a name further down.
    testsupport::write_file(file, "\nEurope/Berlin\n");
    EXPECT_FALSE(tzd::_from_system(file, zonespec())) << "empty first line";
    testsupport::write_file(file, "Mars/Olympus\n");
    EXPECT_FALSE(tzd::_from_system(file, zonespec())) << "unknown region";
    // The region is a good one again, so that only the missing database can be the reason for the
    // empty result.
    testsupport::write_file(file, "Europe/Berlin\n");
    EXPECT_FALSE(tzd::_from_system(file, (dir / "missing.csv").string())) << "no zone database";
    EXPECT_FALSE(tzd::_from_system((dir / "missing").string(), zonespec())) << "no file";
}

TEST_F(TimezoneFiles, SourcesInTurn)
{
    const std::string file = (dir / "timezone").string();
    testsupport::write_file(file, "Asia/Kolkata\n");
    // The struct carries the TZ text and both paths, so the order of the sources can be tested
    // without touching the environment or the system's own file.
    tzd::timezone_sources_t s;
    s.zonespec = zonespec();
    s.etc_timezone = file;
    // A January date keeps summer time in the northern zones out of the expected offsets.
    const pt::ptime winter(boost::gregorian::date(cYear, 1, 15), pt::hours(12));

    // The file names a valid region as well, so the result CET shows that TZ comes first.
    s.tz = std::string("CET-1CEST");
    tz::timezone_ptr zone = tzd::_find(s);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->std_zone_abbrev(), "CET");
    EXPECT_EQ(offset_at(zone, winter), 60);

    for (const char* text : {"Nonsense/Zone", "CET-1CEST,M3.5.0,0/3"}) {  // TZ gives nothing: the file
        SCOPED_TRACE(text);
        s.tz = std::string(text);
        zone = tzd::_find(s);
        ASSERT_TRUE(zone);
        // IST at 330 minutes, which is 5:30, can only come from the file's Asia/Kolkata.
        EXPECT_EQ(zone->std_zone_abbrev(), "IST");
        EXPECT_EQ(offset_at(zone, winter), 330);
    }

    // s.tz still holds the last bad text of the loop, so with the file gone both earlier sources
    // fail. XXX is the name the fallback text gives its zone.
    s.etc_timezone = (dir / "missing").string();  // then the fallback rule
    zone = tzd::_find(s);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->std_zone_abbrev(), "XXX");
}

// ------------------------------------------------------------------ fallback

TEST(Timezone, FallbackText)
{
    struct case_t {
        // The standard offset in minutes east of UTC, without any daylight shift.
        long minutes;
        bool dst;
        std::string text;
    };
    // Minutes are written only when they are not zero: -180 gives XXX-3, and -210 gives XXX-3:30.
    // The sign must survive a zero hour, as in XXX-0:05 for -5. With daylight time the name YYY
    // and a fixed pair of dates follow.
    const std::vector<case_t> cases = {
        {330, false, "XXX+5:30"}, {-180, false, "XXX-3"},   {60, true, "XXX+1YYY,M3.2.0,M11.1.0"},
        {5, false, "XXX+0:05"},   {-210, true, "XXX-3:30YYY,M3.2.0,M11.1.0"}, {0, false, "XXX+0"},
        {-5, false, "XXX-0:05"},  {840, false, "XXX+14"},
    };
    for (const auto& c : cases) EXPECT_EQ(tzd::_fallback_text(c.minutes, c.dst), c.text) << c.minutes;
}

TEST(Timezone, FallbackFollowsTheCLibraryClock)
{
    // Berlin and Sydney: at any date one of them keeps summer time.
    const std::vector<std::string> regions = {"Asia/Kolkata", "America/Sao_Paulo", "Asia/Kathmandu",
                                              "America/St_Johns", "Europe/Berlin", "Australia/Sydney", "UTC"};
    std::vector<std::string> args = regions;
    // The expected values depend on the day of the run, so Python works them out on the spot. It
    // takes the daylight part off the offset: Berlin in summer has 120 - 60 = 60 minutes and the
    // flag 1.
    const auto r = testsupport::run_python(
        "import sys, datetime as dt, zoneinfo\n"
        "now = dt.datetime.now(dt.timezone.utc)\n"
        "for region in sys.argv[1:]:\n"
        "    t = now.astimezone(zoneinfo.ZoneInfo(region))\n"
        "    std = int((t.utcoffset() - t.dst()).total_seconds()) // 60\n"
        "    print(region, std, 1 if t.dst() else 0)\n",
        args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    std::string region;
    long minutes;
    int dst;
    while (in >> region >> minutes >> dst) {
        // Lives for one round, so TZ is put back before the next region is set.
        scoped_tz_t pinned(region);
        // The form without arguments takes its numbers from the C library's clock, which must lead
        // to the same text as Python's numbers.
        EXPECT_EQ(tzd::_fallback_text(), tzd::_fallback_text(minutes, dst != 0)) << region;
        const tz::timezone_ptr zone = tzd::_fallback();
        ASSERT_TRUE(zone) << region;
        // The base offset leaves daylight time out, so it matches Python's standard offset at any
        // date: 330 minutes are 19800 seconds for Kolkata.
        EXPECT_EQ(zone->base_utc_offset().total_seconds(), minutes * 60) << region;
    }
    {
        scoped_tz_t pinned("XXX-0:05");  // a POSIX rule for the C library: UTC+0:05
        // The sign turns on the way: the rule handed to the C library counts west as positive, the
        // text made for Boost counts east.
        EXPECT_EQ(tzd::_fallback_text(), "XXX+0:05");
    }
}

// -------------------------------------------------------------- offset text

TEST(Timezone, OffsetString)
{
    const pt::ptime winter(boost::gregorian::date(cYear, 1, 15), pt::hours(12));
    const pt::ptime summer(boost::gregorian::date(cYear, 7, 15), pt::hours(12));
    // This zone has the filled-in dates of March and November, and the January and July times
    // above lie well to either side of them.
    const tz::timezone_ptr cet = tzd::_from_tz(std::string("CET-1CEST"), "");
    const tz::timezone_ptr ny = tzd::_from_region("America/New_York", zonespec());
    const tz::timezone_ptr kolkata = tzd::_from_region("Asia/Kolkata", zonespec());
    const tz::timezone_ptr utc = tzd::_from_tz(std::string("UTC"), "");
    EXPECT_EQ(tzd::_offset_string(cet, winter), "+0100");
    EXPECT_EQ(tzd::_offset_string(cet, summer), "+0200");
    EXPECT_EQ(tzd::_offset_string(ny, winter), "-0500");
    EXPECT_EQ(tzd::_offset_string(ny, summer), "-0400");
    EXPECT_EQ(tzd::_offset_string(kolkata, summer), "+0530");
    EXPECT_EQ(tzd::_offset_string(utc, summer), "+0000");
    // No zone gives "-0000", which mail and Internet date formats use for an unknown local offset;
    // a known UTC zone gives "+0000".
    EXPECT_EQ(tzd::_offset_string(tz::timezone_ptr(), summer), "-0000");
}

TEST(Timezone, FoundOnceAndKept)
{
    // The test environment pins TZ=UTC.
    const tz::timezone_ptr first = tz::local_timezone();
    ASSERT_TRUE(first);
    const std::string text = tz::local_timezone_offset_string();
    {
        scoped_tz_t other("CET-1CEST");
        // Equal pointers mean the same zone object, so the changed TZ was not looked at again.
        EXPECT_EQ(tz::local_timezone(), first);
        EXPECT_EQ(tz::local_timezone_offset_string(), text);
    }
    EXPECT_EQ(first->base_utc_offset().total_seconds(), 0);
    EXPECT_EQ(text, "+0000");
}

}  // namespace
