#include "zuzedozav/typedata/dated.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "dialogs/editframe.h"
#include "dialogs/editpanels.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanels.h"
#include "zuzedozav/block.h"

namespace zuzedozav::typedata {

bool task_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return hasDueDate == o.hasDueDate && (!hasDueDate || date == o.date) && description == o.description &&
           complete == o.complete && parts::basic_t::data_t::operator==(o);
}

void task_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void task_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* task_t::_makeEdit(editframe_t* frame) const {
    return new edittask_t(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* task_t::_makeView(viewframe_t* frame) const {
    return new viewtask_t(frame, 10046, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

bool event_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return date == o.date && toDate == o.toDate && frequency == o.frequency && where == o.where &&
           note == o.note && allDay == o.allDay && hasDescription == o.hasDescription &&
           parts::basic_t::data_t::operator==(o);
}

void event_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
}

void event_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
}

editpanel_t* event_t::_makeEdit(editframe_t* frame) const {
    return new editevent_t(frame, 10100, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
}

viewpanel_t* event_t::_makeView(viewframe_t* frame) const {
    return new viewevent_t(frame, 10098, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

}  // namespace zuzedozav::typedata
