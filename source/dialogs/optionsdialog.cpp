/*
 * Builds the options dialog and passes the settings through its four pages. CreateControls makes
 * the book and the pages, and fill and fetch hand the same settings object to each page in turn.
 * Both use the page pointers unchecked, so the controls must exist before either is called. The
 * button handlers only end the modal loop; moving values back is left to the caller.
 */
#include "dialogs/optionsdialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/treebook.h>

#include "dialogs/cfgdisabledwarnings.h"
#include "dialogs/cfglog.h"
#include "dialogs/cfgstartup.h"
#include "dialogs/cfgzuzedozav.h"

wxIMPLEMENT_DYNAMIC_CLASS(optionsdialog_t, wxDialog);

wxBEGIN_EVENT_TABLE(optionsdialog_t, appdialog_t)
    EVT_BUTTON(wxID_OK, optionsdialog_t::onOk)
    EVT_BUTTON(wxID_CANCEL, optionsdialog_t::onCancel)
wxEND_EVENT_TABLE()

void optionsdialog_t::CreateControls(wxBoxSizer* top)
{
    // The book comes first because it is the parent of the pages; as child windows they are
    // destroyed with it, so the page pointers own nothing.
    mBook = new wxTreebook(this, ID_BOOK, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    top->Add(mBook, 1, wxEXPAND | wxALL, 5);

    const wxSize pageSize(100, 100);
    mAutoSync =
        new cfgzuzedozav_t(mBook, cfgzuzedozav_t::ID_PANEL, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mAutoSync, _("AutoSync"), false);
    mLogging = new cfglog_t(mBook, cfglog_t::ID_PANEL, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mLogging, _("Logging"), false);
    mStartup = new cfgstartup_t(mBook, cfgstartup_t::ID_PANEL, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mStartup, _("Startup"), false);
    mWarnings = new cfgdisabledwarnings_t(mBook, cfgdisabledwarnings_t::ID_PANEL, wxDefaultPosition, pageSize,
                                          wxBORDER_SIMPLE);
    mBook->AddPage(mWarnings, _("Disabled Warnings"), false);
    // Made smaller than their content, the pages scroll.
    for (wxWindow* page : {static_cast<wxWindow*>(mAutoSync), static_cast<wxWindow*>(mLogging),
                           static_cast<wxWindow*>(mStartup), static_cast<wxWindow*>(mWarnings)})
        _mayShrink(page);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Realize lays the buttons out in the platform's order, so it has to follow the last
    // AddButton.
    buttons->Realize();

    mBook->SetFocus();
}

void optionsdialog_t::fill(const config_t& settings)
{
    mStartup->fill(settings);
    mAutoSync->fill(settings);
    mLogging->fill(settings);
    mWarnings->fill(settings);
}

void optionsdialog_t::fetch(config_t& settings)
{
    mStartup->fetch(settings);
    mLogging->fetch(settings);
    mAutoSync->fetch(settings);
    mWarnings->fetch(settings);
}

// Ending the dialog here gives ShowModal the result 1 in place of the wxID_OK that wxDialog's own
// handling would return.
void optionsdialog_t::onOk(wxCommandEvent&) { EndDialog(1); }

void optionsdialog_t::onCancel(wxCommandEvent&) { EndDialog(0); }
