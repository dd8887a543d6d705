/*
 * Shows a bookmark's address above its description in an HTML window. Create() builds both
 * controls, _fill() loads them, and wantedSize() then works out from the loaded page how tall the
 * panel would like to be. A double click in the description is handled by the panel, not by the
 * HTML window.
 */
#include "dialogs/viewbookmark.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/notehtml.h"
#include "dialogs/viewhtml.h"
#include "dialogs/viewnote.h"
#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/notes.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewbookmark_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewbookmark_t, wxPanel)
wxEND_EVENT_TABLE()

viewbookmark_t::viewbookmark_t() { Init(); }

viewbookmark_t::viewbookmark_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size,
                               long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewbookmark_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void viewbookmark_t::Init() {
    urlText = nullptr;
    bodyHtml = nullptr;
}

void viewbookmark_t::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 0);
    row->Add(new wxStaticText(this, wxID_STATIC, _("URL:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    urlText = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
    row->Add(urlText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bodyHtml = new viewhtml_t(this, ID_BODY, wxDefaultPosition, wxSize(200, 150),
                              wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN | wxHSCROLL | wxVSCROLL);
    sizer->Add(bodyHtml, 1, wxEXPAND | wxALL, 5);
    // Mouse events do not travel up to the parent, so an entry in the panel's event table would
    // miss this one. The last argument makes the panel the object the handler runs on.
    bodyHtml->Connect(ID_BODY, wxEVT_LEFT_DCLICK, wxMouseEventHandler(viewbookmark_t::onLeftDoubleClick),
                      nullptr, this);
}

wxSize viewbookmark_t::wantedSize() {
    wxSize const best = GetBestSize();
    // Takes the border from the sizer item, so it follows any change in CreateControls(). With a
    // border of 5 and a best width of 400, the page is measured at 390. GetItem() does not search
    // nested sizers: the HTML window must stay directly in the top one.
    int const border = 2 * GetSizer()->GetItem(bodyHtml)->GetBorder();
    return best + wxSize(0, bodyHtml->hiddenHeight(best.x - border));
}

void viewbookmark_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::bookmark_t::data_t const&>(data);
    // Stored text: an "&" in the URL is shown, never taken for a mnemonic.
    urlText->setText(gui::wx(d.url));
    bodyHtml->SetPage(gui::wx(simplifyHtml(d.text.string())));
}

// Without Skip() the event ends here, and the HTML window's own event table does not get the
// double click.
void viewbookmark_t::onLeftDoubleClick(wxMouseEvent&) { viewnote::postEdit(this); }
