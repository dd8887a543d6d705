// The edit panel of an event: start and end pickers (date and time to the
// second), the All Day flag, the repeat rule edited in the recurrence dialog,
// the location and the description.
// GUI thread only.
#pragma once

#include "dialogs/pickeddate.h"
#include "dialogs/viewpanel.h"
#include "gui/wraptext.h"
#include "zuzedozav/repeat.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class editevent_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editevent_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10100,
        ID_FROM = 10101,
        ID_ALL_DAY = 10102,
        ID_TO = 10103,
        ID_REPEAT = 10104,
        ID_LOCATION = 10105,
        ID_DESCRIPTION = 10106,
    };

    editevent_t();
    editevent_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    ~editevent_t() override;

    bool Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void CreateControls();
    void fetch(zuzedozav::typedata::basedata_t& data) override;

    gui::datetimepicker_t* fromPicker() const { return mFrom; }
    gui::datetimepicker_t* toPicker() const { return mTo; }
    wxCheckBox* allDayBox() const { return mAllDay; }
    wxStaticText* repeatText() const { return mRepeat; }
    wxTextCtrl* locationText() const { return mLocation; }
    wxTextCtrl* descriptionText() const { return mDescription; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void Init();
    void onEditRepeatClick(wxCommandEvent& event);

    gui::datetimepicker_t* mFrom;
    wxCheckBox* mAllDay;
    gui::datetimepicker_t* mTo;
    gui::wraptext_t* mRepeat;
    wxTextCtrl* mLocation;
    wxTextCtrl* mDescription;
    zuzedozav::repeat_t mRule;
    pickeddate_t mFromDate{mFrom};
    pickeddate_t mToDate{mTo};
};
