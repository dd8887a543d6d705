#include "dialogs/viewhtml.h"

#include <algorithm>

#include "gui/prompt.h"

viewhtml_t::viewhtml_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style)
    : wxHtmlWindow(parent, id, pos, size, style) {
    // What the viewer may make it, and what it scrolls in: a longer page
    // asks for more through hiddenHeight, not through its best size, so
    // that the page scrolls here rather than the viewer's whole content.
    SetMinSize(size);
}

int viewhtml_t::hiddenHeight(int width) {
    wxHtmlContainerCell* const cell = GetInternalRepresentation();
    if (!cell) return 0;
    wxSize const least = GetMinSize();
    wxSize const border = GetWindowBorderSize();
    cell->Layout(std::max(std::max(width, least.x) - border.x, 1));
    int const page = cell->GetHeight() + border.y;
    // Back to the layout at the window's own width.
    CreateLayout();
    return std::max(0, page - least.y);
}

wxHtmlOpeningStatus viewhtml_t::OnOpeningURL(wxHtmlURLType, wxString const&, wxString*) const {
    return wxHTML_BLOCK;
}

void viewhtml_t::OnLinkClicked(wxHtmlLinkInfo const& link) {
    wxString const url = link.GetHref();
    if (browsable(url)) gui::prompt().launch(url);
}
