// The checklist edit panel in the real editor on a real storage.sqlite: the
// key map as one table, grip drags with the real mouse, auto-scroll steps
// against a python3 model, the entry an opening names, deletes whose own
// windows go only after their events (ASan watches), and the change records
// that reordering and removing write into "changequeue".
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "dialogs/editchecklist.h"
#include "rowlists_fixture.h"
#include "signals.h"
#include "zuzedozav/typedata/notes.h"

using namespace itemframes;
using namespace rowlists;
using namespace zuzedozav;
using zuzedozav::typedata::checklist_t;

namespace {

std::string const listId = "ab480000-0000-4000-8000-000000000001";
std::string const idA = "ab480000-0000-4000-8000-00000000000a";
std::string const idB = "ab480000-0000-4000-8000-00000000000b";
std::string const idC = "ab480000-0000-4000-8000-00000000000c";

std::string entry(std::string const& id, std::string const& name, bool done) {
    return subitem("CheckListItem", id, name, done ? R"({"complete": true})" : "null");
}

class GuiChecklistPanel : public rows_test {
protected:
    // A stored list of "one" (done), "two" and `third` (done), in an editor.
    editchecklist_t* open(std::string const& third = "three",
                          zuzedozav::typedata::extradata_t const* extra = nullptr) {
        store(type::clst, listId,
              R"({"items": [)" + entry(idA, "one", true) + ", " + entry(idB, "two", false) + ", " +
                  entry(idC, third, true) + "]}");
        editor = edit(listId, extra);
        if (!editor) return nullptr;
        return dynamic_cast<editchecklist_t*>(editor->getContent());
    }
    // The rows as fetch gives them: "name/flag/entry" with the entry as a
    // letter of the stored ones ("-" for a new one).
    static std::string fetched(editchecklist_t* panel) {
        checklist_t::data_t d;
        panel->fetch(d);
        std::string out;
        for (auto const& e : d.items) {
            char letter = '-';
            for (auto const& [id, name] : {std::pair{idA, 'A'}, std::pair{idB, 'B'}, std::pair{idC, 'C'}})
                if (e.uuid.isValid() && e.uuid.str().find(id) != std::string::npos) letter = name;
            out += (out.empty() ? "" : " ") + e.name.string() + "/" + (e.complete ? "1" : "0") + "/" + letter;
        }
        return out;
    }
    // Which row control holds the focus: "row.kind", or "outside".
    static std::string focused(editchecklist_t* panel) {
        wxWindow* const f = wxWindow::FindFocus();
        auto const& rows = panel->rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].panel) continue;
            if (f == rows[i].check) return std::to_string(i) + ".check";
            if (f == rows[i].text) return std::to_string(i) + ".text";
            if (f == rows[i].deleteButton) return std::to_string(i) + ".delete";
        }
        return "outside";
    }
    static wxWindow* control(editchecklist_t* panel, int row, std::string const& kind) {
        auto const& r = panel->rows().at(row);
        if (kind == "check") return r.check;
        if (kind == "text") return r.text;
        return r.deleteButton;
    }

    editframe_t* editor = nullptr;
};

TEST_F(GuiChecklistPanel, KeysMoveFocusReorderAndEndRows) {
    struct case_t {
        char const* what;
        char const* third;  // the last row's name
        int row;
        char const* kind;
        int key;
        int mods;
        char const* rows;   // fetched afterwards
        char const* focus;  // afterwards
    };
    char const* const same = "one/1/A two/0/B three/1/C";
    std::vector<case_t> const cases = {
        {"Enter in a middle row", "three", 1, "text", WXK_RETURN, wxMOD_NONE, same, "2.text"},
        // The new empty row is where the next entry goes, not an entry.
        {"Enter in a filled last row", "three", 2, "text", WXK_RETURN, wxMOD_NONE, same, "3.text"},
        {"Enter in an empty last row", "", 2, "text", WXK_RETURN, wxMOD_NONE, "one/1/A two/0/B", "outside"},
        {"Shift+Enter", "three", 1, "text", WXK_RETURN, wxMOD_SHIFT, same, "1.text"},
        {"Ctrl+Up at the top", "three", 0, "text", WXK_UP, wxMOD_CONTROL, same, "0.text"},
        {"Ctrl+Down at the bottom", "three", 2, "check", WXK_DOWN, wxMOD_CONTROL, same, "2.check"},
        {"Ctrl+Down at the top", "three", 0, "text", WXK_DOWN, wxMOD_CONTROL, "two/0/B one/1/A three/1/C",
         "1.text"},
        {"Ctrl+Up at the bottom", "three", 2, "check", WXK_UP, wxMOD_CONTROL, "one/1/A three/1/C two/0/B",
         "1.check"},
        {"Ctrl+Shift+Up", "three", 1, "text", WXK_UP, wxMOD_CONTROL | wxMOD_SHIFT, same, "1.text"},
        {"Up between check boxes", "three", 1, "check", WXK_UP, wxMOD_NONE, same, "0.check"},
        {"Down between delete buttons", "three", 1, "delete", WXK_DOWN, wxMOD_NONE, same, "2.delete"},
        {"Down between texts", "three", 0, "text", WXK_DOWN, wxMOD_NONE, same, "1.text"},
        {"Up in the first text", "three", 0, "text", WXK_UP, wxMOD_NONE, same, "0.text"},
        {"Down in the last check box", "three", 2, "check", WXK_DOWN, wxMOD_NONE, same, "2.check"},
        {"Left from a check box", "three", 1, "check", WXK_LEFT, wxMOD_NONE, same, "0.delete"},
        {"Right from a check box", "three", 1, "check", WXK_RIGHT, wxMOD_NONE, same, "1.text"},
        {"Right from a delete button", "three", 1, "delete", WXK_RIGHT, wxMOD_NONE, same, "2.check"},
        {"Left in a text", "three", 1, "text", WXK_LEFT, wxMOD_NONE, same, "1.text"},
        {"Right in a text", "three", 1, "text", WXK_RIGHT, wxMOD_NONE, same, "1.text"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        editchecklist_t* panel = open(c.third);
        ASSERT_TRUE(panel);
        wxWindow* w = control(panel, c.row, c.kind);
        ASSERT_TRUE(w);
        focus(w);
        ASSERT_EQ(panel->selected(), c.row);
        testsupport::sendKey(w, c.key, c.mods);
        settle();
        EXPECT_EQ(fetched(panel), c.rows);
        EXPECT_EQ(focused(panel), c.focus);
        if (std::string(c.what) == "Enter in an empty last row") {
            EXPECT_EQ(panel->selected(), 1);
        }
        editor->Destroy();
        settle();
    }
}

// A click moves the focus at once, but the selection follows through a posted
// message: keys typed right after the click act on the row they reach.
TEST_F(GuiChecklistPanel, AKeyActsOnTheRowItReaches) {
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    focus(panel->rows()[0].text);
    ASSERT_EQ(panel->selected(), 0);
    testsupport::sendKey(panel->rows()[2].text, WXK_UP, wxMOD_CONTROL);
    settle();
    EXPECT_EQ(fetched(panel), "one/1/A three/1/C two/0/B");
    EXPECT_EQ(panel->selected(), 1);
}

TEST_F(GuiChecklistPanel, AGripDragSwapsOncePastHalfARow) {
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    int const pitch = panel->rowHeight();
    ASSERT_GT(pitch, 10);
    // Less than half a row: back into its slot on release.
    dragGrip(panel->rows()[0].grip, pitch / 2 - 3);
    EXPECT_FALSE(panel->dragging());
    EXPECT_EQ(fetched(panel), "one/1/A two/0/B three/1/C");
    // Past half a row: the rows have swapped, and the dropped row is current.
    dragGrip(panel->rows()[0].grip, pitch / 2 + 4, 4, false);
    EXPECT_TRUE(panel->dragging());
    releaseMouse();
    EXPECT_FALSE(panel->dragging());
    EXPECT_EQ(fetched(panel), "two/0/B one/1/A three/1/C");
    EXPECT_EQ(panel->selected(), 1);
    // The released row sits in its slot again.
    EXPECT_EQ(panel->list()->CalcUnscrolledPosition(panel->rows()[1].panel->GetPosition()).y, pitch);
}

// The scroll position after each fired tick, against the panel's formula in
// python3, for pointers below, above and inside the list.
TEST_F(GuiChecklistPanel, AutoScrollStepsFollowTheModel) {
    std::string items;
    for (int i = 0; i < 40; ++i)
        items += (i ? ", " : "") + entry("ab480000-0000-4000-8000-1000000000" + std::to_string(10 + i),
                                         "entry " + std::to_string(i), false);
    store(type::clst, listId, R"({"items": [)" + items + "]}");
    editor = edit(listId);
    ASSERT_TRUE(editor);
    auto* panel = dynamic_cast<editchecklist_t*>(editor->getContent());
    ASSERT_TRUE(panel);
    wxScrolledWindow* list = panel->list();
    int const pitch = panel->rowHeight();
    int const height = list->GetClientSize().y;
    int const most = 40 * pitch - height;
    ASSERT_GT(most, 4 * pitch);

    struct case_t {
        int start;   // scroll position before
        int beyond;  // pointer y relative to the list: below its bottom (>0), above its top (<0), 0 inside
    };
    std::vector<case_t> const cases = {{0, 2 * pitch}, {0, pitch}, {0, pitch / 3}, {most, 6 * pitch},
                                       {3 * pitch, -pitch}, {3 * pitch, -20 * pitch}, {2 * pitch, 0}};
    int const ticks = 6;
    std::vector<std::string> args = {"/usr/bin/python3",
                                     (testsupport::source_dir() / "tests/dialogs/rowlists_model.py").string(),
                                     "checklist", std::to_string(pitch), std::to_string(most), std::to_string(ticks)};
    for (case_t const& c : cases) {
        args.push_back(std::to_string(c.start));
        args.push_back(std::to_string(c.beyond));
    }
    auto const model = testsupport::run_process(args);
    ASSERT_EQ(model.exit_code, 0) << model.err;

    std::string seen;
    for (case_t const& c : cases) {
        panel->setScroll(c.start);
        // The next tick gives the rows now in view their windows.
        tick10();
        settle(20);
        wxStaticBitmap* grip = nullptr;
        for (auto const& r : panel->rows())
            if (r.panel && r.panel->IsShown() && r.panel->GetPosition().y >= 0 && r.panel->GetPosition().y < height) {
                grip = r.grip;
                break;
            }
        ASSERT_TRUE(grip);
        testsupport::sendMouse(grip, wxEVT_LEFT_DOWN, wxPoint(2, 2));
        ASSERT_TRUE(panel->dragging());
        // The pointer in the panel's coordinates, `beyond` past the list's edge.
        int const listTop = panel->ScreenToClient(list->ClientToScreen(wxPoint(0, 0))).y;
        int const y = c.beyond > 0 ? listTop + height + c.beyond : c.beyond < 0 ? listTop + c.beyond : listTop + 5;
        testsupport::sendMouse(panel, wxEVT_MOTION, wxPoint(10, y));
        // Motion may have swapped the row; the scroll position is what counts.
        std::string line = std::to_string(panel->getScroll());
        for (int t = 0; t < ticks; ++t) {
            tick10();
            line += " " + std::to_string(panel->getScroll());
        }
        testsupport::sendMouse(panel, wxEVT_LEFT_UP, wxPoint(10, y));
        // The dropped row's focus may scroll the list to it: before the next case.
        settle();
        EXPECT_FALSE(panel->dragging());
        EXPECT_EQ(panel->autoScrollSpeed(), 0);
        seen += line + "\n";
    }
    EXPECT_EQ(seen, model.out);
}

TEST_F(GuiChecklistPanel, AnOpeningFocusesTheNamedEntry) {
    struct case_t {
        int index;
        bool icon;
        char const* focus;
    };
    for (case_t const& c : std::vector<case_t>{{1, true, "1.check"}, {2, false, "2.text"}, {3, false, "outside"},
                                               {-1, true, "outside"}}) {
        SCOPED_TRACE(c.index);
        checklist_t::extradata_t const extra(c.index, c.icon);
        editchecklist_t* panel = open("three", &extra);
        ASSERT_TRUE(panel);
        EXPECT_EQ(focused(panel), c.focus);
        if (std::string(c.focus) == "outside") {
            EXPECT_EQ(panel->selected(), 0);
        }
        editor->Destroy();
        settle();
    }
}

// The clicked button's row goes while its click is handled; its windows
// only after (ASan would see a freed window touched).
TEST_F(GuiChecklistPanel, DeletesAskAndLeaveTheirWindowsUntilAfter) {
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    editor->Raise();
    settle(200);
    wxUIActionSimulator sim;
    auto clickDelete = [&](int row) {
        wxRect const r = panel->rows().at(row).deleteButton->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        settle(80);
        sim.MouseClick();
        settle(200);
    };
    prompt->expect("Confirm delete", wxNO, "Delete item labeled 'two'?");
    clickDelete(1);
    EXPECT_EQ(fetched(panel), "one/1/A two/0/B three/1/C");
    prompt->expect("Confirm delete", wxYES, "Delete item labeled 'two'?");
    clickDelete(1);
    EXPECT_EQ(fetched(panel), "one/1/A three/1/C");
    EXPECT_EQ(focused(panel), "1.delete");
    prompt->expect("Confirm delete", wxYES, "Delete item labeled 'three'?");
    clickDelete(1);
    EXPECT_EQ(fetched(panel), "one/1/A");
    EXPECT_EQ(focused(panel), "0.delete");
    ASSERT_EQ(prompt->boxes.size(), 3u);
    EXPECT_EQ(prompt->boxes[0].buttons, wxYES_NO);
    EXPECT_EQ(prompt->boxes[0].icon, wxICON_QUESTION);
    // Only the live row's windows remain in the list.
    std::size_t rowsShown = 0;
    for (wxWindow* w : panel->list()->GetChildren()) rowsShown += w->IsShown() ? 1 : 0;
    EXPECT_EQ(rowsShown, 1u);

    // Check All asks; only Yes ticks.
    prompt->expect("Confirm", wxNO, "Mark all items not-done?");
    click(editor->FindWindow(editchecklist_t::ID_UNCHECK_ALL));
    EXPECT_EQ(fetched(panel), "one/1/A");
    prompt->expect("Confirm", wxYES, "Mark all items not-done?");
    click(editor->FindWindow(editchecklist_t::ID_UNCHECK_ALL));
    EXPECT_EQ(fetched(panel), "one/0/A");
}

TEST_F(GuiChecklistPanel, NewItemGoesBeforeTheCurrentRow) {
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    focus(panel->rows()[1].text);
    click(editor->FindWindow(editchecklist_t::ID_NEW_ITEM));
    settle();
    // The new row is there to type in; left empty it is no entry.
    ASSERT_EQ(panel->rows().size(), 4u);
    EXPECT_EQ(fetched(panel), "one/1/A two/0/B three/1/C");
    EXPECT_EQ(focused(panel), "1.text");
    panel->rows()[1].text->SetValue("new");
    EXPECT_EQ(fetched(panel), "one/1/A new/0/- two/0/B three/1/C");
}

// Reordering writes moves, removing one entry one removal, and an
// untouched list nothing: read back from "changequeue" by python3.
TEST_F(GuiChecklistPanel, ChangesAreMovesAndRemovals) {
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    click(editor->okButton());
    EXPECT_EQ(profile->queued(), "");

    panel = open();
    ASSERT_TRUE(panel);
    focus(panel->rows()[2].text);
    testsupport::sendKey(panel->rows()[2].text, WXK_UP, wxMOD_CONTROL);
    testsupport::sendKey(panel->rows()[1].text, WXK_UP, wxMOD_CONTROL);
    settle();
    EXPECT_EQ(fetched(panel), "three/1/C one/1/A two/0/B");
    click(editor->okButton());
    std::string const moved = profile->queued();
    EXPECT_EQ(count_of(moved, "move "), count_of(moved, "\n") - 1) << moved;
    EXPECT_NE(moved.find("move " + wireOf(listId) + " items " + wireOf(idC)), std::string::npos) << moved;
    for (char const* verb : {"create", "delete", "remove", "add"}) EXPECT_EQ(count_of(moved, verb), 0u) << moved;
    block_t const after(uuid_t(wireOf(listId)), override::local);
    velmora::json_t const stored = after.prop("items");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]["uuid"].asString().native(), wireOf(idC));
    EXPECT_EQ(stored[1]["uuid"].asString().native(), wireOf(idA));

    clearQueue();
    editor = edit(listId);
    ASSERT_TRUE(editor);
    panel = dynamic_cast<editchecklist_t*>(editor->getContent());
    prompt->expect("Confirm delete", wxYES, "Delete item labeled 'one'?");
    click(panel->rows()[1].deleteButton);
    click(editor->okButton());
    std::string const removed = profile->queued();
    EXPECT_EQ(count_of(removed, "\n"), 2u) << removed;
    EXPECT_NE(removed.find(wireOf(idA)), std::string::npos) << removed;
}

// One picture per process (see the CMake list): the first window it shows.
class GuiChecklistShots : public GuiChecklistPanel {};

TEST_F(GuiChecklistShots, Dragging) {
    if (!getenv("BRINDLE_DIALOG_SHOTS")) GTEST_SKIP() << "pictures come from the run on a screen of its own";
    editchecklist_t* panel = open();
    ASSERT_TRUE(panel);
    editor->Raise();
    settle(300);
    dragGrip(panel->rows()[0].grip, panel->rowHeight() + 8, 6, false);
    EXPECT_TRUE(panel->dragging());
    shot(editor, "checklist-dragging");
    releaseMouse();
    EXPECT_EQ(fetched(panel), "two/0/B one/1/A three/1/C");
}

}  // namespace
