/*
 * Loads, stores and compares the records of tasks and events through one table of fields each. A
 * flag in the record can govern another field: hasDueDate the date of a task, hasDescription the
 * note of an event. The flag has a row of its own, so switching it off is stored even though the
 * value it governs stays in the block.
 */
#include "zuzedozav/typedata/dated.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

using task = task_t::data_t;
using event = event_t::data_t;

// Without a due date the stored one stays, so that setting it again finds
// the same sub-item.
constexpr fields::field_t<task> taskFields[] = {
    fields::flag("hasDueDate", &task::hasDueDate),
    fields::date("date", &task::date).onlyWhile(&task::hasDueDate),
    fields::text("description", &task::description),
    fields::flag("complete", &task::complete),
};

// A cleared description keeps the stored text.
constexpr fields::field_t<event> eventFields[] = {
    fields::date("date", &event::date),
    fields::date("toDate", &event::toDate),
    fields::frequency("frequency", &event::frequency),
    fields::text("where", &event::where),
    fields::flag("allDay", &event::allDay),
    fields::flag("hasDescription", &event::hasDescription),
    fields::text("note", &event::note).writtenWhile(&event::hasDescription),
};

}  // namespace

bool task_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(taskFields, *this, other);
}

void task_t::readblock(block_t const& block) {
    fields::read(taskFields, block, mData);
}

// With hasDueDate turned off on a task due on the 5th, the block gets a false flag and keeps the
// 5th.
void task_t::writeblock(block_t& block) const {
    fields::write(taskFields, mData, block);
}

editpanel_t* task_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editTask, "editTask", frame);
}

viewpanel_t* task_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewTask, "viewTask", frame);
}

// date and toDate are separate rows, so moving the end alone already makes two events differ.
bool event_t::data_t::operator==(basedata_t const& other) const {
    return fields::equal(eventFields, *this, other);
}

void event_t::readblock(block_t const& block) {
    fields::read(eventFields, block, mData);
}

// Clearing hasDescription and emptying the note together leaves the old note in the block beside a
// false flag, so the flag, not the text, tells whether there is a description.
void event_t::writeblock(block_t& block) const {
    fields::write(eventFields, mData, block);
}

editpanel_t* event_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editEvent, "editEvent", frame);
}

viewpanel_t* event_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewEvent, "viewEvent", frame);
}

}  // namespace zuzedozav::typedata
