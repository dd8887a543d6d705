// localdb::sortby: the content list's sort orders as the local database
// stores them per notebook: 32-bit numbers whose four bytes, most
// significant first, are the letters DTCR, DTMO, DUDT, TITL, TYPE and xTAG.
// The GUI's names for them (gui/sortby.h) are these.
// Thread-safety: pure functions.
#pragma once

#include <stdexcept>

namespace localdb {
namespace sortby {

enum type_t : unsigned int {
    created = 0,
    modified = 1,
    due = 2,
    title = 3,
    itemtype = 4,
    tag = 5,
};

namespace detail {
inline constexpr unsigned int ids[] = {0x44544352u, 0x44544d4fu, 0x44554454u, 0x5449544cu, 0x54595045u, 0x78544147u};
}

// The stored id of an order; std::logic_error for an order above 5.
inline unsigned int id(type_t order) {
    if (order > tag) throw std::logic_error("sortby::id could not identify");
    return detail::ids[order];
}

// The order of a stored id; std::logic_error for any other number.
inline type_t type(unsigned int stored) {
    for (unsigned int i = 0; i <= tag; ++i)
        if (detail::ids[i] == stored) return static_cast<type_t>(i);
    throw std::logic_error("sortby::type could not identify");
}

}  // namespace sortby
}  // namespace localdb
