// A data change of a few rows, which the list applies to its sorted rows
// and their layout where it can: it leaves the rows, labels, places, focus
// and row controls as a whole read of the same data does, in each order,
// for rows coming, going, renamed across the order and changed outside the
// list, and with a filter shown.
#include <functional>
#include <sstream>

#include "fixture.h"
#include "gui/activeicon.h"
#include "gui/contentlist/controlribbon.h"
#include "gui/filter.h"
#include "gui/quicksearch.h"
#include "utility/database.h"
#include "velmora/u16string.h"

namespace {

using namespace contentlisttest;
using gui::contentlistwindow_t;
using testsupport::pump;

constexpr long long cDay = 86400000;

// What the list shows, as text: each row's title (labels in brackets), item,
// place, index and height, with its ribbon's index and place when it has
// one; the virtual height and the focused item.
std::string layout(const contentlistwindow_t* list)
{
    std::ostringstream out;
    for (const auto& row : list->visibleRows()) {
        out << (row.isLabel() ? "[" + row.summary.title.string() + "]" : row.summary.title.string()) << " "
            << (row.isLabel() ? std::string() : row.uuid.value().substr(0, 8)) << " y=" << row.pos.y
            << " i=" << (row.isLabel() ? -1 : row.index) << " h=" << row.height << "\n";
    }
    out << "height " << list->virtualHeight() << " focus ";
    if (list->focusIndex() >= 0)
        out << list->visibleRows()[static_cast<std::size_t>(list->focusIndex())].uuid.value();
    return out.str();
}

// Every row's controls stand with it and carry its index.
void controlsInPlace(const contentlistwindow_t* list, const std::string& name)
{
    for (const auto& row : list->visibleRows()) {
        if (!row.ribbon)
            continue;
        EXPECT_EQ(row.ribbon->getIndex(), row.index) << name << ": " << row.summary.title.string();
        const int top = list->adjustForScrolling(row.pos).y;
        EXPECT_EQ(row.ribbon->GetPosition().y, top + row.height - gui::contentlistwindow::cRibbonHeight - 1)
            << name << ": " << row.summary.title.string();
        if (row.icon) {
            EXPECT_EQ(row.icon->GetPosition().y, top + 1) << name << ": " << row.summary.title.string();
        }
    }
}

struct change_t {
    const char* name;
    gui::sortby::type_t sort;
    const char* filter;   // quick-search text, or empty
    unsigned focus;       // the item focused before the change, 0 for none
    std::function<void(long long now)> write;
};

class GuiContentListChanges : public list_test {
protected:
    void SetUp() override
    {
        list_test::SetUp();
        now = static_cast<long long>(std::time(nullptr)) * 1000;
        static const char* words[] = {"Apple", "banana", "Cherry", "date", "Elder", "fig", "Grape", "kiwi", "Lemon",
                                      "mango", "Olive", "pear", "Quince", "rye", "Sage", "thyme"};
        for (unsigned n = 1; n <= 40; ++n)
            add({n, n % 3 ? "Note" : "Task", std::string(words[n % 16]) + " " + std::to_string(n),
                 now - static_cast<long long>(n) * 7 * cDay, true, {n % 2 ? "odd" : "even"}});
    }
    long long now = 0;
};

void rename(unsigned n, const std::string& title)
{
    zuzedozav::block_t item(zuzedozav::uuid_t(uuidText(n)), zuzedozav::override::server);
    item.name(velmora::u8string(title));
    ASSERT_TRUE(db->addOrUpdate(item, zuzedozav::override::server));
}

TEST_F(GuiContentListChanges, AChangeOfAFewRowsLeavesWhatAWholeReadGives)
{
    const auto moveOut = [](unsigned n, long long now) {
        list_test::add({n, "Note", "moved out " + std::to_string(n), now - 3 * cDay, false});
    };
    const std::vector<change_t> cases = {
        {"rename in place", gui::sortby::title, "", 5, [](long long) { rename(5, "fig 5b"); }},
        {"rename across the order", gui::sortby::title, "", 5, [](long long) { rename(5, "Zebra"); }},
        {"rename to the top", gui::sortby::title, "", 0, [](long long) { rename(30, "Aardvark"); }},
        {"the focused row renamed away", gui::sortby::title, "", 12, [](long long) { rename(12, "apple 12"); }},
        {"a new row", gui::sortby::title, "", 3,
         [](long long now) { list_test::add({200, "Task", "Mango new", now - cDay}); }},
        {"a new row at the end", gui::sortby::title, "", 0,
         [](long long now) { list_test::add({201, "Note", "zzz", now - cDay}); }},
        {"the focused row goes", gui::sortby::title, "", 7, [&](long long now) { moveOut(7, now); }},
        {"the first row goes", gui::sortby::title, "", 0, [&](long long now) { moveOut(16, now); }},
        {"a group emptied", gui::sortby::title, "", 0,
         [](long long) {
             // "Quince 14" alone under Q: its label goes with it.
             rename(14, "Apricot");
         }},
        {"a row outside the list", gui::sortby::title, "", 4,
         [](long long now) { list_test::add({300, "Note", "Elsewhere", now - cDay, false}); }},
        {"three at once", gui::sortby::title, "", 9,
         [&](long long now) {
             rename(2, "Young");
             moveOut(3, now);
             list_test::add({202, "Note", "Honey", now - 2 * cDay});
         }},
        {"created order, a new row", gui::sortby::created, "", 10,
         [](long long now) { list_test::add({203, "Note", "today", now}); }},
        {"created order, a row goes", gui::sortby::created, "", 10, [&](long long now) { moveOut(20, now); }},
        {"tag order, a rename", gui::sortby::tag, "", 0, [](long long) { rename(8, "Banana 8"); }},
        {"filtered, a row leaves the filter", gui::sortby::title, "an", 0, [](long long) { rename(1, "plum"); }},
        {"filtered, a row joins the filter", gui::sortby::title, "an", 0, [](long long) { rename(13, "Orange"); }},
        {"filtered, a row outside the filter changes", gui::sortby::title, "an", 0,
         [](long long) { rename(6, "Grape 6b"); }},
    };
    for (const change_t& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* holder = makeList();
        auto* list = holder->list();
        holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
        list->setSorting(c.sort);
        if (*c.filter) {
            list->quickSearch()->content(velmora::u32string(c.filter), false);
            pump();
        }
        if (c.focus)
            list->setFocusItem(zuzedozav::uuid_t(uuidText(c.focus)), false);
        list->Refresh();
        list->Update();
        pump();
        c.write(now);
        const auto partial = list->partialReads();
        list->collectData(true);
        pump();
        const std::string applied = layout(list);
        // A row leaving the notebook's table is not told apart: all are read.
        if (!*c.filter && std::string(c.name).find("goes") == std::string::npos) {
            EXPECT_EQ(list->partialReads(), partial + 1);
        }
        controlsInPlace(list, c.name);
        // The same data read whole.
        db->sql()->journal_changes(16384);
        list->collectData(true);
        pump();
        EXPECT_EQ(applied, layout(list));
        // Painted and arranged after it, the controls still stand right.
        list->Refresh();
        list->Update();
        pump();
        controlsInPlace(list, c.name);
    }
}

// Typing on and back, the shown rows are those of the text as a first
// search over every row gives them, also after a change to the rows.
TEST_F(GuiContentListChanges, QuickSearchShowsWhatItsTextMatchesTypedOnOrBack)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    const auto expected = [&](const std::string& text) {
        std::vector<std::string> out;
        for (const auto& row : list->items())
            if (gui::containsAsciiNoCase(row.summary.title.string(), text))
                out.push_back(row.summary.title.string());
        return out;
    };
    const auto matched = [&] {
        std::vector<std::string> out;
        for (const auto& row : list->visibleRows())
            if (!row.isLabel() && !row.uuid.isEllipses())
                out.push_back(row.summary.title.string());
        return out;
    };
    const char* steps[] = {"a", "an", "ANA", "an", "a", "x", "", "an", "=rename", "an", "a", "an", "e 1", "E"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (std::string(step) == "=rename") {
            // "Lemon 8" gains "an"; "banana 1" loses it.
            rename(8, "Lemon and 8");
            rename(1, "plum 1");
            list->collectData(true);
            pump();
            continue;
        }
        list->quickSearch()->content(velmora::u32string(step), false);
        pump();
        EXPECT_EQ(matched(), expected(step));
        const bool all = matched().size() == list->items().size();
        EXPECT_EQ(list->visibleRows().back().uuid.isEllipses(), !all);
    }
}

}  // namespace
