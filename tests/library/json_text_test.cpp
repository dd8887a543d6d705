// Text payloads of strings and huge integers: one allocation holding the
// counts and the bytes, from a parsed document's arena or from the heap. The
// same text must come out whichever way it went in, keep its code-point count
// as it was given, and outlive the document it was read from (the sanitizers
// catch a text freed with its arena or given back the wrong way).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/json.h"
#include "velmora/json_binary.h"

#include "json_fixtures.h"

namespace {

using velmora::json_t;
using velmora::u8string;
namespace json = velmora::json;
namespace kind = velmora::json::detail::type;
using jsontest::binary_of;
using jsontest::read_binary;
using jsontest::read_text;

// The JSON text of a string value (escapes as the writer makes them).
std::string quoted(std::string const& bytes) { return jsontest::compact(json_t(bytes)); }

struct text_case_t {
    char const* what;
    std::string bytes;
    std::size_t points;
};

// Around the sizes where a text stops fitting in place, multi-byte text and
// text the reader has to unescape.
std::vector<text_case_t> const& text_cases() {
    static std::vector<text_case_t> const cases = {
        {"empty", "", 0},
        {"one byte", "a", 1},
        {"15 bytes", std::string(15, 'x'), 15},
        {"16 bytes", std::string(16, 'y'), 16},
        {"uuid", "/UUID(0a1b2c3d-0000-4111-8222-333344445555)/", 44},
        {"multi-byte", "caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80", 7},
        {"escapes", "a\"b\\c\nd\te\x01", 10},
        {"long", std::string(5000, 'z') + "\xC3\xA9", 5001},
    };
    return cases;
}

// Every way a text comes in: built by a caller (heap), read alone (heap) or
// inside a document (arena), by the text and by the binary reader.
TEST(JsonTextPayload, SameTextWhicheverWayItCameIn) {
    for (auto const& c : text_cases()) {
        SCOPED_TRACE(c.what);
        json_t const built(c.bytes);
        std::string const text = quoted(c.bytes);
        // Copies would be texts of their own: the documents are kept and
        // their entries looked at in place.
        json_t const from_u8string(u8string(c.bytes));
        json_t const text_alone = read_text(text);
        json_t const text_doc = read_text("[" + text + "," + text + "]");
        json_t const binary_alone = read_binary(binary_of(built));
        json_t const binary_doc = read_binary(binary_of(read_text("{\"k\":[1," + text + "]}")));
        std::pair<char const*, json_t const*> const ways[] = {
            {"built", &built},
            {"u8string", &from_u8string},
            {"text alone", &text_alone},
            {"text in a document", &text_doc._elements()[1]},
            {"binary alone", &binary_alone},
            {"binary in a document", &binary_doc._members().begin()->second._elements()[1]},
        };
        for (auto const& [way, p] : ways) {
            SCOPED_TRACE(way);
            json_t const& v = *p;
            ASSERT_TRUE(v.isString());
            EXPECT_EQ(v._text().native(), c.bytes);
            EXPECT_EQ(v._text().length(), c.points);
            u8string const s = v.asString();
            EXPECT_EQ(s.native(), c.bytes);
            EXPECT_EQ(s.length(), c.points);
            EXPECT_EQ(jsontest::compact(v), text);
            EXPECT_EQ(binary_of(v), binary_of(built));
            EXPECT_EQ(v.compare(built), 0);
        }
    }
}

// Huge integers take the same payload: written as their digits, compared by
// value, and read back from either form.
TEST(JsonTextPayload, HugeIntegers) {
    std::string const digits[] = {"18446744073709551616", "-92233720368547758080", std::string(400, '9')};
    for (auto const& d : digits) {
        SCOPED_TRACE(d.substr(0, 24));
        json_t const built = jsontest::huge(d);
        json_t const alone = read_text(d);
        json_t const doc = read_text("[" + d + "]");
        json_t const binary_alone = read_binary(binary_of(built));
        json_t const binary_doc = read_binary(binary_of(doc));
        for (json_t const* p : {&built, &alone, &doc._elements()[0], &binary_alone, &binary_doc._elements()[0]}) {
            json_t const& v = *p;
            ASSERT_TRUE(v.isHuge());
            EXPECT_EQ(v._text().native(), d);
            EXPECT_EQ(v._text().length(), d.size());
            EXPECT_EQ(v.asString().native(), d);
            EXPECT_EQ(jsontest::compact(v), d);
            EXPECT_EQ(v.compare(built), 0);
        }
    }
    EXPECT_EQ(json_t(18446744073709551615ULL)._text().length(), 20u);
    EXPECT_LT(jsontest::huge("-18446744073709551616").compare(jsontest::huge("18446744073709551616")), 0);
    EXPECT_LT(jsontest::huge("18446744073709551616").compare(jsontest::huge("28446744073709551616")), 0);
    EXPECT_GT(jsontest::huge("118446744073709551616").compare(jsontest::huge("28446744073709551616")), 0);
    // From the first 15 digits.
    EXPECT_EQ(jsontest::huge("18446744073709551616").asReal(), 18446744073709500000.0);
}

// Bytes kept ill-formed under a replacing policy stay as they are, with the
// count the caller's text had: reading them back never checks them again
// (which would throw under the default policy).
TEST(JsonTextPayload, IllFormedBytesKeepTheirCount) {
    velmora::unicode::policy_replace const keep(0xFFFD);
    std::string const cases[] = {"a\xFF" "b", "\xC3", std::string(20, 'q') + "\xED\xA0\x80" + "r"};
    for (auto const& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        u8string const given(bytes, keep);
        json_t const v(given);
        json_t const copy = v;
        for (json_t const* x : {&v, &copy}) {
            EXPECT_EQ(x->_text().native(), bytes);
            EXPECT_EQ(x->_text().length(), given.length());
            u8string const back = x->asString();
            EXPECT_EQ(back.native(), bytes);
            EXPECT_EQ(back.length(), given.length());
            EXPECT_EQ(x->compare(v), 0);
        }
    }
}

// Texts taken out of a parsed document, moved or copied into another one,
// stay readable after their document is gone; texts of the document taken
// by another document go back to their own arena.
TEST(JsonTextPayload, TextsOutliveTheirDocument) {
    std::string const longer(300, 'L');
    std::string const text = R"({"a":")" + longer + R"(","b":"short","c":[")" + longer + R"(",123456789012345678901234]})";
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        json_t doc = binary ? read_binary(binary_of(read_text(text))) : read_text(text);
        json_t other = read_text(R"({"x":"from another document"})");
        json_t moved(std::move(doc["a"]));
        json_t copied = doc["b"];
        json_t huge(json::Null);
        huge.swap(doc["c"][1]);
        other["y"] = std::move(doc["c"][0]);
        other["z"] = doc["b"];
        doc = json::Null;
        EXPECT_EQ(moved._text().native(), longer);
        EXPECT_EQ(copied.asString().native(), "short");
        EXPECT_EQ(jsontest::compact(huge), "123456789012345678901234");
        EXPECT_EQ(jsontest::compact(other), R"({"x":"from another document","y":")" + longer + R"(","z":"short"})");
        other = json::Null;
        EXPECT_EQ(moved.compare(json_t(longer)), 0);
    }
}

// Texts of 4 GiB and more keep their counts in a wider form after the
// header; only the counts are checked here, on room for the header alone.
TEST(JsonTextPayload, CountsOfVeryLargeTexts) {
    using velmora::json::detail::text_t;
    struct case_t {
        std::uint64_t bytes, points;
        std::size_t header;  // where the bytes start
    };
    case_t const cases[] = {
        {0xFFFFFFFEull, 0xFFFFFFF0ull, 8},
        {0xFFFFFFFFull, 0xFFFFFFFFull, 24},
        {0x100000005ull, 7, 24},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(text_t::_room(std::size_t(c.bytes)), c.header + c.bytes);
        alignas(8) unsigned char room[24] = {};
        text_t const* t = text_t::_start(room, std::size_t(c.bytes), std::size_t(c.points));
        EXPECT_EQ(t->native().size(), c.bytes);
        EXPECT_EQ(t->length(), c.points);
        EXPECT_EQ(reinterpret_cast<unsigned char const*>(t->native().data()), room + c.header);
    }
}

}  // namespace
