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
    if (filter.size() > text.size())
        return false;
    // Only where the filter's first byte stands, in either case, is the
    // rest compared: a list filters every title on each keystroke.
    const unsigned char first = _upper(static_cast<unsigned char>(filter[0]));
    const unsigned char other = first >= 'A' && first <= 'Z' ? static_cast<unsigned char>(first + ('a' - 'A')) : first;
    const std::size_t last = text.size() - filter.size();
    for (std::size_t i = 0; i <= last; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != first && c != other)
            continue;
        std::size_t k = 1;
        while (k < filter.size() &&
               _upper(static_cast<unsigned char>(text[i + k])) == _upper(static_cast<unsigned char>(filter[k])))
            ++k;
        if (k == filter.size())
            return true;
    }
    return false;
}

}  // namespace gui
