// The size a benchmark's first argument names: "1k", "100k" or a plain
// count of items.
#pragma once

#include <cstdlib>
#include <string>

namespace benchsize {

// The count; 0 for anything else.
inline int itemCount(const std::string& text)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || n <= 0 || n > 10000000)
        return 0;
    const std::string unit(end);
    if (unit.empty())
        return static_cast<int>(n);
    if (unit == "k" || unit == "K")
        return static_cast<int>(n * 1000);
    return 0;
}

}  // namespace benchsize
