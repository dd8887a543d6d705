// The calendar dialog of the date-time picker: a month calendar above OK
// and Cancel. The modal run ends with 1 when a day is accepted (OK or a
// double click on a day) and with 0 otherwise (Cancel, Escape, close box).
// GUI thread only.
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

class wxCalendarEvent;
class wxGenericCalendarCtrl;

namespace gui {

class calendar_t : public wxDialog {
public:
    calendar_t(wxWindow* parent, const wxDateTime& date);

    wxDateTime GetDate() const;
    wxGenericCalendarCtrl* control() const { return calendar; }

private:
    void onDayDoubleClicked(wxCalendarEvent& event);
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxGenericCalendarCtrl* calendar;
    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
