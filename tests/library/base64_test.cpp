/*
 * Tests base64 in its two forms: encode and decode over iterator ranges, wrapped here by encoded
 * and decoded, and the streaming encoder_t and decoder_t, which take pieces through add, give out
 * groups as they fill and flush the rest on process(true). Expected values come from fixed vectors
 * and python's base64 module, and the range form in turn serves as the reference for the streaming
 * encoder. The last test covers block_t, the piecewise byte store that decoded bytes are collected
 * in.
 */
#include "velmora/base64.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"

namespace b64 = velmora::base64;
using velmora::block_t;

namespace {

std::string encoded(const std::string& bytes)
{
    std::string out;
    b64::encode(bytes.begin(), bytes.end(), std::back_inserter(out));
    return out;
}

std::string decoded(const std::string& text)
{
    // The block is local, so when decode throws, the bytes it had already written are lost to the
    // caller; a test that wants to see them must pass its own block.
    block_t out;
    b64::decode(text.begin(), text.end(), std::back_inserter(out));
    return out.str();
}

using testsupport::hex;

}  // namespace

TEST(Base64, Rfc4648Vectors)
{
    // The lengths 0 to 6 meet each padding case twice. For "f", 0x66 is 01100110: the first six
    // bits are 25, "Z", the other two filled up with zeros are 32, "g", and "==" completes the
    // group.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(encoded(bytes), text);
        EXPECT_EQ(decoded(text), bytes);
    }
    // Byte vector input, and bytes with the high bit set.
    const std::vector<unsigned char> high = {0xFF, 0xFE, 0x00, 0x80};
    std::string out;
    b64::encode(high.begin(), high.end(), std::back_inserter(out));
    EXPECT_EQ(out, "//4AgA==");
    // The length is given because the text holds a zero byte, where a plain literal would end.
    EXPECT_EQ(decoded(out), std::string("\xFF\xFE\x00\x80", 4));
}

TEST(Base64, AgreesWithPythonOnRandomBytes)
{
    // A fixed seed, so each run encodes the same bytes.
    std::mt19937 gen(4648);
    std::string lines, expected_hex;
    std::vector<std::string> inputs;
    for (int len = 0; len < 200; ++len) {
        std::string bytes;
        for (int i = 0; i < len; ++i)
            bytes += static_cast<char>(gen());
        inputs.push_back(bytes);
        // Length 0 gives an empty line. The script's [:-1] drops only what follows the last line
        // end, so that line is kept and answered with a single blank, which matches the expected
        // text built below.
        lines += encoded(bytes) + "\n";
        EXPECT_EQ(decoded(encoded(bytes)), bytes) << "length " << len;
    }
    // python decodes our texts strictly and re-encodes its bytes.
    const auto r = testsupport::run_python(
        "import sys, base64\n"
        "for line in sys.stdin.read().split('\\n')[:-1]:\n"
        "    b = base64.b64decode(line, validate=True)\n"
        "    print(b.hex(), base64.b64encode(b).decode())\n",
        {}, lines);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> got;
    std::string expected;
    for (const auto& bytes : inputs)
        expected += hex(bytes) + " " + encoded(bytes) + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST(Base64, DecodingSkipsLineEndsAndStopsAtPadding)
{
    const std::string text = "TWFu";
    // Five positions: before the text, between any two symbols and after the last one.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const std::string split = text.substr(0, at) + "\r\n" + text.substr(at);
        EXPECT_EQ(decoded(split), "Man") << split;
    }
    const std::pair<std::string, std::string> cases[] = {
        {"TWE", "Ma"},                 // unpadded: three symbols give two bytes
        {"TQ", "M"},                   // two give one
        {"TWE=TWFu", "Ma"},            // the rest after "=" is ignored
        {"TWE= spaces & junk!", "Ma"}, // even characters that would be errors
        {"TWFu=", "Man"},              // "=" where a group would start: no bytes
        {"=", ""},
        {"\r\n\r\n", ""},
    };
    for (const auto& [input, bytes] : cases)
        EXPECT_EQ(decoded(input), bytes) << input;
}

TEST(Base64, DecodingErrorsKeepEarlierGroups)
{
    block_t out;
    // "TWFu" is a whole group and is written out as "Man" before the end is reached; the single
    // "T" left over carries six bits, too few for a byte.
    const std::string lone = "TWFuT";
    EXPECT_THROW(b64::decode(lone.begin(), lone.end(), std::back_inserter(out)), b64::invalid_grouping);
    EXPECT_EQ(out.str(), "Man");

    // Only line ends are skipped, so a blank or tab is an error. "-" and "_" belong to the
    // URL-safe alphabet, which is not accepted here, and bytes above 0x7F are no symbols either.
    for (const std::string bad : {"TW Fu", "TW\tFu", "TWF-", "TWF_", "TW\xC3\xA9"}) {
        block_t sink;
        EXPECT_THROW(b64::decode(bad.begin(), bad.end(), std::back_inserter(sink)), b64::bad_symbol) << bad;
    }
    try {
        decoded("A");
        ADD_FAILURE() << "A: no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid base64 grouping");
    }
    try {
        // The blank is met before the end of the text, so this reports a bad symbol, not the
        // grouping error that "A" alone gives.
        decoded("A A");
        ADD_FAILURE() << "A A: no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad base64 symbol");
    }
}

TEST(Base64, StreamingEncoderWrapsLines)
{
    struct case_t {
        std::size_t width;
        std::string bytes;
        std::string text;
    };
    // The width counts output symbols, and a line end is written as soon as a line is full, even
    // if nothing follows. At width 6, "TWFuIQ==" is cut between its last symbol and the padding.
    // Width 0 means no line ends.
    const case_t cases[] = {
        {4, "Man", "TWFu\r\n"},
        {4, "Ma", "TWE=\r\n"},  // the padded line is full
        {8, "Man", "TWFu"},     // a shorter last line has no line end
        {4, "Man!", "TWFu\r\nIQ==\r\n"},
        {6, "Man!", "TWFuIQ\r\n=="},
        {0, "foobar", "Zm9vYmFy"},
        {4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes + " width " + std::to_string(c.width));
        b64::encoder_t enc(c.width, "\r\n");
        enc.add(c.bytes.data(), c.bytes.size());
        enc.process(true);
        EXPECT_EQ(enc.output().str(), c.text);
    }

    // Random pieces give the whole text cut into lines.
    std::mt19937 gen(76);
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(gen());
    const std::string whole = encoded(bytes);
    std::string lines;
    // A full line gets its line end even when it is the last. 1000 bytes give 334 groups or 1336
    // symbols: 17 full lines and a last one of 44 without a line end.
    for (std::size_t at = 0; at < whole.size(); at += 76)
        lines += whole.substr(at, 76) + (at + 76 <= whole.size() ? "\n" : "");
    b64::encoder_t enc(76, "\n");
    for (std::size_t at = 0; at < bytes.size();) {
        // Pieces run from 0 to 8 bytes, so empty adds and cuts inside a group of three both occur.
        const std::size_t n = std::min<std::size_t>(gen() % 9, bytes.size() - at);
        enc.add(bytes.data() + at, n);
        at += n;
    }
    enc.process(true);
    EXPECT_EQ(enc.output().str(), lines);
}

TEST(Base64, StreamingHoldsIncompleteGroups)
{
    b64::encoder_t enc;
    enc.add("M", 1);
    enc.add("a", 1);
    // Two bytes do not fill a group, so they wait inside the encoder; padding them now would break
    // the text when "n" follows.
    EXPECT_EQ(enc.output().size(), 0u);
    enc.add("n", 1);
    EXPECT_EQ(enc.output().str(), "TWFu");

    b64::decoder_t dec;
    for (char c : std::string("TWF")) {
        dec.add(&c, 1);
        EXPECT_EQ(dec.output().size(), 0u) << c;
    }
    dec.add("\r\n", 2);
    // Line ends do not count towards the group of four, and the three symbols held survive them.
    EXPECT_EQ(dec.output().size(), 0u);
    dec.add("u", 1);
    EXPECT_EQ(dec.output().str(), "Man");
    // "=" ends only the text decoded in that step; a later piece goes on.
    dec.add("TWE=", 4);
    // Two symbols stay held until process(true) turns them into the final "M".
    dec.add("TQ", 2);
    dec.process(true);
    EXPECT_EQ(dec.output().str(), "ManMaM");
}

TEST(Base64, AddAfterFinalThrowsAndChangesNothing)
{
    b64::encoder_t enc;
    enc.add("Ma", 2);
    enc.process(true);
    // Finalizing twice is allowed and must not write the padded group again.
    enc.process(true);
    EXPECT_EQ(enc.output().str(), "TWE=");
    try {
        enc.add("n", 1);
        ADD_FAILURE() << "encoder: no exception";
    } catch (const b64::already_finalized& e) {
        EXPECT_STREQ(e.what(), "base64 encoding already finalized");
    }
    EXPECT_EQ(enc.output().str(), "TWE=");

    b64::decoder_t dec;
    dec.add("TWE", 3);
    // Finalizing accepts the missing padding: three symbols give two bytes.
    dec.process(true);
    EXPECT_EQ(dec.output().str(), "Ma");
    EXPECT_THROW(dec.add("TQ==", 4), b64::already_finalized);
    EXPECT_EQ(dec.output().str(), "Ma");
}

TEST(Base64, BlockGrowsByWholePieces)
{
    block_t block;
    // A new block already has one piece, though it holds no bytes.
    ASSERT_EQ(block.pieces().size(), 1u);
    EXPECT_TRUE(block.begin() == block.end());

    const std::string first(1500, 'a'), second(600, 'b');
    block.append(first.data(), first.size());
    // Pieces take 1024 bytes each, so 1500 splits into 1024 and 476. The first member of a piece
    // is its offset in the whole.
    ASSERT_EQ(block.pieces().size(), 2u);
    EXPECT_EQ(block.pieces()[0].first, 0u);
    EXPECT_EQ(block.pieces()[0].second.size(), 1024u);
    EXPECT_EQ(block.pieces()[1].first, 1024u);
    EXPECT_EQ(block.pieces()[1].second.size(), 476u);
    const char* kept = block.pieces()[1].second.data();

    const block_t copy = block;  // shares the bytes
    // Appending through block shows in copy as well. Of the 600 bytes, 548 fill the second piece
    // up to 1024 and 52 open a third at offset 2048, 2100 in all.
    block.append(second.data(), second.size());
    ASSERT_EQ(copy.pieces().size(), 3u);
    EXPECT_EQ(copy.pieces()[1].second.size(), 1024u);
    EXPECT_EQ(copy.pieces()[2].first, 2048u);
    EXPECT_EQ(copy.pieces()[2].second.size(), 52u);
    EXPECT_EQ(copy.size(), 2100u);
    EXPECT_EQ(block.pieces()[1].second.data(), kept);  // bytes never move

    const std::string all = first + second;
    EXPECT_EQ(block.str(), all);
    // The iterators must cross piece borders without a gap to give the same text as str().
    EXPECT_EQ(std::string(block.begin(), block.end()), all);
}
