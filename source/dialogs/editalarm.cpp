/*
 * Edits one alarm in a panel: _fill copies the alarm's data into the controls, and fetch writes
 * the state of the panel into a data object. The repeat rule is held in mRule, and the text next
 * to the button just displays it, so whoever changes the rule has to set the label too. The date
 * is read through mWhenDate, which can hand back a kept date in place of the one shown. Create has
 * to run before _fill or fetch, as both use the controls without a null test.
 */
#include "dialogs/editalarm.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/repeat.h"
#include "dialogs/editfamily.h"
#include "gui/limitedtext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/alarm.h"

using gui::utf;
using gui::wx;

wxIMPLEMENT_DYNAMIC_CLASS(editalarm_t, wxPanel);

wxBEGIN_EVENT_TABLE(editalarm_t, wxPanel)
    EVT_BUTTON(editalarm_t::ID_REPEAT, editalarm_t::onEditRepeat)
    EVT_CHECKBOX(editalarm_t::ID_ON_OFF, editalarm_t::onOnOff)
wxEND_EVENT_TABLE()

editalarm_t::editalarm_t() { Init(); }

editalarm_t::editalarm_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos,
                         wxSize const& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

editalarm_t::~editalarm_t() = default;

void editalarm_t::Init() {
    mWhen = nullptr;
    mRepeat = nullptr;
    mMessage = nullptr;
    mOnOff = nullptr;
}

bool editalarm_t::Create(wxWindow* parent, int id, wxString const&, wxPoint const& pos, wxSize const& size,
                         long style) {
    // The controls' command events stay with the panel.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editalarm_t::CreateControls() {
    // Zero rows means as many as the items need, two items to a row.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    // Fills the left column. A call has to be followed by exactly one item for the right column,
    // or the later rows shift by a cell.
    auto label = [&](char const* text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText"),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    label("&When:");
    mWhen = new gui::datetimepicker_t(this, wxID_ANY, wxDefaultPosition, wxSize(100, 100),
                                      gui::datetimepicker_t::style::noSeconds);
    grid->Add(mWhen, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label("&Repeat:");
    // The rule's text and its button share one grid cell through this inner sizer; the text has
    // proportion 1 and pushes the button to the right edge.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(row, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mRepeat = new wxStaticText(this, wxID_STATIC, "", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    row->Add(mRepeat, 1, wxALIGN_CENTER_VERTICAL, 0);
    row->Add(new wxButton(this, ID_REPEAT, wxGetTranslation("..."), wxDefaultPosition, wxDefaultSize,
                          wxBU_EXACTFIT),
             0, wxALIGN_CENTER_VERTICAL, 0);

    label("&Message:");
    mMessage =
        new wxTextCtrl(this, ID_MESSAGE, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    gui::limitText(mMessage, 255);
    grid->Add(mMessage, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label("&Alarm is...");
    mOnOff = new wxCheckBox(this, ID_ON_OFF, wxGetTranslation("On"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "check");
    mOnOff->SetValue(true);
    grid->Add(mOnOff, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->AddGrowableCol(1, 0);
}

void editalarm_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    // The cast is to a reference, so data of another type throws std::bad_cast. The same holds in
    // fetch.
    auto const& d = dynamic_cast<zuzedozav::typedata::alarm_t::data_t const&>(data);
    mWhenDate.fill(d.date);
    mRule = d.frequency;
    mRepeat->SetLabel(wx(mRule.display()));
    editfamily::setLimited(mMessage, wx(d.notes));
    mOnOff->SetValue(d.enabled);
    // SetValue sends no checkbox event, so onOnOff doesn't run and the label has to be updated
    // here.
    updateOnOffText();
}

void editalarm_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<zuzedozav::typedata::alarm_t::data_t&>(data);
    // A kept date goes back as it is, seconds included. Otherwise the shown time is cut to the
    // minute, as the picker has no field for seconds: 14:35:27 is stored as 14:35:00. With
    // neither, the alarm gets a default-constructed date.
    if (auto kept = mWhenDate.kept()) {
        d.date = *kept;
    } else if (auto shown = mWhenDate.value()) {
        wxDateTime minute = *shown;
        minute.SetSecond(0);
        minute.SetMillisecond(0);
        d.date = zuzedozav::date_t(minute);
    } else {
        d.date = zuzedozav::date_t();
    }
    d.frequency = mRule;
    d.notes = utf(mMessage->GetValue());
    d.enabled = mOnOff->GetValue();
}

void editalarm_t::updateOnOffText() {
    mOnOff->SetLabel(wxGetTranslation(mOnOff->GetValue() ? "On" : "Off"));
}

void editalarm_t::onOnOff(wxCommandEvent&) { updateOnOffText(); }

// The dialog starts from the date now in the picker, which needn't be the stored one, and from a
// rule handed over by set. mRule and its label change just on a nonzero result, so a cancelled
// dialog leaves both as they were.
void editalarm_t::onEditRepeat(wxCommandEvent&) {
    repeat_t dialog(this, repeat_t::ID_DIALOG, wxGetTranslation("Repeat Frequency"), wxDefaultPosition,
                    wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    if (auto const when = mWhenDate.value()) dialog.forDate(*when);
    dialog.set(mRule);
    if (dialog.ShowModal() != 0) {
        dialog.get(mRule);
        mRepeat->SetLabel(wx(mRule.display()));
    }
}
