// Code pages: the UTF markers, US-ASCII and ISO-8859-1, table lookup, lazily
// built tables, shared instances, the current code page with its per-thread
// selection, and the output of a u8string into code pages and streams.
#include "velmora/codepage.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/u8string.h"
#include "velmora/unicode.h"

namespace {

using velmora::codepage_t;
using velmora::u8string;
using velmora::unicode::invalid_codepoint;
using velmora::unicode::policy;
using velmora::unicode::policy_replace;
namespace cp = velmora::codepage;

// Answers each error with no replacement, which makes a conversion end without throwing and keep
// what it has written so far: "a", U+00E9, "b" into US-ASCII gives "a". The using-declaration
// keeps other overloads of _on_error in the base visible, which the override would otherwise hide.
class stop_policy : public policy {
public:
    using policy::_on_error;
    boost::optional<wchar_t> _on_error(const base_e&) const override { return boost::none; }
};

// Runs f on a thread of its own and waits for it; the thread starts with no
// code page selected.
void on_fresh_thread(const std::function<void()>& f)
{
    // An exception that leaves f ends the whole process, because nothing on the new thread catches
    // it. Calls that are expected to throw therefore go through system_error_of inside f.
    std::thread t(f);
    // The join lets f capture the caller's locals by reference, since f has finished before this
    // function returns.
    t.join();
}

// The message of the conversion_error that f throws, with its position.
std::string system_error_of(const std::function<void()>& f)
{
    // Any exception other than conversion_error passes through to the caller. A caught one gives
    // text such as "invalid unicode codepoint @1", so one comparison checks both the message and
    // the position.
    try {
        f();
    } catch (const velmora::unicode::conversion_error& e) {
        return std::string(e.what()) + " @" + std::to_string(e.position());
    }
    return "no error";
}

// An optional code point as text, for comparisons that print well.
std::string show(const boost::optional<wchar_t>& c)
{
    // The number is printed in decimal despite the "U+": 0x41 gives "U+65". That is enough here
    // because both sides of a comparison go through this function.
    return c ? "U+" + std::to_string(static_cast<long>(*c)) : "none";
}

// The "@0" is the position that system_error_of appends. It is 0 because the error concerns the
// selection and not a character of some text.
const std::string cNoSystem = "no known system-default conversion class @0";

// Puts the process default back to UTF-8 however a test ends.
struct default_guard_t {
    // The order matters: reset() makes the calling thread take the default in force at that
    // moment, so the default has to be UTF-8 again first.
    ~default_guard_t()
    {
        cp::system::set_default(65001);
        cp::system::reset();
    }
};

TEST(CodepageUtf, FlagsNumbersAndNames)
{
    struct row_t {
        const codepage_t* page;
        bool u8, u16, u32;
        unsigned number;
        const char* name;
    };
    // The objects are temporaries, but the stored pointers stay usable after this statement
    // because ptr() gives the shared instance and not the temporary.
    const row_t rows[] = {
        {cp::utf8().ptr(), true, false, false, 65001, "UTF-8"},
        {cp::utf16().ptr(), false, true, false, 1200, "UTF-16"},
        {cp::utf32().ptr(), false, false, true, 12000, "UTF-32"},
        {cp::us_ascii().ptr(), false, false, false, 20127, "US-ASCII"},
        {cp::iso8859_1().ptr(), false, false, false, 28591, "ISO-8859-1"},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.page->is_utf8(), r.u8);
        EXPECT_EQ(r.page->is_utf16(), r.u16);
        EXPECT_EQ(r.page->is_utf32(), r.u32);
        EXPECT_EQ(r.page->codepage_number(), r.number);
        EXPECT_EQ(r.page->name(), r.name);
        EXPECT_TRUE(r.page->valid());
        // Every object of a class, a temporary included, gives one instance.
        EXPECT_EQ(r.page->ptr(), r.page);
        // Looking a page up by number has to lead to the same object as ptr(), so pages can be
        // compared by address.
        EXPECT_EQ(cp::system::id(r.number), r.page);
    }
    EXPECT_NE(cp::utf8().ptr(), cp::utf32().ptr());
}

// Checks the limits of each page one value at a time. The static_cast in the rows is a downcast
// that nothing verifies at run time, so a page added here must really derive from
// _sbcs_codepage_t.
TEST(CodepageSbcs, PerCharacterConversions)
{
    struct row_t {
        const cp::_sbcs_codepage_t* page;
        wchar_t value;
        bool accepted;
    };
    // The rows sit on both sides of each limit: 0x7F and 0x80 for US-ASCII, 0xFF and 0x100 for
    // ISO-8859-1, 0x10FFFF and 0x110000 for UTF-32. The surrogate 0xD800 is accepted by UTF-32,
    // and -1 stands for values below the range.
    const row_t rows[] = {
        {static_cast<cp::_sbcs_codepage_t*>(cp::us_ascii().ptr()), 0x7F, true},
        {static_cast<cp::_sbcs_codepage_t*>(cp::us_ascii().ptr()), 0x80, false},
        {static_cast<cp::_sbcs_codepage_t*>(cp::us_ascii().ptr()), -1, false},
        {static_cast<cp::_sbcs_codepage_t*>(cp::iso8859_1().ptr()), 0xFF, true},
        {static_cast<cp::_sbcs_codepage_t*>(cp::iso8859_1().ptr()), 0x100, false},
        {static_cast<cp::_sbcs_codepage_t*>(cp::utf32().ptr()), 0xD800, true},
        {static_cast<cp::_sbcs_codepage_t*>(cp::utf32().ptr()), 0x10FFFF, true},
        {static_cast<cp::_sbcs_codepage_t*>(cp::utf32().ptr()), 0x110000, false},
        {static_cast<cp::_sbcs_codepage_t*>(cp::utf8().ptr()), -1, false},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.page->name() + " value " + std::to_string(r.value));
        // An empty optional never equals a value, so this one comparison demands both that the
        // value is accepted and that it comes back unchanged.
        EXPECT_EQ(r.page->to_unicode(r.value) == r.value, r.accepted);
        EXPECT_EQ(r.page->from_unicode(r.value) == r.value, r.accepted);
        EXPECT_EQ(!r.page->to_unicode(r.value), !r.accepted);
        // The string starts non-empty to show that output is appended: an accepted value makes it
        // two bytes long, a refused one leaves the single "x". Even 0x10FFFF adds just one byte.
        std::string out = "x";
        EXPECT_EQ(r.page->from_unicode(r.value, out), r.accepted);
        EXPECT_EQ(out.size(), r.accepted ? 2u : 1u);
    }
}

TEST(CodepageSbcs, ByteStreamOperations)
{
    // The literal is split because a hex escape takes every hex digit that follows, and "A" is
    // one; unsplit, it would read as a single escape 0x80A.
    const std::string bytes = "\x80" "A";
    std::string::const_iterator pos = bytes.begin();
    const cp::us_ascii ascii;
    // A byte without a character still moves the position one byte on.
    EXPECT_FALSE(ascii.to_unicode(pos, bytes.end()));
    EXPECT_TRUE(pos == bytes.begin() + 1);
    EXPECT_EQ(show(ascii.to_unicode(pos, bytes.end())), show(L'A'));
    // The two calls above have used up both bytes, so this one starts at the end and must return
    // none without reading.
    EXPECT_FALSE(ascii.to_unicode(pos, bytes.end())) << "at the end";

    pos = bytes.begin();
    EXPECT_EQ(show(cp::iso8859_1().to_unicode(pos, bytes.end())), show(0x80));

    std::string out;
    EXPECT_FALSE(cp::iso8859_1().from_unicode(0x100, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(cp::iso8859_1().from_unicode(0xE9, out));
    EXPECT_EQ(out, "\xE9");
    // The UTF markers pass byte values through and keep the low eight bits.
    EXPECT_TRUE(cp::utf32().from_unicode(0x20AC, out));
    // The earlier 0xE9 is still there because out is appended to, and 0x20AC cut to its low eight
    // bits is 0xAC.
    EXPECT_EQ(out, "\xE9\xAC");
}

TEST(CodepageTable, FindAndInvert)
{
    using pair_t = codepage_t::pair_t;
    // The keys are in rising order with 0x42 left out between them, so a lookup can miss inside
    // the table as well as past its end.
    const codepage_t::table_t table{pair_t(0x41, 0x3042), pair_t(0x43, 0x3044)};
    struct row_t {
        wchar_t key;
        boost::optional<wchar_t> value;
    };
    // The last two keys guard against narrowing: cut to 16 bits, 0x10041 would become 0x41 and
    // wrongly find 0x3042, and -1 would become 0xFFFF. Both must give none.
    for (const row_t& r : {row_t{0x41, 0x3042}, row_t{0x42, boost::none}, row_t{0x43, 0x3044},
                           row_t{0x44, boost::none}, row_t{0xFFFF, boost::none}, row_t{-1, boost::none},
                           row_t{0x10041, boost::none}}) {
        SCOPED_TRACE("key " + std::to_string(r.key));
        EXPECT_EQ(show(codepage_t::_find(table, r.key)), show(r.value));
        EXPECT_FALSE(codepage_t::_find(codepage_t::table_t(), r.key));
    }
    // A key of 0xFFFF is out of range even when the table holds it.
    EXPECT_FALSE(codepage_t::_find(codepage_t::table_t{pair_t(0xFFFF, 1)}, 0xFFFF));
    // 0xFFFE is therefore the highest key that a lookup can find.
    EXPECT_EQ(show(codepage_t::_find(codepage_t::table_t{pair_t(0xFFFE, 1)}, 0xFFFE)), show(1));

    // _invert appends to what the target holds and sorts all of it.
    codepage_t::table_t target{pair_t(0x3043, 0x99)};
    // Each pair is turned round, so 0x41 to 0x3042 becomes 0x3042 to 0x41. The entry 0x3043
    // already in the target belongs between the two new ones, which shows that the sort covers old
    // and new entries together.
    codepage_t::_invert(table, target);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].key, 0x3042);
    EXPECT_EQ(target[0].value, 0x41);
    EXPECT_EQ(target[1].key, 0x3043);
    EXPECT_EQ(target[2].key, 0x3044);
    EXPECT_EQ(target[2].value, 0x43);
    codepage_t::table_t none;
    codepage_t::_invert(codepage_t::table_t(), none);
    EXPECT_TRUE(none.empty());
}

// A code page with lazily built tables: byte b maps to U+3000 + b for the
// letters A to Z. The build can be made to fail a number of times.
template <int Tag>
class lazy_page_t : public cp::_lcodepage_t<lazy_page_t<Tag>, codepage_t> {
    using base = cp::_lcodepage_t<lazy_page_t<Tag>, codepage_t>;

public:
    lazy_page_t() : base("lazy") {}

    // Static members of a template exist once per Tag. Each test uses a Tag of its own, so the
    // counts of one test do not disturb another; a new test needs a new Tag.
    static inline std::atomic<int> builds{0};
    static inline std::atomic<int> failures_left{0};

    // Fills the byte-to-character table first and derives the reverse one from it. A throw at 'M'
    // leaves the first table with the twelve entries A to L and the second not yet replaced, so a
    // later build has to start over.
    void _init3() const override
    {
        // Counted before anything can throw, so failed builds are included.
        ++builds;
        // A new table drops the entries that a failed build left behind; appending to the old one
        // would give A to L twice.
        base::sToUnicode.reset(new codepage_t::table_t);
        for (int b = 'A'; b <= 'Z'; ++b) {
            // fetch_sub returns the value before the subtraction. Starting from 2, the first two
            // builds see 2 and 1 and throw, and the third sees 0 and goes on. The test for 'M'
            // comes first, so the counter falls once per build and not once per letter.
            if (b == 'M' && failures_left.fetch_sub(1) > 0)
                throw std::runtime_error("lazy table is broken");
            base::sToUnicode->emplace_back(b, 0x3000 + b);
        }
        base::sFromUnicode.reset(new codepage_t::table_t);
        codepage_t::_invert(*base::sToUnicode, *base::sFromUnicode);
    }

    boost::optional<wchar_t> to_unicode(std::string::const_iterator& pos, std::string::const_iterator end) const override
    {
        // Checked before the build, so a call at the end neither reads a byte nor triggers the
        // tables.
        if (pos == end)
            return boost::none;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed. The
        // position moves before _init(), so the byte is consumed even when the build throws.
        const wchar_t b = static_cast<unsigned char>(*pos++);
        this->_init();
        return codepage_t::_find(*base::sToUnicode, b);
    }
    bool from_unicode(wchar_t c, std::string& out) const override
    {
        // The build has to come before the table is dereferenced. A character without an entry
        // returns false and leaves out untouched.
        this->_init();
        const boost::optional<wchar_t> b = codepage_t::_find(*base::sFromUnicode, c);
        if (!b)
            return false;
        out.push_back(static_cast<char>(*b));
        return true;
    }
    // The instance belongs to the class and not to this object, so a temporary such as page_t()
    // gives the same pointer as any other object of that Tag.
    codepage_t* ptr() const override { return cp::_safeinit<lazy_page_t>(); }
    std::uint32_t codepage_number() const override { return 1; }
};

TEST(CodepageLazy, FailedBuildIsRetriedAndSuccessIsKept)
{
    using page_t = lazy_page_t<1>;
    // Set before the first conversion, because the build runs on first use.
    page_t::failures_left = 2;
    const page_t page;
    std::string out;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        try {
            page.from_unicode(0x3041, out);
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // swallow it.
            ADD_FAILURE() << "the broken build did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "lazy table is broken");
        }
        // One build per attempt shows that a throw does not mark the tables as built.
        EXPECT_EQ(page_t::builds.load(), attempt);
    }
    // The third build succeeds: 0x3041 less 0x3000 is 0x41, the letter A.
    EXPECT_TRUE(page.from_unicode(0x3041, out));
    EXPECT_EQ(out, "A");
    const std::string bytes = "Z";
    auto pos = bytes.cbegin();
    EXPECT_EQ(show(page.to_unicode(pos, bytes.cend())), show(0x305A));
    // Still 3 after conversions in both directions, since one build fills both tables.
    EXPECT_EQ(page_t::builds.load(), 3);
}

TEST(ThreadsCodepageLazy, ConcurrentFirstUseBuildsOnceAndSharesOneInstance)
{
    using page_t = lazy_page_t<2>;
    std::atomic<int> wrong{0};
    // Sized up front so that each thread writes just its own element; no lock is needed and
    // nothing reallocates.
    std::vector<codepage_t*> instances(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            instances[t] = page_t().ptr();
            for (int i = 0; i < 200; ++i) {
                std::string out;
                // Adding t makes the threads start on different letters, thread 0 at A and thread
                // 3 at D, and 200 rounds take each of them through all 26 several times.
                if (!instances[t]->from_unicode(0x3000 + 'A' + (i + t) % 26, out) ||
                    out != std::string(1, static_cast<char>('A' + (i + t) % 26)))
                    ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    // failures_left stays at its initial 0 for this Tag, so no build throws and a count above 1
    // could only come from threads building side by side.
    EXPECT_EQ(page_t::builds.load(), 1);
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(instances[t], instances[0]) << "thread " << t;
}

// --- the current code page ---------------------------------------------------

TEST(ThreadsCodepageSystem, FreshThreadStartsOnTheDefault)
{
    on_fresh_thread([] {
        const cp::system current;
        // Creating a system object selects nothing yet, so this check has to stand before the
        // queries that follow.
        EXPECT_FALSE(cp::system::detectionDone());
        EXPECT_EQ(current.codepage_number(), 65001u);
        EXPECT_TRUE(cp::system::is_detected());
        EXPECT_TRUE(current.is_utf8());
        EXPECT_TRUE(current.valid());
        // ptr() is the shared forwarding object, not the selected page.
        EXPECT_EQ(current.ptr(), cp::system().ptr());
        EXPECT_NE(current.ptr(), cp::utf8().ptr());
    });
}

TEST(ThreadsCodepageSystem, SelectionIsPerThread)
{
    // The flags fix the order: the other thread looks while this one has no page, and this one
    // resets only after that look. The checks in between are EXPECT and not ASSERT, because an
    // early return before a flag is set would leave the other thread waiting forever.
    std::atomic<bool> selected{false}, checked{false};
    std::thread other([&] {
        while (!selected)
            std::this_thread::yield();
        EXPECT_TRUE(cp::system().is_utf8()) << "other thread";
        checked = true;
    });
    on_fresh_thread([&] {
        const cp::system current;
        // An unknown number does more than return false: it leaves the thread without a page
        // instead of keeping the earlier one, so the calls below throw until reset().
        EXPECT_FALSE(cp::system::set(12345));
        EXPECT_EQ(system_error_of([&] { current.is_utf8(); }), cNoSystem);
        std::string out;
        EXPECT_EQ(system_error_of([&] { current.from_unicode(L'a', out); }), cNoSystem);
        EXPECT_FALSE(current.valid());
        selected = true;
        while (!checked)
            std::this_thread::yield();
        EXPECT_TRUE(cp::system::reset());
        EXPECT_TRUE(current.is_utf8());

        EXPECT_TRUE(cp::system::set(20127));
        EXPECT_EQ(current.codepage_number(), 20127u);
        EXPECT_TRUE(cp::system::set(cp::iso8859_1()));
        EXPECT_EQ(current.codepage_number(), 28591u);
        const std::string nothing;
        std::string::const_iterator at = nothing.begin();
        EXPECT_FALSE(current.to_unicode(at, nothing.end()));
        // Selecting the current code page itself keeps the selection.
        EXPECT_TRUE(cp::system::set(current));
        EXPECT_EQ(current.codepage_number(), 28591u);
    });
    other.join();
}

TEST(ThreadsCodepageSystem, DefaultReachesOnlyThreadsThatHaveNotSelected)
{
    // The default belongs to the process, so without the guard the tests that run later would
    // start on the pages set here.
    default_guard_t guard;
    // Step 1 means the early thread has taken the default, step 2 that the default is gone.
    // Changing it before step 1 could leave the early thread with no page from the start.
    std::atomic<int> step{0};
    std::thread early([&] {
        EXPECT_TRUE(cp::system().is_utf8()) << "early thread";
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        EXPECT_TRUE(cp::system().valid()) << "early thread keeps its page";
        EXPECT_EQ(cp::system().codepage_number(), 65001u) << "early thread";
        // reset() takes the default of now: none.
        EXPECT_FALSE(cp::system::reset());
    });
    while (step != 1)
        std::this_thread::yield();
    // An unknown number clears the default instead of leaving the old one, as the fresh thread
    // below shows.
    EXPECT_FALSE(cp::system::set_default(12345));
    step = 2;
    early.join();
    on_fresh_thread([] {
        const cp::system current;
        EXPECT_FALSE(current.valid());
        EXPECT_EQ(system_error_of([&] { current.codepage_number(); }), cNoSystem);
        EXPECT_FALSE(cp::system::set(current));
    });
    EXPECT_TRUE(cp::system::set_default(cp::us_ascii()));
    on_fresh_thread([] { EXPECT_EQ(cp::system().codepage_number(), 20127u); });
    EXPECT_TRUE(cp::system::set_default(28591));
    on_fresh_thread([] { EXPECT_EQ(cp::system().codepage_number(), 28591u); });
    // The current code page as the default stands for the caller's own page.
    on_fresh_thread([] {
        EXPECT_TRUE(cp::system::set(1200));
        EXPECT_TRUE(cp::system::set_default(cp::system()));
    });
    // The page 1200 outlives the thread that chose it: the default holds the page itself and not a
    // reference to that thread's selection.
    on_fresh_thread([] { EXPECT_TRUE(cp::system().is_utf16()); });
}

TEST(CodepageSystem, NumberTable)
{
    struct row_t {
        unsigned number;
        const char* name;
    };
    const row_t rows[] = {
        {874, "TIS-620"},         {932, "Windows-31J"},     {1200, "UTF-16"},         {1250, "Windows-1250"},
        {1251, "Windows-1251"},   {1252, "Windows-1252"},   {1253, "Windows-1253"},   {1254, "Windows-1254"},
        {1255, "Windows-1255"},   {1256, "Windows-1256"},   {1257, "Windows-1257"},   {1258, "Windows-1258"},
        {12000, "UTF-32"},        {20127, "US-ASCII"},      {20866, "KOI8-R"},        {21866, "KOI8-U"},
        {28591, "ISO-8859-1"},    {28592, "ISO-8859-2"},    {28593, "ISO-8859-3"},    {28594, "ISO-8859-4"},
        {28595, "ISO-8859-5"},    {28596, "ISO-8859-6"},    {28597, "ISO-8859-7"},    {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"},    {28600, "ISO-8859-10"},   {28601, "TIS-620"},       {28603, "ISO-8859-13"},
        {28604, "ISO-8859-14"},   {28605, "ISO-8859-15"},   {28606, "ISO-8859-16"},   {38598, "ISO-8859-8"},
        {65001, "UTF-8"},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE("number " + std::to_string(r.number));
        codepage_t* page = cp::system::id(r.number);
        // ASSERT ends the test here because the lines below dereference the pointer.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->name(), r.name);
        EXPECT_EQ(page->ptr(), page) << "the shared instance";
        // These two numbers are aliases. The page found for 874 reports 28601, and the one for
        // 38598 reports 28598.
        if (r.number != 874 && r.number != 38598) {
            EXPECT_EQ(page->codepage_number(), r.number);
        }
    }
    EXPECT_EQ(cp::system::id(874), cp::system::id(28601));
    EXPECT_EQ(cp::system::id(38598), cp::system::id(28598));
    EXPECT_EQ(cp::system::id(65001), cp::utf8().ptr());
}

TEST(CodepageSystem, NumbersOutsideTheTable)
{
    // The numbers include near misses: 65000 lies just below UTF-8, and 28602 falls between two
    // numbers that are in the table.
    for (unsigned n : {0u, 65000u, 28602u, 12345u, 437u}) {
        SCOPED_TRACE("number " + std::to_string(n));
        EXPECT_EQ(cp::system::id(n), nullptr);
    }
}

// --- u8string output -----------------------------------------------------------

TEST(CodepageU8string, OutputIntoCodePages)
{
    const u8string e_acute("\xC3\xA9");
    EXPECT_EQ(system_error_of([&] { e_acute.codepage(cp::us_ascii()); }), "invalid unicode codepoint @0");
    // The first replacement, 0x3F, exists in US-ASCII and comes out as one byte. The next, 0xFFFD,
    // does not, and is written as its three UTF-8 bytes.
    EXPECT_EQ(e_acute.codepage(cp::us_ascii(), policy_replace(0x3F)), "?");
    EXPECT_EQ(e_acute.codepage(cp::us_ascii(), policy_replace(0xFFFD)), "\xEF\xBF\xBD");

    const u8string aeb("a\xC3\xA9" "b");
    // 0x110000 lies beyond the last code point, so nothing is written in place of the character
    // and the text around it is kept.
    EXPECT_EQ(aeb.codepage(cp::us_ascii(), policy_replace(0x110000)), "ab");
    EXPECT_EQ(aeb.codepage(cp::us_ascii(), stop_policy()), "a");
    EXPECT_EQ(system_error_of([&] { aeb.codepage(cp::us_ascii()); }), "invalid unicode codepoint @1");
    EXPECT_EQ(aeb.codepage(cp::iso8859_1()), "a\xE9" "b");
    EXPECT_EQ(aeb.codepage(cp::utf8()), aeb.native());

    // The empty string fails as well, so the page is refused whether or not there is a character
    // to convert, and a replacing policy does not help.
    for (const u8string& s : {aeb, u8string()}) {
        for (const codepage_t* page : {cp::utf16().ptr(), cp::utf32().ptr()}) {
            SCOPED_TRACE(page->name() + " of '" + s.native() + "'");
            try {
                s.codepage(*page, policy_replace(0xFFFD));
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "u8string::native cannot encode to multi-byte characters");
            }
        }
    }
}

TEST(ThreadsCodepageU8string, StreamOutputFollowsTheCurrentCodePage)
{
    on_fresh_thread([] {
        const u8string s("a\xC3\xA9\xF0\x9F\x98\x80");
        std::ostringstream utf8_out;
        utf8_out << s;
        EXPECT_EQ(utf8_out.str(), s.native());

        // ASSERT returns from the lambda alone, which suffices because nothing follows it in the
        // test. The selection ends with the thread, so no reset is needed.
        ASSERT_TRUE(cp::system::set(20127));
        std::ostringstream ascii_out;
        ascii_out << s;
        // One U+FFFD stands for each character and not for each byte: the two bytes of U+00E9 and
        // the four of the next character each become three.
        EXPECT_EQ(ascii_out.str(), "a\xEF\xBF\xBD\xEF\xBF\xBD");

        ASSERT_TRUE(cp::system::set(28591));
        std::ostringstream latin_out;
        latin_out << s;
        EXPECT_EQ(latin_out.str(), "a\xE9\xEF\xBF\xBD");

        ASSERT_TRUE(cp::system::set(932));
        std::ostringstream sjis_out;
        // The three UTF-8 bytes are U+3042, which page 932 writes as the two bytes 82 A0. The
        // literal is split because "a" would extend the hex escape.
        sjis_out << u8string("\xE3\x81\x82" "a");
        EXPECT_EQ(sjis_out.str(), "\x82\xA0" "a");
    });
}

}  // namespace
