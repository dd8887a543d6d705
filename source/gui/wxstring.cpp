#include "gui/wxstring.h"

#include <wx/cmdargs.h>

#include "velmora/unicode.h"

namespace gui {

wxString wx(const velmora::u8string& text)
{
    const std::string& bytes = text.string();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

wxString wx(const char* utf8) { return wx(velmora::u8string(utf8)); }

wxString wx(const std::string& utf8) { return wx(velmora::u8string(utf8)); }

velmora::u8string utf(const wxString& text)
{
    if (text.empty())
        return velmora::u8string();
    // With its length, so that U+0000 inside the text does not end it.
    const wxScopedCharBuffer bytes = text.ToUTF8();
    // The toolkit answers text it cannot encode (a lone surrogate) with
    // nothing at all; that must not pass for an empty string.
    if (bytes.length() == 0)
        throw velmora::unicode::invalid_codepoint(0);
    return velmora::u8string(std::string(bytes.data(), bytes.length()));
}

velmora::u8string utf(const std::string& utf8) { return velmora::u8string(utf8); }

wchar_t** utf(wxCmdLineArgsArray& args) { return static_cast<wchar_t**>(args); }

}  // namespace gui
