/*
 * Moves notes, bookmarks and checklists between a stored block and the record their panels work
 * on. Notes and bookmarks pass a field table, empty for a note, to the shared fields functions,
 * which compare, read and write. A checklist goes by hand, because its entries are sub-items
 * merged back into the stored list by identifier.
 */
#include "zuzedozav/typedata/notes.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include <map>
#include <utility>

#include "velmora/iter.h"
#include "zuzedozav/block.h"
#include "zuzedozav/subitems.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

using bookmark = bookmark_t::data_t;

// One table serves comparison, reading and writing, so a row added here reaches all three.
constexpr fields::field_t<bookmark> bookmarkFields[] = {
    fields::text("url", &bookmark::url),
    fields::flag("hasDescription", &bookmark::hasDescription),
};

}  // namespace

// A note is its parts alone.
bool note_t::data_t::operator==(basedata_t const& other) const {
    // Empty braces give the compiler nothing to deduce the record type from, so data_t is named
    // explicitly.
    return fields::equal<data_t>({}, *this, other);
}

void note_t::readblock(block_t const& block) {
    fields::read<data_t>({}, block, mData);
}

void note_t::writeblock(block_t& block) const {
    fields::write<data_t>({}, mData, block);
}

editpanel_t* note_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editNote, "editNote", frame);
}

viewpanel_t* note_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewNote, "viewNote", frame);
}

bool bookmark_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(bookmarkFields, *this, other);
}

void bookmark_t::readblock(block_t const& block) {
    fields::read(bookmarkFields, block, mData);
}

void bookmark_t::writeblock(block_t& block) const {
    fields::write(bookmarkFields, mData, block);
}

editpanel_t* bookmark_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editBookmark, "editBookmark", frame);
}

viewpanel_t* bookmark_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewBookmark, "viewBookmark", frame);
}

// The base comparison is called by its qualified name; a plain == between the two records would
// pick this same override and recurse without end. Entries compare in order, so the same entries
// rearranged count as a change.
bool checklist_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && items == o.items;
}

void checklist_t::readblock(block_t const& block) {
    // A new list opens in the editor with one blank entry to type into.
    // Reading a member of an empty block leaves that key behind as NoValue:
    // count only the members that hold something.
    velmora::json_t const& json = block.json();
    if (block.isNull() || (json.isObject() && json.sizeWithoutNoValues() == 0)) {
        // The blank entry has an invalid identifier, so writing makes a new sub-item of it. A
        // block that holds other members but no entries skips this branch and adds none.
        mData.items.emplace_back();
        return;
    }
    mData.readblock_basic_t(block);
    velmora::json_t const list = block.prop("items");
    if (!list.isArray() && !list.isObject()) return;
    for (auto i = velmora::makeiter(list); i; ++i) {
        block_t const entry(*i, false);
        mData.items.emplace_back(entry.uuid(), entry.name(), entry.prop("complete").asBool(false));
    }
}

void checklist_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    // Looked up before the list is replaced below, since a stored sub-item may carry fields the
    // record does not hold.
    std::map<uuid_t, velmora::json_t> const stored = parts::subitemsById(block.prop("items"));
    if (mData.items.empty()) {
        block.prop("items") = velmora::json::Null;
        return;
    }
    velmora::json_t list(velmora::json::EmptyArray);
    // The new list follows the record's order. With A, B and C stored and the record holding C
    // renamed, A and a new entry, it becomes C updated, A as stored and one new sub-item; B drops
    // out.
    for (itemdata_t const& entry : mData.items) {
        checklistitem_t const item(entry.name, entry.complete);
        auto const found = entry.uuid.isValid() ? stored.find(entry.uuid) : stored.end();
        // An entry that reads back as it is goes back untouched, whatever
        // else its sub-item holds.
        if (found != stored.end() && checklistitem_t::fromSubitem(found->second) == item)
            list.push_back(found->second);
        else if (found != stored.end())
            list.push_back(item.itemSubitem(found->second));
        else
            list.push_back(item.itemSubitem());
    }
    block.prop("items") = list;
}

editpanel_t* checklist_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editChecklist, "editChecklist", frame);
}

viewpanel_t* checklist_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewChecklist, "viewChecklist", frame);
}

}  // namespace zuzedozav::typedata
