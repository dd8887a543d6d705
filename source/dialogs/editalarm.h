// The edit panel of an alarm: the time to the minute, the repeat rule edited
// in the recurrence dialog, the message and the On/Off box whose label tells
// its state. Its command events stop at the panel.
// GUI thread only.
#pragma once

#include "dialogs/pickeddate.h"
#include "dialogs/viewpanel.h"
#include "zuzedozav/repeat.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class editalarm_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editalarm_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10045, ID_MESSAGE = 10047, ID_REPEAT = 10049, ID_ON_OFF = 10050 };

    editalarm_t();
    // The caption is not shown: the panel has no title.
    editalarm_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    ~editalarm_t() override;

    bool Create(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    void CreateControls();
    void fetch(zuzedozav::typedata::basedata_t& data) override;
    // "On" while the box is ticked, "Off" while not.
    void updateOnOffText();

    gui::datetimepicker_t* whenPicker() const { return mWhen; }
    wxStaticText* repeatText() const { return mRepeat; }
    wxTextCtrl* messageText() const { return mMessage; }
    wxCheckBox* onOffBox() const { return mOnOff; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void Init();
    void onEditRepeat(wxCommandEvent& event);
    void onOnOff(wxCommandEvent& event);

    gui::datetimepicker_t* mWhen;
    wxStaticText* mRepeat;
    wxTextCtrl* mMessage;
    wxCheckBox* mOnOff;
    zuzedozav::repeat_t mRule;
    pickeddate_t mWhenDate{mWhen};
};
