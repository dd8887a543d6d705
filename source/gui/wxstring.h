// Text at the toolkit edge: velmora::u8string to wxString and back.
// Every conversion keeps the whole text (an embedded U+0000 included) and
// throws velmora::unicode::conversion_error on input that is not valid
// UTF-8 or not valid Unicode; nothing is substituted.
// Thread-safety: pure functions of their arguments.
#pragma once

#include <string>

#include <wx/string.h>

#include "velmora/u8string.h"

class wxCmdLineArgsArray;

namespace gui {

wxString wx(const velmora::u8string& text);
wxString wx(const char* utf8);
wxString wx(const std::string& utf8);

velmora::u8string utf(const wxString& text);
velmora::u8string utf(const std::string& utf8);
// The toolkit's own argument vector as wide strings (not copied), for the
// command-line parser.
wchar_t** utf(wxCmdLineArgsArray& args);

}  // namespace gui
