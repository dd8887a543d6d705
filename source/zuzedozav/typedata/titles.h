// The item-type classes of books, movies and TV shows: texts, a page count and lists of names.
// Each reads its block into its record `data_t` and makes its view and edit
// panels; records compare as their fields say (std::bad_cast across classes).
// Thread-safety: GUI thread, as basetype_t.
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

class book_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string description;
        velmora::u8string author;
        velmora::u8string price;
        velmora::u8string publicationDate;
        velmora::u8string format;
        velmora::u8string cover;
        velmora::u8string level;
        long long pages = 0;
        std::vector<velmora::json_t> genres;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::book; }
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

class movie_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string plot;
        velmora::u8string rating;
        velmora::u8string releaseDate;
        std::vector<velmora::json_t> awards;
        std::vector<velmora::json_t> cast;
        std::vector<velmora::json_t> directors;
        std::vector<velmora::json_t> producers;
        std::vector<velmora::json_t> writers;
        // Set while releaseDate shows a date read from the "/Date(n)/" form;
        // not compared.
        bool releaseDateIsDate = false;
        // The value a date-shaped release date was read from and the text it
        // showed: an unchanged date goes back as it came. Not compared.
        velmora::json_t releaseDateStored{velmora::json::NoValue};
        velmora::u8string releaseDateShown;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::movi; }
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

class tvshow_t final : public basetype_t, public parts::basic_t {
public:
    class data_t : public parts::basic_t::data_t {
    public:
        bool operator==(basedata_t const& other) const override;

        velmora::u8string plot;
        velmora::u8string rating;
        velmora::u8string season;
        std::vector<velmora::json_t> awards;
        std::vector<velmora::json_t> cast;
        std::vector<velmora::json_t> directors;
        std::vector<velmora::json_t> producers;
        std::vector<velmora::json_t> writers;
    };

    zuzedozav::type::type_t type() const override { return zuzedozav::type::show; }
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
