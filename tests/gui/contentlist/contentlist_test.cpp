// The content list on a real storage.sqlite: what it lists in each view,
// order and filter, how rebuilds coalesce, the keys and the mouse, the item
// commands and the debugging text; a row shredded from its ribbon at the end
// of a scrolled list, and a ribbon's click, under the real pointer.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <glib.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gui/debuginfo.h"
#include "fixture.h"
#include "gui/activeicon.h"
#include "gui/contentlist/controlribbon.h"
#include "gui/quicksearch.h"
#include "keys.h"
#include "screenshot.h"
#include "gui/prompt.h"
#include "signals.h"

namespace {

using namespace contentlisttest;
using gui::contentlistwindow_t;
using testsupport::pump;

class GuiContentList : public list_test {
protected:
    void SetUp() override
    {
        list_test::SetUp();
        add({1, "Note", "Apple pie", 1600000000000});
        add({2, "Task", "Buy milk", 1600000100000});
        add({3, "Note", "carrots", 1600000200000, true, {"food"}});
        add({4, "Task", "Done thing", 1600000300000, true, {}, true});
        add({5, "Note", "Elsewhere", 1600000400000, false});
    }
    // Pumps until the list has painted its rows' controls.
    static void painted(contentlistwindow_t* list)
    {
        list->Refresh();
        list->Update();
        pump();
    }
    int changeRecords() const
    {
        const auto r = testsupport::run_python(
            "import sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\nprint(c.execute('select count(*) from changequeue').fetchone()[0])\n",
            {storage()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return std::stoi(r.out);
    }
};

TEST_F(GuiContentList, ListsEachOrderWithItsLabels)
{
    auto* holder = makeList();
    auto* list = holder->list();
    const zuzedozav::uuid_t notebook(notebookId);
    ASSERT_TRUE(holder->setNotebook(notebook, allTypes));
    // No stored order: Date Created, and the choice shows it.
    EXPECT_EQ(list->sorting(), gui::sortby::created);
    EXPECT_EQ(holder->sortChoice()->GetSelection(), 0);
    EXPECT_EQ(list->items().size(), 4u);
    for (int order = 0; order < 6; ++order) {
        holder->changeSortSelection(static_cast<gui::sortby::type_t>(order));
        list->setSorting(static_cast<gui::sortby::type_t>(order));
        pump();
        const auto& items = list->items();
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), gui::sortby::sortFunctions[order])) << order;
        ASSERT_FALSE(list->visibleRows().empty());
        // An undated first row of the Due Date order gets no label.
        if (order != gui::sortby::due) {
            EXPECT_TRUE(list->visibleRows().front().isLabel()) << order;
        }
        int y = 0, itemRows = 0;
        for (std::size_t i = 0; i < list->visibleRows().size(); ++i) {
            const auto& row = list->visibleRows()[i];
            EXPECT_EQ(row.pos.y, y);
            y += row.height;
            if (!row.isLabel()) {
                EXPECT_EQ(row.index, static_cast<int>(i));
                ++itemRows;
            }
        }
        EXPECT_EQ(itemRows, 4);
        EXPECT_EQ(list->virtualHeight(), y);
        EXPECT_TRUE(guitest::screenshot(frame, "contentlist-order-" + std::to_string(order)).IsOk());
    }
    // Title order is code point by code point: capitals first.
    list->setSorting(gui::sortby::title);
    EXPECT_EQ(shown(list), (std::vector<std::string>{"[A]", "Apple pie", "[B]", "Buy milk", "[D]", "Done thing", "[C]",
                                                     "carrots"}));
    // The order is stored for the notebook; choosing it again does nothing.
    EXPECT_EQ(db->sortSetting(notebook), gui::sortby::title);
    const auto before = list->rebuilds();
    list->setSorting(gui::sortby::title);
    EXPECT_EQ(list->rebuilds(), before);
    // A new list of the notebook starts in the stored order.
    holder->setNotebook(notebook, allTypes);
    EXPECT_EQ(holder->sortChoice()->GetSelection(), static_cast<int>(gui::sortby::title));
}

TEST_F(GuiContentList, QuickSearchNarrowsAndClosesWithMore)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    list->SetFocus();
    pump();
    // A character is not consumed on key down: it opens the search.
    EXPECT_FALSE(guitest::typeKey(list, 'A'));
    pump();
    ASSERT_TRUE(list->quickSearch()->isActive());
    EXPECT_EQ(list->quickSearch()->content().string(), "A");
    // ASCII letters match without case; labels are computed over what shows.
    EXPECT_EQ(shown(list), (std::vector<std::string>{"[A]", "Apple pie", "[C]", "carrots", "[QuickSort]", "more..."}));
    EXPECT_TRUE(list->visibleRows().back().uuid.isEllipses());
    EXPECT_TRUE(guitest::screenshot(frame, "contentlist-filtered").IsOk());
    // Down from the last shown item reaches "more..."; Return there empties the search.
    list->SetFocus();
    pump();
    list->setFocusItem(3, false);
    guitest::typeKey(list, WXK_DOWN);
    EXPECT_EQ(list->focusIndex(), 5);
    guitest::typeKey(list, WXK_RETURN);
    pump();
    EXPECT_TRUE(list->quickSearch()->empty());
    EXPECT_EQ(shown(list).size(), 8u);

    // A filter that matches nothing: the label and "more..." alone, and the
    // layout reports the miss.
    guitest::typeKey(list, 'Q');
    guitest::typeText(list->quickSearch(), "zq");
    pump();
    EXPECT_EQ(shown(list), (std::vector<std::string>{"[QuickSort]", "more..."}));
    EXPECT_FALSE(list->recordVisibleLines(true));
    EXPECT_EQ(list->focusIndex(), 1);
}

TEST_F(GuiContentList, ViewsOfNotebookAllUnfiledTypeAndTag)
{
    auto* holder = makeList();
    auto* list = holder->list();
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& row : list->items())
            out.push_back(row.summary.title.string());
        std::sort(out.begin(), out.end());
        return out;
    };
    holder->setNotebook(zuzedozav::uuid_t::all(), allTypes);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Apple pie", "Buy milk", "Done thing", "Elsewhere", "carrots"}));
    EXPECT_TRUE(list->showingAllNotebooks());
    holder->setNotebook(zuzedozav::uuid_t::unfiled(), allTypes);
    EXPECT_TRUE(list->showingUnfiled());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Elsewhere"}));
    holder->setNotebook(zuzedozav::uuid_t(notebookId), zuzedozav::type::task);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Buy milk", "Done thing"}));
    holder->setView(velmora::u8string("food"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"carrots"}));
    EXPECT_EQ(list->viewType(), allTypes);
    // An empty tag is the view of all types.
    holder->setView(velmora::u8string());
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_TRUE(list->tag().empty());
    // An empty view: no rows, no focus.
    holder->setView(static_cast<zuzedozav::type::type_t>(zuzedozav::type::foto));
    EXPECT_TRUE(list->visibleRows().empty());
    EXPECT_EQ(list->focusIndex(), allTypes);
    EXPECT_EQ(list->virtualHeight(), 0);
}

TEST_F(GuiContentList, RebuildsCoalesceAndFollowTheData)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    // Opening the notebook again leaves one subscription.
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    const auto start = list->rebuilds();
    for (int i = 0; i < 200; ++i)
        dataChanged();
    pump();
    EXPECT_EQ(list->rebuilds(), start + 1);

    // A burst from another thread, with items stored meanwhile.
    std::thread burst([] {
        for (unsigned i = 0; i < 300; ++i) {
            add({100 + i, "Note", "bulk " + std::to_string(i), 1600001000000 + i});
            dataChanged();
        }
    });
    const bool all = testsupport::pumpUntil([&] { return list->items().size() == 304u; });
    burst.join();
    ASSERT_TRUE(all || testsupport::pumpUntil([&] { return list->items().size() == 304u; }));
    pump();
    EXPECT_LE(list->rebuilds(), start + 1 + 300);
    const auto settled = list->rebuilds();
    pump();
    EXPECT_EQ(list->rebuilds(), settled);

    // The focused item keeps the focus through a rebuild.
    list->setSorting(gui::sortby::title);
    list->setFocusItem(zuzedozav::uuid_t(uuidText(3)), false);
    dataChanged();
    pump();
    ASSERT_GE(list->focusIndex(), 0);
    EXPECT_EQ(list->visibleRows()[list->focusIndex()].uuid.value(), uuidText(3));

    // Cleared: no more rebuilds.
    list->clearNotebook();
    const auto cleared = list->rebuilds();
    dataChanged();
    pump();
    EXPECT_EQ(list->rebuilds(), cleared);
    EXPECT_TRUE(list->visibleRows().empty());
}

TEST_F(GuiContentList, DeletedNotebookSendsHome)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    int home = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++home; }, menuid::viewHome);
    db->erase(zuzedozav::uuid_t(notebookId), zuzedozav::override::local);
    dataChanged();
    pump();
    pump();
    EXPECT_EQ(home, 1);
    (void)list;
}

struct keycase_t {
    const char* name;
    int key;
    int from;      // focused row before, -1 none
    int expected;  // focused row after
};

TEST_F(GuiContentList, KeysMoveTheFocus)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    list->SetFocus();
    pump();
    // [A] Apple pie [B] Buy milk [D] Done thing [C] carrots: items at 1, 3, 5, 7.
    const keycase_t cases[] = {
        {"home", WXK_HOME, 5, 1},     {"end", WXK_END, 1, 7},         {"down skips label", WXK_DOWN, 1, 3},
        {"up skips label", WXK_UP, 5, 3}, {"up at top", WXK_UP, 1, 1}, {"down at bottom", WXK_DOWN, 7, 7},
        {"home from none", WXK_HOME, -1, 1}, {"end from none", WXK_END, -1, 7},
        {"page down from none", WXK_PAGEDOWN, -1, 7}, {"page up", WXK_PAGEUP, 7, 3},
        {"page down", WXK_PAGEDOWN, 1, 3}, {"page up to the top", WXK_PAGEUP, 3, 1},
    };
    // Rows 72 high under labels 0.75 of a line: one page of 150 pixels
    // moves one item.
    frame->SetClientSize(wxSize(640, 150 + list->GetPosition().y));
    frame->Layout();
    pump();
    ASSERT_EQ(list->GetClientSize().GetHeight(), 150);
    for (const auto& c : cases) {
        list->setFocusItem(c.from, false);
        EXPECT_TRUE(guitest::typeKey(list, c.key)) << c.name;
        EXPECT_EQ(list->focusIndex(), c.expected) << c.name;
    }
    // Escape with no search text goes home.
    int home = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++home; }, menuid::viewHome);
    guitest::typeKey(list, WXK_ESCAPE);
    pump();
    EXPECT_EQ(home, 1);
    // Cursor and function keys never start a search.
    guitest::typeKey(list, WXK_F5);
    EXPECT_FALSE(list->quickSearch()->isActive());

    // No rows: page keys do nothing.
    holder->setView(static_cast<zuzedozav::type::type_t>(zuzedozav::type::foto));
    guitest::typeKey(list, WXK_PAGEDOWN);
    EXPECT_EQ(list->focusIndex(), allTypes);
}

TEST_F(GuiContentList, FocusStartsOnTheFirstItemOfAnUndatedDueList)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::due);
    list->resetFocusItem();
    ASSERT_GE(list->focusIndex(), 0);
    const int first = static_cast<int>(std::find_if(list->visibleRows().begin(), list->visibleRows().end(),
                                                    [](const auto& r) { return !r.isLabel(); }) -
                                       list->visibleRows().begin());
    EXPECT_EQ(list->focusIndex(), first);
}

TEST_F(GuiContentList, MouseFocusesAndTheTaskBoxToggles)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    list->SetFocus();
    painted(list);
    const auto& rows = list->visibleRows();
    // A click on an item row focuses it; on a label nothing changes.
    testsupport::sendMouse(list, wxEVT_LEFT_DOWN, list->adjustForScrolling(rows[3].pos + wxPoint(200, 5)));
    EXPECT_EQ(list->focusIndex(), 3);
    testsupport::sendMouse(list, wxEVT_LEFT_DOWN, list->adjustForScrolling(rows[0].pos + wxPoint(200, 2)));
    EXPECT_EQ(list->focusIndex(), 3);
    testsupport::sendMouse(list, wxEVT_LEFT_DOWN, wxPoint(200, list->virtualHeight() + 50));
    EXPECT_EQ(list->focusIndex(), 3);

    // "Buy milk" is a task: its box is a toggle whose id is the row index.
    ASSERT_TRUE(rows[3].icon);
    EXPECT_EQ(rows[3].icon->GetId(), 3);
    EXPECT_EQ(rows[3].icon->mode(), gui::activeicon_t::toggle);
    EXPECT_FALSE(rows[3].icon->on());
    ASSERT_TRUE(rows[3].ribbon);
    const int records = changeRecords();
    testsupport::sendMouse(rows[3].icon.get(), wxEVT_LEFT_DOWN, wxPoint(3, 3));
    pump();
    pump();
    EXPECT_TRUE(zuzedozav::block_t(zuzedozav::uuid_t(uuidText(2)), zuzedozav::override::local).isComplete());
    EXPECT_EQ(changeRecords(), records + 1);
    painted(list);
    ASSERT_GE(list->focusIndex(), 0);
    EXPECT_TRUE(list->visibleRows()[3].summary.complete);
    EXPECT_TRUE(guitest::screenshot(frame, "contentlist-task-focus").IsOk());

    // Toggle Complete on a note only focuses it.
    list->setFocusItem(1, false);
    list->onMenuCommand(menuid::itemToggleComplete);
    EXPECT_EQ(changeRecords(), records + 1);
}

// A task far down a long list gets its box like any other: the toolkit
// takes no window id past 32,766, so such a box takes one of its own.
TEST_F(GuiContentList, ATaskPastTheToolkitsIdsGetsItsBox)
{
    constexpr unsigned count = 33000;
    db->storeAll([] {
        for (unsigned i = 0; i < count; ++i) {
            char title[32];
            std::snprintf(title, sizeof title, "task %05u", i);
            add({100 + i, "Task", title, 1600001000000 + i});
        }
    });
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    ASSERT_GT(list->visibleRows().size(), std::size_t(count));
    const int last = static_cast<int>(list->visibleRows().size()) - 1;
    list->setFocusItem(last, false);
    painted(list);
    const auto& row = list->visibleRows()[static_cast<std::size_t>(last)];
    ASSERT_GT(row.index, 32766);
    ASSERT_TRUE(row.icon);
    EXPECT_EQ(row.icon->mode(), gui::activeicon_t::toggle);
    EXPECT_NE(row.icon->GetId(), row.index);
}

TEST_F(GuiContentList, CommandsActOnTheFocusedRow)
{
    testsupport::scripted_prompt_t prompt;
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    painted(list);
    EXPECT_THROW(list->onMenuCommand(static_cast<menuid::type_t>(35)), std::logic_error);
    EXPECT_THROW(list->onMenuCommand(static_cast<menuid::type_t>(47)), std::logic_error);

    // Flag (41) through the focused row's ribbon.
    list->setFocusItem(1, false);
    const int records = changeRecords();
    list->onMenuCommand(menuid::itemFlag);
    EXPECT_TRUE(zuzedozav::block_t(zuzedozav::uuid_t(uuidText(1)), zuzedozav::override::local).isFlagged());
    EXPECT_EQ(changeRecords(), records + 1);

    // Remove (38) declined changes nothing; accepted takes the notebook out.
    prompt.expect("Confirm", wxNO);
    list->onMenuCommand(menuid::itemRemove);
    EXPECT_EQ(changeRecords(), records + 1);
    prompt.expect("Confirm", wxYES, "Remove this item from this notebook?\n\nNote that this will NOT delete the item "
                                    "from your collection, only from this notebook.");
    list->onMenuCommand(menuid::itemRemove);
    const zuzedozav::block_t removed(zuzedozav::uuid_t(uuidText(1)), zuzedozav::override::local);
    EXPECT_EQ(removed.workbooks().size(), 0u);
    dataChanged();
    pump();
    EXPECT_EQ(list->items().size(), 3u);

    // Debugging text (45, 46).
    list->setFocusItem(1, false);
    list->onMenuCommand(menuid::itemDebugInfo);
    debuginfo_t* info = nullptr;
    for (wxWindow* w : list->GetChildren())
        if (auto* d = dynamic_cast<debuginfo_t*>(w))
            info = d;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTitle(), "Debugging Info");
    EXPECT_EQ(info->GetId(), debuginfo_t::ID_DIALOG);
    const std::string focused = list->visibleRows()[1].uuid.value();
    EXPECT_EQ(info->text()->GetValue().ToStdString(), "UUID: " + focused + "\nType: " +
                                                        (list->visibleRows()[1].summary.type == zuzedozav::type::task ? "Task" : "Note"));
    const wxString full = contentlistwindow_t::debugText(zuzedozav::uuid_t(focused), true);
    EXPECT_NE(full.Find("\n\n{"), wxNOT_FOUND);
    EXPECT_EQ(contentlistwindow_t::debugText(zuzedozav::uuid_t::unfiled(), false).BeforeFirst('\n'),
              "UUID: " + zuzedozav::uuid_t::unfiled().value() + " special(no)");
    EXPECT_EQ(contentlistwindow_t::debugText(zuzedozav::uuid_t(), false).BeforeFirst('\n'), "UUID:  invalid");

    // With no focused row every command does nothing.
    list->clearNotebook();
    for (int id = menuid::itemView; id <= menuid::itemDebugInfoFull; ++id)
        EXPECT_NO_THROW(list->onMenuCommand(static_cast<menuid::type_t>(id)));
    EXPECT_EQ(prompt.boxes.size(), 2u);
}

// A question that stays open while the data changes: the rebuild waits
// until the ribbon's handler has returned, so the row and its ribbon outlive
// it (ASan watches), and then happens once.
class changing_prompt_t : public gui::prompt_t {
public:
    explicit changing_prompt_t(contentlistwindow_t* list) : list(list) { previous = gui::setPrompt(this); }
    ~changing_prompt_t() override { gui::setPrompt(previous); }
    int ask(wxWindow*, const wxString&, const wxString&, long, long) override
    {
        const auto before = list->rebuilds();
        for (int i = 0; i < 5; ++i) {
            dataChanged();
            pump();
        }
        heldBack = list->rebuilds() == before;
        return wxYES;
    }
    bool launch(const wxString&) override { return false; }
    wxString chooseFolder(wxWindow*, const wxString&, const wxString&) override { return wxString(); }
    std::optional<wxString> enterText(wxWindow*, const wxString&, const wxString&, const wxString&) override
    {
        return std::nullopt;
    }
    contentlistwindow_t* list;
    gui::prompt_t* previous = nullptr;
    bool heldBack = false;
};

TEST_F(GuiContentList, ShredWhileTheDataChanges)
{
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    painted(list);
    list->setFocusItem(1, false);
    const auto ribbon = list->visibleRows()[1].ribbon;
    ASSERT_TRUE(ribbon);
    changing_prompt_t prompt(list);
    const auto before = list->rebuilds();
    // Through the ribbon's own click on its shred cell (after flag and remove).
    const wxRect shred = ribbon->cells()[2].rect;
    testsupport::sendMouse(ribbon.get(), wxEVT_LEFT_DOWN, shred.GetPosition() + wxPoint(4, 5));
    EXPECT_TRUE(prompt.heldBack);
    EXPECT_EQ(db->index(zuzedozav::uuid_t(uuidText(1))), 0u);
    pump();
    pump();
    EXPECT_EQ(list->rebuilds(), before + 1);
    EXPECT_EQ(list->items().size(), 3u);
}

// A rebuild keeps the focused row where it stands on screen, whatever
// comes or goes above it; a focused row scrolled out of view by hand comes
// back into view.
TEST_F(GuiContentList, ARebuildKeepsTheFocusedRowAtItsPlaceOnScreen)
{
    for (unsigned i = 0; i < 60; ++i)
        add({100 + i, "Note", "note " + std::to_string(100 + i), 1600001000000 + i});
    auto* holder = makeList();
    auto* list = holder->list();
    holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
    list->setSorting(gui::sortby::title);
    pump();
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    ASSERT_GT(ppuY, 0);
    const int height = list->GetClientSize().y;
    const zuzedozav::uuid_t focused(uuidText(140));
    // The focused row's top on screen, or a value no row has when unfocused.
    auto place = [&] {
        if (list->focusIndex() < 0 || !(list->visibleRows()[list->focusIndex()].uuid == focused))
            return -100000;
        return list->visibleRows()[list->focusIndex()].pos.y - list->GetViewStart().y * ppuY;
    };
    ASSERT_TRUE(list->setFocusItem(focused, false));
    const int at = place();
    ASSERT_GE(at, 0);
    ASSERT_LE(at, height);

    struct step_t {
        const char* what;
        unsigned first, count;  // notes added (titles before the focused one's)
        unsigned gone;          // of those, deleted again from the first
    };
    const std::vector<step_t> steps = {
        {"twenty rows above", 200, 20, 0},
        {"one row above", 300, 1, 0},
        {"rows above gone", 0, 0, 15},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.what);
        for (unsigned i = 0; i < s.count; ++i)
            add({s.first + i, "Note", "a note " + std::to_string(s.first + i), 1600002000000 + s.first + i});
        for (unsigned i = 0; i < s.gone; ++i)
            add({200 + i, "Note", "z gone " + std::to_string(i), 1600002000000 + i, false});
        dataChanged();
        pump();
        EXPECT_NEAR(place(), at, ppuY / 2 + 1);
    }

    // Scrolled away from the focused row by hand: the rebuild shows it.
    list->Scroll(0, 0);
    pump();
    add({400, "Note", "a note 400", 1600003000000});
    dataChanged();
    pump();
    const int now = place();
    EXPECT_GE(now, 0);
    EXPECT_LE(now + list->visibleRows()[list->focusIndex()].height, height);
}

// The real pointer and keyboard (XTest) on the list's frame at the screen's
// corner.
class GuiContentListPointer : public GuiContentList {
protected:
    void SetUp() override
    {
        GuiContentList::SetUp();
        for (unsigned i = 0; i < 40; ++i)
            add({100 + i, "Note", "note " + std::to_string(100 + i), 1600001000000 + i});
        holder = makeList();
        list = holder->list();
        frame->Move(0, 0);
        frame->Raise();
        holder->setNotebook(zuzedozav::uuid_t(notebookId), allTypes);
        list->setSorting(gui::sortby::title);
        list->SetFocus();
        testsupport::pumpUntil([&] { return wxWindow::FindFocus() == list; }, std::chrono::seconds(2));
        // Until the frame is on the screen and its rows have their controls.
        testsupport::pumpUntil(
            [&] {
                painted(list);
                return list->focusIndex() >= 0 && list->visibleRows()[list->focusIndex()].ribbon;
            },
            std::chrono::seconds(3));
    }
    void click(wxWindow* window, const wxPoint& at)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(window->ClientToScreen(at));
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        sim.MouseClick();
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    const zuzedozav::uuid_t& focusedId() const { return list->visibleRows()[list->focusIndex()].uuid; }

    gui::contentlistholder_t* holder = nullptr;
    contentlistwindow_t* list = nullptr;
};

// GTK's complaints while the test runs: one that cannot place a child
// window means a control of a row that went was still there, hidden, when
// the list scrolled.
class gtkcomplaints_t {
public:
    gtkcomplaints_t() : _id(g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, &gtkcomplaints_t::_heard, this)) {}
    ~gtkcomplaints_t() { g_log_remove_handler("Gtk", _id); }
    gtkcomplaints_t(const gtkcomplaints_t&) = delete;
    gtkcomplaints_t& operator=(const gtkcomplaints_t&) = delete;
    std::vector<std::string> heard;

private:
    static void _heard(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<gtkcomplaints_t*>(self)->heard.emplace_back(message ? message : "");
    }
    guint _id;
};

// End, then the shred cell of the last row's ribbon: the list, one row
// shorter, scrolls to show the row that takes the focus, its old rows'
// controls already gone, and the rows it shows have theirs in place.
TEST_F(GuiContentListPointer, ShreddingTheLastRowAtTheEndOfTheList)
{
    testsupport::scripted_prompt_t prompt;
    wxUIActionSimulator().Char(WXK_END);
    const int last = static_cast<int>(list->visibleRows().size()) - 1;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->focusIndex() == last; }, std::chrono::seconds(5)));
    painted(list);
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int end = list->virtualHeight() - list->GetClientSize().y;
    ASSERT_GT(end, 0);
    ASSERT_GE(list->GetViewStart().y * ppuY, end - ppuY);
    const zuzedozav::uuid_t shredded = focusedId();
    const auto ribbon = list->visibleRows()[last].ribbon;
    ASSERT_TRUE(ribbon);
    const std::size_t items = list->items().size();

    gtkcomplaints_t gtk;
    prompt.expect("Confirm", wxYES);
    // Flag, remove, shred: the third cell.
    const wxRect shred = ribbon->cells()[2].rect;
    click(ribbon.get(), shred.GetPosition() + wxPoint(shred.width / 2, shred.height / 2));
    // The shred reaches the list as the service's signal.
    dataChanged();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->items().size() == items - 1; }, std::chrono::seconds(5)));
    painted(list);
    EXPECT_EQ(db->index(shredded), 0u);
    EXPECT_EQ(prompt.boxes.size(), 1u);
    EXPECT_TRUE(gtk.heard.empty()) << gtk.heard.size() << " complaints, the first: " << gtk.heard.front();
    const int top = list->GetViewStart().y * ppuY;
    for (const auto& row : list->visibleRows()) {
        if (row.isLabel() || row.pos.y + row.height <= top || row.pos.y >= top + list->GetClientSize().y)
            continue;
        ASSERT_TRUE(row.icon && row.ribbon) << row.summary.title.string();
        EXPECT_TRUE(row.icon->IsShown());
        EXPECT_EQ(row.icon->GetPosition(), list->adjustForScrolling(row.pos + wxPoint(1, 1)));
    }
}

// A click on another row's ribbon moves the list's focus to that row and
// leaves the keyboard focus with the list, so the row shows as focused.
TEST_F(GuiContentListPointer, ARibbonsClickFocusesItsRowInTheList)
{
    ASSERT_TRUE(list->hasFocus());
    const int from = list->focusIndex();
    ASSERT_GE(from, 0);
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int top = list->GetViewStart().y * ppuY;
    auto fits = [&](const auto& r) {
        return r.ribbon && r.pos.y >= top && r.pos.y + r.height <= top + list->GetClientSize().y;
    };
    int row = 0;
    while (row < static_cast<int>(list->visibleRows().size()) && (row == from || !fits(list->visibleRows()[row])))
        ++row;
    ASSERT_LT(row, static_cast<int>(list->visibleRows().size()));
    const zuzedozav::uuid_t id = list->visibleRows()[row].uuid;
    const bool flagged = zuzedozav::block_t(id, zuzedozav::override::local).isFlagged();
    click(list->visibleRows()[row].ribbon.get(), wxPoint(8, 8));
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return zuzedozav::block_t(id, zuzedozav::override::local).isFlagged() != flagged; },
        std::chrono::seconds(5)));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return list->focusIndex() >= 0 && focusedId() == id; },
                                       std::chrono::seconds(5)));
    EXPECT_EQ(wxWindow::FindFocus(), list);
    EXPECT_TRUE(list->hasFocus());
}

}  // namespace
