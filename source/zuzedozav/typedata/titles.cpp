/*
 * Moves books, movies and TV shows between their stored block and their record. Each type has one
 * field table that drives comparison, reading and writing through the fields functions. A movie's
 * release date runs beside its table: reading turns a stored date form into display text and
 * remembers both, and writing puts the stored value back unless the text was edited.
 */
#include "zuzedozav/typedata/titles.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <cctype>
#include <ctime>
#include <string>

#include "velmora/textutil.h"

#include "zuzedozav/block.h"
#include "zuzedozav/date.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

// Case is ignored, and something must follow the opening bracket: "/Date(1)/" passes, "/Date("
// alone does not.
bool isDateForm(std::string const& text) {
    return text.size() > 6 && velmora::iequals(text.substr(0, 6), "/date(");
}

// Local midnight of a "YYYY-MM-DD" text in milliseconds; 0 when the text is
// no such date.
long long localMidnight(std::string const& text) {
    // The length test comes first so that the fixed positions exist; with all eight digits
    // checked, std::stoi cannot throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so "2024-03-05" becomes 124, 2 and 5.
    t.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(text.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(text.substr(8, 2));
    // Minus one lets mktime work out whether daylight saving applies on that day.
    t.tm_isdst = -1;
    // Kept because mktime rewrites t: "2023-02-30" goes in as month 1, day 30, comes out as month
    // 2, day 2, and the difference gives 0.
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
    // The record starts as plain text with no remembered date, so each early return below leaves
    // it complete and free of a former read.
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
    // The stored value and its display text are kept as a pair; writeReleaseDate compares against
    // the text to tell whether the date was edited.
    data.releaseDateStored = stored;
    data.releaseDateShown = data.releaseDate;
}

void writeReleaseDate(movie_t::data_t const& data, block_t& block) {
    velmora::json_t& property = block.prop("releaseDate");
    if (!data.releaseDateIsDate || data.releaseDate.empty()) {
        property = data.releaseDate;
        return;
    }
    // An unedited date goes back as stored rather than through its display text, which may carry
    // less than the stored value.
    if (data.releaseDate == data.releaseDateShown && !data.releaseDateStored.isNoValue()) {
        property = data.releaseDateStored;
        return;
    }
    // Edited text becomes a date only in the exact form: "2024-03-05" is converted, while "spring
    // 2024" has 11 characters, gives 0 and is stored as typed.
    long long const ms = localMidnight(data.releaseDate.native());
    if (ms == 0)
        property = data.releaseDate;
    else
        property = date_t(ms).str();
}

using book = book_t::data_t;
using movie = movie_t::data_t;
using tvshow = tvshow_t::data_t;

constexpr fields::field_t<book> bookFields[] = {
    fields::text("description", &book::description),
    fields::text("author", &book::author),
    fields::text("price", &book::price),
    fields::text("publicationDate", &book::publicationDate),
    fields::text("format", &book::format),
    fields::text("cover", &book::cover),
    fields::text("level", &book::level),
    fields::whole("pages", &book::pages),
    fields::list("genres", &book::genres),
};

// The release date is the movie's own, by hand.
constexpr fields::field_t<movie> movieFields[] = {
    fields::text("plot", &movie::plot),
    fields::text("rating", &movie::rating),
    fields::list("awards", &movie::awards),
    fields::list("cast", &movie::cast),
    fields::list("directors", &movie::directors),
    fields::list("producers", &movie::producers),
    fields::list("writers", &movie::writers),
};

// There is no release date row here, and season is handled as text.
constexpr fields::field_t<tvshow> tvshowFields[] = {
    fields::text("plot", &tvshow::plot),
    fields::text("rating", &tvshow::rating),
    fields::text("season", &tvshow::season),
    fields::list("awards", &tvshow::awards),
    fields::list("cast", &tvshow::cast),
    fields::list("directors", &tvshow::directors),
    fields::list("producers", &tvshow::producers),
    fields::list("writers", &tvshow::writers),
};

}  // namespace

bool book_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(bookFields, *this, other);
}

void book_t::readblock(block_t const& block) {
    fields::read(bookFields, block, mData);
}

void book_t::writeblock(block_t& block) const {
    fields::write(bookFields, mData, block);
}

editpanel_t* book_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editBook, "editBook", frame);
}

viewpanel_t* book_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewBook, "viewBook", frame);
}

bool movie_t::data_t::operator==(basedata_t const& other) const {
    // Only the release date's text counts; the date flag and the remembered pair are left out.
    return fields::equal(movieFields, *this, other) &&
           releaseDate == dynamic_cast<data_t const&>(other).releaseDate;
}

void movie_t::readblock(block_t const& block) {
    fields::read(movieFields, block, mData);
    readReleaseDate(block, mData);
}

void movie_t::writeblock(block_t& block) const {
    fields::write(movieFields, mData, block);
    // The field table has no release date row, so this call is what stores it; readblock needs its
    // counterpart for the same reason.
    writeReleaseDate(mData, block);
}

editpanel_t* movie_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editMovie, "editMovie", frame);
}

viewpanel_t* movie_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewMovie, "viewMovie", frame);
}

bool tvshow_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(tvshowFields, *this, other);
}

void tvshow_t::readblock(block_t const& block) {
    fields::read(tvshowFields, block, mData);
}

void tvshow_t::writeblock(block_t& block) const {
    fields::write(tvshowFields, mData, block);
}

editpanel_t* tvshow_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editTvshow, "editTvshow", frame);
}

viewpanel_t* tvshow_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewTvshow, "viewTvshow", frame);
}

}  // namespace zuzedozav::typedata
