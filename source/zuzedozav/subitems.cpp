/*
 * Converts checklist entries, productivity categories and tracking numbers between plain values
 * and item JSON. Reading goes through fromSubitem() or fromItem(), and the block constructors
 * delegate to them. Writing builds the properties first, then hands them with the name to shared
 * helpers, which make a sub-item or update a copy of one; the block forms wrap that JSON. A
 * tracking number has no sub-item of its own and is set within the given item.
 */
#include "zuzedozav/subitems.h"

#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
namespace {

// Decides between a fresh sub-item and an update: null and {} count as no sub-item, while {"name":
// ""} is an existing one.
bool _isNullSubitemJson(velmora::json_t const& j) {
    return j.isNull() || (j.isObject() && j.size() == 0);
}

// An empty properties object is stored as null: a block whose JSON is an
// empty object counts as a null block.
velmora::json_t _storedProperties(velmora::json_t const& properties) {
    return properties.empty() ? velmora::json_t(velmora::json::Null) : properties;
}

velmora::json_t _namedSubitem(type::type_t code, velmora::u8string const& name, velmora::json_t const& properties) {
    velmora::json_t j(velmora::json::EmptyObject);
    j["type"] = type_t(code).str();
    j["uuid"] = uuid_t::generateForNewItem().str();
    j["name"] = name;
    j["properties"] = _storedProperties(properties);
    return j;
}

// The code matters only when a new sub-item is made. Updating {"uuid": "u", "name": "a",
// "properties": {"complete": true}} to an open entry "b" keeps "u", sets "b" and turns the
// properties to null, as nothing is merged from the old ones.
velmora::json_t _updatedSubitem(type::type_t code, velmora::json_t const& existing, velmora::u8string const& name,
                                velmora::json_t const& properties) {
    if (_isNullSubitemJson(existing)) return _namedSubitem(code, name, properties);
    velmora::json_t j(existing);
    j["name"] = name;
    j["properties"] = _storedProperties(properties);
    return j;
}

}  // namespace
}  // namespace detail

// --- checklist entries

checklistitem_t checklistitem_t::fromSubitem(velmora::json_t const& subitem) {
    return checklistitem_t(subitem["name"].asString(), subitem["properties"]["complete"].asBool(false));
}

// An open entry leaves "complete" out instead of writing false; fromSubitem() reads the absence
// back as false.
velmora::json_t checklistitem_t::itemProperties() const {
    velmora::json_t p(velmora::json::EmptyObject);
    if (complete) p["complete"] = velmora::json::True;
    return p;
}

velmora::json_t checklistitem_t::itemSubitem() const {
    return detail::_namedSubitem(type::citm, name, itemProperties());
}

velmora::json_t checklistitem_t::itemSubitem(velmora::json_t const& existing) const {
    return detail::_updatedSubitem(type::citm, existing, name, itemProperties());
}

checklistitem_t::checklistitem_t(block_t const& subitem) : checklistitem_t(fromSubitem(subitem.json())) {}

block_t checklistitem_t::createPropertyBlock() const {
    return block_t(itemProperties(), false);
}

block_t checklistitem_t::itemBlock() const {
    return block_t(itemSubitem(), false);
}

block_t checklistitem_t::itemBlock(block_t const& existing) const {
    return block_t(itemSubitem(existing.json()), false);
}

// --- productivity categories

productivitycategory_t productivitycategory_t::fromSubitem(velmora::json_t const& subitem) {
    return productivitycategory_t(subitem["name"].asString());
}

// Being empty, this reaches the sub-item as null by way of _storedProperties(), so updating a
// category drops whatever properties it had.
velmora::json_t productivitycategory_t::categoryProperties() const {
    return velmora::json_t(velmora::json::EmptyObject);
}

boost::optional<velmora::json_t> productivitycategory_t::categorySubitem() const {
    // Tested first, so no identifier is generated for an empty name.
    if (empty()) return boost::none;
    return detail::_namedSubitem(type::pcat, name, categoryProperties());
}

boost::optional<velmora::json_t> productivitycategory_t::categorySubitem(velmora::json_t const& existing) const {
    if (empty()) return boost::none;
    return detail::_updatedSubitem(type::pcat, existing, name, categoryProperties());
}

productivitycategory_t::productivitycategory_t(block_t const& subitem)
    : productivitycategory_t(fromSubitem(subitem.json())) {}

block_t productivitycategory_t::createCategoryPropertyBlock() const {
    return block_t(categoryProperties(), false);
}

boost::optional<block_t> productivitycategory_t::categoryBlock() const {
    auto const j = categorySubitem();
    // An empty name ends here, before a block is made.
    if (!j) return boost::none;
    return block_t(*j, false);
}

boost::optional<block_t> productivitycategory_t::categoryBlock(block_t const& existing) const {
    auto const j = categorySubitem(existing.json());
    if (!j) return boost::none;
    return block_t(*j, false);
}

// --- tracking numbers

trackingnumber_t trackingnumber_t::fromItem(velmora::json_t const& item) {
    return trackingnumber_t(item["properties"]["number"].asString());
}

trackingnumber_t::trackingnumber_t(block_t const& item) : trackingnumber_t(fromItem(item.json())) {}

// Works on bare JSON, which records no change; for a block use block(), which marks it dirty.
void trackingnumber_t::writeTo(velmora::json_t& item) const {
    item["properties"]["number"] = number;
}

void trackingnumber_t::block(block_t& item) const {
    // Through the block's property accessor, which makes "properties" when
    // it is missing and marks the block dirty.
    item.prop("number") = number;
}

}  // namespace zuzedozav
