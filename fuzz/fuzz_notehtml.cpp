// Note HTML's viewer form against the HTML window's own parser: whatever
// the input, the form the viewers hand the HTML window nests within the
// limit as that parser counts (its recursion, measured, on a thread with a
// small stack, so that a depth the bound lets through crashes), loses none
// of the text the parser would show, is a fixed point of the bound, and
// plain text escaped for the window holds no tag. The parser measures text,
// so the GUI is started (run under xvfb-run); the reader and writer need a
// rich-text control and are left to the GUI tests.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/app.h>
#include <wx/image.h>

#include "dialogs/notehtml.h"
#include "fuzz_check.h"
#include "htmldepth.h"
#include "globals.h"
#include "pictures/zipimages.h"
#include "utility/zipresource.h"
#include "velmora/u8string.h"

// What the GUI libraries keep for the process's life is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n"
           "leak:libdbus-1.so\n";
}

// The icon archive is not part of what is fuzzed.
boost::shared_ptr<zip::resource_t> iconres;
wxImage pictures::readImage(zip::resource_t&, const wxString&) { return wxImage(); }

namespace {

// The parser on a small stack: what it measures, or the crash. The page
// as given, which nests as deep as it likes, is parsed on the full stack.
struct probe_t {
    explicit probe_t(const wxString& page, bool bounded = true)
    {
        auto parse = [&] {
            const htmldepth_t parsed(page);
            most = parsed.most;
            text = parsed.text;
        };
        if (bounded)
            FUZZ_CHECK(onSmallStack(parse));
        else
            parse();
    }
    std::size_t most = 0;
    wxString text;
};

class app_t : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool _utf8(const std::string& s)
{
    try {
        velmora::u8string checked(s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(app_t);
[[maybe_unused]] static auto& _app = wxGetApp;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return wxEntryStart(*argc, *argv) && wxTheApp->CallOnInit() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string bounded = boundNesting(html);
    FUZZ_CHECK(boundNesting(bounded) == bounded);
    FUZZ_CHECK(bounded.size() <= html.size());
    const std::string page = simplifyHtml(html);
    FUZZ_CHECK(boundNesting(page) == page);
    FUZZ_CHECK(toHtmlViewable(html).find_first_of("<>") == std::string::npos);
    if (!_utf8(html))
        return 0;
    const probe_t shown(wxString::FromUTF8(bounded.data(), bounded.size()));
    FUZZ_CHECK(shown.most <= cNestingLimit + 1);
    FUZZ_CHECK(probe_t(wxString::FromUTF8(page.data(), page.size())).most <= cNestingLimit + 1);
    // The text the parser finds is all still there, in order, unless
    // comments or raw content went (their text was never the page's), or a
    // dropped tag joined a character reference across it. There may be more:
    // a tag with a quote left open, which takes the rest of the page into
    // its attribute for the parser, goes from a deep page.
    if (html.find("<!--") == std::string::npos && html.find('&') == std::string::npos &&
        wxString::FromUTF8(html.data(), html.size()).Upper().Find(wxT("SCRIPT")) == wxNOT_FOUND &&
        wxString::FromUTF8(html.data(), html.size()).Upper().Find(wxT("STYLE")) == wxNOT_FOUND) {
        const probe_t original(wxString::FromUTF8(html.data(), html.size()), false);
        std::size_t at = 0;
        for (wxUniChar c : original.text) {
            at = shown.text.find(c, at);
            FUZZ_CHECK(at != wxString::npos);
            ++at;
        }
    }
    return 0;
}
