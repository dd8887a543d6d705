// The content list on a profile synced from the stand-in service over
// loopback TLS: edits made from the list become change records that the next
// round uploads, and the stand-in's copy agrees; a sync of 2,000 items while
// a list is open rebuilds it once per burst of signals and leaves its rows
// equal to the model, with a question open meanwhile; paging through the
// synced rows keeps only the rows near the view with child windows, and a
// row's controls made again on its return work under the real mouse.
#include <atomic>
#include <chrono>
#include <thread>

#include <wx/uiaction.h>

#include "config.h"
#include "gui/activeicon.h"
#include "gui/contentlist/controlribbon.h"
#include "keys.h"
#include "model.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/status.h"

namespace {

using namespace contentlisttest;
using gui::contentlistwindow_t;
using testsupport::pump;

class GuiContentListStandin : public list_test {
protected:
    void SetUp() override
    {
        list_test::SetUp();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        paths::themecache = (dir.path() / "theme-cache").string();
        std::filesystem::create_directories(dir.path() / "theme-cache");
        db->user.shard(velmora::u8string("ab"));
        cfg.reset(new config_t(std::filesystem::path(paths::userdata.string()) / "profile.cfg"));
        cfg->readDb();
    }
    void TearDown() override
    {
        if (service)
            testsupport::pumpUntil([] { return taskmanager.stopped(); }, std::chrono::seconds(20));
        // The settings save themselves into the database: before it goes.
        svc.reset();
        cfg.reset();
        list_test::TearDown();
        if (service) {
            globals::deinitService();
            velmora::comms::set_online(false);
        }
        service.reset();
        paths::themecache.clear();
    }
    // `svc` signed in at a stand-in with `items` generated items.
    void connect(int items)
    {
        connectTo(std::vector<std::string>{"--items", std::to_string(items), "--seed", "44", "--system-data"});
    }
    void connectTo(const std::vector<std::string>& options)
    {
        service = std::make_unique<testsupport::standin_t>(options);
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        const velmora::json_t t = coretest::parse(service->control("POST", "access-token"));
        svc.reset();
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
    }
    static bool round()
    {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        const bool ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // The stand-in's copy of the account: items by bare identifier.
    std::map<std::string, velmora::json_t> account() const
    {
        std::map<std::string, velmora::json_t> out;
        const velmora::json_t all = coretest::parse(service->control("GET", "account"));
        const velmora::json_t& items = all["items"];
        for (std::size_t i = 0; i < items.size(); ++i)
            out.insert_or_assign(zuzedozav::uuid_t(items[i]["uuid"].asString().string()).value(), items[i]);
        return out;
    }
    // The change queue's records, as python3's sqlite3 reads them.
    std::vector<std::string> queue() const
    {
        const auto r = testsupport::run_python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                               "for (v,) in c.execute('SELECT value FROM changequeue ORDER BY key'):\n"
                                               "    print(v)\n",
                                               {storage()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    static void painted(contentlistwindow_t* list)
    {
        list->Refresh();
        list->Update();
        pump();
    }
    // The first focusable row after `from` whose item matches.
    static int findRow(const contentlistwindow_t* list, int from, bool task)
    {
        const auto& rows = list->visibleRows();
        for (int i = from + 1; i < static_cast<int>(rows.size()); ++i)
            if (!rows[i].isLabel() && !rows[i].uuid.isEllipses() &&
                (rows[i].summary.type == static_cast<std::uint32_t>(zuzedozav::type::task)) == task)
                return i;
        return -1;
    }

    std::unique_ptr<testsupport::standin_t> service;
};

// Flag, remove from the notebook, complete and shred from a notebook's list
// (a declined shred first): four records, uploaded by the next round; the
// stand-in's copy then carries each edit, and the list that follows the
// round equals the model.
TEST_F(GuiContentListStandin, EditsFromTheListReachTheServiceAndComeBack)
{
    testsupport::scripted_prompt_t prompt;
    connect(120);
    ASSERT_TRUE(round());
    // A notebook that holds a task.
    std::string notebook;
    for (const auto& [id, item] : account())
        if (item["type"].asString().string() == "/Type(Task)/" && !item["deleted"].asBool(false) && notebook.empty())
            notebook = item["properties"]["workbooks"][0].asString().string();
    ASSERT_FALSE(notebook.empty());
    auto* holder = makeList();
    auto* list = holder->list();
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t(notebook), allTypes));
    list->setSorting(gui::sortby::title);
    painted(list);
    ASSERT_TRUE(queue().empty());

    // Each row is picked afresh: every edit rebuilds the list.
    auto act = [&](bool task, int skip, menuid::type_t command) {
        int row = -1;
        for (int k = 0; k <= skip; ++k)
            row = findRow(list, row, task);
        EXPECT_GE(row, 0);
        if (row < 0)
            return std::string();
        const std::string id = list->visibleRows()[row].uuid.value();
        list->setFocusItem(row, false);
        painted(list);
        list->onMenuCommand(command);
        pump();
        pump();
        return id;
    };
    const std::string flagged = act(false, 0, menuid::itemFlag);
    prompt.expect("Confirm", wxYES, "Remove this item from this notebook?\n\nNote that this will NOT delete the "
                                    "item from your collection, only from this notebook.");
    const std::string removed = act(false, 1, menuid::itemRemove);
    const std::string completed = act(true, 0, menuid::itemToggleComplete);
    prompt.expect("Confirm", wxNO);
    const std::string kept = act(false, 2, menuid::itemShred);
    ASSERT_EQ(queue().size(), 3u);
    prompt.expect("Confirm", wxYES);
    const std::string shredded = act(false, 2, menuid::itemShred);
    EXPECT_EQ(kept, shredded);
    EXPECT_EQ(prompt.boxes.size(), 3u);

    const std::vector<std::string> records = queue();
    ASSERT_EQ(records.size(), 4u);
    const std::string expected[] = {flagged, removed, completed, shredded};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(records[i].find(expected[i]), std::string::npos) << records[i];
    EXPECT_NE(records[0].find("\"flagged\",true"), std::string::npos) << records[0];
    EXPECT_NE(records[1].find("\"workbooks\""), std::string::npos) << records[1];
    EXPECT_NE(records[2].find("\"complete\",true"), std::string::npos) << records[2];
    EXPECT_NE(records[3].find("\"delete\""), std::string::npos) << records[3];

    ASSERT_TRUE(round());
    EXPECT_TRUE(queue().empty());
    auto copy = account();
    EXPECT_TRUE(copy.at(flagged)["properties"]["flagged"].asBool(false));
    const velmora::json_t& books = copy.at(removed)["properties"]["workbooks"];
    for (std::size_t i = 0; i < books.size(); ++i)
        EXPECT_NE(books[i].asString().string(), notebook);
    EXPECT_TRUE(copy.at(completed)["properties"]["complete"].asBool(false));
    EXPECT_TRUE(copy.at(shredded)["deleted"].asBool(false));

    // The round's own dataChanged rebuilt the list.
    pump();
    pump();
    const std::vector<view_t> views = {{notebook, -1, "", gui::sortby::title, ""}};
    const auto model = contentlisttest::model(views, std::time(nullptr), storage());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_TRUE(rowList(rowsOf(list)) == rowList(model[0])) << firstDifference(rowsOf(list), model[0]);
    const std::string listed = rowsOf(list);
    EXPECT_NE(listed.find(flagged), std::string::npos);
    EXPECT_EQ(listed.find(removed), std::string::npos);
    EXPECT_EQ(listed.find(shredded), std::string::npos);
}

// A shred question that stays open until the sync thread's data arrives.
class waiting_prompt_t : public gui::prompt_t {
public:
    explicit waiting_prompt_t(std::atomic<int>& signals) : signals(signals) { previous = gui::setPrompt(this); }
    ~waiting_prompt_t() override { gui::setPrompt(previous); }
    int ask(wxWindow*, const wxString&, const wxString&, long, long) override
    {
        const int before = signals.load();
        waited = testsupport::pumpUntil([&] { return signals.load() > before; }, std::chrono::seconds(60));
        ++asked;
        return wxYES;
    }
    bool launch(const wxString&) override { return false; }
    wxString chooseFolder(wxWindow*, const wxString&, const wxString&) override { return wxString(); }
    std::optional<wxString> enterText(wxWindow*, const wxString&, const wxString&, const wxString&) override
    {
        return std::nullopt;
    }
    std::atomic<int>& signals;
    gui::prompt_t* previous = nullptr;
    bool waited = false;
    int asked = 0;
};

// 2,000 items arrive page by page while All My Stuff is listed, painted and
// walked with the keys, and a shred question is open across a burst: the
// list rebuilds at most once per signal, ends equal to the model, and ASan
// sees no row or control used after it went.
TEST_F(GuiContentListStandin, SyncOfTwoThousandItemsWithTheListOpen)
{
    // Items of the profile's own, so the list has rows to act on at once.
    for (unsigned n = 1; n <= 40; ++n)
        add({n, "Note", "local " + std::to_string(n), 1600000000000 + n, false});
    connect(2000);
    auto* holder = makeList();
    auto* list = holder->list();
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t::all(), allTypes));
    list->SetFocus();
    std::atomic<int> signals{0};
    const auto c1 = dataChanged.connect([&] { ++signals; });
    const auto c2 = alertsChanged.connect([&] { ++signals; });
    const auto before = list->rebuilds();
    std::atomic<bool> done{false}, ok{false};
    std::thread sync([&] {
        ok = round();
        done = true;
    });
    waiting_prompt_t prompt(signals);
    bool shredAsked = false;
    std::string shredded;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        pump();
        if (list->visibleRows().empty())
            continue;
        // Walk, page and paint: rows' controls come and go with the rebuilds.
        guitest::typeKey(list, WXK_DOWN);
        guitest::typeKey(list, WXK_PAGEDOWN);
        painted(list);
        if (!shredAsked && list->focusIndex() >= 0) {
            shredAsked = true;
            shredded = list->visibleRows()[list->focusIndex()].uuid.value();
            list->onMenuCommand(menuid::itemShred);
        }
    }
    sync.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(prompt.waited);
    EXPECT_EQ(db->index(zuzedozav::uuid_t(shredded)), 0u) << shredded;
    pump();
    pump();
    c1.disconnect();
    c2.disconnect();
    const auto rebuilt = list->rebuilds() - before;
    RecordProperty("rebuilds", std::to_string(rebuilt));
    RecordProperty("signals", std::to_string(signals.load()));
    EXPECT_GE(rebuilt, 1u);
    EXPECT_LE(rebuilt, static_cast<unsigned long>(signals.load()));

    const std::vector<view_t> views = {{"all", -1, "", gui::sortby::created, ""}};
    const auto model = contentlisttest::model(views, std::time(nullptr), storage());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_GT(list->items().size(), 1500u);
    EXPECT_TRUE(rowList(rowsOf(list)) == rowList(model[0])) << firstDifference(rowsOf(list), model[0]);
}

// A round that renames, flags and deletes items on another device and makes
// one there: the list's next rebuild shows each change and leaves every
// other row as it was, equal to the model read from the file.
// A rebuild after a sync reads again only the rows the sync wrote, and the
// rows then equal the model's, for every item and for one notebook, into
// and out of which items move.
TEST_F(GuiContentListStandin, ChangesFromAnotherDeviceReachTheRowsTheyChange)
{
    connect(60);
    ASSERT_TRUE(round());
    auto* holder = makeList();
    auto* list = holder->list();
    const auto notebookType = static_cast<std::uint32_t>(zuzedozav::type::value(std::string("Workbook")));
    auto wrap = [](const std::string& id) { return "\"/UUID(" + id + ")/\""; };
    // The notebook holding the most items, and another one.
    std::vector<std::pair<std::size_t, std::string>> notebooks;
    for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks())
        notebooks.emplace_back(db->getContents(n.uuid, zuzedozav::type::everything).size(), n.uuid.value());
    ASSERT_GE(notebooks.size(), 2u);
    std::sort(notebooks.rbegin(), notebooks.rend());
    const std::string home = notebooks[0].second, other = notebooks[1].second;
    ASSERT_GE(notebooks[0].first, 8u);

    for (const std::string& shownNotebook : {std::string("all"), home}) {
        SCOPED_TRACE(shownNotebook);
        const zuzedozav::uuid_t view = shownNotebook == "all" ? zuzedozav::uuid_t::all() : zuzedozav::uuid_t(home);
        ASSERT_TRUE(holder->setNotebook(view, allTypes));
        list->setSorting(gui::sortby::title);
        list->setSorting(gui::sortby::created);
        painted(list);
        std::vector<std::string> ids;
        for (const auto& row : list->visibleRows())
            if (!row.isLabel() && !row.uuid.isEllipses() && row.summary.type != notebookType)
                ids.push_back(row.uuid.value());
        ASSERT_GE(ids.size(), 8u);
        const std::string renamed = ids[1], flagged = ids[3], deleted = ids[5], movedOut = ids[7];
        std::string movedIn;
        // From the other notebook, one the list does not show yet where it can.
        for (const zuzedozav::uuid_t& id : db->getContents(zuzedozav::uuid_t(other), zuzedozav::type::everything))
            if (std::find(ids.begin(), ids.begin() + 8, id.value()) == ids.begin() + 8 &&
                (shownNotebook == "all" || std::find(ids.begin(), ids.end(), id.value()) == ids.end()))
                movedIn = id.value();
        ASSERT_FALSE(movedIn.empty());
        const std::string made = zuzedozav::uuid_t::generateForNewItem().value();
        service->control("POST", "change",
                         "{\"commands\": [[\"set\", " + wrap(renamed) + ", \"name\", \"Aardvark renamed\"], "
                         "[\"set\", " + wrap(flagged) + ", \"flagged\", true], "
                         "[\"delete\", " + wrap(deleted) + "], "
                         "[\"set\", " + wrap(movedOut) + ", \"workbooks\", [\"" + other + "\"]], "
                         "[\"set\", " + wrap(movedIn) + ", \"workbooks\", [\"" + home + "\"]], "
                         "[\"create\", \"Note\", " + wrap(made) + "], [\"set\", " + wrap(made) + ", \"name\", \"made there\"], "
                         "[\"set\", " + wrap(made) + ", \"workbooks\", [\"" + home + "\"]]]}");
        const auto before = list->rebuilds();
        const auto partial = list->partialReads();
        ASSERT_TRUE(round());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return list->rebuilds() != before; }, std::chrono::seconds(20)));
        painted(list);
        EXPECT_GT(list->partialReads(), partial);
        const std::vector<std::string> rows = shown(list);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "Aardvark renamed"), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), "made there"), rows.end());
        const std::vector<view_t> views = {{shownNotebook, -1, "", gui::sortby::created, ""}};
        const auto model = contentlisttest::model(views, std::time(nullptr), storage());
        ASSERT_EQ(model.size(), 1u);
        EXPECT_TRUE(rowList(rowsOf(list)) == rowList(model[0])) << firstDifference(rowsOf(list), model[0]);
        const auto& items = list->items();
        const auto find = [&](const std::string& id) {
            return std::find_if(items.begin(), items.end(), [&](const auto& row) { return row.uuid.value() == id; });
        };
        EXPECT_EQ(find(deleted), items.end());
        ASSERT_NE(find(flagged), items.end());
        EXPECT_TRUE(find(flagged)->summary.flagged);
        if (shownNotebook != "all") {
            EXPECT_EQ(find(movedOut), items.end());
            EXPECT_NE(find(movedIn), items.end());
        }
    }
}

// An item renamed and moved to another notebook here, its edit still queued,
// that another device renames and flags: a download alone leaves the list on
// the local copy (the title given here, in the notebook it was moved to, with
// the other device's flag), and the round that uploads the edit leaves the
// service's merged copy, as the model read from the file has it.
TEST_F(GuiContentListStandin, AnEditStillQueuedIsWhatTheListShowsAfterADownloadAlone)
{
    connect(60);
    ASSERT_TRUE(round());
    auto* holder = makeList();
    auto* list = holder->list();
    const auto notebookType = static_cast<std::uint32_t>(zuzedozav::type::value(std::string("Workbook")));
    std::vector<std::pair<std::size_t, std::string>> notebooks;
    for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks())
        notebooks.emplace_back(db->getContents(n.uuid, zuzedozav::type::everything).size(), n.uuid.value());
    ASSERT_GE(notebooks.size(), 2u);
    std::sort(notebooks.rbegin(), notebooks.rend());
    const std::string home = notebooks[0].second, other = notebooks[1].second;
    zuzedozav::uuid_t item;
    for (const zuzedozav::uuid_t& id : db->getContents(zuzedozav::uuid_t(home), zuzedozav::type::everything)) {
        const zuzedozav::block_t b(id, zuzedozav::override::local);
        if (static_cast<std::uint32_t>(b.type().code) != notebookType && b.workbooks().size() == 1) {
            item = id;
            break;
        }
    }
    ASSERT_TRUE(item.isValid());
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t(other), allTypes));
    list->setSorting(gui::sortby::title);
    painted(list);
    const auto has = [](const std::vector<std::string>& rows, const char* title) {
        return std::find(rows.begin(), rows.end(), title) != rows.end();
    };
    const auto row = [&]() -> const gui::contentlistwindow_t::item_t* {
        for (const auto& r : list->items())
            if (r.uuid == item) return &r;
        return nullptr;
    };

    {
        zuzedozav::block_t b(item, zuzedozav::override::local);
        b.startTracking();
        b.name(velmora::u8string("Aardvark here"));
        velmora::json_t books(velmora::json::EmptyArray);
        books.push_back(velmora::json_t(velmora::u8string(other)));
        b.workbooks(books);
    }
    ASSERT_EQ(queue().size(), 1u);
    dataChanged();  // as the program's item model signals a stored edit
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            painted(list);
            return has(shown(list), "Aardvark here");
        },
        std::chrono::seconds(20)))
        << testing::PrintToString(shown(list));
    const std::string wrapped = "\"" + item.str() + "\"";
    service->control("POST", "change",
                     "{\"commands\": [[\"set\", " + wrapped + ", \"name\", \"Aardvark there\"], "
                     "[\"set\", " + wrapped + ", \"flagged\", true]]}");

    auto before = list->rebuilds();
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
    ASSERT_TRUE(svc->_downloadStage(&status, error)) << error;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->rebuilds() != before; }, std::chrono::seconds(20)));
    painted(list);
    std::vector<std::string> rows = shown(list);
    EXPECT_TRUE(has(rows, "Aardvark here"));
    EXPECT_FALSE(has(rows, "Aardvark there"));
    ASSERT_NE(row(), nullptr);
    EXPECT_TRUE(row()->summary.flagged);
    EXPECT_EQ(queue().size(), 1u);

    before = list->rebuilds();
    ASSERT_TRUE(round());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->rebuilds() != before; }, std::chrono::seconds(20)));
    painted(list);
    rows = shown(list);
    EXPECT_TRUE(has(rows, "Aardvark here"));
    EXPECT_FALSE(has(rows, "Aardvark there"));
    ASSERT_NE(row(), nullptr);
    EXPECT_TRUE(row()->summary.flagged);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(account().at(item.value())["name"].asString(), velmora::u8string("Aardvark here"));
    const std::vector<view_t> views = {{other, -1, "", gui::sortby::title, ""}};
    const auto model = contentlisttest::model(views, std::time(nullptr), storage());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_TRUE(rowList(rowsOf(list)) == rowList(model[0])) << firstDifference(rowsOf(list), model[0]);
}

// Keys and the mouse through the display server (XTest), to the window
// that holds the focus or lies under the pointer.
void focusOn(wxWindow* window)
{
    window->SetFocus();
    testsupport::pumpUntil([&] { return wxWindow::FindFocus() == window; }, std::chrono::seconds(2));
}

void pressKey(contentlistwindow_t* list, int key)
{
    const int before = list->focusIndex();
    wxUIActionSimulator().Char(key);
    testsupport::pumpUntil([&] { return list->focusIndex() != before; }, std::chrono::seconds(5));
    pump();
}

void clickAt(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    sim.MouseClick();
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
}

// The list's row controls: the icon boxes and ribbons among its children.
std::size_t controlWindows(const contentlistwindow_t* list)
{
    std::size_t n = 0;
    for (const wxWindow* w : list->GetChildren())
        n += dynamic_cast<const gui::activeicon_t*>(w) || dynamic_cast<const gui::controlribbon_t*>(w);
    return n;
}

// What a few screens of the list show: two controls to each row that four
// screens of rows of the lowest height hold, however many rows were visited.
std::size_t controlBound(const contentlistwindow_t* list)
{
    int rowHeight = 0;
    for (const auto& row : list->visibleRows())
        if (!row.isLabel())
            rowHeight = rowHeight ? std::min(rowHeight, row.height) : row.height;
    EXPECT_GT(rowHeight, 0);
    return 2 * static_cast<std::size_t>(4 * list->GetClientSize().y / std::max(1, rowHeight) + 4);
}

// Every item row that meets the view holds its two controls, shown where
// the row stands now and made out for it, whichever row had them before: a
// task's box with the row's index for its id and the task's state, another
// row's picture and name, a ribbon for the row's item.
void expectControlsInView(const contentlistwindow_t* list)
{
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int top = list->GetViewStart().y * ppuY;
    const int bottom = top + list->GetClientSize().y;
    for (const auto& row : list->visibleRows()) {
        if (row.isLabel() || row.uuid.isEllipses() || row.pos.y + row.height <= top || row.pos.y >= bottom)
            continue;
        SCOPED_TRACE(row.summary.title.string());
        ASSERT_TRUE(row.icon);
        ASSERT_TRUE(row.ribbon);
        EXPECT_TRUE(row.icon->IsShown());
        EXPECT_EQ(row.icon->GetPosition(), list->adjustForScrolling(row.pos + wxPoint(1, 1)));
        EXPECT_EQ(row.ribbon->GetPosition().y,
                  row.pos.y - top + row.height - gui::contentlistwindow::cRibbonHeight - 1);
        EXPECT_EQ(row.ribbon->getIndex(), row.index);
        EXPECT_EQ(row.ribbon->item(), row.uuid);
        const zuzedozav::type_t type(row.summary.type);
        if (row.summary.type == static_cast<std::uint32_t>(zuzedozav::type::task)) {
            EXPECT_EQ(row.icon->mode(), gui::activeicon_t::toggle);
            EXPECT_EQ(row.icon->GetId(), row.index);
            EXPECT_EQ(row.icon->on(), row.summary.complete);
        } else {
            EXPECT_EQ(row.icon->mode(), gui::activeicon_t::passive);
            EXPECT_TRUE(row.icon->shown().IsSameAs(pictures::typeIcon(type, 72, zuzedozav::icontype::color)));
            EXPECT_EQ(row.icon->GetToolTipText(), type.display());
        }
    }
}

// Page Down through All My Stuff of 2,000 synced items to its last row, then
// Home: at no step do the list's row controls outnumber what a few screens
// show, and the rows in view always have theirs, where the rows stand.
TEST_F(GuiContentListStandin, PagingTwoThousandRowsKeepsTheChildWindowsBounded)
{
    connect(2000);
    ASSERT_TRUE(round());
    auto* holder = makeList();
    auto* list = holder->list();
    frame->Move(0, 0);
    frame->SetClientSize(wxSize(640, 900));
    frame->Layout();
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t::all(), allTypes));
    focusOn(list);
    ASSERT_EQ(wxWindow::FindFocus(), list);
    painted(list);
    ASSERT_GT(list->items().size(), 1500u);
    const std::size_t bound = controlBound(list);
    const int last = static_cast<int>(list->visibleRows().size()) - 1;

    std::size_t most = 0;
    int steps = 0;
    while (list->focusIndex() != last && steps < 1000) {
        pressKey(list, WXK_PAGEDOWN);
        most = std::max(most, controlWindows(list));
        ++steps;
        if (most > bound)
            break;
    }
    RecordProperty("steps", steps);
    RecordProperty("most", static_cast<int>(most));
    ASSERT_LE(most, bound) << "after " << steps << " pages";
    EXPECT_EQ(list->focusIndex(), last);
    EXPECT_GT(steps, 50);
    expectControlsInView(list);

    pressKey(list, WXK_HOME);
    EXPECT_LE(controlWindows(list), bound);
    EXPECT_EQ(list->GetViewStart().y, 0);
    expectControlsInView(list);
}

// A task row scrolled away gives up its box and ribbon; brought back it has
// them again, where it stands, and they answer the real mouse: the box
// toggles the task, the ribbon's flag cell lights under the pointer with its
// tooltip and flags the item. Meanwhile the focused row, far out of view,
// keeps its ribbon for the Items menu, and a ribbon holding the keyboard
// focus stays.
TEST_F(GuiContentListStandin, ARowScrolledAwayAndBackHasWorkingControls)
{
    connect(300);
    ASSERT_TRUE(round());
    auto* holder = makeList();
    auto* list = holder->list();
    frame->Move(0, 0);
    frame->Raise();
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t::all(), allTypes));
    list->setSorting(gui::sortby::title);
    focusOn(list);
    painted(list);
    int ppuX = 0, ppuY = 0;
    list->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    ASSERT_GT(ppuY, 0);
    const int page = list->GetClientSize().y;
    // The focused row stays at the top; the task lies a few screens down.
    const int focused = list->focusIndex();
    ASSERT_GE(focused, 0);
    int task = findRow(list, focused, true);
    while (task >= 0 && list->visibleRows()[task].pos.y < 3 * page)
        task = findRow(list, task, true);
    ASSERT_GE(task, 0);
    const zuzedozav::uuid_t taskId = list->visibleRows()[task].uuid;
    const int far = (list->virtualHeight() - page) / ppuY;
    ASSERT_GT(far * ppuY, list->visibleRows()[task].pos.y + 3 * page);
    auto scrollTo = [&](int unit) {
        list->Scroll(0, unit);
        painted(list);
    };
    auto rowOf = [&](const zuzedozav::uuid_t& id) {
        for (std::size_t i = 0; i < list->visibleRows().size(); ++i)
            if (list->visibleRows()[i].uuid == id)
                return static_cast<int>(i);
        return -1;
    };
    auto showTask = [&] {
        scrollTo(list->visibleRows()[rowOf(taskId)].pos.y / ppuY);
        return rowOf(taskId);
    };

    task = showTask();
    ASSERT_TRUE(list->visibleRows()[task].icon);
    ASSERT_TRUE(list->visibleRows()[task].ribbon);
    // A ribbon below it takes the keyboard focus.
    int other = task + 1;
    while (other < static_cast<int>(list->visibleRows().size()) && !list->visibleRows()[other].ribbon)
        ++other;
    ASSERT_LT(other, static_cast<int>(list->visibleRows().size()));
    const wxWeakRef<wxWindow> focusedRibbon(list->visibleRows()[other].ribbon.get());
    list->visibleRows()[other].ribbon->SetFocus();
    pump();
    ASSERT_EQ(wxWindow::FindFocus(), focusedRibbon.get());

    scrollTo(far);
    pump();
    // The row far out of view holds no controls (its windows went, or serve
    // rows near the view now).
    EXPECT_FALSE(list->visibleRows()[task].icon);
    EXPECT_FALSE(list->visibleRows()[task].ribbon);
    ASSERT_TRUE(focusedRibbon.get()) << "the ribbon with the focus stayed";
    EXPECT_EQ(list->visibleRows()[other].ribbon.get(), focusedRibbon.get());
    EXPECT_EQ(wxWindow::FindFocus(), focusedRibbon.get());
    // The Items menu's Flag acts through the focused row's ribbon.
    ASSERT_TRUE(list->visibleRows()[focused].ribbon);
    const zuzedozav::uuid_t focusedId = list->visibleRows()[focused].uuid;
    const bool wasFlagged = zuzedozav::block_t(focusedId, zuzedozav::override::local).isFlagged();
    list->onMenuCommand(menuid::itemFlag);
    EXPECT_NE(zuzedozav::block_t(focusedId, zuzedozav::override::local).isFlagged(), wasFlagged);
    pump();
    pump();
    EXPECT_LE(controlWindows(list), controlBound(list));

    // Back: controls where the row stands, that work.
    focusOn(list);
    task = showTask();
    ASSERT_TRUE(list->visibleRows()[task].icon);
    ASSERT_TRUE(list->visibleRows()[task].ribbon);
    expectControlsInView(list);
    const bool complete = zuzedozav::block_t(taskId, zuzedozav::override::local).isComplete();
    clickAt(list->visibleRows()[task].icon.get(), wxPoint(10, 10));
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return zuzedozav::block_t(taskId, zuzedozav::override::local).isComplete() != complete; },
        std::chrono::seconds(5)));

    scrollTo(far);
    task = showTask();
    ASSERT_TRUE(list->visibleRows()[task].ribbon);
    gui::controlribbon_t* ribbon = list->visibleRows()[task].ribbon.get();
    wxUIActionSimulator sim;
    sim.MouseMove(ribbon->ClientToScreen(wxPoint(8, 8)));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return ribbon->hover() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(ribbon->GetToolTipText(), "Flagged/Liked\nClick to change");
    const bool flagged = zuzedozav::block_t(taskId, zuzedozav::override::local).isFlagged();
    sim.MouseClick();
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return zuzedozav::block_t(taskId, zuzedozav::override::local).isFlagged() != flagged; },
        std::chrono::seconds(5)));
    // The click focuses the ribbon's row.
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return list->focusIndex() >= 0 && list->visibleRows()[list->focusIndex()].uuid == taskId; },
        std::chrono::seconds(5)));
    EXPECT_EQ(queue().size(), 3u);
}

}  // namespace

// Items made today, one on another device (as the service serves it) and one
// here (stored, not uploaded yet, then as served after the round), open the
// Date Created list of All My Stuff under "In the last 24 hours", newest
// first, above the demo account's older items.
TEST_F(GuiContentListStandin, ItemsMadeTodayListUnderToday)
{
    connectTo({"--demo", "--seed", "44"});
    ASSERT_TRUE(round());
    const std::string elsewhere = zuzedozav::uuid_t::generateForNewItem().value();
    service->control("POST", "change",
                     "{\"commands\": [[\"create\", \"Note\", \"/UUID(" + elsewhere + ")/\"], [\"set\", \"/UUID(" +
                         elsewhere + ")/\", \"name\", \"made elsewhere\"]]}");
    ASSERT_TRUE(round());
    std::string here;
    {
        zuzedozav::block_t made(zuzedozav::type::note, true);
        here = made.uuid().value();
        made.name(velmora::u8string("made here"));
    }
    // Age groups read a clock of whole seconds: an item stamped later in
    // the present second would count as a moment ahead (a loaded machine
    // is given a margin).
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto* holder = makeList();
    auto* list = holder->list();
    ASSERT_TRUE(holder->setNotebook(zuzedozav::uuid_t::all(), allTypes));
    list->setSorting(gui::sortby::created);
    painted(list);
    auto top = [&] {
        std::vector<std::string> rows = shown(list);
        rows.resize(std::min<std::size_t>(rows.size(), 4));
        return rows;
    };
    const std::vector<std::string> expected = {"[In the last 24 hours]", "made here", "made elsewhere"};
    std::vector<std::string> first = top();
    first.resize(std::min<std::size_t>(first.size(), 3));
    EXPECT_EQ(first, expected);
    ASSERT_TRUE(round());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    list->collectData(false);
    pump();
    pump();
    std::vector<std::string> after = top();
    after.resize(std::min<std::size_t>(after.size(), 3));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(account().count(here), 1u);
}
