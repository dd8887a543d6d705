/*
 * Shows a fixed welcome text as a wizard page that takes no input.
 */
#include "dialogs/intropage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(IntroPage, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(IntroPage, wxWizardPageSkippable)
wxEND_EVENT_TABLE()

IntroPage::IntroPage() { Init(); }

IntroPage::IntroPage(wxWizard* wizard)
{
    Init();
    Create(wizard);
}

bool IntroPage::Create(wxWizard* wizard)
{
    // The page starts with no previous or next page; whoever builds the wizard has to link it.
    wxWizardPageSimple::Create(wizard, nullptr, nullptr, wxNullBitmap);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
    return true;
}

void IntroPage::Init() {}

void IntroPage::CreateControls()
{
    auto* text = new wxStaticText(
        this, wxID_STATIC,
        wxGetTranslation("Welcome to Brindle! This wizard will guide you through the authorization process that will "
                         "allow Brindle to download your Zuzedozav data to your computer.\n\nClick Next to get "
                         "started."));
    // Breaks the text at 400 pixels; otherwise it would break only at its own newlines.
    text->Wrap(400);
}
