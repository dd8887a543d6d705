#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "eventually.h"
#include "localdb_fixture.h"
#include "signals.h"
#include "utility/database.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/uuid.h"

namespace coretest {
namespace {

using zuzedozav::uuid_t;

velmora::json_t parse(const std::string& text) {
    std::istringstream is(text);
    velmora::json_t v = velmora::json::Null;
    is >> v;
    return v;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
}

// An item of the service in its JSON text form.
std::string item(const std::string& id, const std::string& type, long long modified,
                 const std::vector<std::string>& notebooks, const std::vector<std::string>& tags,
                 const std::vector<std::string>& attachments = {}, const std::string& sub = "") {
    std::vector<std::string> nb, tg, at;
    for (auto& n : notebooks) nb.push_back(quoted(n));
    for (auto& t : tags) tg.push_back(quoted(t));
    for (auto& a : attachments)
        at.push_back("{\"uuid\":\"/UUID(" + a + ")/\",\"type\":\"/Type(File)/\",\"properties\":{\"isAttachment\":true}}");
    std::string props = "\"workbooks\":" + list(nb) + ",\"tags\":" + list(tg) + ",\"attachments\":" + list(at);
    if (!sub.empty()) props += ",\"due\":{\"uuid\":\"/UUID(" + sub + ")/\",\"type\":\"/Type(DateObject)/\"}";
    return "{\"uuid\":\"/UUID(" + id + ")/\",\"type\":\"/Type(" + type + ")/\",\"modified\":\"/Date(" +
           std::to_string(modified) + ")/\",\"properties\":{" + props + "}}";
}

std::vector<std::string> texts(const std::vector<uuid_t>& ids) {
    std::vector<std::string> out;
    for (auto& id : ids) out.push_back(id.value());
    return out;
}

std::string uuidText(unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

class ItemStore : public localdb_test {};

// Everything in the file, as python sees it: one line per row of every table.
const char* const dumpScript = R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
for line in c.iterdump(): print(line)
)";

TEST_F(ItemStore, StoreFilesTagsAndErasesAgain) {
    auto& d = open();
    std::string n1 = uuidText(1), n2 = uuidText(2), id = uuidText(100);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 5, {n1, n2}, {"a", "b"}))), zuzedozav::override::server));
    uuid_t nb1(n1), nb2(n2), it(id);
    EXPECT_EQ(d.getContents(nb1, zuzedozav::type::note).size(), 1u);
    EXPECT_EQ(d.getContents(nb2, velmora::u8string("a")).size(), 1u);
    EXPECT_EQ(d.getTagCounts(velmora::u8string("a")), 1u);
    EXPECT_EQ(d.getTagCounts(nb1, velmora::u8string("b")), 1u);
    // Moved from n1 to the unfiled notebook, tag b dropped.
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 6, {}, {"a"}))), zuzedozav::override::server));
    EXPECT_TRUE(d.getContents(nb1, zuzedozav::type::note).empty());
    EXPECT_EQ(d.getContents(uuid_t(zuzedozav::constants::unfiledUuid), zuzedozav::type::note).size(), 1u);
    EXPECT_EQ(d.getTagCounts(velmora::u8string("b")), 0u);
    EXPECT_TRUE(d.erase(it, zuzedozav::override::local));
    EXPECT_TRUE(d.getData(it, nullptr, zuzedozav::override::local).isNull());
    EXPECT_EQ(d.getTagCounts(velmora::u8string("a")), 0u);
    EXPECT_EQ(python("import sqlite3,sys;print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM tags').fetchone()[0])"),
              "0\n");
}

// A first download into an empty store leaves the tags' index by notebook
// out while it lasts and makes it at its end: the reads by notebook and tag
// answer the same meanwhile, and the file ends with its usual schema. A store
// that holds tag rows, or a nested guard, keeps the index; a program stopped
// meanwhile gets it at its next open.
TEST_F(ItemStore, AFirstDownloadMakesTheTagsIndexByNotebookAtItsEnd) {
    const std::string indexes =
        "import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);"
        "print(c.execute(\"SELECT count(*) FROM sqlite_master WHERE name='tagNotebookIdx'\").fetchone()[0],"
        "c.execute(\"SELECT count(*) FROM numericsettings WHERE name='tagIndexLeftOut'\").fetchone()[0])";
    auto& d = open();
    const std::string n1 = uuidText(1), n2 = uuidText(2);
    const uuid_t nb1(n1), nb2(n2);
    {
        localdb::database_t::bulkload_t bulk(d);
        ASSERT_TRUE(bulk.deferred());
        EXPECT_EQ(python(indexes), "0 1\n");
        {
            localdb::database_t::bulkload_t nested(d);
            EXPECT_FALSE(nested.deferred());
        }
        EXPECT_EQ(python(indexes), "0 1\n");
        for (unsigned page = 0; page < 3; ++page) {
            std::vector<uuid_t> ids;
            for (unsigned n = 0; n < 25; ++n) ids.emplace_back(uuidText(100 + page * 25 + n));
            d.storeAll([&] {
                for (unsigned n = 0; n < 25; ++n) {
                    const unsigned k = page * 25 + n;
                    const std::vector<std::string> tags = k % 2 ? std::vector<std::string>{"a", "b"}
                                                                : std::vector<std::string>{"a"};
                    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(100 + k), "Note", k,
                                                                            {k % 3 ? n1 : n2}, tags))),
                                              zuzedozav::override::server));
                }
            }, ids);
        }
        EXPECT_EQ(d.getTagCounts(nb1, velmora::u8string("a")), 50u);
        EXPECT_EQ(d.getTagCounts(nb2, velmora::u8string("b")), 12u);
        EXPECT_EQ(d.getContents(nb2, velmora::u8string("a")).size(), 25u);
    }
    EXPECT_EQ(python(indexes), "1 0\n");
    EXPECT_EQ(d.getTagCounts(nb1, velmora::u8string("b")), 25u);
    EXPECT_EQ(python("import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);print(' '.join(r[3] for r in c.execute("
                     "'EXPLAIN QUERY PLAN SELECT uuid FROM tags WHERE tag==1 AND notebook==?', ('x',))))"),
              "SEARCH tags USING INDEX tagNotebookIdx (notebook=? AND tag=?)\n");
    {
        localdb::database_t::bulkload_t again(d);
        EXPECT_FALSE(again.deferred());
    }
    close();
    const auto schema = testsupport::run_process({"sqlite3", file().string(), ".schema tags"});
    EXPECT_NE(schema.out.find("CREATE INDEX \"tagNotebookIdx\" ON \"tags\" (notebook, tag);"), std::string::npos)
        << schema.out;

    // Stopped while the index was left out.
    python("import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);c.execute('DROP INDEX tagNotebookIdx');"
           "c.execute(\"INSERT INTO numericsettings (name, value) VALUES ('tagIndexLeftOut', 1)\");c.commit()");
    EXPECT_EQ(python(indexes), "0 1\n");
    open();
    EXPECT_EQ(python(indexes), "1 0\n");
    EXPECT_EQ(db->getTagCounts(nb1, velmora::u8string("a")), 50u);
}

// Many summaries in one read: in the asked order, repeats answered each
// time, absent ones Null, and each equal to the single read; more
// identifiers than a statement could bind one by one.
TEST_F(ItemStore, SummariesOfManyItemsInOneRead) {
    auto& d = open();
    std::vector<uuid_t> ids;
    for (unsigned i = 0; i < 5000; ++i) {
        ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(100 + i), "Note", 5 + i, {}, {}))),
                                  zuzedozav::override::server));
        ids.emplace_back(uuidText(100 + i));
    }
    // An identifier text with a quote, a backslash and a control character
    // names nothing and spoils nothing.
    std::vector<uuid_t> asked = {ids[7], uuid_t(uuidText(99999)), ids[7], ids[4999], uuid_t(std::string("a\"b\\c\x01"))};
    asked.insert(asked.end(), ids.begin(), ids.end());
    const auto quick = d.getQuickInfo(asked);
    ASSERT_EQ(quick.size(), asked.size());
    EXPECT_TRUE(quick[1].isNull());
    EXPECT_TRUE(quick[4].isNull());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (i == 1 || i == 4) continue;
        EXPECT_TRUE(quick[i] == d.getQuickInfo(asked[i])) << i;
    }
    EXPECT_TRUE(d.getQuickInfo(std::vector<uuid_t>{}).empty());
}

// The contents with their summaries in one read list what getContents lists,
// each row's bytes decoding to the summary getQuickInfo reads: for a notebook
// and for every item, by type, flagged and everything, a notebook never
// stored giving nothing.
TEST_F(ItemStore, ContentsWithTheirSummariesAgreeWithTheTwoReads) {
    auto& d = open();
    const std::string n1 = uuidText(1), n2 = uuidText(2);
    for (unsigned i = 0; i < 40; ++i) {
        const std::vector<std::string> books = i % 3 == 0 ? std::vector<std::string>{n1, n2}
                                               : i % 3 == 1 ? std::vector<std::string>{n1}
                                                            : std::vector<std::string>{};
        std::string text = item(uuidText(100 + i), i % 2 ? "Note" : "Task", 5 + i, books, {});
        if (i % 4 == 0) text.insert(text.size() - 2, ",\"flagged\":true");  // among the properties
        ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(text)), zuzedozav::override::server));
    }
    const std::vector<uuid_t> notebooks = {uuid_t(n1), uuid_t(n2), uuid_t::all(), uuid_t(uuidText(3))};
    const std::vector<unsigned long> types = {zuzedozav::type::note, zuzedozav::type::task,
                                              zuzedozav::type::everything, zuzedozav::type::gui_flagged};
    for (const uuid_t& notebook : notebooks)
        for (unsigned long type : types) {
            SCOPED_TRACE(notebook.value() + " " + std::to_string(type));
            std::vector<std::string> listed;
            std::vector<velmora::json_t> read;
            ASSERT_TRUE(d.readContents(notebook, type, [&](localdb::database_t::contentrow_t&& row) {
                read.push_back(localdb::database_t::decodeQuickInfo(row.quick, row.uuid));
                listed.push_back(row.uuid.value());
            }));
            const std::vector<uuid_t> ids = d.getContents(notebook, type);
            std::vector<std::string> expected = texts(ids);
            std::vector<std::string> sorted = listed;
            std::sort(expected.begin(), expected.end());
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, expected);
            for (std::size_t i = 0; i < listed.size(); ++i)
                EXPECT_TRUE(read[i] == d.getQuickInfo(uuid_t(listed[i]))) << listed[i];
        }
    EXPECT_FALSE(texts(d.getContents(uuid_t(n2), zuzedozav::type::everything)).empty());
}

// Listed twice, then once: the item still has the attachment, the notebook
// and the tag, with their link, row and tag rows.
TEST_F(ItemStore, EntriesListedTwiceThenOnceAreStillThere) {
    auto& d = open();
    std::string nb = uuidText(1), id = uuidText(100), att = uuidText(2000);
    uuid_t a(att), n(nb);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 1, {nb, nb}, {"t", "t"}, {att, att}))),
                              zuzedozav::override::server));
    EXPECT_EQ(d.getTagCounts(velmora::u8string("t")), 2u);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 2, {nb}, {"t"}, {att}))),
                              zuzedozav::override::server));
    EXPECT_EQ(d.getparent(a, true).value(), id);
    EXPECT_EQ(texts(d.getContents(n, zuzedozav::type::note)), std::vector<std::string>{id});
    EXPECT_EQ(d.getTagCounts(velmora::u8string("t")), 1u);
    EXPECT_EQ(texts(d.getContents(n, velmora::u8string("t"))), std::vector<std::string>{id});
    EXPECT_EQ(texts(d.getContents(uuid_t::all(), velmora::u8string("t"))), std::vector<std::string>{id});
    EXPECT_EQ(python("import sqlite3,sys;print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM tags').fetchone()[0])"),
              "2\n");
}

TEST_F(ItemStore, NotebookIdsThatAreNoIdentifiersNeverNameATable) {
    auto& d = open();
    std::string id = uuidText(7);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 1, {"x'); DROP TABLE blocks; --"}, {"t"}))),
                              zuzedozav::override::server));
    EXPECT_FALSE(d.notebookTable(uuid_t(std::string("x'y")), false));
    std::string tables = python(
        "import sqlite3,sys;print(sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'notebook-%'\")))");
    EXPECT_EQ(tables, "['notebook-00000000-0000-0000-0000-000000000000']\n");
}

TEST_F(ItemStore, DependentItemWithoutStoredParentIsRefused) {
    auto& d = open();
    std::string text = "{\"uuid\":\"/UUID(" + uuidText(9) +
                       ")/\",\"type\":\"/Type(File)/\",\"properties\":{\"isAttachment\":true}}";
    EXPECT_FALSE(d.addOrUpdate(zuzedozav::block_t(parse(text)), zuzedozav::override::server));
}

// Sub-items stored alone change the stored parent that holds them and get no
// row; a TrackingNumber item, which products name by identifier and no
// parent holds, is a row of its own: found, updated in place, counted,
// erased. python3 reads the rows.
TEST_F(ItemStore, TrackingNumbersAreRowsOfTheirOwnSubItemsStayInTheirParents) {
    auto& d = open();
    const std::string parent = uuidText(100);
    auto sub = [](unsigned n, const std::string& type, const std::string& value) {
        return "{\"uuid\":\"/UUID(" + uuidText(n) + ")/\",\"type\":\"/Type(" + type +
               ")/\",\"properties\":{\"v\":\"" + value + "\"}}";
    };
    struct case_t {
        unsigned id;
        const char* type;
        const char* key;
        bool list;
    };
    const case_t cases[] = {{201, "DateObject", "date", false},     {202, "DateTimeObject", "toDate", false},
                            {203, "Frequency", "frequency", false}, {204, "CheckListItem", "items", true},
                            {205, "Phone", "contactInfo", true},    {206, "Account", "emails", true},
                            {207, "Address", "addresses", true},    {208, "TrackingNumber", "trackingNumbers", true}};
    std::string props;
    for (const case_t& c : cases) {
        const std::string s = sub(c.id, c.type, "old");
        props += std::string(props.empty() ? "" : ",") + "\"" + c.key + "\":" + (c.list ? "[" + s + "]" : s);
    }
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse("{\"uuid\":\"/UUID(" + parent +
                                                       ")/\",\"type\":\"/Type(Task)/\",\"properties\":{" + props + "}}")),
                              zuzedozav::override::server));
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.type);
        const uuid_t id(uuidText(c.id));
        EXPECT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(sub(c.id, c.type, "new"))), zuzedozav::override::server));
        const velmora::json_t held = d.getData(uuid_t(parent), nullptr, zuzedozav::override::local).props()[c.key];
        const velmora::json_t inParent = c.list ? held[std::size_t(0)] : held;
        const bool ownRow = std::string(c.type) == "TrackingNumber";
        EXPECT_EQ(inParent["properties"]["v"].asString(), velmora::u8string(ownRow ? "old" : "new"));
        EXPECT_EQ(d.index(id) != 0, ownRow);
    }

    // One without any parent, as a product's save makes it.
    const uuid_t number(uuidText(300));
    const auto tnum = [&](const std::string& n, long long modified) {
        return zuzedozav::block_t(parse("{\"uuid\":\"/UUID(" + number.value() +
                                        ")/\",\"type\":\"/Type(TrackingNumber)/\",\"modified\":\"/Date(" +
                                        std::to_string(modified) + ")/\",\"properties\":{\"number\":\"" + n + "\"}}"));
    };
    ASSERT_TRUE(d.addOrUpdate(tnum("1Z1", 10), zuzedozav::override::server));
    const unsigned long index = d.index(number);
    ASSERT_TRUE(d.addOrUpdate(tnum("1Z2", 11), zuzedozav::override::server));
    EXPECT_EQ(d.index(number), index);
    unsigned long type = 0;
    EXPECT_EQ(d.getData(number, &type, zuzedozav::override::local).prop("number").asString(), velmora::u8string("1Z2"));
    EXPECT_EQ(type, static_cast<unsigned long>(zuzedozav::type::tnum));
    // A dependent type is shown through its product: its rows are counted by
    // their type but are not visible, neither among everything nor as a type.
    EXPECT_EQ(d.getTypeCounts(zuzedozav::type::tnum), 2u);
    EXPECT_EQ(d.getTypeCounts(zuzedozav::type::everything), 1u);
    EXPECT_EQ(d.getTypes(), std::vector<unsigned long>{zuzedozav::type::task});
    EXPECT_EQ(d.getContents(uuid_t::all(), zuzedozav::type::everything), std::vector<uuid_t>{uuid_t(parent)});
    const char* const rows =
        "import sqlite3,sys\n"
        "print(sorted(sqlite3.connect(sys.argv[1]).execute("
        "'SELECT uuid, visible FROM blocks WHERE type==0x544E554D')))";
    EXPECT_EQ(python(rows), "[('" + uuidText(208) + "', 0), ('" + number.value() + "', 0)]\n");
    close();
    auto& again = open();
    EXPECT_EQ(again.getData(number, nullptr, zuzedozav::override::server).prop("number").asString(),
              velmora::u8string("1Z2"));
    EXPECT_TRUE(again.erase(number, zuzedozav::override::local));
    EXPECT_EQ(again.index(number), 0u);
    EXPECT_EQ(python(rows), "[('" + uuidText(208) + "', 0)]\n");
}

TEST_F(ItemStore, FaultInTheUpkeepLeavesTheFileAsItWas) {
    auto& d = open();
    std::string id = uuidText(11);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 1, {uuidText(1)}, {"a"}))), zuzedozav::override::server));
    d.sql()->query("CREATE TRIGGER fail_tags BEFORE INSERT ON tags BEGIN SELECT RAISE(ABORT, 'injected'); END");
    std::string before = python(dumpScript);
    int changed = 0;
    auto c = itemChanged.connect([&](const uuid_t&) { ++changed; });
    // New notebook (a table made inside), a new tag, a new item: all undone.
    EXPECT_ANY_THROW(d.addOrUpdate(zuzedozav::block_t(parse(item(id, "Note", 2, {uuidText(2)}, {"a", "b"}))),
                                   zuzedozav::override::server));
    EXPECT_ANY_THROW(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(12), "Note", 2, {uuidText(3)}, {"c"}))),
                                   zuzedozav::override::server));
    c.disconnect();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(python(dumpScript), before);
    // An erasure that fails half way keeps the item and all it had.
    d.sql()->query("CREATE TRIGGER fail_erase BEFORE DELETE ON tags BEGIN SELECT RAISE(ABORT, 'injected'); END");
    before = python(dumpScript);
    c = itemChanged.connect([&](const uuid_t&) { ++changed; });
    EXPECT_ANY_THROW(d.erase(uuid_t(id), zuzedozav::override::local));
    c.disconnect();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(python(dumpScript), before);
    d.sql()->query("DROP TRIGGER fail_erase");
    // The cache forgot the rolled-back table: a later store makes it again.
    d.sql()->query("DROP TRIGGER fail_tags");
    EXPECT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(12), "Note", 2, {uuidText(3)}, {}))),
                              zuzedozav::override::server));
    EXPECT_EQ(d.getContents(uuid_t(uuidText(3)), zuzedozav::type::note).size(), 1u);
}

TEST_F(ItemStore, ItemChangedOncePerStoreAndEraseOnTheStoringThreadDataChangedNever) {
    auto& d = open();
    std::vector<std::thread::id> threads;
    int data = 0;
    auto c1 = itemChanged.connect([&](const uuid_t&) { threads.push_back(std::this_thread::get_id()); });
    auto c2 = dataChanged.connect([&] { ++data; });
    std::thread worker([&] {
        d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(20), "Note", 1, {}, {"a"}))), zuzedozav::override::server);
        d.erase(uuid_t(uuidText(20)), zuzedozav::override::local);
    });
    worker.join();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
    c1.disconnect();
    // Which item each store and erase names: an attachment stored alone is
    // its parent's change; an erasure kept back by a local copy fires nothing.
    std::vector<std::string> named;
    c1 = itemChanged.connect([&](const uuid_t& id) { named.push_back(id.value()); });
    const std::string parent = uuidText(21), att = uuidText(22);
    d.addOrUpdate(zuzedozav::block_t(parse(item(parent, "Note", 1, {}, {}, {att}))), zuzedozav::override::server);
    d.addOrUpdate(zuzedozav::block_t(parse("{\"uuid\":\"/UUID(" + att +
                                           ")/\",\"type\":\"/Type(File)/\",\"name\":\"new\",\"properties\":{\"isAttachment\":true}}")),
                  zuzedozav::override::server);
    d.addOrUpdate(zuzedozav::block_t(parse(item(parent, "Note", 2, {}, {"x"}))), zuzedozav::override::local);
    d.erase(uuid_t(parent), zuzedozav::override::server);
    d.erase(uuid_t(parent), zuzedozav::override::replace);
    d.erase(uuid_t(parent), zuzedozav::override::server);
    c1.disconnect();
    c2.disconnect();
    EXPECT_EQ(named, std::vector<std::string>(5, parent));
    EXPECT_TRUE(d.getData(uuid_t(parent), nullptr, zuzedozav::override::local).isNull());
    EXPECT_EQ(data, 0);
}

// One step of a random run: an erasure (text empty) or a store of a text.
struct operation_t {
    std::string id;
    std::string text;
    zuzedozav::override::type_t mode;
};

// Random stores and erases of items, notebooks and sub-items alone. Entries
// are listed twice at times, notebook ids are at times no identifiers.
std::vector<operation_t> randomOperations(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::vector<std::string> notebooks;
    for (unsigned i = 1; i <= 5; ++i) notebooks.push_back(uuidText(i));
    const std::vector<std::string> tagNames{"red", "Red", "green", "blue", "x y", "t'q"};
    std::vector<std::string> known;
    std::vector<operation_t> out;
    for (int op = 0; op < count; ++op) {
        unsigned kind = pick(12);
        if (kind < 2 && !known.empty()) {
            out.push_back({known[pick(known.size())], "", zuzedozav::override::local});
            continue;
        }
        if (kind == 2) {  // a notebook item, stored or erased
            std::string nb = notebooks[pick(notebooks.size())];
            if (pick(2)) out.push_back({nb, "", zuzedozav::override::local});
            else out.push_back({nb, item(nb, "Workbook", op, {}, {}), zuzedozav::override::server});
            continue;
        }
        unsigned n = 100 + pick(40);
        if (kind == 3) {  // an attachment stored alone changes its parent, when stored
            std::string id = uuidText(n * 10 + 1000 + pick(3));
            out.push_back({id,
                           "{\"uuid\":\"/UUID(" + id + ")/\",\"type\":\"/Type(File)/\",\"name\":\"v" +
                               std::to_string(op) + "\",\"properties\":{\"isAttachment\":true}}",
                           zuzedozav::override::server});
            continue;
        }
        std::vector<std::string> nbs, tags, atts;
        for (auto& nb : notebooks)
            for (unsigned copies = pick(4) == 0 ? 1 + (pick(5) == 0) : 0; copies; --copies) nbs.push_back(nb);
        if (pick(20) == 0) nbs.push_back("x'y");
        for (auto& t : tagNames)
            for (unsigned copies = pick(3) == 0 ? 1 + (pick(5) == 0) : 0; copies; --copies) tags.push_back(t);
        for (unsigned a = 0, count = pick(4); a < count; ++a) atts.push_back(uuidText(n * 10 + 1000 + pick(3)));
        std::string sub = pick(2) ? uuidText(n * 10 + 5000) : "";
        std::string text = item(uuidText(n), pick(2) ? "Note" : "Task", op, nbs, tags, atts, sub);
        if (pick(3) == 0) text.insert(text.size() - 2, ",\"flagged\":true");
        out.push_back({uuidText(n), text, zuzedozav::override::server});
        known.push_back(uuidText(n));
    }
    return out;
}

void apply(localdb::database_t& d, const operation_t& op) {
    if (op.text.empty()) d.erase(uuid_t(op.id), op.mode);
    else d.addOrUpdate(zuzedozav::block_t(parse(op.text)), op.mode);
}

unsigned oracleSeed() {
    unsigned seed = std::random_device()();
    if (const char* s = std::getenv("BRINDLE_ORACLE_SEED")) seed = static_cast<unsigned>(std::stoul(s));
    std::printf("oracle seed %u\n", seed);
    return seed;
}

// The derived tables recomputed by python from the stored items after a
// random run. BRINDLE_ORACLE_SEED repeats a run.
TEST_F(ItemStore, RandomStoresAndErasesAgreeWithAnIndependentOracle) {
    auto& d = open();
    const unsigned seed = oracleSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const operation_t& op : randomOperations(seed, 2000)) apply(d, op);
    auto r = testsupport::run_process({"/usr/bin/python3", (testsupport::source_dir() / "tests/core/localdb_oracle.py").string(),
                                       file().string()},
                                      "", std::chrono::seconds(120));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

// Counts kept between reads, and a list's rows read again only where the
// database wrote since (the rows written and the items written, merged into
// the rows held), agree with whole reads all through a random run; a kept
// count is trusted while nothing it counts was written, and a journal that
// cannot tell makes the next read a whole one.
TEST_F(ItemStore, ReadsOfWhatChangedAgreeWithWholeReadsThroughRandomStores) {
    auto& d = open();
    const unsigned seed = oracleSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<uuid_t> notebooks{uuid_t::all()};
    for (unsigned i = 1; i <= 5; ++i) notebooks.emplace_back(uuidText(i));
    struct held_t {
        long long row = 0, itemRow = 0;
        std::string quick;
    };
    using rows_t = std::map<std::string, held_t>;
    const auto wholeRead = [&](const uuid_t& notebook) {
        rows_t out;
        EXPECT_TRUE(d.readContents(notebook, zuzedozav::type::everything, [&](localdb::database_t::contentrow_t&& r) {
            out[r.uuid.value()] = held_t{r.row, r.itemRow, std::string(r.quick)};
        }));
        return out;
    };
    const auto sorted = [](localdb::database_t::notebookcounts_t c) {
        std::sort(c.types.begin(), c.types.end());
        std::sort(c.tags.begin(), c.tags.end(),
                  [](const auto& a, const auto& b) { return std::make_pair(a.first.string(), a.second) < std::make_pair(b.first.string(), b.second); });
        std::string out = std::to_string(c.everything) + " " + std::to_string(c.flagged) + " |";
        for (const auto& [type, n] : c.types) out += " " + std::to_string(type) + ":" + std::to_string(n);
        out += " |";
        for (const auto& [tag, n] : c.tags) out += " " + tag.string() + ":" + std::to_string(n);
        return out;
    };
    std::vector<localdb::keptcounts_t> kept(notebooks.size());
    std::vector<rows_t> held(notebooks.size());
    std::vector<localdb::database_t::changemark_t> marks(notebooks.size());
    const std::vector<operation_t> operations = randomOperations(seed, 1200);
    std::size_t partial = 0;
    for (std::size_t op = 0; op < operations.size(); ++op) {
        apply(d, operations[op]);
        if (op % 20 != 19) continue;
        for (std::size_t n = 0; n < notebooks.size(); ++n) {
            SCOPED_TRACE("after operation " + std::to_string(op) + ", notebook " + notebooks[n].value());
            EXPECT_EQ(sorted(d.getNotebookCounts(notebooks[n], kept[n])), sorted(d.getNotebookCounts(notebooks[n])));
            const auto mark = d.changeMark();
            const auto changes = d.contentChanges(notebooks[n], marks[n]);
            if (changes) {
                ++partial;
                std::vector<uuid_t> again;
                for (auto at = held[n].begin(); at != held[n].end();) {
                    const auto written = [](const std::vector<long long>& v, long long x) {
                        return std::binary_search(v.begin(), v.end(), x);
                    };
                    if (written(changes->rows, at->second.row) || at->second.itemRow == 0 ||
                        written(changes->itemRows, at->second.itemRow)) {
                        again.emplace_back(at->first);
                        at = held[n].erase(at);
                    } else {
                        ++at;
                    }
                }
                ASSERT_TRUE(d.readContents(notebooks[n], zuzedozav::type::everything, changes->rows, again,
                                           [&](localdb::database_t::contentrow_t&& r) {
                                               held[n][r.uuid.value()] = held_t{r.row, r.itemRow, std::string(r.quick)};
                                           }));
            } else {
                held[n] = wholeRead(notebooks[n]);
            }
            marks[n] = mark;
            const rows_t whole = wholeRead(notebooks[n]);
            ASSERT_EQ(held[n].size(), whole.size());
            for (const auto& [id, row] : whole) {
                const auto found = held[n].find(id);
                ASSERT_NE(found, held[n].end()) << id;
                EXPECT_EQ(found->second.quick, row.quick) << id;
                EXPECT_EQ(found->second.row, row.row) << id;
            }
        }
    }
    EXPECT_GT(partial, notebooks.size() * 10);

    // Trusted: a store that changes no count leaves a count spoilt by hand
    // spoilt; once the journal cannot tell, it is counted again.
    const uuid_t shown = notebooks[1];
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(7000), "Note", 1, {shown.value()}, {}))),
                              zuzedozav::override::server));
    localdb::keptcounts_t spoilt;
    const auto right = d.getNotebookCounts(shown, spoilt);
    spoilt.flagged += 1000;
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(7000), "Note", 2, {shown.value()}, {}))),
                              zuzedozav::override::server));
    localdb::keptcounts_t fresh;
    const auto now = d.getNotebookCounts(shown, fresh);
    EXPECT_EQ(d.getNotebookCounts(shown, spoilt).flagged, now.flagged + 1000);
    d.sql()->journal_changes(16384);
    EXPECT_EQ(d.getNotebookCounts(shown, spoilt).flagged, now.flagged);
    EXPECT_EQ(right.flagged, now.flagged);
}

// Every table's rows as python reads them, sorted, without row numbers:
// the [index] columns and sqlite_sequence are left out, and a tag row names
// its tag rather than the tag's number.
const char* const rowsScript = R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
names = dict(c.execute('SELECT [index], tag FROM tagIds'))
for (table,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' AND name!='sqlite_sequence' ORDER BY name"):
    cursor = c.execute('SELECT * FROM "%s"' % table)
    columns = [d[0] for d in cursor.description]
    keep = [i for i, n in enumerate(columns) if n != 'index']
    rows = []
    for row in cursor:
        row = [row[i] for i in keep]
        if table == 'tags': row[1] = names.get(row[1], row[1])
        rows.append(repr(row))
    print(table, columns)
    for r in sorted(rows): print(' ', r)
for line in c.execute("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"): print(line)
)";

// Pages stored as the sync stores them (one unit each, told the page's
// identifiers) leave the very rows that the same operations stored one by
// one leave.
TEST_F(ItemStore, PagesOfStoresLeaveTheRowsOfSingleStores) {
    const unsigned seed = oracleSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<operation_t> ops = randomOperations(seed, 1500);
    std::map<std::string, std::string> rows;
    for (const std::string kind : {"single", "pages"}) {
        profile = dir / kind;
        paths::userdata = profile.string();
        auto& d = open();
        if (kind == "single") {
            for (const operation_t& op : ops) apply(d, op);
        } else {
            for (std::size_t first = 0; first < ops.size(); first += 25) {
                const std::size_t end = std::min(ops.size(), first + 25);
                std::vector<uuid_t> page;
                for (std::size_t n = first; n < end; ++n) page.emplace_back(ops[n].id);
                d.storeAll([&] {
                    for (std::size_t n = first; n < end; ++n) apply(d, ops[n]);
                }, page);
            }
        }
        close();
        rows[kind] = python(rowsScript);
    }
    EXPECT_GT(rows["single"].size(), 10000u);
    EXPECT_EQ(rows["pages"], rows["single"]);
}

// A store that fails inside a unit rolls the whole unit back, also when the
// steps carry on after the error; a notebook table the unit made is made
// again by a later store.
TEST_F(ItemStore, AFailedStoreRollsItsWholeUnitBack) {
    auto& d = open();
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(11), "Note", 1, {uuidText(1)}, {"a"}))),
                              zuzedozav::override::server));
    const std::string before = python(dumpScript);
    d.sql()->query("CREATE TRIGGER fail_b BEFORE INSERT ON tags WHEN (SELECT tag FROM tagIds WHERE [index]=NEW.tag)='b' "
                   "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    int caught = 0;
    EXPECT_ANY_THROW(d.storeAll([&] {
        d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(12), "Note", 2, {uuidText(2)}, {"a"}))),
                      zuzedozav::override::server);
        try {
            d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(13), "Note", 2, {uuidText(3)}, {"a", "b"}))),
                          zuzedozav::override::server);
        } catch (const std::exception&) {
            ++caught;
        }
        d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(14), "Note", 2, {uuidText(3)}, {"c"}))),
                      zuzedozav::override::server);
    }));
    EXPECT_EQ(caught, 1);
    d.sql()->query("DROP TRIGGER fail_b");
    EXPECT_EQ(python(dumpScript), before);
    d.storeAll([&] {
        EXPECT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(12), "Note", 2, {uuidText(2)}, {}))),
                                  zuzedozav::override::server));
    });
    EXPECT_EQ(texts(d.getContents(uuid_t(uuidText(2)), zuzedozav::type::note)), std::vector<std::string>{uuidText(12)});
}

// Lines of the main log while it lives.
struct captured_log_t {
    captured_log_t() {
        mainlog.reset([this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            std::lock_guard<std::mutex> lock(m);
            lines.push_back(std::to_string(int(level)) + ":" + line.string());
        }, velmora::loglevel::debug);
    }
    ~captured_log_t() { mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug); }
    std::size_t count(const std::string& a, const std::string& b) {
        std::lock_guard<std::mutex> lock(m);
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        });
    }
    std::mutex m;
    std::vector<std::string> lines;
};

std::string oracle(const std::filesystem::path& file) {
    auto r = testsupport::run_process({"/usr/bin/python3", (testsupport::source_dir() / "tests/core/localdb_oracle.py").string(),
                                       file.string()},
                                      "", std::chrono::seconds(120));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// Another program damages a stored copy's bytes (the file stays sound): the
// copy reads as absent, logged once, and the next store of the item (as a
// download makes it) replaces it, or an erasure removes it, with every
// notebook row, tag row and count and attachment link that came from it.
TEST_F(ItemStore, UndecodableStoredCopyIsReplacedByTheNextStoreAndCanBeErased) {
    auto block = [&](const std::string& text) { return zuzedozav::block_t(parse(text)); };
    auto damage = [&](const std::string& id, const std::string& column, const std::string& bytes) {
        close();
        python("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\nc.execute(\"UPDATE blocks SET " + column + "=" +
               bytes + " WHERE uuid=?\", ('" + id + "',))\nc.commit()\n");
        return std::ref(open());
    };
    unsigned k = 0;
    for (const std::string bytes : {"substr(json, 1, length(json) / 2)", "x'ffffffffff'"}) {
        SCOPED_TRACE(bytes);
        ++k;
        const std::string x = uuidText(70 + 10 * k), y = uuidText(71 + 10 * k), att = uuidText(72 + 10 * k);
        const std::string n1 = uuidText(73 + 10 * k), n2 = uuidText(74 + 10 * k);
        const std::string a = "a" + std::to_string(k), b = "b" + std::to_string(k), c = "c" + std::to_string(k),
                          dd = "d" + std::to_string(k);
        auto tagged = [](localdb::database_t& d, const std::string& tag) { return d.getTagCounts(velmora::u8string(tag)); };
        {
            auto& d = open();
            ASSERT_TRUE(d.addOrUpdate(block(item(y, "Note", 1, {n1}, {a})), zuzedozav::override::server));
            ASSERT_TRUE(d.addOrUpdate(block(item(x, "Note", 1, {n1}, {a, b}, {att})), zuzedozav::override::server));
        }
        {
            localdb::database_t& d = damage(x, "json", bytes);
            captured_log_t log;
            EXPECT_TRUE(d.getData(uuid_t(x), nullptr, zuzedozav::override::local).isNull());
            EXPECT_TRUE(d.getData(uuid_t(x), nullptr, zuzedozav::override::server).isNull());
            ASSERT_TRUE(d.addOrUpdate(block(item(x, "Note", 2, {n2}, {b, c})), zuzedozav::override::server));
            EXPECT_EQ(log.count(x, "taken as absent"), 1u);
            EXPECT_EQ(d.getData(uuid_t(x), nullptr, zuzedozav::override::local).modified().value(), 2);
            EXPECT_EQ(tagged(d, a), 1u);
            EXPECT_EQ(tagged(d, b), 1u);
            EXPECT_EQ(tagged(d, c), 1u);
            EXPECT_EQ(texts(d.getContents(uuid_t(n1), zuzedozav::type::note)), std::vector<std::string>{y});
            EXPECT_EQ(texts(d.getContents(uuid_t(n2), zuzedozav::type::note)), std::vector<std::string>{x});
            EXPECT_FALSE(d.getparent(uuid_t(att), true).isValid());
        }
        EXPECT_EQ(oracle(file()), "same\n");
        {
            localdb::database_t& d = damage(x, "json", bytes);
            captured_log_t log;
            EXPECT_TRUE(d.erase(uuid_t(x), zuzedozav::override::local));
            EXPECT_EQ(log.count(x, "taken as absent"), 1u);
            EXPECT_EQ(d.index(uuid_t(x)), 0u);
            EXPECT_EQ(tagged(d, b), 0u);
            EXPECT_EQ(tagged(d, c), 0u);
            EXPECT_TRUE(d.getContents(uuid_t(n2), zuzedozav::type::note).empty());
        }
        EXPECT_EQ(oracle(file()), "same\n");
        // A local copy that no longer decodes gives way to the server copy
        // stored over it (its change record, if any, is the change queue's).
        {
            auto& d = open();
            ASSERT_TRUE(d.addOrUpdate(block(item(x, "Note", 3, {n1}, {a})), zuzedozav::override::server));
            ASSERT_TRUE(d.addOrUpdate(block(item(x, "Note", 4, {n1}, {a, dd})), zuzedozav::override::local));
        }
        {
            localdb::database_t& d = damage(x, "override", "substr(override, 1, 3)");
            EXPECT_TRUE(d.getData(uuid_t(x), nullptr, zuzedozav::override::local).isNull());
            ASSERT_TRUE(d.addOrUpdate(block(item(x, "Note", 5, {n1}, {a})), zuzedozav::override::server));
            EXPECT_TRUE(d.getItemsWithOverrides().empty());
            EXPECT_EQ(d.getData(uuid_t(x), nullptr, zuzedozav::override::local).modified().value(), 5);
            EXPECT_EQ(tagged(d, a), 2u);
            EXPECT_EQ(tagged(d, dd), 0u);
        }
        EXPECT_EQ(oracle(file()), "same\n");
        close();
    }
}

class ThreadsTags : public ItemStore {};

// One thread puts a tag on an item and takes it off again and again while
// others list all tags (which forgets the names no item carries) and read by
// the tag (which looks the name up, making it when absent).
TEST_F(ThreadsTags, ToggledTagWhileOthersListAndReadIt) {
    auto& d = open();
    const std::string x = uuidText(80), y = uuidText(81), n1 = uuidText(1);
    ASSERT_TRUE(d.addOrUpdate(zuzedozav::block_t(parse(item(y, "Note", 1, {n1}, {"kept"}))), zuzedozav::override::server));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::mutex m;
    std::vector<std::string> errors;
    auto fail = [&](const std::string& what) {
        ++failures;
        std::lock_guard<std::mutex> lock(m);
        if (errors.size() < 5) errors.push_back(what);
    };
    auto guarded = [&](auto body) {
        return [&, body] {
            try {
                body();
            } catch (const std::exception& e) {
                fail(e.what());
            }
        };
    };
    std::vector<std::thread> threads;
    threads.emplace_back(guarded([&] {
        for (int i = 0; i < 400; ++i)
            d.addOrUpdate(zuzedozav::block_t(parse(item(x, "Note", i + 2, {n1}, i % 2 ? std::vector<std::string>{}
                                                                                       : std::vector<std::string>{"t"}))),
                          zuzedozav::override::server);
        done = true;
    }));
    threads.emplace_back(guarded([&] {
        while (!done) {
            for (const velmora::u8string& name : d.getTags())
                if (name.string() != "t" && name.string() != "kept") fail("listed '" + name.string() + "'");
            std::this_thread::yield();
        }
    }));
    threads.emplace_back(guarded([&] {
        while (!done) {
            if (d.getContents(uuid_t::all(), velmora::u8string("t")).size() > 1) fail("t carried twice");
            if (d.getTagCounts(velmora::u8string("t")) > 1) fail("t counted twice");
            for (const velmora::u8string& name : d.getTags(uuid_t(n1)))
                if (name.string() != "t" && name.string() != "kept") fail("listed '" + name.string() + "' in n1");
        }
    }));
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0) << (errors.empty() ? "" : errors.front());
    // Every tag row names a tag; every count is the number of its items.
    EXPECT_EQ(d.sql()->query("SELECT count(*) FROM tags WHERE tag NOT IN (SELECT [index] FROM tagIds)")->value_as_int64(0), 0);
    EXPECT_EQ(d.sql()->query("SELECT count(*) FROM tagIds WHERE [count] != (SELECT count(*) FROM tags WHERE "
                             "tags.tag == tagIds.[index] AND notebook == '')")->value_as_int64(0), 0);
    EXPECT_EQ(d.getTagCounts(velmora::u8string("kept")), 1u);
    // The last store took the tag off: the listing forgets it.
    EXPECT_EQ(d.getTags(), std::vector<velmora::u8string>{velmora::u8string("kept")});
    close();
    EXPECT_EQ(oracle(file()), "same\n");
}

class Alarms : public localdb_test {
public:
    // An alarm item due at `next` (0: no date), filed in `notebook` if given.
    static zuzedozav::block_t alarm(unsigned n, long long next, bool enabled = true, unsigned notebook = 0) {
        std::string date = next ? ",\"nextFireTime\":{\"uuid\":\"/UUID(" + uuidText(n + 9000) +
                                      ")/\",\"type\":\"/Type(DateObject)/\",\"properties\":{\"date\":\"/Date(" +
                                      std::to_string(next) + ")/\"}}"
                                : "";
        if (notebook) date += ",\"workbooks\":[\"" + uuidText(notebook) + "\"]";
        return zuzedozav::block_t(parse("{\"uuid\":\"/UUID(" + uuidText(n) + ")/\",\"type\":\"/Type(Reminder)/\"," +
                                        "\"properties\":{\"notes\":\"note " + std::to_string(n) + "\",\"enabled\":" +
                                        (enabled ? "true" : "false") + date + "}}"));
    }
    boost::optional<long long> armed(localdb::database_t& d, unsigned n) {
        auto st = d.sql()->query("SELECT value FROM pendingalerts WHERE name=='" + uuidText(n) + "'");
        if (st->done()) return boost::none;
        return st->value_as_int64(0);
    }
};

TEST_F(Alarms, DueTimesOneItemChecksAndTwoThreads) {
    auto& d = open();
    std::atomic<long long> now{100000};
    d.setClock([&] { return now.load(); });
    int fired = 0;
    auto c = alertsNew.connect([&] { ++fired; });
    uuid_t a(uuidText(30)), b(uuidText(31));
    EXPECT_FALSE(d.checkPendingAlerts());
    EXPECT_EQ(d.lastAlarmCheck(), 100000);
    d._addPendingAlert(a, 101000);  // due exactly at the next check
    d._addPendingAlert(b, 101001);  // one millisecond later
    now = 101000;
    // A one-item check fires only that item and leaves the mark alone.
    EXPECT_FALSE(d.checkPendingAlertsFor(b));
    EXPECT_EQ(d.lastAlarmCheck(), 100000);
    EXPECT_TRUE(d.checkPendingAlerts());
    EXPECT_EQ(d.activeAlertCounts(uuid_t::all()), std::make_pair(1ul, 1ul));
    EXPECT_EQ(d.lastAlarmCheck(), 101000);
    // Two threads at once: one alert for the due alarm.
    now = 200000;
    std::thread t1([&] { d.checkPendingAlerts(); });
    std::thread t2([&] { d.checkPendingAlertsFor(b); });
    t1.join();
    t2.join();
    c.disconnect();
    EXPECT_EQ(d.activeAlertCounts(uuid_t::all()).first, 2u);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(d.activeAlerts(false).size(), 2u);
}

TEST_F(Alarms, StoredAlarmsArmAfterTheLastCheckOnly) {
    auto& d = open();
    std::atomic<long long> now{5000000};
    d.setClock([&] { return now.load(); });
    // The first check of a profile marks the time and fires nothing.
    EXPECT_FALSE(d.checkPendingAlerts());
    const long long last = d.lastAlarmCheck();
    EXPECT_EQ(last, 5000000);
    struct case_t {
        unsigned item;
        long long next;
        bool enabled;
        bool armed;
    };
    for (const case_t c : {case_t{40, last, true, false}, case_t{41, last + 1, true, true}, case_t{42, 0, true, false},
                           case_t{43, last + 5000, false, false}}) {
        d.addOrUpdate(alarm(c.item, c.next, c.enabled), zuzedozav::override::server);
        EXPECT_EQ(armed(d, c.item).has_value(), c.armed) << "item " << c.item << " next " << c.next;
        if (c.armed) {
            EXPECT_EQ(*armed(d, c.item), c.next);
        }
    }
    EXPECT_EQ(d.lastAlarmCheck(), last);
    // Due exactly now fires; the alert keeps the message; disabling keeps it.
    now = last + 1;
    EXPECT_TRUE(d.checkPendingAlerts());
    auto alerts = d.activeAlerts(false);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].value(), uuidText(41));
    EXPECT_EQ(alerts[0].alertMessage.string(), "note 41");
    d.addOrUpdate(alarm(41, last + 10000, false), zuzedozav::override::server);
    EXPECT_FALSE(armed(d, 41));
    EXPECT_EQ(d.activeAlerts(false).size(), 1u);
}

// An alarm stored between two full checks, due before a one-item check that
// ran meanwhile, still fires at the second full check.
TEST_F(Alarms, AOneItemCheckBetweenTwoFullChecksKeepsTheMark) {
    auto& d = open();
    const long long t0 = 7000000;
    std::atomic<long long> now{t0};
    d.setClock([&] { return now.load(); });
    int fired = 0;
    auto c = alertsNew.connect([&] { ++fired; });
    EXPECT_FALSE(d.checkPendingAlerts());
    d.addOrUpdate(alarm(50, t0 + 30000), zuzedozav::override::server);
    now = t0 + 60000;
    // Due before the mark: stored, it runs the check of that one item.
    d.addOrUpdate(alarm(51, t0), zuzedozav::override::server);
    EXPECT_FALSE(armed(d, 51));
    EXPECT_EQ(d.lastAlarmCheck(), t0);
    d.addOrUpdate(alarm(52, t0 + 45000), zuzedozav::override::server);
    EXPECT_EQ(armed(d, 52), t0 + 45000);
    now = t0 + 120000;
    EXPECT_TRUE(d.checkPendingAlerts());
    c.disconnect();
    std::set<std::string> items;
    for (auto& a : d.activeAlerts(false)) items.insert(a.value());
    EXPECT_EQ(items, (std::set<std::string>{uuidText(50), uuidText(52)}));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(d.lastAlarmCheck(), t0 + 120000);
}

// An alarm item and its alarm commit together: when either write fails
// (here a trigger refuses it, as a full disk or a kill would stop it), the
// file holds the previous copy with the previous alarm, never one without
// the other.
TEST_F(Alarms, AnItemAndItsAlarmCommitTogether) {
    auto& d = open();
    const long long mark = 9000000;
    std::atomic<long long> now{mark};
    d.setClock([&] { return now.load(); });
    EXPECT_FALSE(d.checkPendingAlerts());
    ASSERT_TRUE(d.addOrUpdate(alarm(90, mark + 1000), zuzedozav::override::server));
    ASSERT_EQ(armed(d, 90), mark + 1000);
    now = mark + 1500;  // the armed time is due, no full check ran yet
    struct case_t {
        const char* what;
        std::vector<std::string> refused;  // "<when> <statement> ON <table>"
        zuzedozav::block_t block;
        std::function<void()> stored;      // checks after the store that succeeds
    };
    const std::vector<case_t> cases{
        {"armed anew", {"INSERT ON pendingalerts", "UPDATE ON pendingalerts"}, alarm(90, mark + 2000),
         [&] { EXPECT_EQ(armed(d, 90), mark + 2000); }},
        {"a new item armed", {"INSERT ON pendingalerts", "UPDATE ON pendingalerts"}, alarm(91, mark + 2000),
         [&] { EXPECT_EQ(armed(d, 91), mark + 2000); }},
        {"disarmed", {"DELETE ON pendingalerts"}, alarm(90, mark + 3000, false),
         [&] { EXPECT_FALSE(armed(d, 90)); }},
        {"the row", {"UPDATE ON blocks", "INSERT ON blocks"}, alarm(90, mark + 4000),
         [&] { EXPECT_EQ(armed(d, 90), mark + 4000); }},
        {"fired while stored", {"INSERT ON activealerts"}, alarm(90, mark),
         [&] {
             EXPECT_FALSE(armed(d, 90));
             EXPECT_EQ(d.activeAlertCounts(uuid_t::all()).first, 1u);
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.refused.size(); ++i)
            d.sql()->query("CREATE TRIGGER refuse" + std::to_string(i) + " BEFORE " + c.refused[i] +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const std::string before = python(dumpScript);
        EXPECT_ANY_THROW(d.addOrUpdate(c.block, zuzedozav::override::server));
        EXPECT_EQ(python(dumpScript), before);
        for (std::size_t i = 0; i < c.refused.size(); ++i) d.sql()->query("DROP TRIGGER refuse" + std::to_string(i));
        ASSERT_TRUE(d.addOrUpdate(c.block, zuzedozav::override::server));
        EXPECT_EQ(d.getData(c.block.uuid(), nullptr, zuzedozav::override::server).json(), c.block.json());
        c.stored();
        if (c.block.uuid() == uuid_t(uuidText(90)) && c.block.isEnabled() && c.block.nextFireTime().value() > mark) {
            // Armed again at its earlier time, for the next case.
            ASSERT_TRUE(d.addOrUpdate(alarm(90, mark + 1000), zuzedozav::override::server));
        }
    }
}

class ThreadsAlarms : public Alarms {};

// A full check on one thread and one-item checks on another, started
// together, round after round: each due alarm gives one alert.
TEST_F(ThreadsAlarms, TwoChecksAtOnceGiveOneAlertPerDueAlarm) {
    auto& d = open();
    std::atomic<long long> now{1000};
    d.setClock([&] { return now.load(); });
    const unsigned rounds = 20, perRound = 4;
    for (unsigned round = 0; round < rounds; ++round) {
        for (unsigned i = 0; i < perRound; ++i) d._addPendingAlert(uuid_t(uuidText(60 + i)), now + 1000);
        now += 1000;
        std::atomic<int> ready{0};
        auto together = [&] {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
        };
        std::thread full([&] {
            together();
            d.checkPendingAlerts();
        });
        std::thread single([&] {
            together();
            for (unsigned i = 0; i < perRound; ++i) d.checkPendingAlertsFor(uuid_t(uuidText(60 + i)));
        });
        full.join();
        single.join();
        ASSERT_EQ(d.activeAlertCounts(uuid_t::all()).first, (round + 1) * perRound) << "round " << round;
    }
}

// Erasing a notebook stores its alarms again inside the erase's transaction,
// each store checking its alarm; meanwhile another thread arms alarms and
// stores them again due, each store checking outside any transaction. Both
// take the connection's lock and the alarm lock; neither may wait for the
// other, and the erase may find the other thread between two steps of a
// statement.
TEST_F(ThreadsAlarms, ChecksInsideAndOutsideATransactionAtOnce) {
    auto& d = open();
    const long long mark = 3000000;
    std::atomic<long long> now{mark};
    d.setClock([&] { return now.load(); });
    EXPECT_FALSE(d.checkPendingAlerts());
    now = mark + 100;
    const unsigned rounds = 12, perNotebook = 5, loose = 60;
    std::atomic<int> finished{0};
    std::thread notebooks([&] {
        for (unsigned r = 0; r < rounds; ++r) {
            const unsigned notebook = 7000 + r;
            d.addOrUpdate(zuzedozav::block_t(parse(item(uuidText(notebook), "Workbook", 1, {}, {}))),
                          zuzedozav::override::server);
            // Due before the mark: each store checks the item, armed or not.
            for (unsigned i = 0; i < perNotebook; ++i)
                d.addOrUpdate(alarm(100 + r * perNotebook + i, mark - 1, true, notebook), zuzedozav::override::server);
            d.erase(uuid_t(uuidText(notebook)), zuzedozav::override::local);
        }
        ++finished;
    });
    std::thread single([&] {
        for (unsigned i = 0; i < loose; ++i) {
            d.addOrUpdate(alarm(500 + i, mark + 1), zuzedozav::override::server);  // armed
            d.addOrUpdate(alarm(500 + i, mark - 1), zuzedozav::override::server);  // fires
        }
        ++finished;
    });
    if (!eventually([&] { return finished.load() == 2; }, std::chrono::seconds(120))) {
        std::fprintf(stderr, "the two threads wait for each other\n");
        std::_Exit(1);
    }
    notebooks.join();
    single.join();
    EXPECT_EQ(d.activeAlertCounts(uuid_t::all()).first, loose);
    EXPECT_EQ(d.sql()->query("SELECT count(*) FROM pendingalerts")->value_as_int64(0), 0);
    for (unsigned r = 0; r < rounds; ++r)
        EXPECT_FALSE(d.sql()->table_exists("notebook-" + uuidText(7000 + r))) << r;
}

}  // namespace
}  // namespace coretest
