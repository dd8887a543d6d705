#include "zuzedozav/typedata/collections.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <cmath>

#include "zuzedozav/block.h"
#include "zuzedozav/services.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav::typedata {

namespace {

// The TrackingNumber item a product names, as the local database holds it
// (its local copy preferred); a null block when the name is no identifier,
// the item is not stored, or it is an item of another type. Identifiers made
// here carry the account's shard, which need not be hexadecimal: the name is
// only looked up, through a bound parameter.
block_t trackingItem(block_t const& product) {
    uuid_t const id(product.prop("trackingNumber").asString().native());
    if (!id.isValid() || id.isSpecial()) return block_t(velmora::json_t(velmora::json::Null));
    block_t item(id, override::local);
    if (item.isNull() || item.type().code != type::tnum) return block_t(velmora::json_t(velmora::json::Null));
    return item;
}

void readTrackingNumber(block_t const& block, trackingnumber_t& number) {
    block_t const item = trackingItem(block);
    number = item.isNull() ? trackingnumber_t(velmora::u8string()) : trackingnumber_t(item);
}

// Updates the named TrackingNumber item; without one (never saved, gone, or
// the name points at another kind of item) a new one is made for a number
// that is not empty and the product names it, so that no other item is
// overwritten. The tracked block records and stores its change when it goes
// out of scope, before the product's own; a number as stored records nothing.
void writeTrackingNumber(trackingnumber_t const& number, block_t& product) {
    block_t item = trackingItem(product);
    if (!item.isNull()) {
        if (trackingnumber_t(item) == number) return;
        item.startTracking();
        number.block(item);
        return;
    }
    if (number.number.empty()) return;
    block_t fresh(type::tnum, true);
    number.block(fresh);
    product.prop("trackingNumber") = fresh.uuid().str();
}

using recipe = recipe_t::data_t;
using wine = wine_t::data_t;
using product = product_t::data_t;

constexpr fields::field_t<recipe> recipeFields[] = {
    fields::text("servings", &recipe::servings),
    fields::text("course", &recipe::course),
    fields::text("cuisine", &recipe::cuisine),
    fields::text("mainIngredient", &recipe::mainIngredient),
    fields::text("ingredientsText", &recipe::ingredientsText),
    fields::text("preparationText", &recipe::preparationText),
    fields::whole("prepTime", &recipe::prepTime),
    fields::whole("cookTime", &recipe::cookTime),
    fields::whole("totalTime", &recipe::totalTime),
    fields::period("prepPeriod", &recipe::prepInHours),
    fields::period("cookPeriod", &recipe::cookInHours),
    fields::period("totalPeriod", &recipe::totalInHours),
    fields::flag("sourceAdapted", &recipe::sourceAdapted),
};

constexpr fields::field_t<wine> wineFields[] = {
    fields::text("label", &wine::label),
    fields::text("region", &wine::region),
    fields::text("varietal", &wine::varietal),
    fields::text("vineyard", &wine::vineyard),
    fields::text("vintage", &wine::vintage),
    fields::text("wineType", &wine::wineType),
    fields::real("price", &wine::price).withinACent(),
};

// The tracking number is the product's own, by hand.
constexpr fields::field_t<product> productFields[] = {
    fields::text("category", &product::category),
    fields::text("description", &product::description),
    fields::text("manufacturer", &product::manufacturer),
    fields::text("model", &product::model),
    fields::text("price", &product::price),
};

}  // namespace

bool recipe_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(recipeFields, *this, other);
}

void recipe_t::readblock(block_t const& block) {
    fields::read(recipeFields, block, mData);
}

void recipe_t::writeblock(block_t& block) const {
    fields::write(recipeFields, mData, block);
}

editpanel_t* recipe_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editRecipe, "editRecipe", frame);
}

viewpanel_t* recipe_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewRecipe, "viewRecipe", frame);
}

bool wine_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(wineFields, *this, other);
}

void wine_t::readblock(block_t const& block) {
    fields::read(wineFields, block, mData);
}

void wine_t::writeblock(block_t& block) const {
    fields::write(wineFields, mData, block);
}

editpanel_t* wine_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editWine, "editWine", frame);
}

viewpanel_t* wine_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewWine, "viewWine", frame);
}

bool product_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(productFields, *this, other) &&
           trackingNumber == dynamic_cast<data_t const&>(other).trackingNumber;
}

void product_t::readblock(block_t const& block) {
    fields::read(productFields, block, mData);
    readTrackingNumber(block, mData.trackingNumber);
}

void product_t::writeblock(block_t& block) const {
    fields::write(productFields, mData, block);
    writeTrackingNumber(mData.trackingNumber, block);
}

editpanel_t* product_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editProduct, "editProduct", frame);
}

viewpanel_t* product_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewProduct, "viewProduct", frame);
}

}  // namespace zuzedozav::typedata
