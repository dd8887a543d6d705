#include "zuzedozav/typedata/dated.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

bool task_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return hasDueDate == o.hasDueDate && (!hasDueDate || date == o.date) && description == o.description &&
           complete == o.complete && parts::basic_t::data_t::operator==(o);
}

namespace {

date_t readDate(block_t const& block, char const* key) {
    return date_t::fromSubitem(block.prop(key));
}

// The stored sub-item is updated in place (keeping its identifier and other
// fields); without one (or in place of a value that is no sub-item) a new
// DateObject is made.
void writeDate(block_t& block, char const* key, date_t const& when) {
    velmora::json_t& property = block.prop(key);
    property = when.dateSubitem(property.isObject() ? property : velmora::json_t(velmora::json::Null));
}

}  // namespace

void task_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.hasDueDate = block.prop("hasDueDate").asBool(false);
    mData.date = readDate(block, "date");
    mData.description = block.prop("description").asString();
    mData.complete = block.prop("complete").asBool(false);
}

void task_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    // Without a due date the stored one stays, so that setting it again
    // finds the same sub-item.
    block.prop("hasDueDate") = mData.hasDueDate;
    if (mData.hasDueDate) writeDate(block, "date", mData.date);
    block.prop("description") = mData.description;
    block.prop("complete") = mData.complete;
}

editpanel_t* task_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editTask, "editTask", frame);
}

viewpanel_t* task_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewTask, "viewTask", frame);
}

bool event_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return date == o.date && toDate == o.toDate && frequency == o.frequency && where == o.where &&
           note == o.note && allDay == o.allDay && hasDescription == o.hasDescription &&
           parts::basic_t::data_t::operator==(o);
}

void event_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.date = readDate(block, "date");
    mData.toDate = readDate(block, "toDate");
    mData.frequency = repeat_t::fromSubitem(block.prop("frequency"));
    mData.where = block.prop("where").asString();
    mData.note = block.prop("note").asString();
    mData.allDay = block.prop("allDay").asBool(false);
    mData.hasDescription = block.prop("hasDescription").asBool(false);
}

void event_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    writeDate(block, "date", mData.date);
    writeDate(block, "toDate", mData.toDate);
    velmora::json_t& frequency = block.prop("frequency");
    frequency = mData.frequency.frequencySubitem(frequency.isObject() ? frequency : velmora::json_t(velmora::json::Null));
    block.prop("where") = mData.where;
    block.prop("allDay") = mData.allDay;
    block.prop("hasDescription") = mData.hasDescription;
    // A cleared description keeps the stored text.
    if (mData.hasDescription) block.prop("note") = mData.note;
}

editpanel_t* event_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editEvent, "editEvent", frame);
}

viewpanel_t* event_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewEvent, "viewEvent", frame);
}

}  // namespace zuzedozav::typedata
