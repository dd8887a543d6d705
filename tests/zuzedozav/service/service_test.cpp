// The service client against the stand-in service over TLS on loopback: the
// first round into a fresh storage.sqlite (request sequence, python3 reading
// the file), each fault on page 3 of an initial download and the resumption,
// refused rows and other upload failures, and change records made during a
// round.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/optional/optional_io.hpp>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "../../core/json_text.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/database.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/change.h"
#include "zuzedozav/quickinfo.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using testsupport::standin_t;

class NetService : public ::testing::Test {
protected:
    NetService() { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1); }
    ~NetService() override { stop(); }

    // A stand-in with `items` generated items and a new profile.
    void start(int items) {
        stop();
        service = std::make_unique<standin_t>(std::vector<std::string>{"--items", std::to_string(items)});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        profile = std::make_unique<testsupport::temp_dir_t>();
        paths::userdata = (profile->path() / "profile").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(profile->path() / "profile" / "profile.cfg"));
        cfg->readDb();
        const velmora::json_t t = parse(service->control("POST", "access-token"));
        svc.reset(new zuzedozav_t(constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(3));
    }
    void stop() {
        svc.reset();
        cfg.reset();
        db.reset();
        if (service) globals::deinitService();
        service.reset();
        profile.reset();
        velmora::comms::set_online(false);
    }

    bool round() {
        status = zuzedozav::status_none;
        error.clear();
        return svc->round(&status, error);
    }
    // The queries of the recorded sync requests, in order; then forgotten.
    std::vector<std::string> syncQueries() {
        std::vector<std::string> out;
        const velmora::json_t all = parse(service->control("GET", "requests"))["requests"];
        for (const velmora::json_t& r : all)
            if (r["path"].asString() == velmora::u8string("/api/users/me/sync")) {
                // The query without the OAuth parameters appended by signing.
                const std::string query = r["query"].asString().string();
                out.push_back(query.substr(0, query.find("&oauth_")));
            }
        service->control("POST", "clear");
        return out;
    }
    velmora::json_t account() { return parse(service->control("GET", "account")); }
    // The queued rows' texts, oldest first (read, not taken).
    std::vector<std::string> queue() {
        std::vector<std::string> rows;
        for (auto st = db->sql()->query("SELECT value FROM changequeue ORDER BY key"); !st->done(); st->step())
            rows.push_back(st->value(0).string());
        return rows;
    }
    // Every item of the stand-in: stored with its JSON by value, or, when
    // deleted, absent.
    void expectStoreMatchesAccount(bool withUser = false) {
        std::set<std::string> live;
        const velmora::json_t items = account()["items"];
        for (const velmora::json_t& item : items) {
            const zuzedozav::block_t expected(item);
            const std::string id = expected.uuid().value();
            const zuzedozav::block_t stored = db->getData(expected.uuid(), nullptr, zuzedozav::override::server);
            SCOPED_TRACE(id);
            if (expected.isDeleted()) {
                EXPECT_TRUE(stored.isNull());
                continue;
            }
            live.insert(id);
            ASSERT_FALSE(stored.isNull());
            EXPECT_EQ(stored.type().rawstr(), expected.type().rawstr());
            EXPECT_EQ(stored.json().compare(item), 0) << text(stored.json()) << "\n" << text(item);
        }
        // python3 reads the identifiers and the user record from the file.
        std::ostringstream script;
        script << "import sqlite3,sys\nc = sqlite3.connect(sys.argv[1])\n"
                  "print(sorted(r[0] for r in c.execute('SELECT uuid FROM blocks')))\n"
                  "print(dict(c.execute(\"SELECT name, value FROM stringsettings WHERE name LIKE 'user.%'\")))\n";
        const auto r = testsupport::run_process(
            {"/usr/bin/python3", "-c", script.str(), (profile->path() / "profile" / "storage.sqlite").string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string ids = "[";
        for (const std::string& id : live) ids += (ids.size() > 1 ? ", '" : "'") + id + "'";
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), ids + "]");
        if (!withUser) return;
        EXPECT_NE(r.out.find("'user.shard': 's1'"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("'user.data': '5a1d0e2c-0000-4000-8000-000000000002'"), std::string::npos) << r.out;
    }

    std::unique_ptr<standin_t> service;
    std::unique_ptr<testsupport::temp_dir_t> profile;
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
};

// A client made with a token source asks it at the first use of the token,
// once, also when two threads use it at the same moment; a token set before
// any use wins over the source's.
TEST(ServiceToken, TheSourceIsAskedOnceAtTheFirstUse) {
    std::atomic<int> asked{0};
    const auto source = [&asked] {
        ++asked;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return boost::optional<oauth::token_t>(oauth::token_t("key", "secret"));
    };
    {
        zuzedozav_t client(constants::oauthInfo, zuzedozav_t::tokensource_t(source));
        EXPECT_EQ(asked, 0);
        bool other = false;
        std::thread racer([&] { other = client.authorized(); });
        EXPECT_TRUE(client.authorized());
        racer.join();
        EXPECT_TRUE(other);
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(client.authorizationKeys());
        EXPECT_EQ(client.authorizationKeys()->key, "key");
        EXPECT_EQ(asked, 1);
    }
    {
        zuzedozav_t client(constants::oauthInfo, zuzedozav_t::tokensource_t(source));
        client.authorizationKeys(boost::none);
        EXPECT_FALSE(client.authorized());
        EXPECT_EQ(asked, 2);
    }
    zuzedozav_t empty(constants::oauthInfo, zuzedozav_t::tokensource_t([] { return boost::optional<oauth::token_t>(); }));
    EXPECT_FALSE(empty.authorized());
    EXPECT_FALSE(empty.authorizationKeys());
}

TEST_F(NetService, ACallWithoutATokenSendsNothing) {
    start(0);
    svc->authorizationKeys(boost::none);
    EXPECT_FALSE(svc->call("/users/me"));
    EXPECT_EQ(svc->lastCallError(), std::string("received bad response, code 0 "));
    EXPECT_FALSE(round());
    EXPECT_EQ(status, zuzedozav::status_noauth);
    EXPECT_TRUE(parse(service->control("GET", "requests"))["requests"].empty());
}

TEST_F(NetService, TheFirstRoundTakesInTheWholeAccountPageByPage) {
    start(60);  // and 3 notebooks: pages of 25, 25 and 13
    EXPECT_FALSE(svc->hasData());
    ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
    EXPECT_EQ(status, zuzedozav::status_completed);
    ASSERT_TRUE(round()) << error;
    EXPECT_EQ(status, zuzedozav::status_completed);
    const std::vector<std::string> q = syncQueries();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], "limit=25&createdAfter=0");
    EXPECT_EQ(q[1].rfind("limit=25&createdAfter=16", 0), 0u) << q[1];
    EXPECT_EQ(q[2].rfind("limit=25&createdAfter=16", 0), 0u) << q[2];
    EXPECT_EQ(q[3], "limit=25&modifiedAfter=" + std::to_string(*cfg->updateSyncTime()));
    EXPECT_FALSE(cfg->initialSyncTime());
    expectStoreMatchesAccount(true);
    EXPECT_TRUE(svc->hasData());
}

TEST_F(NetService, AFaultOnPageThreeFailsTheRoundAndTheNextOneResumes) {
    struct fault_case_t {
        const char* kind;
        const char* more;
        const char* error;  // the beginning of the error text
    };
    const fault_case_t cases[] = {
        {"close", "", "received bad response, code 0 "},
        {"short", "", "received bad response, code 0 "},
        {"status", "\"status\": 503", "received bad response, code 503 Service Unavailable"},
        {"status", "\"status\": 404", "received bad response, code 404 Not Found"},
        {"stall", "\"seconds\": 6", "received bad response, code 0 "},
        {"noheader", "\"header\": \"X-Zuzedozav-Next-Page-Date\"", ""},
        {"noheader", "\"header\": \"X-Zuzedozav-Next-Page-Date\", \"value\": \"16e3\"", ""},
        {"garbage", "", "received unparseable JSON data"},
    };
    for (const fault_case_t& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.more);
        start(80);
        service->fault("/api/users/me/sync", c.kind, 1, std::string("\"after\": 2") + (*c.more ? ", " : "") + c.more);
        EXPECT_FALSE(round());
        EXPECT_EQ(status, zuzedozav::status_error);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        if (!*c.error) {
            EXPECT_EQ(error, "");
        }
        std::vector<std::string> q = syncQueries();
        ASSERT_EQ(q.size(), 3u);
        // Two pages taken in; the resume point is the second page's cursor.
        ASSERT_TRUE(cfg->initialSyncTime());
        EXPECT_EQ(q[2], "limit=25&createdAfter=" + std::to_string(*cfg->initialSyncTime()));
        EXPECT_FALSE(cfg->updateSyncTime());
        EXPECT_EQ(db->sql()->query("SELECT count(*) FROM blocks")->value_as_int64(0), 46);  // two pages, four of them deleted items
        EXPECT_EQ(db->sql()->query("PRAGMA integrity_check")->value(0), velmora::u8string("ok"));

        const long long resume = *cfg->initialSyncTime();
        ASSERT_TRUE(round()) << error;
        q = syncQueries();
        ASSERT_GE(q.size(), 2u);
        EXPECT_EQ(q[0], "limit=25&createdAfter=" + std::to_string(resume));
        EXPECT_FALSE(cfg->initialSyncTime());
        expectStoreMatchesAccount();
    }
}

// The pages of a first download are fetched ahead of their stores: a store
// that fails on page 3, while the pages after it are already fetched, leaves
// pages 1 and 2 whole and nothing of the rest, and the next round resumes
// after page 2 and takes in every item once.
TEST_F(NetService, AStoreThatFailsWhilePagesAreFetchedAheadLeavesTheRestToTheNextRound) {
    start(300);
    // The 60th row of "blocks" (on page 3) is refused, on this connection only.
    db->sql()->query("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.blocks "
                     "WHEN (SELECT count(*) FROM main.blocks) >= 59 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    bool failed = false;
    try {
        failed = !round();
    } catch (const std::exception& e) {
        failed = true;
        error = e.what();
    }
    EXPECT_TRUE(failed);
    std::vector<std::string> q = syncQueries();
    ASSERT_GE(q.size(), 4u);
    const std::string after = "limit=25&createdAfter=";
    ASSERT_EQ(q[2].rfind(after, 0), 0u) << q[2];
    const long long page2 = std::stoll(q[2].substr(after.size()));
    ASSERT_TRUE(cfg->initialSyncTime()) << error;
    EXPECT_EQ(*cfg->initialSyncTime(), page2);
    // Stored: exactly the items of pages 1 and 2, those created up to the
    // cursor that page 2 gave.
    std::set<std::string> expected, stored;
    const velmora::json_t all = account();
    for (const velmora::json_t& item : all["items"]) {
        const zuzedozav::block_t block(item);
        if (!block.isDeleted() && block.created().value() <= page2) expected.insert(block.uuid().value());
    }
    for (auto st = db->sql()->query("SELECT uuid FROM blocks"); !st->done(); st->step()) stored.insert(st->value(0).string());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(db->sql()->query("PRAGMA integrity_check")->value(0), velmora::u8string("ok"));

    db->sql()->query("DROP TRIGGER temp.refuse");
    ASSERT_TRUE(round()) << error;
    q = syncQueries();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0], after + std::to_string(page2));
    expectStoreMatchesAccount();
    // Each page was asked for once, in order: the cursors rise.
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        if (q[i].rfind(after, 0) != 0 || q[i - 1].rfind(after, 0) != 0) continue;
        EXPECT_LT(std::stoll(q[i - 1].substr(after.size())), std::stoll(q[i].substr(after.size()))) << i;
    }
}

// A refused row ends each round with status 1 and stays first in the
// queue; the third refusal sets it aside and the rows behind it go. Other
// failures (a 5xx, 401) never set a row aside, whatever their number.
TEST_F(NetService, ARefusedRowStaysQueuedUntilItsThirdRefusal) {
    start(4);
    ASSERT_TRUE(round()) << error;
    std::vector<std::string> ids;
    const velmora::json_t items = account()["items"];
    for (const velmora::json_t& item : items) ids.push_back(item["uuid"].asString().string());
    const std::map<int, std::string> reasons = {
        {400, "Bad Request"}, {403, "Forbidden"}, {404, "Not Found"}, {413, "Payload Too Large"},
        {503, "Service Unavailable"}, {401, "Unauthorized"}};
    struct refusal_case_t {
        std::vector<int> rounds;  // the status of the first row's POST, round by round
        int setAsideIn;           // the round (1-based) that sets the row aside; 0 none
    };
    const refusal_case_t cases[] = {
        {{400}, 0}, {{403}, 0}, {{404}, 0}, {{413}, 0},
        {{400, 400, 400}, 3}, {{403, 403, 403}, 3}, {{404, 404, 404}, 3}, {{413, 413, 413}, 3},
        {{503, 503, 503}, 0}, {{401, 401, 401}, 0},
        // A failure that is no refusal neither counts nor breaks the run.
        {{400, 400, 503, 400}, 4},
    };
    int n = 0;
    for (const refusal_case_t& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::vector<std::string> rows = {
            "[[\"set\",\"" + ids[1] + "\",\"name\",\"refused " + std::to_string(n) + "\"]]",
            "[[\"set\",\"" + ids[2] + "\",\"name\",\"behind " + std::to_string(n) + "\"]]",
        };
        ++n;
        for (const std::string& r : rows) db->appendChange(r);
        const std::size_t sentBefore = account()["commands"].size();
        const long long key = db->nextChange();
        for (std::size_t i = 0; i < c.rounds.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(i + 1));
            const int code = c.rounds[i];
            service->fault("/api/users/me/commands", "status", 1, "\"status\": " + std::to_string(code));
            std::ostringstream log;
            mainlog.reset([&log](velmora::loglevel::type_t level, const velmora::u8string& line) {
                if (level <= velmora::loglevel::error) log << line.string() << "\n";
            }, velmora::loglevel::debug);
            EXPECT_FALSE(round());
            mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug);
            EXPECT_EQ(status, zuzedozav::status_error);
            const std::string said = "received bad response, code " + std::to_string(code) + " " + reasons.at(code);
            const velmora::json_t sent = account()["commands"];
            const std::string setAside = "change " + std::to_string(key) + " set aside after 3 refusals, status " +
                                         std::to_string(code) + ": " + said + "\n";
            EXPECT_EQ(log.str().find(setAside) != std::string::npos, static_cast<int>(i + 1) == c.setAsideIn)
                << log.str();
            if (static_cast<int>(i + 1) == c.setAsideIn) {
                EXPECT_EQ(error, "the service refused 1 change, set aside: " + said);
                EXPECT_TRUE(queue().empty());
                const auto aside = db->setAside("change");
                ASSERT_EQ(aside.size(), 1u);
                EXPECT_EQ(aside[0].text.string(), rows[0]);
                EXPECT_EQ(aside[0].status, code);
                EXPECT_EQ(aside[0].reason, said);
                // Only the row behind it reached the service.
                ASSERT_EQ(sent.size(), sentBefore + 1);
                EXPECT_EQ(sent[sentBefore].compare(parse(rows[1])), 0) << text(sent[sentBefore]);
            } else {
                EXPECT_EQ(error, said);
                EXPECT_EQ(queue(), rows);
                EXPECT_TRUE(db->setAside("change").empty());
                EXPECT_EQ(sent.size(), sentBefore);
            }
        }
        // The next clean round sends what is still queued, in order.
        ASSERT_TRUE(round()) << error;
        EXPECT_EQ(status, zuzedozav::status_completed);
        EXPECT_TRUE(queue().empty());
        const velmora::json_t sent = account()["commands"];
        if (c.setAsideIn == 0) {
            ASSERT_EQ(sent.size(), sentBefore + 2);
            EXPECT_EQ(sent[sentBefore].compare(parse(rows[0])), 0) << text(sent[sentBefore]);
            EXPECT_EQ(sent[sentBefore + 1].compare(parse(rows[1])), 0) << text(sent[sentBefore + 1]);
        } else {
            EXPECT_EQ(sent.size(), sentBefore + 1);
        }
        for (const auto& row : db->setAside("change")) db->eraseSetAside(row.key);
    }
    // The edits sent came back with the next download.
    EXPECT_EQ(db->getData(zuzedozav::uuid_t(ids[2]), nullptr, zuzedozav::override::server).name(),
              velmora::u8string("behind " + std::to_string(n - 1)));
}

// A TrackingNumber item the service sends on its own (as it keeps the one a
// product's save creates) is stored as a row of its own, not set aside for
// want of a parent; the service's deletion erases it. The tracking numbers
// a generated product holds stay inside it.
TEST_F(NetService, ATrackingNumberFromTheServiceIsARowOfItsOwn) {
    start(18);
    ASSERT_TRUE(round()) << error;
    const zuzedozav::uuid_t id("/UUID(7a000000-0000-4000-8000-000000000001)/");
    db->appendChange("[[\"create\",\"TrackingNumber\",\"" + id.str() + "\"],[\"set\",\"" + id.str() +
                     "\",\"number\",\"1Z7\"]]");
    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(db->setAside("item").empty());
    unsigned long type = 0;
    const zuzedozav::block_t stored = db->getData(id, &type, zuzedozav::override::server);
    EXPECT_EQ(type, static_cast<unsigned long>(zuzedozav::type::tnum));
    EXPECT_EQ(stored.prop("number").asString(), velmora::u8string("1Z7"));
    expectStoreMatchesAccount();

    db->appendChange("[[\"delete\",\"" + id.str() + "\"]]");
    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(db->getData(id, nullptr, zuzedozav::override::server).isNull());
    expectStoreMatchesAccount();
}

// A stored copy that no longer decodes reads as absent; the service's word
// that the item is deleted still erases its row.
TEST_F(NetService, ADeletedItemWhoseStoredCopyIsUnreadableIsErased) {
    start(3);
    ASSERT_TRUE(round()) << error;
    auto rows = [&](const std::string& id) {
        auto st = db->sql()->query("SELECT count(*) FROM blocks WHERE uuid='" + id + "'");
        return st->value_as_int64(0);
    };
    zuzedozav::uuid_t id;
    const velmora::json_t all = account();
    for (const velmora::json_t& item : all["items"]) {
        const zuzedozav::block_t b(item);
        if (!b.isDeleted() && b.type().code == zuzedozav::type::note && rows(b.uuid().value()) == 1) {
            id = b.uuid();
            break;
        }
    }
    ASSERT_TRUE(id.isValid());
    db->sql()->query("UPDATE blocks SET json=x'ffffffffff' WHERE uuid='" + id.value() + "'");
    ASSERT_TRUE(db->getData(id, nullptr, zuzedozav::override::server).isNull());
    db->appendChange("[[\"delete\",\"" + id.str() + "\"]]");
    ASSERT_TRUE(round()) << error;
    EXPECT_EQ(rows(id.value()), 0);
    expectStoreMatchesAccount();
}

TEST_F(NetService, RowsThatAreNotOneValueAreSetAside) {
    start(3);
    for (const char* row : {"[[\"delete\"", "null", "[] []"}) db->appendChange(row);
    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(db->setAside("change").size(), 3u);
    EXPECT_TRUE(account()["commands"].empty());
}

// A record made while a round runs is in the queue at once (a kill cannot
// lose it), but that round does not send it; the trigger for the next round
// comes when the round ends.
TEST_F(NetService, RecordsMadeDuringARoundAreQueuedAtOnceAndSentByTheNext) {
    start(5);
    db->appendChange("[[\"set\",\"" + account()["items"][1]["uuid"].asString().string() + "\",\"name\",\"old\"]]");
    const zuzedozav::uuid_t id(account()["items"][2]["uuid"].asString().string());
    std::vector<std::string> events;  // runs of status reports count once
    svc->syncThread({[&](zuzedozav::status_t, int) {
                         if (events.empty()) {
                             {
                                 zuzedozav::change_t edit;
                                 edit.set(id, "name", velmora::json_t("during"));
                             }  // released here
                             events.push_back("edit, queued " + std::to_string(queue().size()));
                         }
                         if (events.back() != "status") events.push_back("status");
                     },
                     [&](unsigned long seconds) { events.push_back("trigger " + std::to_string(seconds)); },
                     {}});
    ASSERT_TRUE(round()) << error;
    EXPECT_EQ(events, (std::vector<std::string>{"edit, queued 2", "status", "trigger 5"}));
    // The row queued before the round went; the one made during it waits.
    ASSERT_EQ(account()["commands"].size(), 1u);
    const std::vector<std::string> q = queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(parse(q[0]).compare(parse("[[\"set\",\"" + id.str() + "\",\"name\",\"during\"]]")), 0) << q[0];

    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(account()["commands"].size(), 2u);
    EXPECT_EQ(db->getData(id, nullptr, zuzedozav::override::server).name(), velmora::u8string("during"));

    // A hold left set at destruction keeps nothing in memory.
    svc->_holdChanges(true);
    {
        zuzedozav::change_t edit;
        edit.deleteBlock(id);
    }
    EXPECT_EQ(queue().size(), 1u);
    svc.reset();
    EXPECT_EQ(queue().size(), 1u);
}

// A page is stored as one transaction; the file it leaves holds the rows
// that one store per item leaves, as python3 reads both (row keys, which
// follow the order of the stores, aside).
TEST_F(NetService, PagesStoredWholeLeaveTheRowsOfOneStorePerItem) {
    start(60);
    ASSERT_TRUE(round()) << error;
    const velmora::json_t items = account()["items"];
    ASSERT_GT(items.size(), 50u);
    const std::filesystem::path synced = profile->path() / "profile" / "storage.sqlite";
    testsupport::temp_dir_t other;
    paths::userdata = (other.path() / "profile").string();
    std::filesystem::create_directories(paths::userdata.string());
    db.reset(new localdb::database_t());
    for (const velmora::json_t& item : items) svc->digestItem(item);
    db.reset();
    static const char* const script = R"PY(
import sqlite3, sys
def rows(path):
    c = sqlite3.connect(path)
    out = {}
    names = [n for (n,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
    for name in names:
        if 'settings' in name.lower() or name in ('changequeue', 'sqlite_sequence'):
            continue
        q = '"%s"' % name.replace('"', '""')
        if name == 'tags':
            sql = 'SELECT t.*, i.tag FROM tags t JOIN tagIds i ON i.[index] = t.tag'
        else:
            sql = 'SELECT * FROM ' + q
        cur = c.execute(sql)
        cols = [d[0] for d in cur.description]
        keep = [k for k, col in enumerate(cols) if col.lower() not in ('key', 'index') and not (name == 'tags' and k == cols.index('tag'))]
        out[name] = sorted((tuple(r[k] for k in keep) for r in cur), key=repr)
    return out
a, b = rows(sys.argv[1]), rows(sys.argv[2])
print("tables", sorted(a))
print("rows", sum(len(v) for v in a.values()))
for name in sorted(set(a) | set(b)):
    if a.get(name) != b.get(name):
        print("differs", name, repr(a.get(name))[:600], repr(b.get(name))[:600])
)PY";
    const auto r = testsupport::run_process(
        {"/usr/bin/python3", "-c", script, synced.string(), (other.path() / "profile" / "storage.sqlite").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("differs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'blocks'"), std::string::npos) << r.out;
}

// What the lists read of an item, from the file: its title from the summary,
// the notebook tables and tags that hold it (python3 reads those), its flag.
struct shown_t {
    std::string title;
    std::string rows;  // "notebooks [...] tags [...] flagged N"
};

// An edit still queued is what the lists show: a download brings the other
// device's copy beneath it and the queued commands apply on top; a further
// edit changes the local copy; the upload and the service's echo leave the
// service's merged copy alone. A deletion still queued keeps the item away.
TEST_F(NetService, AnEditWaitingInTheQueueIsShownOverTheServicesCopyUntilItsEcho) {
    start(45);  // and 2 notebooks
    ASSERT_TRUE(round()) << error;
    const velmora::json_t items = account()["items"];
    std::string item, gone, home, away;
    for (const velmora::json_t& i : items) {
        const zuzedozav::block_t b(i);
        if (b.type().rawstr() == "Workbook" || b.workbooks().size() != 1 || b.isDeleted()) continue;
        if (item.empty()) {
            item = b.uuid().value();
            home = zuzedozav::uuid_t(b.workbooks()[0].asString().string()).value();
        } else if (gone.empty()) {
            gone = b.uuid().value();
        }
    }
    for (const velmora::json_t& i : items) {
        const zuzedozav::block_t b(i);
        if (b.type().rawstr() == "Workbook" && b.uuid().value() != home) away = b.uuid().value();
    }
    ASSERT_FALSE(item.empty());
    ASSERT_FALSE(gone.empty());
    ASSERT_FALSE(away.empty());
    const zuzedozav::uuid_t id(item), goneId(gone);
    const std::filesystem::path file = profile->path() / "profile" / "storage.sqlite";
    const auto shown = [&](const zuzedozav::uuid_t& which) {
        shown_t out;
        out.title = zuzedozav::quickinfo_t::fromQuick(db->getQuickInfo(which)).title.string();
        static const char* const script = R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
tables = [n for (n,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'notebook-%'")]
books = sorted(n[len('notebook-'):] for n in tables
               if c.execute('SELECT count(*) FROM "%s" WHERE uuid=?' % n, (sys.argv[2],)).fetchone()[0])
tags = sorted({t for (t,) in c.execute('SELECT i.tag FROM tags t JOIN tagIds i ON i.[index] = t.tag WHERE t.uuid=?',
                                        (sys.argv[2],))})
flag = c.execute('SELECT flagged FROM blocks WHERE uuid=?', (sys.argv[2],)).fetchone()
print('notebooks', books, 'tags', tags, 'flagged', flag[0] if flag else None)
)PY";
        const auto r = testsupport::run_process({"/usr/bin/python3", "-c", script, file.string(), which.value()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        out.rows = r.out.substr(0, r.out.find('\n'));
        return out;
    };
    const auto rows = [](const std::string& notebook, const std::string& tags, int flagged) {
        return "notebooks ['" + notebook + "'] tags " + tags + " flagged " + std::to_string(flagged);
    };
    const auto edit = [](const zuzedozav::uuid_t& uuid, const std::function<void(zuzedozav::block_t&)>& change) {
        zuzedozav::block_t b{uuid, zuzedozav::override::local};
        ASSERT_FALSE(b.isNull());
        b.startTracking();
        change(b);
    };
    const auto list = [](const char* text) {
        velmora::json_t a(velmora::json::EmptyArray);
        a.push_back(velmora::json_t(velmora::u8string(text)));
        return a;
    };

    // Here: renamed, retagged and moved to another notebook; another item deleted.
    edit(id, [&](zuzedozav::block_t& b) {
        b.name(velmora::u8string("local title"));
        b.tags() = list("mine");
        b.workbooks(list(away.c_str()));
    });
    edit(goneId, [](zuzedozav::block_t& b) { b.eraseItem(); });
    ASSERT_EQ(queue().size(), 2u);
    // There: the same item renamed, retagged and flagged, the deleted one renamed.
    const std::string wrapped = "\"" + id.str() + "\"";
    service->control("POST", "change",
                     "{\"commands\": [[\"set\", " + wrapped + ", \"name\", \"their title\"], "
                     "[\"set\", " + wrapped + ", \"tags\", [\"theirs\"]], "
                     "[\"set\", " + wrapped + ", \"flagged\", true], "
                     "[\"set\", \"" + goneId.str() + "\", \"name\", \"renamed there\"]]}");

    // A download alone: the service's copies beneath, the lists on the local ones.
    ASSERT_TRUE(svc->_downloadStage(&status, error)) << error;
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_EQ(db->getData(id, nullptr, zuzedozav::override::server).name(), velmora::u8string("their title"));
    EXPECT_EQ(db->getData(id, nullptr, zuzedozav::override::local).name(), velmora::u8string("local title"));
    shown_t now = shown(id);
    EXPECT_EQ(now.title, "local title");
    // The other device's flag is there, beneath the edit made here.
    EXPECT_EQ(now.rows, rows(away, "['mine']", 1));
    EXPECT_TRUE(db->getData(goneId, nullptr, zuzedozav::override::local).isNull());
    EXPECT_EQ(shown(goneId).rows, "notebooks [] tags [] flagged None");

    // A further edit here changes the local copy; the service's stays beneath.
    edit(id, [](zuzedozav::block_t& b) { b.name(velmora::u8string("second title")); });
    EXPECT_EQ(shown(id).title, "second title");
    EXPECT_EQ(db->getData(id, nullptr, zuzedozav::override::server).name(), velmora::u8string("their title"));

    // Upload and the service's echo: its merged copy alone.
    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(db->getItemsWithOverrides().empty());
    now = shown(id);
    EXPECT_EQ(now.title, "second title");
    EXPECT_EQ(now.rows, rows(away, "['mine']", 1));
    EXPECT_EQ(shown(goneId).rows, "notebooks [] tags [] flagged None");
    expectStoreMatchesAccount();
}

// Entry commands still queued apply on top of the other device's entries:
// an entry ticked here, one made here, one removed here (and renamed there),
// beside an entry made there. A start keeps the local copy while they are
// queued; the echo leaves the service's copy, equal to what was shown.
TEST_F(NetService, QueuedEntryCommandsApplyOnTopOfTheOtherDevicesEntries) {
    start(20);
    ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;  // the shard of new identifiers
    ASSERT_TRUE(round()) << error;
    velmora::json_t list(velmora::json::Null);
    const velmora::json_t items = account()["items"];
    for (const velmora::json_t& i : items) {
        const zuzedozav::block_t b(i);
        if (b.type().rawstr() == "GeneralList" && !b.isDeleted() && b.prop("items").size() >= 2) list = i;
    }
    ASSERT_FALSE(list.isNull());
    const zuzedozav::block_t service0(list);
    const zuzedozav::uuid_t id = service0.uuid();
    const std::string first = list["properties"]["items"][0]["uuid"].asString().string();
    const std::string second = list["properties"]["items"][1]["uuid"].asString().string();
    const std::string here = zuzedozav::uuid_t::generateForNewItem().str(),
                      there = zuzedozav::uuid_t::generateForNewItem().str();
    const auto q = [](const std::string& t) { return "\"" + t + "\""; };

    // Here, as an edit stores itself: the local copy and its record together.
    velmora::json_t local = parse(text(list));
    velmora::json_t entries(velmora::json::EmptyArray);
    for (velmora::json_t e : local["properties"]["items"]) {
        if (e["uuid"].asString().string() == first) continue;
        if (e["uuid"].asString().string() == second) e["properties"]["complete"] = velmora::json_t(true);
        entries.push_back(e);
    }
    entries.push_back(parse("{\"uuid\": " + q(here) +
                            ", \"type\": \"/Type(CheckListItem)/\", \"name\": \"made here\", \"properties\": {}}"));
    local["properties"]["items"] = entries;
    const std::string record = "[[\"set\", " + q(second) + ", \"complete\", true], "
                               "[\"create\", \"CheckListItem\", " + q(here) + "], "
                               "[\"set\", " + q(here) + ", \"name\", \"made here\"], "
                               "[\"add\", " + q(id.str()) + ", \"items\", " + q(here) + "], "
                               "[\"remove\", " + q(id.str()) + ", \"items\", " + q(first) + "]]";
    db->together([&] {
        ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(local, false), zuzedozav::override::server));
        db->appendChange(record);
    });
    // There: the first entry renamed, an entry made.
    service->control("POST", "change",
                     "{\"commands\": [[\"set\", " + q(first) + ", \"name\", \"renamed there\"], "
                     "[\"create\", \"CheckListItem\", " + q(there) + "], "
                     "[\"set\", " + q(there) + ", \"name\", \"made there\"], "
                     "[\"add\", " + q(id.str()) + ", \"items\", " + q(there) + "]]}");

    const auto names = [&](zuzedozav::override::type_t mode) {
        std::string out;
        const zuzedozav::block_t stored = db->getData(id, nullptr, mode);
        for (const velmora::json_t& e : stored.prop("items"))
            out += (out.empty() ? "" : ", ") + e["name"].asString().string() +
                   (e["properties"]["complete"].asBool(false) ? " (done)" : "");
        return out;
    };
    std::string expected;
    for (const velmora::json_t& e : list["properties"]["items"]) {
        const std::string u = e["uuid"].asString().string();
        if (u == first) continue;
        expected += (expected.empty() ? "" : ", ") + e["name"].asString().string() +
                    (u == second || e["properties"]["complete"].asBool(false) ? " (done)" : "");
    }
    expected += ", made there, made here";

    ASSERT_TRUE(svc->_downloadStage(&status, error)) << error;
    EXPECT_EQ(names(zuzedozav::override::local), expected);
    EXPECT_NE(names(zuzedozav::override::server).find("renamed there"), std::string::npos);
    // A start while the record waits keeps what is shown.
    cfg->save();
    db.reset();
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(profile->path() / "profile" / "profile.cfg"));
    cfg->readDb();
    ASSERT_FALSE(cfg->isInitialRun());
    db->startupMaintenance();
    EXPECT_EQ(names(zuzedozav::override::local), expected);
    EXPECT_EQ(db->getItemsWithOverrides().size(), 1u);

    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(db->getItemsWithOverrides().empty());
    EXPECT_EQ(names(zuzedozav::override::local), expected);
    expectStoreMatchesAccount();
}

// A notebook that another device deletes while an item in it, changed there
// too, waits with a local edit: the item leaves it in both copies and is
// shown unfiled under its local title, with the other device's flag.
TEST_F(NetService, AnItemWithAnEditQueuedLeavesANotebookDeletedElsewhere) {
    start(45);  // and 2 notebooks
    ASSERT_TRUE(round()) << error;
    const velmora::json_t items = account()["items"];
    zuzedozav::uuid_t id;
    std::string home;
    for (const velmora::json_t& i : items) {
        const zuzedozav::block_t b(i);
        if (b.type().rawstr() == "Workbook" || b.workbooks().size() != 1 || b.isDeleted()) continue;
        id = b.uuid();
        home = zuzedozav::uuid_t(b.workbooks()[0].asString().string()).value();
        break;
    }
    ASSERT_TRUE(id.isValid());
    {
        zuzedozav::block_t b{id, zuzedozav::override::local};
        b.startTracking();
        b.name(velmora::u8string("local title"));
    }
    ASSERT_EQ(queue().size(), 1u);
    service->control("POST", "change",
                     "{\"commands\": [[\"set\", \"" + id.str() + "\", \"flagged\", true], "
                     "[\"delete\", \"/UUID(" + home + ")/\"]]}");

    ASSERT_TRUE(svc->_downloadStage(&status, error)) << error;
    const zuzedozav::quickinfo_t shown = zuzedozav::quickinfo_t::fromQuick(db->getQuickInfo(id));
    EXPECT_EQ(shown.title, velmora::u8string("local title"));
    EXPECT_TRUE(shown.flagged);
    for (const auto mode : {zuzedozav::override::local, zuzedozav::override::server})
        EXPECT_EQ(db->getData(id, nullptr, mode).workbooks().size(), 0u) << mode;
    const std::vector<zuzedozav::uuid_t> unfiled = db->getContents(zuzedozav::uuid_t::unfiled(), zuzedozav::type::everything);
    EXPECT_NE(std::find(unfiled.begin(), unfiled.end(), id), unfiled.end());
}

}  // namespace
}  // namespace coretest
