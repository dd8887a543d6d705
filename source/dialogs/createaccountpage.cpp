/*
 * Builds a wizard page from an explanatory text and one button, set below each other by a vertical
 * sizer. The wizard constructor runs Init and Create; after the default constructor, Create has
 * still to be called. The event table is empty, so a click on the button is left to a handler
 * further up.
 */
#include "dialogs/createaccountpage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/button.h>

wxIMPLEMENT_DYNAMIC_CLASS(CreateAccountPage, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(CreateAccountPage, wxWizardPageSkippable)
wxEND_EVENT_TABLE()

CreateAccountPage::CreateAccountPage() { Init(); }

CreateAccountPage::CreateAccountPage(wxWizard* wizard)
{
    Init();
    Create(wizard);
}

bool CreateAccountPage::Create(wxWizard* wizard)
{
    // Both neighbours are passed as null, so this call links the page to no other.
    wxWizardPageSimple::Create(wizard, nullptr, nullptr, wxNullBitmap);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
    return true;
}

void CreateAccountPage::Init() {}

void CreateAccountPage::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* text = new wxStaticText(
        this, wxID_STATIC,
        wxGetTranslation("Press the button below to launch your default browser to the Zuzedozav account-creation "
                         "page. After you create an account, click the Next button to continue."));
    text->Wrap(400);
    top->Add(text, 0, wxALL, 5);
    top->Add(new wxButton(this, ID_CREATE,
                          wxGetTranslation("Visit the Zuzedozav web site to create an &account...")),
             0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}
