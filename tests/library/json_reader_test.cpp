/*
 * Tests of the JSON reader, from single tokens to whole documents, with both good and bad input.
 * Most cases go through read(), which runs one extraction with debug reports switched on and
 * returns the value, the stream state, the captured reports and the text left unread. A value
 * passed in beforehand shows that a failed read leaves its target unchanged. The stream buffers
 * defined here hand out the same text in small pieces, without a get area, or with an error part
 * way, since the reader works directly on the buffer. The later tests use the string and number
 * scanners on their own and compare UTF-8 checking with the text type.
 */
#include <velmora/json.h>

#include "json_fixtures.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <velmora/base92.h>

#include "testsupport.h"

using velmora::json_t;
namespace json = velmora::json;
namespace kind = velmora::json::detail::type;

namespace {

using jsontest::compact;

// Holds standard error for the life of the object.
class capture_cerr_t {
public:
    // rdbuf() installs the new buffer and returns the previous one, which is what _old keeps. _buf
    // must be declared before _old, because members are built in that order and _buf's buffer is
    // handed over here.
    capture_cerr_t() : _old(std::cerr.rdbuf(_buf.rdbuf())) {}
    // Runs before _buf is destroyed, so std::cerr is never left pointing at a dead buffer.
    ~capture_cerr_t() { std::cerr.rdbuf(_old); }
    std::string text() const { return _buf.str(); }

private:
    std::ostringstream _buf;
    std::streambuf* _old;
};

// What one extraction leaves behind. The flags are those the reader set, taken before the rest of
// the stream is collected.
struct result_t {
    bool failed;
    bool eof;
    json_t value;
    std::string messages;  // the debug reports, one per line
    std::string rest;      // what the reader left in the stream
};

// Reads one value with reports on. The value starts as a copy of the initial one, so after a
// failure a caller can check that it is still there.
result_t read_from(std::istream& is, json_t const& initial = json_t(json::Null)) {
    result_t r{false, false, initial, {}, {}};
    is >> json::debug(true);
    {
        // The inner scope limits the capture to the extraction; the text has to be copied out
        // before the scope ends and the buffer goes away.
        capture_cerr_t cerr;
        is >> r.value;
        r.messages = cerr.text();
    }
    // Both flags are copied before clear() resets them.
    r.failed = is.fail();
    r.eof = is.eof();
    is.clear();
    // These iterators take raw characters from the buffer, so leading white space in the rest is
    // kept: after "[1,2,3] tail" the rest is " tail".
    r.rest.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    return r;
}

result_t read(std::string const& text, json_t const& initial = json_t(json::Null)) {
    std::istringstream is(text);
    return read_from(is, initial);
}

// A stream buffer without a get area: every character through underflow/uflow.
class unbuffered_t : public std::streambuf {
public:
    // No setg() call is made, so the get area stays empty and each peek lands in underflow() and
    // each extraction in uflow().
    explicit unbuffered_t(std::string s) : _s(std::move(s)) {}

protected:
    // Peeks only: _i stays where it is, so repeated calls return the same character. uflow()
    // differs just in stepping past it.
    int_type underflow() override { return _i < _s.size() ? traits_type::to_int_type(_s[_i]) : traits_type::eof(); }
    int_type uflow() override { return _i < _s.size() ? traits_type::to_int_type(_s[_i++]) : traits_type::eof(); }
    // Steps back one character, or fails at the start of the text. An eof argument asks for the
    // previous character; any other is reported as accepted without being stored in _s.
    int_type pbackfail(int_type c) override {
        if (_i == 0) return traits_type::eof();
        --_i;
        return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::to_int_type(_s[_i]) : c;
    }

private:
    std::string _s;
    std::size_t _i = 0;
};

// A stream buffer that offers its text a few bytes at a time.
class chunked_t : public std::streambuf {
public:
    // The area starts out empty, so even the first character needs an underflow(). Its pointers
    // lead into the member _s, not into the parameter, which has been moved from.
    chunked_t(std::string s, std::size_t chunk) : _s(std::move(s)), _chunk(chunk) { setg(_s.data(), _s.data(), _s.data()); }

protected:
    // Extends the area by at most _chunk characters. For five characters and a chunk of 2 it ends
    // at 2, 4 and then 5. The start of the area stays at the start of the text, so characters
    // already read can still be put back.
    int_type underflow() override {
        char* const end = _s.data() + _s.size();
        if (gptr() >= end) return traits_type::eof();
        char* const next = gptr() + std::min<std::size_t>(_chunk, std::size_t(end - gptr()));
        setg(eback(), gptr(), next);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string _s;
    std::size_t _chunk;
};

// A stream buffer whose read fails after `good` characters, as a file
// stream's does on a read error: underflow throws.
class failing_t : public std::streambuf {
public:
    // _good is clipped to the length of _s, which must therefore be declared first; the parameter
    // s is already moved from at that point.
    failing_t(std::string s, std::size_t good, std::size_t chunk)
        : _s(std::move(s)), _good(std::min(good, _s.size())), _chunk(chunk) {
        setg(_s.data(), _s.data(), _s.data());
    }

protected:
    int_type underflow() override {
        char* const stop = _s.data() + _good;
        // Thrown once the good characters are used up, also where the text itself ends there, so
        // this buffer never reports a normal end of input.
        if (gptr() >= stop) throw std::ios_base::failure("read error");
        setg(eback(), gptr(), gptr() + std::min<std::size_t>(_chunk, std::size_t(stop - gptr())));
        return traits_type::to_int_type(*gptr());
    }
    // If underflow() throws, the position is not advanced. Otherwise the area holds at least one
    // character and the step is valid.
    int_type uflow() override {
        int_type const c = underflow();
        gbump(1);
        return c;
    }

private:
    std::string _s;
    std::size_t _good;
    std::size_t _chunk;
};

}  // namespace

// Letters may be of either case and may have white space between them, with one exception: after
// the n, a small o is needed for NoValue. So "noVALUE" is read, but "NOVALUE" and "nOvalue" fail
// at their second letter, with a report that names both words.
TEST(JsonReader, LiteralWords) {
    struct {
        char const* text;
        // The failing rows say integer, because the 99 passed in must survive; no word here reads
        // as an integer.
        kind::type_t kind;  // the value's kind, or null with a message
        char const* message;
    } const cases[] = {
        {"null", kind::null, ""},
        {"   \t\r\nnull", kind::null, ""},
        {"NULL", kind::null, ""},
        {"Null", kind::null, ""},
        {"n u\tl\nl", kind::null, ""},
        {"novalue", kind::novalue, ""},
        {"NoValue", kind::novalue, ""},
        {"noVALUE", kind::novalue, ""},
        {"TRUE", kind::boolean, ""},
        {"t r u e", kind::boolean, ""},
        {"fAlSe", kind::boolean, ""},
        {"NOVALUE", kind::integer, "error while reading JSON: incomplete Null/NoValue\n"},
        {"nOvalue", kind::integer, "error while reading JSON: incomplete Null/NoValue\n"},
        {"nul", kind::integer, "error while reading JSON: incomplete Null\n"},
        {"nuxl", kind::integer, "error while reading JSON: incomplete Null\n"},
        {"novalu", kind::integer, "error while reading JSON: incomplete NoValue\n"},
        {"n", kind::integer, "error while reading JSON: incomplete Null/NoValue\n"},
        {"tru", kind::integer, "error while reading JSON: incomplete True\n"},
        {"trux", kind::integer, "error while reading JSON: incomplete True\n"},
        {"fals", kind::integer, "error while reading JSON: incomplete False\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text, json_t(99));
        EXPECT_EQ(r.messages, c.message);
        // A row with an empty message is one that must succeed.
        EXPECT_EQ(r.failed, *c.message != 0);
        EXPECT_EQ(r.value.type(), c.kind);
        if (c.kind == kind::integer) {
            EXPECT_EQ(r.value.asInteger(), 99);
        }
    }
    EXPECT_TRUE(read("true").value.asBool());
    EXPECT_FALSE(read("False").value.asBool(true));
    // Nothing after a word is examined.
    result_t const r = read("nullx");
    EXPECT_FALSE(r.failed);
    EXPECT_FALSE(r.eof);
    EXPECT_EQ(r.rest, "x");
}

// White space alone counts as no value: the read fails at the end of input but gives no report, so
// a caller can tell it from malformed text.
TEST(JsonReader, NothingToRead) {
    for (char const* text : {"", " ", " \n\t\r\f\v "}) {
        SCOPED_TRACE(std::string("[") + text + "]");
        result_t const r = read(text, json_t(5));
        EXPECT_TRUE(r.failed);
        EXPECT_TRUE(r.eof);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(r.value.asInteger(), 5);
    }
    // A stream that is not good is not read at all.
    std::istringstream is("1");
    // With only the end bit set the stream is not good, yet it has not failed. The reader must
    // return without touching the value or adding the fail bit, although an unread "1" is waiting.
    is.setstate(std::ios_base::eofbit);
    json_t v(json::NoValue);
    is >> v;
    EXPECT_TRUE(v.isNoValue());
    EXPECT_FALSE(is.fail());
}

// The report quotes the first character of the text, and the cases include forms that other
// notations allow, such as ".5" and single quotes.
TEST(JsonReader, UnrecognizedLeadingCharacter) {
    for (std::string text : {"x", "]", "}", ")", ":", ".5", "Infinity", "'a'"}) {
        SCOPED_TRACE(text);
        result_t const r = read(text);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.messages, std::string("error while reading JSON: unrecognized leading character '") + text[0] + "'\n");
    }
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end. This byte has a report of its own instead of being quoted.
    result_t const nul = read(std::string("\0 1", 3));
    EXPECT_TRUE(nul.failed);
    EXPECT_EQ(nul.messages, "error while reading JSON: found null character?!\n");
}

// An integer becomes huge only when its value leaves the long long range, not because it has many
// digits: 29 digits that are mostly zeros still read as the integer 42. A point or an exponent
// makes a real. Minus zero loses its sign as an integer but keeps it as a real, and a real too
// small for a double becomes a zero with its sign instead of an error.
TEST(JsonReader, Numbers) {
    struct {
        char const* text;
        kind::type_t kind;
        char const* written;  // compact text of the value read
        char const* rest;
    } const cases[] = {
        {"0", kind::integer, "0", ""},
        {"-0", kind::integer, "0", ""},
        {"007", kind::integer, "7", ""},
        {"9223372036854775807", kind::integer, "9223372036854775807", ""},
        {"-9223372036854775808", kind::integer, "-9223372036854775808", ""},
        {"00000000000000000000000000042", kind::integer, "42", ""},
        {"9223372036854775808", kind::huge, "9223372036854775808", ""},
        {"-9223372036854775809", kind::huge, "-9223372036854775809", ""},
        {"123456789012345678901234567890", kind::huge, "123456789012345678901234567890", ""},
        // A leading plus sign is read as the number it signs.
        {"+12", kind::integer, "12", ""},
        {"+99999999999999999999", kind::huge, "99999999999999999999", ""},
        {"1.5", kind::real, "1.5", ""},
        {"1.0", kind::real, "1.0", ""},
        {"-.5", kind::real, "-0.5", ""},
        {"1.", kind::real, "1.0", ""},
        {"1e3", kind::real, "1000.0", ""},
        {"-2.5E-3", kind::real, "-0.0025", ""},
        {"1e+2", kind::real, "100.0", ""},
        {"-0.0", kind::real, "-0.0", ""},
        {"0.1", kind::real, "0.1", ""},
        {"1e-400", kind::real, "0.0", ""},
        {"-1e-400", kind::real, "-0.0", ""},
        {"4.9406564584124654e-324", kind::real, "5e-324", ""},
        {"0x10", kind::integer, "0", "x10"},
        {"1 2", kind::integer, "1", " 2"},
        {"12abc", kind::integer, "12", "abc"},
        {"3,", kind::integer, "3", ","},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(r.value.type(), c.kind);
        // Writing the value back shows its normal form, for example 7 for "007" and 1000.0 for
        // "1e3".
        EXPECT_EQ(compact(r.value), c.written);
        EXPECT_EQ(r.rest, c.rest);
        // A number that ends the input leaves the stream at its end, not failed.
        EXPECT_EQ(r.eof, *c.rest == 0);
    }
}

// One digit on either side of the point is enough, so "1." and "-.5" are read elsewhere while
// "-.e1" fails here; an exponent needs a digit too. Too large an exponent is reported differently,
// since the text is well formed but no double can hold it.
TEST(JsonReader, BadNumbers) {
    struct {
        char const* text;
        char const* message;
    } const cases[] = {
        {"-", "error while reading generic number: no digits\n"},
        {"-x", "error while reading generic number: no digits\n"},
        {"+", "error while reading generic number: no digits\n"},
        {"1e", "error while reading generic number: no digits\n"},
        {"1e+", "error while reading generic number: no digits\n"},
        {"-.e1", "error while reading generic number: no digits\n"},
        {"1e400", "error while reading generic number: couldn't read real\n"},
        {"-1.5e99999999999999999999", "error while reading generic number: couldn't read real\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // A string is passed in, so that any number stored in spite of the failure would show.
        result_t const r = read(c.text, json_t("kept"));
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.messages, c.message);
        EXPECT_EQ(r.value.asString(), "kept");
    }
}

// Covers escapes and bytes taken as they stand. Both columns are std::string because one value is
// a single zero byte, which a C string could not express.
TEST(JsonReader, Strings) {
    struct {
        std::string text;
        std::string value;  // UTF-8 bytes
    } const cases[] = {
        {R"("")", ""},
        {R"("abc")", "abc"},
        {R"("\u00e9\u00C9")", "\xC3\xA9\xC3\x89"},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        // An escaped surrogate pair is one code point.
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("\b\f\n\r\t\/\\\"")", "\b\f\n\r\t/\\\""},
        // Any other character after a backslash stands for itself.
        {R"("\q\é")", "q\xC3\xA9"},
        // Control characters and other bytes between the quotes are taken as they are.
        {"\"a\tb\x01\x7f\"", "a\tb\x01\x7f"},
        {"\"\xF0\x9F\x98\x80\xC3\xA9\"", "\xF0\x9F\x98\x80\xC3\xA9"},
        // What the writer makes of a backslash before a double quote.
        {R"("a\\\"")", "a\\\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.messages, "");
        ASSERT_TRUE(r.value.isString());
        // Compares the stored UTF-8 bytes, so an escape and the same character written directly
        // must give the same result.
        EXPECT_EQ(r.value._text().native(), c.value);
        EXPECT_EQ(r.rest, "");
    }
    result_t const pair = read(R"("x\uD83D\uDE00y")");
    // Lengths count code points: x, the joined pair and y make 3, though they take six bytes.
    EXPECT_EQ(pair.value._text().length(), 3u);
}

TEST(JsonReader, BadStrings) {
    std::string const escaped = "error while reading JSON: exception reading escaped string, ";
    struct {
        std::string text;
        std::string message;  // the start of the report
    } const cases[] = {
        {R"("\uD83D")", escaped},
        {R"("\uDE00")", escaped},
        {R"("\uD83D\u0041")", escaped},
        {R"("\uD83Dx")", escaped},
        {R"("\uD83D\n")", escaped},
        {R"("\u12")", escaped + "premature end of \\u code while parsing JSON string\n"},
        {R"("\u12)", escaped + "premature end of \\u code while parsing JSON string\n"},
        {R"("\u12G4")", escaped + "invalid character while parsing JSON string\n"},
        {R"("\u12\"")", escaped + "invalid character while parsing JSON string\n"},
        {R"("abc\)", escaped + "unterminated escape sequence while parsing JSON string\n"},
        {"\"\xC3\x28\"", escaped},
        {"\"\xED\xA0\x80\"", escaped},
        {"\"\xFF\"", escaped},
        // Input that ends inside a string fails.
        {R"("abc)", "error while reading JSON: unterminated string\n"},
        {R"(")", "error while reading JSON: unterminated string\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text, json_t(1));
        EXPECT_TRUE(r.failed);
        // Only the start is compared, because some reports go on with the text of the underlying
        // exception, which is not pinned here.
        EXPECT_EQ(r.messages.substr(0, c.message.size()), c.message);
        // One bad string gives exactly one report line, whatever the cause.
        EXPECT_EQ(std::count(r.messages.begin(), r.messages.end(), '\n'), 1);
        EXPECT_EQ(r.value.asInteger(), 1);
    }
}

// Raw data is written as an ampersand followed by a quoted base92 text.
TEST(JsonReader, RawData) {
    // The length is explicit because the first byte is zero: four escaped bytes and the five of
    // "hello" make 9.
    std::string const bytes("\x00\x01\xFE\xFFhello", 9);
    std::string const text = "&\"" + velmora::base92::encode(bytes.data(), bytes.size()) + "\"";
    result_t r = read(text);
    EXPECT_FALSE(r.failed);
    ASSERT_TRUE(r.value.isRaw());
    ASSERT_EQ(r.value.psize(), bytes.size());
    EXPECT_EQ(std::string(r.value.asPointer<char>(), bytes.size()), bytes);
    EXPECT_EQ(compact(r.value), text);

    // White space may stand between the ampersand and the quote. An empty text gives a raw value
    // of size 0, which is written as false, so unlike the one above it does not come back as raw
    // data.
    r = read("& \"\"");
    EXPECT_FALSE(r.failed);
    ASSERT_TRUE(r.value.isRaw());
    EXPECT_EQ(r.value.psize(), 0u);
    EXPECT_TRUE(r.value.empty());
    EXPECT_EQ(compact(r.value), "false");

    r = read("&x", json_t(3));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.messages, "error while reading JSON: escaped string not started properly\n");
    EXPECT_EQ(r.value.asInteger(), 3);

    r = read("&\"abc", json_t(3));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.value.asInteger(), 3);
}

// The closing bracket ends the read. Nothing after it is looked at, so the end bit stays clear
// even where the text stops there, and trailing white space remains in the stream.
TEST(JsonReader, Arrays) {
    struct {
        char const* text;
        char const* written;
        char const* rest;
    } const cases[] = {
        {"[]", "[]", ""},
        {"[ ]", "[]", ""},
        {"[1,2,3] tail", "[1,2,3]", " tail"},
        {" [ 1 , [ ] , [ \"a\" ] , null ] ", "[1,[],[\"a\"],null]", " "},
        {"[novalue,1]", "[1]", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text);
        EXPECT_FALSE(r.failed);
        EXPECT_FALSE(r.eof);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(compact(r.value), c.written);
        EXPECT_EQ(r.rest, c.rest);
    }
    // The NoValue is stored as an element and only left out in writing, so the size is 2 although
    // the text shows one entry.
    EXPECT_EQ(read("[novalue,1]").value.size(), 2u);
}

// A failure is reported by the innermost level first, then by each array around it. "[[1 2]]"
// gives four lines, two for the inner array and two for the outer. The character named by an outer
// level need not be the one next in the text: here it is the '[' that opened the inner array.
TEST(JsonReader, BadArraysReportEachLevel) {
    std::string const unfinished = "error while reading JSON: stream not good while reading array\n";
    struct {
        char const* text;
        std::string messages;
    } const cases[] = {
        {"[1 2]", "error while reading JSON: no comma between object items, got '2' instead\n" + unfinished},
        {"[1,]", "error while reading JSON: unrecognized leading character ']'\n" + unfinished},
        {"[,1]",
         "error while reading JSON: unrecognized leading character ','\n" + unfinished},
        {"[x]",
         "error while reading JSON: unrecognized leading character 'x'\n"
         "error while reading JSON: no comma between object items, got 'x' instead\n" +
             unfinished},
        {"[1,", unfinished},
        {"[", unfinished},
        {"[[1 2]]",
         "error while reading JSON: no comma between object items, got '2' instead\n" + unfinished +
             "error while reading JSON: no comma between object items, got '[' instead\n" + unfinished},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text, json_t("old"));
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.messages, c.messages);
        // Elements read before the error do not reach the caller: the target still holds its old
        // value, not a partial array.
        EXPECT_EQ(r.value.asString(), "old");
    }
}

// A repeated key keeps one member, with the value read last.
TEST(JsonReader, Objects) {
    result_t r = read(R"({"a":1,"a":2})");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(compact(r.value), R"({"a":2})");
    EXPECT_EQ(r.value.size(), 1u);

    // Members are kept in natural order, not in the order read: a9 comes before a10 because the
    // digit runs compare as numbers.
    r = read(R"( { "b" : 1 , "a10" : 3, "a9":4, "a" : 2 } )");
    EXPECT_FALSE(r.failed);
    std::vector<std::string> keys;
    for (auto const& m : r.value._members()) keys.push_back(m.first.native());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "a9", "a10", "b"}));

    // A member with NoValue exists and counts toward the size, but the compact writer leaves it
    // out, as it does in arrays.
    r = read(R"({"a":novalue,"b":{}})");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.value.size(), 2u);
    EXPECT_TRUE(r.value._members().find(velmora::u8string("a"))->second.isNoValue());
    EXPECT_EQ(compact(r.value), R"({"b":{}})");

    // Labels go through the same unescaping as string values, so the key holds the decoded bytes.
    r = read(R"({"\u00e9\n":"v"})");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.value._members().begin()->first.native(), "\xC3\xA9\n");
}

// As with arrays, one mistake leads to several reports. A label that never ends is followed by the
// complaint about the missing colon and then by the one about the unfinished object.
TEST(JsonReader, BadObjectsReportEachLevel) {
    std::string const unfinished = "error while reading JSON: stream not good while reading object\n";
    std::string const label = "error while reading JSON: object label doesn't start with double-quote\n";
    std::string const colon = "error while reading JSON: no colon between object label and item\n";
    struct {
        char const* text;
        std::string messages;
    } const cases[] = {
        {R"({"a":1,})", label + unfinished},
        {R"({a:1})", label + unfinished},
        {R"({"a" 1})", colon + unfinished},
        {R"({"a":1 "b":2})", "error while reading JSON: no comma between object items, got '\"' instead\n" + unfinished},
        {R"({"a":x})",
         "error while reading JSON: unrecognized leading character 'x'\n"
         "error while reading JSON: no comma between object items, got ':' instead\n" +
             unfinished},
        {R"({"\uD800":1})",
         "error while reading JSON: exception reading object label string: " /* text of the error */},
        {R"({"a)", "error while reading JSON: unterminated string\n" + colon + unfinished},
        {"{", unfinished},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        result_t const r = read(c.text, json_t(8));
        EXPECT_TRUE(r.failed);
        // Only the start is compared, because the report on a bad label contains the text of an
        // exception; the lines that follow it are checked separately below.
        EXPECT_EQ(r.messages.substr(0, c.messages.size()), c.messages);
        EXPECT_EQ(r.value.asInteger(), 8);
    }
    // The label's error is followed by the missing colon and the unfinished object.
    result_t const r = read(R"({"\uD800":1})");
    EXPECT_NE(r.messages.find(colon + unfinished), std::string::npos) << r.messages;
}

TEST(JsonReader, DepthLimit) {
    auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
    // 512 levels are the deepest accepted nesting, and the next read goes one past it.
    result_t r = read(nested(512));
    EXPECT_FALSE(r.failed);
    r = read(nested(513), json_t(4));
    EXPECT_TRUE(r.failed);
    std::string const deeper = "error while reading JSON: nesting deeper than 512 levels\n";
    // Just the first line is checked, as the arrays around the one that is too deep may add
    // reports of their own.
    EXPECT_EQ(r.messages.substr(0, deeper.size()), deeper);
    EXPECT_EQ(r.value.asInteger(), 4);

    // Objects are limited too: 600 levels of them fail like the arrays.
    std::string objects;
    for (int i = 0; i < 600; ++i) objects += "{\"k\":";
    r = read(objects + "1" + std::string(600, '}'));
    EXPECT_TRUE(r.failed);

    // Far beyond the limit: fails without running out of stack.
    std::istringstream deep(std::string(1000000, '['));
    json_t v(json::Null);
    deep >> v;
    EXPECT_TRUE(deep.fail());
}

TEST(JsonReader, SeveralValuesFromOneStream) {
    std::istringstream is("1 \"two\" [3] {\"4\":4} null");
    std::vector<std::string> got;
    // The last read finds nothing after null and sets the fail bit, which ends the loop. The same
    // variable is used throughout, so each read must replace the value before it, whatever its
    // kind.
    for (json_t v(json::NoValue); is >> v;) got.push_back(compact(v));
    EXPECT_EQ(got, (std::vector<std::string>{"1", "\"two\"", "[3]", "{\"4\":4}", "null"}));
}

// The reader skips the white space in and before the array even though the stream is told not to,
// and it must leave that flag as the caller set it.
TEST(JsonReader, FormatFlagsRestored) {
    std::istringstream is(" [ 1 ] x");
    is >> std::noskipws;
    json_t v(json::Null);
    is >> v;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(compact(v), "[1]");
    EXPECT_FALSE(is.flags() & std::ios_base::skipws);
}

// The stream is set up by hand because the helper above turns reports on. The same text gives two
// lines when they are on.
TEST(JsonReader, SilentWithoutDebugFlag) {
    std::istringstream is("[1 2]");
    json_t v(json::Null);
    capture_cerr_t cerr;
    is >> v;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(cerr.text(), "");
    // The flag belongs to the stream it is set on and can be switched off again.
    std::istringstream on("x");
    on >> json::debug(true);
    EXPECT_TRUE(json::detail::hasDebugFlag(on));
    on >> json::debug(false);
    EXPECT_FALSE(json::detail::hasDebugFlag(on));
}

// The reader takes characters straight from the stream buffer; buffers that
// hand out one byte, a few bytes, or no get area at all must read the same.
TEST(JsonReader, AnyStreamBuffer) {
    // The documents mix escapes, a number too long for an integer, a surrogate pair, text after
    // the value and two that fail, so that the boundaries of a buffer fall inside tokens of many
    // kinds.
    char const* const docs[] = {
        R"(  {"name" : "n\u00e9\"\\", "list":[1, -2.5e3, 123456789012345678901234, true, null, novalue],
              "o":{"\uD83D\uDE00":"x"}} trailing)",
        "\"a long string with no escapes at all, long enough to cross many small chunks\" 7",
        "  -123.25e-2,",
        "[1 2]",
        "\"unterminated",
        "12345",
    };
    for (char const* doc : docs) {
        SCOPED_TRACE(doc);
        // The reference is a string stream, which offers the whole text in one piece.
        result_t const expected = read(doc);
        // At a chunk of 1 each character needs a refill; the larger sizes move the refills to
        // other places within escapes and numbers.
        for (std::size_t chunk : {1, 2, 3, 7}) {
            SCOPED_TRACE(chunk);
            chunked_t sb(doc, chunk);
            std::istream is(&sb);
            result_t const r = read_from(is);
            EXPECT_EQ(r.failed, expected.failed);
            // The end bit is compared as well, so the reader must not look further ahead on one
            // kind of buffer than on another.
            EXPECT_EQ(r.eof, expected.eof);
            EXPECT_EQ(compact(r.value), compact(expected.value));
            EXPECT_EQ(r.rest, expected.rest);
        }
        unbuffered_t sb(doc);
        std::istream is(&sb);
        result_t const r = read_from(is);
        EXPECT_EQ(r.failed, expected.failed);
        EXPECT_EQ(r.eof, expected.eof);
        EXPECT_EQ(compact(r.value), compact(expected.value));
        EXPECT_EQ(r.rest, expected.rest);
    }
}

// A read error never escapes the reader: it sets the fail bit (and the bad
// bit), also where the text read so far would make a whole value.
TEST(JsonReader, ReadErrorSetsTheFailBit) {
    struct case_t {
        char const* text;
        std::size_t good;  // characters delivered before the error
    };
    // The errors fall before the first character, inside a label, just before a closing brace,
    // between elements, in a string, in a word and in white space. "123" with 3 good characters
    // has all its digits delivered, but the number has no known end until the next character is
    // asked for, and that request throws.
    case_t const cases[] = {
        {"{\"a\":1}", 0}, {"{\"a\":1}", 3}, {"{\"a\":1}", 6}, {"[1, 2, 3]", 4},
        {"\"a string that never ends", 10}, {"123", 3}, {"true", 2}, {"  ", 2},
    };
    for (auto const& c : cases) {
        // With a chunk of 1 the error follows several refills; with 64 all good characters arrive
        // in one piece and the next refill throws.
        for (std::size_t chunk : {std::size_t(1), std::size_t(4), std::size_t(64)}) {
            SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.good) + " chunk " + std::to_string(chunk));
            failing_t sb(c.text, c.good, chunk);
            std::istream is(&sb);
            json_t v(json::Null);
            // The exception comes from the buffer and has to be turned into stream state, since
            // callers test the stream instead of catching.
            EXPECT_NO_THROW(is >> v);
            EXPECT_TRUE(is.fail());
            EXPECT_TRUE(is.bad());
        }
    }
    // The number and string scanners alike, the error inside their text.
    for (std::size_t chunk : {std::size_t(1), std::size_t(64)}) {
        SCOPED_TRACE(chunk);
        failing_t sb("12345", 3, chunk);
        std::istream number(&sb);
        json::detail::genericnumber_t n;
        EXPECT_NO_THROW(number >> n);
        EXPECT_TRUE(number.bad());
        // The three digits delivered must not be kept as a number, since more might have followed.
        EXPECT_FALSE(n.integer);

        // The string scanner starts after the opening quote, so its input has only the closing
        // one.
        failing_t sb2("abc def\"", 3, chunk);
        std::istream text(&sb2);
        json::escapedString e;
        EXPECT_NO_THROW(text >> e);
        EXPECT_TRUE(text.bad());
    }
    // A folder opened as a file: the stream opens, its first read fails.
    testsupport::temp_dir_t dir;
    // Declared after the temporary folder, so it is closed before the folder object is destroyed.
    // The open has to succeed for the check to mean anything, hence the ASSERT.
    std::ifstream folder(dir.path().string(), std::ios::binary);
    ASSERT_TRUE(folder.is_open());
    json_t v(json::Null);
    EXPECT_NO_THROW(folder >> v);
    EXPECT_TRUE(folder.fail());
    EXPECT_TRUE(v.isNull());
}

// The input starts just after an opening quote. The scanner consumes the closing quote as well, so
// what remains begins with the blank after it.
TEST(JsonReader, EscapedStringReader) {
    std::istringstream is(R"(a\tb\u00e9" rest)");
    json::escapedString s;
    is >> s;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(s.native(), "a\tb\xC3\xA9");
    // Four code points, a, tab, b and é, in five bytes.
    EXPECT_EQ(s.length(), 4u);
    std::string rest;
    std::getline(is, rest);
    EXPECT_EQ(rest, " rest");

    // Used on its own, the scanner lets the exception for a bad escape out; when a json_t is read,
    // the same error becomes a report and the fail bit. A missing closing quote only sets the fail
    // bit here too.
    std::istringstream bad(R"(\u12")");
    EXPECT_THROW(bad >> s, std::logic_error);
    std::istringstream open("abc");
    open >> s;
    EXPECT_TRUE(open.fail());
}

// Success means that a number was found, not that it fits: for twenty nines neither the integer
// nor the real is set and only the digits are kept. Unlike the value reader, this one does not
// skip white space, so " 12" fails.
TEST(JsonReader, GenericNumber) {
    struct {
        char const* text;
        bool ok;
        bool integer;
        bool real;
        char const* digits;
    } const cases[] = {
        {"12abc", true, true, false, "12"},
        {"-12", true, true, false, "-12"},
        {"1e3", true, false, true, "1e3"},
        {"99999999999999999999", true, false, false, "99999999999999999999"},
        {" 12", false, false, false, ""},
        {"abc", false, false, false, ""},
        {"-", false, false, false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        json::detail::genericnumber_t n;
        std::istringstream is(c.text);
        is >> n;
        EXPECT_EQ(!is.fail(), c.ok);
        EXPECT_EQ(bool(n.integer), c.integer);
        EXPECT_EQ(bool(n.real), c.real);
        EXPECT_EQ(n.text.native(), c.digits);
        // The wide twin, through the text conversion that uses it.
        json::detail::genericnumber_t w;
        // Text after the number is accepted here too: "12abc" succeeds and keeps "12".
        EXPECT_EQ(w.set(velmora::u8string(c.text)), c.ok);
        EXPECT_EQ(bool(w.integer), c.integer);
        EXPECT_EQ(bool(w.real), c.real);
        EXPECT_EQ(w.text.native(), c.digits);
    }
    json::detail::genericnumber_t n;
    std::istringstream is("-2.5e-3x");
    is >> n;
    ASSERT_TRUE(n.real);
    EXPECT_EQ(*n.real, -2.5e-3);
    // The character that ended the number is still in the stream for the next reader.
    EXPECT_EQ(is.peek(), 'x');
}

// The reader checks and counts UTF-8 on its own; it must agree with the text
// type on every byte string, valid or not.
TEST(JsonReader, Utf8AgreesWithTextType) {
    // The seed is fixed, so a failure comes back on each run.
    std::mt19937 gen(7);
    // Bytes at the borders of the UTF-8 ranges. After E0 the next byte must be at least A0, after
    // ED at most 9F, after F0 at least 90 and after F4 at most 8F; C0, C1, F5 and FF never occur
    // in valid text. Random bytes would rarely hit these borders.
    unsigned char const interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        for (int n = int(gen() % 14); n > 0; --n) {
            unsigned char b = interesting[gen() % sizeof interesting];
            // Runs of up to nine plain letters move the interesting bytes to different offsets and
            // give the ASCII scan some length to work on.
            if (gen() % 3 == 0) bytes.append(gen() % 10, 'x');
            bytes += char(b);
        }
        SCOPED_TRACE(::testing::PrintToString(bytes));
        // The text type's verdict: its constructor throws on ill-formed bytes, and otherwise its
        // length is the expected count of code points.
        bool text_ok = true;
        std::size_t length = 0;
        try {
            length = velmora::u8string(bytes).length();
        } catch (std::exception const&) {
            text_ok = false;
        }
        // No quote or backslash among the bytes: they stand between the quotes as they are.
        result_t const r = read("\"" + bytes + "\"");
        // An ASSERT, so the first disagreement ends the test instead of being repeated for
        // thousands of strings.
        ASSERT_EQ(!r.failed, text_ok);
        if (text_ok) {
            ASSERT_EQ(r.value._text().native(), bytes);
            ASSERT_EQ(r.value._text().length(), length);
        }
    }
}

// Long strings are scanned many bytes at a time: what stops the scan (an
// escape, a multi-byte sequence, an ill-formed byte, the closing quote) must
// be found wherever it falls in or across such a step.
TEST(JsonReader, StopsAtEveryOffsetOfALongString) {
    // A row without a read text must fail: a lead byte whose continuation is missing, an encoded
    // surrogate, and a byte that UTF-8 does not use.
    struct row {
        char const* written;  // between the quotes
        char const* read;     // what the string holds; null: the read fails
        std::size_t points;   // code points of `read`
    };
    row const rows[] = {
        {"\\n", "\n", 1},
        {"\\\"", "\"", 1},
        {"\\\\", "\\", 1},
        {"\\u00e9", "\xC3\xA9", 1},
        {"\xC3\xA9", "\xC3\xA9", 1},
        {"\xE6\x97\xA5", "\xE6\x97\xA5", 1},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1},
        {"\xC3", nullptr, 0},
        {"\xED\xA0\x80", nullptr, 0},
        {"\xFF", nullptr, 0},
    };
    // Long enough for the scan to pick up speed again after the stop, so that resuming is tested
    // as well as stopping.
    std::string const tail(35, 'z');
    for (row const& r : rows) {
        // 40 starting points place the sequence at every offset within a step of up to 40 bytes,
        // including across the edge between two steps.
        for (std::size_t at = 0; at < 40; ++at) {
            std::string const head(at, 'a');
            SCOPED_TRACE(::testing::PrintToString(r.written) + " after " + std::to_string(at) + " bytes");
            result_t const got = read("\"" + head + r.written + tail + "\",");
            ASSERT_EQ(got.failed, r.read == nullptr);
            if (!r.read) continue;
            ASSERT_EQ(got.value._text().native(), head + r.read + tail);
            // For é after 10 letters this is 10 + 1 + 35 = 46 code points, while the text has 47
            // bytes, so counting bytes would show.
            ASSERT_EQ(got.value._text().length(), at + r.points + tail.size());
            // The read ends exactly at the closing quote, even when a step of the scan reached
            // past it.
            ASSERT_EQ(got.rest, ",");
        }
    }
}
