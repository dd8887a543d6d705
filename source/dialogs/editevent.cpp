/*
 * Edits one event record through a three-column grid of label, control and an optional extra such
 * as a check box or button. Filling copies the record into the controls and fetching writes them
 * back; a record of another type throws std::bad_cast before either has changed anything. The
 * repeat rule is held in mRule rather than in a control: the grid only shows its words, and the
 * recurrence dialog changes it. The controls must have been created before a record is filled or
 * fetched.
 */
#include "dialogs/editevent.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/editfit.h"
#include "dialogs/repeat.h"
#include "gui/limitedtext.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/dated.h"

using gui::utf;
using gui::wx;

wxIMPLEMENT_DYNAMIC_CLASS(editevent_t, wxPanel);

wxBEGIN_EVENT_TABLE(editevent_t, wxPanel)
    EVT_BUTTON(editevent_t::ID_REPEAT, editevent_t::onEditRepeatClick)
wxEND_EVENT_TABLE()

editevent_t::editevent_t() { Init(); }

editevent_t::editevent_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

editevent_t::~editevent_t() = default;

void editevent_t::Init() {
    mFrom = nullptr;
    mAllDay = nullptr;
    mTo = nullptr;
    mRepeat = nullptr;
    mLocation = nullptr;
    mDescription = nullptr;
}

bool editevent_t::Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editevent_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
    SetSizer(grid, true);
    auto label = [&](char const* text, int flags) {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText"),
                  0, flags, 5);
    };
    // The grid fills its cells from left to right, three to a row. A row without a third control
    // needs this filler, or the next row's label would move up into the empty cell and shift the
    // rows after it.
    auto spacer = [&] { grid->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5); };
    int const labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    int const controlFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

    label("&From:", labelFlags);
    mFrom = new gui::datetimepicker_t(this, ID_FROM, wxDefaultPosition, wxSize(100, 15), wxSIMPLE_BORDER);
    grid->Add(mFrom, 0, controlFlags, 5);
    mAllDay = new wxCheckBox(this, ID_ALL_DAY, wxGetTranslation("&All Day"), wxDefaultPosition, wxDefaultSize,
                             0, wxDefaultValidator, "check");
    mAllDay->SetValue(false);
    grid->Add(mAllDay, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label("&To:", labelFlags);
    mTo = new gui::datetimepicker_t(this, ID_TO, wxDefaultPosition, wxSize(100, 15), wxSIMPLE_BORDER);
    grid->Add(mTo, 0, controlFlags, 5);
    spacer();

    label("&Repeat:", labelFlags);
    mRepeat = editfit::wrapping(this, wxID_STATIC, 300);
    grid->Add(mRepeat, 0, controlFlags, 5);
    grid->Add(new wxButton(this, ID_REPEAT, wxGetTranslation("..."), wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT),
              0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);

    label("&Location:", labelFlags);
    mLocation = new wxTextCtrl(this, ID_LOCATION, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "text");
    gui::limitText(mLocation, 255);
    grid->Add(mLocation, 0, controlFlags, 5);
    spacer();

    label("&Description:", wxALIGN_RIGHT | wxALL);
    mDescription = new wxTextCtrl(this, ID_DESCRIPTION, "", wxDefaultPosition, wxSize(200, 100),
                                  wxTE_MULTILINE, wxDefaultValidator, "text");
    gui::limitText(mDescription, editfamily::cMultilineLimit);
    grid->Add(mDescription, 0, wxEXPAND | wxALL, 5);
    spacer();

    grid->AddGrowableCol(1, 0);
}

void editevent_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::event_t::data_t const&>(data);
    if (d.allDay) mAllDay->SetValue(true);
    mFromDate.fill(d.date);
    mToDate.fill(d.toDate);
    mRule = d.frequency;
    mRepeat->setText(wx(mRule.display()));
    // A stored location of 300 characters is shown whole and raises the typing limit to 300; one
    // of 20 characters leaves the limit at 255.
    editfamily::setLimited(mLocation, wx(d.where));
    if (d.hasDescription) mDescription->SetValue(wx(d.note));
}

void editevent_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<zuzedozav::typedata::event_t::data_t&>(data);
    d.allDay = mAllDay->GetValue();
    // A date that is still kept is given back as it is; only without one is the instant built from
    // the picked value.
    auto const instant = [](pickeddate_t const& date) {
        if (auto kept = date.kept()) return *kept;
        return zuzedozav::date_t(date.value());
    };
    d.date = instant(mFromDate);
    d.toDate = instant(mToDate);
    d.frequency = mRule;
    d.where = utf(mLocation->GetValue());
    d.note = utf(mDescription->GetValue());
    // The flag follows the text, so emptying the box also clears the flag that makes _fill show a
    // description.
    d.hasDescription = !d.note.empty();
}

void editevent_t::onEditRepeatClick(wxCommandEvent&) {
    repeat_t dialog(this, repeat_t::ID_DIALOG, wxGetTranslation("Repeat Frequency"), wxDefaultPosition,
                    wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // The start date goes to the dialog only when there is one, and before the rule is set. mRule
    // changes only when ShowModal returns something other than 0, so otherwise the rule and its
    // shown words stay as they were.
    if (auto const from = mFromDate.value()) dialog.forDate(*from);
    dialog.set(mRule);
    if (dialog.ShowModal() != 0) {
        dialog.get(mRule);
        mRepeat->setText(wx(mRule.display()));
    }
}
