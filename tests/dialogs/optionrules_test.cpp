// The options pages' window-free rules at their boundaries.
#include "dialogs/optionrules.h"

#include <gtest/gtest.h>

namespace dialogstest {
namespace {

using namespace optionrules;

// Stored values are minutes and the result of storedSeconds is seconds: 5819 shows as 96 hours 59
// minutes and goes back as 5819 * 60 = 349140. A nonzero value under ten, even a negative one,
// comes out as ten minutes, while 0 alone means unscheduled and still shows two hours.
TEST(OptionRules, IntervalsShownAndStored)
{
    struct case_t {
        int stored;
        bool scheduled;
        int hours, minutes;
        long long seconds;  // stored back by OK
    } const cases[] = {
        {0, false, 2, 0, 0},      {9, true, 0, 10, 600},    {-5, true, 0, 10, 600},  {10, true, 0, 10, 600},
        {90, true, 1, 30, 5400},  {120, true, 2, 0, 7200},  {5819, true, 96, 59, 349140},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.stored);
        const interval_t shown = shownInterval(c.stored);
        EXPECT_EQ(shown.scheduled, c.scheduled);
        EXPECT_EQ(shown.hours, c.hours);
        EXPECT_EQ(shown.minutes, c.minutes);
        EXPECT_EQ(storedSeconds(shown), c.seconds);
    }
    // Three minutes with no hours rise to the ten-minute floor, and an unscheduled interval stores
    // 0 whatever its hours and minutes hold.
    EXPECT_EQ(storedSeconds({true, 0, 3}), 600);
    EXPECT_EQ(storedSeconds({false, 5, 5}), 0);
    EXPECT_EQ(minutesFloor(0), 10);
    EXPECT_EQ(minutesFloor(1), 0);
}

// No value means no log file, an empty string means the desktop, so "other" with an empty path
// turns into the desktop.
TEST(OptionRules, LogPlaces)
{
    EXPECT_FALSE(storedLogTo(logplace_t::none, velmora::u8string("/x")));
    EXPECT_EQ(*storedLogTo(logplace_t::desktop, velmora::u8string("/x")), velmora::u8string());
    EXPECT_EQ(*storedLogTo(logplace_t::other, velmora::u8string()), velmora::u8string());
    EXPECT_EQ(*storedLogTo(logplace_t::other, velmora::u8string("/x")), velmora::u8string("/x"));
    EXPECT_EQ(shownLogPlace(boost::none), logplace_t::none);
    EXPECT_EQ(shownLogPlace(velmora::u8string()), logplace_t::desktop);
    EXPECT_EQ(shownLogPlace(velmora::u8string("/x")), logplace_t::other);
}

}  // namespace
}  // namespace dialogstest
