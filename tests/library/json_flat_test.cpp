// Parsed objects keep their members in a flat run until something needs the
// map: every reader of the run must agree with the map built from it.
#include <velmora/json.h>
#include <velmora/json_binary.h>

#include "json_fixtures.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

using velmora::json_t;
namespace json = velmora::json;

namespace {

using jsontest::binary_of;
using jsontest::compact;
using jsontest::read_binary;
using jsontest::read_text;
using jsontest::same;

// The same text with its map built: begin() on a value of its own.
json_t with_tree(std::string const& text) {
    json_t v = read_text(text);
    (void)v.begin();
    return v;
}

// The key push_back gives the first value it adds to an object, as written.
std::string const pushed = "\"\xF4\x8F\xBF\xBF\\u0000\"";

bool is_flat(json_t const& v) { return v.isObject() && v._object().flat(); }

// Every non-empty array and object inside v still a run (looked at without lookups).
bool all_flat(json_t const& v) {
    if (v.isArray()) {
        if (!v._array().flat() && !v._array().empty()) return false;
        for (json_t const& e : v._array().items())
            if (!all_flat(e)) return false;
        return true;
    }
    if (!v.isObject()) return true;
    auto const& o = v._object();
    if (!o.flat()) return o.size() == 0;
    for (std::uint64_t i = 0; i < o.mFlatSize; ++i)
        if (!all_flat(o.mFlat[i].value)) return false;
    return true;
}

struct shape_case_t {
    char const* text;
    char const* compact;  // as written, members in key order
};

TEST(JsonFlat, ParsedMembersMatchTheMapBuiltFromThem) {
    shape_case_t const cases[] = {
        {"{}", "{}"},
        {R"({"b":1,"a":2,"c":3})", R"({"a":2,"b":1,"c":3})"},
        // A repeated key keeps its first place and takes its last value.
        {R"({"k":1,"a":0,"k":2,"k":3})", R"({"a":0,"k":3})"},
        {R"({"z":1,"a":[1],"z":{"x":true},"a":"last"})", R"({"a":"last","z":{"x":true}})"},
        // Digit runs compare by value, after every other byte.
        {R"({"a10":1,"a9":2,"a2":3,"a":4,"a02":5,"ab":6})", R"({"a":4,"ab":6,"a2":3,"a02":5,"a9":2,"a10":1})"},
        {R"({"10":1,"9":2,"":3})", R"({"":3,"9":2,"10":1})"},
        // Escaped and multi-byte keys, and a key longer than any held in place.
        {R"({"\u00e9":1,"a\"b":2,"\u00e9t\u00e9":3,"a very long key beyond fifteen bytes":4})",
         "{\"a very long key beyond fifteen bytes\":4,\"a\\\"b\":2,\"\xC3\xA9\":1,\"\xC3\xA9t\xC3\xA9\":3}"},
        {R"({"o":{"b":{"d":1,"c":2},"a":[{"y":1,"x":2}]},"n":novalue})", R"({"o":{"a":[{"x":2,"y":1}],"b":{"c":2,"d":1}}})"},
        // Records of one shape sort alike; a record that differs only inside,
        // or repeats a key, is sorted for itself.
        {R"({"r":[{"b":1,"m":2,"a":3},{"b":1,"A":2,"a":3},{"b":1,"m":2,"a":3,"m":4},{"b":5,"m":6,"a":7}]})",
         R"({"r":[{"a":3,"b":1,"m":2},{"A":2,"a":3,"b":1},{"a":3,"b":1,"m":4},{"a":7,"b":5,"m":6}]})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        json_t const flat = read_text(c.text);
        json_t const tree = with_tree(c.text);
        ASSERT_TRUE(flat.isObject());
        EXPECT_EQ(compact(flat), c.compact);
        EXPECT_EQ(compact(flat), compact(tree));
        EXPECT_EQ(jsontest::readable(flat), jsontest::readable(tree));
        EXPECT_EQ(binary_of(flat), binary_of(tree));
        EXPECT_EQ(flat.compare(tree), 0);
        EXPECT_EQ(tree.compare(flat), 0);
        EXPECT_EQ(flat.size(), tree.size());
        EXPECT_EQ(flat.sizeWithoutNoValues(), tree.sizeWithoutNoValues());
        // Writing, encoding, comparing and sizes read the runs and leave them.
        EXPECT_TRUE(all_flat(flat));
        // What the binary reader makes reads the same way.
        json_t const decoded = read_binary(binary_of(flat));
        EXPECT_EQ(compact(decoded), c.compact);
        EXPECT_EQ(decoded.compare(tree), 0);
        // The map built from the run: same members, keys counted right.
        json_t built = read_text(c.text);
        (void)built._members();
        EXPECT_TRUE(same(built, tree));
        for (auto const& m : built._members()) EXPECT_EQ(m.first.length(), velmora::u8string(m.first.native()).length());
    }
}

TEST(JsonFlat, DocumentsOfManyDistinctKeys) {
    // More distinct keys than are indexed for sharing: the later ones are
    // stored apart, and read the same.
    constexpr int n = 70000;
    std::string text = "{";
    for (int i = n - 1; i >= 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k5":"again","k69999":"last"})";
    json_t const v = read_text(text);
    EXPECT_EQ(v.size(), std::uint64_t(n));
    EXPECT_EQ(v["k0"].asInteger(), 0);
    EXPECT_EQ(v["k5"].asString().native(), "again");
    EXPECT_EQ(v["k69998"].asInteger(), 69998);
    EXPECT_EQ(v["k69999"].asString().native(), "last");
    EXPECT_EQ(v[std::uint64_t(10)].asInteger(), 10);  // digit runs by value
    EXPECT_EQ(compact(v), compact(with_tree(text)));
}

TEST(JsonFlat, ComparisonOrdersByKeysAndValuesAcrossForms) {
    json_t const a = read_text(R"({"a":1,"b":2})");
    json_t const b = read_text(R"({"a":1,"c":2})");
    json_t const c = read_text(R"({"a":1,"b":3})");
    json_t const d = read_text(R"({"a":1,"b":2,"n":novalue})");  // NoValue members are left out
    EXPECT_LT(a.compare(b), 0);
    EXPECT_LT(a.compare(c), 0);
    EXPECT_EQ(a.compare(d), 0);
    EXPECT_LT(a.compare(with_tree(R"({"a":1,"c":2})")), 0);
    EXPECT_GT(with_tree(R"({"a":1,"b":3})").compare(a), 0);
    // Against an array the values decide; against a scalar the first value.
    EXPECT_EQ(a.compare(read_text("[1,2]")), 0);
    EXPECT_EQ(read_text(R"({"x":5})").compare(json_t(5)), 0);
    EXPECT_GT(a.compare(json_t(1)), 0);
}

TEST(JsonFlat, ConstLookupsAnswerAsTheMapDoes) {
    json_t const v = read_text(R"({"b":{"x":"text"},"a":1,"n":novalue,"a10":[true],"a9":2.5})");
    EXPECT_EQ(v["a"].asInteger(), 1);
    EXPECT_EQ(v["b"]["x"].asString().native(), "text");
    EXPECT_TRUE(v["missing"].isNoValue());
    EXPECT_TRUE(v["n"].isNoValue());
    EXPECT_FALSE(v.exists("n"));
    EXPECT_FALSE(v.exists("a1"));
    ASSERT_TRUE(v.exists("a10"));
    EXPECT_TRUE((*v.exists("a10"))[0].asBool());
    EXPECT_EQ(v.get("a9", json_t(0)).asReal(), 2.5);
    EXPECT_EQ(v.get("zz", json_t(7)).asInteger(), 7);
    // Positions follow the key order: a, a9, a10, b, n.
    EXPECT_EQ(v["#1#"].asReal(), 2.5);
    EXPECT_EQ(v[std::uint64_t(0)].asInteger(), 1);
    EXPECT_TRUE(v.exists(std::uint64_t(3)));
    EXPECT_FALSE(v.exists(std::uint64_t(4)));  // the NoValue member
    EXPECT_FALSE(v.exists(std::uint64_t(5)));
    EXPECT_THROW((void)v[std::uint64_t(5)], std::out_of_range);
    EXPECT_EQ(v.asInteger(), 1);  // the first member
    // A lookup builds the map, so what it hands out outlives later changes.
    EXPECT_FALSE(is_flat(v));
}

TEST(JsonFlat, ReferencesFromConstLookupsSurviveChanges) {
    json_t v = read_text(R"({"a":"a string too long to be held in place","b":{"c":[1,2,3]},"d":4})");
    json_t const& a = std::as_const(v)["a"];
    json_t const& c = std::as_const(v)["b"]["c"];
    EXPECT_EQ(a.asString().native(), "a string too long to be held in place");
    v["e"] = 5;
    EXPECT_EQ(a.asString().native(), "a string too long to be held in place");
    EXPECT_EQ(compact(v), R"({"a":"a string too long to be held in place","b":{"c":[1,2,3]},"d":4,"e":5})");
    // The inner body was not touched, so its reference still reads it.
    EXPECT_EQ(compact(c), "[1,2,3]");
    v["b"]["c"] = json::Null;
    v.erase("a");
    EXPECT_EQ(compact(v), R"({"b":{"c":null},"d":4,"e":5})");
}

// The value read first is the one assigned, also when the assignment is the
// change that needs the map.
TEST(JsonFlat, AssigningAMemberReadThroughAConstLookup) {
    json_t v = read_text(R"({"y":"a text longer than sixteen bytes","z":[1]})");
    v["x"] = std::as_const(v)["y"];
    v["w"] = std::as_const(v).get("z", json_t(0));
    v["v"] = std::as_const(v)[std::uint64_t(0)];
    EXPECT_EQ(compact(v), R"({"v":[1],"w":[1],"x":"a text longer than sixteen bytes","y":"a text longer than sixteen bytes","z":[1]})");
}

TEST(JsonFlat, IterationAndMutationAfterConstLookups) {
    json_t v = read_text(R"({"y":2,"x":1,"z":{"q":true}})");
    EXPECT_EQ(std::as_const(v)["z"]["q"].asBool(), true);
    std::vector<std::string> keys;
    for (auto i = std::as_const(v).begin(); i != std::as_const(v).end(); ++i) keys.push_back(i.key().native());
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "z"}));
    int n = 0;
    for (json_t& e : v) {
        if (e.isInteger()) e = e.asInteger() * 10;
        ++n;
    }
    EXPECT_EQ(n, 3);
    v["z"]["r"] = "s";
    v.push_back(json_t(9));
    v.erase("y");
    EXPECT_EQ(compact(v), "{\"x\":10,\"z\":{\"q\":true,\"r\":\"s\"}," + pushed + ":9}");
    EXPECT_EQ(v["#2#"].asInteger(), 9);
    EXPECT_TRUE(same(v, with_tree(compact(v))));
}

TEST(JsonFlat, CopiesAreUnsharedIntoMapsOfTheirOwn) {
    json_t const original = read_text(R"({"b":[1],"a":{"k":"v"}})");
    json_t copy = original;
    copy["a"]["k"] = "changed";
    copy["c"] = 3;
    EXPECT_EQ(compact(original), R"({"a":{"k":"v"},"b":[1]})");
    EXPECT_EQ(compact(copy), R"({"a":{"k":"changed"},"b":[1],"c":3})");
    EXPECT_TRUE(is_flat(original));
    // A const lookup on a shared body unshares it, as before.
    json_t shared = original;
    EXPECT_EQ(std::as_const(shared)["b"][0].asInteger(), 1);
    EXPECT_TRUE(shared.is_unique());
    EXPECT_TRUE(original.is_unique());
    EXPECT_EQ(shared.compare(original), 0);
    json_t::object_map_t const m = original.asObjectCopy();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.begin()->first.native(), "a");
    EXPECT_EQ(original.asArrayCopy().size(), 2u);
}

TEST(JsonFlat, AssigningAValueIntoItselfCopiesFlatBodies) {
    json_t v = read_text(R"({"a":{"b":{"c":1}}})");
    json_t& b = v["a"]["b"];
    b = v;
    EXPECT_EQ(compact(v), R"({"a":{"b":{"a":{"b":{"c":1}}}}})");
    json_t w = read_text(R"({"k":{"m":[1]}})");
    w["k"].push_back(w);
    EXPECT_EQ(compact(w), R"({"k":{"m":[1],)" + pushed + R"(:{"k":{"m":[1]}}}})");
}

TEST(JsonFlat, ValuesTakenOutOutliveTheDocument) {
    json_t item(json::Null), name(json::Null), inner(json::Null);
    {
        json_t const doc = read_text(R"({"items":[{"name":"first item with a long name","tags":{"t":1}},{"name":"x"}]})");
        item = doc["items"][0];
        name = doc["items"][0]["name"];
        inner = doc["items"][0]["tags"];
    }
    EXPECT_EQ(compact(item), R"({"name":"first item with a long name","tags":{"t":1}})");
    EXPECT_EQ(std::as_const(item)["name"].asString().native(), "first item with a long name");
    EXPECT_EQ(name.asString().native(), "first item with a long name");
    EXPECT_EQ(binary_of(inner), binary_of(read_text(R"({"t":1})")));
    item["tags"]["u"] = 2;
    EXPECT_EQ(compact(item), R"({"name":"first item with a long name","tags":{"t":1,"u":2}})");
    EXPECT_EQ(compact(inner), R"({"t":1})");
}

TEST(JsonFlat, MalformedObjectsFailCleanly) {
    char const* const bad[] = {
        R"({"a":"a string too long to be held in place","a":[1,2],"b":)",
        R"({"k":1,"k":{"x":[{"y":)",
        R"({"a":1 "b":2})",
        R"({"\u12":1})",
        "{\"a\":1,\"\xC3\":2}",
        R"({"a":1,b:2})",
    };
    for (char const* text : bad) {
        SCOPED_TRACE(text);
        std::istringstream is(text);
        json_t v(json::Null);
        is >> v;
        EXPECT_TRUE(is.fail());
        EXPECT_TRUE(v.isNull());
    }
    // A binary blob cut short inside an object.
    std::string const blob = binary_of(read_text(R"({"a":{"b":"a string too long to be held in place"},"c":1})"));
    for (std::size_t n = 1; n < blob.size(); ++n) {
        std::istringstream is(blob.substr(0, n));
        json_t v(json::Null);
        is >> v.binary();
        EXPECT_TRUE(is.fail()) << n;
    }
}

}  // namespace

// Parsed arrays keep their elements in a run until a lookup or a change
// needs the vector: every change gives what it gives on a built array, and a
// value read from the array before the change that fills the vector keeps
// its value.
TEST(JsonFlat, ParsedArraysTakeChangesAsBuiltOnes) {
    struct case_t {
        char const* name;
        void (*change)(json_t&);
        char const* expected;
    };
    case_t const cases[] = {
        {"element assigned from a const lookup", [](json_t& a) { a[0] = std::as_const(a)[1]; },
         R"(["a text longer than sixteen bytes","a text longer than sixteen bytes",[3],null])"},
        {"own element pushed", [](json_t& a) { a.push_back(a[2]); },
         R"([1,"a text longer than sixteen bytes",[3],null,[3]])"},
        {"the array into itself", [](json_t& a) { a[2] = a; },
         R"([1,"a text longer than sixteen bytes",[1,"a text longer than sixteen bytes",[3],null],null])"},
        {"erased and purged", [](json_t& a) { a.erase(std::uint64_t(1)); a.purge(); }, R"([1,[3],null])"},
        {"changed through iteration", [](json_t& a) { for (json_t& e : a) if (e.isInteger()) e = 10; },
         R"([10,"a text longer than sixteen bytes",[3],null])"},
        {"keyed write from an element", [](json_t& a) { a["k"] = a[1]; },
         R"({"#0#":1,"#1#":"a text longer than sixteen bytes","#2#":[3],"#3#":null,"k":"a text longer than sixteen bytes"})"},
        {"inner array grown", [](json_t& a) { a[2].push_back(json_t(4)); }, R"([1,"a text longer than sixteen bytes",[3,4],null])"},
    };
    std::string const text = R"([1,"a text longer than sixteen bytes",[3],null])";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        json_t parsed = read_text(text);
        json_t decoded = read_binary(binary_of(parsed));
        json_t built = with_tree(text);
        built.make_unique(false);
        (void)built[2].begin();
        for (json_t* v : {&parsed, &decoded, &built}) {
            c.change(*v);
            EXPECT_EQ(compact(*v), c.expected);
        }
        EXPECT_TRUE(same(parsed, built));
    }
}
