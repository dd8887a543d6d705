/*
 * Exercises the base92 encoder and decoder against each other and against fixed texts. Known byte
 * strings are checked in both directions, then random ones rich in long runs must survive a round
 * trip through enc and dec. Further tests pin what the decoder accepts beyond the encoder's output
 * and how short long runs become.
 */
#include "velmora/base92.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"

namespace b92 = velmora::base92;

namespace {

std::string enc(const std::string& bytes)
{
    return b92::encode(bytes.data(), bytes.size());
}

std::string dec(const std::string& text)
{
    const std::vector<char> bytes = b92::decode(text);
    return std::string(bytes.begin(), bytes.end());
}

using testsupport::hex;

}  // namespace

TEST(Base92, Vectors)
{
    // A literal holds 13 bits as two base-92 digits, high digit first. Byte FF plus a one bit as
    // end marker and zeros is 1111111110000 = 8176 = 88 * 92 + 80; a zero byte gives 16. Run
    // counts start at 13 bits: two zero bytes are 16 bits, so c = 3.
    const std::pair<std::string, std::string> vectors[] = {
        {"abc", "x>qS"},
        {"\xFF", "{>"},                          // literal 8176
        {std::string(1, '\0'), "0g"},            // literal 16
        {std::string(2, '\0'), "|7"},            // run c = 3 closed by the end marker
        {std::string(10, '\0'), "|+"},           // c = 67
        {std::string(36, '\0'), "~~2,"},         // full run, then a literal
        {"\x39", "k"},                           // the trailing "0" is removed
        {std::string(36, '\xFF'), "|3~["},       // no padding-only run pair behind it
        {"", ""},
    };
    for (const auto& [bytes, text] : vectors) {
        SCOPED_TRACE(hex(bytes));
        EXPECT_EQ(enc(bytes), text);
        EXPECT_EQ(dec(text), bytes);
        EXPECT_EQ(b92::encode(std::vector<char>(bytes.begin(), bytes.end())), text);
    }
}

TEST(Base92, DecoderReadsOlderPaddingRuns)
{
    // Texts written by an encoder that still put a run pair after padding.
    EXPECT_EQ(dec("|4"), std::string(1, '\0'));
    EXPECT_EQ(dec("|3~[|4"), std::string(36, '\xFF') + "\x80");
}

TEST(Base92, DecoderSkipsCharactersOutsideTheAlphabet)
{
    const std::string texts[] = {"x >q S", "x\r\n>qS\n", "\"x>qS\"", "x\\>q\\S", "x\x80>\xFFqS", " \tx>qS "};
    for (const auto& text : texts)
        EXPECT_EQ(dec(text), "abc") << text;
    for (const std::string text : {"", " ", "\"\\\" \r\n", "\x80\xC3\xA9"})
        EXPECT_TRUE(b92::decode(text).empty()) << hex(text);
    // The symbol set is printable ASCII without '"' and '\\'.
    EXPECT_EQ(std::strlen(b92::symbols), 92u);
    // Starts above the space, so strchr is not asked for the terminating zero, which it would
    // find. The 94 characters 21-7E less the two excluded ones make 92.
    for (int c = 0x21; c < 0x7F; ++c)
        EXPECT_EQ(std::strchr(b92::symbols, c) != nullptr, c != '"' && c != '\\') << char(c);
}

TEST(Base92, RoundTripOfRandomDataRichInRuns)
{
    // The default-free fixed seed repeats the same cases on each run.
    std::mt19937 gen(92);
    const std::string alphabet = b92::symbols;
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        const int len = 1 + static_cast<int>(gen() % (i % 10 == 0 ? 700 : 90));
        while (static_cast<int>(bytes.size()) < len) {
            switch (gen() % 4) {
            case 0:
                bytes += static_cast<char>(gen());
                break;
            case 1:
                bytes.append(gen() % 80, '\0');
                break;
            case 2:
                bytes.append(gen() % 80, '\xFF');
                break;
            default:  // single bytes that continue or break a run of bits
                // Indexes the literal as an array, so its leading zero byte is an ordinary choice.
                bytes += "\x00\x01\x7F\x80\xFE\xFF"[gen() % 6];
            }
        }
        bytes.resize(len);
        const std::string text = enc(bytes);
        ASSERT_EQ(dec(text), bytes) << "case " << i << ": " << hex(bytes) << " -> " << text;
        ASSERT_EQ(text.find_first_not_of(alphabet), std::string::npos) << text;
        ASSERT_TRUE(text.empty() || text.back() != '0') << text;
    }
}

TEST(Base92, LongRunsStayShort)
{
    for (char fill : {'\0', '\xFF'}) {
        const std::string bytes(1000, fill);
        const std::string text = enc(bytes);
        // 8000 / 284 needs 29 pairs, or 58 symbols.
        EXPECT_LT(text.size(), 64u) << int(fill) << ": " << text;  // 8000 bits, 284 per pair
        EXPECT_EQ(dec(text), bytes) << int(fill);
    }
}
