/*
 * Shows the time between scheduled syncs as "never" or as hours plus minutes, and turns the
 * controls back into a duration. The arithmetic and the limits come from optionrules; the page
 * carries values between those functions, the controls and the settings. A click on a radio
 * button, a change of the hours and fill all end in enableFields, which brings the spin controls'
 * enabled state and the minutes' lowest value into line with the other controls. Create must have
 * built the controls before any of this.
 */
#include "dialogs/cfgzuzedozav.h"

#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "config.h"
#include "dialogs/optionrules.h"
#include "gui/countbox.h"
#include "velmora/datetime.h"

wxIMPLEMENT_DYNAMIC_CLASS(cfgzuzedozav_t, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(cfgzuzedozav_t, wxScrolledWindow)
    EVT_RADIOBUTTON(cfgzuzedozav_t::ID_NEVER, cfgzuzedozav_t::onSelection)
    EVT_RADIOBUTTON(cfgzuzedozav_t::ID_SCHEDULED, cfgzuzedozav_t::onSelection)
    EVT_SPINCTRL(cfgzuzedozav_t::ID_HOURS, cfgzuzedozav_t::onHoursChanged)
wxEND_EVENT_TABLE()

cfgzuzedozav_t::cfgzuzedozav_t(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool cfgzuzedozav_t::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // A page scrolls when the user makes the options dialog smaller than it.
    wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, "panel");
    SetScrollRate(10, 10);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void cfgzuzedozav_t::Init()
{
    mNever = nullptr;
    mScheduled = nullptr;
    mHours = nullptr;
    mMinutes = nullptr;
}

void cfgzuzedozav_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* explanation = new wxStaticText(
        this, wxID_STATIC,
        _("When online, Brindle automatically synchronizes your data with the Zuzedozav servers:\n"
          "    * on startup;\n"
          "    * a few seconds after you change any piece of data locally;\n"
          "    * when you select the \"Synchronize with Zuzedozav\" menu option;\n"
          "    * and on this schedule:"));
    explanation->Wrap(450);
    top->Add(explanation, 0, wxEXPAND | wxALL, 5);

    auto* choices = new wxBoxSizer(wxVERTICAL);
    top->Add(choices, 0, wxEXPAND | wxALL, 0);
    // Starts the radio group. mScheduled belongs to it although it sits in another sizer, because
    // grouping follows the order of creation and not the layout.
    mNever = new wxRadioButton(this, ID_NEVER, _("Never (manual and after-changes only)"), wxDefaultPosition,
                               wxDefaultSize, wxRB_GROUP);
    mNever->SetValue(false);
    choices->Add(mNever, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(row, 0, wxEXPAND | wxALL, 0);
    mScheduled = new wxRadioButton(this, ID_SCHEDULED, _("Scheduled: Hours"));
    mScheduled->SetValue(false);
    row->Add(mScheduled, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mHours = new wxSpinCtrl(this, ID_HOURS, "2", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                            optionrules::cMaxHours, 2);
    row->Add(mHours, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("plus minutes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The lower limit of 0 is provisional: fill and enableFields replace it with the floor that
    // goes with the hours.
    mMinutes = new wxSpinCtrl(this, ID_MINUTES, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 59, 0);
    row->Add(mMinutes, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    gui::guardCount(mHours);
    gui::guardCount(mMinutes);
}

void cfgzuzedozav_t::fill(const config_t& settings)
{
    // What the controls hold now is passed along with the stored minutes, so shownInterval can
    // take it into account.
    optionrules::interval_t current;
    current.hours = mHours->GetValue();
    current.minutes = mMinutes->GetValue();
    const optionrules::interval_t shown = optionrules::shownInterval(settings.minutesBetweenUpdates(), current);
    // Without a schedule the spin controls are not written to, so a new page keeps its 2 hours and
    // 0 minutes, ready if the user then picks the schedule.
    if (!shown.scheduled) {
        set(ID_NEVER);
        return;
    }
    // The hours go first, because the minutes' floor on the next step is computed from what this
    // control holds after applying its own range.
    mHours->SetValue(shown.hours);
    // The range first: a minute below the old floor would be clamped.
    mMinutes->SetRange(optionrules::minutesFloor(mHours->GetValue()), 59);
    mMinutes->SetValue(shown.minutes);
    set(ID_SCHEDULED);
}

void cfgzuzedozav_t::fetch(config_t& settings)
{
    // Hours and minutes are passed on even when "never" is selected; the scheduled flag is what
    // tells storedSeconds the two cases apart.
    optionrules::interval_t controls;
    controls.scheduled = mScheduled->GetValue();
    controls.hours = mHours->GetValue();
    controls.minutes = mMinutes->GetValue();
    settings.timeBetweenUpdates(velmora::datetime::duration_t(velmora::datetime::seconds(optionrules::storedSeconds(controls))));
}

// Safe to call from onSelection: setting a radio button from code sends no event, so the handler
// is not entered again. For the same reason the fields have to be updated here.
void cfgzuzedozav_t::set(int id)
{
    if (id == ID_NEVER)
        mNever->SetValue(true);
    else
        mScheduled->SetValue(true);
    enableFields();
}

void cfgzuzedozav_t::enableFields()
{
    const bool scheduled = mScheduled->GetValue();
    mHours->Enable(scheduled);
    mMinutes->Enable(scheduled);
    // Done even when the schedule is off, so that the floor already fits the hours when it is
    // switched on.
    mMinutes->SetRange(optionrules::minutesFloor(mHours->GetValue()), 59);
}

// The event carries the id of the clicked button, ID_NEVER or ID_SCHEDULED, which is the argument
// set expects.
void cfgzuzedozav_t::onSelection(wxCommandEvent& event) { set(event.GetId()); }

// Only the minutes' floor can change here, since the radio buttons stay as they were.
void cfgzuzedozav_t::onHoursChanged(wxSpinEvent&) { enableFields(); }
