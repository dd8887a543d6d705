// The one filter rule of every list: a row passes when its text contains the
// filter text, the 26 ASCII letters compared without case and every other
// byte exactly. It works on the UTF-8 bytes, so letters beyond ASCII match
// only in the same case ("é" finds "é", never "É"), whatever the locale.
// Thread-safety: a pure function.
#pragma once

#include <string_view>

namespace gui {

// True when `text` contains `filter`; an empty filter is in every text.
bool containsAsciiNoCase(std::string_view text, std::string_view filter);

}  // namespace gui
