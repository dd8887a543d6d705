/*
 * Lays out a wizard page with an explanation above a single button, handling no event itself. Init
 * clears the button pointer and Create builds the controls, so the pointer is null until Create
 * has run.
 */
#include "dialogs/authorizeaccountpage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/button.h>

wxIMPLEMENT_DYNAMIC_CLASS(AuthorizeAccountPage, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(AuthorizeAccountPage, wxWizardPageSkippable)
wxEND_EVENT_TABLE()

AuthorizeAccountPage::AuthorizeAccountPage() { Init(); }

AuthorizeAccountPage::AuthorizeAccountPage(wxWizard* wizard)
{
    Init();
    Create(wizard);
}

bool AuthorizeAccountPage::Create(wxWizard* wizard)
{
    // The neighbours stay null here; the wizard links its pages with Chain once they all exist.
    wxWizardPageSimple::Create(wizard, nullptr, nullptr, wxNullBitmap);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
    return true;
}

void AuthorizeAccountPage::Init() { authorizeButton = nullptr; }

void AuthorizeAccountPage::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* text = new wxStaticText(
        this, wxID_STATIC,
        wxGetTranslation("Press the button below to launch your default browser to the Zuzedozav authorization "
                         "page. You'll be asked to log into your Zuzedozav account, then informed that Brindle is "
                         "trying to access your information. Click the Authorize button on the web page to allow it "
                         "access.\n\nYou can revoke its access, at any time, from the Zuzedozav web site."));
    // Breaks the lines at 400 pixels; unwrapped, each paragraph would be one long line and Fit
    // would make the page as wide.
    text->Wrap(400);
    top->Add(text, 0, wxALL, 5);
    authorizeButton = new wxButton(this, ID_AUTHORIZE,
                                   wxGetTranslation("Visit the Zuzedozav web site to &authorize Brindle..."));
    top->Add(authorizeButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}
