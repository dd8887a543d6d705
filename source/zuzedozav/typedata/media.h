// The item-type classes of files, photos and videos: a description and the address of the stored document,
// picture or video. Each reads its block into its record `data_t` and makes its view and edit panels; records
// compare as their fields say (std::bad_cast across classes). Thread-safety: GUI thread, as basetype_t.
#pragma once

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

class file_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string description;
        std::string url;  // not compared
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::file; }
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

class photo_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string description;
        std::string url;  // not compared
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::foto; }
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

class video_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string description;
        std::string url;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::vdeo; }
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
