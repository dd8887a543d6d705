/*
 * Turns an item's type code into a new object of the matching class and initialises it from a
 * block. Whether a parent is given picks one of two tables: top-level classes, or a single
 * attachment class that is told its code. The shorter overloads fill in a missing parent or block
 * and end in the same three-argument function, so a new type is added in the tables alone.
 */
#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/media.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"

namespace zuzedozav::typedata {

namespace {

// Owned from the concrete class, whose destructor the owner then runs.
template <class T, class... A>
object_t _make(A&&... args) {
    return object_t(new T(std::forward<A>(args)...));
}

object_t _topLevel(type::type_t code) {
    switch (code) {
        case type::alrm:
            return _make<alarm_t>();
        case type::book:
            return _make<book_t>();
        case type::bmrk:
            return _make<bookmark_t>();
        case type::bizn:
            return _make<business_t>();
        case type::clst:
            return _make<checklist_t>();
        case type::evnt:
            return _make<event_t>();
        case type::file:
            return _make<file_t>();
        case type::movi:
            return _make<movie_t>();
        case type::note:
            return _make<note_t>(false);
        case type::cntc:
            return _make<person_t>();
        case type::foto:
            return _make<photo_t>();
        case type::prod:
            return _make<product_t>();
        case type::rcpe:
            return _make<recipe_t>();
        case type::rest:
            return _make<restaurant_t>();
        case type::task:
            return _make<task_t>();
        case type::show:
            return _make<tvshow_t>();
        case type::vdeo:
            return _make<video_t>();
        case type::wine:
            return _make<wine_t>();
        default:
            return object_t();
    }
}

// The code is passed on because one class serves all five kinds. A link exists only here: without
// a parent that code yields an empty object_t, just as a task code does with one.
object_t _attachment(type::type_t code) {
    switch (code) {
        case type::note:
        case type::file:
        case type::foto:
        case type::link:
        case type::vdeo:
            return _make<attachment_t>(code);
        default:
            return object_t();
    }
}

}  // namespace

// An unlisted code returns an empty object_t on which _init was not called, so callers test the
// result before use.
object_t create(boost::optional<uuid_t> parent, type_t type, block_t const& block) {
    // Presence decides, not value: an optional holding a default uuid_t still selects the
    // attachment table.
    object_t result = parent ? _attachment(type.code) : _topLevel(type.code);
    if (result) result->_init(block, parent ? *parent : uuid_t());
    return result;
}

// The block handed on is an empty JSON object, an item without properties.
object_t create(boost::optional<uuid_t> parent, type_t type) {
    return create(std::move(parent), type, block_t(velmora::json_t(velmora::json::EmptyObject), false));
}

object_t create(type_t type, block_t const& block) {
    return create(boost::none, type, block);
}

object_t create(type_t type) {
    return create(boost::optional<uuid_t>(), type);
}

}  // namespace zuzedozav::typedata
