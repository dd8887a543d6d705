#include "velmora/punycode.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"
#include "velmora/u16string.h"

namespace pc = velmora::punycode;
using velmora::u8string;

namespace {

using testsupport::hex;

// python3's punycode codec as the peer: "E <utf-8 hex>" answers the encoding,
// "D <text>" the decoded text as UTF-8 hex (surrogates passed through), or
// "ERR" when python rejects it.
std::vector<std::string> python_answers(const std::vector<std::string>& requests)
{
    std::string input;
    for (const auto& r : requests)
        input += r + "\n";
    const auto r = testsupport::run_python(
        "import sys\n"
        "for line in sys.stdin.read().split('\\n')[:-1]:\n"
        "    op, arg = line[0], line[2:]\n"
        "    try:\n"
        "        if op == 'E':\n"
        "            print(bytes.fromhex(arg).decode('utf-8', 'surrogatepass').encode('punycode').decode('ascii'))\n"
        "        else:\n"
        "            print(arg.encode('ascii').decode('punycode').encode('utf-8', 'surrogatepass').hex())\n"
        "    except Exception:\n"
        "        print('ERR')\n",
        {}, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines.size(), requests.size()) << r.out;
    lines.resize(requests.size());
    return lines;
}

bool beyond_ascii(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x80; });
}

std::string message_of_decode(const std::string& text)
{
    try {
        pc::decode(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// RFC 3492 section 7.1 sample strings, as code points.
const std::vector<std::wstring> cSamples = {
    {0x0644, 0x064A, 0x0647, 0x0645, 0x0627, 0x0628, 0x062A, 0x0643, 0x0644, 0x0645, 0x0648, 0x0634, 0x0639,
     0x0631, 0x0628, 0x064A, 0x061F},
    {0x4ED6, 0x4EEC, 0x4E3A, 0x4EC0, 0x4E48, 0x4E0D, 0x8BF4, 0x4E2D, 0x6587},
    {0x4ED6, 0x5011, 0x7232, 0x4EC0, 0x9EBD, 0x4E0D, 0x8AAA, 0x4E2D, 0x6587},
    {0x0050, 0x0072, 0x006F, 0x010D, 0x0070, 0x0072, 0x006F, 0x0073, 0x0074, 0x011B, 0x006E, 0x0065, 0x006D,
     0x006C, 0x0075, 0x0076, 0x00ED, 0x010D, 0x0065, 0x0073, 0x006B, 0x0079},
    {0x05DC, 0x05DE, 0x05D4, 0x05D4, 0x05DD, 0x05E4, 0x05E9, 0x05D5, 0x05D8, 0x05DC, 0x05D0, 0x05DE, 0x05D3,
     0x05D1, 0x05E8, 0x05D9, 0x05DD, 0x05E2, 0x05D1, 0x05E8, 0x05D9, 0x05EA},
    {0x092F, 0x0939, 0x0932, 0x094B, 0x0917, 0x0939, 0x093F, 0x0928, 0x094D, 0x0926, 0x0940, 0x0915, 0x094D,
     0x092F, 0x094B, 0x0902, 0x0928, 0x0939, 0x0940, 0x0902, 0x092C, 0x094B, 0x0932, 0x0938, 0x0915, 0x0924,
     0x0947, 0x0939, 0x0948, 0x0902},
    {0x306A, 0x305C, 0x307F, 0x3093, 0x306A, 0x65E5, 0x672C, 0x8A9E, 0x3092, 0x8A71, 0x3057, 0x3066, 0x304F,
     0x308C, 0x306A, 0x3044, 0x306E, 0x304B},
    {0xC138, 0xACC4, 0xC758, 0xBAA8, 0xB4E0, 0xC0AC, 0xB78C, 0xB4E4, 0xC774, 0xD55C, 0xAD6D, 0xC5B4, 0xB97C,
     0xC774, 0xD574, 0xD55C, 0xB2E4, 0xBA74, 0xC5BC, 0xB9C8, 0xB098, 0xC88B, 0xC744, 0xAE4C},
    {0x043F, 0x043E, 0x0447, 0x0435, 0x043C, 0x0443, 0x0436, 0x0435, 0x043E, 0x043D, 0x0438, 0x043D, 0x0435,
     0x0433, 0x043E, 0x0432, 0x043E, 0x0440, 0x044F, 0x0442, 0x043F, 0x043E, 0x0440, 0x0443, 0x0441, 0x0441,
     0x043A, 0x0438},
    {0x0050, 0x006F, 0x0072, 0x0071, 0x0075, 0x00E9, 0x006E, 0x006F, 0x0070, 0x0075, 0x0065, 0x0064, 0x0065,
     0x006E, 0x0073, 0x0069, 0x006D, 0x0070, 0x006C, 0x0065, 0x006D, 0x0065, 0x006E, 0x0074, 0x0065, 0x0068,
     0x0061, 0x0062, 0x006C, 0x0061, 0x0072, 0x0065, 0x006E, 0x0045, 0x0073, 0x0070, 0x0061, 0x00F1, 0x006F,
     0x006C},
    {0x0054, 0x1EA1, 0x0069, 0x0073, 0x0061, 0x006F, 0x0068, 0x1ECD, 0x006B, 0x0068, 0x00F4, 0x006E, 0x0067,
     0x0074, 0x0068, 0x1EC3, 0x0063, 0x0068, 0x1EC9, 0x006E, 0x00F3, 0x0069, 0x0074, 0x0069, 0x1EBF, 0x006E,
     0x0067, 0x0056, 0x0069, 0x1EC7, 0x0074},
    {0x0033, 0x5E74, 0x0042, 0x7D44, 0x91D1, 0x516B, 0x5148, 0x751F},
    {0x5B89, 0x5BA4, 0x5948, 0x7F8E, 0x6075, 0x002D, 0x0077, 0x0069, 0x0074, 0x0068, 0x002D, 0x0053, 0x0055,
     0x0050, 0x0045, 0x0052, 0x002D, 0x004D, 0x004F, 0x004E, 0x004B, 0x0045, 0x0059, 0x0053},
    {0x0048, 0x0065, 0x006C, 0x006C, 0x006F, 0x002D, 0x0041, 0x006E, 0x006F, 0x0074, 0x0068, 0x0065, 0x0072,
     0x002D, 0x0057, 0x0061, 0x0079, 0x002D, 0x305D, 0x308C, 0x305E, 0x308C, 0x306E, 0x5834, 0x6240},
    {0x3072, 0x3068, 0x3064, 0x5C4B, 0x6839, 0x306E, 0x4E0B, 0x0032},
    {0x004D, 0x0061, 0x006A, 0x0069, 0x3067, 0x004B, 0x006F, 0x0069, 0x3059, 0x308B, 0x0035, 0x79D2, 0x524D},
    {0x30D1, 0x30D5, 0x30A3, 0x30FC, 0x0064, 0x0065, 0x30EB, 0x30F3, 0x30D0},
    {0x305D, 0x306E, 0x30B9, 0x30D4, 0x30FC, 0x30C9, 0x3067},
    {0x002D, 0x003E, 0x0020, 0x0024, 0x0031, 0x002E, 0x0030, 0x0030, 0x0020, 0x003C, 0x002D},
};

}  // namespace

TEST(Punycode, ShortExamples)
{
    struct case_t {
        std::wstring text;
        std::string code;
    };
    const case_t cases[] = {
        {L"b\u00FCcher", "bcher-kva"},
        {L"\u00FC", "tda"},
        {L"M\u00FCnchen", "Mnchen-3ya"},
        {L"abc", "abc-"},
        {L"", ""},
        {L"\U0001F600", "e28h"},
    };
    for (const auto& c : cases) {
        const u8string text(c.text);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(pc::encode(text), c.code);
        EXPECT_EQ(pc::decode(c.code), text);
        EXPECT_EQ(pc::needed(text), beyond_ascii(c.text));
    }
    EXPECT_EQ(pc::decode("Mnchen-3YA"), u8string(L"M\u00FCnchen"));
    // With no delimiter everything is digits (as python reads it too).
    EXPECT_EQ(pc::decode("abc"), u8string(L"\u0082\u0081\u0080"));
}

TEST(Punycode, Rfc3492SamplesAgreeWithPython)
{
    std::vector<std::string> requests;
    for (const auto& s : cSamples)
        requests.push_back("E " + hex(u8string(s).native()));
    const auto answers = python_answers(requests);
    for (std::size_t i = 0; i < cSamples.size(); ++i) {
        const u8string text(cSamples[i]);
        SCOPED_TRACE(answers[i]);
        EXPECT_EQ(pc::needed(text), beyond_ascii(cSamples[i]));
        EXPECT_EQ(pc::encode(text), answers[i]);
        EXPECT_EQ(pc::decode(answers[i]), text);
        // Digits of either case decode alike; the basic code points keep theirs.
        std::string upper = answers[i];
        const std::size_t from = upper.rfind('-') == std::string::npos ? 0 : upper.rfind('-');
        for (std::size_t j = from; j < upper.size(); ++j)
            upper[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[j])));
        EXPECT_EQ(pc::decode(upper), text) << upper;
    }
}

TEST(Punycode, DecodingErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"tda!", "bad punycode input B"},
        {"-abc", "bad punycode input B"},  // a delimiter at position 0 is read as a digit
        {"bcher-kv", "bad punycode input B"},  // the number is cut off
        {"b\xC3\xA9" "cher-kva", "bad punycode input A"},
        {"99999999", "punycode overflow A"},
        {"w416146o", "punycode overflow C"},  // i = 2^31 - 1 at the first code point
    };
    for (const auto& [input, message] : cases)
        EXPECT_EQ(message_of_decode(input), message) << input;
    // Beyond U+10FFFF: the throwing policy's conversion error.
    EXPECT_THROW(pc::decode("99999a"), velmora::unicode::conversion_error);
}

TEST(Punycode, InputsPythonAcceptsAndWeReject)
{
    // 2100 basic code points before U+10FFFF push delta past 2^31 - 1: python's
    // unbounded integers encode it, our 31-bit counters refuse it. With 1000 it
    // still fits and both agree.
    const u8string too_long(std::wstring(2100, L'a') + L"\U0010FFFF");
    const u8string long_ok(std::wstring(1000, L'a') + L"\U0010FFFF");
    const auto answers = python_answers({
        "E " + hex(too_long.native()),
        "E " + hex(long_ok.native()),
        "D -abc",  // python reads "abc" after a delimiter at position 0
        "E " + hex("\xED\xA0\x80"),  // a lone surrogate (U+D800), which python strings may hold
    });
    ASSERT_NE(answers[0], "ERR");
    try {
        pc::encode(too_long);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("punycode overflow", 0), 0u) << e.what();
    }
    EXPECT_EQ(message_of_decode(answers[0]).rfind("punycode overflow", 0), 0u) << answers[0];
    EXPECT_EQ(pc::encode(long_ok), answers[1]);
    EXPECT_EQ(pc::decode(answers[1]), long_ok);

    EXPECT_NE(answers[2], "ERR");
    EXPECT_EQ(message_of_decode("-abc"), "bad punycode input B");

    // python's encoding of U+D800 (read back with surrogatepass) decodes to a
    // value that is no code point for us.
    EXPECT_NE(answers[3], "ERR");
    EXPECT_THROW(pc::decode(answers[3]), velmora::unicode::conversion_error) << answers[3];
}

TEST(Punycode, EncodeWritesOnlyWhatDecodeReads)
{
    // k copies of U+00A0 and then one code point d above it: the last delta
    // is d * (k + 1), and the decoder adds it to its insertion index k. For
    // k = 1999, d = 1073741 the delta fits in 31 bits but index plus delta
    // does not, so decode would refuse what encode wrote. One less in d fits
    // both ways, and the encoding equals python's.
    const auto text = [](std::size_t copies, wchar_t above) {
        return u8string(std::wstring(copies, L'\u00A0') + static_cast<wchar_t>(0xA0 + above));
    };
    const u8string past = text(1999, 1073741);
    const u8string fits = text(1999, 1073740);
    const auto answers = python_answers({"E " + hex(past.native()), "E " + hex(fits.native())});
    ASSERT_NE(answers[0], "ERR");
    EXPECT_EQ(message_of_decode(answers[0]).rfind("punycode overflow", 0), 0u) << answers[0];
    try {
        pc::encode(past);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("punycode overflow", 0), 0u) << e.what();
    }
    EXPECT_EQ(pc::encode(fits), answers[1]);
    EXPECT_EQ(pc::decode(answers[1]), fits);

    // Around the limit, with other shapes: whatever encode writes decodes back.
    for (std::size_t copies : {1u, 7u, 500u, 2046u, 2047u, 3000u}) {
        for (std::int64_t delta = -3; delta <= 3; ++delta) {
            const std::int64_t above = 2147483647 / static_cast<std::int64_t>(copies + 1) + delta;
            if (above < 1 || 0xA0 + above > 0x10FFFF || (0xA0 + above >= 0xD800 && 0xA0 + above < 0xE000))
                continue;
            const u8string sample = text(copies, static_cast<wchar_t>(above));
            std::string encoded;
            try {
                encoded = pc::encode(sample);
            } catch (const std::runtime_error&) {
                continue;
            }
            EXPECT_EQ(pc::decode(encoded), sample) << copies << " " << above;
        }
    }
}
