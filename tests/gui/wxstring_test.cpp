/*
 * Checks gui::wx and gui::utf, which carry text between UTF-8 and the toolkit's wxString, against
 * python3's own UTF-8 codec. Test texts are lists of code points: _wxOf builds a wxString from
 * such a list, _codepointsOf reads one back, and python's encodings come in as hex for _unhex.
 * Text that is not well-formed Unicode has to throw conversion_error in either direction. The last
 * test uses the gui_test fixture because it reads the argument vector of the application object.
 */
#include "gui/wxstring.h"

#include <cstdint>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "guisupport.h"
#include "testsupport.h"
#include "velmora/unicode.h"

namespace {

using codepoints_t = std::vector<std::uint32_t>;

// Random text from every plane, with U+0000 and ASCII mixed in; no surrogates.
codepoints_t _randomText(std::mt19937& rng)
{
    std::uniform_int_distribution<int> length(0, 40);
    // Kinds 3 and 4 both fall to the default branch, so about two code points in five lie above
    // U+FFFF.
    std::uniform_int_distribution<int> kind(0, 4);
    codepoints_t text;
    for (int n = length(rng); n > 0; --n) {
        std::uint32_t cp = 0;
        switch (kind(rng)) {
        case 0: cp = std::uniform_int_distribution<std::uint32_t>(0, 0x7F)(rng); break;
        case 1: cp = 0; break;
        case 2: cp = std::uniform_int_distribution<std::uint32_t>(0x80, 0xFFFF)(rng); break;
        default: {
            const std::uint32_t plane = std::uniform_int_distribution<std::uint32_t>(1, 16)(rng);
            cp = (plane << 16) | std::uniform_int_distribution<std::uint32_t>(0, 0xFFFF)(rng);
        }
        }
        // Only the 0x80 to 0xFFFF branch can land here. The shift moves the surrogates onto valid
        // code points just below them: 0xD800 becomes 0xD000 and 0xDFFF becomes 0xD7FF. A
        // surrogate left in would make python's encode fail for the whole batch.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp -= 0x800;
        text.push_back(cp);
    }
    return text;
}

wxString _wxOf(const codepoints_t& text)
{
    wxString s;
    for (std::uint32_t cp : text)
        s.append(1, wxUniChar(cp));
    return s;
}

codepoints_t _codepointsOf(const wxString& s)
{
    codepoints_t out;
    for (wxUniChar c : s)
        out.push_back(c.GetValue());
    return out;
}

std::string _unhex(const std::string& hex)
{
    std::string bytes;
    // Two digits make one byte, so "c3a9" gives C3 A9; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// python3's UTF-8 codec, one line of space-separated code points in, the
// encoding's hex out (a lone "-" for an empty line's empty text).
const char* const encodeScript = R"(
import sys
for line in sys.stdin.read().splitlines():
    text = ''.join(chr(int(c, 16)) for c in line.split())
    print(text.encode('utf-8').hex() or '-')
)";

TEST(WxString, RandomTextFromEveryPlaneAgreesWithPythonBothWays)
{
    // The seed differs on each run, so the trace prints it: a failing run can be repeated by
    // setting that number here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Fixed edge cases come before the random ones: no text, a lone U+0000, one in the middle, and
    // the highest code point beside a zero.
    std::vector<codepoints_t> texts = {{}, {0}, {'a', 0, 'b'}, {0x10FFFF, 0, 0x1F600}};
    while (texts.size() < 300)
        texts.push_back(_randomText(rng));

    std::ostringstream input;
    for (const codepoints_t& t : texts) {
        // An empty text still writes its line end, so python answers it with "-" and the answers
        // stay in step with the texts.
        for (std::uint32_t cp : t)
            input << std::hex << cp << ' ';
        input << '\n';
    }
    const testsupport::process_result_t python = testsupport::run_python(encodeScript, {}, input.str());
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream lines(python.out);

    for (const codepoints_t& t : texts) {
        std::string hex;
        ASSERT_TRUE(std::getline(lines, hex));
        const std::string expected = hex == "-" ? std::string() : _unhex(hex);
        const velmora::u8string text = gui::utf(_wxOf(t));
        // Compared as hex so that zero and unprintable bytes show in a failure message.
        ASSERT_EQ(testsupport::hex(text.string()), testsupport::hex(expected)) << "utf of " << t.size() << " code points";
        EXPECT_EQ(_codepointsOf(gui::wx(velmora::u8string(expected))), t) << "wx of " << testsupport::hex(expected);
        EXPECT_EQ(_codepointsOf(gui::wx(expected)), t) << "wx(std::string) of " << testsupport::hex(expected);
        EXPECT_EQ(gui::utf(expected), text);
    }
}

TEST(WxString, EmptyTextStaysEmpty)
{
    EXPECT_TRUE(gui::wx(velmora::u8string()).empty());
    EXPECT_TRUE(gui::utf(wxString()).empty());
    EXPECT_TRUE(gui::wx("").empty());
}

TEST(WxString, IllFormedBytesThrowTheConversionErrorAsPythonRejectsThem)
{
    // No case is empty or holds a zero byte: python's split() would drop an empty line and shift
    // the verdicts, and the c_str() call below would end at the zero.
    const std::vector<std::string> cases = {
        "\x80",              // lone continuation byte
        "a\xC3",             // cut short
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",              // never a UTF-8 byte
        "ok\xE2\x82",        // cut short after valid text
    };
    std::ostringstream input;
    for (const std::string& c : cases)
        input << testsupport::hex(c) << '\n';
    const auto python = testsupport::run_python(R"(
import sys
for line in sys.stdin.read().split():
    try:
        bytes.fromhex(line).decode('utf-8'); print('ok')
    except UnicodeDecodeError:
        print('bad')
)", {}, input.str());
    ASSERT_EQ(python.exit_code, 0) << python.err;
    std::istringstream verdicts(python.out);
    for (const std::string& c : cases) {
        SCOPED_TRACE(testsupport::hex(c));
        std::string verdict;
        ASSERT_TRUE(std::getline(verdicts, verdict));
        EXPECT_EQ(verdict, "bad");
        EXPECT_THROW(gui::wx(c.c_str()), velmora::unicode::conversion_error);
        EXPECT_THROW(gui::wx(c), velmora::unicode::conversion_error);
        EXPECT_THROW(gui::utf(c), velmora::unicode::conversion_error);
    }
}

TEST(WxString, ToolkitTextThatIsNotUnicodeThrowsInsteadOfComingBackEmpty)
{
    wxString lone;
    // The "x" that follows is no low surrogate, so 0xD800 stays without a partner and has no UTF-8
    // form.
    lone.append(1, wxUniChar(0xD800));
    lone += "x";
    EXPECT_THROW(gui::utf(lone), velmora::unicode::conversion_error);
}

class GuiWxString : public testsupport::gui_test {};

TEST_F(GuiWxString, ArgumentVectorIsTheToolkitsOwn)
{
    wchar_t** argv = gui::utf(wxTheApp->argv);
    ASSERT_NE(argv, nullptr);
    EXPECT_STREQ(argv[0], L"gui_tests");
    // The vector ends in a null pointer after argc entries, as main's does.
    EXPECT_EQ(argv[wxTheApp->argc], nullptr);
}

}  // namespace
