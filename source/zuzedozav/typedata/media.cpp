/*
 * Reads, writes and compares the records of files, photos and videos through one constant field
 * table for each, and asks the windows makers for their panels. A block's values pass through the
 * table into mData and back out by the same table, so a property added there joins the reading and
 * writing at once. Comparison follows the table too, except for fields marked uncompared.
 */
#include "zuzedozav/typedata/media.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

using file = file_t::data_t;
using photo = photo_t::data_t;
using video = video_t::data_t;

// What files, photos and videos hold beside the basic part; the service's
// other properties (size, MIME type) stay in the block untouched. A file's
// or photo's address is the service's, a video's the user's own edit.
constexpr fields::field_t<file> fileFields[] = {
    fields::text("description", &file::description),
    fields::bytes("url", &file::url).uncompared(),
};

constexpr fields::field_t<photo> photoFields[] = {
    fields::text("description", &photo::description),
    fields::bytes("url", &photo::url).uncompared(),
};

// Unlike the two tables above, the url counts in comparison: videos that differ only in it are
// unequal, while such photos are equal.
constexpr fields::field_t<video> videoFields[] = {
    fields::text("description", &video::description),
    fields::bytes("url", &video::url),
};

}  // namespace

// The record type is deduced from *this alone, since table_t is a non-deduced context; that lets
// the array convert to a span. A record of another class throws std::bad_cast.
bool file_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(fileFields, *this, other);
}

void file_t::readblock(block_t const& block) {
    fields::read(fileFields, block, mData);
}

// The url is written although it is not compared, so records that compare equal can still write
// different addresses.
void file_t::writeblock(block_t& block) const {
    fields::write(fileFields, mData, block);
}

// The string repeats the name of the makers_t member, so rename both together.
editpanel_t* file_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editFile, "editFile", frame);
}

viewpanel_t* file_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewFile, "viewFile", frame);
}

bool photo_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(photoFields, *this, other);
}

void photo_t::readblock(block_t const& block) {
    fields::read(photoFields, block, mData);
}

void photo_t::writeblock(block_t& block) const {
    fields::write(photoFields, mData, block);
}

editpanel_t* photo_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editPhoto, "editPhoto", frame);
}

viewpanel_t* photo_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewPhoto, "viewPhoto", frame);
}

bool video_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(videoFields, *this, other);
}

void video_t::readblock(block_t const& block) {
    fields::read(videoFields, block, mData);
}

// No field here has a flag condition, so an empty description or url is written as well and
// replaces what the block held.
void video_t::writeblock(block_t& block) const {
    fields::write(videoFields, mData, block);
}

editpanel_t* video_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editVideo, "editVideo", frame);
}

viewpanel_t* video_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewVideo, "viewVideo", frame);
}

}  // namespace zuzedozav::typedata
