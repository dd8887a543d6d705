/*
 * Ties the records of three item types to the properties of their stored blocks. One constexpr
 * table per record pairs property names with members, and the type's readblock, writeblock and
 * operator== all walk that same table, so loading, storing and change detection stay in step.
 * Panels come from windows::make, which is given a maker and its name.
 */
#include "zuzedozav/typedata/contacts.h"

#include <wx/intl.h>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

using business = business_t::data_t;
using restaurant = restaurant_t::data_t;
using person = person_t::data_t;

// The service sends an empty neighborhood as the text "[]".
constexpr fields::field_t<business> businessFields[] = {
    fields::text("neighborhood", &business::neighborhood).emptyWhen("[]"),
};

// A stored "[]" stands for no neighborhood here as well. cuisines goes through fields::list
// because its entries are json values, not texts.
constexpr fields::field_t<restaurant> restaurantFields[] = {
    fields::text("neighborhood", &restaurant::neighborhood).emptyWhen("[]"),
    fields::text("price", &restaurant::price),
    fields::text("menuUrl", &restaurant::menuUrl),
    fields::flag("hasNewMenuFile", &restaurant::hasNewMenuFile),
    fields::list("cuisines", &restaurant::cuisines),
};

constexpr fields::field_t<person> personFields[] = {
    fields::text("company", &person::company),
    fields::text("title", &person::title),
};

}  // namespace

// Whether an edited record counts as changed rests on this result, so a member of its own without
// a row in businessFields could be edited and still pass as unchanged.
bool business_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(businessFields, *this, other);
}

void business_t::readblock(block_t const& block) {
    fields::read(businessFields, block, mData);
}

void business_t::writeblock(block_t& block) const {
    fields::write(businessFields, mData, block);
}

editpanel_t* business_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editBusiness, "editBusiness", frame);
}

viewpanel_t* business_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewBusiness, "viewBusiness", frame);
}

bool restaurant_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(restaurantFields, *this, other);
}

// Has to work on an mData that is already filled, since the object reads its item again after an
// edit is stored.
void restaurant_t::readblock(block_t const& block) {
    fields::read(restaurantFields, block, mData);
}

void restaurant_t::writeblock(block_t& block) const {
    fields::write(restaurantFields, mData, block);
}

editpanel_t* restaurant_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editRestaurant, "editRestaurant", frame);
}

viewpanel_t* restaurant_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewRestaurant, "viewRestaurant", frame);
}

bool person_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(personFields, *this, other);
}

void person_t::readblock(block_t const& block) {
    fields::read(personFields, block, mData);
}

// The block may be a tracked working copy, so what is written here can end up in the item's change
// record.
void person_t::writeblock(block_t& block) const {
    fields::write(personFields, mData, block);
}

// The text has to name the same maker as the member pointer; nothing in the language ties the two
// together.
editpanel_t* person_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editPerson, "editPerson", frame);
}

viewpanel_t* person_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewPerson, "viewPerson", frame);
}

}  // namespace zuzedozav::typedata
