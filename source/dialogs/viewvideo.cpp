#include "dialogs/viewvideo.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config.h"
#include "dialogs/viewhtml.h"
#include "globals.h"
#include "gui/prompt.h"
#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewvideo_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewvideo_t, wxPanel)
    EVT_BUTTON(viewvideo_t::ID_VIEW, viewvideo_t::onLaunchAssociatedProgramClick)
wxEND_EVENT_TABLE()

viewvideo_t::viewvideo_t() { Init(); }

viewvideo_t::viewvideo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewvideo_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewvideo_t::Init() {
    descriptionText = nullptr;
    urlText = nullptr;
    viewButton = nullptr;
}

void viewvideo_t::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 0);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Description:")), 0, wxALIGN_RIGHT | wxALL, 5);
    descriptionText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    grid->Add(descriptionText, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("URL:")), 0, wxALIGN_RIGHT | wxALL, 5);
    urlText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    grid->Add(urlText, 0, wxEXPAND | wxALL, 5);
    grid->AddGrowableCol(1, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    viewButton = new wxButton(this, ID_VIEW, _("&View"));
    viewButton->SetToolTip(_("Launch associated external program for this file type"));
    buttons->Add(viewButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    viewButton->SetFocus();
}

void viewvideo_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::video_t::data_t const&>(data);
    // Stored text: an "&" is shown, never taken for a mnemonic.
    descriptionText->setText(gui::wx(d.description));
    urlText->setText(gui::wx(d.url));
    mUrl = d.url;
}

void viewvideo_t::onLaunchAssociatedProgramClick(wxCommandEvent&) {
    if (!cfg || !cfg->warnLaunchBrowserForVideo()) return;
    wxString const url = gui::wx(mUrl);
    // Only web addresses reach the browser: a stored "file:" or other
    // scheme is never handed to the desktop.
    if (viewhtml_t::browsable(url) && gui::prompt().launch(url)) return;
    gui::prompt().ask(nullptr, _("Error"), _("Attempted to launch browser, but couldn't!"), wxOK | wxCENTRE, 0);
}
