// The picker's calendar rules against independent peers: python3's calendar
// for 1583 to 2400, ncal's Julian calendar for earlier years and its Italian
// reform for October 1582; the day correction against a python3 model.
#include "gui/daterules.h"

#include <array>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport.h"

namespace {

using namespace gui::detail;

// Python prints a line for each year with the year, a 0 or 1 for leap, and twelve month lengths,
// and the loop reads them back in that order. For 2024 the line starts "2024 1 31 29 31".
TEST(DateRules, EveryDayOf1583To2400AgreesWithPython)
{
    const auto python = testsupport::run_python(R"(
import calendar
for y in range(1583, 2401):
    print(y, int(calendar.isleap(y)), *[calendar.monthrange(y, m)[1] for m in range(1, 13)])
)");
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream lines(python.out);
    int checked = 0;
    // The loop ends when the output does, so a short output would simply check fewer years; the
    // count after the loop catches that.
    for (int year, leap; lines >> year >> leap; ++checked) {
        EXPECT_EQ(isLeapYear(year), leap == 1) << year;
        for (int month = 1; month <= 12; ++month) {
            int days;
            lines >> days;
            ASSERT_EQ(highestValidDay(year, month), days) << year << "-" << month;
            // Days 0 and 32 lie outside even the longest month, so both edges of the valid range
            // are tried for each month.
            for (int day = 0; day <= 32; ++day)
                ASSERT_EQ(isValidGregorianDate(year, month, day), day >= 1 && day <= days) << year << "-" << month << "-" << day;
        }
    }
    // Both end years count, which makes 818 lines.
    EXPECT_EQ(checked, 2400 - 1583 + 1);
}

// The days that ncal shows for one month.
std::set<int> _ncalDays(const std::vector<std::string>& options, int month, int year)
{
    // The options come before the month and year, as in "ncal -J 2 1500".
    std::vector<std::string> argv = {"ncal"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(std::to_string(month));
    argv.push_back(std::to_string(year));
    const auto ncal = testsupport::run_process(argv);
    // A fatal ASSERT needs a function that returns void, so this only records the failure; the
    // caller stops on an empty set.
    EXPECT_EQ(ncal.exit_code, 0) << ncal.err;
    std::istringstream lines(ncal.out);
    std::string line;
    std::getline(lines, line);  // the title
    std::set<int> days;
    while (std::getline(lines, line)) {
        // A row starts with a two-letter weekday name, which is cut off so that only day numbers
        // are left to read. A shorter row gives no days.
        std::istringstream words(line.size() > 2 ? line.substr(2) : "");
        for (int day; words >> day;)
            days.insert(day);
    }
    return days;
}

TEST(DateRules, JulianYearsAndTheReformAgreeWithNcal)
{
    // The century years matter most here: 100, 200 or 1500 are leap years in the Julian calendar,
    // though the Gregorian rule would refuse them.
    for (int year : {4, 8, 100, 200, 300, 400, 500, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1579, 1580, 1581, 1582}) {
        for (int month = 1; month <= 12; ++month) {
            const std::set<int> days = _ncalDays({"-J"}, month, year);
            // Taking the last element of an empty set is undefined, so the test must stop here.
            ASSERT_FALSE(days.empty());
            // With -J ncal knows no reform, so this month is compared separately below.
            if (year == 1582 && month == 10)
                continue;
            // The set is ordered, so its last element is the highest day.
            EXPECT_EQ(highestValidDay(year, month), *days.rbegin()) << year << "-" << month;
            if (month == 2) {
                EXPECT_EQ(isLeapYear(year), *days.rbegin() == 29) << year;
            }
        }
    }
    // With Italy's switch the month jumps from the 4th to the 15th, so days 5 to 14 are missing
    // from the set and must be refused.
    const std::set<int> october = _ncalDays({"-s", "IT"}, 10, 1582);
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(isValidGregorianDate(1582, 10, day), october.count(day) == 1) << "October " << day;
    // There is no year 0. The two lines after it show the century rule on either side of the
    // reform.
    EXPECT_FALSE(isValidGregorianDate(0, 1, 1));
    EXPECT_TRUE(isValidGregorianDate(1500, 2, 29));
    EXPECT_FALSE(isValidGregorianDate(1900, 2, 29));
}

// With up set, an invalid date gets day 1; otherwise the day is lowered until it is valid or 28.
// For 31 February 2021 that is 1 or 28. A lost day such as 10 October 1582 stays 10 when not going
// up, since it is not above 28.
TEST(DateRules, DayCorrectionAgreesWithAPythonModel)
{
    const unsigned seed = std::random_device{}();
    // The seed is new on each run, so a failure message must carry it for the run to be repeated.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Both ends are included, so months and days also fall outside their valid ranges, and the
    // years lie on both sides of the reform.
    std::uniform_int_distribution<> year(1575, 2410), month(-1, 13), day(-1, 33), up(0, 1);
    std::ostringstream input;
    std::vector<std::array<int, 4>> cases;
    for (int n = 0; n < 5000; ++n) {
        cases.push_back({year(rng), month(rng), day(rng), up(rng)});
        input << cases.back()[0] << ' ' << cases.back()[1] << ' ' << cases.back()[2] << ' ' << cases.back()[3] << '\n';
    }
    // Julian leap years before 1583, the lost days of October 1582.
    const auto python = testsupport::run_python(R"(
import sys
def leap(y): return y % 4 == 0 and (y < 1583 or y % 100 != 0 or y % 400 == 0)
def days(y, m): return (29 if leap(y) else 28) if m == 2 else [31,0,31,30,31,30,31,31,30,31,30,31][m-1]
def valid(y, m, d):
    if y == 0 or not 1 <= m <= 12 or not 1 <= d <= days(y, m): return False
    return not (y == 1582 and m == 10 and 5 <= d <= 14)
for line in sys.stdin.read().splitlines():
    y, m, d, up = map(int, line.split())
    if up and not valid(y, m, d): d = 1
    else:
        while not valid(y, m, d) and d > 28: d -= 1
    print(d)
)", {}, input.str());
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream lines(python.out);
    for (const auto& c : cases) {
        int expected = 0;
        // Stops at the first missing line, rather than reporting a false difference for each case
        // left.
        ASSERT_TRUE(lines >> expected);
        EXPECT_EQ(correctedDay(c[0], c[1], c[2], c[3] == 1), expected) << c[0] << "-" << c[1] << "-" << c[2] << " up " << c[3];
    }
}

TEST(DateRulesDeathTest, MonthOutOfRangeStopsTheProgram)
{
    // The call runs in a child process, which must die with this condition in its error output;
    // the test program itself goes on.
    EXPECT_DEATH(highestValidDay(2020, 13), "month >= 1 && month <= 12");
}

}  // namespace
