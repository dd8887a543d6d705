// Memory across many documents: a released document gives its memory back
// (but for the few blocks kept for the next one), resident memory stays flat
// over a thousand documents in a row, and a large compact text is given its
// room in one step yet comes out the same into every kind of string stream.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/json.h"

#include "json_fixtures.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

using velmora::json_t;
namespace json = velmora::json;

// Bytes the program holds from the heap now.
std::size_t in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 const m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Under AddressSanitizer freed memory waits in its quarantine before it can
// be reused, and new memory is taken meanwhile: drained after every
// document, the heap is reused as the C library's would be.
void drain() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

// Resident kilobytes.
long resident_kb() {
    drain();
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Items shaped like the service's, about 2 KB each.
std::string items_text(int count) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) {
        if (i) s += ',';
        s += R"({"uuid":"/UUID(0000)/","type":"/Type(Note)/","name":"item )" + std::to_string(i) +
             R"(","created":"/Date(1500000000000)/","deleted":false,"properties":{"text":")" +
             std::string(1500, 'a' + char(i % 26)) + R"(","tags":["x","y"],"rating":)" + std::to_string(i % 6) +
             R"(,"location":{"lat":1.5,"lng":-2.25}}})";
    }
    return s + "]";
}

json_t parse(std::string const& text) {
    json_t v(json::Null);
    std::istringstream is(text);
    is >> v;
    EXPECT_FALSE(is.fail());
    return v;
}

TEST(JsonMemory, ReleasedDocumentsGiveTheirMemoryBack) {
    std::string const text = items_text(100);
    // Warm: the first document sets up what every later one reuses.
    parse(text);
    drain();
    std::size_t const before = in_use();
    long const resident_before = resident_kb();
    long resident_after_first = 0;
    for (int i = 0; i < 1000; ++i) {
        {
            json_t doc = parse(text);
            ASSERT_EQ(doc.size(), 100u);
            ASSERT_TRUE(doc[99]["properties"]["text"].isString());
        }
        drain();
        // What a released document keeps for the next is a few blocks.
        std::size_t const now = in_use();
        ASSERT_LT(now, before + (1u << 20)) << "document " << i;
        if (i == 9) resident_after_first = resident_kb();
    }
    long const resident_end = resident_kb();
    EXPECT_LT(resident_end - resident_after_first, 1024) << "before " << resident_before;
    EXPECT_LT(resident_end - resident_before, 2048);
}

// A document with every kind that the writer sizes differently: escapes of
// both widths, reals, huge integers, raw data, NoValue members and elements.
json_t mixed_document(int count) {
    json_t doc(json::EmptyArray);
    for (int i = 0; i < count; ++i) {
        json_t o(json::EmptyObject);
        o["text"] = std::string(200, 'w') + "\"quoted\"\\\n\t\x01\x1f caf\xC3\xA9 " + std::to_string(i);
        o["real"] = jsontest::real(0.1 * i + 1e-7);
        o["whole real"] = jsontest::real(3.0);
        o["int"] = -1234567LL * i;
        o["huge"] = jsontest::huge("123456789012345678901234567890");
        o["raw"] = json_t(json::Pointer(7));
        std::memcpy(o["raw"].asPointer<char>(), "rawdata", 7);
        o["gone"] = json::NoValue;
        o["key \"with\" escapes\x02"] = json::True;
        json_t list(json::EmptyArray);
        list.push_back(json::Null);
        list.push_back(json::NoValue);
        list.push_back(json::False);
        o["list"] = list;
        doc.push_back(o);
    }
    return doc;
}

// Written through a stream buffer of no known kind: the reference text.
struct collectbuf_t : std::streambuf {
    std::string got;
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) got += char(c);
        return c;
    }
    std::streamsize xsputn(char const* p, std::streamsize n) override {
        got.append(p, std::size_t(n));
        return n;
    }
};

TEST(JsonMemory, LargeTextIsGivenItsRoomOnce) {
    json_t const doc = mixed_document(3000);
    collectbuf_t ref;
    {
        std::ostream os(&ref);
        os << doc;
    }
    ASSERT_GT(ref.got.size(), 1000000u);

    std::ostringstream fresh;
    fresh << doc;
    std::string const out = std::move(fresh).str();
    EXPECT_EQ(out, ref.got);
    // Sized once (raw data is counted at its longest), not doubled.
    EXPECT_LT(out.capacity() - out.size(), 64u * 1024) << out.size() << " in " << out.capacity();

    // Text before and after, in the same stream.
    std::ostringstream around;
    around << "prefix ";
    around << doc << " suffix";
    EXPECT_EQ(around.str(), "prefix " + ref.got + " suffix");

    // A stream open for reading too keeps its read position while the
    // string is given room.
    std::stringstream both;
    both << "[1] ";
    json_t first(json::Null);
    both >> first;
    ASSERT_FALSE(both.fail());
    EXPECT_EQ(jsontest::compact(first), "[1]");
    both << doc;
    json_t back(json::Null);
    both >> back;
    ASSERT_FALSE(both.fail());
    EXPECT_EQ(jsontest::compact(back), ref.got);

    // Opened at its end: written after the text it was made with.
    std::ostringstream at_end("head ", std::ios_base::ate);
    at_end << doc;
    EXPECT_EQ(at_end.str(), "head " + ref.got);
}

}  // namespace
