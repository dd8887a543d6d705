// Alarms: reading "enabled" and the sub-items, and writing twice over
// sub-items that exist (identifiers and other keys kept) and that do not
// (made once, then kept).
#include <gtest/gtest.h>

#include <sstream>
#include "typedata_fixture.h"
#include "zuzedozav/typedata/alarm.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// The result starts as Null and is filled by stream extraction, so text that cannot be read leaves
// a failed stream behind.
velmora::json_t parse(std::string const& text) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    // Only an EXPECT fits here, because the ASSERT macros return without a value and this function
    // has one to return. After a failure the test therefore goes on with whatever was read.
    EXPECT_FALSE(in.fail()) << text;
    return j;
}

// The cast is to a reference, so an object that is not an alarm throws std::bad_cast instead of
// yielding a null to check. The reference is good only while the object lives.
alarm_t::data_t const& record(object_t const& o) {
    return dynamic_cast<alarm_t::data_t const&>(o->_data());
}
// Changes made through this land in the object's own record; a block sees them once writeblock has
// been called.
alarm_t::data_t& edit(object_t const& o) {
    return dynamic_cast<alarm_t::data_t&>(o->_data());
}

}  // namespace

// An alarm made without a block starts enabled, while the bare record from _newdata() starts
// disabled, so the two starting points must not be taken for one another.
TEST(Alarm, ReadsANewAlarmAndEnabled) {
    object_t const fresh = create(type_t(type::alrm));
    EXPECT_TRUE(record(fresh).enabled);
    EXPECT_EQ(record(fresh).date.value(), 0);
    EXPECT_EQ(record(fresh).frequency, repeat_t());
    EXPECT_TRUE(record(fresh).notes.empty());
    EXPECT_FALSE(dynamic_cast<alarm_t::data_t const&>(*fresh->_newdata()).enabled);

    struct case_t {
        char const* properties;
        bool enabled;
    };
    // A missing key and a null differ: no key means enabled, null means disabled. Numbers count as
    // booleans, so 0 is off and 2 is on.
    for (case_t const& c : std::vector<case_t>{
             {R"({})", true},
             {R"({"enabled": null})", false},
             {R"({"enabled": true})", true},
             {R"({"enabled": false})", false},
             {R"({"enabled": 0})", false},
             {R"({"enabled": 2})", true},
         }) {
        SCOPED_TRACE(c.properties);
        velmora::json_t item(velmora::json::EmptyObject);
        item["properties"] = parse(c.properties);
        // The created object is a temporary, but it lives to the end of the full expression, long
        // enough for the field to be read.
        EXPECT_EQ(record(create(type_t(type::alrm), block_t(item, false))).enabled, c.enabled);
    }

    object_t const full = create(type_t(type::alrm), block_t(parse(R"({"name": "Wake", "properties": {
        "date": {"type": "/Type(DateTimeObject)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000d1)/",
                 "properties": {"date": "/Date(1700000000000)/"}},
        "frequency": {"type": "/Type(Frequency)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000f1)/",
                      "properties": {"repeat": "Weekly", "repeatEvery": 2, "repeatOnMo": true}},
        "notes": "get up"}})"),
                                                             false));
    EXPECT_EQ(record(full).name, velmora::u8string("Wake"));
    EXPECT_EQ(record(full).date.value(), 1700000000000);
    // "Weekly" is capitalised in the input and still gives the weekly frequency; repeatEvery 2
    // becomes the interval and repeatOnMo the Monday.
    EXPECT_EQ(record(full).frequency, repeat_t(repeat::frequency::weekly, 2, repeat::day::monday));
    EXPECT_EQ(record(full).notes, velmora::u8string("get up"));
}

TEST(Alarm, WritingTwiceKeepsTheSubItems) {
    typedatatest::profile_t profile;  // new sub-items need the account's shard
    object_t const alarm = create(type_t(type::alrm), block_t(parse(R"({"properties": {
        "date": {"type": "/Type(DateTimeObject)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000d1)/",
                 "zone": "kept", "properties": {"date": "/Date(5)/", "other": "kept too"}},
        "frequency": {"type": "/Type(Frequency)/", "uuid": "/UUID(ab300000-0000-4000-8000-0000000000f1)/",
                      "extra": 7, "properties": {"repeat": "weekly", "repeatOnMo": true, "stale": "gone"}}}})"),
                                                              false));
    // Both the date and the interval follow from the loop value: 7000 gives an interval of 7, then
    // 9000 gives 9. A value left over from the first round would show in the second.
    for (long long when : {7000LL, 9000LL}) {
        SCOPED_TRACE(when);
        edit(alarm).date = date_t(when);
        edit(alarm).frequency = repeat_t(repeat::frequency::daily, unsigned(when / 1000), 0);
        edit(alarm).notes = velmora::u8string("ring");
        edit(alarm).enabled = false;
        block_t written(velmora::json_t(velmora::json::EmptyObject), false);
        // The write goes onto a duplicate of the block the alarm was read from, so the sub-items
        // are there to be found and updated. In the second round that block is the one written in
        // the first.
        written = alarm->block().dupe();
        alarm->writeblock(written);

        velmora::json_t const& date = written.prop("date");
        EXPECT_EQ(date["uuid"].asString(), velmora::u8string("/UUID(ab300000-0000-4000-8000-0000000000d1)/"));
        EXPECT_EQ(date["zone"].asString(), velmora::u8string("kept"));
        EXPECT_EQ(date["properties"]["other"].asString(), velmora::u8string("kept too"));
        EXPECT_EQ(date["properties"]["date"].asString(), velmora::u8string(date_t(when).str()));

        velmora::json_t const& rule = written.prop("frequency");
        EXPECT_EQ(rule["uuid"].asString(), velmora::u8string("/UUID(ab300000-0000-4000-8000-0000000000f1)/"));
        EXPECT_EQ(rule["extra"].asInteger(), 7);
        // The two sub-items are treated differently inside "properties": the date keeps keys it
        // does not know, such as "other", while those of the frequency are replaced, so "stale"
        // goes. Keys beside "properties", such as "extra", stay in both.
        EXPECT_TRUE(rule["properties"]["stale"].isNoValue());
        EXPECT_EQ(repeat_t(block_t(rule, false)), edit(alarm).frequency);
        EXPECT_EQ(written.prop("notes").asString(), velmora::u8string("ring"));
        // A disabled alarm has to be written as an explicit false. If the key were left out, the
        // next read would take the alarm for enabled.
        EXPECT_TRUE(written.prop("enabled").isBool());
        EXPECT_FALSE(written.prop("enabled").asBool(true));
        // The next round writes over what this one wrote.
        alarm->_init(written, uuid_t());
    }
}

TEST(Alarm, MissingSubItemsAreMadeOnceThenKept) {
    typedatatest::profile_t profile;
    object_t const alarm = create(type_t(type::alrm));
    // One block serves both writes, so the second finds the sub-items that the first one made.
    block_t written(velmora::json_t(velmora::json::EmptyObject), false);
    edit(alarm).date = date_t(1000);
    alarm->writeblock(written);
    // The identifiers are kept as copies, since the second write changes the same block they are
    // compared with.
    velmora::u8string const dateId = written.prop("date")["uuid"].asString();
    velmora::u8string const ruleId = written.prop("frequency")["uuid"].asString();
    EXPECT_TRUE(uuid_t(dateId.native()).isCanonical()) << dateId;
    EXPECT_TRUE(uuid_t(ruleId.native()).isCanonical()) << ruleId;
    EXPECT_EQ(type_t(written.prop("date")["type"].asString().native()).code, type::dtim);
    EXPECT_EQ(type_t(written.prop("frequency")["type"].asString().native()).code, type::freq);

    edit(alarm).date = date_t(2000);
    alarm->writeblock(written);
    EXPECT_EQ(written.prop("date")["uuid"].asString(), dateId);
    EXPECT_EQ(written.prop("frequency")["uuid"].asString(), ruleId);
    // The new value shows that the second write did reach the date sub-item, and that the equal
    // identifiers are not the result of a write that did nothing.
    EXPECT_EQ(date_t::fromSubitem(written.prop("date")).value(), 2000);
}
