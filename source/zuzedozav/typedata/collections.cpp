#include "zuzedozav/typedata/collections.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <cmath>

#include "dialogs/editframe.h"
#include "dialogs/editpanels.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanels.h"
#include "zuzedozav/block.h"

namespace zuzedozav::typedata {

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
}

void recipe_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* recipe_t::_makeEdit(editframe_t* frame) const {
    return new editrecipe_t(frame, 10135, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* recipe_t::_makeView(viewframe_t* frame) const {
    return new viewrecipe_t(frame, 10133, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool wine_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && label == o.label && region == o.region &&
           varietal == o.varietal && vineyard == o.vineyard && vintage == o.vintage &&
           wineType == o.wineType && std::abs(price - o.price) < 0.01;
}

void wine_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void wine_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* wine_t::_makeEdit(editframe_t* frame) const {
    return new editwine_t(frame, 10163, wxDefaultPosition, wxSize(400, 300),
                          wxTAB_TRAVERSAL | wxRESIZE_BORDER);
}

viewpanel_t* wine_t::_makeView(viewframe_t* frame) const {
    return new viewwine_t(frame, 10160, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool product_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return category == o.category && description == o.description && manufacturer == o.manufacturer &&
           model == o.model && price == o.price && trackingNumber == o.trackingNumber &&
           parts::basic_t::data_t::operator==(o);
}

void product_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void product_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* product_t::_makeEdit(editframe_t* frame) const {
    return new editproduct_t(frame, 10111, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* product_t::_makeView(viewframe_t* frame) const {
    return new viewproduct_t(frame, 10008, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

}  // namespace zuzedozav::typedata
