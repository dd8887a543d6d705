// The notebook operations on a real storage.sqlite against the stand-in
// service (with its system-data item and notebook list): the move rules as
// one table, then what one round sends; creation, removal and membership
// edits reaching a fresh profile, and local-only edits that reach nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "../../core/json_text.h"
#include "localdb.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using testsupport::standin_t;
using zuzedozav::uuid_t;

// The notebook identifiers of a "workbooks" list of notebook objects.
std::vector<std::string> ids(const velmora::json_t& list) {
    std::vector<std::string> out;
    for (const velmora::json_t& e : list) out.push_back(zuzedozav::block_t(e).uuid().value());
    return out;
}

class NetNotebooks : public ::testing::Test {
protected:
    NetNotebooks() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        service = std::make_unique<standin_t>(std::vector<std::string>{"--items", "80", "--system-data"});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        const velmora::json_t t = parse(service->control("POST", "access-token"));
        token = oauth::token_t(t["key"].asString().string(), t["secret"].asString().string());
        // The scoped connection ends with the fixture, so the captured pointer is not called after
        // that. Tests zero fired just before the step they measure.
        changes = dataChanged.connect([this] { ++fired; });
    }
    ~NetNotebooks() override {
        close();
        globals::deinitService();
        velmora::comms::set_online(false);
    }

    // A profile of its own, its first round done.
    void open(const std::string& name) {
        // The former profile is closed before paths::userdata moves on. Its file stays in dir, so
        // a test can still read it after opening another.
        close();
        paths::userdata = (dir.path() / name).string();
        std::filesystem::create_directories(paths::userdata.string());
        // database_t is given no path, so the user data path must be set and its directory made
        // before this line.
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(dir.path() / name / "profile.cfg"));
        cfg->readDb();
        svc.reset(new zuzedozav_t(constants::oauthInfo, token));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        // ASSERT returns from the function it stands in, which is why open() is void; round()
        // returns a bool and uses EXPECT instead.
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
        ASSERT_TRUE(round());
    }
    // Takes down in the reverse order of use: the sync thread object before the client, the
    // database last. Resetting an empty pointer does nothing, so this may run without a sync
    // thread or twice in a row, as open() and the destructor do.
    void close() {
        svcsync.reset();
        svc.reset();
        cfg.reset();
        db.reset();
    }
    bool round() {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        const bool ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    std::vector<std::string> localList() { return ids(zuzedozav::getNotebookData()); }
    // The stand-in's items by identifier text.
    velmora::json_t standinItem(const std::string& id) {
        // The account is fetched anew at each call, so the answer is the service's present state.
        // A deleted item is still found here, with its "deleted" flag set; Null means the
        // identifier is unknown.
        const velmora::json_t account = parse(service->control("GET", "account"));
        for (const velmora::json_t& item : account["items"])
            if (zuzedozav::block_t(item).uuid().value() == id) return item;
        return velmora::json::Null;
    }
    std::vector<std::string> standinList() {
        // The list is a property of the system-data item, whose identifier comes from the open
        // profile's user record, so a profile must be open.
        return ids(standinItem(db->user.sysdata().string())["properties"]["workbooks"]);
    }
    // The bodies the stand-in took at /users/me/commands since the last call.
    std::vector<velmora::json_t> commandsSent() {
        std::vector<velmora::json_t> out;
        const velmora::json_t account = parse(service->control("GET", "account"));
        for (const velmora::json_t& c : account["commands"]) out.push_back(c);
        // The account's command log only grows, and seen marks how much was handed out: with seen
        // at 3 and five commands logged, the last two are returned and seen becomes 5. The min
        // keeps the start within the vector. Calling this and dropping the result moves the mark.
        std::vector<velmora::json_t> fresh(out.begin() + std::ptrdiff_t(std::min(seen, out.size())), out.end());
        seen = out.size();
        return fresh;
    }
    // Counts the queue by emptying it and putting the rows back, in the same order. A key read
    // before this call should not be used after it.
    std::size_t queued() {
        std::size_t n = 0;
        std::vector<std::string> rows;
        for (long long k = db->nextChange(); k != 0; k = db->nextChange()) {
            rows.push_back(db->change(k)->string());
            db->eraseChange(k);
        }
        // The rows go back only after the loop has seen key 0; appended inside it, they would keep
        // the queue from running empty.
        for (const std::string& r : rows) db->appendChange(r), ++n;
        return n;
    }
    // Puts the local list back in an order, as a download would.
    void setLocalList(const std::vector<std::string>& order) {
        zuzedozav::block_t data = zuzedozav::getNotebookDataBlock();
        const velmora::json_t list = data.prop("workbooks");
        velmora::json_t out(velmora::json::EmptyArray);
        // The outer loop follows the wanted order and the inner one finds the object, so entries
        // keep their full content. An identifier not in the present list adds nothing, and a
        // notebook missing from the order is dropped.
        for (const std::string& id : order)
            for (const velmora::json_t& e : list)
                if (zuzedozav::block_t(e).uuid().value() == id) out.push_back(e);
        data.prop("workbooks") = out;
        data.writeChanges(zuzedozav::override::server);
    }
    // An item of the stand-in filed in `notebook`, not yet used.
    std::string memberOf(const std::string& notebook, const std::vector<std::string>& taken) {
        // The choice is made from the service's items, not the local ones. Passing the earlier
        // picks in taken makes repeated calls give different items.
        const velmora::json_t account = parse(service->control("GET", "account"));
        for (const velmora::json_t& item : account["items"]) {
            const zuzedozav::block_t b(item);
            if (b.isDeleted() || std::find(taken.begin(), taken.end(), b.uuid().value()) != taken.end()) continue;
            for (const velmora::json_t& w : b.workbooks())
                if (uuid_t(w.asString().string()).value() == notebook) return b.uuid().value();
        }
        ADD_FAILURE() << "no item in notebook " << notebook;
        return {};
    }
    std::vector<std::string> membership(const std::string& item) {
        std::vector<std::string> out;
        // Reads the local copy, so an edit that is still queued, or was never recorded, shows
        // here.
        const zuzedozav::block_t b(uuid_t(item), zuzedozav::override::local);
        for (const velmora::json_t& w : b.workbooks()) out.push_back(uuid_t(w.asString().string()).value());
        return out;
    }

    testsupport::temp_dir_t dir;
    std::unique_ptr<standin_t> service;
    oauth::token_t token;
    boost::signals2::scoped_connection changes;
    int fired = 0;
    std::size_t seen = 0;
};

TEST_F(NetNotebooks, MovesFollowTheRulesAndOneRoundSendsThem) {
    open("profile");
    const std::vector<std::string> abcd = localList();
    ASSERT_EQ(abcd.size(), 4u);
    ASSERT_EQ(abcd, standinList());
    const std::string A = abcd[0], B = abcd[1], C = abcd[2], D = abcd[3];
    const std::string unknown = "00000000-1111-4222-8333-444444444444";

    struct move_t {
        std::string notebook;
        // Zero-based, counted in the list once the notebook has been taken out. A to 2 leaves B,
        // C, D and goes in behind C, giving B, C, A, D. A position past the end means the last
        // place.
        unsigned long position;
        std::vector<std::string> after;
    };
    const std::vector<move_t> table = {
        {D, 1, {A, D, B, C}},        // towards the start
        {A, 2, {B, C, A, D}},        // towards the end
        {B, 1, {A, B, C, D}},        // its own place: nothing
        {A, 0, {A, B, C, D}},
        {B, 3, {A, C, D, B}},        // to the last place
        {C, 4, {A, B, D, C}},        // past the end: to the end
        {A, 99, {B, C, D, A}},
        {D, 99, {A, B, C, D}},       // already last
        {unknown, 1, {A, B, C, D}},  // not in the list
    };
    for (const move_t& m : table) {
        SCOPED_TRACE(m.notebook + " to " + std::to_string(m.position));
        setLocalList(abcd);
        while (db->nextChange()) db->eraseChange(db->nextChange());
        // Zeroed after the list is put back and the queue emptied, so only the move itself is
        // counted.
        fired = 0;
        svc->moveNotebook(uuid_t(m.notebook), m.position);
        EXPECT_EQ(localList(), m.after);
        // A row whose result equals the starting order must neither signal nor queue a record;
        // this covers the unknown notebook as well as moves to the place already held.
        const bool moved = m.after != abcd;
        EXPECT_EQ(fired, moved ? 1 : 0);
        EXPECT_EQ(queued(), moved ? 1u : 0u);
    }

    // One move, one round: one record, and the service's list is ours.
    setLocalList(abcd);
    while (db->nextChange()) db->eraseChange(db->nextChange());
    // Moves the mark past earlier uploads, so the count below is this round's alone.
    commandsSent();
    svc->moveNotebook(uuid_t(A), 2);
    ASSERT_TRUE(round());
    EXPECT_EQ(commandsSent().size(), 1u);
    EXPECT_EQ(standinList(), (std::vector<std::string>{B, C, A, D}));
    EXPECT_EQ(localList(), standinList());
}

TEST_F(NetNotebooks, EditsReachAFreshProfileAndLocalOnesStayLocal) {
    open("first");
    const std::vector<std::string> before = localList();
    ASSERT_EQ(before.size(), 4u);
    const std::string A = before[0], B = before[1];

    fired = 0;
    const uuid_t fresh = svc->createNewNotebook(velmora::u8string("Fresh"), velmora::u8string("wood"),
                                                velmora::u8string("blue"));
    EXPECT_EQ(fired, 1);
    ASSERT_TRUE(fresh.isValid());
    // A new notebook goes to the end of the list.
    EXPECT_EQ(localList().back(), fresh.value());
    const zuzedozav::block_t made(fresh, zuzedozav::override::local);
    EXPECT_EQ(made.uuid(), fresh);
    EXPECT_EQ(made.name(), velmora::u8string("Fresh"));
    EXPECT_EQ(made.prop("theme").asString(), velmora::u8string("wood"));
    EXPECT_EQ(made.prop("accent").asString(), velmora::u8string("blue"));

    svc->removeNotebook(uuid_t(B));
    EXPECT_TRUE(zuzedozav::block_t(uuid_t(B), zuzedozav::override::local).isNull());
    // B's place closes up and the others keep their order, with the new notebook last.
    const std::vector<std::string> expected = {before[0], before[2], before[3], fresh.value()};
    EXPECT_EQ(localList(), expected);

    const std::string sent = memberOf(A, {});
    const std::string kept = memberOf(A, {sent});
    const std::string erased = memberOf(A, {sent, kept});
    // Read after B was removed, so that removal cannot show up as a difference later.
    const std::vector<std::string> sentBefore = membership(sent), keptBefore = membership(kept);
    commandsSent();
    // The creation and the removal above are still queued, so the counts below are relative to
    // this one.
    const std::size_t rows = queued();
    svc->removeFromNotebook(uuid_t(sent), uuid_t(A), false);
    EXPECT_EQ(queued(), rows + 1);
    svc->removeFromNotebook(uuid_t(kept), uuid_t(A), true);
    EXPECT_EQ(queued(), rows + 1);  // local only: no record
    EXPECT_TRUE(membership(kept).empty());
    svc->eraseItem(uuid_t(erased));
    EXPECT_TRUE(zuzedozav::block_t(uuid_t(erased), zuzedozav::override::local).isNull());
    ASSERT_TRUE(round());
    EXPECT_EQ(queued(), 0u);

    // What the service holds now: only the sent edits.
    for (const velmora::json_t& body : commandsSent())
        EXPECT_EQ(text(body).find(kept), std::string::npos) << text(body);
    EXPECT_EQ(standinList(), expected);
    // The service keeps a deleted item and flags it, while the local store reads it as absent.
    EXPECT_TRUE(standinItem(B)["deleted"].asBool());
    EXPECT_TRUE(standinItem(erased)["deleted"].asBool());
    EXPECT_EQ(localList(), expected);

    // This profile has no edits of its own, so what it shows came from the service.
    open("second");
    EXPECT_EQ(localList(), expected);
    const zuzedozav::notebook_t got = zuzedozav::getNotebook(fresh);
    EXPECT_TRUE(got.exists);
    EXPECT_EQ(got.name, velmora::u8string("Fresh"));
    EXPECT_EQ(got.theme, velmora::u8string("wood"));
    EXPECT_EQ(got.accent(), velmora::u8string("blue"));
    EXPECT_TRUE(zuzedozav::block_t(uuid_t(B), zuzedozav::override::local).isNull());
    EXPECT_TRUE(zuzedozav::block_t(uuid_t(erased), zuzedozav::override::local).isNull());
    // The sent removal left only notebook A out; the local one never left.
    std::vector<std::string> sentAfter = sentBefore;
    sentAfter.erase(std::find(sentAfter.begin(), sentAfter.end(), A));
    EXPECT_EQ(membership(sent), sentAfter);
    // The local-only removal emptied the first profile's copy, but here the item has its notebooks
    // as before.
    EXPECT_EQ(membership(kept), keptBefore);
}

// The tables a rebuild makes again, compared row by row by python3.
const char* const compareTables = R"(
import sqlite3, sys
def tables(path):
    c = sqlite3.connect(path)
    names = [r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type='table'")]
    derived = [n for n in names if n.startswith('notebook-') or
               n in ('blocks', 'parentobjects', 'activealerts', 'pendingalerts', 'tagIds', 'tags')]
    return {n: sorted(map(repr, c.execute('SELECT * FROM "%s"' % n))) for n in derived}
a, b = tables(sys.argv[1]), tables(sys.argv[2])
print(sorted(a) == sorted(b), all(a[n] == b[n] for n in a if n in b), len(a), sum(len(v) for v in a.values()))
for n in sorted(set(a) | set(b)):
    if a.get(n) != b.get(n):
        print('differs:', n, len(a.get(n, [])), len(b.get(n, [])))
)";

TEST_F(NetNotebooks, RebuildGivesTheTablesOfAFreshSyncAndBothKeepTheOnlineState) {
    open("rebuilt");
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        velmora::comms::set_online(online);
        int switches = 0;
        // Connected after the test's own switch, so only changes made by the rebuild are counted.
        boost::signals2::scoped_connection c = onlineChanged.connect([&] { ++switches; });
        // No sync thread object here: nothing to start again.
        EXPECT_FALSE(svc->rebuildDatabases());
        EXPECT_EQ(velmora::comms::is_online(), online);
        EXPECT_EQ(switches, online ? 2 : 0);  // off for the rebuild, then back
    }
    ASSERT_TRUE(svc->hasData());
    open("fresh");
    // Both database files are closed before python3 opens them.
    close();
    const auto r = testsupport::run_python(
        compareTables, {(dir.path() / "rebuilt" / "storage.sqlite").string(), (dir.path() / "fresh" / "storage.sqlite").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The ten characters are the script's first two answers, same table names and same rows; the
    // counts after them are not fixed.
    EXPECT_EQ(r.out.substr(0, 10), "True True ") << r.out;

    open("scrapped");
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        velmora::comms::set_online(online);
        // False for the same reason as the rebuild: there is no sync thread to start again. The
        // second pass scraps a store that is already empty.
        EXPECT_FALSE(svc->scrapDatabases());
        EXPECT_EQ(velmora::comms::is_online(), online);
        EXPECT_FALSE(svc->hasData());
    }
}

// The sync thread's waits as it logs them, from its own thread.
struct waits_t {
    waits_t() {
        mainlog.reset([this](velmora::loglevel::type_t, const velmora::u8string& line) {
            if (line.string().rfind("Sync thread waiting for ", 0) != 0) return;
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line.string());
            arrived.notify_all();
        }, velmora::loglevel::debug);
    }
    // The sink captures this object, so it is taken out of the log before the object goes.
    ~waits_t() { mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug); }
    // The n-th wait (from 1), once it has begun; empty after 20 seconds.
    std::string nth(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also counts lines that came before the call, so a wait logged early is not
        // missed.
        arrived.wait_for(lock, std::chrono::seconds(20), [&] { return lines.size() >= n; });
        return lines.size() >= n ? lines[n - 1] : std::string();
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> lines;
};

TEST_F(NetNotebooks, ScrapAndRebuildRunWhileTheSyncThreadIsStoppedThenStartANewOne) {
    open("profile");
    // In place before the thread starts, so its first wait is caught.
    waits_t waits;
    zuzedozav::thread::sync::timing_t timing;
    // Unlike the interval, which lets the log line tell a new loop from one that went on, and
    // longer than the 20 seconds nth() will wait.
    timing.initial = std::chrono::seconds(30);
    timing.interval = std::chrono::minutes(5);
    svcsync.reset(new zuzedozav::thread::sync(timing));
    ASSERT_TRUE(svcsync->start());
    ASSERT_EQ(waits.nth(1), "Sync thread waiting for 30 seconds (initial) or until triggered");

    // What the online switch saw: (online, thread running) at each change.
    std::vector<std::pair<bool, bool>> seen;
    boost::signals2::scoped_connection c =
        onlineChanged.connect([&] { seen.emplace_back(velmora::comms::is_online(), svcsync->running()); });
    std::size_t n = 1;
    for (const bool scrap : {false, true}) {
        SCOPED_TRACE(scrap ? "scrap" : "rebuild");
        seen.clear();
        EXPECT_TRUE(svc->scrapOrRebuildDatabases(scrap));
        EXPECT_TRUE(svcsync->running());
        EXPECT_TRUE(velmora::comms::is_online());
        // The thread is already stopped when the switch goes off and not yet started when it comes
        // back on.
        EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
        // A new loop: its first wait is the initial one again.
        EXPECT_EQ(waits.nth(++n), "Sync thread waiting for 30 seconds (initial) or until triggered");
    }
    // The new thread is still in its initial wait, so nothing has been downloaded again after the
    // scrap.
    EXPECT_FALSE(svc->hasData());
    // The thread ends while waits and seen, which its log lines and the signal write to, still
    // exist.
    svcsync.reset();
}

}  // namespace
}  // namespace coretest
