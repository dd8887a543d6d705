/*
 * Builds four bordered panels in one vertical sizer and leaves just the confirming one visible.
 * CreateControls makes them with the helpers _panel, _text and _throbber, measures the page with
 * one panel shown at a time, and sets the largest size found as the sizer's minimum. The panels,
 * the throbbers and two of the labels are public members, so code outside the page can switch
 * panels and change the status text.
 */
#include "dialogs/downloaddatapage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/animate.h>
#include <wx/button.h>
#include <wx/panel.h>

#include "globals.h"
#include "gui/wxstring.h"
#include "pictures/zipimages.h"
#include "utility/zipresource.h"

wxIMPLEMENT_DYNAMIC_CLASS(DownloadDataPage, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(DownloadDataPage, wxWizardPageSkippable)
wxEND_EVENT_TABLE()

DownloadDataPage::DownloadDataPage() { Init(); }

DownloadDataPage::DownloadDataPage(wxWizard* wizard)
{
    Init();
    Create(wizard);
}

bool DownloadDataPage::Create(wxWizard* wizard)
{
    wxWizardPageSimple::Create(wizard, nullptr, nullptr, wxNullBitmap);
    CreateControls();
    // Has to follow CreateControls, whose minimum size for the sizer decides how large the page
    // becomes.
    if (GetSizer())
        GetSizer()->Fit(this);
    return true;
}

void DownloadDataPage::Init()
{
    confirmingPanel = nullptr;
    confirmingThrobber = nullptr;
    succeededPanel = nullptr;
    downloadingLabel = nullptr;
    downloadThrobber = nullptr;
    statusLabel = nullptr;
    completePanel = nullptr;
    errorPanel = nullptr;
}

namespace {

const int cDefault = wxALL | wxALIGN_CENTER_HORIZONTAL;

// The text is translated first and wrapped afterwards, so the line breaks suit the translation and
// not the English words.
wxStaticText* _text(wxWindow* parent, const char* text, long style = 0)
{
    auto* label = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, style);
    label->Wrap(400);
    return label;
}

// The panel gets its own sizer at once; CreateControls adds to GetSizer() without testing it for
// null.
wxPanel* _panel(wxWindow* parent, int id)
{
    auto* panel = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel;
}

// Starts without an animation; CreateControls sets one at its end if the resource can be read.
wxAnimationCtrl* _throbber(wxWindow* parent, int id)
{
    return new wxAnimationCtrl(parent, id, wxNullAnimation, wxDefaultPosition, wxDefaultSize, wxAC_DEFAULT_STYLE);
}

}  // namespace

void DownloadDataPage::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // A growing spacer. Together with its twin at the end of the sizer it takes up height the
    // panels leave over, which keeps a panel of proportion 0 in the middle of the page.
    top->Add(5, 5, 1);

    confirmingPanel = _panel(this, ID_CONFIRMING);
    top->Add(confirmingPanel, 1, cDefault, 5);
    confirmingPanel->GetSizer()->Add(_text(confirmingPanel, "Confirming authorization..."), 0, cDefault, 5);
    confirmingThrobber = _throbber(confirmingPanel, ID_CONFIRMING_THROBBER);
    confirmingPanel->GetSizer()->Add(confirmingThrobber, 0, cDefault, 5);

    succeededPanel = _panel(this, ID_SUCCEEDED);
    top->Add(succeededPanel, 0, cDefault, 5);
    wxSizer* succeeded = succeededPanel->GetSizer();
    succeeded->Add(_text(succeededPanel,
                         "Authorization succeeded!\n\nBrindle will now download your data and theme files. This only "
                         "needs to be done once. When they've been downloaded, the Finish button will be activated, "
                         "and you can start using the program.",
                         wxALIGN_CENTRE),
                   0, cDefault, 5);
    succeeded->Add(5, 5);
    downloadingLabel = _text(succeededPanel, "Downloading records...", wxALIGN_CENTRE);
    succeeded->Add(downloadingLabel, 0, cDefault, 5);
    downloadThrobber = _throbber(succeededPanel, ID_DOWNLOAD_THROBBER);
    succeeded->Add(downloadThrobber, 0, cDefault, 5);
    statusLabel = _text(succeededPanel, "...");
    succeeded->Add(statusLabel, 0, cDefault, 5);
    // A sizer gives hidden windows no space, so a hidden panel leaves no gap between the others.
    succeededPanel->Hide();

    completePanel = _panel(this, ID_COMPLETE);
    top->Add(completePanel, 0, cDefault, 5);
    completePanel->GetSizer()->Add(
        _text(completePanel, "Downloading complete!\nHit the Finish button to start using Brindle.", wxALIGN_CENTRE), 0,
        cDefault, 5);
    completePanel->Hide();

    errorPanel = _panel(this, ID_ERROR);
    top->Add(errorPanel, 0, cDefault, 5);
    errorPanel->GetSizer()->Add(
        _text(errorPanel,
              "There was an error authorizing the program.\n\nYou can use the Back button to try again; if that fails, "
              "the button below will take you to a troubleshooting page on the Velmora Software site.\n\nAlternately, "
              "you can cancel the authorization process and try again later.",
              wxALIGN_CENTRE),
        0, wxALL | wxEXPAND, 5);
    errorPanel->GetSizer()->Add(
        new wxButton(errorPanel, ID_TROUBLESHOOT,
                     wxGetTranslation("See &troubleshooting tips at the Velmora Software web site...")),
        0, cDefault, 5);
    errorPanel->Hide();

    top->Add(5, 5, 1);

    // The page takes the size of its largest panel, not only of the one
    // shown at first: the wizard is sized once, from its pages.
    wxSize largest;
    // With one panel shown per round, CalcMin measures the page as it looks with that panel. IncTo
    // raises width and height separately: 420x100 followed by 300x250 gives 420x250, so either
    // panel fits.
    for (wxPanel* panel : {confirmingPanel, succeededPanel, completePanel, errorPanel}) {
        for (wxPanel* other : {confirmingPanel, succeededPanel, completePanel, errorPanel})
            other->Show(other == panel);
        largest.IncTo(top->CalcMin());
    }
    // The last round of the measuring leaves errorPanel visible, so the starting state is set up
    // again here.
    for (wxPanel* panel : {succeededPanel, completePanel, errorPanel})
        panel->Hide();
    confirmingPanel->Show();
    // Without this minimum the Fit in Create would shrink the page to the confirming panel, and a
    // larger panel shown later would be cut off.
    top->SetMinSize(largest);

    // An absent or unreadable animation leaves both controls blank; it is
    // tested, not silenced, so no assertion handler is touched.
    const wxAnimation throbber = iconres ? pictures::readAnimation(*iconres, gui::wx("throbber.gif")) : wxAnimation();
    if (throbber.IsOk()) {
        // Both controls start to play now, although downloadThrobber sits in a hidden panel;
        // whoever shows that panel needn't start it.
        for (wxAnimationCtrl* control : {confirmingThrobber, downloadThrobber}) {
            control->SetAnimation(throbber);
            control->Play();
        }
    }
}
