// A small panel that shows one picture and reacts to the mouse: passive (it
// hands every mouse event to its parent), clickable (a left press queues a
// button-click command with the panel's id to the parent) or toggle (the
// same, showing an on or an off picture). Separate pictures show while the
// mouse is over it. The owner decides what a click means and sets the state.
// GUI thread only.
#pragma once

#include <boost/optional.hpp>
#include <wx/bitmap.h>
#include <wx/panel.h>

namespace gui {

class activeicon_t : public wxPanel {
public:
    enum mode_t : int { passive = 0, clickable = 1, toggle = 2 };

    // An empty `toggle` makes a clickable icon; a value, a toggle icon in
    // that state. `bmp2` is the on picture (the off one when not valid).
    activeicon_t(wxWindow* parent, int id, boost::optional<bool> toggle, const wxBitmap& bmp, const wxBitmap& bmp2,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    // A passive icon.
    activeicon_t(wxWindow* parent, int id, const wxBitmap& bmp, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    ~activeicon_t() override;

    // Toggle mode only: flips the state and repaints.
    void toggleState();
    void state(bool value);
    void setMouseOverBitmaps(const wxBitmap& bmp);
    void setMouseOverBitmaps(const wxBitmap& off, const wxBitmap& on);
    // Passive mode only: shows `bmp` from now on, hovered or not.
    void setBitmap(const wxBitmap& bmp);

    mode_t mode() const { return _mode; }
    bool on() const { return _on; }
    bool hover() const { return _hover; }
    // The picture the next paint draws.
    const wxBitmap& shown() const;

private:
    void onPaint(wxPaintEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onMouseEvents(wxMouseEvent& event);
    void onContextMenu(wxContextMenuEvent& event);

    mode_t _mode;
    bool _on = false;
    bool _hover = false;
    wxBitmap _bitmapOff;
    wxBitmap _bitmapOn;
    wxBitmap _hoverOff;
    wxBitmap _hoverOn;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
