// Paints one window's background: a plain colour and over it, optionally, a
// picture stretched to the window, enlarged by a whole factor, or tiled. It
// sits on the window's stack of event handlers to see its size changes, and
// rescales the picture on a worker two seconds after the last of them; the
// owner calls `draw` from its paint handler. The window is repainted only
// when what `draw` paints changes: a rescaling to the size already held, or
// one whose result a paint of the whole window has shown, repaints nothing.
// Not a window. GUI thread only.
#pragma once

#include <chrono>
#include <cstdint>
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
    // The longest the first draw of a new picture waits for its scaling.
    static constexpr int firstDrawWaitMs = 200;
    // For this long after a picture is set, as a window is placed and sized
    // when it first shows, a size change rescales it at once: no drag is
    // under way, and a rescaling two seconds later repaints a settled screen.
    static constexpr int freshPictureMs = 1000;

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
    // A picture that `load` decodes on a worker, beside the GUI thread's
    // work: stretched, it is scaled there too, to the window's size then.
    void setBackground(sizedimage_t::loader_t load, drawtype::type_t type);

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
    bool _scaled() const;

    wxWindow* _target;
    sizedimage_t _image;
    drawtype::type_t _drawType = drawtype::stretch;
    bool _enabled = false;
    wxColour _colour;
    bool _awaitScaling = false;  // a picture set and not drawn yet
    std::chrono::steady_clock::time_point _pictureSet;
    // The picture that the last paint of the whole window showed.
    std::uint64_t _shownSerial = 0;
    // Watched by the resize workers; destroyed under the image record's lock.
    std::optional<tracker::beacon_t> _alive{std::in_place};

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
