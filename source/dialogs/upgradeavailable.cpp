/*
 * Tells the user about a newer version and turns the answer into the dialog's result.
 * CreateControls() builds the controls and keeps pointers to the three that change or are read
 * later; updateFields() brings the buttons in line with the box, at the start and after each click
 * on it. Ticking the box stores nothing by itself: its state is read when the dialog closes
 * through the close button.
 */
#include "dialogs/upgradeavailable.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "config.h"
#include "constants.h"
#include "dialogs/makerpage.h"
#include "globals.h"

// The class info names wxDialog as the base, while the event table chains to appdialog_t, so
// events not matched here are looked up there next.
wxIMPLEMENT_DYNAMIC_CLASS(upgradeavailable_t, wxDialog);

wxBEGIN_EVENT_TABLE(upgradeavailable_t, appdialog_t)
    EVT_CHECKBOX(upgradeavailable_t::ID_IGNORE, upgradeavailable_t::onIgnoreUpdateClick)
    EVT_BUTTON(wxID_CANCEL, upgradeavailable_t::onRemindMeLater)
    EVT_BUTTON(upgradeavailable_t::ID_WHATS_CHANGED, upgradeavailable_t::onSeeWhatsChanged)
    EVT_BUTTON(upgradeavailable_t::ID_DOWNLOAD, upgradeavailable_t::onVisitDownloadPage)
wxEND_EVENT_TABLE()

void upgradeavailable_t::CreateControls(wxBoxSizer* top)
{
    auto* text = new wxStaticText(this, wxID_STATIC, _("An updated version of Brindle is available."));
    text->Wrap(450);
    top->Add(text, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
             wxEXPAND | wxALL, 5);
    mIgnore = new wxCheckBox(this, ID_IGNORE, _("Ignore this update"));
    mIgnore->SetValue(false);
    mIgnore->SetToolTip(_("Tells Brindle not to bug you again about this update. This window will appear "
                          "again when the next update is available."));
    top->Add(mIgnore, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The id matters: wxDialog routes Escape and the close box to the wxID_CANCEL button, and so
    // to onRemindMeLater().
    mClose = new wxButton(this, wxID_CANCEL, _("Remind me &Later"));
    row->Add(mClose, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_WHATS_CHANGED, _("See What's &Changed")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mDownload = new wxButton(this, ID_DOWNLOAD, _("Visit &Download Page"));
    mDownload->SetDefault();
    row->Add(mDownload, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Needs the box and both buttons to exist, as it uses their pointers unchecked.
    updateFields();
    mDownload->SetFocus();
}

void upgradeavailable_t::updateFields(bool ignore)
{
    mDownload->Enable(!ignore);
    mClose->SetLabel(ignore ? _("Close") : _("Remind me &Later"));
}

void upgradeavailable_t::updateFields() { updateFields(mIgnore->GetValue()); }

void upgradeavailable_t::onIgnoreUpdateClick(wxCommandEvent& event) { updateFields(event.IsChecked()); }

void upgradeavailable_t::onRemindMeLater(wxCommandEvent&)
{
    // Without settings (cfg null) the tick has no effect, but the dialog still closes.
    if (mIgnore->GetValue() && cfg)
        cfg->ignoreNewVersion();
    EndDialog(0);
}

void upgradeavailable_t::onSeeWhatsChanged(wxCommandEvent&) { dialogs::openMakerPage(constants::releaseHistoryUrl); }

// A ticked box disables this button, so a click gets here only with the box clear and there is no
// ignore mark to store.
void upgradeavailable_t::onVisitDownloadPage(wxCommandEvent&)
{
    dialogs::openMakerPage(constants::downloadPageUrl);
    EndDialog(1);
}
