// Paints one window's background: a plain colour and over it, optionally, a
// picture stretched to the window, enlarged by a whole factor, or tiled. It
// sits on the window's stack of event handlers to see its size changes, and
// rescales the picture on a worker two seconds after the last of them; the
// owner calls `draw` from its paint handler. Not a window. GUI thread only.
#pragma once

#include <optional>

#include <wx/colour.h>
#include <wx/timer.h>

#include "gui/sizedimage.h"
#include "velmora/tracker.h"

class wxDC;
class wxIdleEvent;
class wxSizeEvent;
class wxWindow;

namespace gui {

namespace drawtype {
enum type_t : int {
    stretch = 0,   // scaled to the client size, centred
    integral = 1,  // scaled by a whole factor of at least 1, centred
    tile = 2,      // not scaled, tiled from the visible area's top-left corner
};
}  // namespace drawtype

class background_t : public wxTimer {
public:
    // The delay after the last size change before the picture is rescaled.
    static constexpr int resizeDelayMs = 2000;

    background_t(wxWindow* target, bool enableOnFirstIdle);
    ~background_t() override;
    background_t(const background_t&) = delete;
    background_t& operator=(const background_t&) = delete;

    void enable(bool on);
    void disable() { enable(false); }
    bool enabled() const { return _enabled; }

    void setBackground(const wxColour& colour);
    void setBackground();
    void setBackground(const wxBitmap& picture, drawtype::type_t type);
    void setBackground(const wxImage& picture, drawtype::type_t type);

    void draw(wxDC& dc);
    void Notify() override;

    // The picture and its latest scaled size (for the owner and tests).
    const sizedimage_t& image() const { return _image; }
    const wxColour& colour() const { return _colour; }

private:
    void onResize(wxSizeEvent& event);
    void _onResizeDone(wxCommandEvent& event);
    void _enableOnIdle(wxIdleEvent& event);
    void _startResizeDelay();
    void _sizeBackground();
    void _repaint();

    wxWindow* _target;
    sizedimage_t _image;
    drawtype::type_t _drawType = drawtype::stretch;
    bool _enabled = false;
    wxColour _colour;
    // Watched by the resize workers; destroyed under the image record's lock.
    std::optional<tracker::beacon_t> _alive{std::in_place};

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
