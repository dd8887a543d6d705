// Small sub-item values of the item model: a checklist entry (a
// CheckListItem sub-item: "name" and "complete"), a productivity category
// (a ProductivityCategory sub-item: "name") and a tracking number (the
// "number" property of a TrackingNumber item). Each reads itself from the
// item's JSON or block without failing and writes new or updated sub-items,
// as JSON or as untracked blocks.
// Thread-safety: plain values without locks.
#pragma once

#include <boost/optional.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"

namespace zuzedozav {

class block_t;

class checklistitem_t {
public:
    checklistitem_t(velmora::u8string const& text, bool done) : name(text), complete(done) {}

    // "name" as text, the property "complete" as a Boolean (default false).
    static checklistitem_t fromSubitem(velmora::json_t const& subitem);
    explicit checklistitem_t(block_t const& subitem);

    // Texts compare byte for byte.
    friend bool operator==(checklistitem_t const& a, checklistitem_t const& b) {
        return a.complete == b.complete && a.name == b.name;
    }
    friend bool operator!=(checklistitem_t const& a, checklistitem_t const& b) { return !(a == b); }

    // {"complete": true} for a done entry, else the empty object.
    velmora::json_t itemProperties() const;
    // A new CheckListItem sub-item (fresh "uuid"); "properties" is null for
    // an entry not done, since an empty object would read as a null block.
    // Every form that makes a new sub-item (here and for categories) throws
    // std::runtime_error while no identifier can be generated (the
    // account's shard is not known).
    velmora::json_t itemSubitem() const;
    // The given sub-item with "name" and its whole "properties" replaced,
    // everything else kept (its type is not checked); a null or empty one
    // gives a new sub-item.
    velmora::json_t itemSubitem(velmora::json_t const& existing) const;

    // The same as untracked blocks. The property block of an entry not done
    // is a null block.
    block_t createPropertyBlock() const;
    block_t itemBlock() const;
    block_t itemBlock(block_t const& existing) const;

    velmora::u8string name;
    bool complete = false;
};

class productivitycategory_t {
public:
    explicit productivitycategory_t(velmora::u8string const& category) : name(category) {}

    // "name" as text.
    static productivitycategory_t fromSubitem(velmora::json_t const& subitem);
    explicit productivitycategory_t(block_t const& subitem);

    friend bool operator==(productivitycategory_t const& a, productivitycategory_t const& b) {
        return a.name == b.name;
    }
    friend bool operator!=(productivitycategory_t const& a, productivitycategory_t const& b) { return !(a == b); }

    // No category.
    bool empty() const { return name.empty(); }

    // The empty object.
    velmora::json_t categoryProperties() const;
    // Nothing for an empty name; else a new ProductivityCategory sub-item
    // (fresh "uuid", "properties" null).
    boost::optional<velmora::json_t> categorySubitem() const;
    // Nothing for an empty name, whatever is given; else the given sub-item
    // with "name" set and "properties" null, everything else kept; a null or
    // empty one gives a new sub-item.
    boost::optional<velmora::json_t> categorySubitem(velmora::json_t const& existing) const;

    // The same as untracked blocks (the property block is a null block).
    block_t createCategoryPropertyBlock() const;
    boost::optional<block_t> categoryBlock() const;
    boost::optional<block_t> categoryBlock(block_t const& existing) const;

    velmora::u8string name;
};

class trackingnumber_t {
public:
    explicit trackingnumber_t(velmora::u8string const& text) : number(text) {}

    // The item's property "number" as text (a number gives its decimal
    // text); empty when absent.
    static trackingnumber_t fromItem(velmora::json_t const& item);
    explicit trackingnumber_t(block_t const& item);

    friend bool operator==(trackingnumber_t const& a, trackingnumber_t const& b) { return a.number == b.number; }
    friend bool operator!=(trackingnumber_t const& a, trackingnumber_t const& b) { return !(a == b); }

    // Sets the item's property "number" to the text (an empty text too),
    // making "properties" when it is missing; nothing else is touched.
    void writeTo(velmora::json_t& item) const;
    // The same on a block, which is marked dirty so that a tracked one
    // records the change.
    void block(block_t& item) const;

    velmora::u8string number;
};

}  // namespace zuzedozav
