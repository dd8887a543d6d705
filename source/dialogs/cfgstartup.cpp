/*
 * Shows the stored offline option as one checkbox and writes the box's state back. Create makes
 * the box, and fill and fetch use it without a null check, so both must come later. Until fill
 * runs the box is unticked whatever the settings say, and a fetch before it would store that.
 */
#include "dialogs/cfgstartup.h"

#include <wx/checkbox.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config.h"

wxIMPLEMENT_DYNAMIC_CLASS(cfgstartup_t, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(cfgstartup_t, wxScrolledWindow)
wxEND_EVENT_TABLE()

cfgstartup_t::cfgstartup_t(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool cfgstartup_t::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // A page scrolls when the user makes the options dialog smaller than it.
    wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, "panel");
    // A scrolled window has no scroll steps until a rate is set; these are ten pixels each way.
    SetScrollRate(10, 10);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void cfgstartup_t::Init() { mOffline = nullptr; }

void cfgstartup_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* text = new wxStaticText(
        this, wxID_STATIC, _("When Brindle is set to offline mode, it will not initiate any Internet connection."));
    // Wrapped before the page is fitted, so that this long sentence does not dictate the page's
    // width.
    text->Wrap(450);
    top->Add(text, 0, wxALL, 5);
    mOffline = new wxCheckBox(this, ID_OFFLINE, _("Start in O&ffline Mode"), wxDefaultPosition, wxDefaultSize, 0);
    mOffline->SetValue(false);
    top->Add(mOffline, 0, wxALL, 5);
}

void cfgstartup_t::fill(const config_t& settings) { mOffline->SetValue(settings.startOffline()); }

void cfgstartup_t::fetch(config_t& settings) { settings.startOffline(mOffline->GetValue()); }
