#include "zuzedozav/typedata/media.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

// What files, photos and videos hold beside the basic part; the service's
// other properties (size, MIME type) stay in the block untouched.
void readMedia(block_t const& block, velmora::u8string& description, std::string& url) {
    description = block.prop("description").asString();
    url = block.prop("url").asString().native();
}

void writeMedia(block_t& block, velmora::u8string const& description, std::string const& url) {
    block.prop("description") = description;
    block.prop("url") = url;
}

}  // namespace

bool file_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && description == o.description;
}

void file_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    readMedia(block, mData.description, mData.url);
}

void file_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    writeMedia(block, mData.description, mData.url);
}

editpanel_t* file_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editFile, "editFile", frame);
}

viewpanel_t* file_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewFile, "viewFile", frame);
}

bool photo_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && description == o.description;
}

void photo_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    readMedia(block, mData.description, mData.url);
}

void photo_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    writeMedia(block, mData.description, mData.url);
}

editpanel_t* photo_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editPhoto, "editPhoto", frame);
}

viewpanel_t* photo_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewPhoto, "viewPhoto", frame);
}

bool video_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && description == o.description && url == o.url;
}

void video_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    readMedia(block, mData.description, mData.url);
}

void video_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    writeMedia(block, mData.description, mData.url);
}

editpanel_t* video_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editVideo, "editVideo", frame);
}

viewpanel_t* video_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewVideo, "viewVideo", frame);
}

}  // namespace zuzedozav::typedata
