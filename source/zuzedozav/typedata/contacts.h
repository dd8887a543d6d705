// The item-type classes of businesses, restaurants and people: the basic and contact-information parts and a
// few texts of their own. Each reads its block into its record `data_t` and makes its view and edit panels;
// records compare as their fields say (std::bad_cast across classes). Thread-safety: GUI thread, as
// basetype_t.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

// Besides basetype_t it takes in two parts, and its record takes in their records in the same way;
// a part added to one list belongs in the other too.
class business_t final : public basetype_t, public parts::basic_t, public parts::contactinfo_t {
public:
    class data_t : public parts::basic_t::data_t, public parts::contactinfo_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        // Empty both for an empty text and for a stored "[]", which the field table treats as
        // empty.
        velmora::u8string neighborhood;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::bizn; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    // Returns the live record, not a copy. The const overload in basetype_t reaches this one
    // through const_cast, so it must not change anything; the using line keeps that overload
    // visible, which this override would otherwise hide. The conversion compiles only while data_t
    // has a single basedata_t base across its two parts.
    basedata_t& _data() override { return mData; }
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class restaurant_t final : public basetype_t, public parts::basic_t, public parts::contactinfo_t {
public:
    class data_t : public parts::basic_t::data_t, public parts::contactinfo_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        bool hasNewMenuFile = false;
        velmora::u8string neighborhood;
        velmora::u8string price;
        velmora::u8string menuUrl;
        // Entries stay json values, so this record fixes no shape for them; code that uses one has
        // to check what it holds.
        std::vector<velmora::json_t> cuisines;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::rest; }
    void readblock(block_t const& block) override;
    void writeblock(block_t& block) const override;
    viewpanel_t* _makeView(viewframe_t* frame) const override;
    editpanel_t* _makeEdit(editframe_t* frame) const override;
    using basetype_t::_data;
    basedata_t& _data() override { return mData; }
    // A record apart from mData, so filling it leaves the item's own values alone.
    boost::shared_ptr<basedata_t> _newdata() const override { return boost::make_shared<data_t>(); }

private:
    data_t mData;
};

class person_t final : public basetype_t, public parts::basic_t, public parts::contactinfo_t {
public:
    class data_t : public parts::basic_t::data_t, public parts::contactinfo_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string company;
        velmora::u8string title;
    };

    // The code is cntc although the class and its panels are named after a person; a lookup by
    // type code has to use cntc.
    zuzedozav::type::type_t type() const override { return zuzedozav::type::cntc; }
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

}  // namespace zuzedozav::typedata
