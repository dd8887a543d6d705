// The home window in the real main frame over a profile synced from the
// stand-in: the tiles and their held counts against python3's sqlite3, both
// looks, the selection keys as one table, a held press, dragging a notebook
// (the order reaches the service), the context menu acting on the tile under
// the pointer, the personas' reused windows, New Item's notebook, Space on a
// task row, and a row's Items menu open while the data changes. Screenshots
// of each state go under the build folder.
#include <thread>

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/editframe.h"
#include "dialogs/newitem.h"
#include "dialogs/notebooksettings.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/activeicon.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/home/homelayout.h"
#include "gui/home/summarywindow.h"
#include "gui/quicksearch.h"
#include "home_fixture.h"
#include "pixels.h"
#include "scripted_prompt.h"
#include "screenshot.h"
#include "signals.h"

namespace hometest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;
using strings = std::vector<std::string>;

class GuiHome : public home_test {
protected:
    strings allTiles() const
    {
        strings out = {"All My Stuff"};
        for (const auto& n : notebooks)
            out.push_back(n.name.string());
        out.push_back("+");
        return out;
    }
    // Visible items of a notebook's table as sqlite3 counts them.
    unsigned long sqliteCount(const zuzedozav::uuid_t& notebook) const
    {
        const std::string out = sqlite("t = 'notebook-' + sys.argv[2]\n"
                                       "print(c.execute('SELECT count(*) FROM [%s] WHERE visible!=0' % t).fetchone()[0])\n",
                                       {notebook.value()});
        return std::stoul(out);
    }
    // Types `text` into the home screen: the first character opens the box.
    void typeFilter(const std::string& text)
    {
        // An open box has the focus: the characters go to it.
        std::size_t from = 0;
        if (!home()->homeSearch() || !home()->homeSearch()->isActive())
            key(text[from++]);
        for (std::size_t i = from; i < text.size(); ++i)
            guitest::typeKey(home()->homeSearch(), text[i]);
        pump();
    }
};

TEST_F(GuiHome, TilesHoldTheirCountsInBothLooksFilteredAndSelected)
{
    connect(0);
    ASSERT_TRUE(home()->isHomePersona());
    EXPECT_EQ(tileNames(), allTiles());
    for (const auto& n : notebooks)
        EXPECT_EQ(home()->heldCount(n.uuid), sqliteCount(n.uuid)) << n.name;
    EXPECT_EQ(home()->heldCount(zuzedozav::uuid_t::all()),
              std::stoul(sqlite("print(c.execute('SELECT count(*) FROM blocks WHERE visible!=0').fetchone()[0])\n")));
    const wxSize tile = home()->home().tileSize;
    EXPECT_EQ(tile.x, tile.y * 17 / 22);
    guitest::screenshot(frame, "home-tall");

    EXPECT_TRUE(key(WXK_RIGHT));
    EXPECT_TRUE(key(WXK_RIGHT));
    EXPECT_EQ(selectedName(), notebooks[0].name.string());
    EXPECT_EQ(home()->selectedNotebook(), notebooks[0].uuid);
    guitest::screenshot(frame, "home-tall-selected");

    // "book" is in every notebook's name: All My Stuff and the nameless New
    // Notebook tile go, the ellipses tile closes the grid; the selection stays.
    typeFilter("BOOK");
    const strings all = allTiles();
    strings filtered(all.begin() + 1, all.end() - 1);
    filtered.push_back("...");
    EXPECT_EQ(tileNames(), filtered);
    EXPECT_EQ(selectedName(), notebooks[0].name.string());
    guitest::screenshot(frame, "home-tall-filtered-selected");
    // Nothing matches: only the ellipses tile; the box shows it failed.
    guitest::typeKey(home()->homeSearch(), 'z');
    pump();
    EXPECT_EQ(tileNames(), strings{"..."});
    EXPECT_EQ(selectedName(), "-");
}

TEST_F(GuiHome, TheSquareLookShowsCountBars)
{
    connect(1);
    const wxSize tile = home()->home().tileSize;
    EXPECT_EQ(tile.x, tile.y);
    for (const auto& n : notebooks)
        EXPECT_EQ(home()->heldCount(n.uuid), sqliteCount(n.uuid)) << n.name;
    key(WXK_END);
    EXPECT_EQ(selectedName(), "+");
    guitest::screenshot(frame, "home-square-selected");
}

TEST_F(GuiHome, SelectionKeysAsOneTable)
{
    connect(0);
    // Three columns and one whole row per page: 7 tiles in rows of 3, 3, 1.
    const wxSize cell = home()->home().cellSize;
    home()->SetClientSize(wxSize(3 * cell.x + 5, cell.y + cell.y / 2));
    home()->layoutTiles();
    ASSERT_EQ(home()->home().columns, 3);
    ASSERT_EQ(home()->home().pageRows, 1);
    const strings tiles = allTiles();
    auto at = [&](int i) { return i < 0 ? std::string("-") : tiles.at(i); };
    struct {
        int key;
        int want;  // the selected tile afterwards, -1 none
    } steps[] = {
        {WXK_LEFT, 2},     {WXK_ESCAPE, -1}, {WXK_UP, 6},     {WXK_RIGHT, 6},    {WXK_DOWN, 0},  {WXK_UP, 6},
        {WXK_UP, 3},       {WXK_RIGHT, 4},   {WXK_RIGHT, 5},  {WXK_RIGHT, 3},    {WXK_END, 6},   {WXK_HOME, 0},
        {WXK_PAGEDOWN, 3}, {WXK_PAGEUP, 0},  {WXK_PAGEUP, 6}, {WXK_ESCAPE, -1},  {WXK_DOWN, 0},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(key(s.key)) << s.key;
        EXPECT_EQ(selectedName(), at(s.want)) << "after key " << s.key;
    }
    // Return with nothing selected only beeps.
    key(WXK_ESCAPE);
    EXPECT_TRUE(key(WXK_RETURN));
    EXPECT_TRUE(home()->isHomePersona());

    // Return on New Notebook asks for the new notebook's settings (posted),
    // and the home screen stays.
    {
        shelltest::modaldriver_t<notebooksettings_t> cancel([](notebooksettings_t* d) { d->EndModal(wxID_CANCEL); });
        key(WXK_END);
        key(WXK_RETURN);
        pumpUntil([&] { return cancel.seen > 0; }, std::chrono::seconds(5));
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_TRUE(home()->isHomePersona());

    // Escape twice: the selection, then the search text. The open box takes
    // the editing keys until Return ends the search (the filter stays).
    typeFilter("3");
    EXPECT_EQ(tileNames(), (strings{notebooks[2].name.string(), "..."}));
    home()->SetFocus();
    key(WXK_RETURN);
    EXPECT_FALSE(home()->homeSearch()->isActive());
    key(WXK_HOME);
    EXPECT_EQ(selectedName(), notebooks[2].name.string());
    key(WXK_ESCAPE);
    EXPECT_EQ(selectedName(), "-");
    EXPECT_EQ(tileNames().size(), 2u);
    key(WXK_ESCAPE);
    pump();
    EXPECT_EQ(tileNames(), tiles);
    // Return on the ellipses tile clears the search.
    typeFilter("3");
    key(WXK_RETURN);
    key(WXK_END);
    EXPECT_EQ(selectedName(), "...");
    key(WXK_RETURN);
    pump();
    EXPECT_EQ(tileNames(), tiles);

    // A press held two seconds or more opens nothing; a quick one opens.
    // The tiles are read where they are laid out at each press: the real
    // event loop may lay them out again (pending size events).
    shelltest::runUntil([] { return false; }, std::chrono::milliseconds(300));
    wxPoint second = tileCentre(2);
    testsupport::sendMouse(home(), wxEVT_LEFT_DOWN, second);
    shelltest::runUntil([] { return false; }, std::chrono::milliseconds(2100));
    testsupport::sendMouse(home(), wxEVT_LEFT_UP, second);
    EXPECT_TRUE(home()->isHomePersona());
    second = tileCentre(2);
    testsupport::sendMouse(home(), wxEVT_LEFT_DOWN, second);
    testsupport::sendMouse(home(), wxEVT_LEFT_UP, second);
    EXPECT_TRUE(home()->isNotebookPersona());
    EXPECT_EQ(home()->selectedNotebook(), notebooks[1].uuid);
}

// The box goes when a notebook opens, and its filter with it: back home
// every tile shows, and the ellipses tile, chosen with no box, needs none.
TEST_F(GuiHome, AFilterEndsWithItsBoxAndTheEllipsesTileNeedsNone)
{
    connect(0);
    const strings tiles = allTiles();
    typeFilter("3");
    home()->SetFocus();
    key(WXK_RETURN);
    key(WXK_HOME);
    ASSERT_EQ(selectedName(), notebooks[2].name.string());
    key(WXK_RETURN);
    ASSERT_TRUE(home()->isNotebookPersona());
    EXPECT_EQ(home()->homeSearch(), nullptr);
    command(frame, menuid::viewHome);
    ASSERT_TRUE(home()->isHomePersona());
    EXPECT_EQ(tileNames(), tiles);

    home()->chooseNotebook(zuzedozav::notebook_t::ellipses());
    pump();
    EXPECT_TRUE(home()->isHomePersona());
    EXPECT_EQ(tileNames(), tiles);
}

TEST_F(GuiHome, DraggingTheThirdNotebookOntoTheFirstReordersThemAtTheService)
{
    connect(0);
    frame->Move(0, 0);
    frame->Raise();
    pump();
    const strings before = serviceOrder();
    ASSERT_EQ(before.size(), notebooks.size());
    // The selection before the drag: the last notebook.
    key(WXK_END);
    key(WXK_LEFT);
    const std::string selected = selectedName();
    ASSERT_EQ(selected, notebooks.back().name.string());

    const wxPoint from = home()->ClientToScreen(tileCentre(3));
    const wxPoint to = home()->ClientToScreen(tileCentre(1));
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    pump();
    sim.MouseDown();
    ASSERT_TRUE(pumpUntil([&] { return home()->home().moveState.watchStart.has_value(); }, std::chrono::seconds(5)));
    for (int k = 1; k <= 10; ++k) {
        sim.MouseMove(from + (to - from) * k / 10);
        pump();
    }
    ASSERT_TRUE(pumpUntil([&] { return selectedName() == notebooks[0].name.string(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(home()->home().moveState.moving.has_value());
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return !home()->home().moveState.moving; }, std::chrono::seconds(5)));
    pump();
    EXPECT_EQ(selectedName(), selected);
    const strings moved = {before[2], before[0], before[1], before[3], before[4]};
    ASSERT_TRUE(pumpUntil([&] {
        const strings shown = tileNames();
        return strings(shown.begin() + 1, shown.end() - 1) == moved;
    }, std::chrono::seconds(5))) << ::testing::PrintToString(tileNames());

    // A round sends the record; the service's list has the same order.
    ASSERT_TRUE(round());
    EXPECT_EQ(serviceOrder(), moved);
    EXPECT_EQ(selectedName(), selected);
    EXPECT_EQ(db->nextChange(), 0);

    // Pseudo-tiles do not move.
    testsupport::sendMouse(home(), wxEVT_LEFT_DOWN, tileCentre(0));
    EXPECT_FALSE(home()->home().moveState.watchStart);
    testsupport::sendMouse(home(), wxEVT_LEFT_UP, tileCentre(0));
}

TEST_F(GuiHome, AContextMenuCommandActsOnTheTileUnderThePointer)
{
    connect(0);
    key(WXK_RIGHT);
    key(WXK_RIGHT);
    ASSERT_EQ(selectedName(), notebooks[0].name.string());
    int chosen = 0;
    std::string seenSelected;
    home()->setPopup([&](wxWindow* window, wxMenu* menu, const wxPoint&) {
        EXPECT_TRUE(home()->contextMenuOpen());
        seenSelected = selectedName();
        wxCommandEvent event(wxEVT_MENU, chosen);
        event.SetEventObject(menu);
        window->GetEventHandler()->ProcessEvent(event);
    });
    auto rightClick = [&](int tile) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, home()->GetId(), home()->ClientToScreen(tileCentre(tile)));
        event.SetEventObject(home());
        home()->GetEventHandler()->ProcessEvent(event);
    };

    // Settings/Rename from a right-click on the third notebook.
    std::string preset;
    {
        shelltest::modaldriver_t<notebooksettings_t> cancel([&](notebooksettings_t* d) {
            preset = d->name().string();
            d->EndModal(wxID_CANCEL);
        });
        chosen = menuid::notebookSettings;
        rightClick(3);
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(seenSelected, notebooks[2].name.string());
    EXPECT_EQ(preset, notebooks[2].name.string());
    pump();
    EXPECT_EQ(selectedName(), notebooks[0].name.string());

    // Delete Notebook removes that one.
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Confirm", wxYES);
    chosen = menuid::notebookDelete;
    rightClick(4);
    pump();
    strings left = allTiles();
    left.erase(left.begin() + 4);
    EXPECT_EQ(tileNames(), left);
    EXPECT_EQ(selectedName(), notebooks[0].name.string());

    // Empty space: nothing selected while the menu is open, then back.
    chosen = 0;
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, home()->GetId(),
                             home()->ClientToScreen(wxPoint(home()->GetClientSize().x - 2, home()->GetClientSize().y - 2)));
    home()->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(seenSelected, "-");
    pump();
    EXPECT_EQ(selectedName(), notebooks[0].name.string());
}

TEST_F(GuiHome, PersonasReuseTheirWindowsAndEditIsOffInSpecialViews)
{
    connect(0);
    command(frame, menuid::viewAll);
    ASSERT_TRUE(home()->isNotebookPersona());
    gui::summarywindow_t* pane = home()->summaryPane();
    gui::contentlistholder_t* holder = home()->contentHolder();
    ASSERT_TRUE(pane && holder);
    EXPECT_FALSE(home()->notebookView().editButton->IsEnabled());
    command(frame, menuid::viewUnfiled);
    EXPECT_FALSE(home()->notebookView().editButton->IsEnabled());
    command(frame, menuid::viewAlerts);
    EXPECT_FALSE(home()->notebookView().editButton->IsEnabled());
    guitest::screenshot(frame, "notebook-alerts-view");
    command(frame, menuid::viewHome);
    ASSERT_TRUE(home()->isHomePersona());
    EXPECT_FALSE(pane->IsShown());

    // A tile opens its notebook in the same windows.
    key(WXK_RIGHT);
    key(WXK_RIGHT);
    key(WXK_RETURN);
    ASSERT_TRUE(home()->isNotebookPersona());
    EXPECT_EQ(home()->summaryPane(), pane);
    EXPECT_EQ(home()->contentHolder(), holder);
    EXPECT_TRUE(pane->IsShown());
    EXPECT_TRUE(home()->notebookView().editButton->IsEnabled());
    EXPECT_EQ(holder->list()->notebook(), notebooks[0].uuid);
    pump();
    guitest::screenshot(frame, "notebook-wood-pattern");

    // The same notebook with another type only moves the pane's selection.
    const unsigned long rebuilds = pane->rebuilds();
    home()->setNotebookPersona(notebooks[0].uuid, zuzedozav::type::note);
    EXPECT_EQ(pane->selected(), gui::summarywindow_t::lineid_t(zuzedozav::type::note));
    EXPECT_EQ(holder->list()->viewType(), zuzedozav::type::note);
    EXPECT_EQ(pane->rebuilds(), rebuilds);
    EXPECT_TRUE(home()->isNotebookPersona());

    // The Home button posts Home Screen, which the frame handles.
    wxCommandEvent click(wxEVT_BUTTON, gui::homewindow_t::cHomeButton);
    home()->GetEventHandler()->ProcessEvent(click);
    pump();
    EXPECT_TRUE(home()->isHomePersona());
}

// A notebook whose accent the service does not know has a white bar: its
// name is drawn in black on it, as many dark pixels as the name needs.
TEST_F(GuiHome, ANotebooksNameStandsOutOnABarOfAnUnknownAccent)
{
    connect(0);
    dress(notebooks[2].uuid, "plain", "no-such-accent");
    const wxColour accent = gui::home::titleBarColour(zuzedozav::getNotebook(notebooks[2].uuid).accentBg());
    ASSERT_EQ(accent, *wxWHITE);
    home()->setNotebookPersona(notebooks[2].uuid, zuzedozav::type::note);
    ASSERT_TRUE(home()->isNotebookPersona());
    pump();
    home()->Refresh();
    pump();
    const int W = home()->GetClientSize().x;
    const int bh = home()->notebookView().barHeight;
    // The name's part of the bar (the rounded ends left out).
    const wxImage seen = guitest::grab(home(), wxRect(64, 8, W - 104, bh));
    int bar = 0, dark = 0;
    for (int y = 0; y < seen.GetHeight(); ++y)
        for (int x = 0; x < seen.GetWidth(); ++x) {
            const wxColour c = guitest::at(seen, x, y);
            const int grey = (c.Red() + c.Green() + c.Blue()) / 3;
            bar += grey > 240;
            dark += grey < 80;
        }
    EXPECT_GT(bar, seen.GetWidth() * seen.GetHeight() / 2);
    EXPECT_GT(dark, 30) << "the name is not drawn in black";
    guitest::screenshot(frame, "notebook-unknown-accent");
}

TEST_F(GuiHome, NewItemIsFiledInTheShownNotebookOnly)
{
    connect(0);
    auto newNote = [&]() -> std::string {
        std::string filed = "?";
        shelltest::modaldriver_t<newitem_t> choose([](newitem_t* d) {
            for (const auto& cell : d->shownCells())
                if (cell.type == zuzedozav::type::note && cell.button) {
                    wxCommandEvent click(wxEVT_BUTTON, cell.button->GetId());
                    click.SetEventObject(cell.button);
                    cell.button->GetEventHandler()->ProcessEvent(click);
                    return;
                }
            d->EndModal(0);
        });
        command(frame, menuid::itemNew);
        EXPECT_EQ(choose.seen, 1);
        editframe_t* editor = nullptr;
        pumpUntil([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* e = dynamic_cast<editframe_t*>(w); e && !wxTheApp->IsScheduledForDestruction(e))
                    editor = e;
            return editor != nullptr;
        }, std::chrono::seconds(5));
        if (!editor)
            return filed;
        wxCommandEvent ok(wxEVT_BUTTON, editor->okButton()->GetId());
        ok.SetEventObject(editor->okButton());
        editor->okButton()->GetEventHandler()->ProcessEvent(ok);
        pump();
        // The newest record creates the note: its workbooks, if any.
        const std::string rows = sqlite(
            "import json\n"
            "r = c.execute('SELECT value FROM changequeue ORDER BY key DESC LIMIT 1').fetchone()[0]\n"
            "cmds = json.loads(r)\n"
            "books = [c[3] for c in cmds if c[0] == 'set' and c[2] == 'workbooks']\n"
            "print(json.dumps(books[0] if books else None))\n"
            "c.execute('DELETE FROM changequeue')\nc.commit()\n");
        return rows.substr(0, rows.size() - 1);
    };
    EXPECT_EQ(newNote(), "null");  // home screen: no notebook
    command(frame, menuid::viewAll);
    EXPECT_EQ(newNote(), "null");
    home()->setNotebookPersona(notebooks[1].uuid, zuzedozav::type::everything);
    const std::string filed = newNote();
    EXPECT_NE(filed.find(notebooks[1].uuid.value()), std::string::npos) << filed;
    EXPECT_EQ(filed.find(notebooks[0].uuid.value()), std::string::npos) << filed;
}

TEST_F(GuiHome, SpaceOnAFocusedTaskRowTogglesItsCompletion)
{
    connect(0);
    command(frame, menuid::viewAll);
    gui::contentlistwindow_t* list = home()->contentHolder()->list();
    const std::vector<zuzedozav::uuid_t> tasks = db->getContents(zuzedozav::uuid_t::all(), zuzedozav::type::task);
    ASSERT_FALSE(tasks.empty());
    const zuzedozav::uuid_t task = tasks.front();
    auto complete = [&] { return zuzedozav::block_t(task, zuzedozav::override::local).prop("complete").asBool(false); };
    const bool was = complete();
    ASSERT_TRUE(list->setFocusItem(task, false));
    list->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == list; }, std::chrono::seconds(3)));
    // The real keyboard: Space is the Items menu's Toggle Complete, which
    // the frame passes through the home window to the list.
    frame->UpdateWindowUI(wxUPDATE_UI_NONE);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(menuid::itemToggleComplete));
    wxUIActionSimulator sim;
    sim.Char(WXK_SPACE);
    EXPECT_TRUE(pumpUntil([&] { return complete() != was; }, std::chrono::seconds(5)));
    EXPECT_FALSE(list->quickSearch()->isActive());
    sim.Char(WXK_SPACE);
    EXPECT_TRUE(pumpUntil([&] { return complete() == was; }, std::chrono::seconds(5)));
}

// A right-click on a row's picture opens the Items menu over the list. The
// data changes while it is open: the list rebuilds once the menu has
// closed, so the picture whose click opened it is never deleted under it.
TEST_F(GuiHome, ARowsItemsMenuOutlivesADataChange)
{
    connect(0);
    command(frame, menuid::viewAll);
    gui::contentlistwindow_t* list = home()->contentHolder()->list();
    list->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == list; }, std::chrono::seconds(3)));
    // A row in view with a picture (not a task's box).
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int top = list->GetViewStart().y * ppuY;
    int row = -1;
    pumpUntil(
        [&] {
            list->Refresh();
            list->Update();
            pump();
            for (const auto& r : list->visibleRows())
                if (r.icon && r.icon->mode() == gui::activeicon_t::passive && r.pos.y >= top &&
                    r.pos.y + r.height <= top + list->GetClientSize().y) {
                    row = r.index;
                    return true;
                }
            return false;
        },
        std::chrono::seconds(3));
    ASSERT_GE(row, 0);
    const wxWeakRef<wxWindow> icon(list->visibleRows()[row].icon.get());
    const auto before = list->rebuilds();

    // Inside the menu's loop: the data changes, and a while later Escape
    // closes the menu.
    bool open = false;
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        open = true;
        event.Skip();
    });
    int ticks = 0;
    bool aliveInMenu = false;
    unsigned long rebuildsInMenu = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!open || ticks < 0)
            return;
        if (ticks++ == 0) {
            dataChanged();
            return;
        }
        if (ticks < 15)
            return;
        ticks = -1;
        aliveInMenu = icon.get() != nullptr;
        rebuildsInMenu = list->rebuilds();
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.Start(20);
    wxUIActionSimulator sim;
    sim.MouseMove(icon->GetScreenPosition() + wxPoint(20, 20));
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(pumpUntil([&] { return ticks < 0; }, std::chrono::seconds(10))) << "the menu opened: " << open;
    EXPECT_TRUE(pumpUntil([&] { return list->rebuilds() > before; }, std::chrono::seconds(5)));
    timer.Stop();
    EXPECT_TRUE(aliveInMenu);
    EXPECT_EQ(rebuildsInMenu, before);
    pump();
    EXPECT_EQ(list->rebuilds(), before + 1);
    EXPECT_FALSE(list->visibleRows().empty());
}

}  // namespace
}  // namespace hometest
