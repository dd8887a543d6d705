/*
 * Checks repeat rules, each made of a kind, an interval and a set of weekdays: how they compare,
 * how they are written to and read from JSON sub-items and blocks, and which sentence they show.
 * The rule writes only the properties its kind needs, and reading fills the rest with defaults, so
 * a rule read back can differ in its fields and still compare equal. Creating a sub-item needs a
 * new identifier, so the tests that do so run in a fixture that supplies the shard; updating an
 * existing one keeps its identifier.
 */
#include "zuzedozav/repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_fixtures.h"
#include "zuzedozav/block.h"
#include "zuzedozav/uuid.h"

namespace {

using zuzedozav::repeat_t;
using zuzedozavtest::parse;
using zuzedozavtest::text;
namespace freq = zuzedozav::repeat::frequency;
namespace day = zuzedozav::repeat::day;

// Labels a case in failure messages. The raw numbers are printed, so kinds outside the named ones
// can be shown as well.
std::string describe(repeat_t const& r) {
    return "kind " + std::to_string(r.frequency) + " every " + std::to_string(r.every) + " days " +
           std::to_string(r.daysOfWeek);
}

TEST(RepeatCompare, EffectiveIntervalAndDaySet) {
    struct case_t {
        repeat_t a, b;
        bool equal;
    };
    // Equality looks at what a rule means, not at its raw fields. An interval of 0 counts as 1,
    // weekdays matter only for weekly rules, and "never" ignores both. The two monthly kinds stay
    // different even with equal intervals.
    const std::vector<case_t> cases = {
        {{freq::daily, 0, 0}, {freq::daily, 1, 0}, true},  // 0 and 1 both mean every day
        {{freq::daily, 2, 0}, {freq::daily, 1, 0}, false},
        {{freq::daily, 2, 0}, {freq::daily, 3, 0}, false},
        {{freq::never, 0, 0}, {freq::never, 7, day::monday}, true},  // never ignores interval and days
        {{freq::monthlyDayOfMonth, 2, day::monday}, {freq::monthlyDayOfMonth, 2, day::friday}, true},
        {{freq::daily, 1, day::monday}, {freq::daily, 1, 0}, true},
        {{freq::weekly, 1, day::monday}, {freq::weekly, 1, day::friday}, false},
        {{freq::weekly, 1, day::monday}, {freq::weekly, 0, day::monday}, true},
        {{freq::monthlyDayOfMonth, 1, 0}, {freq::monthlyDayOfWeek, 1, 0}, false},
        {{freq::never, 0, 0}, {freq::daily, 0, 0}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(describe(c.a) + " vs " + describe(c.b));
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        // Checked in both orders, so a comparison that consults only the left-hand rule's kind
        // would show up.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(RepeatWrite, PropertiesByKind) {
    struct case_t {
        repeat_t rule;
        std::string properties;
    };
    // The interval is written only from 2 upwards, and weekday flags only for weekly rules and
    // only for days that are set. Both monthly kinds share the name "Monthly" and are told apart
    // by a flag. "Never" drops its interval, but the unnamed kind 9 is written as "Never" with its
    // interval kept.
    const std::vector<case_t> cases = {
        {{freq::never, 5, day::monday}, R"({"repeat":"Never"})"},
        {{freq::daily, 1, 0}, R"({"repeat":"Daily"})"},
        {{freq::daily, 0, 0}, R"({"repeat":"Daily"})"},
        {{freq::daily, 2, 0}, R"({"repeat":"Daily","repeatEvery":2})"},
        {{freq::weekdays, 3, 0}, R"({"repeat":"Weekdays","repeatEvery":3})"},
        {{freq::weekly, 1, day::monday | day::thursday}, R"({"repeat":"Weekly","repeatOnMo":true,"repeatOnTh":true})"},
        {{freq::weekly, 4, day::all},
         R"({"repeat":"Weekly","repeatEvery":4,"repeatOnFr":true,"repeatOnMo":true,"repeatOnSa":true,)"
         R"("repeatOnSu":true,"repeatOnTh":true,"repeatOnTu":true,"repeatOnWe":true})"},
        {{freq::monthlyDayOfMonth, 1, day::monday}, R"({"repeat":"Monthly","repeatDayOfMonth":true})"},
        {{freq::monthlyDayOfWeek, 6, 0}, R"({"repeat":"Monthly","repeatDayOfWeek":true,"repeatEvery":6})"},
        {{freq::yearly, 1, 0}, R"({"repeat":"Yearly"})"},
        {{static_cast<freq::type_t>(9), 2, 0}, R"({"repeat":"Never","repeatEvery":2})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(describe(c.rule));
        EXPECT_EQ(text(c.rule.frequencyProperties()), c.properties);
    }
}

TEST(RepeatRead, PropertiesFallBackWithoutFailing) {
    struct case_t {
        std::string subitem;
        freq::type_t kind;
        unsigned every;
        unsigned days;
    };
    // Names match in any letter case, and an unknown or missing name gives "never" with interval
    // 0. For other kinds a missing, negative or unreadable interval becomes 1, as does 4294967296,
    // which is one more than 32 unsigned bits can hold. If both monthly flags are set, the day of
    // the week wins. Weekday flags are read only for weekly rules, so "weekdays" with repeatOnMo
    // still has no days.
    const std::vector<case_t> cases = {
        {R"({"properties":{"repeat":"WEEKLY"}})", freq::weekly, 1, 0},
        {R"({"properties":{"repeat":"weekly","repeatOnMo":true,"repeatOnSu":1,"repeatOnTu":false}})", freq::weekly, 1,
         day::monday | day::sunday},
        {R"({"properties":{"repeat":"Never","repeatEvery":5}})", freq::never, 0, 0},
        {R"({"properties":{"repeat":"monthly","repeatDayOfMonth":true,"repeatDayOfWeek":true}})",
         freq::monthlyDayOfWeek, 1, 0},
        {R"({"properties":{"repeat":"Monthly","repeatDayOfWeek":false}})", freq::monthlyDayOfMonth, 1, 0},
        {R"({"properties":{"repeat":"Monthly"}})", freq::monthlyDayOfMonth, 1, 0},
        {R"({"properties":{"repeat":"daily","repeatEvery":"2"}})", freq::daily, 2, 0},
        {R"({"properties":{"repeat":"daily","repeatEvery":-2}})", freq::daily, 1, 0},
        {R"({"properties":{"repeat":"daily","repeatEvery":"x"}})", freq::daily, 1, 0},
        {R"({"properties":{"repeat":"daily","repeatEvery":4294967296}})", freq::daily, 1, 0},
        {R"({"properties":{"repeat":"Yearly","repeatEvery":10}})", freq::yearly, 10, 0},
        {R"({"properties":{"repeat":"weekdays","repeatOnMo":true}})", freq::weekdays, 1, 0},
        {R"({"properties":{"repeat":"fortnightly","repeatEvery":2}})", freq::never, 0, 0},
        {R"({"properties":{}})", freq::never, 0, 0},
        {R"({})", freq::never, 0, 0},
        {R"(null)", freq::never, 0, 0},
        {R"({"properties":{"repeat":["Daily"]}})", freq::daily, 1, 0},  // text of the first element
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.subitem);
        repeat_t r = repeat_t::fromSubitem(parse(c.subitem));
        EXPECT_EQ(r.frequency, c.kind);
        EXPECT_EQ(r.every, c.every);
        EXPECT_EQ(r.daysOfWeek, c.days);
    }
}

// Sets a fixed shard so that new identifiers start with known text. The source is static and
// shared between tests, so TearDown has to remove it again.
class RepeatSubitemShard : public ::testing::Test {
protected:
    void SetUp() override {
        zuzedozav::uuid_t::setShardSource([] { return std::string("s7"); });
    }
    void TearDown() override { zuzedozav::uuid_t::setShardSource(nullptr); }
};

TEST_F(RepeatSubitemShard, WrittenRulesReadBack) {
    const std::vector<unsigned char> daySets = {0, day::monday, day::tuesday | day::saturday, day::mondayToFriday,
                                                day::all};
    // The cast turns 0 to 6 into kinds, so a kind numbered higher would not be covered. Intervals
    // start at 2 because 0 is not written and would read back as 1, which the exact check on every
    // would reject.
    for (unsigned k = 0; k <= 6; ++k)
        for (unsigned every : {2u, 3u, 100u})
            for (unsigned char days : daySets) {
                repeat_t rule(static_cast<freq::type_t>(k), every, days);
                SCOPED_TRACE(describe(rule));
                repeat_t back = repeat_t::fromSubitem(rule.frequencySubitem());
                EXPECT_EQ(back.frequency, rule.frequency);
                // The fields need not survive: "never" loses its interval, and every kind but
                // weekly loses its days. The final comparison still holds, because equality
                // ignores just those fields.
                EXPECT_EQ(back.every, k == freq::never ? 0u : every);
                EXPECT_EQ(back.daysOfWeek, k == freq::weekly ? days : 0);
                EXPECT_TRUE(back == rule);
            }
}

TEST_F(RepeatSubitemShard, NewSubitemHasTypeAndFreshIdentifier) {
    repeat_t rule(freq::daily, 2, 0);
    // No argument, an empty object and a null all ask for a new sub-item, so each result must have
    // the type and an identifier of its own.
    velmora::json_t a = rule.frequencySubitem();
    velmora::json_t b = rule.frequencySubitem(velmora::json_t(velmora::json::EmptyObject));
    velmora::json_t c = rule.frequencySubitem(velmora::json_t(velmora::json::Null));
    // Walks over pointers to the three values, which avoids copying them into the list.
    for (auto const* s : {&a, &b, &c}) {
        SCOPED_TRACE(text(*s));
        EXPECT_EQ((*s)["type"].asString(), "/Type(Frequency)/");
        zuzedozav::uuid_t id((*s)["uuid"].asString().native());
        EXPECT_TRUE(id.isValid());
        // The shard "s7" from the fixture comes first, followed by a 3.
        EXPECT_EQ(id.value().substr(0, 3), "s73");
        EXPECT_EQ(text((*s)["properties"]), R"({"repeat":"Daily","repeatEvery":2})");
    }
    EXPECT_NE(a["uuid"].asString(), b["uuid"].asString());
    EXPECT_NE(b["uuid"].asString(), c["uuid"].asString());
}

TEST_F(RepeatSubitemShard, BlocksReadBack) {
    using zuzedozav::block_t;
    const std::vector<repeat_t> rules = {{freq::never, 0, 0},
                                         {freq::weekly, 2, day::monday | day::friday},
                                         {freq::monthlyDayOfWeek, 3, 0},
                                         {freq::yearly, 1, 0}};
    for (auto const& rule : rules) {
        SCOPED_TRACE(describe(rule));
        // The block counterpart of frequencySubitem. It must come back without change tracking,
        // and building a rule from it must not mark it as changed.
        block_t const sub = rule.frequencyBlock();
        EXPECT_FALSE(sub.isTracking());
        EXPECT_EQ(sub.type().str(), "/Type(Frequency)/");
        EXPECT_EQ(sub.uuid().value().substr(0, 3), "s73");
        EXPECT_TRUE(repeat_t(sub) == rule);
        EXPECT_FALSE(sub.isDirty()) << "reading the rule leaves the block clean";

        // The bare properties object, not a sub-item.
        block_t const props = rule.createFrequencyPropertyBlock();
        EXPECT_EQ(text(props.json()), text(rule.frequencyProperties()));
        EXPECT_EQ(text(sub.json()["properties"]), text(props.json()));
    }
}

TEST_F(RepeatSubitemShard, BlockUpdateKeepsTheIdentifierAndDropsOldKeys) {
    using zuzedozav::block_t;
    // Has a weekday flag and an interval that a plain daily rule does not write, so anything
    // merged instead of replaced would be visible in the result.
    block_t const given(parse(R"({"type":"/Type(Frequency)/","uuid":"/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/",)"
                              R"("properties":{"repeat":"Weekly","repeatOnMo":true,"repeatEvery":2}})"));
    block_t const updated = repeat_t(freq::daily, 1, 0).frequencyBlock(given);
    EXPECT_EQ(updated.uuid(), given.uuid());
    EXPECT_EQ(text(updated.json()["properties"]), R"({"repeat":"Daily"})");
    EXPECT_FALSE(updated.isTracking());
    // Reading the old rule from the given block after the update shows that the block itself was
    // left alone.
    EXPECT_TRUE(repeat_t(given) == repeat_t(freq::weekly, 2, day::monday)) << "the update works on a copy";

    // A block holding null counts as no sub-item, so this takes the creating path and gets a type
    // and a new identifier.
    block_t const fresh = repeat_t(freq::daily, 1, 0).frequencyBlock(block_t(velmora::json_t(velmora::json::Null)));
    EXPECT_EQ(fresh.type().str(), "/Type(Frequency)/");
    EXPECT_EQ(fresh.uuid().value().substr(0, 3), "s73");
}

TEST(RepeatSubitem, UpdateReplacesPropertiesAndKeepsTheRest) {
    // Needs no shard, since a sub-item with content never gets a new identifier. "extra" lies
    // outside the properties and must survive; "other" lies inside and must go with the old rule.
    const std::string existing =
        R"({"type":"/Type(Frequency)/","uuid":"/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/","extra":[1],)"
        R"("properties":{"repeat":"Weekly","repeatOnMo":true,"repeatEvery":3,"other":"x"}})";
    velmora::json_t updated = repeat_t(freq::daily, 1, 0).frequencySubitem(parse(existing));
    EXPECT_EQ(text(updated),
              R"({"extra":[1],"properties":{"repeat":"Daily"},"type":"/Type(Frequency)/",)"
              R"("uuid":"/UUID(0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d)/"})");
    // The type of the given sub-item is not checked.
    velmora::json_t other = repeat_t(freq::yearly, 1, 0).frequencySubitem(parse(R"({"type":"/Type(Note)/"})"));
    EXPECT_EQ(text(other), R"({"properties":{"repeat":"Yearly"},"type":"/Type(Note)/"})");
}

// The sentences windows show.
TEST(RepeatDisplay, Sentences) {
    struct case_t {
        repeat_t rule;
        std::string sentence;
    };
    // Weekly rules are judged by their days first. All seven give "daily" and exactly Monday to
    // Friday give "every weekday", in both cases without the interval, so every 3 weeks on all
    // days still reads "daily". No valid day gives "never". Otherwise the days are listed from
    // Monday to Sunday, two joined by "and", three or more with commas and a final "and". An
    // interval of 0 reads like 1, and "every weekday" does not mention an interval of 3.
    const std::vector<case_t> cases = {
        {{freq::never, 0, 0}, "never"},
        {{freq::never, 5, day::monday}, "never"},
        {{static_cast<freq::type_t>(7), 2, 0}, "never"},
        {{freq::daily, 0, 0}, "daily"},
        {{freq::daily, 1, 0}, "daily"},
        {{freq::daily, 2, 0}, "every 2 days"},
        {{freq::daily, 10, 0}, "every 10 days"},
        {{freq::weekdays, 1, 0}, "every weekday"},
        {{freq::weekdays, 3, 0}, "every weekday"},
        {{freq::weekly, 1, day::tuesday}, "weekly on Tuesday"},
        {{freq::weekly, 0, day::sunday}, "weekly on Sunday"},
        {{freq::weekly, 1, day::tuesday | day::thursday}, "weekly on Tuesday and Thursday"},
        {{freq::weekly, 2, day::monday | day::wednesday | day::friday}, "every 2 weeks on Monday, Wednesday, and Friday"},
        {{freq::weekly, 1, day::saturday | day::sunday}, "weekly on Saturday and Sunday"},
        {{freq::weekly, 1, day::all & ~day::sunday},
         "weekly on Monday, Tuesday, Wednesday, Thursday, Friday, and Saturday"},
        {{freq::weekly, 3, day::all}, "daily"},                   // all seven days
        {{freq::weekly, 2, day::mondayToFriday}, "every weekday"},  // Monday to Friday exactly
        {{freq::weekly, 2, 0}, "never"},                          // no day at all
        {{freq::weekly, 2, 0x80}, "never"},                       // bit 7 is no day
        {{freq::monthlyDayOfMonth, 1, 0}, "monthly on the same day of the month"},
        {{freq::monthlyDayOfMonth, 4, 0}, "every 4 months on the same day of the month"},
        {{freq::monthlyDayOfWeek, 0, 0}, "monthly on the same week and weekday of the month"},
        {{freq::monthlyDayOfWeek, 2, 0}, "every 2 months on the same week and weekday of the month"},
        {{freq::yearly, 1, 0}, "yearly"},
        {{freq::yearly, 25, 0}, "every 25 years"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(describe(c.rule));
        EXPECT_EQ(c.rule.display(), c.sentence);
    }
}

}  // namespace
