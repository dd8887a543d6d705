/*
 * Builds a modal date dialog whose three handlers turn the user's choice into a result of 1 or 0;
 * the date itself stays in the calendar control.
 */
#include "gui/calendar.h"

#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace gui {

wxBEGIN_EVENT_TABLE(calendar_t, wxDialog)
    EVT_CALENDAR(wxID_ANY, calendar_t::onDayDoubleClicked)
    EVT_BUTTON(wxID_OK, calendar_t::onOK)
    EVT_BUTTON(wxID_CANCEL, calendar_t::onCancel)
wxEND_EVENT_TABLE()

calendar_t::calendar_t(wxWindow* parent, const wxDateTime& date)
    : wxDialog(parent, wxID_ANY, _("Select Date"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    calendar = new wxGenericCalendarCtrl(this, wxID_ANY, date, wxDefaultPosition, wxDefaultSize,
                                         wxCAL_SHOW_HOLIDAYS | wxCAL_SEQUENTIAL_MONTH_SELECTION | wxCAL_SHOW_SURROUNDING_WEEKS,
                                         "CalendarCtrl");
    sizer->Add(calendar, 0, 0, 0);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);
    SetSizerAndFit(sizer);
    calendar->SetFocus();
}

// Reads the live control, so call it before the dialog is destroyed, and only trust it as a choice
// after a result of 1.
wxDateTime calendar_t::GetDate() const { return calendar->GetDate(); }

// The close box and Escape arrive here too, as a click on Cancel.
void calendar_t::onDayDoubleClicked(wxCalendarEvent&) { EndModal(1); }
// The event is not skipped, so wxDialog's own handling, which would end with wxID_OK, does not
// run.
void calendar_t::onOK(wxCommandEvent&) { EndModal(1); }
void calendar_t::onCancel(wxCommandEvent&) { EndModal(0); }

}  // namespace gui
