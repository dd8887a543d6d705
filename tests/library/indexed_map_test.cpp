// The object member map: natural key order, the order-statistic red-black
// tree against std::map, positions and iterator misuse.
#include <velmora/json.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using velmora::json_t;
using velmora::u8string;
using velmora::json::object_map_t;
using velmora::json::detail::key_compare;
using velmora::json::detail::key_less;
namespace json = velmora::json;
using node_t = velmora::detail::indexed_node_base;

namespace {

// Cuts a comparison result to -1, 0 or 1, since the tests check the sign of key_compare's result
// and not its size.
int sgn(int v) { return (v > 0) - (v < 0); }

int kc(std::string_view a, std::string_view b) { return sgn(key_compare(a, b)); }

object_map_t::value_type member(std::string const& k, json_t v) { return object_map_t::value_type(u8string(k), v); }

std::vector<std::string> keys_of(object_map_t const& m) {
    std::vector<std::string> r;
    for (auto const& p : m) r.push_back(p.first.native());
    return r;
}

// Checks every invariant below x; returns the subtree size, sets its black height.
std::uint64_t check_subtree(node_t const* x, int& black_height, std::string& fault) {
    // An empty subtree counts as one black level and no members, so a single black node gets black
    // height 2.
    if (!x) {
        black_height = 1;
        return 0;
    }
    if (x->left && x->left->up != x) fault = "bad parent link";
    if (x->right && x->right->up != x) fault = "bad parent link";
    if (x->color() == node_t::lcolor::red && ((x->left && x->left->color() == node_t::lcolor::red) ||
                                                (x->right && x->right->color() == node_t::lcolor::red)))
        fault = "red node with a red child";
    int bl = 0, br = 0;
    // A later finding overwrites an earlier one in fault, so the text names the last fault met; a
    // non-empty text is what matters.
    std::uint64_t const nl = check_subtree(x->left, bl, fault);
    std::uint64_t const nr = check_subtree(x->right, br, fault);
    if (bl != br) fault = "unequal black heights";
    // The stored count is the number of members in the node's left subtree, which lets a look-up
    // by position descend by comparing numbers. A root with three members on its left holds 3 and
    // sits at position 3.
    if (x->count() != nl) fault = "count is not the left subtree's size";
    black_height = bl + (x->color() == node_t::lcolor::black ? 1 : 0);
    return nl + nr + 1;
}

std::string check_tree(object_map_t const& m) {
    std::string fault;
    // Starts at the first member's node and climbs the parent links, as the map is reached here
    // through an iterator. An empty map gives a null node.
    node_t const* root = m.begin()._current();
    if (!root) return m.size() == 0 ? "" : "no root but not empty";
    while (root->up) root = root->up;
    if (root->color() != node_t::lcolor::black) return "red root";
    int bh = 0;
    // A wrong node count is reported ahead of the link and colour faults found on the same walk.
    if (check_subtree(root, bh, fault) != m.size()) return "size differs from the node count";
    return fault;
}

// A pool of keys rich in digit runs, leading zeros and non-ASCII text.
std::vector<std::string> key_pool() {
    static char const* const pieces[] = {"0", "00", "1", "01", "9", "10", "a", "b", "#", "x", "\xC3\xA9", "-"};
    // The fixed seed makes the pool the same from run to run. The sequence of std::mt19937 is set
    // by the standard, so this holds across compilers as well.
    std::mt19937 rng(7);
    std::vector<std::string> keys{""};
    std::map<std::string, int> seen{{"", 0}};
    // Keys are joined from one to four pieces and repeats are dropped through seen, so the pool is
    // exactly 600 distinct keys, the empty one first.
    while (keys.size() < 600) {
        std::string k;
        int const n = 1 + int(rng() % 4);
        for (int i = 0; i < n; ++i) k += pieces[rng() % std::size(pieces)];
        if (seen.emplace(k, 0).second) keys.push_back(k);
    }
    return keys;
}

}  // namespace

TEST(IndexedMapKeyOrder, PairsFromTheKeyOrderRules) {
    struct row {
        char const* a;
        char const* b;
        int expect;
    };
    // Digits sort after other characters, even non-ASCII ones, and a digit run counts as one
    // number: x9 comes before x10 because 9 < 10. Keys alike apart from leading zeros go by
    // length, so 1 precedes 01. In x01 and x1y the runs are equal and the first key ends there, so
    // it comes first.
    row const rows[] = {
        {"a", "b", -1},           {"b", "\xC3\xA9", -1},   {"\xC3\xA9", "1", -1}, {"x9", "x10", -1},
        {"1", "01", -1},          {"01", "001", -1},       {"0", "00", -1},       {"a0b", "a00b", -1},
        {"x01", "x1y", -1},       {"x0", "x01", -1},       {"item2", "item10", -1}, {"#9#", "#10#", -1},
        {"A", "a9", -1},          {"a9", "a10", -1},       {"a10", "b", -1},      {"b", "1", -1},
        {"", "a", -1},            {"abc", "abc", 0},       {"007", "007", 0},     {"a1b2", "a01b2", -1},
        // Equal by the digit rule, so decided by plain byte order.
        {"01a1", "1a01", -1},     {"a01b1", "a1b01", -1},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
        EXPECT_EQ(kc(r.a, r.b), r.expect);
        EXPECT_EQ(kc(r.b, r.a), -r.expect);
    }
}

// The key order walked step by step from the first byte, with no shortcut.
static int reference_order(std::string const& a, std::string const& b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    for (;;) {
        if (i == a.size() || j == b.size()) {
            // Both keys ended together, so they differ at most in leading zeros. The shorter goes
            // first, as 1 before 01; at equal length, as for 01a1 and 1a01, the bytes decide.
            if (i == a.size() && j == b.size()) return a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : sgn(a.compare(b));
            return i == a.size() ? -1 : 1;
        }
        if (digit(a[i]) && digit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            // The digits are kept as text, so long runs compare without overflow: with the zeros
            // gone the longer run is the larger number, and runs of one length compare as strings.
            std::string ra, rb;
            while (i < a.size() && digit(a[i])) ra += a[i++];
            while (j < b.size() && digit(b[j])) rb += b[j++];
            // Both runs were zeros alone, as in a0b and a00b: equal so far, and the walk goes on
            // behind them.
            if (ra.empty() && rb.empty()) continue;
            if (ra.empty() != rb.empty()) return ra.empty() ? -1 : 1;
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            if (ra != rb) return ra < rb ? -1 : 1;
            continue;
        }
        if (digit(a[i]) != digit(b[j])) return digit(a[i]) ? 1 : -1;
        // Compared as unsigned bytes so that the bytes of a non-ASCII character, from 0x80 up,
        // rank above ASCII where char is signed.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i, ++j;
    }
}

TEST(IndexedMapKeyOrder, IsAStrictTotalOrderOverAKeyPool) {
    std::vector<std::string> const keys = key_pool();
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = 0; j < keys.size(); ++j) {
            int const ab = kc(keys[i], keys[j]);
            if (ab != reference_order(keys[i], keys[j]))
                FAIL() << "keys '" << keys[i] << "' and '" << keys[j] << "' give " << ab << " stepwise "
                       << reference_order(keys[i], keys[j]);
            // Swapping the keys must flip the sign, and since the pool has no repeats a 0 is
            // allowed only for a key against itself.
            if (ab != -kc(keys[j], keys[i]) || (ab == 0) != (i == j))
                FAIL() << "keys '" << keys[i] << "' and '" << keys[j] << "' give " << ab;
        }
    std::mt19937 rng(11);
    // Transitivity is sampled: the 600 keys have 216 million triples, too many to walk.
    for (int n = 0; n < 100000; ++n) {
        std::string const& a = keys[rng() % keys.size()];
        std::string const& b = keys[rng() % keys.size()];
        std::string const& c = keys[rng() % keys.size()];
        if (kc(a, b) < 0 && kc(b, c) < 0 && kc(a, c) >= 0)
            FAIL() << "not transitive: '" << a << "' < '" << b << "' < '" << c << "'";
    }
}

TEST(IndexedMap, RandomInsertEraseAgainstStdMap) {
    std::vector<std::string> const pool = key_pool();
    std::vector<u8string> keys(pool.begin(), pool.end());
    // Uses the same key_less as the tree, so this test judges the tree's structure and positions;
    // the ordering itself is tested above.
    std::map<u8string, int, key_less> ref;
    object_map_t m;
    std::mt19937 rng(20240607);
    for (int step = 0; step < 100000; ++step) {
        u8string const& k = keys[rng() % keys.size()];
        // Of ten draws five insert, one inserts with a hint, three erase by key and one erases by
        // position, so the map both grows and shrinks.
        unsigned const op = rng() % 10;
        if (op < 5) {
            auto r = m.insert(member(k.native(), json_t(step)));
            // emplace keeps the value of a key already present, as insert has to; r.first must
            // then show the older step.
            bool const added = ref.emplace(k, step).second;
            ASSERT_EQ(r.second, added) << "step " << step << " key " << k.native();
            ASSERT_EQ(r.first->second.asInteger(), ref[k]) << "step " << step;
        } else if (op < 6) {
            // Hinted insertion with a hint that may or may not be sound.
            auto hint = m.index(m.size() ? rng() % (m.size() + 1) : 0);
            auto it = m.insert(hint, member(k.native(), json_t(step)));
            ref.emplace(k, step);
            ASSERT_EQ(it->first, k) << "step " << step;
        } else if (op < 9) {
            ASSERT_EQ(m.erase(k), ref.erase(k)) << "step " << step << " key " << k.native();
        } else if (m.size()) {
            std::uint64_t const n = rng() % m.size();
            auto it = m.index(n);
            // The key is copied first, because erasing the member destroys the one the iterator
            // refers to.
            u8string const gone = it->first;
            m.erase(it);
            ref.erase(gone);
        }
        ASSERT_EQ(m.size(), ref.size()) << "step " << step;
        std::string const fault = check_tree(m);
        ASSERT_EQ(fault, "") << "step " << step;
        if (m.size()) {
            std::uint64_t const n = rng() % m.size();
            auto it = m.index(n);
            ASSERT_NE(it, m.end());
            ASSERT_EQ(std::uint64_t(it.index()), n) << "step " << step;
            // std::map has no positions, so the reference counts n steps from its start.
            ASSERT_EQ(it->first, std::next(ref.begin(), std::ptrdiff_t(n))->first) << "step " << step;
        }
        // The full walk is linear in the map's size, so it runs on one step in 2000.
        if (step % 2000 == 0) {
            std::uint64_t n = 0;
            auto r = ref.begin();
            for (auto it = m.begin(); it != m.end(); ++it, ++r, ++n) {
                ASSERT_EQ(it->first, r->first) << "step " << step << " position " << n;
                ASSERT_EQ(std::uint64_t(it.index()), n);
                ASSERT_EQ(m.index(n), it);
            }
            ASSERT_EQ(n, m.size());
        }
    }
}

TEST(IndexedMap, IteratesInNaturalKeyOrder) {
    std::vector<std::string> const orders[] = {{"b", "a10", "a9", "A", "1"}, {"1", "A", "a9", "a10", "b"},
                                               {"a9", "1", "b", "A", "a10"}};
    for (auto const& order : orders) {
        object_map_t m;
        for (auto const& k : order) m.insert(member(k, json_t(json::Null)));
        // The same order must result from three insertion orders: letters by byte, a9 before a10
        // by number, and the digit key last.
        EXPECT_EQ(keys_of(m), (std::vector<std::string>{"A", "a9", "a10", "b", "1"})) << order[0];
    }
    object_map_t m;
    for (char const* k : {"001", "1", "01"}) m.insert(member(k, json_t(json::Null)));
    EXPECT_EQ(keys_of(m), (std::vector<std::string>{"1", "01", "001"}));
}

TEST(IndexedMap, InsertKeepsTheExistingMember) {
    object_map_t m;
    m.insert(member("a", json_t(1)));
    auto r = m.insert(member("a", json_t(2)));
    EXPECT_FALSE(r.second);
    EXPECT_EQ(r.first->second.asInteger(), 1);
    // A hint does not change the rule: the present member and its value 1 stay.
    auto h = m.insert(m.begin(), member("a", json_t(3)));
    EXPECT_EQ(h->second.asInteger(), 1);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.erase(u8string("zz")), 0u);
    EXPECT_EQ(m.find(u8string("zz")), m.end());
    EXPECT_EQ(m.erase(u8string("a")), 1u);
    EXPECT_TRUE(m.empty());
}

TEST(IndexedMap, RangeInsertCopySwapAndProbe) {
    object_map_t src;
    for (int i = 0; i < 50; ++i) src.insert(member("k" + std::to_string(i), json_t(i)));
    object_map_t appended;
    appended.insert(src.begin(), src.end());  // in key order: each linked after the last
    EXPECT_EQ(check_tree(appended), "");
    EXPECT_EQ(keys_of(appended), keys_of(src));
    // Pairs with a plain key, which std::shuffle can swap.
    std::vector<std::pair<u8string, json_t>> shuffled(src.begin(), src.end());
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    object_map_t searched;
    searched.insert(shuffled.begin(), shuffled.end());
    EXPECT_EQ(check_tree(searched), "");
    EXPECT_EQ(keys_of(searched), keys_of(src));

    object_map_t copy(src);
    EXPECT_EQ(check_tree(copy), "");
    EXPECT_EQ(keys_of(copy), keys_of(src));
    // Erasing from the copy must leave the source at 50, so the two may not share nodes.
    copy.erase(u8string("k7"));
    EXPECT_EQ(src.size(), 50u);

    object_map_t three, none;
    for (char const* k : {"c", "a", "b"}) three.insert(member(k, json_t(json::Null)));
    velmora::swap(three, none);
    EXPECT_TRUE(three.empty());
    EXPECT_EQ(keys_of(none), (std::vector<std::string>{"a", "b", "c"}));

    auto probe = object_map_t::_v(u8string("p"));
    EXPECT_EQ(probe.first.native(), "p");
    EXPECT_TRUE(probe.second.isNull() && !probe.second.isNoValue());
}

TEST(IndexedMap, PositionsAndIteratorArithmetic) {
    object_map_t m;
    // With the number between # signs, key order equals number order, so member i sits at position
    // i; plain byte order would put #10# before #2#.
    for (int i = 0; i < 20; ++i) m.insert(member("#" + std::to_string(i) + "#", json_t(i)));
    EXPECT_EQ(m.end() - m.begin(), 20);
    EXPECT_EQ(m.begin() + 20, m.end());
    EXPECT_EQ((m.begin() + 7)->second.asInteger(), 7);
    EXPECT_EQ((m.end() - 1)->second.asInteger(), 19);
    EXPECT_EQ(m.index(20), m.end());
    EXPECT_EQ(m.end().index(), 20);
    auto it = m.index(5);
    it += -2;
    EXPECT_EQ(it.index(), 3);
    EXPECT_TRUE(m.index(2) < it && it > m.begin());
    EXPECT_EQ(m.rbegin()->second.asInteger(), 19);
}

TEST(IndexedMap, IteratorMisuseThrowsTheDocumentedTexts) {
    auto expect_error = [](auto f, char const* text) {
        try {
            f();
            ADD_FAILURE() << "no error, expected " << text;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    object_map_t empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.index(0), empty.end());
    EXPECT_EQ(empty.end().index(), 0);
    expect_error([&] { auto e = empty.end(); --e; }, "invalid iterator decrement in _base_indexed_set");

    object_map_t m;
    m.insert(member("a", json_t(1)));
    m.insert(member("b", json_t(2)));
    // begin() + 2 is the end of a two-member map and still valid; the step beyond it throws.
    expect_error([&] { auto e = m.begin() + 2; ++e; }, "invalid iterator increment in _base_indexed_set");
    expect_error([&] { auto e = m.begin(); e += 3; }, "invalid iterator increment in _base_indexed_set");
    expect_error([&] { auto b = m.begin(); --b; }, "invalid iterator decrement in _base_indexed_set");
    expect_error([&] { (void)*m.end(); }, "iterator not dereferenceable");
    // A default-made iterator belongs to no map and is told apart from an end position by its own
    // messages.
    object_map_t::iterator invalid;
    expect_error([&] { ++invalid; }, "tried to increment an invalid iterator");
    expect_error([&] { --invalid; }, "tried to decrement an invalid iterator");
    expect_error([&] { (void)invalid.index(); }, "can't get index of invalid iterator");

    // A failed step leaves the iterator at the end position.
    auto b = m.begin();
    try {
        --b;
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(b, m.end());
}

// Maps filled in one go (copies, and objects read from text or the binary
// form) are linked without searching: every size must still make a valid
// red-black tree with exact positions, and must keep working under change.
TEST(IndexedMap, BuiltInOneGoAtEverySize) {
    std::vector<std::string> const pool = key_pool();
    // Walks the sizes 0 to 40 one by one, then 79 and 157; the next, 313, ends the loop.
    for (std::size_t n = 0; n <= 300; n = n < 40 ? n + 1 : n * 2 - 1) {
        SCOPED_TRACE(n);
        std::vector<std::pair<u8string, json_t>> run;
        for (std::size_t i = 0; i < n; ++i) run.emplace_back(u8string(pool[i]), json_t(int(i)));
        // _assign_sorted links the members in the order given, so the run is put in key order
        // first. The pool's keys are distinct, so the run has no repeats.
        std::sort(run.begin(), run.end(), [](auto const& a, auto const& b) { return key_less()(a.first, b.first); });
        object_map_t m;
        m._assign_sorted(run.begin(), run.size());
        ASSERT_EQ(check_tree(m), "");
        ASSERT_EQ(m.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(m.index(i)->first, run[i].first) << i;
            // index() and find() must agree in both directions: position to key and key to
            // position.
            ASSERT_EQ(std::uint64_t(m.find(run[i].first).index()), i);
        }
        object_map_t copy(m);
        ASSERT_EQ(check_tree(copy), "");
        ASSERT_EQ(keys_of(copy), keys_of(m));
        // Erased room is reused by the next insertions.
        std::mt19937 rng{unsigned(n)};
        // A step erases at a random position or inserts one of the 50 pool keys after the first n,
        // which the original map lacks. std::max keeps the divisor above zero when the copy has
        // run empty.
        for (int step = 0; step < 60 && n; ++step) {
            if (rng() % 2) copy.erase(copy.index(rng() % std::max<std::uint64_t>(copy.size(), 1)));
            else copy.insert(member(pool[n + rng() % 50], json_t(step)));
            ASSERT_EQ(check_tree(copy), "") << "step " << step;
        }
        // The changes to the copy must not have touched the map it came from.
        ASSERT_EQ(m.size(), n);
    }
}

// An object read with its members out of key order and with repeated keys
// matches a map filled member by member: first place, last value.
TEST(IndexedMap, ReadObjectsMatchMemberByMemberFilling) {
    std::vector<std::string> const pool = key_pool();
    std::mt19937 rng(11);
    for (int members : {3, 31, 33, 200}) {
        SCOPED_TRACE(members);
        std::string text = "{";
        std::map<u8string, int, key_less> expected;
        for (int i = 0; i < members; ++i) {
            // Draws from about half as many keys as members, so repeats occur: 3 members come from
            // 2 keys.
            std::string const& k = pool[rng() % (std::size_t(members) / 2 + 1)];
            if (i) text += ',';
            // Keys go into the text unescaped, which works because the pool's pieces hold no
            // quote, backslash or control character.
            text += "\"" + k + "\":" + std::to_string(i);
            // Assignment lets the last value win, unlike the emplace used for the random
            // insertions.
            expected[u8string(k)] = i;
        }
        text += "}";
        std::istringstream is(text);
        json_t v(json::Null);
        is >> v;
        ASSERT_FALSE(is.fail()) << text;
        ASSERT_EQ(check_tree(v._members()), "");
        ASSERT_EQ(v.size(), expected.size());
        auto e = expected.begin();
        for (auto const& m : v._members()) {
            ASSERT_EQ(m.first, e->first);
            ASSERT_EQ(m.second.asInteger(), e->second) << e->first.native();
            ++e;
        }
    }
}

// The member walk the writers use visits what the iterators visit, in the
// same order, whatever built the map: one go, appends, random insertions,
// erasures whose room the next insertions reuse, and many blocks.
TEST(IndexedMap, MemberWalkFollowsTheIterators) {
    std::vector<std::string> const pool = key_pool();
    auto walked = [](object_map_t const& m) {
        std::vector<std::string> r;
        m._tree()._for_each([&](object_map_t::value_type const& p) { r.push_back(p.first.native()); });
        return r;
    };
    std::mt19937 rng(20241215);
    for (std::size_t n : {0, 1, 2, 3, 7, 14, 31, 64, 300}) {
        SCOPED_TRACE(n);
        std::vector<std::string> keys(pool.begin(), pool.begin() + std::ptrdiff_t(n));
        std::shuffle(keys.begin(), keys.end(), rng);
        object_map_t shuffled;
        for (auto const& k : keys) shuffled.insert(member(k, json_t(1)));
        ASSERT_EQ(walked(shuffled), keys_of(shuffled));

        object_map_t appended;
        // The keys arrive in order, so end() is the right hint for each.
        for (auto const& k : keys_of(shuffled)) appended.insert(appended.end(), member(k, json_t(2)));
        ASSERT_EQ(walked(appended), keys_of(shuffled));

        object_map_t const copy(shuffled);
        ASSERT_EQ(walked(copy), keys_of(shuffled));

        for (int step = 0; step < 200 && n; ++step) {
            // About one step in three erases. The others draw from the first n + 20 pool keys, so
            // some are already present and change nothing while others are new.
            if (rng() % 3 == 0) shuffled.erase(shuffled.index(rng() % std::max<std::uint64_t>(shuffled.size(), 1)));
            else shuffled.insert(member(pool[rng() % (n + 20)], json_t(step)));
            if (step % 10 == 0) {
                ASSERT_EQ(walked(shuffled), keys_of(shuffled)) << "step " << step;
            }
        }
        ASSERT_EQ(walked(shuffled), keys_of(shuffled));
    }
}
