/*
 * Checks the summary of an item in both directions: written to and read from a short JSON form,
 * and built from a full item given as JSON or as a block. Reading is expected to fall back to
 * default values on bad input, so the tests feed it wrong types as well as good data. Much of the
 * checking compares exact JSON text, which makes key order, tag order and number format part of
 * what is fixed here. A due date is optional throughout, and a due date of 0 is kept apart from
 * having none.
 */
#include "zuzedozav/quickinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_fakes.h"
#include "json_fixtures.h"
#include "zuzedozav/block.h"

namespace {

using zuzedozav::quickinfo_t;
using zuzedozavtest::parse;
using zuzedozavtest::text;

// Compared as text, so the alphabetical order of the keys and the lack of spaces matter. There is
// no "due" key because a default summary has no due date.
const std::string cDefault = R"({"cmp":false,"cr":0,"fl":false,"mo":0,"t":"","ta":[],"ty":0,"u":""})";

TEST(QuickinfoShortForm, DefaultSummaryWritesEveryMemberButDue) {
    EXPECT_EQ(text(quickinfo_t().toQuick()), cDefault);
}

TEST(QuickinfoShortForm, UnreadableInputGivesTheDefault) {
    // The last input has the right keys with unusable values: nulls, a fraction as text, and words
    // where numbers belong. Each one falls back on its own, and the text "0" reads as false.
    for (std::string input : {"{}", "null", R"("text")", "[1,2]", "17",
                              R"({"u":null,"cr":"1.5","ty":"x","due":null,"ta":null,"cmp":"0"})"}) {
        SCOPED_TRACE(input);
        quickinfo_t s = quickinfo_t::fromQuick(parse(input));
        EXPECT_TRUE(s == quickinfo_t());
        EXPECT_EQ(text(s.toQuick()), cDefault);
    }
}

TEST(QuickinfoShortForm, WrittenSummariesReadBackEqual) {
    std::vector<quickinfo_t> cases(4);
    cases[0].uuid = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";
    cases[0].title = "Caf\xC3\xA9 \"quoted\"";
    cases[0].created = 1330938300000;
    cases[0].modified = 1330938300001;
    cases[0].dueDate = 0;  // a due date of 0 is still a due date
    // Appears in the expected text below as 1413567307, the same value in decimal.
    cases[0].type = 0x5441534B;
    cases[0].complete = true;
    cases[0].tags = {"b", "a", "\xC3\xA9t\xC3\xA9"};
    cases[1].dueDate = -86400000;  // before 1970
    cases[1].created = -1;
    cases[1].flagged = true;
    // The largest 32-bit unsigned value; a signed 32-bit step on the way would turn it negative.
    cases[2].type = 0xFFFFFFFF;
    // The largest signed 64-bit value. A detour through a double would round it, and the summary
    // would no longer read back equal.
    cases[2].modified = 9223372036854775807;
    cases[3].tags = {""};
    for (auto const& s : cases) {
        velmora::json_t q = s.toQuick();
        SCOPED_TRACE(text(q));
        EXPECT_TRUE(quickinfo_t::fromQuick(q) == s);
        // "due" is written exactly when a due date is set, so the 0 in the first case must still
        // produce the key.
        EXPECT_EQ(!q["due"].isNoValue(), bool(s.dueDate));
    }
    // The literals are split because a raw string does not interpret \x escapes, while the \"
    // inside the raw parts is the JSON escape itself. The tags went in as b, a, été and come out
    // in set order: a, b, été.
    EXPECT_EQ(text(cases[0].toQuick()),
              R"({"cmp":true,"cr":1330938300000,"due":0,"fl":false,"mo":1330938300001,)"
              R"("t":"Caf)" "\xC3\xA9" R"( \"quoted\"","ta":["a","b",")" "\xC3\xA9t\xC3\xA9" R"("],"ty":1413567307,)"
              R"("u":"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d"})");
}

TEST(QuickinfoShortForm, DueMemberAndTagForms) {
    struct case_t {
        std::string quick;
        bool hasDue;
        long long due;
        std::vector<std::string> tags;
    };
    // Presence and value are decided separately. Null, a missing key and an empty array mean no
    // due date; other values here give one, so "125" reads as 125 and "soon" as 0. Tags may be a
    // single text instead of an array, duplicates collapse, and in [1,true] the number becomes "1"
    // while true is dropped.
    const std::vector<case_t> cases = {
        {R"({"due":null})", false, 0, {}},
        {R"({})", false, 0, {}},
        {R"({"due":[]})", false, 0, {}},
        {R"({"due":0})", true, 0, {}},
        {R"({"due":"125"})", true, 125, {}},
        {R"({"due":"soon"})", true, 0, {}},
        {R"({"ta":["b","a","b"]})", false, 0, {"a", "b"}},
        {R"({"ta":"solo"})", false, 0, {"solo"}},
        {R"({"ta":[1,true]})", false, 0, {"1"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.quick);
        quickinfo_t s = quickinfo_t::fromQuick(parse(c.quick));
        // Fatal, because the check below dereferences dueDate and must not run on an empty one.
        ASSERT_EQ(bool(s.dueDate), c.hasDue);
        if (c.hasDue) {
            EXPECT_EQ(*s.dueDate, c.due);
        }
        std::vector<std::string> tags;
        for (auto const& t : s.tags) tags.push_back(t.native());
        EXPECT_EQ(tags, c.tags);
    }
}

TEST(QuickinfoFromFull, DueDateByType) {
    // A fragment to splice into a properties object. The time sits two levels down, in the
    // properties of the date sub-item.
    const std::string date = R"("date":{"type":"/Type(DateTimeObject)/","properties":{"date":"/Date(1700000000000)/"}})";
    struct case_t {
        std::string item;
        bool hasDue;
        long long due;
    };
    // The type decides. Appointments and both kinds of reminder have a due date even when none can
    // be read, and then it is 0. A task has one only if hasDueDate is true. Notes and unknown
    // types have none, even with a date present.
    const std::vector<case_t> cases = {
        {R"({"type":"/Type(Appointment)/","properties":{)" + date + "}}", true, 1700000000000},
        {R"({"type":"/Type(Appointment)/","properties":{}})", true, 0},  // no date sub-item
        {R"({"type":"/Type(Appointment)/"})", true, 0},
        {R"({"type":"/Type(Reminder)/","properties":{)" + date + "}}", true, 1700000000000},
        {R"({"type":"/Type(DependentReminder)/","properties":{"date":{"properties":{"date":"junk"}}}})", true, 0},
        {R"({"type":"/Type(Task)/","properties":{"hasDueDate":true,)" + date + "}}", true, 1700000000000},
        {R"({"type":"/Type(Task)/","properties":{"hasDueDate":false,)" + date + "}}", false, 0},
        {R"({"type":"/Type(Task)/","properties":{)" + date + "}}", false, 0},
        {R"({"type":"/Type(Note)/","properties":{"hasDueDate":true,)" + date + "}}", false, 0},
        {R"({"type":"/Type(Nonsense)/","properties":{)" + date + "}}", false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.item);
        quickinfo_t s = quickinfo_t::fromFull(parse(c.item));
        ASSERT_EQ(bool(s.dueDate), c.hasDue);
        if (c.hasDue) {
            EXPECT_EQ(*s.dueDate, c.due);
        }
    }
}

TEST(QuickinfoFromFull, FieldsOfAFullItem) {
    // Mixes accepted spellings: a lower-case "/uuid(" wrapper, one time wrapped in "/Date()/" and
    // one as bare digits, and the number 1 as a true flag.
    const std::string item =
        R"({"uuid":"/uuid(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/","type":"/Type(Note)/","name":"Hello",)"
        R"("created":"/Date(1330938300000)/","modified":"1330938300500","deleted":false,)"
        R"("properties":{"complete":true,"flagged":1,"tags":["b","a","b"],"text":"<p>x</p>"}})";
    quickinfo_t s = quickinfo_t::fromFull(parse(item));
    EXPECT_EQ(s.uuid, "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d");
    EXPECT_EQ(s.title, "Hello");
    EXPECT_EQ(s.created, 1330938300000);
    EXPECT_EQ(s.modified, 1330938300500);
    EXPECT_FALSE(s.dueDate);
    EXPECT_EQ(s.type, 1313821765u);
    EXPECT_TRUE(s.complete);
    EXPECT_TRUE(s.flagged);
    EXPECT_EQ(text(s.toQuick()["ta"]), R"(["a","b"])");

    // An unreadable date gives 0, a missing type gives 0, and a single text counts as one tag.
    quickinfo_t bare = quickinfo_t::fromFull(parse(R"({"created":"/Date(x)/","properties":{"tags":"solo"}})"));
    EXPECT_TRUE(bare.uuid.empty());
    EXPECT_EQ(bare.created, 0);
    EXPECT_EQ(bare.type, 0u);
    EXPECT_EQ(bare.tags, (std::set<velmora::u8string>{"solo"}));
    EXPECT_TRUE(quickinfo_t::fromFull(parse("null")) == quickinfo_t());
}

TEST(QuickinfoFromFull, BlockGivesTheSummaryOfItsStoredJson) {
    blocktest::block_env_t env;
    const std::string id = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";
    const std::string item = R"({"uuid":"/UUID()" + id + R"()/","type":"/Type(Task)/","name":"Pay rent",)"
                             R"("created":"/Date(1330938300000)/","modified":"/Date(1330938300500)/",)"
                             R"("properties":{"hasDueDate":true,"flagged":true,"tags":["b","a"],)"
                             R"("date":{"type":"/Type(DateTimeObject)/","properties":{"date":"/Date(1700000000000)/"}}}})";
    env.db.stored[id] = parse(item);
    // The summary made from JSON is the yardstick: both blocks below must give exactly the same
    // text.
    const std::string expected = text(quickinfo_t::fromFull(parse(item)).toQuick());

    zuzedozav::block_t const plain(parse(item));
    EXPECT_EQ(text(quickinfo_t::fromFull(plain).toQuick()), expected);
    EXPECT_FALSE(plain.isDirty()) << "summing up an item does not dirty it";

    // Loaded with an alert's identifier the block's name() is the alert
    // text; the summary keeps the stored name.
    zuzedozav::block_t const hinted(zuzedozav::uuid_t(id, 0, false, "Alert text"), zuzedozav::override::local);
    // Fatal, because the title check below proves something only while name() differs from the
    // stored name.
    ASSERT_EQ(hinted.name(), "Alert text");
    quickinfo_t const s = quickinfo_t::fromFull(hinted);
    EXPECT_EQ(s.title, "Pay rent");
    EXPECT_EQ(text(s.toQuick()), expected);

    EXPECT_TRUE(quickinfo_t::fromFull(zuzedozav::block_t(velmora::json_t(velmora::json::EmptyObject))) ==
                quickinfo_t());
}

TEST(QuickinfoFromFull, IdentifierCutToTwoHundredCodePoints) {
    // Two-byte characters: the cut counts code points, not bytes.
    std::string longId;
    // Gives 250 characters in 500 bytes, so a cut at 200 bytes would leave only 100 characters.
    for (int i = 0; i < 250; ++i) longId += "\xC3\xA9";
    struct case_t {
        std::string uuid;
        std::size_t length;
    };
    // The wrapper must come off before counting, or "/UUID(" would use up 6 of the 200 places. 400
    // bytes are exactly 200 characters and stay whole; 398 bytes are 199 and stay below the limit.
    const std::vector<case_t> cases = {
        {"/UUID(" + longId + ")/", 200},
        {longId, 200},
        {longId.substr(0, 400), 200},
        {longId.substr(0, 398), 199},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.uuid.size());
        quickinfo_t s = quickinfo_t::fromFull(parse(R"({"uuid":")" + c.uuid + R"("})"));
        EXPECT_EQ(s.uuid.length(), c.length);
        // length() counts code points while native() holds bytes, hence the factor of 2: 200
        // characters match the first 400 bytes. This also shows that no character was split.
        EXPECT_EQ(s.uuid.native(), longId.substr(0, 2 * c.length));
    }
}

}  // namespace
