// zuzedozav::typedata::edits: what an editor changed, and that change alone
// applied to the item as it is now.
//
// A type's writeblock writes every field of its record, defaults included,
// and may make sub-items (dates, repeats) for fields the item lacks. So the
// edit is found as a difference of two writes onto the block the editor was
// opened with: the record as the untouched editor gives it back (`before`)
// and as the user leaves it (`after`). What a type writes for a field the
// user left alone comes out alike on both sides and is no change, whatever
// the type; a sub-item made fresh on both sides differs only in its new
// identifier, which does not count.
// Thread-safety: plain functions on the caller's blocks (GUI thread).
#pragma once

#include <cstddef>

namespace zuzedozav {
class block_t;
}

namespace zuzedozav::typedata::edits {

// Applies to `current` the top-level "name" and each property (deep, member
// by member while the three sides hold the same sub-item) where `after`
// differs from `before`: set to `after`'s value, or erased when `after`
// lacks it. A list that `current` holds changes entry by entry (sub-items
// by identifier, other values by value): the entries the user added,
// removed or moved, and the members the user set in an entry; what another
// device did to the list meanwhile stays, and an entry it removed is not
// made again. `opened` is the block both were written onto: its
// identifiers are the ones that are not fresh. Returns the number of
// values written.
std::size_t apply(block_t const& opened, block_t const& before, block_t const& after, block_t& current);

}  // namespace zuzedozav::typedata::edits
