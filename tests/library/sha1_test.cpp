/*
 * Checks SHA-1 and SHA-0 digests against fixed vectors, and SHA-1 also against Python's hashlib
 * and the sha1sum program, which must both be installed. The helpers sha1_of and sha0_of hash a
 * whole string with a fresh object and a single add(), and serve as the yardstick for input fed in
 * pieces. Other tests start the hash from a state given as hex text, and check the conversion
 * between 32-bit words and such text.
 */
#include "velmora/sha1.h"

#include <random>
#include <string>
#include <vector>

#include "testsupport.h"

using velmora::hash::hashbase_t;
using velmora::hash::sha1;

namespace {

std::string sha1_of(const std::string& bytes)
{
    sha1 h;
    h.add(bytes.data(), bytes.size());
    return h.result();
}

std::string sha0_of(const std::string& bytes)
{
    // The empty start text leaves the initial state as it is, and the second argument selects
    // SHA-0. Sha0Variant shows that `weak` selects it too and that rating() returns the value
    // passed.
    sha1 h("", hashbase_t::broken);
    h.add(bytes.data(), bytes.size());
    return h.result();
}

// The five initial words of SHA-1, h0 to h4, at eight hex digits each with the highest digit
// first.
const std::string cStandardStart = "67452301efcdab8998badcfe10325476c3d2e1f0";

}  // namespace

TEST(Sha1, Fips180Vectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [bytes, digest] : vectors) {
        // The cut keeps the failure trace short for the input of a million bytes.
        SCOPED_TRACE(bytes.substr(0, 60));
        EXPECT_EQ(sha1_of(bytes), digest);
    }
    sha1 h;
    EXPECT_EQ(h.name(), "SHA1");
    EXPECT_EQ(h.blocksize(), 64u);
    // The digest has 20 bytes: ten 16-bit words, five 32-bit words, or two and a half 64-bit
    // words, rounded up to 3.
    EXPECT_EQ(h.uint16_result_size(), 10u);
    EXPECT_EQ(h.uint32_result_size(), 5u);
    EXPECT_EQ(h.uint64_result_size(), 3u);
}

TEST(Sha1, Sha0Variant)
{
    EXPECT_EQ(sha0_of("abc"), "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880");
    EXPECT_EQ(sha0_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "d2516ee1acfa5baf33dfc1c471e438449ef134c8");
    sha1 h("", hashbase_t::weak);
    EXPECT_EQ(h.name(), "SHA0");
    EXPECT_EQ(h.rating(), hashbase_t::weak);
}

TEST(Sha1, AgreesWithHashlibAndSha1sumAtBlockEdges)
{
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 gen(1801);
    std::vector<std::string> inputs;
    // Padding adds at least 9 bytes, a marker and the 8-byte length. 55 bytes therefore still fit
    // one block (55 + 9 = 64) and 56 need a second; 119 and 120 are the same edge one block later.
    for (std::size_t len : {0, 1, 54, 55, 56, 57, 62, 63, 64, 65, 118, 119, 120, 127, 128, 129, 1000})
        inputs.emplace_back(len, '\0');
    for (int i = 0; i < 150; ++i)
        inputs.emplace_back(gen() % 300, '\0');
    std::string stdin_text;
    std::vector<std::string> ours;
    for (auto& bytes : inputs) {
        for (auto& c : bytes)
            c = static_cast<char>(gen());
        // Fed in random pieces, so that pending and direct blocks mix.
        sha1 h;
        for (std::size_t at = 0; at < bytes.size();) {
            // A piece may be empty, which adds nothing and just takes another round. The minimum
            // keeps the last piece inside the input.
            const std::size_t n = std::min<std::size_t>(gen() % 130, bytes.size() - at);
            h.add(bytes.data() + at, n);
            at += n;
        }
        EXPECT_EQ(h.bytesprocessed(), bytes.size());
        ours.push_back(h.result());
        static const char digits[] = "0123456789abcdef";
        // Each input travels as one line of hex, because raw bytes could contain line ends. The
        // unsigned type keeps `c >> 4` within 0 to 15 for bytes from 0x80 up.
        for (unsigned char c : bytes) {
            stdin_text += digits[c >> 4];
            stdin_text += digits[c & 15];
        }
        stdin_text += '\n';
    }
    // An empty input is an empty line and must still give a digest, so the script drops only the
    // piece after the final line end.
    const auto r = testsupport::run_python(
        "import sys, hashlib\n"
        "for line in sys.stdin.read().split('\\n')[:-1]:\n"
        "    print(hashlib.sha1(bytes.fromhex(line)).hexdigest())\n",
        {}, stdin_text);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string expected;
    for (const auto& d : ours)
        expected += d + "\n";
    EXPECT_EQ(r.out, expected);

    // sha1sum on the block-edge lengths.
    for (std::size_t i = 0; i < 17; ++i) {
        // The first 17 inputs are the listed lengths, so this bound must change with that list.
        // sha1sum prints a file name after the 40 digits, hence the substr.
        const auto s = testsupport::run_process({"sha1sum"}, inputs[i]);
        ASSERT_EQ(s.exit_code, 0) << s.err;
        EXPECT_EQ(s.out.substr(0, 40), ours[i]) << "length " << inputs[i].size();
    }
}

TEST(Sha1, ResultLeavesTheHashGoingOn)
{
    const std::string text = "The quick brown fox jumps over the lazy dog, more than sixty-four bytes long";
    sha1 bytewise;
    for (char c : text)
        bytewise.add(&c, 1);
    EXPECT_EQ(bytewise.result(), sha1_of(text));

    sha1 h;
    h.add(text.data(), 10);
    // Taking a result must not finish the running state: a second call gives the same digest, and
    // add() can go on from byte 10.
    const std::string early = h.result();
    EXPECT_EQ(early, sha1_of(text.substr(0, 10)));
    EXPECT_EQ(h.result(), early);
    h.add(text.data() + 10, text.size() - 10);
    EXPECT_EQ(h.result(), sha1_of(text));
}

TEST(Sha1, StartText)
{
    sha1 standard(cStandardStart);
    standard.add("abc", 3);
    EXPECT_EQ(standard.result(), "a9993e364706816aba3e25717850c26c9cd0d89d");

    sha1 upper("67452301EFCDAB8998BADCFE10325476C3D2E1F0" "trailing text is ignored");
    upper.add("abc", 3);
    EXPECT_EQ(upper.result(), standard.result());

    // 16 characters set h0 and h1 and zero the rest: the digest of no bytes
    // from that state differs from one with the standard tail.
    sha1 partial("67452301efcdab89");
    sha1 partial_full("67452301efcdab89000000000000000000000000");
    EXPECT_EQ(partial.result(), partial_full.result());
    EXPECT_NE(partial.result(), sha1_of(""));

    // Lengths of 12 and 39 digits do not fill whole words of eight. The blank, the sign and the
    // "0x" are there because common number parsers accept them.
    for (const std::string bad : {"67452301efcd", "67452301efcdab8998badcfe10325476c3d2e1f",
                                  "6745230g" "efcdab8998badcfe10325476c3d2e1f0",
                                  " 7452301efcdab8998badcfe10325476c3d2e1f0", "+7452301efcdab89",
                                  "0x452301efcdab89"}) {
        try {
            sha1 h(bad);
            ADD_FAILURE() << bad << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad format in velmora::hash::hashbase_t::to_binary") << bad;
        }
    }
}

TEST(Sha1, WordsAsText)
{
    const unsigned int words[2] = {0x0102030Au, 0xABu};
    EXPECT_EQ(velmora::hash::to_string(words, 2, false, false), "0102030a000000ab");
    // With both flags set, each word has its bytes reversed and its digits in upper case, while
    // the order of the words stays: 0x0102030A becomes 0A030201.
    EXPECT_EQ(velmora::hash::to_string(words, 2, true, true), "0A030201AB000000");
    // The sevens make it visible that the third word, for which the text has no digits, is really
    // set to zero.
    unsigned int back[3] = {7, 7, 7};
    velmora::hash::to_binary("0A030201AB000000", back, 3, true);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
    EXPECT_EQ(back[2], 0u);
    EXPECT_EQ(velmora::endian_swap(0x11223344u), 0x44332211u);
    unsigned char out[8];
    velmora::insert_highfirst(out, std::uint64_t(0x0102030405060708ull));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[7], 8);
}
