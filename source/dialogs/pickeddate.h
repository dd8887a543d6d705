// A date picker's value as the date panels give it back. A picker shows less
// than an instant holds (no milliseconds, no seconds or no time of day, a
// year clamped into 1800 to 9999, nothing for a day that does not exist
// then) and sends no change notification, so what it gave right after the
// fill is kept: while it still gives that, the stored instant is written
// back exactly; a changed picker stores what it shows.
// GUI thread only.
#pragma once

#include <boost/optional.hpp>

#include "gui/datetimepicker.h"
#include "zuzedozav/date.h"

class pickeddate_t {
public:
    explicit pickeddate_t(gui::datetimepicker_t*& picker) : mPicker(picker) {}

    // Shows `stored` (0 shows no value) and remembers what the picker gives.
    void fill(zuzedozav::date_t stored) {
        mStored = stored;
        mPicker->value(stored.wx());
        mShown = mPicker->value();
    }
    // The stored instant of the last fill, when there was one and the
    // picker still gives what it gave then.
    boost::optional<zuzedozav::date_t> kept() const {
        if (mStored.value() == 0 || mPicker->value() != mShown) return boost::none;
        return mStored;
    }
    boost::optional<wxDateTime> value() const { return mPicker->value(); }

private:
    gui::datetimepicker_t*& mPicker;
    zuzedozav::date_t mStored;
    boost::optional<wxDateTime> mShown;
};
