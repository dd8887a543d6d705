#include "dialogs/optionsdialog.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/treebook.h>

#include "dialogs/cfgdisabledwarnings.h"
#include "dialogs/cfglog.h"
#include "dialogs/cfgstartup.h"
#include "dialogs/cfgzuzedozav.h"

wxIMPLEMENT_DYNAMIC_CLASS(optionsdialog_t, wxDialog);

wxBEGIN_EVENT_TABLE(optionsdialog_t, wxDialog)
    EVT_BUTTON(wxID_OK, optionsdialog_t::onOk)
    EVT_BUTTON(wxID_CANCEL, optionsdialog_t::onCancel)
wxEND_EVENT_TABLE()

optionsdialog_t::optionsdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool optionsdialog_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void optionsdialog_t::Init()
{
    mBook = nullptr;
    mAutoSync = nullptr;
    mLogging = nullptr;
    mStartup = nullptr;
    mWarnings = nullptr;
}

void optionsdialog_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    mBook = new wxTreebook(this, ID_BOOK, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    top->Add(mBook, 1, wxEXPAND | wxALL, 5);

    const wxSize pageSize(100, 100);
    mAutoSync = new cfgzuzedozav_t(mBook, 10213, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mAutoSync, _("AutoSync"), false);
    mLogging = new cfglog_t(mBook, 10214, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mLogging, _("Logging"), false);
    mStartup = new cfgstartup_t(mBook, 10195, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mStartup, _("Startup"), false);
    mWarnings = new cfgdisabledwarnings_t(mBook, 10215, wxDefaultPosition, pageSize, wxBORDER_SIMPLE);
    mBook->AddPage(mWarnings, _("Disabled Warnings"), false);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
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

void optionsdialog_t::onOk(wxCommandEvent&) { EndDialog(1); }

void optionsdialog_t::onCancel(wxCommandEvent&) { EndDialog(0); }

wxBitmap optionsdialog_t::GetBitmapResource(const wxString&) { return wxNullBitmap; }

wxIcon optionsdialog_t::GetIconResource(const wxString&) { return wxNullIcon; }
