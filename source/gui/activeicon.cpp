/*
 * Draws one of four bitmaps chosen by the hover and on flags, and sorts mouse input into repaints,
 * button clicks and events passed up. Enter and leave only flip the hover flag and stop here. A
 * left press on an icon that is not passive queues a click for the parent, and other mouse events
 * are moved to the parent's coordinates and forwarded. Changes to the state or pictures call
 * Refresh, and onPaint asks shown() for the bitmap.
 */
#include "gui/activeicon.h"

#include <wx/dcclient.h>

#include "gui/message.h"

namespace gui {

wxBEGIN_EVENT_TABLE(activeicon_t, wxPanel)
    EVT_PAINT(activeicon_t::onPaint)
    EVT_SET_FOCUS(activeicon_t::onSetFocus)
    EVT_MOUSE_EVENTS(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX1_DOWN(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX1_UP(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX1_DCLICK(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX2_DOWN(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX2_UP(activeicon_t::onMouseEvents)
    EVT_MOUSE_AUX2_DCLICK(activeicon_t::onMouseEvents)
    EVT_CONTEXT_MENU(activeicon_t::onContextMenu)
wxEND_EVENT_TABLE()

activeicon_t::activeicon_t(wxWindow* parent, int id, boost::optional<bool> toggle, const wxBitmap& bmp,
                           const wxBitmap& bmp2, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style),
      _mode(toggle ? activeicon_t::toggle : clickable),
      _on(toggle.value_or(false)),
      _bitmapOff(bmp),
      _bitmapOn(bmp2.IsOk() ? bmp2 : bmp),
      _hoverOff(bmp),
      // Without a valid second picture the hovered on-state shows the first,
      // not nothing.
      _hoverOn(bmp2.IsOk() ? bmp2 : bmp)
{
    SetBackgroundColour(*wxWHITE);
}

activeicon_t::activeicon_t(wxWindow* parent, int id, const wxBitmap& bmp, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style),
      _mode(passive),
      _bitmapOff(bmp),
      _bitmapOn(bmp),
      _hoverOff(bmp),
      _hoverOn(bmp)
{
    SetBackgroundColour(*wxWHITE);
}

activeicon_t::~activeicon_t() = default;

void activeicon_t::toggleState()
{
    if (_mode != toggle) return;
    _on = !_on;
    Refresh(true);
}

void activeicon_t::state(bool value)
{
    // Goes through toggleState, so outside toggle mode the state stays false whatever value is
    // passed, and setting the current value again repaints nothing.
    if (value != _on) toggleState();
}

void activeicon_t::setMouseOverBitmaps(const wxBitmap& bmp) { setMouseOverBitmaps(bmp, bmp); }

// The pictures are stored unchecked: an invalid one leaves the panel blank while hovered, as
// onPaint skips it.
void activeicon_t::setMouseOverBitmaps(const wxBitmap& off, const wxBitmap& on)
{
    _hoverOff = off;
    _hoverOn = on;
    Refresh(true);
}

void activeicon_t::setBitmap(const wxBitmap& bmp)
{
    if (_mode != passive) return;
    _bitmapOff = _bitmapOn = _hoverOff = _hoverOn = bmp;
    Refresh(true);
}

const wxBitmap& activeicon_t::shown() const
{
    if (_hover) return _on ? _hoverOn : _hoverOff;
    return _on ? _bitmapOn : _bitmapOff;
}

void activeicon_t::onPaint(wxPaintEvent&)
{
    // The toolkit wants a wxPaintDC made in every paint handler, so it comes before the check for
    // a valid bitmap.
    wxPaintDC dc(this);
    const wxBitmap& bmp = shown();
    if (bmp.IsOk()) dc.DrawBitmap(bmp, 0, 0, false);
}

void activeicon_t::onSetFocus(wxFocusEvent&)
{
    wxWindow* parent = GetParent();
    if (!parent) return;
    // A plain SetFocus on a panel may pass the focus on to a child, possibly this icon again, so
    // the panel itself is asked to take it.
    if (auto* panel = dynamic_cast<wxPanel*>(parent))
        panel->SetFocusIgnoringChildren();
    else
        parent->SetFocus();
}

void activeicon_t::onMouseEvents(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        _hover = true;
        Refresh(true);
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW) {
        _hover = false;
        Refresh(true);
        return;
    }
    if (_mode != passive && (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)) {
        if (type == wxEVT_LEFT_DCLICK) return;  // one click per double click: its first press
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
        click.SetEventObject(this);
        postMessage(GetParent(), click);
        event.Skip();
        return;
    }
    // Hand the event to the parent, at the parent's coordinates.
    if (wxWindow* parent = GetParent()) {
        // With the icon at (30, 40) in the parent's client area, a press at (5, 6) is handed on as
        // (35, 46).
        const wxPoint at = parent->ScreenToClient(ClientToScreen(event.GetPosition()));
        event.SetPosition(at);
    }
    // Mouse events do not climb to parents by default; a level of 1 lets this one reach the parent
    // and go no further.
    event.ResumePropagation(1);
    event.Skip();
}

void activeicon_t::onContextMenu(wxContextMenuEvent& event)
{
    // A context menu event would climb through all parents; this limits it to the direct one. Its
    // position is in screen coordinates, so it needs no conversion.
    event.ResumePropagation(1);
    event.Skip();
}

}  // namespace gui
