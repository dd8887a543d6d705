// The change diff, seen through what a tracked block records when its name
// and properties change: exact command sequences for the cases that matter,
// and an independent replay in python3 of random edits, sub-items moving
// between arrays among them.
#include "zuzedozav/block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "block_fakes.h"
#include "testsupport.h"

namespace {

using blocktest::parse;
using blocktest::text;
using velmora::json_t;
using zuzedozav::block_t;
namespace json = velmora::json;

// Fixture for tests that watch the diff from outside: a test gives an old and a new item, and what
// comes back is the record left in env.queued. The random tests further down go through the same
// diff() helper, so the hand-written sequences and the replayed ones check one path.
class BlockDiff : public ::testing::Test {
protected:
    // Lives as long as the test, so env.queued carries over from one diff() call to the next
    // within a test; diff() therefore empties it first.
    blocktest::block_env_t env;

    // The record (compact JSON text, "" for none) of a stored item whose name
    // and properties become those of `after`.
    std::string diff(json_t const& before, json_t const& after) {
        // Without this the second call in a test would still see the first call's record, and both
        // the size check and the result below would be about the wrong edit.
        env.queued.clear();
        {
            // The inner scope matters: the block is destroyed before env.queued is read, so a
            // record queued as late as its destruction is still seen.
            block_t b(before, true);
            json_t const& name = after["name"];
            // A name that is missing or not a string becomes the empty string, so removing a name
            // is seen by the block as setting it to "".
            b.name(name.isString() ? name.asString() : velmora::u8string());
            b.props() = after["properties"];
        }
        // Name and properties are assigned in two separate steps, yet they have to end up in one
        // record. Two entries would mean that the changes were not merged, and only the first
        // would be returned.
        EXPECT_LE(env.queued.size(), 1u);
        return env.queued.empty() ? std::string() : env.queued[0];
    }

    // Both arguments are pasted into the JSON text unescaped, so `properties` has to be a complete
    // JSON object and `name` must hold no quotes or backslashes. The identifier P is what the
    // expected records name as the parent.
    static json_t item(std::string const& properties, std::string const& name = "N") {
        return parse(R"({"uuid":"/UUID(P)/","type":"/Type(GeneralList)/","name":")" + name + R"(","properties":)" +
                     properties + "}");
    }
};

// Sub-items of the cases below.
std::string sub(char const* id, std::string const& rest = "") {
    // `rest` is spliced in straight after the type, so when it is not empty it has to begin with a
    // comma. sub("A") gives just the identifier /UUID(A)/ and the type.
    return std::string(R"({"uuid":"/UUID()") + id + R"()/","type":"/Type(CheckListItem)/")" + rest + "}";
}

// Each row is checked for its exact text, so command order and the key order inside values are
// part of the expectation. Values in the records have their keys sorted (name, type, uuid),
// whatever order the input text used.
TEST_F(BlockDiff, CommandSequences) {
    // `before` and `after` hold only the text of the properties; item() wraps them in the same
    // parent and name, so no name command is expected for the parent. An empty `record` means that
    // nothing is queued at all.
    struct case_t {
        char const* what;
        std::string before;
        std::string after;
        std::string record;
    };
    std::string const a = sub("A", R"(,"name":"a")");
    std::string const b = sub("B", R"(,"name":"b")");
    std::string const c = sub("C", R"(,"name":"c")");
    // D is the one with a property of its own, which shows that creating a sub-item is followed by
    // one set for its name and one for each property before it is added to the list.
    std::string const d = sub("D", R"(,"name":"d","properties":{"complete":true})");
    // date1 and date2 share the identifier T, so their difference is a change inside one sub-item.
    // `other` has the content of date2 but the identifier U, so going from date1 to it replaces
    // the whole value on the parent.
    std::string const date1 = R"({"uuid":"/UUID(T)/","type":"/Type(DateObject)/","properties":{"date":"/Date(1)/"}})";
    std::string const date2 = R"({"uuid":"/UUID(T)/","type":"/Type(DateObject)/","properties":{"date":"/Date(2)/"}})";
    std::string const other = R"({"uuid":"/UUID(U)/","type":"/Type(DateObject)/","properties":{"date":"/Date(2)/"}})";
    // Move indexes count from zero in the list as the earlier commands left it. For "rotated", A B
    // C becomes B A C when B moves to 0, then B C A when C moves to 1, and A needs no command. For
    // "A B C to C A D", deleting B leaves A C, adding D at the end gives A C D, and moving C to 0
    // gives C A D. A list with an element that has no identifier cannot be described this way and
    // is set as a whole.
    std::vector<case_t> const cases = {
        {"identical", R"({"a":"x","n":5,"l":[)" + a + "]}", R"({"a":"x","n":5,"l":[)" + a + "]}", ""},
        {"removed", R"({"a":"x","b":5})", R"({"a":"x"})", R"([["remove","/UUID(P)/","b",5]])"},
        {"to null", R"({"a":"x","n":5})", R"({"a":null,"n":null})",
         R"([["set","/UUID(P)/","a",null],["set","/UUID(P)/","n",null]])"},
        {"loosely equal", R"({"i":1,"j":1,"k":1,"z":0,"f":false,"e":"","l":[]})",
         R"({"i":1.0,"j":true,"k":"1","z":null,"f":null,"e":null,"l":null})", ""},
        {"new property", R"({"a":"x"})", R"({"a":"x","b":"y"})", R"([["set","/UUID(P)/","b","y"]])"},
        {"new string array", R"({"a":"x"})", R"({"a":"x","s":["p","q"]})", R"([["set","/UUID(P)/","s",["p","q"]]])"},
        {"changed string array", R"({"s":["p","q"]})", R"({"s":["p","r"]})", R"([["set","/UUID(P)/","s",["p","r"]]])"},
        {"element without uuid", R"({"a":"x"})", R"({"a":"x","l":[)" + a + R"(,{"name":"no"}]})",
         R"([["set","/UUID(P)/","l",[{"name":"a","type":"/Type(CheckListItem)/","uuid":"/UUID(A)/"},{"name":"no"}]]])"},
        {"new empty array", R"({"a":"x"})", R"({"a":"x","l":[]})", ""},
        {"inside a sub-item", R"({"date":)" + date1 + "}", R"({"date":)" + date2 + "}",
         R"([["set","/UUID(T)/","date","/Date(2)/"]])"},
        {"sub-item replaced", R"({"date":)" + date1 + "}", R"({"date":)" + other + "}",
         R"([["set","/UUID(P)/","date",{"properties":{"date":"/Date(2)/"},"type":"/Type(DateObject)/","uuid":"/UUID(U)/"}]])"},
        {"inserted at the front", "{\"l\":[" + a + "," + b + "]}", "{\"l\":[" + d + "," + a + "," + b + "]}",
         R"([["create","CheckListItem","/UUID(D)/"],["set","/UUID(D)/","name","d"],["set","/UUID(D)/","complete",true],)"
         R"(["add","/UUID(P)/","l","/UUID(D)/"],["move","/UUID(P)/","l","/UUID(D)/",0]])"},
        {"rotated", "{\"l\":[" + a + "," + b + "," + c + "]}", "{\"l\":[" + b + "," + c + "," + a + "]}",
         R"([["move","/UUID(P)/","l","/UUID(B)/",0],["move","/UUID(P)/","l","/UUID(C)/",1]])"},
        {"element removed", "{\"l\":[" + a + "," + b + "]}", "{\"l\":[" + a + "]}", R"([["delete","/UUID(B)/"]])"},
        {"last elements removed to null", "{\"l\":[" + a + "," + b + "]}", R"({"l":null})",
         R"([["delete","/UUID(A)/"],["delete","/UUID(B)/"]])"},
        {"A B C to C A D", "{\"l\":[" + a + "," + b + "," + c + "]}", "{\"l\":[" + c + "," + a + "," + d + "]}",
         R"([["delete","/UUID(B)/"],["create","CheckListItem","/UUID(D)/"],["set","/UUID(D)/","name","d"],)"
         R"(["set","/UUID(D)/","complete",true],["add","/UUID(P)/","l","/UUID(D)/"],["move","/UUID(P)/","l","/UUID(C)/",0]])"},
        {"element changed inside", "{\"l\":[" + a + "]}",
         "{\"l\":[" + sub("A", R"(,"name":"a2","properties":{"complete":true})") + "]}",
         R"([["set","/UUID(A)/","name","a2"],["set","/UUID(A)/","complete",true]])"},
        {"from no properties", "{}", "{\"a\":\"x\",\"l\":[" + a + "]}",
         R"([["set","/UUID(P)/","a","x"],["create","CheckListItem","/UUID(A)/"],["set","/UUID(A)/","name","a"],)"
         R"(["add","/UUID(P)/","l","/UUID(A)/"]])"},
        {"nested list created", "{\"l\":[]}", "{\"l\":[" + sub("D", R"(,"properties":{"sub":[)" + b + "]}") + "]}",
         R"([["create","CheckListItem","/UUID(D)/"],["create","CheckListItem","/UUID(B)/"],["set","/UUID(B)/","name","b"],)"
         R"(["add","/UUID(D)/","sub","/UUID(B)/"],["add","/UUID(P)/","l","/UUID(D)/"]])"},
        // A sub-item that moves to another array of the item is removed and
        // added, never deleted (and never created again).
        {"moved to another array", "{\"l\":[" + a + "," + b + "],\"m\":[" + c + "]}",
         "{\"l\":[" + a + "],\"m\":[" + b + "," + c + "]}",
         R"([["remove","/UUID(P)/","l","/UUID(B)/"],["add","/UUID(P)/","m","/UUID(B)/"],["move","/UUID(P)/","m","/UUID(B)/",0]])"},
        {"moved to a new array and renamed", "{\"m\":[" + a + "," + b + "]}",
         "{\"l\":[" + sub("B", R"(,"name":"b2")") + "],\"m\":[" + a + "]}",
         R"([["set","/UUID(B)/","name","b2"],["add","/UUID(P)/","l","/UUID(B)/"],["remove","/UUID(P)/","m","/UUID(B)/"]])"},
        {"moved out of a deleted sub-item", "{\"l\":[" + sub("D", R"(,"properties":{"sub":[)" + b + "]}") + "]}",
         "{\"l\":[],\"m\":[" + b + "]}",
         R"([["remove","/UUID(D)/","sub","/UUID(B)/"],["delete","/UUID(D)/"],["add","/UUID(P)/","m","/UUID(B)/"]])"},
        {"moved into a created sub-item", "{\"l\":[" + a + "," + b + "]}",
         "{\"l\":[" + a + "," + sub("D", R"(,"properties":{"sub":[)" + b + "]}") + "]}",
         R"([["remove","/UUID(P)/","l","/UUID(B)/"],["create","CheckListItem","/UUID(D)/"],)"
         R"(["add","/UUID(D)/","sub","/UUID(B)/"],["add","/UUID(P)/","l","/UUID(D)/"]])"},
        {"moved out of a removed property", "{\"l\":[" + b + "]}", "{\"m\":[" + b + "]}",
         R"([["remove","/UUID(P)/","l","/UUID(B)/"],["remove","/UUID(P)/","l",[{"name":"b","type":"/Type(CheckListItem)/","uuid":"/UUID(B)/"}]],)"
         R"(["add","/UUID(P)/","m","/UUID(B)/"]])"},
    };
    for (auto const& k : cases) {
        // Names the row in a failure message, including one from the size check inside diff(),
        // which could not tell by itself which row it was working on.
        SCOPED_TRACE(k.what);
        EXPECT_EQ(diff(item(k.before), item(k.after)), k.record) << k.before << " -> " << k.after;
    }
}

TEST_F(BlockDiff, NameAndAbsentValues) {
    EXPECT_EQ(diff(item("{}", "old"), item("{}", "new")), R"([["set","/UUID(P)/","name","new"]])");
    // The new item has no name member at all. diff() passes an empty string for it, so the
    // expected record sets the name to "" and does not remove it.
    EXPECT_EQ(diff(item("{}", "old"), parse(R"({"properties":{}})")), R"([["set","/UUID(P)/","name",""]])");

    // A member holding NoValue is absent, on either side.
    json_t after = item(R"({"a":"x","b":5})");
    // The member is put back as NoValue after parsing, since JSON text has no way to write it. The
    // expected record is the same remove, with the old value 5, as for a member that is really
    // gone.
    after["properties"]["b"] = json::NoValue;
    EXPECT_EQ(diff(item(R"({"a":"x","b":5})"), after), R"([["remove","/UUID(P)/","b",5]])");
    json_t before = item(R"({"a":"x"})");
    // The opposite side: a NoValue in the old item must not count as a value to compare with, so
    // the 5 is recorded as a newly set property.
    before["properties"]["b"] = json::NoValue;
    EXPECT_EQ(diff(before, item(R"({"a":"x","b":5})")), R"([["set","/UUID(P)/","b",5]])");
}

// Commands name an entry by its identifier and not by its position, so a list with repeats can
// only be described loosely. The exact text is pinned here so that pairing the entries of such
// lists keeps its behaviour.
TEST_F(BlockDiff, OddArraysNeitherCrashNorLoseTheValue) {
    // A repeated identifier (the sub-item exists: it is added again, not
    // created again), and a parent without a valid identifier.
    std::string const a = sub("A");
    std::string const b = sub("B");
    EXPECT_EQ(diff(item("{\"l\":[" + a + "," + b + "]}"), item("{\"l\":[" + b + "," + b + "," + a + "]}")),
              R"([["add","/UUID(P)/","l","/UUID(B)/"],)"
              R"(["move","/UUID(P)/","l","/UUID(B)/",0],["move","/UUID(P)/","l","/UUID(B)/",1],)"
              R"(["move","/UUID(P)/","l","/UUID(A)/",2]])");
    // The parent has no uuid member here, and the record shows "/UUID()/" in its place. The
    // sub-item is not created and added to such a parent; the whole list is set in one command
    // instead.
    json_t before = parse(R"({"name":"N","properties":{"l":[]}})");
    json_t const after = parse("{\"name\":\"N\",\"properties\":{\"l\":[" + a + "]}}");
    EXPECT_EQ(diff(before, after), R"([["set","/UUID()/","l",[{"type":"/Type(CheckListItem)/","uuid":"/UUID(A)/"}]]])");
}

// --- random edits of random items, replayed by python3

class random_items_t {
public:
    // One seed fixes the whole series of items and edits, as long as item() and edit() are called
    // in the same order. Any extra call in between shifts everything that follows.
    explicit random_items_t(unsigned seed) : mRng(seed) {}

    // The name is left out in one of three items on average, so that edits also start from an
    // absent name. Properties begin at depth 0, which is what limits the nesting in value().
    json_t item() {
        json_t i(json::EmptyObject);
        i["uuid"] = "/UUID(root)/";
        i["type"] = "/Type(GeneralList)/";
        if (pick(3)) i["name"] = name();
        i["properties"] = properties(0);
        return i;
    }

    // Returns an edited copy and leaves `item` as it was, since the caller needs both sides. The
    // name is replaced, dropped or kept with equal odds.
    json_t edit(json_t const& item) {
        json_t e = item;
        switch (pick(3)) {
        case 0: e["name"] = name(); break;
        case 1: e.erase("name"); break;
        default: break;
        }
        e["properties"] = editProperties(item["properties"], 0);
        // One to three moves, each working on the result of the one before, so a sub-item can
        // travel more than once. They run after editProperties(), so entries that were just edited
        // or newly made can be moved too.
        for (int n = 1 + pick(3); n; --n) moveBetweenArrays(e["properties"]);
        return e;
    }

private:
    // A position inside a properties tree: member keys and array indexes.
    struct step_t {
        // Telling the two kinds of step apart by an empty key works because the generated member
        // names (k0 to k5, m0 to m2, and "properties") are never empty.
        velmora::u8string key;  // empty for an index
        std::size_t index = 0;
        // Lets moveBetweenArrays() compare whole paths, to leave the array a sub-item came from
        // out of the possible targets.
        friend bool operator==(step_t const&, step_t const&) = default;
    };
    using path_t = std::vector<step_t>;

    // An empty path gives back the root itself. moveBetweenArrays() also uses this with a last key
    // that does not exist yet, and then assigns a new array through the returned reference.
    static json_t& at(json_t& root, path_t const& path) {
        json_t* v = &root;
        for (auto const& s : path) v = s.key.empty() ? &(*v)[json_t::size_type(s.index)] : &(*v)[s.key];
        return *v;
    }
    // The path is taken by value, so the caller's own copy stays as it is and can be extended
    // again for the next member or element.
    static path_t plus(path_t p, velmora::u8string const& key) {
        p.push_back({key, 0});
        return p;
    }
    static path_t plus(path_t p, std::size_t index) {
        p.push_back({velmora::u8string(), index});
        return p;
    }
    // Having a uuid is what separates a sub-item from the objects made by plainObject(), which are
    // ordinary values and are neither searched nor moved.
    static bool isSubitem(json_t const& v) { return v.isObject() && !v["uuid"].isNull(); }

    // The arrays of sub-items and the properties objects inside `props`.
    static void collect(json_t const& props, path_t const& path, std::vector<path_t>& arrays,
                        std::vector<path_t>& containers) {
        // Sub-items may have null or absent properties; they offer no container and the recursion
        // ends there.
        if (!props.isObject()) return;
        // Recorded even when the object is empty, because a new array can be put into it.
        containers.push_back(path);
        for (auto i = velmora::makeiter(props); i; ++i) {
            json_t const v = *i;
            path_t const here = plus(path, i.key());
            if (v.isArray()) {
                // One element that is no sub-item rules the array out, which skips the arrays of
                // strings. An empty array passes, as nothing contradicts it; it can then be a
                // target but not a source.
                bool all = true;
                for (auto e = velmora::makeiter(v); e; ++e) all = all && isSubitem(*e);
                if (!all) continue;
                arrays.push_back(here);
                // The path to an element's properties has three more steps than `path`: the member
                // key, the index and "properties". For the second entry of k3 at the top this is
                // k3, 1, properties.
                for (std::size_t k = 0; k < v.size(); ++k)
                    collect(v[k]["properties"], plus(plus(here, k), "properties"), arrays, containers);
            } else if (isSubitem(v)) {
                collect(v["properties"], plus(here, "properties"), arrays, containers);
            }
        }
    }

    // Takes a sub-item out of one array and puts it into another array of
    // the same item, which may be new and may lie inside another sub-item.
    void moveBetweenArrays(json_t& props) {
        std::vector<path_t> arrays, containers;
        collect(props, {}, arrays, containers);
        std::vector<path_t> sources;
        // Only arrays with something in them can give up a sub-item; if there are none, the item
        // stays unchanged.
        for (auto const& a : arrays)
            if (at(props, a).size()) sources.push_back(a);
        if (sources.empty()) return;
        path_t const from = sources[std::size_t(pick(int(sources.size())))];
        json_t& source = at(props, from);
        std::size_t const i = std::size_t(pick(int(source.size())));
        // A copy, because the array it comes from is overwritten or erased before the sub-item is
        // inserted elsewhere.
        json_t const moved = source[json_t::size_type(i)];
        json_t rest(json::EmptyArray);
        for (std::size_t k = 0; k < source.size(); ++k)
            if (k != i) rest.push_back(source[json_t::size_type(k)]);
        // An emptied array goes: [] and null compare equal, so a property
        // that was null before would not read as changed.
        if (rest.size()) {
            source = rest;
        } else {
            // An array path ends in a member key, never in an index, because collect() only
            // records arrays that are members of a properties object. Dropping the last step
            // therefore gives the owner to erase it from. `source` must not be used after this.
            path_t owner = from;
            owner.pop_back();
            at(props, owner).erase(from.back().key);
        }

        // Its own arrays are gone with it now.
        arrays.clear();
        containers.clear();
        // Collected again because the sub-item may have contained arrays and containers of its
        // own. With the old lists it could be sent into itself, along paths that no longer exist
        // or now lead to its neighbour.
        collect(props, {}, arrays, containers);
        std::vector<path_t> targets;
        for (auto const& a : arrays)
            if (a != from) targets.push_back(a);
        // Each properties object also offers one possible new array under m0, m1 or m2. A key that
        // is taken is skipped here; these keys hold arrays of sub-items, so it is among the
        // targets already.
        for (auto const& c : containers) {
            velmora::u8string const key = "m" + std::to_string(pick(3));
            if (!at(props, c).exists(key)) targets.push_back(plus(c, key));
        }
        // With nowhere else to go the sub-item returns to the array it left, possibly at another
        // position, so it is not lost from the item.
        if (targets.empty()) targets.push_back(from);
        path_t const to = targets[std::size_t(pick(int(targets.size())))];
        json_t& target = at(props, to);
        // Goes through a vector so that the sub-item can be put at any position. For a target that
        // does not exist yet there is nothing to copy, and the result is an array of one.
        std::vector<json_t> elements;
        for (auto e = velmora::makeiter(target); e; ++e) elements.push_back(*e);
        elements.insert(elements.begin() + pick(int(elements.size()) + 1), moved);
        json_t out(json::EmptyArray);
        for (auto const& e : elements) out.push_back(e);
        target = out;
    }

    // Gives 0 to n - 1, so n has to be at least 1; callers with a varying size check for empty
    // first or add 1. Adding, removing or reordering calls changes every later item, and with it
    // the digest in PairingKeepsTheCommandsByteForByte.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRng); }

    std::string name() { return "n" + std::to_string(pick(10)); }

    // Kinds that never compare loosely equal to one another, so that "no
    // command" always means "no change".
    json_t scalar() {
        // The "loosely equal" row in CommandSequences shows what has to be kept out: 1 matches
        // true and "1", while 0, false and "" match null. A change between such values gives no
        // command, and the replay would then report a difference.
        switch (pick(6)) {
        case 0: return json_t("alpha");
        case 1: return json_t("beta");
        case 2: return json_t(5);
        case 3: return json_t(12);
        case 4: return json_t(json::Null);
        default: return json_t("gamma");
        }
    }
    json_t strings() {
        json_t a(json::EmptyArray);
        // At least one string, since an empty array compares equal to null. The letters are x, y
        // and z, so an edited property often gets a similar array.
        for (int n = 1 + pick(3); n; --n) a.push_back(json_t(std::string(1, char('x' + pick(3)))));
        return a;
    }
    // Both members are present with a fixed kind, p a string and q a number, so two of these
    // objects differ exactly when one of the values does. The 0 in q is never compared with null
    // or false.
    json_t plainObject() {
        json_t o(json::EmptyObject);
        o["p"] = pick(2) ? "o1" : "o2";
        o["q"] = pick(3);
        return o;
    }
    json_t subitem(int depth) {
        static char const* const types[] = {"/Type(CheckListItem)/", "/Type(DateObject)/", "/Type(Frequency)/"};
        json_t s(json::EmptyObject);
        // The counter makes each identifier new, across all items of one generator. The replay
        // looks sub-items up by identifier alone, so a repeat would make it pick the wrong one.
        s["uuid"] = "/UUID(s" + std::to_string(mNext++) + ")/";
        s["type"] = types[pick(3)];
        if (pick(2)) s["name"] = name();
        // Absent, null and filled properties get equal odds, as the diff has to treat the first
        // two as having none.
        switch (pick(3)) {
        case 0: break;
        case 1: s["properties"] = json::Null; break;
        default: s["properties"] = properties(depth + 1); break;
        }
        return s;
    }
    json_t subitems(int depth) {
        json_t a(json::EmptyArray);
        for (int n = 1 + pick(3); n; --n) a.push_back(subitem(depth));
        return a;
    }
    json_t value(int depth) {
        // Nesting stops here: only depths 0 and 1 can draw a sub-item or a list of them. The
        // root's properties are depth 0, those of its sub-items depth 1, and those of their
        // sub-items depth 2, where only plain values are left.
        int const kinds = depth < 2 ? 6 : 4;
        switch (pick(kinds)) {
        case 0:
        case 1: return scalar();
        case 2: return strings();
        case 3: return plainObject();
        case 4: return subitem(depth);
        default: return subitems(depth);
        }
    }
    json_t properties(int depth) {
        json_t p(json::EmptyObject);
        // Zero to four draws from six keys. A key drawn twice is overwritten, so there may be
        // fewer members than draws.
        for (int n = pick(5); n; --n) p["k" + std::to_string(pick(6))] = value(depth);
        return p;
    }

    // The identifier and type stay as they are, so the diff should find a change inside the same
    // sub-item and not a replacement.
    json_t editSubitem(json_t const& s, int depth) {
        json_t e = s;
        switch (pick(3)) {
        case 0: e["name"] = name(); break;
        case 1: e.erase("name"); break;
        default: break;
        }
        if (pick(2)) e["properties"] = editProperties(s["properties"], depth + 1);
        return e;
    }
    // Mixes what can happen to a list at once: about a quarter of the entries go, a third of the
    // rest are edited, up to two new ones come in at random places, and in two of five cases the
    // order is shuffled. The result may be empty, which the replay reads like null.
    json_t editArray(json_t const& a, int depth) {
        std::vector<json_t> elements;
        for (auto i = velmora::makeiter(a); i; ++i) {
            if (pick(4) == 0) continue;
            elements.push_back(pick(3) == 0 ? editSubitem(*i, depth) : json_t(*i));
        }
        for (int n = pick(3); n; --n)
            elements.insert(elements.begin() + pick(int(elements.size()) + 1), subitem(depth));
        if (pick(5) < 2) std::shuffle(elements.begin(), elements.end(), mRng);
        json_t out(json::EmptyArray);
        for (auto const& e : elements) out.push_back(e);
        return out;
    }
    json_t editProperties(json_t const& p, int depth) {
        // Null or absent properties start from an empty object, so an edit can give properties to
        // a sub-item that had none.
        json_t e = p.isObject() ? p : json_t(json::EmptyObject);
        // Walks the original and changes only the copy, so erasing a member does not disturb the
        // iteration.
        for (auto i = velmora::makeiter(p); i; ++i) {
            velmora::u8string const key = i.key();
            json_t const v = *i;
            switch (pick(6)) {
            case 0: e.erase(key); break;
            case 1: e[key] = json::NoValue; break;
            case 2: e[key] = value(depth); break;
            case 3:
            case 4:
                // Edits only sub-items and lists of them; scalars, strings and plain objects drawn
                // for this case stay the same. Looking at the first element is enough, since the
                // generated arrays hold either strings or sub-items, not both.
                if (v.isObject() && v.exists("uuid")) e[key] = editSubitem(v, depth);
                else if (v.isArray() && v.size() && v[0].isObject()) e[key] = editArray(v, depth);
                break;
            default: break;
            }
        }
        for (int n = pick(3); n; --n) {
            std::string const key = "k" + std::to_string(pick(6));
            // Only fills keys that are free, so it does not overwrite an edit made above. A key
            // erased in the loop can come back here with another value.
            if (!e.exists(key)) e[key] = value(depth);
        }
        return e;
    }

    std::mt19937 mRng;
    // Not reset between items, so identifiers stay distinct over the whole run.
    int mNext = 0;
};

// Applies the commands to the old item as the service would and compares
// the result with the new one; prints the first cases that differ.
char const* const cReplay = R"PY(
import copy, json, sys

def uid(o):
    return o.get("uuid") if isinstance(o, dict) else None

def props(o):
    if not isinstance(o.get("properties"), dict):
        o["properties"] = {}
    return o["properties"]

def find(node, u):
    if isinstance(node, dict):
        if node.get("uuid") == u:
            return node
        p = node.get("properties")
        for v in (p.values() if isinstance(p, dict) else []):
            r = find(v, u)
            if r is not None:
                return r
    elif isinstance(node, list):
        for e in node:
            r = find(e, u)
            if r is not None:
                return r
    return None

def delete(node, u):
    if isinstance(node, dict):
        p = node.get("properties")
        for v in (p.values() if isinstance(p, dict) else []):
            delete(v, u)
    elif isinstance(node, list):
        node[:] = [e for e in node if uid(e) != u]
        for e in node:
            delete(e, u)

moves = [0]

def apply(root, commands):
    created = {}
    # Sub-items taken out of an array, waiting to be added to another.
    detached = {}
    def target(u):
        t = created.get(u) or find(root, u) or find(list(detached.values()), u)
        if t is None:
            raise ValueError("no object " + u)
        return t
    for c in commands:
        verb = c[0]
        if verb == "create":
            created[c[2]] = {"uuid": c[2], "type": "/Type(%s)/" % c[1], "properties": {}}
        elif verb == "delete":
            delete(root, c[1])
            delete(list(detached.values()), c[1])
            created.pop(c[1], None)
        elif verb == "set":
            o = target(c[1])
            if c[2] == "name":
                o["name"] = c[3]
            else:
                props(o)[c[2]] = c[3]
        elif verb == "remove":
            p = props(target(c[1]))
            if isinstance(p.get(c[2]), list) and isinstance(c[3], str):
                # One element of an array of sub-items leaves it.
                ids = [uid(e) for e in p[c[2]]]
                detached[c[3]] = p[c[2]].pop(ids.index(c[3]))
            else:
                del p[c[2]]
        elif verb == "add":
            p = props(target(c[1]))
            if not isinstance(p.get(c[2]), list):
                p[c[2]] = []
            element = created.get(c[3])
            if element is None:
                # An existing sub-item, perhaps inside one taken out.
                element = detached.pop(c[3], None) or find(root, c[3]) or find(list(detached.values()), c[3])
                moves[0] += 1
            if element is None:
                raise ValueError("nothing to add " + c[3])
            p[c[2]].append(element)
        elif verb == "move":
            a = props(target(c[1]))[c[2]]
            i = [uid(e) for e in a].index(c[3])
            a.insert(c[4], a.pop(i))
        else:
            raise ValueError("unknown command " + verb)
    return root

# Absent and empty names, absent, null and empty properties, and a property
# that is null or an empty list (a list emptied entry by entry) read alike.
def norm(v):
    if isinstance(v, dict):
        out = {k: norm(x) for k, x in v.items()}
        if "uuid" in v:
            p = v.get("properties")
            out["properties"] = ({k: norm(x) for k, x in p.items() if x != [] and x is not None}
                                 if isinstance(p, dict) else {})
            out["name"] = v.get("name") or ""
        return out
    if isinstance(v, list):
        return [norm(e) for e in v]
    return v

cases = json.load(sys.stdin)
bad = 0
for n, case in enumerate(cases):
    try:
        got = norm(apply(copy.deepcopy(case["old"]), case["commands"]))
    except Exception as e:
        got = "error: %r" % e
    if got != norm(case["new"]):
        bad += 1
        if bad <= 3:
            print("case %d: old %s commands %s got %s want %s" % (n, json.dumps(case["old"], sort_keys=True),
                  json.dumps(case["commands"]), json.dumps(got, sort_keys=True), json.dumps(norm(case["new"]), sort_keys=True)))
print("checked %d, %d differ" % (len(cases), bad))
print("moved %d" % moves[0])
)PY";

TEST_F(BlockDiff, RandomEditsReplayToTheNewItem) {
    // BRINDLE_DIFF_SEED replays another run.
    char const* const chosen = std::getenv("BRINDLE_DIFF_SEED");
    // The fixed default makes an ordinary run repeatable; the seed is added to the trace so that a
    // failing run with another one can be repeated.
    unsigned const seed = chosen ? unsigned(std::strtoul(chosen, nullptr, 10)) : 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    random_items_t items(seed);
    json_t cases(json::EmptyArray);
    int commands = 0;
    for (int n = 0; n < 400; ++n) {
        json_t const before = items.item();
        json_t const after = items.edit(before);
        std::string const record = diff(before, after);
        json_t c(json::EmptyObject);
        c["old"] = before;
        c["new"] = after;
        // No record becomes an empty list of commands. The replay then compares the old item,
        // unchanged, with the new one, so a change that the diff missed shows up as a difference.
        c["commands"] = record.empty() ? json_t(json::EmptyArray) : parse(record);
        commands += int(c["commands"].size());
        cases.push_back(c);
    }
    // Guards against a generator that produces hardly any changes: the replay would then agree
    // while testing little. The 400 cases have to give more than one command each on average.
    EXPECT_GT(commands, 400) << "the edits should exercise the diff";
    // The script reads the cases as JSON from its standard input, applies the commands to each old
    // item and compares both sides after norm(), which evens out the differences that the diff
    // leaves unrecorded, such as [] against null.
    auto const r = testsupport::run_python(cReplay, {}, text(cases));
    // A command that cannot be applied, such as one naming an unknown object, is caught per case
    // and counted as differing. A failing exit code therefore means that the script itself broke,
    // and its output is not worth reading.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    // The script prints up to three differing cases first, then the "checked" line, then the
    // "moved" line. Stopping at the last one leaves the line just before it in `verdict`.
    std::string verdict, moved;
    while (std::getline(lines, moved) && moved.rfind("moved ", 0) != 0) verdict = moved;
    EXPECT_EQ(verdict, "checked 400, 0 differ") << r.out;
    // Sub-items moved between arrays are added where they arrive.
    EXPECT_GT(std::atoi(moved.c_str() + 6), 0) << moved;
}

// The commands of arrays that share identifiers (repeats among them) and of
// the random edits above, fixed by a digest of the records the element-by-
// element pairing gave (with a list of sub-items emptied to null deleting its
// entries one by one): pairing through an index must not change one byte.
TEST_F(BlockDiff, PairingKeepsTheCommandsByteForByte) {
    std::mt19937 rng(77);
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    // Up to seven entries with identifiers from only six letters, so repeats within a list, and
    // the same sub-item in both lists or on both sides of the edit, come up often.
    auto list = [&] {
        std::string l = "[";
        for (unsigned n = pick(8), k = 0; k < n; ++k) {
            std::string const id(1, char('A' + pick(6)));
            if (k) l += ",";
            l += sub(id.c_str(), pick(2) ? R"(,"name":"n)" + std::to_string(pick(3)) + "\"" : std::string());
        }
        return l + "]";
    };
    std::string all;
    for (int n = 0; n < 1500; ++n) {
        std::string const before = "{\"l\":" + list() + (pick(2) ? ",\"m\":" + list() : "") + "}";
        // Drawn on its own and not derived from `before`; what the two sides share comes from the
        // small set of identifiers. The property m may also exist on one side only.
        std::string const after = "{\"l\":" + list() + (pick(2) ? ",\"m\":" + list() : "") + "}";
        all += diff(item(before), item(after)) + "\n";
    }
    // The same seed and call order as the default run of RandomEditsReplayToTheNewItem, so the
    // items in this digest are the ones whose commands are replayed there.
    random_items_t items(20240611);
    for (int n = 0; n < 400; ++n) {
        json_t const before = items.item();
        all += diff(before, items.edit(before)) + "\n";
    }
    std::uint64_t h = 14695981039346656037ull;
    // Order matters: each byte is mixed in before the multiplication, which wraps at 64 bits as
    // unsigned arithmetic does. Reading the text as unsigned char keeps bytes above 127 from being
    // sign-extended.
    for (unsigned char c : all) h = (h ^ c) * 1099511628211ull;
    // Each record ends in a newline, so edits that record nothing count as well. The value depends
    // on the generators and their order of draws as much as on the diff; after a change to either,
    // a mismatch says nothing about the pairing.
    EXPECT_EQ(h, 15171738833510709761ull) << all.substr(0, 2000);
}

}  // namespace

// Edits of long lists as an item window makes them: the new version shares
// every untouched entry with the old one, entries move within the list, to
// the other list and out of and into entries' own lists, and some lists
// repeat identifiers. The records are fixed by a digest of what the
// element-by-element pairing gave; the lists without repeats are replayed
// by python3 as well.
TEST_F(BlockDiff, LongListEditsKeepTheCommandsByteForByte) {
    std::mt19937 rng(4112);
    // n must not be zero, as it is the divisor. The calls below add 1 to a size or run only on a
    // list that is not empty.
    auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
    // Shared by the prefixes m, s and x, so no number is handed out twice among them. Entries of
    // the starting list use e and their index instead.
    int next = 0;
    auto entry = [&](std::string const& id, bool nested) {
        json_t e(json::EmptyObject);
        e["uuid"] = "/UUID(" + id + ")/";
        e["type"] = "/Type(CheckListItem)/";
        e["name"] = "n" + std::to_string(pick(4));
        json_t p(json::EmptyObject);
        p["complete"] = pick(2) == 0;
        // The test of `nested` comes first, so entries that may not have a list of their own use
        // up no draw here. One in four of the others gets one or two sub-items.
        if (nested && pick(4) == 0) {
            json_t inner(json::EmptyArray);
            for (std::size_t k = 1 + pick(2); k; --k) {
                json_t s(json::EmptyObject);
                s["uuid"] = "/UUID(s" + std::to_string(next++) + ")/";
                s["type"] = "/Type(CheckListItem)/";
                inner.push_back(s);
            }
            p["sub"] = inner;
        }
        e["properties"] = p;
        return e;
    };
    // The edits insert and erase in the middle, which is done on vectors; this and array() convert
    // between the two forms.
    auto elements = [](json_t const& a) {
        std::vector<json_t> v;
        for (std::size_t k = 0; k < a.size(); ++k) v.push_back(a[json_t::size_type(k)]);
        return v;
    };
    auto array = [](std::vector<json_t> const& v) {
        json_t a(json::EmptyArray);
        for (auto const& e : v) a.push_back(e);
        return a;
    };

    std::string all;
    json_t replayed(json::EmptyArray);
    // The counter drives three cycles at once: the size by c % 3, the number of edits by (c / 3) %
    // 3, and repeats in every fourth round. Round 7, for example, has 70 entries, 40 edits and
    // repeats.
    for (int c = 0; c < 48; ++c) {
        std::size_t const sizes[] = {20, 70, 300};
        std::size_t const n = sizes[c % 3];
        bool const repeats = c % 4 == 3;
        std::vector<json_t> l, m;
        for (std::size_t k = 0; k < n; ++k) {
            // The first entry has no earlier one to repeat, and pick(k) needs k above zero. A
            // repeat takes an earlier entry's identifier, but entry() draws its name and
            // properties afresh, so entries with one identifier may differ.
            bool const again = repeats && k && pick(6) == 0;
            l.push_back(entry(again ? "e" + std::to_string(pick(k)) : "e" + std::to_string(k), true));
        }
        for (std::size_t k = pick(4); k; --k) m.push_back(entry("m" + std::to_string(next++), false));
        json_t before(json::EmptyObject);
        before["uuid"] = "/UUID(P)/";
        before["type"] = "/Type(GeneralList)/";
        before["name"] = "N";
        before["properties"]["l"] = array(l);
        if (!m.empty()) before["properties"]["m"] = array(m);

        // One edit, a few, or many (past what a scan answers).
        std::size_t const counts[] = {1, 4, 40};
        // Stops early if the list runs empty, which 40 edits on 20 entries could bring about;
        // pick() needs at least one entry.
        for (std::size_t e = counts[(c / 3) % 3]; e && !l.empty(); --e) {
            std::size_t const at = pick(l.size());
            switch (pick(6)) {
            case 0: {  // renamed
                json_t r = l[at];
                r["name"] = "renamed";
                l[at] = r;
                break;
            }
            case 1: l.insert(l.begin() + std::ptrdiff_t(pick(l.size() + 1)), entry("x" + std::to_string(next++), true)); break;
            case 2: l.erase(l.begin() + std::ptrdiff_t(at)); break;
            case 3: {  // moved within the list
                json_t const moved = l[at];
                l.erase(l.begin() + std::ptrdiff_t(at));
                // The size is taken after the erase, so the position counts in the shortened list
                // and its end is included.
                l.insert(l.begin() + std::ptrdiff_t(pick(l.size() + 1)), moved);
                break;
            }
            case 4: {  // to the other list
                // Inserted into the other list first, because l[at] is gone after the erase.
                m.insert(m.begin() + std::ptrdiff_t(pick(m.size() + 1)), l[at]);
                l.erase(l.begin() + std::ptrdiff_t(at));
                break;
            }
            default: {  // an entry's own sub-item out to the list
                json_t owner = l[at];
                json_t const inner = owner["properties"]["sub"];
                // An entry without sub-items leaves the list unchanged but still uses up one of
                // the edits.
                if (!inner.isArray() || inner.size() == 0) break;
                std::vector<json_t> rest = elements(inner);
                json_t const moved = rest.front();
                rest.erase(rest.begin());
                owner["properties"]["sub"] = array(rest);
                // Written back before the insert below, which can shift the entries so that `at`
                // no longer points to the owner.
                l[at] = owner;
                l.insert(l.begin() + std::ptrdiff_t(pick(l.size() + 1)), moved);
                break;
            }
            }
        }
        json_t after = before;
        after["properties"]["l"] = array(l);
        // No edit takes anything out of m, so an empty m here was empty before too and the
        // property is missing on both sides.
        if (!m.empty()) after["properties"]["m"] = array(m);

        std::string const record = diff(before, after);
        all += record + "\n";
        // The replay finds objects by identifier and takes the first match, so lists with repeats
        // have no clear result to compare; they are covered by the digest alone.
        if (!repeats) {
            json_t k(json::EmptyObject);
            k["old"] = before;
            k["new"] = after;
            k["commands"] = record.empty() ? json_t(json::EmptyArray) : parse(record);
            replayed.push_back(k);
        }
    }
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : all) h = (h ^ ch) * 1099511628211ull;
    EXPECT_EQ(h, 6093294034929063724ull) << all.substr(0, 2000);

    auto const r = testsupport::run_python(cReplay, {}, text(replayed));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Of the 48 rounds the 12 with c % 4 == 3 have repeats and are left out, which gives 36.
    // Changing the number of rounds or the repeat rule changes this count and the digest above.
    EXPECT_NE(r.out.find("checked 36, 0 differ"), std::string::npos) << r.out;
}
