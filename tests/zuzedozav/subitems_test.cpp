/*
 * Checks how checklist entries, productivity categories and tracking numbers are turned into JSON
 * sub-items and blocks and read back from them. Building one from nothing needs a new identifier,
 * which uuid_t makes from a shard source that is shared by the whole process, so the fixture and
 * the first test each install their own. Building over an existing sub-item keeps its identifier
 * and needs no shard. Comparisons go through the JSON text or through the value types' own
 * equality. The tracking number tests edit an item in place instead, the last of them through a
 * tracked block whose queued record and database write are captured by the test environment.
 */
#include "zuzedozav/subitems.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_fakes.h"
#include "json_fixtures.h"
#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/repeat.h"
#include "zuzedozav/uuid.h"

namespace {

using zuzedozav::block_t;
using zuzedozav::checklistitem_t;
using zuzedozav::productivitycategory_t;
using zuzedozav::trackingnumber_t;
using zuzedozavtest::parse;
using zuzedozavtest::text;

// The wrapped form in which an identifier stands inside the JSON. It is spliced into the raw
// string literals below, so it must hold nothing that would need escaping in JSON.
const std::string cId = "/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/";

// New sub-items draw their identifier from the user's shard.
class SubitemNew : public ::testing::Test {
protected:
    // Two characters are enough for a shard, while the single one used in the next test is
    // refused. The fixed value makes the start of every generated identifier predictable.
    void SetUp() override {
        zuzedozav::uuid_t::setShardSource([] { return std::string("k9"); });
    }
    // The source outlives the fixture object, so without this reset later tests in the same
    // process could generate identifiers by accident.
    void TearDown() override { zuzedozav::uuid_t::setShardSource(nullptr); }

    // Shows that an identifier was really generated and not copied: it must parse as valid and
    // begin with the fixture's shard "k9" followed by "3". The checks are EXPECTs, so a failure is
    // reported with the sub-item's text and the calling test goes on.
    static void expectFresh(velmora::json_t const& subitem, std::string const& type) {
        SCOPED_TRACE(text(subitem));
        EXPECT_EQ(subitem["type"].asString(), type);
        zuzedozav::uuid_t id(subitem["uuid"].asString().native());
        EXPECT_TRUE(id.isValid());
        EXPECT_EQ(id.value().substr(0, 3), "k93");
    }
};

// Before the account's shard is known no identifier can be generated: every
// builder of a new sub-item refuses, as a new block does, instead of writing
// "/UUID()/", which reads back as a valid identifier shared by all of them.
TEST(SubitemWithoutShard, NewSubItemsAreRefusedUpdatesStillWork) {
    blocktest::block_env_t env;
    zuzedozav::date_t const d(5);
    zuzedozav::repeat_t const rule(zuzedozav::repeat::frequency::daily, 2, 0);
    checklistitem_t const entry(velmora::u8string("milk"), true);
    productivitycategory_t const category(velmora::u8string("Work"));
    // A null sub-item or block given as the one to update counts as none at all, so the "over
    // null" cases need a new identifier just like the calls without an argument.
    velmora::json_t const none(velmora::json::Null);
    block_t const noBlock(none);
    struct case_t {
        char const* what;
        std::function<void()> make;
    };
    // The results are dropped because only the exception matters. The category must have a name
    // here: one without a name yields no sub-item, so it could not show the refusal.
    std::vector<case_t> const builders = {
        {"date", [&] { d.dateSubitem(); }},
        {"date time", [&] { d.datetimeSubitem(); }},
        {"date over null", [&] { d.dateSubitem(none); }},
        {"date block", [&] { d.dateBlock(); }},
        {"date time block over null", [&] { d.datetimeBlock(noBlock); }},
        {"repeat rule", [&] { rule.frequencySubitem(); }},
        {"repeat rule over null", [&] { rule.frequencySubitem(none); }},
        {"repeat rule block", [&] { rule.frequencyBlock(); }},
        {"checklist entry", [&] { entry.itemSubitem(); }},
        {"checklist entry over null", [&] { entry.itemSubitem(none); }},
        {"checklist entry block", [&] { entry.itemBlock(); }},
        {"category", [&] { category.categorySubitem(); }},
        {"category block over null", [&] { category.categoryBlock(noBlock); }},
        {"tracked new item", [&] { block_t b(zuzedozav::type::note, true); }},
    };
    struct shard_t {
        char const* what;
        zuzedozav::uuid_t::shard_source_t source;
    };
    // Three ways to have no usable shard: no function, a text that is too short, and a function
    // that throws. All must reach the caller as std::runtime_error, so callers need to handle one
    // type only.
    std::vector<shard_t> const shards = {
        {"no source", nullptr},
        {"one character", [] { return std::string("k"); }},
        {"failing source", []() -> std::string { throw std::runtime_error("database is locked"); }},
    };
    for (auto const& shard : shards) {
        SCOPED_TRACE(shard.what);
        zuzedozav::uuid_t::setShardSource(shard.source);
        for (auto const& b : builders) {
            SCOPED_TRACE(b.what);
            EXPECT_THROW(b.make(), std::runtime_error);
        }
    }
    // Checked after all 42 combinations, 14 builders under 3 sources. It matters most for the
    // tracked new item, which could otherwise leave a record or a stored item behind although its
    // construction failed.
    EXPECT_TRUE(env.queued.empty());
    EXPECT_TRUE(env.db.writes().empty());

    // Updating a sub-item that has its identifier needs no new one.
    velmora::json_t const existing = parse(R"({"uuid":")" + cId + R"(","type":"/Type(CheckListItem)/"})");
    // The throwing source from the last round is still installed, so an update that asked for a
    // new identifier would fail here. The type in the JSON does not fit a date or a rule, but only
    // the identifier is compared.
    EXPECT_EQ(d.dateSubitem(existing)["uuid"].asString(), cId);
    EXPECT_EQ(rule.frequencySubitem(existing)["uuid"].asString(), cId);
    EXPECT_EQ(entry.itemSubitem(existing)["uuid"].asString(), cId);
    EXPECT_EQ((*category.categorySubitem(existing))["uuid"].asString(), cId);
}

TEST_F(SubitemNew, ChecklistEntryShapeAndReadBack) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done);
        // The last two bytes are one UTF-8 character, so the name also has to survive the round
        // trip outside ASCII.
        checklistitem_t entry(velmora::u8string("Milch \xC3\xBC"), done);
        velmora::json_t j = entry.itemSubitem();
        expectFresh(j, "/Type(CheckListItem)/");
        EXPECT_EQ(j["name"].asString(), entry.name);
        // An entry not done has null properties, not an empty object.
        EXPECT_EQ(text(j["properties"]), done ? R"({"complete":true})" : "null");
        EXPECT_TRUE(checklistitem_t::fromSubitem(j) == entry);
        // Starting from a null sub-item must give the same entry as starting from none.
        EXPECT_TRUE(checklistitem_t::fromSubitem(entry.itemSubitem(velmora::json_t(velmora::json::Null))) == entry);
    }
}

TEST_F(SubitemNew, CategoryOnlyWithAName) {
    productivitycategory_t none(velmora::u8string(""));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.categorySubitem());
    // The name already in the given sub-item does not count: an empty category yields nothing, not
    // the old "Work".
    EXPECT_FALSE(none.categorySubitem(parse(R"({"uuid":")" + cId + R"(","name":"Work"})")));

    productivitycategory_t work(velmora::u8string("Work"));
    auto j = work.categorySubitem();
    ASSERT_TRUE(j);
    expectFresh(*j, "/Type(ProductivityCategory)/");
    EXPECT_EQ((*j)["name"].asString(), "Work");
    // Together these two lines ask for an explicit null, as json_t tells null apart from having no
    // value.
    EXPECT_TRUE((*j)["properties"].isNull());
    EXPECT_FALSE((*j)["properties"].isNoValue());
    EXPECT_TRUE(productivitycategory_t::fromSubitem(*j) == work);
    // An empty object has no identifier to keep, so it is filled in like a new sub-item, type
    // included.
    auto fromEmpty = work.categorySubitem(velmora::json_t(velmora::json::EmptyObject));
    ASSERT_TRUE(fromEmpty);
    expectFresh(*fromEmpty, "/Type(ProductivityCategory)/");
}

TEST_F(SubitemNew, BlocksReadBack) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done);
        checklistitem_t entry(velmora::u8string("Eggs"), done);
        block_t const b = entry.itemBlock();
        EXPECT_FALSE(b.isTracking());
        expectFresh(b.json(), "/Type(CheckListItem)/");
        EXPECT_TRUE(checklistitem_t(b) == entry);
        EXPECT_FALSE(b.isDirty()) << "reading the entry leaves the block clean";
        // An entry not done has an empty property object, which is a null block.
        EXPECT_EQ(entry.createPropertyBlock().isNull(), !done);
        EXPECT_EQ(text(entry.createPropertyBlock().json()), done ? R"({"complete":true})" : "null");
    }

    productivitycategory_t none(velmora::u8string(""));
    EXPECT_FALSE(none.categoryBlock());
    EXPECT_FALSE(none.categoryBlock(block_t(parse(R"({"uuid":")" + cId + R"(","name":"Work"})"))));
    productivitycategory_t work(velmora::u8string("Work"));
    EXPECT_TRUE(work.createCategoryPropertyBlock().isNull());
    // Both forms, without a block and over a null block, must give a fresh one. The list lives
    // until the loop ends, so the reference to its elements stays valid.
    for (auto const& b : {work.categoryBlock(), work.categoryBlock(block_t(velmora::json_t(velmora::json::Null)))}) {
        ASSERT_TRUE(b);
        expectFresh(b->json(), "/Type(ProductivityCategory)/");
        EXPECT_TRUE(b->json()["properties"].isNull());
        EXPECT_TRUE(productivitycategory_t(*b) == work);
    }
}

TEST(SubitemUpdate, BlockFormsKeepTheIdentifier) {
    block_t const given(parse(R"({"type":"/Type(CheckListItem)/","uuid":")" + cId +
                              R"(","name":"old","properties":{"complete":true}})"));
    // Not done is expressed by dropping the properties altogether, not by writing
    // "complete":false.
    block_t const undone = checklistitem_t(velmora::u8string("new"), false).itemBlock(given);
    EXPECT_EQ(undone.uuid().str(), cId);
    EXPECT_EQ(text(undone.json()["properties"]), "null") << "the old \"complete\" goes";
    EXPECT_TRUE(checklistitem_t(undone) == checklistitem_t(velmora::u8string("new"), false));
    EXPECT_TRUE(checklistitem_t(given) == checklistitem_t(velmora::u8string("old"), true))
        << "the update works on a copy";

    // The same block serves again, which works only because the update above left it untouched.
    auto const category = productivitycategory_t(velmora::u8string("Home")).categoryBlock(given);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->uuid().str(), cId);
    EXPECT_EQ(category->name(), "Home");
}

TEST(SubitemUpdate, KeepsIdentifierAndReplacesProperties) {
    // The extra "x" and "note" tell the two levels apart: unknown members of the sub-item survive
    // an update, while the properties are replaced as a whole, so "note" goes even when the entry
    // stays done.
    const std::string existing = R"({"type":"/Type(CheckListItem)/","uuid":")" + cId +
                                 R"(","name":"old","x":1,"properties":{"complete":true,"note":"n"}})";
    velmora::json_t undone = checklistitem_t(velmora::u8string("new"), false).itemSubitem(parse(existing));
    // The text lists members in alphabetical order, not in the order of the input, and the
    // expected strings must follow that.
    EXPECT_EQ(text(undone), R"({"name":"new","properties":null,"type":"/Type(CheckListItem)/","uuid":")" + cId +
                                R"(","x":1})");
    velmora::json_t done = checklistitem_t(velmora::u8string("new"), true).itemSubitem(parse(existing));
    EXPECT_EQ(text(done["properties"]), R"({"complete":true})");
    EXPECT_EQ(done["uuid"].asString(), cId);

    auto category = productivitycategory_t(velmora::u8string("Home")).categorySubitem(parse(existing));
    ASSERT_TRUE(category);
    // An update leaves an existing type alone: the result still says CheckListItem although a
    // category wrote it.
    EXPECT_EQ(text(*category), R"({"name":"Home","properties":null,"type":"/Type(CheckListItem)/","uuid":")" + cId +
                                   R"(","x":1})");
}

TEST(SubitemRead, ChecklistAndCategoryFallBacks) {
    struct case_t {
        std::string subitem;
        std::string name;
        bool complete;
    };
    // Reading never fails on odd input. The number 1 counts as done and the text "0" as not done,
    // a numeric name becomes its digits, and missing members or a null sub-item give an empty name
    // and false.
    const std::vector<case_t> cases = {
        {R"({"name":"a","properties":null})", "a", false},
        {R"({"name":"a","properties":{"complete":true}})", "a", true},
        {R"({"name":"a","properties":{"complete":1}})", "a", true},
        {R"({"name":"a","properties":{"complete":"0"}})", "a", false},
        {R"({"name":42})", "42", false},
        {R"({})", "", false},
        {R"(null)", "", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.subitem);
        checklistitem_t entry = checklistitem_t::fromSubitem(parse(c.subitem));
        EXPECT_EQ(entry.name, velmora::u8string(c.name));
        EXPECT_EQ(entry.complete, c.complete);
        // Both kinds read the name by the same rule, so each row serves for the category too.
        EXPECT_EQ(productivitycategory_t::fromSubitem(parse(c.subitem)).name, velmora::u8string(c.name));
    }
}

TEST(SubitemCompare, TextsByteForByteAndTheDoneFlag) {
    checklistitem_t a(velmora::u8string("Eggs"), false);
    EXPECT_TRUE(a == checklistitem_t(velmora::u8string("Eggs"), false));
    EXPECT_TRUE(a != checklistitem_t(velmora::u8string("eggs"), false));
    EXPECT_TRUE(a != checklistitem_t(velmora::u8string("Eggs"), true));
    EXPECT_TRUE(productivitycategory_t(velmora::u8string("Work")) != productivitycategory_t(velmora::u8string("work")));
    EXPECT_TRUE(trackingnumber_t(velmora::u8string("1Z")) == trackingnumber_t(velmora::u8string("1Z")));
    EXPECT_TRUE(trackingnumber_t(velmora::u8string("1Z")) != trackingnumber_t(velmora::u8string("1z")));
}

TEST(SubitemTrackingNumber, ReadsAndWritesOnlyNumber) {
    struct case_t {
        std::string item;
        std::string number;
    };
    // The number without quotes is larger than 32 bits can hold and must come back with all its
    // digits.
    const std::vector<case_t> cases = {
        {R"({"properties":{"number":"1Z999"}})", "1Z999"},
        {R"({"properties":{"number":123456789012}})", "123456789012"},
        {R"({"properties":{}})", ""},
        {R"({"name":"x"})", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(trackingnumber_t::fromItem(parse(c.item)).number, velmora::u8string(c.number));
    }

    // This item has no properties at all, so writing must create the object first. The second
    // write below then replaces the number in it.
    velmora::json_t item = parse(R"({"name":"parcel","uuid":")" + cId + R"("})");
    trackingnumber_t(velmora::u8string("")).writeTo(item);
    // An empty number is written as an empty string, not left out.
    EXPECT_EQ(text(item), R"({"name":"parcel","properties":{"number":""},"uuid":")" + cId + R"("})");
    trackingnumber_t(velmora::u8string("1Z")).writeTo(item);
    EXPECT_EQ(text(item["properties"]), R"({"number":"1Z"})");

    // Null properties are turned into an object, and the neighbour whose name merely starts the
    // same must stay as it is.
    velmora::json_t nullProps = parse(R"({"properties":null,"properties2":{}})");
    trackingnumber_t(velmora::u8string("7")).writeTo(nullProps);
    EXPECT_EQ(text(nullProps), R"({"properties":{"number":"7"},"properties2":{}})");
}

TEST(SubitemTrackingNumber, BlockWriteMarksTheBlockDirty) {
    block_t item(parse(R"({"name":"parcel","uuid":")" + cId + R"(","properties":null})"));
    EXPECT_TRUE(trackingnumber_t(item).number.empty());
    EXPECT_FALSE(item.isDirty()) << "reading does not dirty";
    // Even an empty number is a change here, since the null properties become an object holding
    // "number".
    trackingnumber_t(velmora::u8string("")).block(item);
    EXPECT_TRUE(item.isDirty());
    EXPECT_EQ(text(item.json()), R"({"name":"parcel","properties":{"number":""},"uuid":")" + cId + R"("})");
    trackingnumber_t(velmora::u8string("1Z")).block(item);
    EXPECT_TRUE(trackingnumber_t(item) == trackingnumber_t(velmora::u8string("1Z")));
}

TEST(SubitemTrackingNumber, TrackedBlockRecordsAndStoresTheNumber) {
    blocktest::block_env_t env;
    // The bare form of cId. The fake database is keyed by it, while the JSON and the queued record
    // carry the wrapped form.
    const std::string id = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";
    env.db.stored[id] = parse(R"({"type":"/Type(TrackingNumber)/","uuid":")" + cId +
                              R"(","name":"parcel","properties":{"number":"old"}})");
    {
        // The inner braces end the block's life before the checks, which look at what a finished
        // edit has left behind. Tracking starts before the number is written so that the change
        // falls under it.
        block_t item(zuzedozav::uuid_t(id), zuzedozav::override::server);
        item.startTracking();
        trackingnumber_t(velmora::u8string("1Z")).block(item);
    }
    // Exactly one record with one "set" is expected, naming the item, the property and the new
    // value. The old value does not appear in it.
    EXPECT_EQ(env.queued, std::vector<std::string>{R"([["set",")" + cId + R"(","number","1Z"]])"});
    EXPECT_EQ(env.db.writes(), (std::vector<blocktest::dbcall_t>{{"addOrUpdate", id, 0}}));
    EXPECT_EQ(env.db.stored[id]["properties"]["number"].asString(), "1Z");
}

}  // namespace
