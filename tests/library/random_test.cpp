/*
 * Tests random numbers and UUIDs through properties such as form, range and distinctness, since
 * the values themselves can't be predicted. One form check serves the single-threaded and the
 * multi-threaded UUID tests, and python's uuid module confirms a sample. Bounded draws go through
 * random_t, while extreme raw values, which a run would hardly ever hit, are handed straight to
 * the reducing function. Several checks are statistical and rely on their number of draws, so
 * cutting the loop counts can make them fail by chance.
 */
#include "velmora/random.h"

#include <climits>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "testsupport.h"

namespace {

// A fault in the form is reported with the text.
::testing::AssertionResult uuid_form(const std::string& s)
{
    // Has to come first, because the fixed indexes 14 and 19 below rely on the length.
    if (s.size() != 36)
        return ::testing::AssertionFailure() << s << ": length " << s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = s[i];
        // Upper-case hex digits are refused.
        const bool ok = hyphen ? c == '-' : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (!ok)
            return ::testing::AssertionFailure() << s << ": character " << i + 1;
    }
    if (s[14] != '4')
        return ::testing::AssertionFailure() << s << ": version";
    // The first digit of the fourth group carries the variant in its top two bits, binary 10,
    // which leaves 8, 9, a and b.
    if (std::string("89ab").find(s[19]) == std::string::npos)
        return ::testing::AssertionFailure() << s << ": variant";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Random, UuidsAreDistinctVersion4AndPythonAgrees)
{
    std::unordered_set<std::string> seen;
    std::string sample;
    for (int i = 0; i < 100000; ++i) {
        std::string s = velmora::uuid();
        ASSERT_TRUE(uuid_form(s));
        // Takes 200 of the 100000 for python, and does so before s is moved into the set below.
        if (i % 500 == 0)
            sample += s + "\n";
        ASSERT_TRUE(seen.insert(std::move(s)).second) << "repeated after " << i;
    }
    const auto r = testsupport::run_python(
        "import sys, uuid\n"
        "for line in sys.stdin.read().split():\n"
        "    u = uuid.UUID(line)\n"
        "    ok = u.version == 4 and u.variant == uuid.RFC_4122 and str(u) == line\n"
        "    print('ok' if ok else 'bad ' + line)\n",
        {}, sample);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("bad"), std::string::npos) << r.out;
    // Expects 200 lines of "ok" plus a newline, so missing output can't pass as the absence of
    // "bad".
    EXPECT_EQ(r.out.size(), 200u * 3);
}

TEST(ThreadsRandom, UuidFromManyThreads)
{
    constexpr int threads = 8, each = 2000;
    // Sized before the threads start, so each one appends to its own inner vector without a lock.
    std::vector<std::vector<std::string>> made(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&made, t] {
            for (int i = 0; i < each; ++i)
                made[t].push_back(velmora::uuid());
        });
    // All threads must be finished before their lists are read.
    for (auto& th : pool)
        th.join();
    std::set<std::string> all;
    for (const auto& list : made)
        for (const auto& s : list) {
            ASSERT_TRUE(uuid_form(s));
            all.insert(s);
        }
    EXPECT_EQ(all.size(), std::size_t(threads * each));
}

TEST(Random, BelowN)
{
    velmora::random_t rnd;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(rnd(1), 0);
    std::set<int> values;
    for (int i = 0; i < 20000; ++i) {
        const int v = rnd(62);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 62);
        values.insert(v);
    }
    // With 20000 draws each of the 62 values is due about 320 times, so a missing one points to a
    // range error.
    EXPECT_EQ(values.size(), 62u);

    for (int bad : {0, -5, INT_MIN}) {
        try {
            rnd(bad);
            ADD_FAILURE() << bad << ": no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "_random_t::operator()(T): parameter too small, must be > 0") << bad;
        }
    }
}

TEST(Random, MostNegativeDrawStaysInRange)
{
    struct case_t {
        int v, n, expected;
    };
    // The magnitude is taken before the remainder, so -61 gives 61. For INT_MIN it is 2147483648,
    // which an int can't hold; modulo 62 that leaves 2.
    const case_t cases[] = {
        {INT_MIN, 62, static_cast<int>(2147483648ull % 62)},
        {INT_MIN, 1, 0},
        {INT_MIN, INT_MAX, 1},
        {-1, 62, 1},
        {INT_MAX, 62, INT_MAX % 62},
        {-61, 62, 61},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velmora::detail::_below(c.v, c.n), c.expected) << c.v << " mod " << c.n;
}

TEST(Random, SeededFromTheDeviceAndCopiesShareTheEngine)
{
    velmora::random_t a, b;
    std::vector<unsigned int> xa, xb;
    for (int i = 0; i < 8; ++i) {
        xa.push_back(a());
        xb.push_back(b());
    }
    EXPECT_NE(xa, xb);

    velmora::random_t c;
    velmora::random_t d = c;
    const unsigned int first = c.next<unsigned int>();
    // A copied engine state would repeat the same first number here.
    EXPECT_NE(d.next<unsigned int>(), first);  // d goes on from c's engine

    // Full 16-bit range from the 24-bit engine.
    velmora::_random_t<velmora::ranlux24_engine_t> r;
    unsigned short lo = 0xFFFF, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const unsigned short v = r.next<unsigned short>();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Of 20000 even draws about 78 should fall into each outer band of some 256 values.
    EXPECT_LT(lo, 0x0100);
    EXPECT_GT(hi, 0xFF00);
}
