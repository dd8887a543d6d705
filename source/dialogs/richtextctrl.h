// richtextctrl_t: the note and bookmark editors' rich-text control.
// The toolkit's layout asks the window's display for its resolution for
// every paragraph, a round trip to the X server each time (most of the
// seconds a long note took to open or to lay out again on a resize). This
// control asks once per layout and measures with a context on the same
// surface that needs no such question, its dimensions scaled so that every
// length comes out as the toolkit's own layout gives it.
// GUI thread only.
#pragma once

#include <wx/richtext/richtextctrl.h>

class richtextctrl_t : public wxRichTextCtrl {
public:
    using wxRichTextCtrl::wxRichTextCtrl;

protected:
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context, const wxRect& rect,
                        const wxRect& parentRect, int flags) override;
};
