#include "zuzedozav/typedata/notes.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "dialogs/editframe.h"
#include "dialogs/editpanels.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanels.h"
#include "zuzedozav/block.h"

namespace zuzedozav::typedata {

bool note_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && parts::note_t::data_t::operator==(o);
}

void note_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.readblock_note_t(block);
}

void note_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    mData.writeblock_note_t(block);
}

editpanel_t* note_t::_makeEdit(editframe_t* frame) const {
    return new editnote_t(frame, 10007, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* note_t::_makeView(viewframe_t* frame) const {
    return new viewnote_t(frame, 10002, wxGetTranslation("View Note"), wxDefaultPosition, wxDefaultSize, 0);
}

bool bookmark_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return url == o.url && hasDescription == o.hasDescription && parts::note_t::data_t::operator==(o) &&
           parts::basic_t::data_t::operator==(o);
}

void bookmark_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.readblock_note_t(block);
}

void bookmark_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    mData.writeblock_note_t(block);
}

editpanel_t* bookmark_t::_makeEdit(editframe_t* frame) const {
    return new editbookmark_t(frame, 10108, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* bookmark_t::_makeView(viewframe_t* frame) const {
    return new viewbookmark_t(frame, 10107, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool checklist_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return parts::basic_t::data_t::operator==(o) && items == o.items;
}

void checklist_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void checklist_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* checklist_t::_makeEdit(editframe_t* frame) const {
    return new editchecklist_t(frame, 10053, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* checklist_t::_makeView(viewframe_t* frame) const {
    return new viewchecklist_t(frame, 10051, wxGetTranslation("Checklist Viewer"), wxDefaultPosition,
                               wxDefaultSize,
                               wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

}  // namespace zuzedozav::typedata
