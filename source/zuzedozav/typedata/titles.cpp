#include "zuzedozav/typedata/titles.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <cctype>
#include <ctime>
#include <string>

#include "velmora/textutil.h"

#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

bool isDateForm(std::string const& text) {
    return text.size() > 6 && velmora::iequals(text.substr(0, 6), "/date(");
}

// Local midnight of a "YYYY-MM-DD" text in milliseconds; 0 when the text is
// no such date.
long long localMidnight(std::string const& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    std::tm t{};
    t.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(text.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(text.substr(8, 2));
    t.tm_isdst = -1;
    int const year = t.tm_year, month = t.tm_mon, day = t.tm_mday;
    std::time_t const seconds = std::mktime(&t);
    // mktime moves a day that does not exist (2 February 30th) into the next month.
    if (seconds == std::time_t(-1) || t.tm_year != year || t.tm_mon != month || t.tm_mday != day) return 0;
    return static_cast<long long>(seconds) * 1000;
}

// Only the "/Date(n)/" form shows as a date; a bare number or a year is the
// user's text.
void readReleaseDate(block_t const& block, movie_t::data_t& data) {
    velmora::json_t const& stored = block.prop("releaseDate");
    data.releaseDate = stored.asString();
    data.releaseDateIsDate = false;
    data.releaseDateStored = velmora::json_t(velmora::json::NoValue);
    data.releaseDateShown.clear();
    std::string const text = data.releaseDate.native();
    if (!isDateForm(text)) return;
    date_t const when(text);
    if (when.value() == 0) return;
    data.releaseDate = velmora::u8string(when.display_date());
    data.releaseDateIsDate = true;
    data.releaseDateStored = stored;
    data.releaseDateShown = data.releaseDate;
}

void writeReleaseDate(movie_t::data_t const& data, block_t& block) {
    velmora::json_t& property = block.prop("releaseDate");
    if (!data.releaseDateIsDate || data.releaseDate.empty()) {
        property = data.releaseDate;
        return;
    }
    if (data.releaseDate == data.releaseDateShown && !data.releaseDateStored.isNoValue()) {
        property = data.releaseDateStored;
        return;
    }
    long long const ms = localMidnight(data.releaseDate.native());
    if (ms == 0)
        property = data.releaseDate;
    else
        property = date_t(ms).str();
}

// The five name lists movies and shows share.
template <class R>
void readCredits(block_t const& block, R& data) {
    data.awards = block.prop("awards").asArrayCopy();
    data.cast = block.prop("cast").asArrayCopy();
    data.directors = block.prop("directors").asArrayCopy();
    data.producers = block.prop("producers").asArrayCopy();
    data.writers = block.prop("writers").asArrayCopy();
}

template <class R>
void writeCredits(R const& data, block_t& block) {
    block.prop("awards") = velmora::json_t(data.awards);
    block.prop("cast") = velmora::json_t(data.cast);
    block.prop("directors") = velmora::json_t(data.directors);
    block.prop("producers") = velmora::json_t(data.producers);
    block.prop("writers") = velmora::json_t(data.writers);
}

}  // namespace

bool book_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && description == o.description && author == o.author &&
           price == o.price && publicationDate == o.publicationDate && format == o.format &&
           cover == o.cover && level == o.level && pages == o.pages && genres == o.genres;
}

void book_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.description = block.prop("description").asString();
    mData.author = block.prop("author").asString();
    mData.price = block.prop("price").asString();
    mData.publicationDate = block.prop("publicationDate").asString();
    mData.format = block.prop("format").asString();
    mData.cover = block.prop("cover").asString();
    mData.level = block.prop("level").asString();
    mData.pages = block.prop("pages").asInteger(0);
    mData.genres = block.prop("genres").asArrayCopy();
}

void book_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("description") = mData.description;
    block.prop("author") = mData.author;
    block.prop("price") = mData.price;
    block.prop("publicationDate") = mData.publicationDate;
    block.prop("format") = mData.format;
    block.prop("cover") = mData.cover;
    block.prop("level") = mData.level;
    block.prop("pages") = mData.pages;
    block.prop("genres") = velmora::json_t(mData.genres);
}

editpanel_t* book_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editBook, "editBook", frame);
}

viewpanel_t* book_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewBook, "viewBook", frame);
}

bool movie_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && plot == o.plot && rating == o.rating &&
           releaseDate == o.releaseDate && awards == o.awards && cast == o.cast && directors == o.directors &&
           producers == o.producers && writers == o.writers;
}

void movie_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.plot = block.prop("plot").asString();
    mData.rating = block.prop("rating").asString();
    readReleaseDate(block, mData);
    readCredits(block, mData);
}

void movie_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("plot") = mData.plot;
    block.prop("rating") = mData.rating;
    writeReleaseDate(mData, block);
    writeCredits(mData, block);
}

editpanel_t* movie_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editMovie, "editMovie", frame);
}

viewpanel_t* movie_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewMovie, "viewMovie", frame);
}

bool tvshow_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && plot == o.plot && rating == o.rating &&
           season == o.season && awards == o.awards && cast == o.cast && directors == o.directors &&
           producers == o.producers && writers == o.writers;
}

void tvshow_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.plot = block.prop("plot").asString();
    mData.rating = block.prop("rating").asString();
    mData.season = block.prop("season").asString();
    readCredits(block, mData);
}

void tvshow_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    block.prop("plot") = mData.plot;
    block.prop("rating") = mData.rating;
    block.prop("season") = mData.season;
    writeCredits(mData, block);
}

editpanel_t* tvshow_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editTvshow, "editTvshow", frame);
}

viewpanel_t* tvshow_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewTvshow, "viewTvshow", frame);
}

}  // namespace zuzedozav::typedata
