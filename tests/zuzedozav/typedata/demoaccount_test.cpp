// The stand-in's demo account (--demo), fetched from a running stand-in, read
// through the program's item types: every property an item carries is one
// its type writes (what the type writes into an item without properties,
// from a new record and from the item's own, plus the basic ones), every
// property a type reads is on at least one item of the type, and the
// sub-items decode (dates set, checklist entries named, contact entries of
// the three kinds with values, rules of the kind stored, tracking numbers
// found, attachments viewable). The account's fixed facts too: the four
// notebooks, titles with "app", dates before and after now.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standin.h"
#include "typedata_fixture.h"
#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;
using velmora::json_t;
using velmora::u8string;
using keys_t = std::set<std::string>;

namespace {

// The basic part's properties: a new record leaves the absent ones absent.
keys_t const basic = {"flagged", "tags", "workbooks", "attachments"};

keys_t keysOf(json_t const& props) {
    keys_t keys;
    if (!props.isObject()) return keys;
    for (auto i = velmora::makeiter(props); i; ++i)
        if (!(*i).isNoValue()) keys.insert(i.key().native());
    return keys;
}

// The properties `object` writes into a copy of `item` without properties.
keys_t writtenKeys(object_t const& object, json_t item) {
    item["properties"] = json_t(velmora::json::EmptyObject);
    block_t to(item, false);
    object->writeblock(to);
    return keysOf(to.props());
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string joined(keys_t const& keys) {
    std::string out;
    for (auto const& k : keys) out += (out.empty() ? "" : " ") + k;
    return out;
}

// The user types: the items a person keeps.
std::set<type::type_t> const userTypes = {type::note, type::clst, type::task, type::evnt, type::alrm, type::rcpe,
                                          type::movi, type::show, type::book, type::wine, type::rest, type::bizn,
                                          type::prod, type::cntc, type::bmrk, type::file, type::foto, type::vdeo};

std::string text(json_t const& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The dates an item's record holds, each checked to be set.
std::vector<long long> datesOf(basedata_t const& record, block_t const& item) {
    std::vector<long long> dates;
    if (auto const* t = dynamic_cast<task_t::data_t const*>(&record)) {
        if (!item.prop("date").isNoValue()) dates.push_back(t->date.value());
    } else if (auto const* e = dynamic_cast<event_t::data_t const*>(&record)) {
        dates = {e->date.value(), e->toDate.value()};
        EXPECT_LE(e->date.value(), e->toDate.value());
    } else if (auto const* a = dynamic_cast<alarm_t::data_t const*>(&record)) {
        dates = {a->date.value()};
    }
    for (long long d : dates) EXPECT_GT(d, 0) << "a date sub-item that reads as none";
    return dates;
}

void checkSubitems(basedata_t const& record, block_t const& item) {
    if (auto const* c = dynamic_cast<checklist_t::data_t const*>(&record)) {
        EXPECT_EQ(c->items.size(), item.prop("items").isArray() ? item.prop("items").size() : 0u);
        for (auto const& e : c->items) {
            EXPECT_TRUE(e.uuid.isValid());
            EXPECT_FALSE(e.name.empty()) << "a checklist entry without text";
        }
    }
    if (auto const* p = dynamic_cast<parts::contactinfo_t::data_t const*>(&record)) {
        for (auto const& e : p->items) {
            EXPECT_TRUE(e.kind == type::acct || e.kind == type::fone || e.kind == type::addr)
                << "a contact entry of another kind";
            EXPECT_TRUE(e.uuid.isValid());
            EXPECT_FALSE(e.value.empty()) << "a contact entry without a value";
            EXPECT_FALSE(e.choices.empty()) << "a contact entry the editor has no labels for: " << e.label.native();
        }
    }
    if (auto const* p = dynamic_cast<product_t::data_t const*>(&record)) {
        if (!item.prop("trackingNumber").isNoValue()) {
            EXPECT_FALSE(p->trackingNumber.number.empty());
        }
    }
    json_t const rule = item.prop("frequency");
    if (!rule.isNoValue()) {
        repeat_t const* read = nullptr;
        if (auto const* e = dynamic_cast<event_t::data_t const*>(&record)) read = &e->frequency;
        if (auto const* a = dynamic_cast<alarm_t::data_t const*>(&record)) read = &a->frequency;
        ASSERT_TRUE(read);
        EXPECT_EQ(read->repeat_str().asString(), rule["properties"]["repeat"].asString());
    }
    if (auto const* m = dynamic_cast<movie_t::data_t const*>(&record)) {
        if (item.prop("releaseDate").asString().native().rfind("/Date(", 0) == 0) {
            EXPECT_TRUE(m->releaseDateIsDate);
        }
    }
    json_t const attachments = item.prop("attachments");
    if (attachments.isArray()) {
        for (auto i = velmora::makeiter(attachments); i; ++i) {
            block_t const a(*i, false);
            object_t o = create(item.uuid(), a.type(), a);
            ASSERT_TRUE(o);
            EXPECT_TRUE(o->isAttachment());
            EXPECT_TRUE(o->canView()) << "an attachment that cannot be viewed: " << text(a.json());
        }
    }
}

}  // namespace

TEST(NetDemoAccount, EveryItemReadsThroughItsType) {
    typedatatest::profile_t profile;
    testsupport::standin_t service({"--demo", "--system-data"});
    json_t const served = typedatatest::parse(service.control("GET", "account"))["items"];
    ASSERT_TRUE(served.isArray());
    ASSERT_GT(served.size(), 60u);
    ASSERT_LT(served.size(), 400u) << "small enough to sync fast";

    // Products read their numbers from the stored TrackingNumber items.
    for (auto i = velmora::makeiter(served); i; ++i)
        if (block_t(*i, false).type().code == type::tnum) {
            ASSERT_TRUE(db->addOrUpdate(block_t(*i, false), override::server));
        }

    std::map<type::type_t, keys_t> described, carried;
    std::map<type::type_t, std::vector<keys_t>> perItem;
    std::map<std::string, int> notebooks;
    int app = 0;
    std::size_t past = 0, ahead = 0;
    long long const now = nowMs();
    for (auto i = velmora::makeiter(served); i; ++i) {
        json_t const json = *i;
        block_t const item(json, false);
        type::type_t const code = item.type().code;
        if (code == type::ntbk) ++notebooks[item.name().native()];
        if (!userTypes.count(code) || item.isDeleted()) continue;
        SCOPED_TRACE(text(json));
        object_t object = create(item.type(), item);
        ASSERT_TRUE(object);
        EXPECT_FALSE(object->_data() == *object->_newdata()) << "an item that reads as a new one";

        if (!described.count(code)) {
            described[code] = basic;
            object_t fresh = create(item.type());
            keys_t const keys = writtenKeys(fresh, json);
            described[code].insert(keys.begin(), keys.end());
        }
        keys_t const own = writtenKeys(object, json);
        described[code].insert(own.begin(), own.end());
        keys_t keys = keysOf(item.props());
        // Computed by the service, read by the alarm check rather than the type.
        keys.erase("nextFireTime");
        carried[code].insert(keys.begin(), keys.end());
        perItem[code].push_back(keys);
        for (std::string const& k : keys) {
            json_t const v = item.prop(k);
            EXPECT_FALSE(v.isString() && v.asString().empty()) << k << ": an empty text the service leaves out";
        }

        EXPECT_FALSE(item.name().empty());
        if (lower(item.name().native()).find("app") != std::string::npos) ++app;
        for (long long d : datesOf(object->_data(), item)) (d < now ? past : ahead) += 1;
        checkSubitems(object->_data(), item);
    }
    // Every user type, each property an item carries described by its type.
    EXPECT_EQ(carried.size(), 18u);
    for (auto const& [code, keys] : carried) {
        SCOPED_TRACE(type_t(code).rawstr());
        keys_t outside, missing;
        std::set_difference(keys.begin(), keys.end(), described[code].begin(), described[code].end(),
                            std::inserter(outside, outside.end()));
        std::set_difference(described[code].begin(), described[code].end(), keys.begin(), keys.end(),
                            std::inserter(missing, missing.end()));
        EXPECT_EQ(joined(outside), "") << "properties the type does not read";
        EXPECT_EQ(joined(missing), "") << "properties no item of the type carries";
        // One item that fills every property, one with its title and only what
        // the type cannot do without (dates, an address).
        auto const& items = perItem[code];
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](keys_t const& k) { return k == described[code]; }))
            << "no item fills every property";
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](keys_t const& k) {
            return std::all_of(k.begin(), k.end(), [](std::string const& key) {
                return key == "date" || key == "toDate" || key == "url" || key == "workbooks" || key == "tags";
            });
        })) << "no item with only what the type needs";
    }
    EXPECT_EQ(notebooks, (std::map<std::string, int>{{"Home", 1}, {"Kitchen", 1}, {"Travel", 1}, {"Work", 1}}));
    EXPECT_GE(app, 3) << "titles with \"app\"";
    EXPECT_GE(past, 5u);
    EXPECT_GE(ahead, 5u);
}

// --bulk adds a notebook "Archive" of that many items of every type, each
// with only properties its type writes, titled as a person would.
TEST(NetDemoAccount, TheArchiveHoldsTheBulkItems) {
    typedatatest::profile_t profile;
    testsupport::standin_t service({"--demo", "--system-data", "--bulk", "2000"});
    json_t const served = typedatatest::parse(service.control("GET", "account"))["items"];
    std::string archive;
    for (auto i = velmora::makeiter(served); i; ++i) {
        block_t const item(*i, false);
        if (item.type().code == type::ntbk && item.name().native() == "Archive") archive = item.uuid().value();
        if (item.type().code == type::tnum) {
            ASSERT_TRUE(db->addOrUpdate(item, override::server));
        }
    }
    ASSERT_FALSE(archive.empty());
    std::map<type::type_t, keys_t> described;
    std::size_t filed = 0;
    for (auto i = velmora::makeiter(served); i; ++i) {
        json_t const json = *i;
        block_t const item(json, false);
        json_t const books = item.prop("workbooks");
        if (!books.isArray() || books.size() != 1 || books[0].asString().native() != archive) continue;
        ++filed;
        SCOPED_TRACE(text(json));
        type::type_t const code = item.type().code;
        ASSERT_TRUE(userTypes.count(code));
        object_t object = create(item.type(), item);
        ASSERT_TRUE(object);
        if (!described.count(code)) {
            described[code] = basic;
            keys_t const keys = writtenKeys(create(item.type()), json);
            described[code].insert(keys.begin(), keys.end());
        }
        keys_t own = writtenKeys(object, json);
        own.insert(described[code].begin(), described[code].end());
        for (std::string const& k : keysOf(item.props()))
            if (k != "nextFireTime") {
                EXPECT_TRUE(own.count(k)) << k << ": a property the type does not read";
            }
        checkSubitems(object->_data(), item);
    }
    EXPECT_EQ(filed, 2000u);
    EXPECT_EQ(described.size(), 18u);
}
