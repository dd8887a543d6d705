/*
 * Lays out a task's due date, Complete box and description, and carries them between the controls
 * and the task record. Create builds the controls, _fill then loads them from a record, and fetch
 * writes them back into one. The due date passes through mDueDate in both directions, which lets
 * fetch tell a date to keep from one read off the picker.
 */
#include "dialogs/edittask.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/limitedtext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/dated.h"

using gui::utf;
using gui::wx;

wxIMPLEMENT_DYNAMIC_CLASS(edittask_t, wxPanel);

wxBEGIN_EVENT_TABLE(edittask_t, wxPanel)
wxEND_EVENT_TABLE()

edittask_t::edittask_t() { Init(); }

edittask_t::edittask_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

edittask_t::~edittask_t() = default;

// The header gives these pointers no initial value. Calling this after Create would lose the
// controls.
void edittask_t::Init() {
    mDueLabel = nullptr;
    mDue = nullptr;
    mComplete = nullptr;
    mDescriptionLabel = nullptr;
    mDescription = nullptr;
}

bool edittask_t::Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void edittask_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);

    mDueLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("&Due:"), wxDefaultPosition, wxDefaultSize,
                                 0, "staticText");
    grid->Add(mDueLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Date and check box share one grid cell, so the form has just two rows.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(row, 0, wxALIGN_CENTER_VERTICAL, 0);
    mDue = new gui::datetimepicker_t(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                                     gui::datetimepicker_t::style::date | gui::datetimepicker_t::style::emptyAllowed);
    row->Add(mDue, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mComplete = new wxCheckBox(this, ID_COMPLETE, wxGetTranslation("Co&mplete"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "check");
    mComplete->SetValue(false);
    row->Add(mComplete, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mDescriptionLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("D&escription:"), wxDefaultPosition,
                                         wxDefaultSize, 0, "staticText");
    grid->Add(mDescriptionLabel, 0, wxALIGN_RIGHT | wxALL, 5);
    mDescription = new wxTextCtrl(this, wxID_STATIC, "", wxDefaultPosition, wxSize(-1, 50), wxTE_MULTILINE,
                                  wxDefaultValidator, "text");
    gui::limitText(mDescription, editfamily::cMultilineLimit);
    grid->Add(mDescription, 0, wxEXPAND | wxALL, 5);

    // Indexes count from 0: column 1 holds the fields and row 1 the description, which therefore
    // takes the spare height. A row added above it would shift that index.
    grid->AddGrowableCol(1, 0);
    grid->AddGrowableRow(1, 0);
}

void edittask_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    // A record of another type makes the reference cast throw std::bad_cast, here as in fetch.
    auto const& d = dynamic_cast<zuzedozav::typedata::task_t::data_t const&>(data);
    // Without a due date the picker stays blank, as created.
    mDueDate.fill(d.hasDueDate ? d.date : zuzedozav::date_t());
    mDescription->SetValue(wx(d.description));
    mComplete->SetValue(d.complete);
}

void edittask_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<zuzedozav::typedata::task_t::data_t&>(data);
    // The kept date is asked for first because it goes back exactly, time of day included. Taking
    // the picker's value first would cut it to midnight.
    if (auto kept = mDueDate.kept()) {
        d.hasDueDate = true;
        // An empty optional and an invalid wxDateTime both count as no due date and fall through
        // to the last branch.
        d.date = *kept;
    } else if (auto shown = mDueDate.value(); shown && shown->IsValid()) {
        // ResetTime changes the object it is called on, hence the copy. A picker value of 3 May
        // 14:30 is stored as 3 May 00:00.
        wxDateTime midnight = *shown;
        midnight.ResetTime();
        d.hasDueDate = true;
        d.date = zuzedozav::date_t(midnight);
    } else {
        // The old instant stays in the record; the item type no longer writes it.
        d.hasDueDate = false;
    }
    d.description = utf(mDescription->GetValue());
    d.complete = mComplete->GetValue();
}
