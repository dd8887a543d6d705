// The notebook view's summary pane and content list while the home screen
// shows: a sync round that brings a new item, or a new alert, rebuilds
// neither of the hidden windows, and a hidden list last showing Alerts marks
// nothing seen; coming back shows the data as it is then after exactly one
// rebuild of each. Items come as the stand-in serves them, made there as
// another device would make them.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/home/summarywindow.h"
#include "home_fixture.h"
#include "screenshot.h"
#include "signals.h"
#include "zuzedozav/date.h"

namespace hometest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;

struct rebuilds_t {
    unsigned long pane = 0;
    unsigned long list = 0;
};

class GuiHiddenPanes : public home_test {
protected:
    ~GuiHiddenPanes() override
    {
        if (db)
            db->setClock({});
    }
    gui::summarywindow_t* pane() const { return home()->summaryPane(); }
    gui::contentlistwindow_t* list() const { return home()->contentHolder()->list(); }
    rebuilds_t rebuilds() const { return {pane()->rebuilds(), list()->rebuilds()}; }

    // A round on a thread of its own, as the sync thread runs one, with the
    // GUI thread's loop turning; then whatever it posted is handled.
    void syncRound()
    {
        std::atomic<bool> done{false}, ok{false};
        std::thread sync([&] {
            ok = round();
            done = true;
        });
        pumpUntil([&] { return done.load(); }, std::chrono::seconds(60));
        sync.join();
        ASSERT_TRUE(ok);
        pump();
        pump();
    }
    // An item made at the service, filed in `notebook`, with the properties
    // `props` (name, JSON text) set; its identifier text.
    std::string makeElsewhere(const std::string& type, const std::string& name, const zuzedozav::uuid_t& notebook,
                              const std::vector<std::pair<std::string, std::string>>& props = {})
    {
        const std::string id = zuzedozav::uuid_t::generateForNewItem().value();
        const std::string wrapped = "\"/UUID(" + id + ")/\"";
        std::string commands = "[[\"create\", \"" + type + "\", " + wrapped + "], [\"set\", " + wrapped +
                               ", \"name\", \"" + name + "\"], [\"set\", " + wrapped + ", \"workbooks\", [\"" +
                               notebook.value() + "\"]]";
        for (const auto& [prop, value] : props)
            commands += ", [\"set\", " + wrapped + ", \"" + prop + "\", " + value + "]";
        const velmora::json_t answer = parse(service->control("POST", "change", "{\"commands\": " + commands + "]}"));
        EXPECT_TRUE(answer["ok"].asBool(false)) << commands;
        return id;
    }
    static bool lists(const gui::contentlistwindow_t* list, const std::string& id)
    {
        for (const auto& row : list->items())
            if (row.uuid.value() == id)
                return true;
        return false;
    }
    // python3's sqlite3 on the profile: the visible items of `notebook`
    // ("all": every notebook) and those of them of type code `type`.
    std::pair<std::string, std::string> sqliteCounts(const std::string& notebook, unsigned long type) const
    {
        const std::string out =
            sqlite("t = 'blocks' if sys.argv[2] == 'all' else 'notebook-' + sys.argv[2]\n"
                   "ev = c.execute('SELECT count(*) FROM [%s] WHERE visible!=0' % t).fetchone()[0]\n"
                   "ty = c.execute('SELECT count(*) FROM [%s] WHERE type=?' % t, (int(sys.argv[3]),)).fetchone()[0]\n"
                   "print(ev, ty)\n",
                   {notebook, std::to_string(type)});
        const std::size_t space = out.find(' ');
        return {out.substr(0, space), out.substr(space + 1, out.size() - space - 2)};
    }
    static std::string countOf(const gui::summarywindow_t* pane, zuzedozav::type::type_t type)
    {
        for (const auto& line : pane->typeSection())
            if (line.isType(type))
                return line.countText.utf8_string();
        return "none";
    }
};

TEST_F(GuiHiddenPanes, ANewAlertWhileHomeStaysNewAndTheHiddenPanesDoNoWork)
{
    connect(0);
    // The account's due alarms fire at a first minute check; the Alerts view
    // then marks them seen.
    db->checkPendingAlerts();
    command(frame, menuid::viewAlerts);
    pump();
    pump();
    ASSERT_TRUE(list()->showingAlerts());
    const auto seen = db->activeAlertCounts(zuzedozav::uuid_t::all());
    ASSERT_EQ(seen.second, 0u);
    command(frame, menuid::viewHome);
    pump();
    ASSERT_TRUE(home()->isHomePersona());
    const rebuilds_t before = rebuilds();

    // A reminder due in a few seconds, made elsewhere: the round stores it
    // armed, and the minute check after its time fires it.
    const long long at = zuzedozav::date_t::now().value() + 3000;
    const std::string date = "{\"uuid\": \"/UUID(" + zuzedozav::uuid_t::generateForNewItem().value() +
                             ")/\", \"type\": \"/Type(DateTimeObject)/\", \"properties\": {\"date\": \"/Date(" +
                             std::to_string(at) + ")/\"}}";
    const std::string reminder = makeElsewhere("Reminder", "Call back", notebooks[0].uuid, {{"date", date}});
    syncRound();
    db->setClock([at] { return at + 1000; });
    ASSERT_TRUE(db->checkPendingAlerts());
    pump();
    pump();
    EXPECT_EQ(pane()->rebuilds(), before.pane);
    EXPECT_EQ(list()->rebuilds(), before.list);
    EXPECT_EQ(db->activeAlertCounts(zuzedozav::uuid_t::all()),
              (std::pair<unsigned long, unsigned long>(seen.first + 1, 1)));
    EXPECT_EQ(sqlite("print(c.execute('SELECT isnew FROM activealerts WHERE uuid=?', (sys.argv[2],)).fetchone())\n",
                     {reminder}),
              "(1,)\n");

    // Back in All My Stuff: one rebuild of each, the alert still new.
    command(frame, menuid::viewAll);
    pump();
    pump();
    EXPECT_EQ(pane()->rebuilds(), before.pane + 1);
    EXPECT_EQ(list()->rebuilds(), before.list + 1);
    EXPECT_EQ(pane()->countSection().at(2).countText.utf8_string(),
              std::to_string(seen.first + 1) + " (1 New)");
    EXPECT_TRUE(lists(list(), reminder));
    guitest::screenshot(frame, "hidden-panes-new-alert");
}

// Each view left for the home screen (a change's message still queued), a
// note arriving meanwhile, then entered again: the list holds the note and
// the pane's counts are the database's. A view of one type rebuilds the pane
// at once on entry: still one rebuild, none more when its message comes.
TEST_F(GuiHiddenPanes, BackInAViewItsDataIsCurrentAfterOneRebuildOfEach)
{
    connect(0);
    const zuzedozav::uuid_t shelf = notebooks[0].uuid;
    const struct {
        const char* name;
        zuzedozav::uuid_t notebook;
        std::string arg;
        zuzedozav::type::type_t type;
    } views[] = {
        {"a notebook, every type", shelf, shelf.value(), zuzedozav::type::everything},
        {"a notebook's notes", shelf, shelf.value(), zuzedozav::type::note},
        {"All My Stuff", zuzedozav::uuid_t::all(), "all", zuzedozav::type::everything},
    };
    int made = 0;
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        home()->setNotebookPersona(v.notebook, v.type);
        pump();
        pump();
        // A change whose message is still queued as the view is left asks
        // the hidden windows for nothing.
        const rebuilds_t before = rebuilds();
        dataChanged();
        command(frame, menuid::viewHome);
        pump();
        ASSERT_TRUE(home()->isHomePersona());
        EXPECT_EQ(pane()->rebuilds(), before.pane);
        EXPECT_EQ(list()->rebuilds(), before.list);

        const std::string note = makeElsewhere("Note", "made elsewhere " + std::to_string(++made), shelf);
        syncRound();
        EXPECT_EQ(pane()->rebuilds(), before.pane);
        EXPECT_EQ(list()->rebuilds(), before.list);

        home()->setNotebookPersona(v.notebook, v.type);
        pump();
        pump();
        EXPECT_EQ(pane()->rebuilds(), before.pane + 1);
        EXPECT_EQ(list()->rebuilds(), before.list + 1);
        EXPECT_TRUE(lists(list(), note));
        const auto [everything, notes] = sqliteCounts(v.arg, zuzedozav::type::note);
        EXPECT_EQ(pane()->countSection().at(0).countText.utf8_string(), everything);
        EXPECT_EQ(countOf(pane(), zuzedozav::type::note), notes);
        command(frame, menuid::viewHome);
        pump();
    }
}

// The home screen's tiles while a notebook is shown: a round that brings a
// note reads none of their counts, and the home screen shows the new count
// as it comes back.
TEST_F(GuiHiddenPanes, TheTilesFollowNoDataWhileANotebookIsShown)
{
    connect(0);
    const zuzedozav::uuid_t shelf = notebooks[0].uuid;
    const unsigned long held = home()->heldCount(shelf);
    ASSERT_EQ(std::to_string(held), sqliteCounts(shelf.value(), zuzedozav::type::note).first);
    home()->setNotebookPersona(shelf, zuzedozav::type::everything);
    pump();
    pump();
    const rebuilds_t before = rebuilds();
    const std::string note = makeElsewhere("Note", "made while shown", shelf);
    syncRound();
    EXPECT_TRUE(lists(list(), note));
    EXPECT_GT(list()->rebuilds(), before.list);
    EXPECT_EQ(home()->heldCount(shelf), held);

    command(frame, menuid::viewHome);
    pump();
    ASSERT_TRUE(home()->isHomePersona());
    EXPECT_EQ(home()->heldCount(shelf), held + 1);
    EXPECT_EQ(std::to_string(home()->heldCount(shelf)), sqliteCounts(shelf.value(), zuzedozav::type::note).first);
}

// The home screen through data changes: one that leaves every tile as it
// was (an item renamed elsewhere) paints nothing; one that changes a count
// paints the tiles with it.
TEST_F(GuiHiddenPanes, TheHomeScreenIsPaintedAgainOnlyWhenATileChanges)
{
    connect(0);
    const zuzedozav::uuid_t shelf = notebooks[0].uuid;
    const std::string note = makeElsewhere("Note", "first name", shelf);
    syncRound();
    const unsigned long held = home()->heldCount(shelf);
    ASSERT_TRUE(home()->isHomePersona());

    // Counted above the home window's own handlers, letting each paint on.
    int paints = 0;
    wxEvtHandler counter;
    counter.Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    home()->PushEventHandler(&counter);
    struct pop_t {
        wxWindow* w;
        ~pop_t() { w->PopEventHandler(false); }
    } pop{home()};
    home()->Refresh();
    home()->Update();
    pump();
    ASSERT_GT(paints, 0) << "the counter sees no paint";

    paints = 0;
    const std::string wrapped = "\"/UUID(" + note + ")/\"";
    ASSERT_TRUE(parse(service->control("POST", "change",
                                       "{\"commands\": [[\"set\", " + wrapped + ", \"name\", \"second name\"]]}"))["ok"]
                    .asBool(false));
    syncRound();
    home()->Update();
    pump();
    EXPECT_EQ(home()->heldCount(shelf), held);
    EXPECT_EQ(paints, 0) << "an unchanged home screen was painted again";

    makeElsewhere("Note", "one more", shelf);
    syncRound();
    home()->Update();
    pump();
    EXPECT_EQ(home()->heldCount(shelf), held + 1);
    EXPECT_GT(paints, 0) << "a new count was not painted";
}

}  // namespace
}  // namespace hometest
