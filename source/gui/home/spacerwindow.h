// gui::spacerwindow_t: a plain window filled with one colour, never focused;
// the bar between the summary pane and the content list. GUI thread only.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

namespace gui {

class spacerwindow_t : public wxWindow {
public:
    spacerwindow_t(wxWindow* parent, const wxColour& colour, int width, int height);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    const wxColour& fill() const { return colour; }

    void onPaint(wxPaintEvent& event);

private:
    wxColour colour;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
