// The stand-in's paging where items share a stamp, and its commands on
// sub-items another device deleted, through the program's service client:
// every item comes once by createdAfter and by modifiedAfter whatever the
// limit, the client's sync takes in all of them, and a record naming a
// deleted entry applies its other commands and puts no bare identifier into
// the list. The accounts come from a state file (--state) written here,
// the only way to give many items one stamp.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "json_text.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/database.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

using testsupport::standin_t;
namespace http = velmora::comms::http;

constexpr int kNotes = 60;
const std::string kKey = "5e0000000000000000000000000000aa";
const std::string kSecret = "5e0000000000000000000000000000bb";
const std::string kNotebook = "5e000000-0000-4000-8000-0000000000ff";

std::string noteId(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "5e000000-0000-4000-8000-%012d", i);
    return buf;
}
std::string wrapped(const std::string& id) { return "/UUID(" + id + ")/"; }
std::string date(long long ms) { return "\"/Date(" + std::to_string(ms) + ")/\""; }

// Where a layout puts the i-th of kNotes items, from `base` on.
using layout_t = std::function<long long(int)>;
const layout_t oneStamp = [](int) { return 0LL; };
layout_t runsOf(int n) {
    return [n](int i) { return static_cast<long long>(i / n); };
}

// A stand-in account in the state file's form: a notebook, and kNotes notes
// named `prefix` and their number, created by `created` from 100000 on and
// modified by `modified` from `modifiedBase` on, in reverse, so that the
// two orders differ. `extra`: more items' JSON, each followed by a comma.
std::string stateText(const std::string& prefix, const layout_t& created, const layout_t& modified,
                      long long modifiedBase, long long clock, const std::string& extra = {}) {
    std::ostringstream items;
    items << "{\"uuid\": \"" << wrapped(kNotebook) << "\", \"type\": \"/Type(Workbook)/\", \"name\": \"Notebook\", "
          << "\"created\": " << date(1000) << ", \"modified\": " << date(1000)
          << ", \"deleted\": false, \"properties\": {\"theme-class\": \"default\"}},";
    items << extra;
    for (int i = 0; i < kNotes; ++i) {
        if (i) items << ",";
        items << "{\"uuid\": \"" << wrapped(noteId(i)) << "\", \"type\": \"/Type(Note)/\", \"name\": \"" << prefix
              << " " << i << "\", \"created\": " << date(100000 + created(i))
              << ", \"modified\": " << date(modifiedBase + modified(kNotes - 1 - i))
              << ", \"deleted\": false, \"properties\": {\"workbooks\": [\"" << kNotebook
              << "\"], \"rich\": true, \"text\": \"<p>" << prefix << " " << i << "</p>\"}}";
    }
    return "{\"format\": \"brindle-standin-state\", \"version\": 1, \"saved\": \"2026-01-01T00:00:00Z\", "
           "\"service\": {\"temporary\": {}, \"access\": {\"" +
           kKey + "\": \"" + kSecret +
           "\"}, \"port\": 0}, \"account\": {\"items\": [" + items.str() +
           "], \"commands\": [], \"clock\": " + std::to_string(clock) +
           ", \"system_data\": null, \"realtime\": false, \"origin\": \"https://localhost\", "
           "\"unplaced\": [], \"detached\": {}}}\n";
}

// A stand-in started from a state file, a profile and the service client.
class NetPaging : public ::testing::Test {
protected:
    NetPaging() { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1); }
    ~NetPaging() override {
        svc.reset();
        cfg.reset();
        db.reset();
        stopService();
        velmora::comms::set_online(false);
    }

    // (Re)starts the stand-in on `state`; the profile stays.
    void startService(const std::string& state) {
        stopService();
        std::filesystem::create_directories(stateFile.parent_path());
        {
            std::ofstream out(stateFile, std::ios::binary | std::ios::trunc);
            out << state;
            ASSERT_TRUE(out.flush()) << stateFile;
        }
        service = std::make_unique<standin_t>(std::vector<std::string>{"--state", stateFile.string()});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(kKey, kSecret)));
        svc->callTimeout(std::chrono::seconds(10));
    }
    void stopService() {
        svc.reset();
        if (service) globals::deinitService();
        service.reset();
    }
    void openProfile() {
        paths::userdata = (dir.path() / "profile").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(dir.path() / "profile" / "profile.cfg"));
        cfg->readDb();
    }

    struct page_t {
        int status = 0;
        velmora::json_t items = velmora::json::NoValue;
        boost::optional<std::string> next;
    };
    page_t page(const std::string& query) {
        http::response_t response;
        page_t p;
        const auto got = svc->call("/users/me/sync?" + query, response);
        p.status = static_cast<int>(response.statuscode());
        if (got) p.items = *got;
        p.next = response.findHeader("X-Zuzedozav-Next-Page-Date");
        return p;
    }
    // The round with the main log's info lines into `log`.
    bool round(std::string* log = nullptr) {
        std::ostringstream lines;
        if (log)
            mainlog.reset([&lines](velmora::loglevel::type_t level, const velmora::u8string& line) {
                if (level <= velmora::loglevel::info) lines << line.string() << "\n";
            }, velmora::loglevel::debug);
        status = zuzedozav::status_none;
        error.clear();
        const bool ok = svc->round(&status, error);
        if (log) {
            mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug);
            *log = lines.str();
        }
        return ok;
    }
    velmora::json_t account() { return parse(service->control("GET", "account")); }
    std::vector<std::string> queue() {
        std::vector<std::string> rows;
        for (auto st = db->sql()->query("SELECT value FROM changequeue ORDER BY key"); !st->done(); st->step())
            rows.push_back(st->value(0).string());
        return rows;
    }

    testsupport::temp_dir_t dir;
    const std::filesystem::path stateFile = dir / "standin" / "state.json";
    std::unique_ptr<standin_t> service;
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
};

long long stampOf(const velmora::json_t& item, const char* key) {
    const std::string t = item[key].asString().string();
    return t.rfind("/Date(", 0) == 0 ? std::stoll(t.substr(6)) : -1;
}

// Each page holds items after the cursor sent, its header names its last
// item's stamp, and following it brings every item of the account once, in
// both orders and whatever the limit, when items share a stamp at every end
// of a page (60 of one stamp; runs of two and of three).
TEST_F(NetPaging, EveryItemComesOnceWhenItemsShareAStampAcrossPageEnds) {
    struct case_t {
        const char* name;
        layout_t created, modified;
    };
    const std::vector<case_t> cases{{"one stamp", oneStamp, oneStamp},
                                    {"runs of two and of three", runsOf(2), runsOf(3)},
                                    {"runs of three and of two", runsOf(3), runsOf(2)}};
    for (const case_t& c : cases) {
        startService(stateText("Note", c.created, c.modified, 500000, 900000));
        for (const char* key : {"createdAfter", "modifiedAfter"}) {
            const char* stamp = key[0] == 'c' ? "created" : "modified";
            for (const int limit : {25, 7, 1}) {
                SCOPED_TRACE(std::string(c.name) + ", " + key + ", limit " + std::to_string(limit));
                std::map<std::string, int> served;
                long long cursor = 0;
                int pages = 0;
                for (;; ++pages) {
                    ASSERT_LT(pages, 200) << "the cursor does not move on";
                    const page_t p = page("limit=" + std::to_string(limit) + "&" + key + "=" + std::to_string(cursor));
                    ASSERT_EQ(p.status, 200);
                    ASSERT_TRUE(p.items.isArray());
                    ASSERT_TRUE(p.next);
                    if (p.items.size() == 0) {
                        EXPECT_EQ(*p.next, std::to_string(cursor));
                        break;
                    }
                    EXPECT_GE(static_cast<int>(p.items.size()), std::min(limit, 1 + kNotes - int(served.size())));
                    long long last = cursor;
                    for (const velmora::json_t& item : p.items) {
                        ++served[item["uuid"].asString().string()];
                        EXPECT_GT(stampOf(item, stamp), cursor);
                        EXPECT_GE(stampOf(item, stamp), last) << "in stamp order";
                        last = stampOf(item, stamp);
                    }
                    EXPECT_EQ(*p.next, std::to_string(last));
                    cursor = last;
                }
                EXPECT_EQ(served.size(), static_cast<std::size_t>(kNotes + 1));
                for (const auto& [id, times] : served) EXPECT_EQ(times, 1) << id;
            }
        }
    }
}

// The program's own sync takes in every item once, the first download by
// createdAfter and, after a restart of the service with every note renamed
// since, the update by modifiedAfter: 60 of one stamp, and runs of three,
// so that a stamp spans every page end.
TEST_F(NetPaging, TheClientsSyncTakesInEveryItemOnce) {
    for (const auto& [name, layout] : std::vector<std::pair<std::string, layout_t>>{{"one stamp", oneStamp},
                                                                                   {"runs of three", runsOf(3)}}) {
        SCOPED_TRACE(name);
        openProfile();
        startService(stateText("First", layout, layout, 100000, 200000));
        const auto check = [&](const std::string& prefix, const std::string& log) {
            for (int i = 0; i < kNotes; ++i) {
                SCOPED_TRACE(noteId(i));
                const zuzedozav::block_t stored =
                    db->getData(zuzedozav::uuid_t(noteId(i)), nullptr, zuzedozav::override::server);
                ASSERT_FALSE(stored.isNull());
                EXPECT_EQ(stored.name().string(), prefix + " " + std::to_string(i));
                // Digested once: the digest's own line names the item.
                std::size_t times = 0;
                for (std::size_t at = log.find(noteId(i) + ", "); at != std::string::npos;
                     at = log.find(noteId(i) + ", ", at + 1))
                    ++times;
                EXPECT_EQ(times, 1u) << log.substr(0, 4000);
            }
        };
        std::string log;
        ASSERT_TRUE(round(&log)) << error;
        EXPECT_EQ(status, zuzedozav::status_completed);
        check("First", log);

        // Renamed by another device after the last sync (the service's
        // clock was at 200000 then).
        startService(stateText("Second", layout, layout, 300000, 400000));
        ASSERT_TRUE(round(&log)) << error;
        check("Second", log);

        svc.reset();
        cfg.reset();
        db.reset();
        stopService();
        std::filesystem::remove_all(dir.path() / "profile");
    }
}

// A record of this device that names an entry another device has deleted
// since: that command does nothing, the record's other commands apply, the
// round ends well with the row sent, and the list holds no bare identifier,
// at the service and as downloaded here. An identifier the service never
// held is still refused.
TEST_F(NetPaging, ACommandOnAnEntryAnotherDeviceDeletedDoesNothing) {
    const std::string list = "5e000000-0000-4000-8000-00000000a000";
    const auto entry = [](int k) { return "5e000000-0000-4000-8000-00000000e00" + std::to_string(k); };
    std::string entries;
    for (int k = 0; k < 4; ++k)
        entries += std::string(k ? "," : "") + "{\"uuid\": \"" + wrapped(entry(k)) +
                   "\", \"type\": \"/Type(CheckListItem)/\", \"name\": \"entry " + std::to_string(k) +
                   "\", \"properties\": {}}";
    const std::string listItem = "{\"uuid\": \"" + wrapped(list) +
                                 "\", \"type\": \"/Type(GeneralList)/\", \"name\": \"List\", \"created\": " +
                                 date(2000) + ", \"modified\": " + date(2000) +
                                 ", \"deleted\": false, \"properties\": {\"workbooks\": [\"" + kNotebook +
                                 "\"], \"items\": [" + entries + "]}},";
    openProfile();
    startService(stateText("Note", oneStamp, oneStamp, 100000, 200000, listItem));
    ASSERT_TRUE(round()) << error;

    // The other device deletes entries 1 and 2.
    service->control("POST", "change",
                     "{\"commands\": [[\"delete\", \"" + wrapped(entry(1)) + "\"], [\"delete\", \"" +
                         wrapped(entry(2)) + "\"]]}");
    const std::string L = wrapped(list), gone = wrapped(entry(1)), also = wrapped(entry(2));
    struct case_t {
        const char* name;
        std::string command;
        // Sends when the first answer is lost: the download cannot tell an
        // entry added by nobody from one gone, so that record goes again
        // (and changes nothing).
        int sentWhenCut = 1;
    };
    const std::vector<case_t> cases{
        {"move", "[\"move\", \"" + L + "\", \"items\", \"" + gone + "\", 0]"},
        {"set name", "[\"set\", \"" + gone + "\", \"name\", \"renamed here\"]"},
        {"set complete", "[\"set\", \"" + also + "\", \"complete\", true]"},
        {"delete", "[\"delete\", \"" + gone + "\"]"},
        {"add", "[\"add\", \"" + L + "\", \"items\", \"" + also + "\"]", 2},
        {"remove", "[\"remove\", \"" + L + "\", \"items\", \"" + gone + "\"]"},
    };
    // How often the service took a record holding `mark`.
    const auto taken = [&](const std::string& mark) {
        int times = 0;
        const velmora::json_t requests = parse(service->control("GET", "requests"))["requests"];
        for (const velmora::json_t& r : requests)
            if (r["path"].asString() == velmora::u8string("/api/users/me/commands") && r["status"].asInteger() == 200 &&
                r["body"].asString().string().find("\"" + mark + "\"") != std::string::npos)
                ++times;
        return times;
    };
    // The list at the service and as downloaded: entries 0 and 3, the
    // record's values on them and on the list, no bare identifier.
    const auto expectList = [&](int n, const std::string& mark) {
        velmora::json_t served = velmora::json::NoValue;
        const velmora::json_t all = account()["items"];
        for (const velmora::json_t& item : all)
            if (item["uuid"].asString().string() == L) served = item;
        ASSERT_TRUE(served.isObject());
        EXPECT_EQ(served["name"].asString().string(), "List " + std::to_string(n));
        const velmora::json_t items = served["properties"]["items"];
        ASSERT_TRUE(items.isArray());
        EXPECT_EQ(items.size(), 2u) << text(items);
        if (items.size() != 2) return;
        const velmora::json_t::size_type first = 0, second = 1;
        EXPECT_EQ(items[first]["uuid"].asString().string(), wrapped(entry(0))) << text(items);
        EXPECT_EQ(items[first]["properties"]["complete"].asBool(false), n % 2 == 1) << text(items);
        EXPECT_EQ(items[second]["uuid"].asString().string(), wrapped(entry(3))) << text(items);
        EXPECT_EQ(items[second]["name"].asString().string(), mark);
        const zuzedozav::block_t stored = db->getData(zuzedozav::uuid_t(list), nullptr, zuzedozav::override::server);
        EXPECT_EQ(stored.json().compare(served), 0) << text(stored.json()) << "\n" << text(served);
    };
    int n = 0;
    for (const bool cut : {false, true}) {
        for (const case_t& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cut ? ", the answer cut" : ""));
            ++n;
            const std::string mark = std::string("after ") + c.name + (cut ? ", cut" : "");
            db->appendChange("[[\"set\", \"" + wrapped(entry(0)) + "\", \"complete\", " +
                             (n % 2 ? "true" : "false") + "], " + c.command + ", [\"set\", \"" + wrapped(entry(3)) +
                             "\", \"name\", \"" + mark + "\"], [\"set\", \"" + L + "\", \"name\", \"List " +
                             std::to_string(n) + "\"]]");
            if (cut) {
                // Applied, the answer lost: the next round judges the row by
                // what it downloads and does not send it again, though the
                // entry it names is not there to show it.
                service->fault("/api/users/me/commands", "short");
                EXPECT_FALSE(round());
                EXPECT_EQ(queue().size(), 1u);
            }
            EXPECT_TRUE(round()) << error;
            EXPECT_EQ(status, zuzedozav::status_completed);
            EXPECT_TRUE(queue().empty());
            EXPECT_TRUE(db->setAside("change").empty());
            EXPECT_EQ(taken(mark), cut ? c.sentWhenCut : 1);
            // A refused row would hold back the next cases.
            for (long long key = db->nextChange(); key != 0; key = db->nextChange()) db->eraseChange(key);
            expectList(n, mark);
        }
    }

    // Never held by the service: refused, the row kept for the next round.
    const std::string unknown = wrapped("5e000000-0000-4000-8000-00000000dead");
    for (const std::string& command : {"[\"set\", \"" + unknown + "\", \"name\", \"x\"]",
                                       "[\"add\", \"" + L + "\", \"items\", \"" + unknown + "\"]"}) {
        SCOPED_TRACE(command);
        db->appendChange("[" + command + "]");
        EXPECT_FALSE(round());
        EXPECT_NE(error.find("404"), std::string::npos) << error;
        EXPECT_EQ(queue().size(), 1u);
        db->eraseChange(db->nextChange());
    }
}

// An entry that changes lists is held once, whether the record takes it out
// of the old list before or after it adds it to the new one, and when
// another device moved it to a third list meanwhile (this device's move
// wins, as its value does for a property).
TEST_F(NetPaging, AnEntryThatChangesListsIsHeldOnce) {
    const auto listId = [](int k) { return "5e000000-0000-4000-8000-00000000a00" + std::to_string(k); };
    const auto entry = [](int k) { return "5e000000-0000-4000-8000-00000000e00" + std::to_string(k); };
    // Lists 0, 1 and 2; entry k starts in list 0.
    std::string lists;
    for (int l = 0; l < 3; ++l) {
        std::string entries;
        for (int k = 0; l == 0 && k < 3; ++k)
            entries += std::string(k ? "," : "") + "{\"uuid\": \"" + wrapped(entry(k)) +
                       "\", \"type\": \"/Type(CheckListItem)/\", \"name\": \"entry " + std::to_string(k) +
                       "\", \"properties\": {}}";
        lists += "{\"uuid\": \"" + wrapped(listId(l)) + "\", \"type\": \"/Type(GeneralList)/\", \"name\": \"List " +
                 std::to_string(l) + "\", \"created\": " + date(2000 + l) + ", \"modified\": " + date(2000 + l) +
                 ", \"deleted\": false, \"properties\": {\"workbooks\": [\"" + kNotebook + "\"], \"items\": [" +
                 entries + "]}},";
    }
    openProfile();
    startService(stateText("Note", oneStamp, oneStamp, 100000, 200000, lists));
    ASSERT_TRUE(round()) << error;
    const auto L = [&](int l) { return wrapped(listId(l)); };
    const auto E = [&](int k) { return wrapped(entry(k)); };
    // Entry 2 goes to list 2 on the other device first.
    service->control("POST", "change",
                     "{\"commands\": [[\"remove\", \"" + L(0) + "\", \"items\", \"" + E(2) + "\"], [\"add\", \"" +
                         L(2) + "\", \"items\", \"" + E(2) + "\"]]}");
    const auto move = [&](int k, bool addFirst) {
        const std::string remove = "[\"remove\", \"" + L(0) + "\", \"items\", \"" + E(k) + "\"]";
        const std::string add = "[\"add\", \"" + L(1) + "\", \"items\", \"" + E(k) + "\"]";
        return addFirst ? add + ", " + remove : remove + ", " + add;
    };
    db->appendChange("[" + move(0, false) + ", " + move(1, true) + ", " + move(2, false) + "]");
    ASSERT_TRUE(round()) << error;
    EXPECT_TRUE(queue().empty());

    std::map<std::string, std::vector<std::string>> held;
    const velmora::json_t all = account()["items"];
    for (const velmora::json_t& item : all)
        for (const velmora::json_t& element : item["properties"]["items"]) {
            EXPECT_TRUE(element.isObject()) << text(item);
            held[item["uuid"].asString().string()].push_back(element["uuid"].asString().string());
        }
    EXPECT_TRUE(held[L(0)].empty());
    EXPECT_EQ(held[L(1)], (std::vector<std::string>{E(0), E(1), E(2)}));
    EXPECT_TRUE(held[L(2)].empty());
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        velmora::json_t served = velmora::json::NoValue;
        for (const velmora::json_t& item : all)
            if (item["uuid"].asString().string() == L(l)) served = item;
        const zuzedozav::block_t stored = db->getData(zuzedozav::uuid_t(listId(l)), nullptr, zuzedozav::override::server);
        EXPECT_EQ(stored.json().compare(served), 0) << text(stored.json()) << "\n" << text(served);
    }
}

}  // namespace
}  // namespace coretest
