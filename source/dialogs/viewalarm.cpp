/*
 * Shows one alarm in a fixed column of rows. Init() clears the pointers, Create() makes the panel
 * and its rows, and _fill() then writes an item's values into the existing controls. _fill() uses
 * those pointers unchecked, so Create() has to come first.
 */
#include "dialogs/viewalarm.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/alarm.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewalarm_t, wxPanel);

// The table chains straight to wxPanel, so a handler in an event table of viewpanel_t would not be
// searched from here.
wxBEGIN_EVENT_TABLE(viewalarm_t, wxPanel)
wxEND_EVENT_TABLE()

viewalarm_t::viewalarm_t() { Init(); }

viewalarm_t::viewalarm_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    // Init() has to precede Create(): run afterwards, it would null the pointers CreateControls()
    // has just set.
    Init();
    Create(parent, id, pos, size, style);
}

bool viewalarm_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewalarm_t::Init() {
    whenText = nullptr;
    repeatText = nullptr;
    messageSizer = nullptr;
    messageText = nullptr;
    onOffText = nullptr;
}

void viewalarm_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 1, 0, 0);
    SetSizer(grid);
    // Adds a label and its value as one row and returns the row's sizer, so that the message row
    // can later be hidden as a unit, label included.
    auto row = [&](wxString const& label, wxStaticText* value) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        grid->Add(sizer, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 0);
        sizer->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // The value takes the row's width: a message wraps to it.
        sizer->Add(value, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);
        return sizer;
    };
    whenText = new wxStaticText(this, wxID_STATIC, wxString());
    row(_("When:"), whenText);
    repeatText = new wxStaticText(this, wxID_STATIC, wxString());
    row(_("Repeat:"), repeatText);
    messageText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    messageSizer = row(_("Message:"), messageText);
    onOffText = new wxStaticText(this, wxID_STATIC, wxString());
    grid->Add(onOffText, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The single column takes all spare width; otherwise the values' proportion of 1 would have
    // nothing to stretch into.
    grid->AddGrowableCol(0, 0);
}

void viewalarm_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    // The cast is to a reference, so data of another type throws std::bad_cast.
    auto const& d = dynamic_cast<zuzedozav::typedata::alarm_t::data_t const&>(data);
    // The item's own text: an "&" in it is a character, not a mnemonic.
    whenText->SetLabelText(gui::wx(d.date.display(true)));
    repeatText->SetLabelText(gui::wx(d.frequency.display()));
    if (d.notes.empty())
        GetSizer()->Hide(messageSizer);
    else
        messageText->setText(gui::wx(d.notes));
    // This text comes from the program, not from the item, so plain SetLabel() will do.
    onOffText->SetLabel(d.enabled ? _("Alarm is ON") : _("Alarm is OFF"));
}
