#include "zuzedozav/typedata/titles.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "dialogs/editframe.h"
#include "dialogs/editpanels.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanels.h"
#include "zuzedozav/block.h"

namespace zuzedozav::typedata {

bool book_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && description == o.description && author == o.author &&
           price == o.price && publicationDate == o.publicationDate && format == o.format &&
           cover == o.cover && level == o.level && pages == o.pages && genres == o.genres;
}

void book_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void book_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* book_t::_makeEdit(editframe_t* frame) const {
    return new editbook_t(frame, 10136, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* book_t::_makeView(viewframe_t* frame) const {
    return new viewbook_t(frame, 10134, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool movie_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && plot == o.plot && rating == o.rating &&
           releaseDate == o.releaseDate && awards == o.awards && cast == o.cast && directors == o.directors &&
           producers == o.producers && writers == o.writers;
}

void movie_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void movie_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* movie_t::_makeEdit(editframe_t* frame) const {
    return new editmovie_t(frame, 10161, wxDefaultPosition, wxSize(400, 300),
                           wxTAB_TRAVERSAL | wxRESIZE_BORDER);
}

viewpanel_t* movie_t::_makeView(viewframe_t* frame) const {
    return new viewmovie_t(frame, 10160, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool tvshow_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && plot == o.plot && rating == o.rating &&
           season == o.season && awards == o.awards && cast == o.cast && directors == o.directors &&
           producers == o.producers && writers == o.writers;
}

void tvshow_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void tvshow_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* tvshow_t::_makeEdit(editframe_t* frame) const {
    return new edittvshow_t(frame, 10162, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* tvshow_t::_makeView(viewframe_t* frame) const {
    return new viewtvshow_t(frame, 10160, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

}  // namespace zuzedozav::typedata
