// The frame's menus walked on a real frame against the table kept in
// menus.txt; the status bar's fields and the alert indicator's place; the
// size limit; and the problem accelerators, which only the menu bar loses.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "gui/home/homewindow.h"
#include "gui/shell/alertindicator.h"
#include "gui/menuid.h"
#include "shell_fixture.h"
#include "zuzedozav/uuid.h"

namespace shelltest {
namespace {

struct row_t {
    std::string menu;
    int id = 0;  // 0: separator
    std::string label;
    std::string kind;
    std::string help;
};

std::string _trim(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<row_t> _table()
{
    std::ifstream in(testsupport::source_dir() / "tests/gui/shell/menus.txt");
    EXPECT_TRUE(in) << "menus.txt";
    std::vector<row_t> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            f.push_back(_trim(part));
        f.resize(5);
        row_t r{f[0], f[1] == "-" ? 0 : std::stoi(f[1]), f[2], f[3], f[4]};
        for (auto at = r.label.find("\\t"); at != std::string::npos; at = r.label.find("\\t"))
            r.label.replace(at, 2, "\t");
        rows.push_back(r);
    }
    return rows;
}

std::vector<row_t> _rowsOf(const std::vector<row_t>& table, const std::string& menu)
{
    std::vector<row_t> rows;
    for (const row_t& r : table)
        if (r.menu == menu)
            rows.push_back(r);
    return rows;
}

std::string _kind(const wxMenuItem* item)
{
    if (item->IsSeparator())
        return "separator";
    if (item->GetKind() == wxITEM_CHECK)
        return "check";
    return item->GetKind() == wxITEM_NORMAL ? "normal" : "other";
}

void _expectMenu(const wxMenu* menu, const std::vector<row_t>& rows, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(menu);
    const wxMenuItemList& items = menu->GetMenuItems();
    ASSERT_EQ(items.size(), rows.size());
    size_t i = 0;
    for (const wxMenuItem* item : items) {
        const row_t& r = rows[i++];
        SCOPED_TRACE(r.label);
        EXPECT_FALSE(item->IsSubMenu());
        EXPECT_EQ(_kind(item), r.kind);
        if (r.id == 0)
            continue;
        EXPECT_EQ(item->GetId(), r.id);
        EXPECT_EQ(item->GetItemLabel().utf8_string(), r.label);
        EXPECT_EQ(item->GetHelp().utf8_string(), r.help);
    }
}

using GuiFrameMenus = frame_test;
using testsupport::pump;

// A key press for `frame`'s window as the display would deliver it.
GdkEvent* _keyEvent(wxWindow* frame, guint keyval)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count))
        return nullptr;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame->GetHandle())));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    return event;
}

// The key handled at once: no idle moment passes.
void _pressNow(wxWindow* frame, guint keyval)
{
    GdkEvent* event = _keyEvent(frame, keyval);
    ASSERT_TRUE(event) << "no key gives " << keyval;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

TEST_F(GuiFrameMenus, BarAndPopUpsHoldTheTableInOrder)
{
    const std::vector<row_t> table = _table();
    ASSERT_FALSE(table.empty());
    gui::frame_t* frame = makeFrame();
    wxMenuBar* bar = frame->GetMenuBar();
    const char* titles[] = {"&File", "&View", "&Notebook", "&Items", "&Sync", "&Help"};
    ASSERT_EQ(bar->GetMenuCount(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), titles[i]);
        std::string name = titles[i];
        name.erase(0, 1);
        _expectMenu(bar->GetMenu(i), _rowsOf(table, name), name);
    }
    _expectMenu(frame->notebookMenu(), _rowsOf(table, "Notebook"), "notebook pop-up");
    _expectMenu(frame->itemMenu(), _rowsOf(table, "Items"), "item pop-up");
    // The pop-ups are menus of their own, on no window.
    EXPECT_NE(frame->notebookMenu(), bar->GetMenu(2));
    EXPECT_NE(frame->itemMenu(), bar->GetMenu(3));
    EXPECT_FALSE(frame->notebookMenu()->GetWindow());
    EXPECT_FALSE(frame->itemMenu()->GetMenuBar());
}

// The first frame shows the titles only; the entries come at the first idle
// moment, or with a key pressed before it, which then finds its accelerator.
TEST_F(GuiFrameMenus, EntriesComeAtTheFirstIdleMomentOrWithAnEarlierKey)
{
    {
        auto* frame = new gui::frame_t();
        frame->Show();
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_EQ(bar->GetMenuCount(), 6u);
        EXPECT_FALSE(bar->FindItem(menuid::viewAll));
        pump();
        EXPECT_TRUE(bar->FindItem(menuid::viewAll));
        frame->Destroy();
        pump();
    }
    // The window has looked its accelerators up already (as at any key
    // pressed earlier): it takes in new ones only at its next idle moment.
    auto lookedUp = [](gui::frame_t* frame) {
        GdkEvent* earlier = _keyEvent(frame, GDK_KEY_F9);
        ASSERT_TRUE(earlier);
        gtk_window_activate_key(GTK_WINDOW(frame->GetHandle()), &earlier->key);
        gdk_event_free(earlier);
    };
    // Each key's command reaches the frame once (the frame's own messages
    // are menu events too).
    std::vector<int> commands;
    auto counted = [&](gui::frame_t* frame) {
        frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
            if (e.GetId() == menuid::viewAll || e.GetId() == menuid::viewAlerts)
                commands.push_back(e.GetId());
            e.Skip();
        });
        return frame;
    };
    // F2 (All My Stuff) before the first idle moment; F3 (Alerts) right
    // after the idle moment that added the entries, then F2 once they settled.
    gui::frame_t* frame = counted(new gui::frame_t());
    frame->Show();
    ASSERT_FALSE(frame->GetMenuBar()->FindItem(menuid::viewAll));
    lookedUp(frame);
    _pressNow(frame, GDK_KEY_F2);
    EXPECT_TRUE(frame->GetMenuBar()->FindItem(menuid::viewAll));
    EXPECT_TRUE(frame->home()->selectedNotebook() == zuzedozav::uuid_t::all());
    EXPECT_EQ(commands, std::vector<int>{menuid::viewAll});
    frame->Destroy();
    pump();

    commands.clear();
    frame = counted(new gui::frame_t());
    frame->Show();
    lookedUp(frame);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(frame->GetMenuBar()->FindItem(menuid::viewAll));
    _pressNow(frame, GDK_KEY_F3);
    pump();
    _pressNow(frame, GDK_KEY_F2);
    EXPECT_EQ(commands, (std::vector<int>{menuid::viewAlerts, menuid::viewAll}));
    frame->Destroy();
    pump();

    // A menu opened first (the toolkit tells the frame as the menu maps).
    frame = new gui::frame_t();
    frame->Show();
    wxMenu* view = frame->GetMenuBar()->GetMenu(1);
    ASSERT_EQ(view->GetMenuItemCount(), 0u);
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, view);
    frame->ProcessWindowEvent(opened);
    EXPECT_EQ(view->GetMenuItemCount(), 4u);
}

TEST_F(GuiFrameMenus, StatusBarLayoutAndSizeLimit)
{
    gui::frame_t* frame = makeFrame();
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetFieldsCount(), 2);
    EXPECT_EQ(bar->GetStatusWidth(0), -1);
    EXPECT_EQ(bar->GetStatusWidth(1), bar->GetClientSize().y + 2);
    gui::alertcontrol_t* alerts = frame->alertControl();
    ASSERT_TRUE(alerts);
    EXPECT_EQ(alerts->GetParent(), bar);
    wxRect field;
    bar->GetFieldRect(1, field);
    EXPECT_EQ(alerts->GetPosition(), field.GetTopLeft());

    // A resize keeps the indicator in its field.
    frame->SetSize(wxSize(900, 700));
    testsupport::pump();
    bar->GetFieldRect(1, field);
    EXPECT_EQ(alerts->GetPosition(), field.GetTopLeft());

    // The home window's minimum with all that the frame puts around its
    // client area: the menu bar and the status bar within, the border.
    const wxSize least = frame->GetMinSize();
    EXPECT_EQ(least, frame->home()->GetMinSize() + (frame->GetSize() - frame->GetClientSize()));
    ASSERT_TRUE(frame->GetMenuBar());
    EXPECT_GE(least.y, frame->home()->GetMinSize().y + bar->GetSize().y + frame->GetMenuBar()->GetSize().y);
    frame->SetSize(wxSize(10, 10));
    testsupport::pump();
    EXPECT_GE(frame->GetSize().x, least.x);
    EXPECT_GE(frame->GetSize().y, least.y);
}

TEST_F(GuiFrameMenus, QuickSearchTakesProblemAcceleratorsFromTheBarOnly)
{
    gui::frame_t* frame = makeFrame();
    wxMenuBar* bar = frame->GetMenuBar();
    const std::map<int, std::string> problems = {{38, "&Remove from Notebook..."},
                                                 {40, "Toggle &Complete"},
                                                 {41, "Toggle &Flagged/Liked"},
                                                 {42, "&Notebooks..."},
                                                 {43, "&Tags..."},
                                                 {44, "&Attachments..."}};
    std::map<int, wxString> before;
    for (const auto& [id, bare] : problems)
        before[id] = bar->GetLabel(id);

    command(frame, 5);  // quick search shown
    for (const auto& [id, bare] : problems) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bar->FindItem(id)->GetItemLabel().utf8_string(), bare);
        EXPECT_EQ(frame->itemMenu()->FindItem(id)->GetItemLabel(), before[id]) << "pop-up unchanged";
    }
    // Keys that are no typing keys stay.
    EXPECT_EQ(bar->FindItem(35)->GetItemLabel().utf8_string(), "New &Item...\tCtrl+I");
    EXPECT_EQ(bar->FindItem(25)->GetItemLabel().utf8_string(), "&Synchronize with Zuzedozav\tF5");

    command(frame, 6);  // hidden again
    for (const auto& [id, bare] : problems)
        EXPECT_EQ(bar->FindItem(id)->GetItemLabel(), before[id]) << id;
}

}  // namespace
}  // namespace shelltest
