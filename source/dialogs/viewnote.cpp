#include "dialogs/viewnote.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/notehtml.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewhtml.h"
#include "gui/message.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/parts.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewnote_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewnote_t, wxPanel)
wxEND_EVENT_TABLE()

namespace viewnote {

void postEdit(wxWindow* panel) {
    wxCommandEvent edit(wxEVT_COMMAND_BUTTON_CLICKED, viewframe_t::ID_EDIT);
    gui::postMessage(panel, edit);
}

}  // namespace viewnote

viewnote_t::viewnote_t() { Init(); }

viewnote_t::viewnote_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos,
                       wxSize const& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool viewnote_t::Create(wxWindow* parent, wxWindowID id, wxString const&, wxPoint const& pos, wxSize const& size,
                        long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    return true;
}

void viewnote_t::Init() { bodyHtml = nullptr; }

void viewnote_t::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    bodyHtml = new viewhtml_t(this, ID_BODY, wxDefaultPosition, wxSize(400, 150),
                              wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN | wxHSCROLL | wxVSCROLL);
    bodyHtml->SetToolTip(
        _("Note: this is only a viewer. To edit,\nclick the edit button in the upper-right,\n"
          "or double-click this window."));
    sizer->Add(bodyHtml, 1, wxEXPAND | wxALL, 5);
    bodyHtml->Connect(ID_BODY, wxEVT_LEFT_DCLICK, wxMouseEventHandler(viewnote_t::onDoubleClick), nullptr,
                      this);
    bodyHtml->SetFocus();
}

wxSize viewnote_t::wantedSize() {
    wxSize const best = GetBestSize();
    int const border = 2 * GetSizer()->GetItem(bodyHtml)->GetBorder();
    return best + wxSize(0, bodyHtml->hiddenHeight(best.x - border));
}

std::string viewnote_t::page(bool rich, std::string const& text) {
    if (rich) return simplifyHtml(text);
    std::string const escaped = toHtmlViewable(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out;
}

void viewnote_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::parts::note_t::data_t const&>(data);
    bodyHtml->SetPage(gui::wx(page(d.rich, d.text.string())));
}

void viewnote_t::onDoubleClick(wxMouseEvent&) {
    // Not skipped: the window's own double click (selecting a word) stays out.
    viewnote::postEdit(this);
}
