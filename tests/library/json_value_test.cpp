// The JSON value model: kinds, construction, sharing and copy on write, raw
// data, element access and mutation, iteration and the range iterators.
#include <velmora/json.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using velmora::json_t;
using velmora::u8string;
namespace json = velmora::json;
namespace kind = velmora::json::detail::type;

namespace {

// Taking a vector lets the tests pass a braced list of mixed items, each converted to json_t on
// the way in.
json_t arr(std::vector<json_t> v) { return json_t(v); }

// Walks with a named iterator because a range-for would give the values alone. Array elements show
// as "#0#", "#1#" and so on, a scalar as one empty key.
std::vector<std::string> keys(json_t const& v) {
    std::vector<std::string> r;
    for (auto it = v.begin(); it != v.end(); ++it) r.push_back(it.key().native());
    return r;
}

// Gives the message of what f throws, or "no error", so a call that wrongly succeeds fails the
// comparison of messages as well.
template <class F>
std::string error_of(F f) {
    try {
        f();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

// The 2 counts code points, not bytes: four bytes for U+10FFFF and one for the zero. The zero is
// appended as a char because it would end a string literal. These are the keys that the first two
// pushes into an empty object are expected to make.
u8string const gen0(2, std::string("\xF4\x8F\xBF\xBF") + '\0');  // U+10FFFF U+0000
u8string const gen1(2, std::string("\xF4\x8F\xBF\xBF") + '\x01');

}  // namespace

// --- value model ---

TEST(JsonValue, ConstructionGivesTheKindOfTheTable) {
    struct row {
        char const* what;
        json_t v;
        kind::type_t expect;
    };
    double const inf = std::numeric_limits<double>::infinity();
    // The kind follows the value and not the C++ type. Doubles with a whole value that fits 64
    // signed bits become integers, so 3.0 and -2^63 do, while 2^63 is one too large and stays
    // real. Unsigned values above 2^63-1 become huge.
    row const rows[] = {
        {"NoValue", json_t(json::NoValue), kind::novalue},
        {"Null", json_t(json::Null), kind::null},
        {"True", json_t(json::True), kind::boolean},
        {"bool", json_t(false), kind::boolean},
        {"EmptyArray", json_t(json::EmptyArray), kind::array},
        {"EmptyObject", json_t(json::EmptyObject), kind::object},
        {"short", json_t(short(-3)), kind::integer},
        {"unsigned 2^63-1", json_t(9223372036854775807ULL), kind::integer},
        {"unsigned 2^64-1", json_t(18446744073709551615UL), kind::huge},
        {"3.0", json_t(3.0), kind::integer},
        {"0.5", json_t(0.5), kind::real},
        {"2^63 real", json_t(9223372036854775808.0), kind::real},
        {"-2^63 real", json_t(-9223372036854775808.0), kind::integer},
        {"NaN", json_t(std::nan("")), kind::real},
        {"inf", json_t(inf), kind::real},
        {"-inf", json_t(-inf), kind::real},
        {"float 2.0f", json_t(2.0f), kind::integer},
        {"literal", json_t("x"), kind::string},
        {"std::string", json_t(std::string("x")), kind::string},
        {"wstring", json_t(std::wstring(L"\u00e9")), kind::string},
        {"u8string", json_t(u8string("x")), kind::string},
        {"Pointer", json_t(json::Pointer(4)), kind::raw},
    };
    for (row const& r : rows) EXPECT_EQ(r.v.type(), r.expect) << r.what;

    EXPECT_EQ(json_t(18446744073709551615UL)._text().native(), "18446744073709551615");
    // -2^63 is exact as a double and is the smallest 64-bit integer, so the conversion must
    // neither overflow nor round.
    EXPECT_EQ(json_t(-9223372036854775808.0)._int(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(json_t(std::wstring(L"\u00e9"))._text().native(), "\xC3\xA9");
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte (0x80 to 0xBF), so
    // construction throws.
    EXPECT_THROW(json_t(std::string("\xC3\x28")), velmora::utf8::invalid_byte);
}

TEST(JsonValue, TestsAndSizes) {
    json_t null(json::Null), none(json::NoValue), text(""), num(5);
    EXPECT_TRUE(null.empty() && null.isNull() && !null.isNoValue());
    // NoValue answers to isNull as well; only isNoValue tells the two apart.
    EXPECT_TRUE(none.empty() && none.isNull() && none.isNoValue());
    EXPECT_FALSE(text.empty());
    // A scalar counts as one element whatever it holds, so even the empty string has size 1 and is
    // not empty().
    EXPECT_EQ(text.size(), 1u);
    // 10^19 is above 2^63-1 and is therefore held as digits, yet a huge integer must not pass for
    // a string.
    EXPECT_TRUE(text.isString() && !json_t(10000000000000000000ULL).isString());
    EXPECT_EQ(null.size(), 0u);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(!num);
    EXPECT_TRUE(!json_t(json::EmptyArray));
    json_t a = arr({1, json_t(json::NoValue), 3});
    EXPECT_EQ(a.size(), 3u);
    // size() counts the NoValue in the middle, sizeWithoutNoValues() leaves it out: 3 against 2.
    EXPECT_EQ(a.sizeWithoutNoValues(), 2u);
    EXPECT_EQ(num.psize(), 0u);
}

TEST(JsonValue, CopiesShareBodiesUntilWritten) {
    json_t a = arr({1, 2});
    json_t b = a;
    EXPECT_FALSE(a.is_unique());
    EXPECT_FALSE(b.is_unique());
    // The non-const lookup gives b a body of its own before it hands out the reference, so the 9
    // cannot reach a.
    b[0] = 9;
    EXPECT_EQ(a[0].asInteger(), 1);
    EXPECT_EQ(b[0].asInteger(), 9);
    // Once b has left, the old body has a as its only holder, so both report unique.
    EXPECT_TRUE(a.is_unique());
    EXPECT_TRUE(b.is_unique());

    // Unsharing copies one level only: the inner array stays shared.
    json_t outer = arr({arr({1})});
    json_t copy = outer;
    EXPECT_TRUE(copy.make_unique(true));
    // The new top level holds a copy of the inner value, and that copy shares its body with the
    // element in outer.
    EXPECT_FALSE(copy._elements()[0].is_unique());
    json_t deep = outer;
    // With false the copying goes down through the levels, so the inner array gets a body of its
    // own too.
    EXPECT_TRUE(deep.make_unique(false));
    EXPECT_TRUE(deep._elements()[0].is_unique());
    // The result tells whether anything had to be copied; a second call finds nothing shared.
    EXPECT_FALSE(deep.make_unique(false));
}

TEST(JsonValue, AssignmentFromItselfOrFromInsideItsBody) {
    json_t a = arr({json_t("first"), 2});
    json_t& self = a;
    a = self;
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].asString().native(), "first");

    a = a[0];  // the element lives in the body that the assignment releases
    EXPECT_TRUE(a.isString());
    EXPECT_EQ(a.asString().native(), "first");

    json_t o = json::initObject("k", json::initObject("inner", 7));
    // The same hazard as with the array, now with a member: o["k"] lives in the body that o gives
    // up.
    o = o["k"];
    EXPECT_EQ(o["inner"].asInteger(), 7);
}

// A value assigned or pushed into itself, at any depth, holds a copy of what
// it was before (with the member the lookup added still NoValue); and a
// lookup that turns an array into an object keeps the element being
// assigned alive until it is copied. Under ASan a body that contains itself
// shows as a leak and a freed element as a use after free.
TEST(JsonValue, AssignmentIntoItselfOrFromAReplacedArray) {
    // It captures nothing, so it converts to the plain function pointer that the cases below take
    // as show.
    auto text = [](json_t const& v) {
        std::ostringstream os;
        os << v;
        return os.str();
    };
    struct case_t {
        char const* name;
        // The cases are lambdas without captures, kept as function pointers; they cannot see the
        // local text and so get it as an argument.
        std::string (*run)(std::string (*)(json_t const&));
        char const* want;
    };
    using show_t = std::string (*)(json_t const&);
    case_t const cases[] = {
        {"o[self] = o", [](show_t show) {
             json_t o = json::initObject("a", 1);
             o["self"] = o;
             return show(o);
         }, R"({"a":1,"self":{"a":1}})"},
        {"a[0] = a", [](show_t show) {
             json_t a = arr({1, 2});
             a[0] = a;
             return show(a);
         }, "[[1,2],2]"},
        {"o[a][c] = o", [](show_t show) {
             // The copy is taken with "c" already added to the inner object but still NoValue.
             // NoValue members are not written, so the nested text shows only b.
             json_t o = json::initObject("a", json::initObject("b", 1));
             o["a"]["c"] = o;
             return show(o);
         }, R"({"a":{"b":1,"c":{"a":{"b":1}}}})"},
        {"*begin = o", [](show_t show) {
             json_t o = json::initObject("a", 1);
             *o.begin() = o;
             return show(o);
         }, R"({"a":{"a":1}})"},
        {"a[0].push_back(a)", [](show_t show) {
             // a[0] is the scalar 1, which the push turns into an array of itself and the new
             // element; the element is a as it was, [1].
             json_t a = arr({1});
             a[0].push_back(a);
             return show(a);
         }, "[[1,[1]]]"},
        {"fill(o)(self, o)", [](show_t show) {
             json_t o = json::initObject("a", 1);
             json::fill into(o);
             into("self", o);
             return show(o);
         }, R"({"a":1,"self":{"a":1}})"},
        {"a[x] = a[1]", [](show_t show) {
             json_t a = arr({1, json_t("two"), arr({3})});
             // "x" is no position key, so the lookup rebuilds a as an object with its elements
             // under "#0#" to "#2#". The element a[1] refers to must survive that until the
             // assignment has copied it.
             a["x"] = a[1];
             return show(a);
         }, R"({"#0#":1,"#1#":"two","#2#":[3],"x":"two"})"},
        {"fill(a)(x, a[2])", [](show_t show) {
             json_t a = arr({1, json_t("two"), arr({3})});
             json::fill into(a);
             // By the second call a is an object, and position 0 then finds the member "#0#", so y
             // gets 1.
             into("x", a[2])("y", a[0]);
             return show(a);
         }, R"({"#0#":1,"#1#":"two","#2#":[3],"x":[3],"y":1})"},
        {"a[x] = a", [](show_t show) {
             json_t a = arr({1});
             // The array has become an object before it is copied, which is why the inner value
             // reads {"#0#":1} and not [1].
             a["x"] = a;
             return show(a);
         }, R"({"#0#":1,"x":{"#0#":1}})"},
        {"o[new] = o[old]", [](show_t show) {
             json_t o = json::initObject("old", arr({1}));
             // Adding "new" may rebuild or move the members while the reference to "old" is still
             // in use.
             o["new"] = o["old"];
             return show(o);
         }, R"({"new":[1],"old":[1]})"},
    };
    for (auto const& c : cases) EXPECT_EQ(c.run(text), c.want) << c.name;

    // A copy taken before is left as it was.
    json_t o = json::initObject("a", 1);
    // This second holder makes the next line write to a shared body, which has to be split first.
    json_t before = o;
    o["self"] = o;
    EXPECT_EQ(text(before), R"({"a":1})");
    // One level down the member is NoValue, so the nesting ends there and does not go round in a
    // circle.
    EXPECT_EQ(text(o["self"]["self"]), "novalue");
}

TEST(JsonValue, MovesAndSwap) {
    json_t a("a"), b = arr({1});
    json_t c(std::move(a));
    // A value moved from is left as Null, not as NoValue, and can still be used.
    EXPECT_TRUE(a.isNull() && !a.isNoValue());
    EXPECT_EQ(c.asString().native(), "a");
    c = std::move(b);  // exchanges
    EXPECT_TRUE(c.isArray());
    EXPECT_EQ(b.asString().native(), "a");

    // third shares the body of x. The swap has to pass that body to y without copying it, or third
    // would be unique afterwards.
    json_t x = arr({1, 2}), third = x, y(5);
    velmora::swap(x, y);
    EXPECT_EQ(x.asInteger(), 5);
    EXPECT_EQ(y.size(), 2u);
    EXPECT_FALSE(third.is_unique());  // still shared with y
}

TEST(JsonValue, AssignmentsFromPlainValues) {
    json_t v(json::Null);
    v = 7;
    EXPECT_EQ(v.type(), kind::integer);
    v = "s";
    EXPECT_EQ(v.type(), kind::string);
    v = json::True;
    EXPECT_EQ(v.type(), kind::boolean);
    v = 2.5;
    EXPECT_EQ(v.type(), kind::real);
    v = json::NoValue;
    EXPECT_EQ(v.type(), kind::novalue);
    v = json::EmptyObject;
    EXPECT_EQ(v.type(), kind::object);
    // A failed build leaves the target as it was.
    v = 3;
    // 0xFF cannot occur in UTF-8, so the string is refused before v has been changed.
    EXPECT_THROW(v = std::string("\xFF"), velmora::utf8::invalid_byte);
    EXPECT_EQ(v.asInteger(), 3);

    json::detail::genericnumber_t n;
    n.text = u8string("123456789012345678901234");
    v = n;
    EXPECT_EQ(v.type(), kind::huge);
    // The text stays set while real is added, and integer is added on top of both. The three
    // assignments thus show the order of choice: integer first, then real, then text.
    n.real = 1.5;
    v = n;
    EXPECT_EQ(v.type(), kind::real);
    n.integer = 4;
    v = n;
    EXPECT_EQ(v.type(), kind::integer);

    v._setHuge(u8string("-99999999999999999999"));
    EXPECT_EQ(v.type(), kind::huge);
    EXPECT_EQ(v.asString().native(), "-99999999999999999999");
}

TEST(JsonValue, TakingOverContainers) {
    std::vector<json_t> elems{1, 2, 3};
    // This form empties the caller's vector although it is passed without std::move; a const
    // vector, as in the last case here, is copied instead.
    json_t a(json::EmptyArray, elems);
    EXPECT_TRUE(elems.empty());
    EXPECT_EQ(a.size(), 3u);
    json::object_map_t m;
    m.insert(json::object_map_t::value_type(u8string("k"), json_t(1)));
    json_t o(json::EmptyObject, m);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(o["k"].asInteger(), 1);
    std::vector<json_t> const kept{1};
    json_t copied(kept);
    EXPECT_EQ(kept.size(), 1u);
}

TEST(JsonValue, RawDataOwnsCopiesOrRefers) {
    json_t r(json::Pointer(16));
    EXPECT_EQ(r.psize(), 16u);
    char* p = r.asPointer<char>();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) p[i] = char('a' + i);
    json_t c = r;
    EXPECT_FALSE(r.is_unique());
    // Asking for a writable pointer unshares first, so q points to a new copy of the 16 bytes. r
    // keeps the old body, which is why p may still be read below.
    char* q = c.asPointer<char>();
    EXPECT_NE(q, p);
    EXPECT_EQ(std::string(q, 16), std::string(p, 16));
    EXPECT_TRUE(r.is_unique() && c.is_unique());

    // Owned from array new: the value frees it (the sanitizer checks).
    json_t owned(json::Pointer(new unsigned char[3]{1, 2, 3}, 3, true));
    EXPECT_EQ(owned.asPointer<unsigned char>()[2], 3);

    // A bare pointer: never copied as bytes, never freed.
    int handle = 0;
    // Size 0 without ownership means the address itself is the value, so copies hand back the same
    // pointer.
    json_t bare(json::Pointer(&handle, 0, false));
    json_t bare2 = bare;
    EXPECT_FALSE(bare.empty());
    EXPECT_EQ(bare2.asPointer<int>(), &handle);
    EXPECT_TRUE(json_t(json::Pointer(nullptr, 0, false)).empty());
    // A value that is not raw data has no bytes to point to and gives null.
    EXPECT_EQ(json_t(5).asPointer<char>(), nullptr);
}

// --- element access and mutation ---

TEST(JsonAccess, KeyLookupOnScalarsAndContainers) {
    // The loop takes each value by copy because the lookups below change its kind.
    for (json_t v : {json_t(json::True), json_t(4), json_t(2.5), json_t("s")}) {
        SCOPED_TRACE(v.asString().native());
        json_t const before = v;
        // The empty key on a scalar means the scalar itself, so the value's own address comes back
        // and nothing is converted.
        EXPECT_EQ(&v[""], &v);
        // The lookup alone has an effect: the scalar becomes an object that keeps its old value
        // under the empty key and gains "x" as NoValue, two members in all.
        v["x"];
        ASSERT_TRUE(v.isObject());
        EXPECT_EQ(v.size(), 2u);
        EXPECT_TRUE(v.get("", json_t(json::Null)) == before);
        EXPECT_TRUE(v._members().find(u8string("x"))->second.isNoValue());
    }
    // Null and NoValue have no content to keep under the empty key, so "x" is the only member.
    for (json_t v : {json_t(json::Null), json_t(json::NoValue)}) {
        v["x"];
        ASSERT_TRUE(v.isObject());
        EXPECT_EQ(v.size(), 1u);
    }
    json_t a = arr({10, 11, 12});
    EXPECT_EQ(a["#1#"].asInteger(), 11);
    // On an array the empty key stands for the first element, which is why an empty array throws
    // below.
    EXPECT_EQ(a[""].asInteger(), 10);
    a["x"];
    EXPECT_EQ(keys(a), (std::vector<std::string>{"#0#", "#1#", "#2#", "x"}));
    EXPECT_THROW(json_t(json::EmptyArray)[""], std::out_of_range);
}

TEST(JsonAccess, PositionAccessAndItsErrors) {
    json_t o = json::initObject("b", 2)("a", 1);
    // Positions in an object follow the order of the keys, not that of insertion: "a" was added
    // last and is still at 0.
    EXPECT_EQ(o["#0#"].asInteger(), 1);
    EXPECT_EQ(o[1].asInteger(), 2);
    // A position key past the end throws; unlike an ordinary key it does not add a member.
    EXPECT_EQ(error_of([&] { o["#5#"]; }), "invalid json::Object index");
    json_t s("s");
    EXPECT_EQ(&s[0], &s);
    EXPECT_EQ(error_of([&] { s[1]; }), "invalid json_t index");
    json_t const none(json::NoValue);
    // NoValue has size 0, so unlike a scalar it has no position 0.
    EXPECT_EQ(error_of([&] { none[0]; }), "invalid json_t index");
    EXPECT_THROW(arr({1})[5], std::out_of_range);
    // Ordinary keys that look almost like position keys.
    for (char const* k : {"##", "#", "#1", "#a#", "#-1#", "#99999999999999999999#"}) {
        EXPECT_EQ(json_t::_key(u8string(k)), -1) << k;
    }
    EXPECT_EQ(json_t::_key(u8string("#12#")), 12);
    EXPECT_EQ(json_t::_key(12).native(), "#12#");
}

TEST(JsonAccess, ExistsAndGetNeverInsert) {
    json_t o = json::initObject("a", json_t(json::NoValue))("b", 1);
    // A member holding NoValue counts as absent, although it still takes part in size().
    EXPECT_FALSE(o.exists("a"));
    EXPECT_FALSE(o.exists("zz"));
    EXPECT_TRUE(o.exists("b"));
    json_t const& co = o;
    EXPECT_TRUE(co["a"].isNoValue());
    EXPECT_TRUE(co["missing"].isNoValue());
    EXPECT_EQ(o.size(), 2u);
    json_t const fallback(42);
    // get returns a reference to the caller's own fallback, so the fallback must live as long as
    // the result is used.
    EXPECT_EQ(&co.get("missing", fallback), &fallback);
    EXPECT_EQ(&co.get(9, fallback), &fallback);
    EXPECT_FALSE(arr({json_t(json::NoValue)}).exists(0));
    EXPECT_TRUE(arr({1}).exists(""));
    EXPECT_FALSE(arr({1}).exists("k"));
    EXPECT_TRUE(json_t(3).exists(""));
    EXPECT_FALSE(json_t(json::NoValue).exists(""));
}

TEST(JsonAccess, WritesThroughOneHolderLeaveTheOther) {
    json_t a = json::initObject("x", 1);
    json_t b = a;
    a["k"] = 2;
    EXPECT_TRUE(a.exists("k"));
    EXPECT_FALSE(b.exists("k"));
    EXPECT_EQ(b.size(), 1u);
    // Even a read-only lookup unshares.
    json_t c = a;
    json_t const& cc = c;
    (void)cc["x"];
    EXPECT_TRUE(a.is_unique() && c.is_unique());
}

// A peek reads a member in either form of the body and leaves a shared
// body shared.
TEST(JsonAccess, PeekFindsMembersWithoutUnsharing) {
    json_t parsed = json::NoValue;
    std::istringstream("{\"a\":1,\"gone\":null,\"uuid\":\"x\"}") >> parsed;
    json_t const built = json::initObject("uuid", "x")("none", json_t(json::NoValue))("a", 1);
    for (json_t const& value : {parsed, built}) {
        // The second holder is here so that any unsharing by peek would show, both in is_unique
        // and as a changed payload address.
        json_t const other = value;
        ASSERT_NE(value.peek("uuid"), nullptr);
        EXPECT_EQ(value.peek("uuid")->asString(), u8string("x"));
        EXPECT_EQ(value.peek("a")->_int(), 1);
        EXPECT_EQ(value.peek("missing"), nullptr);
        // The parsed object has no such member and the built one has it as NoValue; peek gives
        // null for both.
        EXPECT_EQ(value.peek("none"), nullptr);
        EXPECT_FALSE(value.is_unique());
        EXPECT_EQ(value._payload(), other._payload());
    }
    // A JSON null is a member like others and is found, unlike a NoValue.
    EXPECT_TRUE(parsed.peek("gone")->isNull());
    EXPECT_EQ(arr({1}).peek("0"), nullptr);
    EXPECT_EQ(json_t(3).peek(""), nullptr);
}

TEST(JsonAccess, PushBack) {
    json_t none(json::NoValue), null(json::Null), s("s");
    // The three start values differ: NoValue simply becomes the pushed value, Null becomes an
    // array with one element, and a scalar becomes an array with itself in front.
    none.push_back(5);
    null.push_back(5);
    s.push_back(5);
    EXPECT_EQ(none.type(), kind::integer);
    EXPECT_TRUE(null == arr({5}));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].asString().native(), "s");
    EXPECT_EQ(s[1].asInteger(), 5);

    json_t a = arr({1});
    a.push_back(a[0]);  // from inside its own body
    EXPECT_TRUE(a == arr({1, 1}));

    json_t o(json::EmptyObject);
    for (int i = 0; i < 100; ++i) o.push_back(i);
    ASSERT_EQ(o.size(), 100u);
    // A push into an object makes a key of U+10FFFF and a counter, and such keys sort in the order
    // of the pushes.
    EXPECT_EQ(o._members().index(0)->first, gen0);
    EXPECT_EQ(o._members().index(1)->first, gen1);
    std::vector<std::string> k = keys(o);
    // The iterator shows a made key as its position, so the U+10FFFF never appears here.
    EXPECT_EQ(k[0], "#0#");
    EXPECT_EQ(k[99], "#99#");
    // Every value is added, in the order pushed, past digit runs and ':'.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(o[std::uint64_t(i)].asInteger(), i) << i;

    // A key beginning with a digit sorts last; pushes still add values.
    json_t d = json::initObject("7", 0);
    for (int i = 1; i <= 5; ++i) d.push_back(i);
    EXPECT_EQ(d.size(), 6u);
    // The five pushed values take positions 0 to 4 and "7" comes after them at 5, so d[0] is the
    // first push.
    EXPECT_EQ(d[0].asInteger(), 1);
    EXPECT_EQ(d[4].asInteger(), 5);
}

TEST(JsonAccess, EraseAndPurge) {
    json_t a = arr({1, 2, 3});
    // Erasing from an array leaves a NoValue in place, so the other elements keep their positions;
    // purge later closes the gaps.
    a.erase(1);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.sizeWithoutNoValues(), 2u);
    EXPECT_TRUE(a._elements()[1].isNoValue());
    a.purge();
    EXPECT_TRUE(a == arr({1, 3}));
    a.erase("#0#");
    a.erase("");
    a.erase("key");
    EXPECT_TRUE(a._elements()[0].isNoValue());

    json_t o = json::initObject("a", 1)("b", json_t(json::NoValue))("c", 3);
    // In an object a position key picks by key order, so this removes "a", and removes it
    // outright: b as NoValue and c remain, size 2.
    o.erase("#0#");
    EXPECT_FALSE(o.exists("a"));
    o.erase("missing");
    // A position past the end is ignored here, while a lookup with it would throw.
    o.erase(std::uint64_t(7));
    EXPECT_EQ(o.size(), 2u);
    o.purge();
    EXPECT_EQ(o.size(), 1u);
    EXPECT_EQ(o["c"].asInteger(), 3);

    json_t s("s");
    s.erase("x");
    EXPECT_TRUE(s.isString());
    // A scalar is its own position 0, so erasing that turns the whole value into NoValue.
    s.erase(std::uint64_t(0));
    EXPECT_TRUE(s.isNoValue());
}

TEST(JsonAccess, ContainerCopies) {
    json_t a = arr({json_t("x"), 2});
    json::object_map_t m = json_t(arr({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})).asObjectCopy();
    EXPECT_EQ(m.index(2)->first.native(), "#2#");
    // Digit runs in keys compare as numbers. In plain byte order "#10#" would come before "#2#"
    // and stand at index 2.
    EXPECT_EQ(m.index(10)->first.native(), "#10#");
    EXPECT_EQ(json_t(5).asObjectCopy().begin()->first.native(), "");
    EXPECT_TRUE(json_t(json::Null).asObjectCopy().empty());
    // The NoValue member is copied along, so the array has two elements.
    EXPECT_EQ(json::initObject("b", 2)("a", json_t(json::NoValue)).value().asArrayCopy().size(), 2u);
    EXPECT_EQ(json_t("s").asArrayCopy().size(), 1u);
    EXPECT_TRUE(json_t(json::NoValue).asArrayCopy().empty());
    EXPECT_EQ(a.asArrayCopy().size(), 2u);
}

TEST(JsonAccess, FillBuilds) {
    json_t o = json::initObject("a", 1)("b", 2);
    EXPECT_EQ(o.size(), 2u);
    EXPECT_EQ(o["b"].asInteger(), 2);
    json_t a = json::initArray(1)(json_t("y"));
    EXPECT_EQ(a.size(), 2u);
    json_t mine(json::Null);
    // fill keeps working on mine itself and not on a copy; the first keyed call turns the Null
    // into an object.
    json::fill into(mine);
    into("k", 3)("l", 4);
    EXPECT_EQ(mine.size(), 2u);
    // Without a key the value is pushed, so it is found by position.
    json_t pushed = json::initObject(json_t(9));
    EXPECT_EQ(pushed[0].asInteger(), 9);
}

// --- iteration ---

TEST(JsonIteration, WalksEveryKind) {
    json_t o = json::initObject("b", 1)("a", 2)("a10", 3)("a9", 4);
    std::vector<long long> vals;
    for (json_t const& v : o) vals.push_back(v.asInteger());
    // Key order is a, a9, a10, b, because 9 is less than 10 as a number; their values are 2, 4, 3
    // and 1.
    EXPECT_EQ(vals, (std::vector<long long>{2, 4, 3, 1}));
    EXPECT_EQ(keys(o), (std::vector<std::string>{"a", "a9", "a10", "b"}));

    json_t a = arr({7, json_t(json::NoValue), 8});
    EXPECT_EQ(keys(a), (std::vector<std::string>{"#0#", "#1#", "#2#"}));
    // Iteration does not skip NoValue, so iterator distance and array position stay the same
    // thing.
    EXPECT_TRUE((*(a.begin() + 1)).isNoValue());

    json_t x("x");
    EXPECT_EQ(keys(x), (std::vector<std::string>{""}));
    EXPECT_EQ(x.begin()->asString().native(), "x");
    EXPECT_EQ(keys(json_t(json::Null)), std::vector<std::string>{});
    EXPECT_EQ(keys(json_t(json::NoValue)), std::vector<std::string>{});
    EXPECT_EQ(keys(json_t(5)).size(), 1u);

    json_t pushed(json::EmptyObject);
    pushed.push_back(1);
    pushed.push_back(2);
    EXPECT_EQ(keys(pushed), (std::vector<std::string>{"#0#", "#1#"}));
}

TEST(JsonIteration, ScalarPositionsAndErrors) {
    json_t five(5);
    // A scalar is walked as a range of one element, with only begin and end as positions; stepping
    // outside them throws.
    EXPECT_EQ(five.end() - five.begin(), 1);
    EXPECT_EQ(five.begin() - five.end(), -1);
    EXPECT_EQ(error_of([&] { five.begin() - 1; }), "can't decrement");
    EXPECT_EQ((five.end() - 1)->asInteger(), 5);
    EXPECT_EQ(error_of([&] { *five.end(); }), "can't dereference");
    EXPECT_EQ(error_of([&] { auto e = five.end(); ++e; }), "can't increment");
    json_t null(json::Null);
    // Null has nothing to walk, so begin and end are the same and there is no step back from end.
    EXPECT_EQ(null.begin(), null.end());
    EXPECT_EQ(error_of([&] { null.end() - 1; }), "can't decrement");
    EXPECT_TRUE(five.begin() < five.end());
}

TEST(JsonIteration, StartingToWalkACopyUnsharesIt) {
    json_t a = arr({1, 2});
    json_t b = a;
    // begin() on a non-const value unshares at once, before any write, since the iterator can hand
    // out writable references.
    auto it = b.begin();
    EXPECT_TRUE(a.is_unique() && b.is_unique());
    *it = 9;
    EXPECT_EQ(a[0].asInteger(), 1);
    EXPECT_EQ(b[0].asInteger(), 9);
}

TEST(JsonIteration, IteratorsFollowTheirValueAcrossCopies) {
    for (bool object : {false, true}) {
        SCOPED_TRACE(object ? "object" : "array");
        json_t v = object ? json_t(json::initObject("a", 1)("b", 2)) : arr({1, 2});
        auto it = v.begin();
        auto end = v.end();
        ++it;
        json_t copy = v;  // shared again after the iterator was made
        *it = 20;
        EXPECT_EQ(copy[1].asInteger(), 2);
        EXPECT_EQ(v[1].asInteger(), 20);
        ++it;
        // end was taken before the write gave v a new body, and it must still compare equal to an
        // iterator that has walked past the last element.
        EXPECT_TRUE(it == end);

        // Another holder unshared first: the iterator must not write into it.
        json_t w = v;
        auto wit = w.begin();
        json_t other = w;
        w[0] = 5;  // w gets a new body, `other` keeps the old one
        *wit = 7;
        // wit was made on the body that other now holds alone. Its write has to go to the present
        // body of w, and other still reads 1.
        EXPECT_EQ(w[0].asInteger(), 7);
        EXPECT_EQ(other[0].asInteger(), 1);
    }
}

TEST(JsonIteration, ErasingThroughIterators) {
    json_t a = arr({1, 2, 3});
    // Erasing in the loop is fine for an array because the element only becomes NoValue and no
    // position shifts.
    for (auto it = a.begin(); it != a.end(); ++it) a.erase(it);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.sizeWithoutNoValues(), 0u);

    json_t o = json::initObject("a", 1)("b", 2)("c", 3);
    for (auto it = o.begin(); it != o.end();) {
        // An object really loses the member, so the loop steps on first and erases through a copy
        // of the old position.
        auto here = it;
        ++it;
        if (here->asInteger() != 2) o.erase(here);
    }
    EXPECT_EQ(o.size(), 1u);
    EXPECT_EQ(o["b"].asInteger(), 2);

    json_t s("s");
    s.erase(s.begin());
    EXPECT_TRUE(s.isNoValue());
}

TEST(JsonIteration, RangeIterators) {
    json_t o = json::initObject("b", 1)("a", 2);
    std::string seen;
    // The range iterator carries its own end and tests as false there, so the loop needs no second
    // iterator.
    for (auto i = velmora::makeiter(o); i; ++i) seen += i.key().native() + "=" + i->asString().native() + ";";
    EXPECT_EQ(seen, "a=2;b=1;");
    json_t const& co = o;
    auto c = velmora::makeiter(co);
    auto d = c;
    ++c;
    EXPECT_EQ(c.key().native(), "b");
    EXPECT_EQ(d.key().native(), "a");  // copies go on independently
    json_t const empty(json::EmptyArray);
    EXPECT_FALSE(velmora::makeiter(empty));
    json_t one(1);
    auto i = velmora::makeiter(one);
    EXPECT_TRUE(i);
    // A scalar has one position, so the first step already reaches the end.
    EXPECT_FALSE(++i);

    json::object_map_t m = o.asObjectCopy();
    std::string mk;
    // Over the plain map the iterator gives key and value pairs, hence first in place of key().
    for (auto j = velmora::makeiter(m); j; ++j) mk += j->first.native();
    EXPECT_EQ(mk, "ab");
}

// --- text helpers over values ---

TEST(JsonText, AnystringStringifyAndJoin) {
    EXPECT_EQ(velmora::anystring_t(json_t("t"))->native(), "t");
    EXPECT_TRUE(velmora::anystring_t(json_t(json::Null))->empty());
    EXPECT_TRUE(velmora::anystring_t(json_t(json::NoValue))->empty());
    EXPECT_EQ(velmora::stringify(json_t(12)).native(), "12");
    u8string const sep("; ");
    EXPECT_EQ(velmora::join(sep, std::vector<json_t>{"x", "y", "z"}).native(), "x; y; z");
    EXPECT_EQ(velmora::join(sep, std::vector<json_t>{1}).native(), "1");
    EXPECT_EQ(velmora::join(sep, std::vector<json_t>{1, 2}).native(), "1; 2");
    EXPECT_EQ(velmora::join(sep, std::vector<json_t>{}).native(), "");
    // A Null joins as an empty piece but keeps its place, so two separators stand next to each
    // other.
    EXPECT_EQ(velmora::join(sep, std::vector<json_t>{"a", json_t(json::Null), "b"}).native(), "a; ; b");
}

TEST(JsonText, DebugManipulatorSetsTheStreamWord) {
    // The second stream never gets the manipulator, which shows that the flag belongs to one
    // stream and is not global.
    std::istringstream a, b;
    a >> json::debug(true);
    EXPECT_TRUE(json::detail::hasDebugFlag(a));
    EXPECT_FALSE(json::detail::hasDebugFlag(b));
    a >> json::debug(false);
    EXPECT_FALSE(json::detail::hasDebugFlag(a));
}
