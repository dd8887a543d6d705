// The program-wide signals: the edit-window combiner and firing order.
#include <gtest/gtest.h>

#include <vector>

#include "globals.h"
#include "signals.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/uuid.h"

namespace coretest {
namespace {

// Connects slots to the program-wide findEditWindow signal and records which are asked, then
// checks the starting values of the shared objects and the alpha flag. Both tests work on
// process-wide state, so each leaves it as it found it.
TEST(Globals, FindEditWindowAsksInConnectionOrderAndStopsAtTheFirstWindow) {
    zuzedozav::uuid_t item("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(findEditWindow(item), nullptr);  // nothing connected

    // The made-up addresses are only compared, never dereferenced.
    wxWindow* second = reinterpret_cast<wxWindow*>(0x2000);
    std::vector<int> asked;
    // The scoped connections disconnect at the end of the test, before the locals these lambdas
    // refer to are gone.
    boost::signals2::scoped_connection c1 = findEditWindow.connect([&](const zuzedozav::uuid_t&) -> wxWindow* {
        asked.push_back(1);
        return nullptr;
    });
    boost::signals2::scoped_connection c2 = findEditWindow.connect([&](const zuzedozav::uuid_t& id) -> wxWindow* {
        asked.push_back(2);
        return id == item ? second : nullptr;
    });
    // This slot would return a window, so its absence from asked proves that the search ended at
    // the second.
    boost::signals2::scoped_connection c3 = findEditWindow.connect([&](const zuzedozav::uuid_t&) -> wxWindow* {
        asked.push_back(3);
        return reinterpret_cast<wxWindow*>(0x3000);
    });
    EXPECT_EQ(findEditWindow(item), second);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));

    c3.disconnect();
    asked.clear();
    // With no match both remaining slots are asked and the result is null.
    EXPECT_EQ(findEditWindow(zuzedozav::uuid_t("other")), nullptr);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
}

TEST(Globals, ObjectsStartEmptyAndAlphaIsOff) {
    EXPECT_FALSE(db);
    EXPECT_FALSE(cfg);
    EXPECT_FALSE(svc);
    EXPECT_FALSE(svcsync);
    EXPECT_FALSE(iconres);
    EXPECT_FALSE(useAlpha());
    useAlpha(true);
    EXPECT_TRUE(useAlpha());
    useAlpha(false);
}

}  // namespace
}  // namespace coretest
