/*
 * Pins down which commands each focus kind permits and how a change of the current kind is
 * announced. The first two tests call allows with a kind and compare the flags it returns, so they
 * need no window. The others drive set, disable and enable, which act on one state shared by the
 * whole process, and count the messages that recorder windows received. Messages arrive only
 * through the event loop, so each count is read after a pump.
 */
#include "gui/focusitem.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "guisupport.h"
#include "recorder.h"

namespace {

using focusitem::itemtype_t;

// The notebook flags, then the item flags, each in declaration order, as
// one string of 0 and 1.
std::string _bits(const focusitem::allows_t& a)
{
    const auto& n = a.notebook;
    const auto& i = a.item;
    // This order has to match the digits in the table below. A flag added to allows_t stays
    // unchecked until it is added both here and to each row.
    const bool all[] = {n.settings, n.newNotebook, n.deleteNotebook, n.tagsToNotebook, n.notebookToTags,
                        n.importFromTags, n.archive, n.restore,
                        i.newItem, i.view, i.edit, i.remove, i.shred, i.toggleComplete, i.flag,
                        i.notebooks, i.tags, i.attachments};
    std::string s;
    // Index 8 is the first item flag, so the space falls after the eight notebook flags: home
    // gives "01010001 1000000000".
    for (size_t k = 0; k < std::size(all); ++k)
        s += (k == 8 ? " " : "") + std::string(all[k] ? "1" : "0");
    return s;
}

TEST(FocusItem, AllowsTableForEveryKind)
{
    //                     notebook  items
    const char* const table[] = {
        "00000000 0000000000",  // 0 nothing
        "01010001 1000000000",  // 1 home
        "11111111 1000000000",  // 2 notebook tile
        "01010001 1000000000",  // 3 special tile
        "00000000 1000000000",  // 4 no item
        "00000000 1111101111",  // 5 notebook item
        "00000000 1111111111",  // 6 notebook task
        "00000000 1110101111",  // 7 special item
        "00000000 1110111111",  // 8 special task
    };
    // The kind's numeric value is the row index, so the rows must keep the order of the
    // enumerators.
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(_bits(focusitem::allows(static_cast<itemtype_t>(t))), table[t]) << "kind " << t;
    EXPECT_EQ(_bits(focusitem::allows_t()), table[0]) << "a fresh allows_t allows nothing";
}

TEST(FocusItem, KindsOutsideTheTableThrow)
{
    // 9 is the first value past the last row, and -1 covers the lower end.
    for (int t : {9, -1, 1000}) {
        try {
            focusitem::allows(static_cast<itemtype_t>(t));
            ADD_FAILURE() << "no throw for " << t;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "focusitem::allows is missing a type") << t;
        }
    }
}

class GuiFocusItem : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        // The pump handles whatever enable and clear posted before a test creates its recorders,
        // so their counts start at zero.
        testsupport::gui_test::SetUp();
        focusitem::enable(true);
        focusitem::clear();
        testsupport::pump();
    }
    void TearDown() override
    {
        // A test may end with a kind still set, and that state would outlive the fixture.
        focusitem::enable(true);
        focusitem::clear();
        testsupport::gui_test::TearDown();
    }
    static long _count(const guitest::recorder_t* w, int id) { return std::count(w->ids.begin(), w->ids.end(), id); }
};

TEST_F(GuiFocusItem, EachChangeReachesEveryTopLevelWindowOnce)
{
    auto* main = new guitest::recorder_t(nullptr, "main");
    auto* item = new guitest::recorder_t(nullptr, "item");

    focusitem::set(focusitem::notebookItem);
    focusitem::set(focusitem::notebookItem);  // same kind: no message
    testsupport::pump();
    EXPECT_EQ(_count(main, 8), 1);
    EXPECT_EQ(_count(item, 8), 1);
    EXPECT_FALSE(focusitem::allows().item.toggleComplete);

    // Rows 5 and 6 of the table differ only in toggleComplete, the flag checked before and after
    // this change.
    focusitem::set(focusitem::notebookTask);
    testsupport::pump();
    EXPECT_EQ(_count(main, 8), 2);
    EXPECT_EQ(focusitem::get(), focusitem::notebookTask);
    EXPECT_TRUE(focusitem::allows().item.toggleComplete);
}

TEST_F(GuiFocusItem, ABadKindKeepsThePreviousState)
{
    auto* main = new guitest::recorder_t;
    focusitem::set(focusitem::notebookTile);
    testsupport::pump();
    const std::string before = _bits(focusitem::allows());
    // The throw has to come before the kind, the flags or a message is touched; the checks below
    // cover all three.
    EXPECT_THROW(focusitem::set(static_cast<itemtype_t>(9)), std::logic_error);
    EXPECT_THROW(focusitem::set(static_cast<itemtype_t>(-1)), std::logic_error);
    testsupport::pump();
    EXPECT_EQ(focusitem::get(), focusitem::notebookTile);
    EXPECT_EQ(_bits(focusitem::allows()), before);
    EXPECT_EQ(_count(main, 8), 1) << "nothing announced for the rejected kinds";
}

TEST_F(GuiFocusItem, DisableResetsToNothingAndEnableAnnouncesAgain)
{
    auto* main = new guitest::recorder_t;
    // No pump runs until all the calls are made, so the count of 3 also shows that queued messages
    // are not merged.
    focusitem::set(focusitem::specialTask);
    focusitem::disable();
    EXPECT_EQ(focusitem::get(), focusitem::nothing);
    EXPECT_FALSE(focusitem::allows().item.newItem);
    focusitem::disable();  // already off: nothing
    focusitem::enable(true);
    testsupport::pump();
    EXPECT_EQ(_count(main, 8), 3) << "set, disable, enable";
    focusitem::set(focusitem::home);  // the switch does not gate set
    EXPECT_TRUE(focusitem::allows().notebook.newNotebook);
}

}  // namespace
