#include "zuzedozav/typedata/contacts.h"

#include <wx/intl.h>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

bool business_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && neighborhood == o.neighborhood && items == o.items;
}

namespace {

// The service sends an empty neighborhood as the text "[]".
velmora::u8string neighborhoodOf(block_t const& block) {
    velmora::u8string text = block.prop("neighborhood").asString();
    if (text == velmora::u8string("[]")) text.clear();
    return text;
}

}  // namespace

void business_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.readblock_contactinfo_t(block);
    mData.neighborhood = neighborhoodOf(block);
}

void business_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    mData.writeblock_contactinfo_t(block);
    block.prop("neighborhood") = mData.neighborhood;
}

editpanel_t* business_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editBusiness, "editBusiness", frame);
}

viewpanel_t* business_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewBusiness, "viewBusiness", frame);
}

bool restaurant_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && hasNewMenuFile == o.hasNewMenuFile &&
           neighborhood == o.neighborhood && price == o.price && menuUrl == o.menuUrl &&
           cuisines == o.cuisines && items == o.items;
}

void restaurant_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.readblock_contactinfo_t(block);
    mData.neighborhood = neighborhoodOf(block);
    mData.price = block.prop("price").asString();
    mData.menuUrl = block.prop("menuUrl").asString();
    mData.hasNewMenuFile = block.prop("hasNewMenuFile").asBool(false);
    mData.cuisines = block.prop("cuisines").asArrayCopy();
}

void restaurant_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    mData.writeblock_contactinfo_t(block);
    block.prop("neighborhood") = mData.neighborhood;
    block.prop("price") = mData.price;
    block.prop("menuUrl") = mData.menuUrl;
    block.prop("hasNewMenuFile") = mData.hasNewMenuFile;
    block.prop("cuisines") = velmora::json_t(mData.cuisines);
}

editpanel_t* restaurant_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editRestaurant, "editRestaurant", frame);
}

viewpanel_t* restaurant_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewRestaurant, "viewRestaurant", frame);
}

bool person_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && company == o.company && title == o.title &&
           items == o.items;
}

void person_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.readblock_contactinfo_t(block);
    mData.company = block.prop("company").asString();
    mData.title = block.prop("title").asString();
}

void person_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    mData.writeblock_contactinfo_t(block);
    block.prop("company") = mData.company;
    block.prop("title") = mData.title;
}

editpanel_t* person_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editPerson, "editPerson", frame);
}

viewpanel_t* person_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewPerson, "viewPerson", frame);
}

}  // namespace zuzedozav::typedata
