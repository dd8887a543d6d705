// The item-type classes of recipes, wines and products: texts, durations with their units, a price compared
// with a tolerance, a tracking number. Each reads its block into its record `data_t` and makes its view and
// edit panels; records compare as their fields say (std::bad_cast across classes). Thread-safety: GUI thread,
// as basetype_t.
#pragma once

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/subitems.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

// readblock fills mData, edited values come back into it through _data(), and writeblock copies it
// out to a block. The destructor of basetype_t is protected and not virtual, so the owning
// shared_ptr has to be made from recipe_t itself, whose deleter then destroys mData too.
class recipe_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        // Walks recipeFields in collections.cpp, the table that reading and writing use too: a
        // member added below without a row there would be neither loaded, stored nor compared.
        bool operator==(basedata_t const& other) const override;

        velmora::u8string servings;
        velmora::u8string course;
        velmora::u8string cuisine;
        velmora::u8string mainIngredient;
        velmora::u8string ingredientsText;
        velmora::u8string preparationText;
        // A bare count whose unit is kept apart in prepInHours and stored under "prepPeriod": 2
        // with the flag set is two hours, so number and flag have to change together.
        long long prepTime = 0;
        long long cookTime = 0;
        long long totalTime = 0;
        bool prepInHours = false;
        bool cookInHours = false;
        bool totalInHours = false;
        bool sourceAdapted = false;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::rcpe; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class wine_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string label;
        velmora::u8string region;
        velmora::u8string varietal;
        velmora::u8string vineyard;
        velmora::u8string vintage;
        velmora::u8string wineType;
        // Compared within a cent, so 12.5 and 12.501 count as the same price and a tiny rounding
        // difference is no edit.
        double price = 0.0;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::wine; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class product_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string category;
        velmora::u8string description;
        velmora::u8string manufacturer;
        velmora::u8string model;
        velmora::u8string price;
        // Lives in a TrackingNumber item of its own, which the product's block only names. Starts
        // as the empty number, the same value readblock sets when no such item is found.
        trackingnumber_t trackingNumber{velmora::u8string()};
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::prod; }
    void readblock(block_t const& block) override;
    // Const for this object, yet it can store a second item: a changed number updates the named
    // TrackingNumber item, and a first number that is not empty makes one and writes its
    // identifier into the block.
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

}  // namespace zuzedozav::typedata
