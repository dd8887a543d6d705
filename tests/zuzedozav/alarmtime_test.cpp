// When an alarm or event fires next, against the stand-in service's own
// rule (tools/standin/alarms.py run by python3 on the same table of items
// and moments), in three time zones across the daylight-saving changes of
// 2024.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "localzone.h"
#include "testsupport.h"
#include "zuzedozav/alarmtime.h"
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"

namespace {

using zuzedozav::repeat_t;
namespace frequency = zuzedozav::repeat::frequency;

// Durations in milliseconds, the unit of all moments here. A day is 24 fixed hours, which differs
// from a calendar day when the clocks change.
constexpr long long minute = 60 * 1000;
constexpr long long hour = 60 * minute;
constexpr long long day = 24 * hour;

velmora::json_t parse(const std::string& text) {
    velmora::json_t value(velmora::json::Null);
    std::istringstream in(text);
    in >> value;
    return value;
}

// Writes a value as JSON text, both to feed the Python side and to print an item whose answers
// differ.
std::string text(const velmora::json_t& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

using testsupport::local;
using testsupport::zone_t;

// Wraps the given properties in a complete frequency sub-item; props must be the inside of a JSON
// object, without braces.
std::string rule(const std::string& props) {
    return "{\"uuid\":\"/UUID(00000000-0000-0000-0000-0000000f0001)/\",\"type\":\"/Type(Frequency)/\","
           "\"properties\":{" +
           props + "}}";
}

// Parts can be left out: date 0 omits the date, an empty frequency the repeat rule, and a null
// enabled the switch. The enabled text goes in as raw JSON, which lets a case use null or 0 as
// well as true and false.
velmora::json_t item(const char* type, long long date, const std::string& frequency, const char* enabled) {
    std::string props = "\"notes\":\"x\"";
    if (date != 0)
        props +=
            ",\"date\":{\"uuid\":\"/UUID(00000000-0000-0000-0000-0000000d0001)/\",\"type\":\"/Type("
            "DateTimeObject)/\",\"properties\":{\"date\":\"/Date(" +
            std::to_string(date) + ")/\"}}";
    if (!frequency.empty()) props += ",\"frequency\":" + frequency;
    if (enabled) props += std::string(",\"enabled\":") + enabled;
    return parse("{\"uuid\":\"/UUID(00000000-0000-0000-0000-000000a00001)/\",\"type\":\"/Type(" +
                 std::string(type) + ")/\",\"name\":\"n\",\"properties\":{" + props + "}}");
}

// The stand-in's fire_time for each [item, now] pair: a JSON list of
// numbers and nulls.
std::vector<std::optional<long long>> reference(
    const std::vector<std::pair<velmora::json_t, long long>>& cases) {
    // Builds one list of the form [[item,now],[item,now]], so a single Python run answers the
    // whole table instead of one process per case.
    std::string input = "[";
    for (std::size_t i = 0; i < cases.size(); ++i)
        input += (i ? "," : "") + std::string("[") + text(cases[i].first) + "," +
                 std::to_string(cases[i].second) + "]";
    input += "]";
    const auto r = testsupport::run_python(
        "import json, sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import alarms\n"
        "print(json.dumps([alarms.fire_time(item, now) for item, now in json.load(sys.stdin)]))\n",
        {BRINDLE_SOURCE_DIR "/tools/standin"}, input);
    // Does not stop on failure; the caller's size check ends the test before the answers are used.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::optional<long long>> out;
    const velmora::json_t list = parse(r.out);
    // A JSON null means that the alarm does not fire. Numbers are read as long long because a
    // moment in 2024 is about 1.7 trillion milliseconds, too large for 32 bits.
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(list[i].isNull() ? std::nullopt
                                       : std::optional<long long>(list[i].asIntOr<long long>(0)));
    return out;
}

// Besides the ordinary rules, the list has the names in other letter cases, an interval next to
// "Never", and a weekly rule with no day chosen, where both sides have to agree on a default.
std::vector<std::string> rules() {
    return {
        "",  // no frequency sub-item
        rule("\"repeat\":\"Never\",\"repeatEvery\":5"),
        rule("\"repeat\":\"Daily\""),
        rule("\"repeat\":\"daily\",\"repeatEvery\":3"),
        rule("\"repeat\":\"Weekdays\",\"repeatEvery\":4"),
        rule("\"repeat\":\"Weekly\",\"repeatOnTu\":true"),
        rule("\"repeat\":\"Weekly\",\"repeatOnTu\":true,\"repeatEvery\":2"),
        rule("\"repeat\":\"Weekly\",\"repeatOnMo\":true,\"repeatOnTh\":true,\"repeatOnSu\":true"),
        rule("\"repeat\":\"Weekly\",\"repeatOnMo\":true,\"repeatOnTu\":true,\"repeatOnWe\":true,"
             "\"repeatOnTh\":true,\"repeatOnFr\":true"),
        rule("\"repeat\":\"WEEKLY\""),
        rule("\"repeat\":\"Monthly\",\"repeatDayOfMonth\":true"),
        rule("\"repeat\":\"Monthly\",\"repeatDayOfMonth\":true,\"repeatEvery\":5"),
        rule("\"repeat\":\"Monthly\",\"repeatDayOfWeek\":true"),
        rule("\"repeat\":\"Monthly\",\"repeatDayOfWeek\":true,\"repeatEvery\":2"),
        rule("\"repeat\":\"Yearly\""),
        rule("\"repeat\":\"Yearly\",\"repeatEvery\":3"),
        rule("\"repeat\":\"Hourly\""),
    };
}

// Dates around each zone's changes of 2024 (the gap and the repeated hour),
// month ends, a leap day and fifth weekdays of a month.
std::vector<long long> dates() {
    // With a daily rule, 9 March 2:30 leads to 10 March 2:30, which New York skips, and 2 November
    // 1:30 to an hour that occurs twice there. The dates of 30 March and 26 October do the same
    // for London. The added 500 ms and 59 s test parts smaller than a minute.
    return {
        local(2024, 3, 9, 2, 30),  local(2024, 3, 9, 1, 30),        local(2024, 3, 30, 1, 30),
        local(2024, 3, 30, 0, 45), local(2024, 11, 2, 1, 30),       local(2024, 10, 26, 1, 30),
        local(2024, 3, 5, 9, 0),   local(2024, 1, 31, 23, 59),      local(2024, 2, 29, 7, 15),
        local(2024, 5, 30, 18, 0), local(2024, 10, 29, 8, 0) + 500, local(1999, 12, 31, 23, 59) + 59 * 1000,
    };
}

TEST(AlarmTime, NextFireTimeIsTheStandInsInThreeZones) {
    // Distances from the item's date to the moment asked about, from an hour before it to over
    // four years after. Five minutes and one millisecond more stand side by side to show on which
    // side a cut-off there falls.
    const std::vector<long long> offsets = {-hour,          0,          2 * minute, 5 * minute,
                                            5 * minute + 1, 6 * minute, day,        day + 3 * hour,
                                            8 * day,        40 * day,   400 * day,  1500 * day};
    for (const char* tz : {"UTC", "America/New_York", "Europe/London"}) {
        SCOPED_TRACE(tz);
        // Must come before dates() and local(), which take no zone argument: the same calendar
        // fields mean another moment in each zone.
        zone_t zone(tz);
        std::vector<std::pair<velmora::json_t, long long>> cases;
        // Twelve dates, seventeen rules and twelve offsets make 2448 cases in each zone; the seven
        // added below bring them to 2455.
        for (long long date : dates())
            for (const std::string& frequency : rules())
                for (long long offset : offsets)
                    cases.emplace_back(item("Reminder", date, frequency, nullptr), date + offset);
        // The switch and the event type; no date.
        const long long date = local(2024, 3, 9, 2, 30);
        const std::string daily = rule("\"repeat\":\"Daily\"");
        for (const char* enabled : {"false", "true", "null", "0", "1"})
            cases.emplace_back(item("Reminder", date, daily, enabled), date + 2 * day);
        // Switched off like the first reminder above, but of the other type, so a rule that treats
        // the two types differently is covered.
        cases.emplace_back(item("Appointment", date, daily, "false"), date + 2 * day);
        cases.emplace_back(item("Reminder", 0, daily, nullptr), date);
        const auto expected = reference(cases);
        // Must stop the test on a mismatch, because the loops below use one index for both lists.
        ASSERT_EQ(expected.size(), cases.size());
        // The table reaches every answer: the date itself, a later
        // occurrence, and none.
        int moved = 0, none = 0;
        // Counts as moved an answer that lies after now less graceMs and is not the item's own
        // date, that is, a real later occurrence.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (!expected[i])
                ++none;
            else if (*expected[i] > cases[i].second - zuzedozav::alarmtime::graceMs &&
                     *expected[i] !=
                         zuzedozav::date_t::fromSubitem(cases[i].first["properties"]["date"]).value())
                ++moved;
        }
        // Lower limits, not exact counts: they fail if a change to the table or a broken reference
        // leaves one kind of answer nearly untested.
        EXPECT_GT(moved, 500);
        EXPECT_GT(none, 100);
        int differing = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto got = zuzedozav::alarmtime::nextFireTime(cases[i].first, cases[i].second);
            // Two missing answers compare equal. The counter rises only on a difference and goes
            // on past ten, so the output stays short while the total stays right.
            if (got != expected[i] && ++differing <= 10)
                ADD_FAILURE() << text(cases[i].first) << " at " << cases[i].second << ": "
                              << (got ? std::to_string(*got) : "none") << ", the stand-in "
                              << (expected[i] ? std::to_string(*expected[i]) : "none");
        }
        EXPECT_EQ(differing, 0);
    }
}

// Known answers, so that both rules cannot drift together: a weekly alarm
// keeps its wall-clock time across a change (one week is 167 hours then),
// the 31st falls back to a month's last day, the 29th of February to the
// 28th, and the fifth Thursday to the last one.
TEST(AlarmTime, WallClockTimesAcrossChanges) {
    zone_t zone("America/New_York");
    const long long tuesday = local(2024, 3, 5, 9, 0);
    const repeat_t weekly(frequency::weekly, 1, zuzedozav::repeat::day::tuesday);
    // New York goes to summer time on 10 March 2024, between the two Tuesdays. Nine o'clock on the
    // 12th is therefore 7 * 24 - 1 = 167 hours later. Asking from one millisecond after the date
    // rules out the date itself.
    EXPECT_EQ(zuzedozav::alarmtime::firstOccurrence(tuesday, weekly, tuesday + 1), tuesday + 7 * day - hour);
    // The lower bound is inclusive: asked from exactly its own date, the alarm answers with that
    // date.
    EXPECT_EQ(zuzedozav::alarmtime::firstOccurrence(tuesday, weekly, tuesday), tuesday);
    // A default repeat_t does not repeat, so nothing is left once the date has passed.
    EXPECT_EQ(zuzedozav::alarmtime::firstOccurrence(tuesday, repeat_t(), tuesday + 1), std::nullopt);
    // February 2024 has 29 days, so the occurrence after 31 January is the 29th and February is
    // not skipped.
    const long long end = local(2024, 1, 31, 8, 0);
    EXPECT_EQ(
        zuzedozav::alarmtime::firstOccurrence(end, repeat_t(frequency::monthlyDayOfMonth, 1, 0), end + 1),
        local(2024, 2, 29, 8, 0));
    // 2025 is no leap year; the yearly alarm moves back to 28 February, not on to 1 March.
    const long long leap = local(2024, 2, 29, 8, 0);
    EXPECT_EQ(zuzedozav::alarmtime::firstOccurrence(leap, repeat_t(frequency::yearly, 1, 0), leap + 1),
              local(2025, 2, 28, 8, 0));
    // 30 May 2024 is the fifth Thursday of its month. June has only four, the 6th, 13th, 20th and
    // 27th, so the last one is expected.
    const long long fifth = local(2024, 5, 30, 8, 0);
    EXPECT_EQ(
        zuzedozav::alarmtime::firstOccurrence(fifth, repeat_t(frequency::monthlyDayOfWeek, 1, 0), fifth + 1),
        local(2024, 6, 27, 8, 0));
    // Calendars beyond four-digit years give no time rather than a wrong one.
    EXPECT_EQ(zuzedozav::alarmtime::firstOccurrence(tuesday, repeat_t(frequency::yearly, 4000000000u, 0),
                                                    tuesday + 1),
              std::nullopt);
}

}  // namespace
