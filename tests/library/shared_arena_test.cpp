// Parsed documents take their pieces from an arena they share: pieces must
// outlive the reader and the document, take writes like any other body, and
// be freed from any thread. The sanitizers catch a piece freed the wrong way,
// freed twice or leaked.
#include <barrier>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/json.h"
#include "velmora/json_binary.h"

#include "../../library/shared_arena.h"
#include "json_fixtures.h"

namespace {

using velmora::json_t;
namespace json = velmora::json;
using velmora::detail::shared_arena_t;

// The same document through the text reader and the binary reader.
enum class form_t { text, binary };

json_t read_as(form_t form, std::string const& text) {
    json_t v(json::Null);
    std::istringstream is(text);
    is >> v;
    EXPECT_FALSE(is.fail()) << text;
    if (form == form_t::text) return v;
    std::stringstream bin;
    bin << v.binary();
    json_t b(json::NoValue);
    bin >> b.binary();
    EXPECT_FALSE(bin.fail()) << text;
    return b;
}

class SharedArenaDocument : public ::testing::TestWithParam<form_t> {};

INSTANTIATE_TEST_SUITE_P(Forms, SharedArenaDocument, ::testing::Values(form_t::text, form_t::binary));

std::string const cLong = "a text long enough to need a buffer of its own";

std::string document() {
    return R"({"keep":")" + cLong + R"(","list":[1,")" + cLong + R"(",{"x":3}],"obj":{"k":"v","n":[true]}})";
}

TEST_P(SharedArenaDocument, PiecesOutliveTheDocument) {
    json_t doc = read_as(GetParam(), document());
    json_t text(std::move(doc["keep"]));
    json_t list(json::Null);
    list.swap(doc["list"]);
    json_t inner = doc["obj"];  // shares the parsed body
    doc = json::Null;
    EXPECT_EQ(text._text().native(), cLong);
    EXPECT_EQ(jsontest::compact(list), R"([1,")" + cLong + R"(",{"x":3}])");
    // Writing through a holder of a shared parsed body copies it first.
    json_t other = inner;
    other["k"] = "w";
    EXPECT_EQ(jsontest::compact(inner), R"({"k":"v","n":[true]})");
    EXPECT_EQ(jsontest::compact(other), R"({"k":"w","n":[true]})");
}

TEST_P(SharedArenaDocument, ParsedBodiesTakeWrites) {
    json_t doc = read_as(GetParam(), document());
    // The same steps on a value built by hand must give the same result.
    json_t expected(json::Null);
    {
        std::istringstream is(document());
        is >> expected;
    }
    expected.make_unique(false);
    for (json_t* v : {&doc, &expected}) {
        json_t& obj = (*v)["obj"];
        // Enough members for the map to take room of its own beside the parsed block.
        for (int i = 0; i < 40; ++i) obj["m" + std::to_string(i)] = i;
        for (int i = 0; i < 40; i += 3) obj.erase("m" + std::to_string(i));
        obj.erase("k");
        for (int i = 0; i < 10; ++i) obj["again" + std::to_string(i)] = cLong;
        (*v)["keep"] = "short";
        json_t& list = (*v)["list"];
        list.push_back(cLong);
        list.erase(std::size_t(0));
        // A parsed array turned into an object by a keyed write.
        list["x"] = list[1];
    }
    EXPECT_TRUE(jsontest::same(doc, expected)) << jsontest::compact(doc) << "\n" << jsontest::compact(expected);
}

// A parsed object is written from its members in memory order only while
// they still lie in key order: a member erased and another taken into its
// room must not come out in the room's place.
TEST_P(SharedArenaDocument, WritersKeepKeyOrderAfterChanges) {
    struct case_t {
        char const* name;
        void (*change)(json_t&);
        char const* expected;
    };
    case_t const cases[] = {
        {"unchanged", [](json_t&) {}, R"({"a":1,"b":2,"c":3})"},
        {"erased, then a later key", [](json_t& v) { v.erase("a"); v["d"] = 4; }, R"({"b":2,"c":3,"d":4})"},
        {"erased, then an earlier key", [](json_t& v) { v.erase("c"); v["0"] = 0; }, R"({"a":1,"b":2,"0":0})"},
        {"added", [](json_t& v) { v["bb"] = 5; }, R"({"a":1,"b":2,"bb":5,"c":3})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        json_t v = read_as(GetParam(), R"({"c":3,"a":1,"b":2})");
        c.change(v);
        EXPECT_EQ(jsontest::compact(v), c.expected);
        std::stringstream bin;
        bin << v.binary();
        json_t back(json::NoValue);
        bin >> back.binary();
        EXPECT_EQ(jsontest::compact(back), c.expected);
    }
}

// A document's release gives its own arena's pieces back in one step; pieces
// of another document that it holds, shared or moved in, go back to theirs.
// The sanitizers catch a piece credited to the wrong arena.
TEST_P(SharedArenaDocument, DocumentsHoldingEachOthersPieces) {
    for (bool a_first : {true, false}) {
        SCOPED_TRACE(a_first ? "a released first" : "b released first");
        json_t a = read_as(GetParam(), document());
        json_t b = read_as(GetParam(), document());
        a["shared"] = b["obj"];
        b["moved"] = std::move(a["list"]);
        json_t kept = b["obj"]["k"];
        if (a_first) {
            a = json::Null;
            EXPECT_EQ(jsontest::compact(b["moved"]), R"([1,")" + cLong + R"(",{"x":3}])");
            b = json::Null;
        } else {
            b = json::Null;
            EXPECT_EQ(jsontest::compact(a["shared"]), R"({"k":"v","n":[true]})");
            a = json::Null;
        }
        EXPECT_EQ(kept.asString(), "v");
    }
}

shared_arena_t const* arena_of_document(json_t const& doc) {
    return velmora::detail::arena_of(doc._payload());
}

// Every array and object inside v, looked at without lookups, still as read.
bool as_read(json_t const& v) {
    if (v.isArray()) {
        auto const& a = v._array();
        if (!a.flat() && !a.empty()) return false;
        for (json_t const& e : a.items())
            if (!as_read(e)) return false;
    } else if (v.isObject()) {
        auto const& o = v._object();
        if (!o.flat() && !o.empty()) return false;
        bool all = true;
        o.each_value([&all](json_t const& e) { all = all && as_read(e); });
        return all;
    }
    return true;
}

// Reading a document (writing it, encoding it, comparing, sizes) leaves it
// as read and shares none of its pieces, so its release gives them back as a
// count, unwalked; the leak checker sees that nothing is left behind.
TEST_P(SharedArenaDocument, ReadingLeavesTheDocumentWhole) {
    json_t doc = read_as(GetParam(), document());
    json_t const again = read_as(GetParam(), document());
    ASSERT_NE(arena_of_document(doc), nullptr);
    EXPECT_EQ(jsontest::compact(doc), jsontest::compact(again));
    std::stringstream bin;
    bin << doc.binary();
    EXPECT_EQ(doc.compare(again), 0);
    EXPECT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc.sizeWithoutNoValues(), 3u);
    EXPECT_TRUE(as_read(doc));
    EXPECT_FALSE(arena_of_document(doc)->shared());
    doc = json::Null;
    json_t back(json::NoValue);
    bin >> back.binary();
    EXPECT_TRUE(jsontest::same(back, again));
}

// Every way a piece can leave a parsed document, be shared, or take room of
// the heap into it: the document's release still gives back exactly its own
// pieces, so what was taken out stays readable and what was put in is freed
// (the sanitizers see a piece freed early or left behind).
TEST_P(SharedArenaDocument, TakingOrPuttingTouchesTheDocument) {
    struct case_t {
        char const* name;
        std::string text;  // empty: document()
        void (*act)(json_t& doc, json_t& kept);
        std::string expected;  // what `kept` holds once the document is gone
    };
    std::string const list = R"([1,")" + cLong + R"(",{"x":3}])";
    case_t const cases[] = {
        {"whole document copied", "", [](json_t& d, json_t& k) { k = d; },
         R"({"keep":")" + cLong + R"(","list":)" + list + R"(,"obj":{"k":"v","n":[true]}})"},
        {"member read through a const lookup, copied", "",
         [](json_t& d, json_t& k) { k = std::as_const(d)["list"]; }, list},
        {"element moved out through an iterator", R"([")" + std::string(cLong) + R"(",2])",
         [](json_t& d, json_t& k) { k = std::move(*d.begin()); }, '"' + cLong + '"'},
        {"element read through a const position", R"([[")" + std::string(cLong) + R"("]])",
         [](json_t& d, json_t& k) { k = std::as_const(d)[0]; }, R"([")" + cLong + R"("])"},
        {"heap text into an empty object", "{}", [](json_t& d, json_t&) { d["x"] = cLong; }, "null"},
        {"heap text pushed onto an empty array", "[]", [](json_t& d, json_t&) { d.push_back(cLong); }, "null"},
        {"array of texts turned into an object", R"([")" + std::string(cLong) + R"("])",
         [](json_t& d, json_t& k) { d["k"] = 1; k = d; }, R"({"#0#":")" + cLong + R"(","k":1})"},
        {"one member changed, its siblings left as read", "",
         [](json_t& d, json_t&) { d["list"][2]["y"] = cLong; }, "null"},
        {"an inner array opened among others as read", R"([[["a","b"],["c"]],[["d"]],"e"])",
         [](json_t& d, json_t& k) { k = std::move(d[0][1][0]); d[1][0].push_back(json_t(1)); }, R"("c")"},
        {"another document moved in", "[null]",
         [](json_t& d, json_t&) { d[0] = read_as(form_t::text, document()); }, "null"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        json_t doc = read_as(GetParam(), c.text.empty() ? document() : c.text);
        ASSERT_NE(arena_of_document(doc), nullptr);
        json_t kept(json::Null);
        c.act(doc, kept);
        doc = json::Null;
        EXPECT_EQ(jsontest::compact(kept), c.expected);
    }
}

// Raw bytes read into a document live on the heap: the document is walked
// on release and they are freed with it.
TEST_P(SharedArenaDocument, RawBytesInADocument) {
    json_t src(json::EmptyObject);
    src["r"] = json_t(json::Pointer(5));
    std::memcpy(src["r"].asPointer<char>(), "bytes", 5);
    src["s"] = cLong;
    json_t doc = read_as(GetParam(), jsontest::compact(src));
    ASSERT_NE(arena_of_document(doc), nullptr);
    EXPECT_TRUE(arena_of_document(doc)->shared());
    EXPECT_TRUE(jsontest::same(doc, src));
}

// Pieces of one document moved to several threads and freed there at once.
TEST(ThreadsSharedArena, PiecesFreedOnManyThreads) {
    constexpr int cThreads = 8;
    constexpr int cItems = 64;
    std::string text = "[";
    for (int i = 0; i < cItems; ++i) {
        if (i) text += ',';
        text += R"({"id":)" + std::to_string(i) + R"(,"name":")" + cLong + R"(","tags":["a","b"],"sub":{"k":")" +
                cLong + R"("}})";
    }
    text += "]";
    for (form_t form : {form_t::text, form_t::binary}) {
        json_t doc = read_as(form, text);
        ASSERT_EQ(doc.size(), std::size_t(cItems));
        std::vector<std::vector<json_t>> shares(cThreads);
        for (int i = 0; i < cItems; ++i) {
            shares[std::size_t(i % cThreads)].emplace_back(json::Null);
            shares[std::size_t(i % cThreads)].back().swap(doc[std::size_t(i)]);
        }
        doc = json::Null;
        std::barrier start(cThreads);
        std::vector<std::thread> threads;
        std::vector<int> sums(cThreads, 0);
        for (int t = 0; t < cThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (json_t const& item : shares[std::size_t(t)]) sums[std::size_t(t)] += int(item["id"].asInteger());
                shares[std::size_t(t)].clear();
            });
        }
        for (auto& th : threads) th.join();
        int total = 0;
        for (int s : sums) total += s;
        EXPECT_EQ(total, cItems * (cItems - 1) / 2);
    }
}

// The arena goes with its last piece, whether that is given back before or
// after the maker lets go; large pieces get blocks of their own.
TEST(SharedArena, FreedWithTheLastPiece) {
    for (bool finish_first : {false, true}) {
        SCOPED_TRACE(finish_first ? "finished first" : "pieces first");
        shared_arena_t* a = shared_arena_t::make();
        std::vector<void*> pieces;
        for (std::size_t n : {1u, 8u, 40u, 17u, 4000u, 20000u, 100000u, 24u}) {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<unsigned char*>(velmora::detail::unit_alloc(n, a));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
                p[0] = p[n - 1] = 0xAB;  // the whole piece is writable
                pieces.push_back(p);
            }
        }
        if (finish_first) a->finish();
        for (void* p : pieces) velmora::detail::unit_free(p);
        if (!finish_first) a->finish();
    }
    void* heap = velmora::detail::unit_alloc(16, nullptr);
    velmora::detail::unit_free(heap);
}

// Room larger than the block that is due, yet not large enough for a block
// of its own by size alone (texts or member runs of a few KiB), is writable
// to its end; so is room taken without counting, and what comes after it.
TEST(SharedArena, RoomLargerThanTheNextBlock) {
    for (std::size_t n : {4089u, 5000u, 6000u, 12000u, 16000u}) {
        SCOPED_TRACE(n);
        shared_arena_t* a = shared_arena_t::make();
        std::vector<void*> counted;
        for (std::size_t size : {n, std::size_t(24), n, 3 * n}) {
            void* p = velmora::detail::unit_alloc(size, a);
            std::memset(p, 0xAB, size);
            counted.push_back(p);
            std::memset(a->take_uncounted(n), 0xCD, n);
        }
        a->finish();
        for (void* p : counted) velmora::detail::unit_free(p);
    }
}

}  // namespace
