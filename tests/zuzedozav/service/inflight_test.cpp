// A change record that went out without an answer taken in reaches the
// service exactly once: for every command kind, the upload is cut at each
// step (the service takes nothing; it applies the record and the answer is
// cut off; it answers whole and the client does not take the answer in; the
// row is erased), the program is dropped as a kill drops it (the database
// and the client go without another word) and opened again on the same
// storage.sqlite, and the next round runs. The stand-in's recorded requests
// tell how often it applied the record. Also: the queue's in-flight column
// reaches a file made before it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <boost/optional/optional_io.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace coretest {
namespace {

velmora::json_t str(const std::string& text) {
    return velmora::json_t(velmora::u8string(text));
}

class NetInFlight : public ::testing::Test {
protected:
    NetInFlight() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        service = std::make_unique<testsupport::standin_t>(std::vector<std::string>{"--items", "20"});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        paths::userdata = (profile.path() / "profile").string();
        std::filesystem::create_directories(paths::userdata.string());
        token = parse(service->control("POST", "access-token"));
        open();
    }
    ~NetInFlight() override {
        close();
        globals::deinitService();
        velmora::comms::set_online(false);
        paths::userdata.clear();
    }

    void open() {
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(profile.path() / "profile" / "profile.cfg"));
        cfg->readDb();
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(token["key"].asString().string(),
                                                                       token["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(5));
    }
    void close() {
        svc.reset();
        cfg.reset();
        db.reset();
    }

    bool round() {
        zuzedozav::status_t status = zuzedozav::status_none;
        error.clear();
        return svc->round(&status, error);
    }
    // The first item of the stand-in of that raw type.
    zuzedozav::uuid_t itemOf(const std::string& type) {
        const velmora::json_t items = parse(service->control("GET", "account"))["items"];
        for (const velmora::json_t& item : items) {
            const zuzedozav::block_t b(item);
            if (!b.isDeleted() && b.type().rawstr() == velmora::u8string(type)) return b.uuid();
        }
        ADD_FAILURE() << "no " << type;
        return zuzedozav::uuid_t();
    }
    // The POSTs of change records that the stand-in applied since the last
    // clear: answered 200, or cut after it was applied.
    int applied() {
        int n = 0;
        const velmora::json_t all = parse(service->control("GET", "requests"))["requests"];
        for (const velmora::json_t& r : all) {
            if (r["path"].asString() != velmora::u8string("/api/users/me/commands")) continue;
            const std::string fault = r["fault"].asString().string();
            if (r["status"].asInteger() == 200 && (fault.empty() || fault == "short" || fault == "garbage"))
                ++n;
        }
        return n;
    }
    // The stand-in's copy of the item and the one stored here.
    void expectSame(const zuzedozav::uuid_t& id) {
        const velmora::json_t items = parse(service->control("GET", "account"))["items"];
        for (const velmora::json_t& item : items)
            if (zuzedozav::block_t(item).uuid() == id) {
                const zuzedozav::block_t stored = db->getData(id, nullptr, zuzedozav::override::local);
                if (zuzedozav::block_t(item).isDeleted()) {
                    EXPECT_TRUE(stored.isNull()) << text(stored.json());
                } else {
                    EXPECT_EQ(stored.json().compare(item), 0) << text(stored.json()) << "\n" << text(item);
                }
                return;
            }
        ADD_FAILURE() << "the stand-in has no item " << id.value();
    }

    testsupport::temp_dir_t profile;
    std::unique_ptr<testsupport::standin_t> service;
    velmora::json_t token{velmora::json::Null};
    std::string error;
};

// One element added to, deleted from or turned in a list of sub-items.
void changeList(zuzedozav::block_t& item, const char* prop, int kind,
                const velmora::json_t& added = velmora::json_t(velmora::json::Null)) {
    std::vector<velmora::json_t> elements;
    for (const velmora::json_t& e : item.prop(prop)) elements.push_back(e);
    if (kind == 0) elements.push_back(added);
    if (kind == 1 && !elements.empty()) elements.erase(elements.begin());
    if (kind == 2 && elements.size() > 1) std::rotate(elements.begin(), elements.begin() + 1, elements.end());
    velmora::json_t list(velmora::json::EmptyArray);
    for (const velmora::json_t& e : elements) list.push_back(e);
    item.prop(prop) = list;
}

velmora::json_t subitem(const std::string& id, const char* type, const char* name, velmora::json_t props) {
    velmora::json_t e(velmora::json::EmptyObject);
    e["uuid"] = str(zuzedozav::uuid_t(id).str());
    e["type"] = str(std::string("/Type(") + type + ")/");
    if (name) e["name"] = str(name);
    e["properties"] = props;
    return e;
}

TEST_F(NetInFlight, ARecordCutAtAnyStepOfItsSendIsAppliedOnce) {
    ASSERT_TRUE(round()) << error;
    const zuzedozav::uuid_t note = itemOf("Note"), list = itemOf("GeneralList"),
                            business = itemOf("Business"), person = itemOf("Person"), task = itemOf("Task");
    int n = 0;
    const auto id = [&n](int k) {
        char text[40];
        std::snprintf(text, sizeof text, "0f1e2d3c-4b5a-4968-8%03d-%012d", k, n);
        return std::string(text);
    };
    const auto edit = [](const zuzedozav::uuid_t& uuid,
                         const std::function<void(zuzedozav::block_t&)>& change) {
        zuzedozav::block_t item{uuid, zuzedozav::override::local};
        ASSERT_FALSE(item.isNull());
        item.startTracking();
        change(item);
    };
    struct kind_t {
        const char* name;
        // Made and synced before the edit (none: nothing).
        std::function<void()> prepare;
        std::function<void()> edit;
        zuzedozav::uuid_t item;  // compared with the stand-in's copy at the end
    };
    zuzedozav::uuid_t made;
    const std::vector<kind_t> kinds = {
        {"set",
         {},
         [&] { edit(note, [&](auto& b) { b.prop("extra") = str("set " + std::to_string(n)); }); },
         note},
        {"set of the value it has (not applied until sent)",
         {},
         [&] {
             const zuzedozav::block_t b{task, zuzedozav::override::local};
             db->appendChange("[[\"set\",\"" + task.str() + "\",\"name\"," + text(b.json()["name"]) + "]]");
         },
         task},
        {"tags",
         {},
         [&] {
             edit(note, [&](auto& b) {
                 velmora::json_t tags(velmora::json::EmptyArray);
                 tags.push_back(str("tag " + std::to_string(n)));
                 b.tags() = tags;
             });
         },
         note},
        {"create, set and add: a checklist entry",
         {},
         [&] {
             edit(list, [&](auto& b) {
                 changeList(
                     b, "items", 0,
                     subitem(id(1), "CheckListItem", "entry", velmora::json_t(velmora::json::EmptyObject)));
             });
         },
         list},
        {"create, set and add: an attachment",
         {},
         [&] {
             velmora::json_t props(velmora::json::EmptyObject);
             props["isAttachment"] = velmora::json_t(true);
             props["url"] = str("https://example.org/" + std::to_string(n));
             edit(task, [&](auto& b) {
                 changeList(b, "attachments", 0, subitem(id(2), "Hyperlink", "link", props));
             });
         },
         task},
        {"move: contact entries turned",
         {},
         [&] { edit(business, [](auto& b) { changeList(b, "contactInfo", 2); }); },
         business},
        {"delete: a contact entry",
         [&] {
             velmora::json_t props(velmora::json::EmptyObject);
             props["type"] = str("Work Phone");
             props["number"] = str("+1 555 " + std::to_string(n));
             edit(person,
                  [&](auto& b) { changeList(b, "contactInfo", 0, subitem(id(3), "Phone", nullptr, props)); });
         },
         [&] { edit(person, [](auto& b) { changeList(b, "contactInfo", 1); }); }, person},
        {"remove: a property",
         [&] { edit(note, [&](auto& b) { b.prop("gone") = str("soon " + std::to_string(n)); }); },
         [&] { edit(note, [](auto& b) { b.eraseProp("gone"); }); }, note},
        {"create: a new item",
         {},
         [&] {
             made = zuzedozav::uuid_t(id(4));
             zuzedozav::block_t b{zuzedozav::type_t(zuzedozav::type::note), made, true};
             b.name(velmora::u8string("made " + std::to_string(n)));
         },
         {}},
        {"delete: an item",
         [&] {
             made = zuzedozav::uuid_t(id(5));
             zuzedozav::block_t b{zuzedozav::type_t(zuzedozav::type::note), made, true};
             b.name(velmora::u8string("to go " + std::to_string(n)));
         },
         [&] {
             zuzedozav::block_t b{made, zuzedozav::override::local};
             b.startTracking();
             b.eraseItem();
         },
         {}},
    };
    // The step of the send at which the program goes: the fault on the
    // record's POST ("" none: after the erase).
    struct step_t {
        const char* name;
        const char* fault;
        bool reachesService;
    };
    const step_t steps[] = {
        {"before the service took it", "close", false},
        {"after the service applied it, the answer cut", "short", true},
        {"after the whole answer, before the erase", "garbage", true},
        {"after the erase", "", true},
    };
    for (const kind_t& kind : kinds)
        for (const step_t& step : steps) {
            ++n;
            SCOPED_TRACE(std::string(kind.name) + ", " + step.name);
            if (kind.prepare) {
                kind.prepare();
                ASSERT_TRUE(round()) << error;
            }
            service->control("POST", "clear");
            kind.edit();
            const long long key = db->nextChange();
            ASSERT_NE(key, 0);
            if (*step.fault) {
                service->fault("/api/users/me/commands", step.fault);
                EXPECT_FALSE(round());
                EXPECT_EQ(db->nextChange(), key);
                EXPECT_TRUE(db->changeSent(key));
            } else {
                ASSERT_TRUE(round()) << error;
            }
            EXPECT_EQ(applied(), step.reachesService ? 1 : 0);
            // Dropped as a kill drops it; opened again on the same file.
            close();
            open();
            ASSERT_TRUE(round()) << error;
            EXPECT_EQ(db->nextChange(), 0);
            EXPECT_EQ(applied(), 1);
            expectSame(kind.item.isValid() ? kind.item : made);
        }
}

// A queue made before rows were marked takes the column on opening; its
// rows keep their keys and texts and carry no mark.
TEST(ChangeQueueMark, AQueueMadeBeforeTheMarkTakesItsColumn) {
    testsupport::temp_dir_t dir;
    paths::userdata = (dir / "profile").string();
    std::filesystem::create_directories(paths::userdata.string());
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "profile" / "storage.sqlite").c_str(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle,
                               "CREATE TABLE changequeue (key INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT);"
                               "INSERT INTO changequeue (key, value) VALUES (7, '[[\"delete\",\"a\"]]');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(handle);
        sqlite3_close(handle);
    }
    for (int opening = 0; opening < 2; ++opening) {
        localdb::database_t local;
        EXPECT_EQ(local.nextChange(), 7);
        EXPECT_EQ(local.change(7)->string(), "[[\"delete\",\"a\"]]");
        if (opening == 0) {
            EXPECT_FALSE(local.changeSent(7));
            EXPECT_FALSE(local.earliestChangeSent());
            EXPECT_TRUE(local.markChangeSent(7, 1234));
            EXPECT_FALSE(local.markChangeSent(8, 1234));
        } else {
            // Kept across the opening, gone with the row.
            EXPECT_EQ(local.changeSent(7), boost::optional<long long>(1234));
            EXPECT_EQ(local.earliestChangeSent(), boost::optional<long long>(1234));
            local.eraseChange(7);
            EXPECT_FALSE(local.changeSent(7));
            EXPECT_FALSE(local.earliestChangeSent());
        }
    }
    paths::userdata.clear();
}

}  // namespace
}  // namespace coretest
