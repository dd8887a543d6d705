/*
 * Builds a wizard page that asks a yes-or-no question with two radio buttons and offers a button
 * for more information. The constructor taking a wizard creates the page at once, while the
 * default one leaves that to a later call of Create. The answer is held only by the radio buttons,
 * and neither is set at first, so code reading them must allow for no answer.
 */
#include "dialogs/confirmaccountpage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/button.h>
#include <wx/radiobut.h>

wxIMPLEMENT_DYNAMIC_CLASS(ConfirmAccountPage, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(ConfirmAccountPage, wxWizardPageSkippable)
wxEND_EVENT_TABLE()

ConfirmAccountPage::ConfirmAccountPage() { Init(); }

ConfirmAccountPage::ConfirmAccountPage(wxWizard* wizard)
{
    Init();
    Create(wizard);
}

bool ConfirmAccountPage::Create(wxWizard* wizard)
{
    // Both neighbours are null, so the page's place in the wizard's order has to be set
    // separately.
    wxWizardPageSimple::Create(wizard, nullptr, nullptr, wxNullBitmap);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
    return true;
}

void ConfirmAccountPage::Init()
{
    createAccountRadio = nullptr;
    haveAccountRadio = nullptr;
}

void ConfirmAccountPage::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* question = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Do you have a Zuzedozav account already?"));
    question->Wrap(400);
    top->Add(question, 0, wxALL, 5);
    top->Add(5, 5);

    auto* choices = new wxBoxSizer(wxVERTICAL);
    top->Add(choices, 0, wxLEFT | wxEXPAND, 20);
    // A radio group always holds a chosen button in some toolkits: a hidden
    // one holds the choice until the user makes one.
    auto* unanswered = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    // Created just before the two visible buttons and with wxRB_GROUP, this one shares their
    // group, and picking either of them clears it. It is not added to a sizer, so it takes no room
    // in the layout.
    unanswered->SetValue(true);
    unanswered->Hide();
    createAccountRadio =
        new wxRadioButton(this, ID_CREATE_ACCOUNT, wxGetTranslation("No, let me create one."));
    createAccountRadio->SetValue(false);
    choices->Add(createAccountRadio, 0, wxALL, 5);
    haveAccountRadio = new wxRadioButton(this, ID_HAVE_ACCOUNT,
                                         wxGetTranslation("Yes, I already have a Zuzedozav account."));
    haveAccountRadio->SetValue(false);
    choices->Add(haveAccountRadio, 0, wxALL, 5);
    top->Add(5, 25);

    auto* unsure = new wxStaticText(
        this, wxID_STATIC,
        wxGetTranslation("Not sure what Zuzedozav is all about? No problem! Just click the button below:"));
    unsure->Wrap(400);
    top->Add(unsure, 0, wxALL, 5);
    // This page's event table has no entry for the button; its click is a command event, which can
    // travel up to a parent window's handler.
    top->Add(new wxButton(this, ID_WHAT_IS,
                          wxGetTranslation("Visit the Zuzedozav web site to see &what it is...")),
             0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}
