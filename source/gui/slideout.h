// gui::slideout_t: a narrow vertical panel of picture buttons at the left
// edge of its parent. At rest it is slid in, a strip `visibleWidth` wide
// showing; when the mouse enters it slides out in five steps of 75 ms. Fully
// out, it looks every second whether the mouse has left and then slides back
// in; a press on one of its buttons sends it back in at once (the press goes
// on to the parent, which acts on the button's id). Its buttons never take
// the focus. The panel's top stands at y = visibleWidth in every position.
// GUI thread only.
#pragma once

#include <vector>

#include <wx/timer.h>
#include <wx/window.h>

class wxBitmap;
class wxBitmapButton;

namespace gui {

class slideout_t : public wxWindow {
public:
    // At rest, slid in. A `visibleWidth` of 0 becomes the panel's width at
    // the first Fit, which leaves it fully shown.
    slideout_t(wxWindow* parent, int id, int visibleWidth);
    // Stops the timer.
    ~slideout_t() override;

    // Appends `child`, already a child window of the panel, to its column.
    void add(wxWindow* child);
    // A focus-less picture button added with add().
    wxBitmapButton* addBitmapButton(int id, const wxBitmap& bitmap);

    // Fits the column; with a visible width of 0 takes the fitted width as
    // the visible one and slides out.
    void Fit() override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Starts a slide from rest; ignored while a slide is under way.
    void slideout(bool out);
    void slidein() { slideout(false); }
    // Places the panel for the current step (a step further while sliding);
    // a width below 0 is the panel's own.
    void _reposition(int width);

    int step() const { return _step; }
    int direction() const { return _direction; }
    int visibleWidth() const { return _visible; }
    // 75 ms while sliding, 1000 ms while fully out, stopped slid in.
    wxTimer& timer() { return _timer; }

private:
    void onSize(wxSizeEvent& event);
    void onMouseEnter(wxMouseEvent& event);
    void onButtonPress(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);

    int _step = 0;       // 0 slid in to 5 fully out
    int _direction = 0;  // +1 out, -1 in, 0 at rest
    int _visible;
    std::vector<wxWindow*> _windows;  // the column, in order (children, not owned)
    wxTimer _timer;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
