// viewhtml_t: the HTML window of the note and bookmark viewers. Note bodies
// come from the service (outside input), so the window loads nothing at
// all: no picture, no frame, no file, whatever the address. A link click
// never navigates the window: an http or https link goes to the browser
// through the prompt seam (gui/prompt.h); any other link does nothing.
// GUI thread only.
#pragma once

#include <wx/html/htmlwin.h>

class viewhtml_t : public wxHtmlWindow {
public:
    viewhtml_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, wxString const& url, wxString* redirect) const override;
    void OnLinkClicked(wxHtmlLinkInfo const& link) override;

    // How much taller than its minimum size the window would have to be to
    // show its whole page at `width` (at least its minimum width): 0 when
    // the page fits.
    int hiddenHeight(int width);

    // http:// or https:// (either case), the only links handed to the
    // browser. Inline: the video viewer asks it without the HTML library.
    static bool browsable(wxString const& url) {
        wxString const lower = url.Lower();
        return lower.StartsWith("http://") || lower.StartsWith("https://");
    }
};
