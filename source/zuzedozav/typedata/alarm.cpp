#include "zuzedozav/typedata/alarm.h"

#include <wx/intl.h>

#include "zuzedozav/block.h"
#include "zuzedozav/typedata/fields.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace {

using alarm = alarm_t::data_t;

// The moment and the repeat rule are the alarm's own, by hand.
constexpr fields::field_t<alarm> alarmFields[] = {
    fields::text("notes", &alarm::notes),
    fields::flag("enabled", &alarm::enabled).missingReads(true),
};

}  // namespace

bool alarm_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    return fields::equal(alarmFields, *this, other) && date == o.date && frequency == o.frequency;
}

void alarm_t::readblock(block_t const& block) {
    mData.readblock_basic_t(block);
    mData.date = date_t(block_t(block.prop("date"), false));
    mData.frequency = repeat_t(block_t(block.prop("frequency"), false));
    fields::readFields(alarmFields, block, mData);
}

void alarm_t::writeblock(block_t& block) const {
    mData.writeblock_basic_t(block);
    // Both sub-items are made before anything else changes, so a missing
    // identifier leaves the block as the basic part left it.
    velmora::json_t const date = mData.date.datetimeBlock(block_t(block.prop("date"), false)).json();
    velmora::json_t const frequency =
        mData.frequency.frequencyBlock(block_t(block.prop("frequency"), false)).json();
    block.prop("date") = date;
    block.prop("frequency") = frequency;
    fields::writeFields(alarmFields, mData, block);
}

editpanel_t* alarm_t::_makeEdit(editframe_t* frame) const {
    return windows::make(&windows::makers_t::editAlarm, "editAlarm", frame);
}

viewpanel_t* alarm_t::_makeView(viewframe_t* frame) const {
    return windows::make(&windows::makers_t::viewAlarm, "viewAlarm", frame);
}

}  // namespace zuzedozav::typedata
