#include "zuzedozav/typedata/media.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "dialogs/editframe.h"
#include "dialogs/editfile.h"
#include "dialogs/editphoto.h"
#include "dialogs/editvideo.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewfile.h"
#include "dialogs/viewphoto.h"
#include "dialogs/viewvideo.h"
#include "zuzedozav/block.h"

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
    return new editfile_t(frame, 10206, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* file_t::_makeView(viewframe_t* frame) const {
    return new viewfile_t(frame, 10205, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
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
    return new editphoto_t(frame, 10206, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* photo_t::_makeView(viewframe_t* frame) const {
    return new viewphoto_t(frame, 10205, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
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
    return new editvideo_t(frame, 10206, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* video_t::_makeView(viewframe_t* frame) const {
    return new viewvideo_t(frame, 10205, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

}  // namespace zuzedozav::typedata
