/*
 * Exercises zuzedozav::block_t against the in-memory doubles of block_env_t, from JSON access and
 * cached values through attachments and sub-items to change tracking. BlockTest installs the
 * doubles, and its two derived fixtures add attachment builders and a stored note that is loaded
 * with tracking on. The tracking tests work by scope: a block is edited inside braces, and when
 * its last tracked handle goes, the difference from the JSON it started with is stored and queued.
 * The assertions after the closing brace then read what env gathered: calls on the database,
 * queued records, dataChanged signals and log lines. An edit that must count therefore has to
 * happen before that brace, and a check on its effect after it.
 */
#include "zuzedozav/block.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_fakes.h"
#include "testsupport.h"

namespace {

using blocktest::dbcall_t;
using blocktest::parse;
using blocktest::text;
using velmora::json_t;
using zuzedozav::block_t;
using zuzedozav::date_t;
using zuzedozav::type;
using zuzedozav::type_t;
using zuzedozav::uuid_t;
namespace override = zuzedozav::override;
namespace json = velmora::json;

// These are bare identifiers, the form that keys env.db.stored and appears in the recorded calls.
// In item JSON and queued records the same identifier stands in the form wrapped() gives it, so a
// test has to pick the form that matches what it compares.
const std::string cItem = "abcdef01-2345-4678-89ab-cdef01234567";
const std::string cSub = "11111111-2222-4333-8444-555555555555";
const std::string cAtt1 = "a1a1a1a1-0000-4000-8000-000000000001";
const std::string cAtt2 = "a2a2a2a2-0000-4000-8000-000000000002";

std::string wrapped(std::string const& id) { return "/UUID(" + id + ")/"; }

// Milliseconds since the epoch, the same unit as the number in "/Date(n)/", so results can be
// compared directly with date_t::value().
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class BlockTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no stored item, call or queued record
    // carries over. Blocks local to a test body are destroyed before this member, so a tracked
    // block released at the end of a test still finds the doubles installed.
    blocktest::block_env_t env;

    // A stored note with a name and one property.
    json_t storedNote() {
        // Later tests rely on these values: 500 and 900 show whether a date was kept or stamped
        // anew, and "milk" is the text an edit has to differ from. Each call parses afresh, so two
        // results share no JSON.
        return parse(R"({"uuid":")" + wrapped(cItem) +
                     R"(","type":"/Type(Note)/","name":"Shopping","created":"/Date(500)/","modified":"/Date(900)/",)"
                     R"("properties":{"text":"milk"}})");
    }
};

// --- data model and construction

TEST_F(BlockTest, NullOnlyForNullNoValueAndMemberlessObjects) {
    struct case_t {
        json_t value;
        bool null;
    };
    // Zero, text and an empty array are values in their own right. Among the containers, only an
    // object without members counts as null.
    std::vector<case_t> const cases = {
        {json_t(json::Null), true},         {json_t(json::NoValue), true},
        {json_t(json::EmptyObject), true},  {json_t(5), false},
        {json_t("text"), false},            {json_t(json::EmptyArray), false},
        {parse(R"({"a":1})"), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(text(c.value));
        block_t const b(c.value);
        EXPECT_EQ(b.isNull(), c.null);
        if (c.null) EXPECT_EQ(b.json().type(), json::detail::type::null) << "json() of a null block is Null itself";
        else EXPECT_EQ(text(b.json()), text(c.value));
    }
    // A NoValue member still counts as a member.
    json_t withHole(json::EmptyObject);
    // The member has no value and would not show in the text form, yet it makes the object
    // non-empty for isNull().
    withHole["x"] = json::NoValue;
    EXPECT_FALSE(block_t(withHole).isNull());
}

TEST_F(BlockTest, NewItemHoldsOnlyTypeAndGeneratedIdentifier) {
    block_t const b(type::note);
    EXPECT_TRUE(b.isNew());
    EXPECT_EQ(b.json().size(), 2u) << b.str();
    EXPECT_EQ(b.json()["type"].asString(), "/Type(Note)/");
    std::string const id = b.uuid().value();
    EXPECT_TRUE(b.uuid().isValid()) << id;
    // The shard "ab" that block_env_t supplies by default opens the identifier, followed by a "3".
    // A test that changes the shard must not expect this prefix.
    EXPECT_EQ(id.substr(0, 3), "ab3") << id;
    EXPECT_EQ(b.json()["uuid"].asString(), wrapped(id));

    // Being new depends on the constructor used and not on where the identifier came from: a type
    // with a given identifier still makes a new item, while parsed or loaded JSON does not.
    block_t const given(type_t(type::task), uuid_t(wrapped(cItem)));
    EXPECT_TRUE(given.isNew());
    EXPECT_EQ(given.uuid().value(), cItem);
    EXPECT_FALSE(block_t(storedNote()).isNew());
    env.db.stored[cItem] = storedNote();
    EXPECT_FALSE(block_t(uuid_t(cItem), override::local).isNew());
}

TEST_F(BlockTest, NewItemWithoutShardFailsBeforeAnythingIsStoredOrQueued) {
    // An empty shard makes it impossible to generate an identifier. It overrides the source set by
    // block_env_t, whose destructor clears whichever source is installed.
    zuzedozav::uuid_t::setShardSource([] { return std::string(); });
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "tracked" : "untracked");
        EXPECT_THROW(block_t(type::note, track), std::runtime_error);
        EXPECT_THROW(block_t(type_t(type::clst), track), std::runtime_error);
    }
    block_t b(storedNote());
    // The failed reset must leave the old identifier in place. Losing it would cut the block off
    // from its stored item.
    EXPECT_THROW(b._resetUuid(), std::runtime_error);
    EXPECT_EQ(b.uuid().value(), cItem);
    EXPECT_TRUE(env.queued.empty());
    EXPECT_TRUE(env.db.writes().empty());
    EXPECT_EQ(env.dataChangedCount, 0);
}

TEST_F(BlockTest, CopiesShareTheJsonAndDupesDoNot) {
    block_t source(storedNote());
    block_t copy(source);
    copy.prop("text") = "eggs";
    EXPECT_EQ(source.prop("text").asString(), "eggs");

    // The dupe is taken after the edit through copy, so it starts with "eggs". Its own changes to
    // a property and to the name must both stay out of source.
    block_t dupe = source.dupe();
    dupe.prop("text") = "bread";
    dupe.name("Other");
    EXPECT_EQ(source.prop("text").asString(), "eggs");
    EXPECT_EQ(source.name(), "Shopping");

    // A value copied out of json() keeps its content when the block changes.
    json_t const outside = source.json();
    source.prop("text") = "butter";
    EXPECT_EQ(outside["properties"]["text"].asString(), "eggs");

    // A dupe counts as an existing item even when its source is new, which is why a tracked dupe
    // later records an edit and no create.
    EXPECT_FALSE(block_t(type::note).dupe().isNew());
    EXPECT_TRUE(block_t(json_t(json::Null)).dupe().isNull());
}

TEST_F(BlockTest, AssignmentReadsTheNewJsonNotTheOldCache) {
    // name() is read before the assignment so that a cached name exists. Without that read the
    // test could not tell a dropped cache from one that was never filled.
    block_t a(parse(R"({"name":"first"})"));
    EXPECT_EQ(a.name(), "first");
    block_t const b(parse(R"({"name":"second"})"));
    a = b;
    EXPECT_EQ(a.name(), "second");
    a = a;
    EXPECT_EQ(a.name(), "second");
}

TEST_F(BlockTest, LoadingFromTheDatabase) {
    env.db.stored[cItem] = storedNote();
    block_t const plain(uuid_t(cItem), override::local);
    EXPECT_EQ(plain.name(), "Shopping");
    EXPECT_FALSE(plain.isTracking());
    // The recorded mode is the number behind the override value: 1 for local here and 0 for server
    // below. Later expectations on database calls use these bare numbers.
    EXPECT_EQ(env.db.calls.back(), (dbcall_t{"getData", cItem, 1}));

    // The identifier carries a name of its own, and name() prefers it to the stored one. The JSON
    // keeps "Shopping", so the hint changes what is shown and not what would be written.
    block_t const hinted(uuid_t(cItem, 0, false, "Hint"), override::server);
    EXPECT_EQ(hinted.name(), "Hint");
    EXPECT_EQ(hinted.json()["name"].asString(), "Shopping");
    EXPECT_EQ(env.db.calls.back().mode, 0);

    // The fake answers an unknown identifier with a Null block. The result is taken over whole, so
    // a caller that needs the requested identifier after a miss must keep it itself.
    block_t const missing(uuid_t("99999999-0000-4000-8000-000000000000"), override::local);
    EXPECT_TRUE(missing.isNull());
    EXPECT_FALSE(missing.uuid().isValid()) << "the requested identifier is not kept";
}

TEST_F(BlockTest, TextFormsReadBackAlike) {
    block_t const b(storedNote());
    std::string const readable = b.str(true);
    std::string const compact = b.str(false);
    EXPECT_NE(readable.find('\n'), std::string::npos) << readable;
    // This check works because no value in storedNote() contains a space. A fixture text with a
    // space in it would fail here although the format is right.
    EXPECT_EQ(compact.find(' '), std::string::npos) << compact;
    EXPECT_EQ(parse(readable), parse(compact));
    EXPECT_EQ(text(parse(readable)), compact);
}

// --- properties and derived values

TEST_F(BlockTest, OnlyReachingPropertiesMarksTheBlockDirty) {
    using check_t = std::function<void(block_t const&)>;
    struct case_t {
        char const* what;
        check_t read;
        // Dirty means that the properties were reached, not that something changed. The flag is
        // set even through a const block, because the lookup hands out JSON that a caller could
        // alter; the real comparison is made when tracking ends.
        bool dirty;
    };
    std::vector<case_t> const cases = {
        {"uuid", [](block_t const& b) { b.uuid(); }, false},
        {"type", [](block_t const& b) { b.type(); }, false},
        {"name", [](block_t const& b) { b.name(); }, false},
        {"created", [](block_t const& b) { b.created(); }, false},
        {"modified", [](block_t const& b) { b.modified(); }, false},
        {"isDeleted", [](block_t const& b) { b.isDeleted(); }, false},
        {"isAlertType", [](block_t const& b) { b.isAlertType(); }, false},
        {"const prop", [](block_t const& b) { b.prop("text"); }, true},
        {"tags", [](block_t const& b) { b.tags(); }, true},
        {"isFlagged", [](block_t const& b) { b.isFlagged(); }, true},
        {"getAttachments", [](block_t const& b) { b.getAttachments(); }, true},
        {"dateObj", [](block_t const& b) { b.dateObj(); }, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        block_t const b(storedNote());
        c.read(b);
        EXPECT_EQ(b.isDirty(), c.dirty);
    }
}

TEST_F(BlockTest, ReadingMakesNullJsonAnObject) {
    block_t b(json_t(json::Null));
    // Asking for the properties of a null block is enough to turn its JSON into an object, so a
    // block that was only looked at may stop being null. The assignment below then fills the
    // member created here.
    b.props();
    EXPECT_TRUE(b.json().isObject());
    EXPECT_EQ(b.json().size(), 1u);
    EXPECT_TRUE(b.json()["properties"].isNoValue()) << "the writable lookup adds a NoValue member";
    b.prop("k") = 3;
    EXPECT_EQ(b.str(), R"({"properties":{"k":3}})");

    block_t e(json_t(json::EmptyObject));
    EXPECT_TRUE(e.isNull());
    // Reading the name ends the null state, yet the text form is still "{}". So isNull() cannot be
    // worked out from str(), nor the other way round.
    e.name();
    EXPECT_FALSE(e.isNull());
    EXPECT_EQ(e.str(), "{}");
}

TEST_F(BlockTest, TopLevelValuesAreParsed) {
    block_t const b(storedNote());
    EXPECT_EQ(b.uuid().value(), cItem);
    EXPECT_TRUE(b.type() == type::note);
    EXPECT_EQ(b.created().value(), 500);
    EXPECT_EQ(b.modified().value(), 900);
    EXPECT_FALSE(b.isDeleted());
    EXPECT_TRUE(block_t(parse(R"({"deleted":true})")).isDeleted());
    block_t const bare(parse(R"({"uuid":")" + cItem + R"("})"));
    EXPECT_EQ(bare.uuid().value(), cItem) << "bare identifier text is accepted";
    // A missing identifier reads as an invalid one and a missing date as 0. Neither throws, so
    // callers have to test for these values.
    block_t const none(parse(R"({"name":"x"})"));
    EXPECT_FALSE(none.uuid().isValid());
    EXPECT_EQ(none.created().value(), 0);
}

TEST_F(BlockTest, FlagsByType) {
    struct case_t {
        std::string item;
        bool enabled;
        bool dependent;
    };
    // The same property counts for some types and not for others. "enabled":false switches off a
    // Reminder but leaves a Note enabled, and "isAttachment":true makes a Note, File or Hyperlink
    // dependent but not a Task. A Reminder is dependent when "/meta/searchable" is false, while
    // CheckListItem and DateObject are dependent without any property.
    std::vector<case_t> const cases = {
        {R"({"type":"/Type(Reminder)/"})", true, false},
        {R"({"type":"/Type(Reminder)/","properties":{"enabled":false}})", false, false},
        {R"({"type":"/Type(Reminder)/","properties":{"/meta/searchable":false}})", true, true},
        {R"({"type":"/Type(Note)/","properties":{"enabled":false}})", true, false},
        {R"({"type":"/Type(Note)/","properties":{"isAttachment":true}})", true, true},
        {R"({"type":"/Type(File)/","properties":{"isAttachment":true}})", true, true},
        {R"({"type":"/Type(Photo)/"})", true, false},
        {R"({"type":"/Type(Hyperlink)/","properties":{"isAttachment":true}})", true, true},
        {R"({"type":"/Type(Video)/","properties":{"isAttachment":false}})", true, false},
        {R"({"type":"/Type(CheckListItem)/"})", true, true},
        {R"({"type":"/Type(DateObject)/"})", true, true},
        {R"({"type":"/Type(Task)/","properties":{"isAttachment":true}})", true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item);
        block_t const b(parse(c.item));
        EXPECT_EQ(b.isEnabled(), c.enabled);
        EXPECT_EQ(b.isDependentItem(), c.dependent);
    }
    EXPECT_TRUE(block_t(parse(R"({"type":"/Type(Appointment)/"})")).isAlertType());
    EXPECT_FALSE(block_t(parse(R"({"type":"/Type(Task)/"})")).isAlertType());
    block_t const flags(parse(R"({"properties":{"flagged":true,"complete":true,"notes":"Wake up"}})"));
    EXPECT_TRUE(flags.isFlagged());
    EXPECT_TRUE(flags.isComplete());
    EXPECT_EQ(flags.alarmMessage(), "Wake up");
}

TEST_F(BlockTest, DueAndNextFiringTime) {
    std::string const date = R"("date":{"uuid":"/UUID(d)/","type":"/Type(DateTimeObject)/","properties":{"date":"/Date(4000)/"}})";
    struct case_t {
        std::string item;
        boost::optional<long long> due;
    };
    // No due time and a due time of 0 are different results. A Note has none even with a date, and
    // a Task has one only when hasDueDate is true, so a date alone gives none. A Reminder without
    // a date still answers 0, whereas one of the dated types with "/Date(4000)/" answers 4000.
    std::vector<case_t> const cases = {
        {R"({"type":"/Type(Note)/","properties":{)" + date + "}}", boost::none},
        {R"({"type":"/Type(Task)/","properties":{)" + date + "}}", boost::none},
        {R"({"type":"/Type(Task)/","properties":{"hasDueDate":false,)" + date + "}}", boost::none},
        {R"({"type":"/Type(Task)/","properties":{"hasDueDate":true,)" + date + "}}", 4000LL},
        {R"({"type":"/Type(Reminder)/"})", 0LL},
        {R"({"type":"/Type(Appointment)/","properties":{)" + date + "}}", 4000LL},
        {R"({"type":"/Type(DependentReminder)/","properties":{)" + date + "}}", 4000LL},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(block_t(parse(c.item)).due(), c.due);
    }
    block_t const alarm(parse(R"({"type":"/Type(Reminder)/","properties":{"nextFireTime":{"uuid":"/UUID(n)/",)"
                              R"("properties":{"date":"/Date(7000)/"}}}})"));
    EXPECT_EQ(alarm.nextFireTime().value(), 7000);
    EXPECT_EQ(block_t(parse(R"({"type":"/Type(Reminder)/"})")).nextFireTime().value(), 0);
}

TEST_F(BlockTest, NotebookList) {
    block_t b(storedNote());
    // A lone value is wrapped into a list of one, so readers find an array whether one notebook or
    // several were set. Null removes the property altogether instead of storing an empty list.
    b.workbooks(json_t("nb1"));
    EXPECT_EQ(text(b.workbooks()), R"(["nb1"])");
    b.workbooks(parse(R"(["a","b"])"));
    EXPECT_EQ(text(b.workbooks()), R"(["a","b"])");
    b.workbooks(json_t(json::Null));
    EXPECT_FALSE(b.props().exists("workbooks"));
    EXPECT_EQ(b.str(), text(storedNote())) << "the property is gone from the text form";
}

TEST_F(BlockTest, NameAndThemeCaches) {
    block_t b(parse(R"({"name":"old","properties":{"theme":"blue"}})"));
    EXPECT_EQ(b.name(), "old");
    b.name("new");
    EXPECT_EQ(b.name(), "new");
    EXPECT_EQ(b.json()["name"].asString(), "new");

    EXPECT_EQ(b.theme(), "blue");
    // Writing through prop() bypasses the theme cache that the read above filled. Code that
    // changes the theme has to use theme(), which updates the cache and the JSON together.
    b.prop("theme") = "red";
    EXPECT_EQ(b.theme(), "blue") << "a cached theme does not follow a change made around it";
    b.theme("green");
    EXPECT_EQ(b.theme(), "green");
    EXPECT_EQ(b.prop("theme").asString(), "green");
    b.eraseProp("theme");
    EXPECT_FALSE(b.props().exists("theme"));

    env.db.stored[cItem] = storedNote();
    block_t hinted(uuid_t(cItem, 0, false, "Hint"), override::local);
    // The setter must replace the hinted name too, otherwise name() would go on answering "Hint"
    // after a rename.
    hinted.name("Renamed");
    EXPECT_EQ(hinted.name(), "Renamed");
}

// --- attachments and sub-items

class BlockAttachments : public BlockTest {
protected:
    // The key tells two versions of the same attachment apart: tests replace an element under an
    // unchanged identifier and then read the key to see which version is there.
    json_t attachment(std::string const& id, std::string const& key) {
        return parse(R"({"uuid":")" + wrapped(id) + R"(","type":"/Type(Photo)/","properties":{"isAttachment":true,"key":")" +
                     key + R"("}})");
    }
    block_t withTwo() {
        block_t b(storedNote());
        json_t list(json::EmptyArray);
        list.push_back(attachment(cAtt1, "k1"));
        list.push_back(attachment(cAtt2, "k2"));
        b.setAttachments(list);
        return b;
    }
};

TEST_F(BlockAttachments, ListIsCachedUntilReplaced) {
    block_t b = withTwo();
    auto const first = b.getAttachments();
    auto const second = b.getAttachments();
    ASSERT_EQ(first.size(), 2u);
    // Comparing addresses shows that both calls hand out the same block and not equal copies, so a
    // change made through one list is seen through the other.
    EXPECT_EQ(first[0].get(), second[0].get());
    EXPECT_EQ(first[1]->uuid().value(), cAtt2);

    json_t one(json::EmptyArray);
    one.push_back(attachment(cAtt2, "k"));
    b.setAttachments(one);
    auto const third = b.getAttachments();
    ASSERT_EQ(third.size(), 1u);
    // first still holds the old blocks, so their addresses cannot be reused and a different
    // pointer proves that the cache was rebuilt. first[1] is compared because it has the same
    // identifier as the new element.
    EXPECT_NE(third[0].get(), first[1].get());
    EXPECT_EQ(b.findAttachment(uuid_t(wrapped(cAtt2))).uuid().value(), cAtt2);
    EXPECT_TRUE(b.findAttachment(uuid_t(wrapped(cAtt1))).isNull());
    EXPECT_EQ(block_t(storedNote()).getAttachmentCount(), 0u);
}

TEST_F(BlockAttachments, ErasingRemovesTheFirstMatchAndLeavesNoHole) {
    block_t b = withTwo();
    json_t list = b.prop("attachments");
    // The list is now cAtt1, cAtt2, cAtt1. The first erasure must leave cAtt2, cAtt1, the second
    // takes the remaining duplicate, and the third finds nothing and returns false.
    list.push_back(attachment(cAtt1, "again"));
    b.setAttachments(list);
    ASSERT_EQ(b.getAttachmentCount(), 3u);

    EXPECT_TRUE(b.eraseAttachment(uuid_t(wrapped(cAtt1))));
    EXPECT_EQ(b.getAttachmentCount(), 2u);
    // The size of the JSON array is checked beside the count, because an element that was merely
    // blanked would leave a size of 3 while the list of blocks looked right.
    EXPECT_EQ(b.prop("attachments").size(), 2u);
    EXPECT_EQ(b.getAttachments()[0]->uuid().value(), cAtt2);
    EXPECT_TRUE(b.eraseAttachment(uuid_t(wrapped(cAtt1))));
    EXPECT_EQ(b.getAttachmentCount(), 1u);
    EXPECT_FALSE(b.eraseAttachment(uuid_t(wrapped(cAtt1))));
    EXPECT_FALSE(block_t(storedNote()).eraseAttachment(uuid_t(wrapped(cAtt1))));
    // Elements without an identifier never match, not even the empty one.
    block_t anonymous(storedNote());
    anonymous.setAttachments(parse(R"([{"name":"a"},{"uuid":"","name":"b"}])"));
    EXPECT_FALSE(anonymous.eraseAttachment(uuid_t()));
    EXPECT_FALSE(anonymous.eraseAttachment(uuid_t("")));

    // The erased attachment is linked no more, and no "*" link is made.
    b.recordChildItems();
    EXPECT_EQ(env.db.linkKeys(), (std::vector<std::string>{cAtt2, cAtt2 + "*"}));
}

TEST_F(BlockAttachments, UpdatingReplacesInPlaceOrAppends) {
    block_t b = withTwo();
    // An existing identifier is replaced at its old position, so index 0 holds the changed version
    // and index 1 is untouched. An unknown identifier goes to the end, as index 2 shows below.
    EXPECT_TRUE(b.updateAttachment(block_t(attachment(cAtt1, "changed"))));
    auto list = b.getAttachments();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->prop("key").asString(), "changed");
    EXPECT_EQ(list[1]->uuid().value(), cAtt2);

    std::string const third = "a3a3a3a3-0000-4000-8000-000000000003";
    EXPECT_TRUE(b.updateAttachment(block_t(attachment(third, "k3"))));
    list = b.getAttachments();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->uuid().value(), third);

    // An attachment without a usable identifier is refused. The text is compared before and after
    // to show that a refusal changes nothing and does not append the element either.
    std::string const before = b.str();
    EXPECT_FALSE(b.updateAttachment(block_t(parse(R"({"uuid":"short","name":"x"})"))));
    EXPECT_EQ(b.str(), before);

    // The first attachment of an item makes a list, not a lone object.
    block_t first(storedNote());
    EXPECT_TRUE(first.updateAttachment(block_t(attachment(cAtt1, "k1"))));
    EXPECT_TRUE(first.prop("attachments").isArray()) << first.str();
    EXPECT_EQ(first.getAttachmentCount(), 1u);
}

TEST_F(BlockAttachments, FileAddressAndCachePath) {
    zuzedozav::services::setFileStorageBase("http://files.example/");
    zuzedozav::services::setLocalname([](std::string const& url) { return boost::filesystem::path("/cache") / url.substr(7); });
    struct case_t {
        std::string item;
        std::string url;
    };
    // An attachment's address is built from the storage base and its key. Without isAttachment, a
    // File or Photo uses its own url, while a Note with a url has no file.
    std::vector<case_t> const cases = {
        {R"({"properties":{"isAttachment":true,"key":"u1/photo.jpg"}})", "http://files.example/u1/photo.jpg"},
        {R"({"properties":{"isAttachment":true}})", ""},
        {R"({"type":"/Type(File)/","properties":{"url":"http://x/f.pdf"}})", "http://x/f.pdf"},
        {R"({"type":"/Type(Photo)/","properties":{"url":"http://x/p.png"}})", "http://x/p.png"},
        {R"({"type":"/Type(Note)/","properties":{"url":"http://x/n"}})", ""},
        // Keys that would leave the storage or end the path are refused.
        {R"({"properties":{"isAttachment":true,"key":"../other/secret"}})", ""},
        {R"({"properties":{"isAttachment":true,"key":"a/b?sig=1"}})", ""},
        {R"({"properties":{"isAttachment":true,"key":"a/b#frag"}})", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item);
        block_t const b(parse(c.item));
        EXPECT_EQ(b.attachedFile(), c.url);
        boost::filesystem::path const cached =
            c.url.empty() ? boost::filesystem::path() : boost::filesystem::path("/cache") / c.url.substr(7);
        EXPECT_EQ(b.attachedFileCached(), cached);
    }
    // The destructor of block_env_t does not touch these two services, so the test clears them
    // itself. Left set, they would reach whatever test runs next in the same process.
    zuzedozav::services::setLocalname(nullptr);
    zuzedozav::services::setFileStorageBase("");
    EXPECT_EQ(block_t(parse(cases[0].item)).attachedFile(), "") << "no storage base, no address";
}

TEST_F(BlockAttachments, StorageKeysAreEncodedAsPythonQuotesThem) {
    zuzedozav::services::setFileStorageBase("http://files.example/");
    std::vector<std::string> const keys = {"plain/name.jpg", "with space/and+plus.png", "percent%41.txt",
                                           "colon:semi;comma,amp&eq=.bin", "tilde~under_score-dash.x",
                                           "\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.jpg", "quote\"back\\slash'"};
    std::string input;
    // The keys go to Python one per line, so no key may contain a newline. The script drops the
    // empty piece after the last newline and prints one line per key.
    for (auto const& k : keys) input += k + "\n";
    auto const r = testsupport::run_python(
        "import sys, urllib.parse\n"
        "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n')[:-1]:\n"
        "    print(urllib.parse.quote(line, safe='/'))\n",
        {}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream expected(r.out);
    // The output is read back in the order the keys were sent, one line each. For example, "with
    // space/and+plus.png" must become "with%20space/and%2Bplus.png", and "percent%41.txt" becomes
    // "percent%2541.txt": a percent sign in a key is encoded and not taken for an existing escape.
    for (auto const& k : keys) {
        SCOPED_TRACE(k);
        std::string want;
        std::getline(expected, want);
        json_t item = parse(R"({"properties":{"isAttachment":true}})");
        // The key is assigned as a value and not spliced into the JSON text, because the last one
        // contains a quote and a backslash that would need escaping there.
        item["properties"]["key"] = k;
        EXPECT_EQ(block_t(item).attachedFile(), "http://files.example/" + want);
    }
    zuzedozav::services::setFileStorageBase("");
}

TEST_F(BlockAttachments, SubItemsChangeTheParentOnlyThroughTheirSetters) {
    block_t b(parse(R"({"type":"/Type(Appointment)/","properties":{"date":{"uuid":"/UUID(d)/","properties":{"date":"/Date(10)/"}}}})"));
    // date shares its JSON with the block cached inside b. The edit below therefore shows through
    // b.dateObj() at once, but the parent's own JSON keeps 10 until the setter writes the sub-item
    // back, and only then does due() give 20.
    block_t date = b.dateObj();
    date.prop("date") = "/Date(20)/";
    EXPECT_EQ(b.prop("date")["properties"]["date"].asString(), "/Date(10)/");
    EXPECT_EQ(b.dateObj().prop("date").asString(), "/Date(20)/") << "the cached block is the one handed out";
    b.dateObj(date);
    EXPECT_EQ(b.prop("date")["properties"]["date"].asString(), "/Date(20)/");
    EXPECT_EQ(b.due(), 20LL);

    EXPECT_TRUE(b.toDateObj().isNull());
    // A null block is stored as an explicit null; the property is not removed, unlike the notebook
    // list, which Null erases.
    b.frequencyObj(block_t(json_t(json::Null)));
    EXPECT_EQ(b.prop("frequency").type(), json::detail::type::null);
    b.nextFireTimeObj(block_t(parse(R"({"properties":{"date":"/Date(5)/"}})")));
    EXPECT_EQ(b.nextFireTime().value(), 5);
    b.lastFireTimeObj(b.nextFireTimeObj());
    EXPECT_EQ(b.lastFireTimeObj().prop("date").asString(), "/Date(5)/");
}

// --- change tracking and storage

class BlockTracking : public BlockTest {
protected:
    // The note is put straight into the fake's map, so no write is recorded and the tests can
    // count the block's own writes from zero.
    void SetUp() override { env.db.stored[cItem] = storedNote(); }
    // Tracking starts after loading, so the stored note is what later edits are compared with. The
    // handle that the caller receives keeps the tracking alive until it is released.
    block_t load() {
        block_t b(uuid_t(cItem), override::local);
        b.startTracking();
        return b;
    }
};

TEST_F(BlockTracking, UnchangedBlockRecordsNothing) {
    {
        block_t b = load();
        b.prop("text");  // a read marks it dirty, but nothing differs
    }
    EXPECT_TRUE(env.queued.empty());
    EXPECT_TRUE(env.db.writes().empty());
    EXPECT_EQ(env.dataChangedCount, 0);
    // The old modification date shows that nothing was stamped. A stamp on a mere read would make
    // an untouched item look newer.
    EXPECT_EQ(env.db.stored[cItem]["modified"].asString(), "/Date(900)/");
}

TEST_F(BlockTracking, ErasedNewItemRecordsNothing) {
    {
        block_t b(type::note, true);
        b.name("Draft");
        // The item was never stored or queued, so its create and its erasure cancel out. Recording
        // either would tell the service about an item it has no use for.
        b.eraseItem();
    }
    EXPECT_TRUE(env.queued.empty());
    EXPECT_TRUE(env.db.writes().empty());
    EXPECT_EQ(env.dataChangedCount, 0);
}

TEST_F(BlockTracking, ErasingAStoredItem) {
    // The newest stored time is put a day ahead (86400000 ms) to show that it plays no part in an
    // erasure: the record below holds the delete and nothing else.
    env.db.lastModified = nowMs() + 86400000;
    {
        block_t b = load();
        b.eraseItem();
    }
    EXPECT_EQ(env.queued, std::vector<std::string>{R"([["delete",")" + wrapped(cItem) + R"("]])"});
    EXPECT_EQ(env.db.writes(), std::vector<dbcall_t>{(dbcall_t{"erase", cItem, 1})});
    EXPECT_EQ(env.dataChangedCount, 1);
}

TEST_F(BlockTracking, NewNamedItemSendsCreateNameProperty) {
    std::string id;
    {
        block_t b(type::note, true);
        // str() gives the wrapped form that the queued record contains. The database double is
        // keyed by the bare form, which is why value() is taken from it further down.
        id = b.uuid().str();
        b.name("Groceries");
        b.prop("text") = "milk";
    }
    ASSERT_EQ(env.queued.size(), 1u);
    // The order matters to whoever replays the record: the create comes first, then the name, then
    // the properties. The stamped dates are stored locally but do not appear in it.
    EXPECT_EQ(env.queued[0], R"([["create","Note",")" + id + R"("],["set",")" + id + R"(","name","Groceries"],)"
                             R"(["set",")" + id + R"(","text","milk"]])");
    std::string const bare = uuid_t(id).value();
    EXPECT_EQ(env.db.writes(), std::vector<dbcall_t>{(dbcall_t{"addOrUpdate", bare, 0})});
    EXPECT_EQ(env.dataChangedCount, 1);
    EXPECT_EQ(env.db.stored[bare]["properties"]["text"].asString(), "milk");

    // Unnamed and untouched: the create alone, and it is still stored.
    {
        block_t b(type::note, true);
        id = b.uuid().str();
    }
    ASSERT_EQ(env.queued.size(), 2u);
    EXPECT_EQ(env.queued[1], R"([["create","Note",")" + id + R"("]])");
    EXPECT_EQ(env.db.writes().size(), 2u);
}

TEST_F(BlockTracking, StampFollowsTheNewestStoredItemButNeverThePast) {
    // A day ahead of the clock, so the clock cannot catch up during the test. The expected stamp
    // is then exact: the newest stored time plus 1, which keeps the edited item the newest one.
    long long const future = nowMs() + 86400000;
    env.db.lastModified = future;
    std::string id;
    {
        block_t b(type::note, true);
        b.name("n");
        id = b.uuid().value();
    }
    json_t const& stored = env.db.stored[id];
    EXPECT_EQ(stored["modified"].asString(), date_t(future + 1).str());
    EXPECT_EQ(stored["created"].asString(), date_t(future + 1).str()) << "an item without a creation date gets one";

    // An empty database: the clock, not 1970.
    env.db.lastModified = 0;
    // The stamp now comes from the clock, so its exact value is unknown. Taking the time on both
    // sides of the edit gives the bounds it must lie within.
    long long const before = nowMs();
    {
        block_t b = load();
        b.prop("text") = "bread";
    }
    long long const after = nowMs();
    long long const stamped = date_t(env.db.stored[cItem]["modified"].asString().native()).value();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    EXPECT_EQ(env.db.stored[cItem]["created"].asString(), "/Date(500)/") << "a creation date is kept";
}

TEST_F(BlockTracking, CancelledOrUntrackedChangesRecordNothing) {
    {
        block_t b = load();
        b.prop("text") = "bread";
        b.cancelTracking();
        EXPECT_FALSE(b.isTracking());
    }
    {
        // Loading alone does not start tracking. The edit changes this block's JSON and is dropped
        // with it.
        block_t b(uuid_t(cItem), override::local);
        b.prop("text") = "bread";
    }
    EXPECT_TRUE(env.queued.empty());
    EXPECT_TRUE(env.db.writes().empty());
}

TEST_F(BlockTracking, DupeAndTrackRecordsAnEditNotACreate) {
    block_t source(type::note);
    source.name("n");
    {
        // The copy's starting point already includes the name "n", so only the text set afterwards
        // is recorded. It keeps the identifier of source, and the record names that item.
        auto copy = source.dupeAndTrack();
        EXPECT_TRUE(copy->isTracking());
        EXPECT_FALSE(copy->isNew());
        copy->prop("text") = "x";
    }
    ASSERT_EQ(env.queued.size(), 1u);
    EXPECT_EQ(env.queued[0], R"([["set",")" + source.uuid().str() + R"(","text","x"]])");
    EXPECT_FALSE(source.props().exists("text")) << "the copy has its own JSON";
}

TEST_F(BlockTracking, WriteChangesStoresOnlyWhatNeedsIt) {
    // An unchanged block is skipped with override::server but stored with override::local, so the
    // mode decides as well as the dirty flag.
    block_t clean(storedNote());
    clean.writeChanges(override::server);
    EXPECT_TRUE(env.db.writes().empty());
    clean.writeChanges(override::local);
    EXPECT_EQ(env.db.writes(), std::vector<dbcall_t>{(dbcall_t{"addOrUpdate", cItem, 1})});

    block_t erased(storedNote());
    erased.eraseItem();
    erased.writeChanges(override::local);
    EXPECT_EQ(env.db.writes().back(), (dbcall_t{"erase", cItem, 1}));

    block_t dirty(storedNote());
    dirty.prop("text") = "x";
    dirty.writeChanges(override::server);
    EXPECT_EQ(env.db.writes().back(), (dbcall_t{"addOrUpdate", cItem, 0}));
    EXPECT_FALSE(dirty.isDirty());
    // The successful write above cleared the flag, so this call adds nothing. The count of 3 is
    // made up of the clean block's local write, the erasure and the one dirty write.
    dirty.writeChanges(override::server);
    EXPECT_EQ(env.db.writes().size(), 3u);
}

TEST_F(BlockTracking, ParentLinksOfSubItemsAndAttachments) {
    json_t item = parse(R"({"uuid":")" + wrapped(cItem) + R"(","properties":{)"
                        R"("date":{"uuid":")" + wrapped(cSub) + R"("},)"
                        R"("entries":[{"uuid":"/UUID(e1)/"},{"name":"no id"},"text",{"uuid":"short"}],)"
                        R"("nested":{"inner":{"uuid":"/UUID(deep)/"}},)"
                        R"("attachments":[{"uuid":")" + wrapped(cAtt1) + R"("},{"name":"anonymous"}]}})");
    // NoValue cannot be written in JSON text, so it is pushed afterwards. Like the nameless
    // object, the plain text and the element with the identifier "short", it must be passed over
    // without a link.
    item["properties"]["entries"].push_back(json_t(json::NoValue));
    block_t(item).recordChildItems();
    // "attachments" is an array property too: its elements are linked as
    // sub-items first, then once more as attachments.
    EXPECT_EQ(env.db.linkKeys(), (std::vector<std::string>{cAtt1, cSub, "e1", cAtt1 + "*"}));
    for (auto const& c : env.db.calls) {
        if (c.op == "setparent") {
            EXPECT_EQ(c.parent, cItem) << c;
        }
    }

    env.db.calls.clear();
    item.erase("uuid");
    block_t(item).recordChildItems();
    EXPECT_TRUE(env.db.calls.empty()) << "an item without identifier links nothing";
}

TEST_F(BlockTracking, ChildItemsAreReplacedWhereTheyStand) {
    block_t parent(parse(R"({"uuid":")" + wrapped(cItem) + R"(","properties":{"a":1,)"
                         R"("entries":[{"uuid":"/UUID(e1)/","name":"one"},{"uuid":"/UUID(e2)/","name":"two"},)"
                         R"({"uuid":"/UUID(e3)/","name":"three"}],)"
                         R"("attachments":[{"uuid":")" + wrapped(cAtt1) + R"(","properties":{"isAttachment":true,"key":"k"}}]}})"));
    EXPECT_TRUE(parent.updateChildItem(block_t(parse(R"({"uuid":"/UUID(e2)/","name":"TWO"})"))));
    EXPECT_EQ(text(parent.prop("entries")),
              R"([{"name":"one","uuid":"/UUID(e1)/"},{"name":"TWO","uuid":"/UUID(e2)/"},{"name":"three","uuid":"/UUID(e3)/"}])");

    // Reading the attachments before the replacement gives the block a chance to cache them, so a
    // list that was not refreshed would still show the key "k" below.
    ASSERT_EQ(parent.getAttachmentCount(), 1u);
    EXPECT_TRUE(parent.updateChildItem(
        block_t(parse(R"({"uuid":")" + wrapped(cAtt1) + R"(","properties":{"isAttachment":true,"key":"new"}})"))));
    EXPECT_EQ(parent.getAttachments()[0]->prop("key").asString(), "new");

    block_t clean(parent.json());
    std::string const before = clean.str();
    EXPECT_FALSE(clean.updateChildItem(block_t(parse(R"({"uuid":"/UUID(zz)/","name":"x"})"))));
    EXPECT_EQ(clean.str(), before);
    // A search that finds nothing still reaches the properties and sets the flag. The flag alone
    // is thus no proof of a change; the return value tells whether something was replaced.
    EXPECT_TRUE(clean.isDirty());
}

TEST_F(BlockTracking, ChildWithoutIdentifierReplacesNothing) {
    // Neither the place, the entry nor the child has an identifier. Treating two missing
    // identifiers as equal would overwrite the first anonymous sub-item found.
    block_t parent(parse(R"({"uuid":")" + wrapped(cItem) + R"(","properties":{"place":{"name":"home"},)"
                         R"("entries":[{"name":"loose"}]}})"));
    std::string const before = parent.str();
    EXPECT_FALSE(parent.updateChildItem(block_t(parse(R"({"name":"intruder"})"))));
    EXPECT_EQ(parent.str(), before);
}

TEST_F(BlockTracking, OneEditOneChangeHoweverTheBlockIsCopied) {
    std::string const id = wrapped(cItem);
    std::string const expected = R"([["set",")" + id + R"(","text","bread"]])";
    // The copy dies first, the original last.
    {
        block_t b = load();
        {
            // The copy joins the tracking of the original instead of starting its own. Otherwise
            // each handle would record on release and one edit would be queued twice.
            block_t copy(b);
            EXPECT_TRUE(copy.isTracking());
            copy.prop("text") = "bread";
        }
        EXPECT_TRUE(env.queued.empty()) << "another tracked handle still lives";
    }
    EXPECT_EQ(env.queued, std::vector<std::string>{expected});
    EXPECT_EQ(env.db.writes().size(), 1u);

    // The original dies first; edits made through the copy afterwards count.
    env.queued.clear();
    // The first half left "bread" in the database. Without the reset, setting "bread" again would
    // be no difference and nothing would be queued.
    env.db.stored[cItem] = storedNote();
    {
        // The handle returned by load() is gone after this statement, so the heap copy is the one
        // left. The nested copy below comes and goes as an argument passed by value would, and
        // must not end the tracking.
        auto copy = std::make_unique<block_t>(load());
        { block_t passedByValue(*copy); }
        copy->prop("text") = "bread";
    }
    EXPECT_EQ(env.queued, std::vector<std::string>{expected});

    // An erasure through a copy that goes first is what the last records.
    env.queued.clear();
    env.db.stored[cItem] = storedNote();
    {
        block_t b = load();
        {
            block_t copy = b;
            // The erasure has to outlive the handle it was made through, because recording waits
            // for b, which never called eraseItem() itself.
            copy.eraseItem();
        }
    }
    EXPECT_EQ(env.queued, std::vector<std::string>{R"([["delete",")" + id + R"("]])"});
    EXPECT_EQ(env.db.writes().back(), (dbcall_t{"erase", cItem, 1}));
}

TEST_F(BlockTracking, CopiesEditsOutliveTheOriginalStoppingTracking) {
    std::string const id = wrapped(cItem);
    std::string const bread = R"([["set",")" + id + R"(","text","bread"]])";
    std::string const erased = R"([["delete",")" + id + R"("]])";
    struct case_t {
        char const* what;
        bool erase;  // the copy erases instead of editing
        // Each of these ends the original's part in the shared tracking by a different route:
        // cancelling, starting anew, or being assigned another block.
        std::function<void(block_t&)> stop;
        // What the original's own later edit gives when it is released.
        std::vector<std::string> after;
    };
    std::vector<case_t> const cases = {
        {"cancelTracking", false, [](block_t& b) { b.cancelTracking(); }, {}},
        {"cancelTracking after an erasure", true, [](block_t& b) { b.cancelTracking(); }, {}},
        {"startTracking", false, [](block_t& b) { b.startTracking(); },
         {R"([["set",")" + id + R"(","text","later"]])"}},
        {"assignment", false, [this](block_t& b) { b = block_t(storedNote()); }, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        env.db.stored[cItem] = storedNote();
        env.queued.clear();
        env.db.calls.clear();
        {
            block_t b = load();
            {
                block_t copy(b);
                if (c.erase) copy.eraseItem();
                else copy.prop("text") = "bread";
            }
            EXPECT_TRUE(env.queued.empty()) << "the original may still record it";
            // The copy is gone and its edit is still waiting, with the original as the last
            // handle. Stopping has to record that edit at this point, since no later release would
            // do it.
            c.stop(b);
            EXPECT_EQ(env.queued, std::vector<std::string>{c.erase ? erased : bread});
            if (c.erase) {
                EXPECT_EQ(env.db.writes(), std::vector<dbcall_t>{(dbcall_t{"erase", cItem, 1})});
            } else {
                EXPECT_EQ(env.db.stored[cItem]["properties"]["text"].asString(), "bread");
            }
            // Cleared so that the final check sees the later edit alone. After startTracking that
            // edit is compared with "bread" and gives one record; after cancelling or assigning,
            // the block is untracked and gives none.
            env.queued.clear();
            if (!c.erase) b.prop("text") = "later";
        }
        EXPECT_EQ(env.queued, c.after) << "the original's own tracking rules";
    }
}

TEST_F(BlockTracking, FailuresAfterTheDiffAreLoggedAndTheChangeIsQueued) {
    struct case_t {
        char const* what;
        bool* flag;
        bool erase;
        bool stored;       // the edit reached the database
        int signals;       // dataChanged calls
        char const* line;  // the one logged line holds this
    };
    // A store that fails or is refused raises no dataChanged, hence 0 signals. When the slot
    // itself throws the count is still 1, because the double counts before it throws. An
    // unreadable newest time does not stop the store.
    std::vector<case_t> const cases = {
        {"newest time unreadable", &env.db.failLastModified, false, true, 1,
         "newest modification time not read (database is locked): item " /* id */},
        {"store throws", &env.db.failStore, false, false, 0,
         " not stored in the local database (disk full); its change is queued"},
        {"store refused", &env.db.refuseStore, false, false, 0, " not stored in the local database"},
        {"erasure refused", &env.db.refuseStore, true, false, 0, " not erased from the local database"},
        {"dataChanged slot throws", &env.failSignal, false, true, 1, "dataChanged after storing item "},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases may have stored "bread", and then the same edit would be no difference.
        // Each case needs the original note to start from.
        env.db.stored[cItem] = storedNote();
        env.logLines.clear();
        env.queued.clear();
        env.dataChangedCount = 0;
        *c.flag = true;
        long long const before = nowMs();
        // The storing and queuing happen when b is released at the end of this block, inside the
        // macro. The failure flag must stay set until then, so it is cleared only after the
        // statement.
        EXPECT_NO_THROW({
            block_t b = load();
            if (c.erase) b.eraseItem();
            else b.prop("text") = "bread";
        });
        long long const after = nowMs();
        *c.flag = false;
        EXPECT_EQ(env.queued.size(), 1u) << "the edit still reaches the service";
        EXPECT_EQ(env.dataChangedCount, c.signals);
        ASSERT_EQ(env.logLines.size(), 1u);
        EXPECT_NE(env.logLines[0].find(c.line), std::string::npos) << env.logLines[0];
        EXPECT_EQ(env.logLines[0].find("not recorded"), std::string::npos) << env.logLines[0];
        bool const present = env.db.stored.count(cItem) > 0;
        EXPECT_TRUE(present);
        // Reading a missing entry with operator[] would insert a Null one, and the checks below
        // would then report misleading values.
        if (!present) continue;
        json_t const& stored = env.db.stored[cItem];
        EXPECT_EQ(stored["properties"]["text"].asString(), c.stored ? "bread" : "milk");
        if (c.flag == &env.db.failLastModified) {
            // The clock's time stands in for the newest stored one.
            long long const stamped = date_t(stored["modified"].asString().native()).value();
            EXPECT_GE(stamped, before);
            EXPECT_LE(stamped, after);
        }
    }
}

// The store and the record are written in one transaction of the database;
// when that cannot commit, the record goes alone.
TEST_F(BlockTracking, TheStoreAndItsRecordCommitTogether) {
    {
        block_t b = load();
        b.prop("text") = "bread";
    }
    EXPECT_EQ(env.queuedInside, std::vector<bool>{true});
    EXPECT_EQ(env.db.stored[cItem]["properties"]["text"].asString(), "bread");
    EXPECT_EQ(env.dataChangedCount, 1);

    env.db.failCommit = true;
    {
        block_t b = load();
        b.prop("text") = "butter";
    }
    // The first entry belongs to the successful edit. The second was handed over inside the
    // transaction that then failed to commit, and the third is the same record handed over again
    // outside it.
    EXPECT_EQ(env.queuedInside, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(env.queued.size(), 3u);
    EXPECT_EQ(env.queued[2], env.queued[1]);
    // The failed commit put the stored items back, so the text is that of the first edit, and no
    // second dataChanged is raised for an item that was not stored.
    EXPECT_EQ(env.db.stored[cItem]["properties"]["text"].asString(), "bread");
    EXPECT_EQ(env.dataChangedCount, 1);
    ASSERT_EQ(env.logLines.size(), 1u);
    EXPECT_NE(env.logLines[0].find("item " + cItem + " and its change not stored together (commit failed)"),
              std::string::npos)
        << env.logLines[0];
}

TEST_F(BlockTracking, ARefusedStoreLeavesTheBlockDirty) {
    // This block is untracked, so writeChanges() is the only route to the database here and
    // nothing is queued on release.
    block_t b(storedNote());
    b.prop("text") = "bread";
    env.db.refuseStore = true;
    b.writeChanges(override::server);
    // The flag is what makes a later writeChanges(override::server) try again. Clearing it after a
    // refusal would lose the edit without a trace.
    EXPECT_TRUE(b.isDirty());
    ASSERT_EQ(env.logLines.size(), 1u);
    EXPECT_NE(env.logLines[0].find("item " + cItem + " not stored in the local database"), std::string::npos)
        << env.logLines[0];
    env.db.refuseStore = false;
    env.db.failStore = true;
    // Called directly, writeChanges() passes the database's exception on to the caller. The
    // release of a tracked block differs: it logs the failure and queues the change.
    EXPECT_THROW(b.writeChanges(override::server), std::runtime_error);
    EXPECT_TRUE(b.isDirty()) << "what the database throws leaves the block dirty";
    env.db.failStore = false;
    // With both failure switches off, the same call now stores the edit that was kept through two
    // failed attempts, and only this success clears the flag.
    b.writeChanges(override::server);
    EXPECT_FALSE(b.isDirty());
    EXPECT_EQ(env.db.stored[cItem]["properties"]["text"].asString(), "bread");
}

}  // namespace
