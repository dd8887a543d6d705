#include "zuzedozav/typedata/collections.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <cmath>

#include "zuzedozav/block.h"
#include "zuzedozav/services.h"
#include "zuzedozav/typedata/windows.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav::typedata {

namespace {

// A recipe's time counts hours unless its period says exactly "min".
bool inHours(velmora::json_t const& period) {
    return period.asString() != velmora::u8string("min");
}

velmora::json_t period(bool hours) {
    return velmora::json_t(hours ? "hour" : "min");
}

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

}  // namespace

bool recipe_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && servings == o.servings && course == o.course &&
           cuisine == o.cuisine && mainIngredient == o.mainIngredient &&
           ingredientsText == o.ingredientsText && preparationText == o.preparationText &&
           prepTime == o.prepTime && cookTime == o.cookTime && totalTime == o.totalTime &&
           prepInHours == o.prepInHours && cookInHours == o.cookInHours && totalInHours == o.totalInHours &&
           sourceAdapted == o.sourceAdapted;
}

void recipe_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.servings = block.prop("servings").asString();
    mData.course = block.prop("course").asString();
    mData.cuisine = block.prop("cuisine").asString();
    mData.mainIngredient = block.prop("mainIngredient").asString();
    mData.ingredientsText = block.prop("ingredientsText").asString();
    mData.preparationText = block.prop("preparationText").asString();
    mData.prepTime = block.prop("prepTime").asInteger(0);
    mData.cookTime = block.prop("cookTime").asInteger(0);
    mData.totalTime = block.prop("totalTime").asInteger(0);
    mData.prepInHours = inHours(block.prop("prepPeriod"));
    mData.cookInHours = inHours(block.prop("cookPeriod"));
    mData.totalInHours = inHours(block.prop("totalPeriod"));
    mData.sourceAdapted = block.prop("sourceAdapted").asBool(false);
}

void recipe_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("servings") = mData.servings;
    block.prop("course") = mData.course;
    block.prop("cuisine") = mData.cuisine;
    block.prop("mainIngredient") = mData.mainIngredient;
    block.prop("ingredientsText") = mData.ingredientsText;
    block.prop("preparationText") = mData.preparationText;
    block.prop("prepTime") = mData.prepTime;
    block.prop("cookTime") = mData.cookTime;
    block.prop("totalTime") = mData.totalTime;
    block.prop("prepPeriod") = period(mData.prepInHours);
    block.prop("cookPeriod") = period(mData.cookInHours);
    block.prop("totalPeriod") = period(mData.totalInHours);
    block.prop("sourceAdapted") = mData.sourceAdapted;
}

editpanel_t* recipe_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editRecipe, "editRecipe", frame);
}

viewpanel_t* recipe_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewRecipe, "viewRecipe", frame);
}

bool wine_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && label == o.label && region == o.region &&
           varietal == o.varietal && vineyard == o.vineyard && vintage == o.vintage &&
           wineType == o.wineType && std::abs(price - o.price) < 0.01;
}

void wine_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.label = block.prop("label").asString();
    mData.region = block.prop("region").asString();
    mData.varietal = block.prop("varietal").asString();
    mData.vineyard = block.prop("vineyard").asString();
    mData.vintage = block.prop("vintage").asString();
    mData.wineType = block.prop("wineType").asString();
    mData.price = block.prop("price").asReal(0.0);
}

void wine_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("label") = mData.label;
    block.prop("region") = mData.region;
    block.prop("varietal") = mData.varietal;
    block.prop("vineyard") = mData.vineyard;
    block.prop("vintage") = mData.vintage;
    block.prop("wineType") = mData.wineType;
    block.prop("price") = mData.price;
}

editpanel_t* wine_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editWine, "editWine", frame);
}

viewpanel_t* wine_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewWine, "viewWine", frame);
}

bool product_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return category == o.category && description == o.description && manufacturer == o.manufacturer &&
           model == o.model && price == o.price && trackingNumber == o.trackingNumber &&
           parts::basic_t::data_t::operator==(o);
}

void product_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.category = block.prop("category").asString();
    mData.description = block.prop("description").asString();
    mData.manufacturer = block.prop("manufacturer").asString();
    mData.model = block.prop("model").asString();
    mData.price = block.prop("price").asString();
    readTrackingNumber(block, mData.trackingNumber);
}

void product_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("category") = mData.category;
    block.prop("description") = mData.description;
    block.prop("manufacturer") = mData.manufacturer;
    block.prop("model") = mData.model;
    block.prop("price") = mData.price;
    writeTrackingNumber(mData.trackingNumber, block);
}

editpanel_t* product_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editProduct, "editProduct", frame);
}

viewpanel_t* product_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewProduct, "viewProduct", frame);
}

}  // namespace zuzedozav::typedata
