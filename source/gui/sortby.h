// gui::sortby: the content list's sort orders. The orders and their stored
// ids belong to the local database (sortorder.h); the names here are the
// same ones.
// Thread-safety: pure functions.
#pragma once

#include "sortorder.h"

namespace gui {
namespace sortby {

using localdb::sortby::type_t;
using localdb::sortby::created;
using localdb::sortby::modified;
using localdb::sortby::due;
using localdb::sortby::title;
using localdb::sortby::itemtype;
using localdb::sortby::tag;
using localdb::sortby::id;
using localdb::sortby::type;

namespace detail {
using localdb::sortby::detail::ids;
}

}  // namespace sortby
}  // namespace gui
