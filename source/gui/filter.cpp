#include "gui/filter.h"

#include <algorithm>

namespace gui {

namespace {

unsigned char _upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // namespace

bool containsAsciiNoCase(std::string_view text, std::string_view filter)
{
    if (filter.empty())
        return true;
    auto same = [](char a, char b) { return _upper(static_cast<unsigned char>(a)) == _upper(static_cast<unsigned char>(b)); };
    return std::search(text.begin(), text.end(), filter.begin(), filter.end(), same) != text.end();
}

}  // namespace gui
