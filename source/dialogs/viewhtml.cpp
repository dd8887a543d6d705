#include "dialogs/viewhtml.h"

#include "gui/prompt.h"

viewhtml_t::viewhtml_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style)
    : wxHtmlWindow(parent, id, pos, size, style) {}

wxHtmlOpeningStatus viewhtml_t::OnOpeningURL(wxHtmlURLType, wxString const&, wxString*) const {
    return wxHTML_BLOCK;
}

void viewhtml_t::OnLinkClicked(wxHtmlLinkInfo const& link) {
    wxString const url = link.GetHref();
    if (browsable(url)) gui::prompt().launch(url);
}
