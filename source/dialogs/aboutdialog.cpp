/*
 * Builds the About box in two steps: Init clears the control pointers, then Create makes the
 * window, has CreateControls fill it, fits it and centres it. The constructor with arguments runs
 * both steps. After the default constructor the label and link accessors return null until Create
 * has run. A click on the link comes back through the event table to onLink.
 */
#include "dialogs/aboutdialog.h"

#include <wx/button.h>
#include <wx/fontenum.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "constants.h"
#include "dialogs/makerpage.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "zuzedozav/type.h"

wxIMPLEMENT_DYNAMIC_CLASS(aboutdialog_t, wxDialog);

wxBEGIN_EVENT_TABLE(aboutdialog_t, wxDialog)
    EVT_HYPERLINK(aboutdialog_t::ID_LINK, aboutdialog_t::onLink)
wxEND_EVENT_TABLE()

namespace {

// The product name's face when the system has it, else the GUI's own.
wxString _nameFace()
{
    // An empty result makes CreateControls fall back to the GUI font's face name.
    static const wxString wanted("Ubuntu");
    return wxFontEnumerator::IsValidFacename(wanted) ? wanted : wxString();
}

}  // namespace

aboutdialog_t::aboutdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool aboutdialog_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                           long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // SetSizeHints also makes the fitted size the minimum, so it has to follow CreateControls;
    // centring comes last because it depends on the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void aboutdialog_t::Init()
{
    mVersion = nullptr;
    mName = nullptr;
    mLink = nullptr;
}

void aboutdialog_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 0, wxEXPAND | wxALL, 5);
    // The product picture, 72 pixels high.
    const wxBitmap picture = pictures::typeIcon(zuzedozav::type::gui_brindle, zuzedozav::icontype::color);
    header->Add(new wxStaticBitmap(this, wxID_STATIC, picture), 0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    header->Add(column, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mName = new wxStaticText(this, wxID_STATIC, _("Brindle"));
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The name is three times the GUI font's size: a 10 point system font gives 30 points.
    mName->SetFont(wxFont(gui.GetPointSize() * 3, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                          _nameFace().empty() ? gui.GetFaceName() : _nameFace()));
    column->Add(mName, 0, wxALL, 5);
    column->Add(new wxStaticText(this, wxID_STATIC, _("by Velmora Software, Inc")), 0, wxALL, 5);
    // The dots are a placeholder, replaced at the end of this method before the dialog can be
    // shown.
    mVersion = new wxStaticText(this, wxID_STATIC, "...");
    column->Add(mVersion, 0, wxALL, 5);

    top->Add(new wxStaticText(this, wxID_STATIC, _("A cross-platform Zuzedozav desktop client")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The address shown and opened is the build's own; a catalogue cannot
    // send the click elsewhere.
    const wxString page = gui::wx(constants::productPageUrl);
    mLink = new wxHyperlinkCtrl(this, ID_LINK, page, page, wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
    top->Add(mLink, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    // AddButton only notes the button by its id; Realize places it in the platform's order, so it
    // must come after the last AddButton.
    buttons->Realize();

    mVersion->SetLabel(_("Version ") + gui::wx(constants::version));
}

void aboutdialog_t::onLink(wxHyperlinkEvent&)
{
    // Handled here, not skipped: the control's own handling would launch
    // the browser a second time.
    dialogs::openMakerPage(constants::productPageUrl);
}
