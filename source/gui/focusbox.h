// Marching dots round a part of a window: one dot in every 3 pixels, moving
// clockwise one pixel on each tick4 (four times a second). The owner starts
// it round a rectangle, pauses it while it repaints or lacks the focus, and
// stops it. It is not a window; each dot inverts the pixel under it (XOR),
// so inverting it again restores whatever the window showed there. A point
// that two sides share (a rectangle one pixel high or wide) is inverted
// twice, so it shows nothing. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <wx/gdicmn.h>

class wxDC;
class wxScrolledWindow;
class wxWindow;

namespace gui {

class focusbox_t {
public:
    struct draw_t {
        enum type_t : int { show = 0, hide = 1, step = 2 };
    };

    // What the box does to its window; tests replace it to record the dots.
    class surface_t {
    public:
        virtual ~surface_t() = default;
        // Inverts the pixel at each point (each point once), in the window's
        // logical coordinates (scrolled windows: content coordinates).
        virtual void invert(wxWindow* window, const std::vector<wxPoint>& points) = 0;
        // Whether `window` has the keyboard focus.
        virtual bool hasFocus(wxWindow* window);
    };

    // The surface a box has by default: inverting on the window itself.
    static std::shared_ptr<surface_t> windowSurface();

    explicit focusbox_t(std::shared_ptr<surface_t> surface = {});
    virtual ~focusbox_t();
    focusbox_t(const focusbox_t&) = delete;
    focusbox_t& operator=(const focusbox_t&) = delete;

    void start(wxWindow* window, const wxRect& rect, bool fullWidth);
    void reset(wxWindow* window, const wxRect& rect, bool fullWidth, bool restart);
    void start();
    void stop();
    void pause();
    void unpause();

    void draw(bool hide);
    void erase() { draw(true); }
    // The animation step, connected to tick4 while running.
    virtual void Notify();

    // One side's dots from `from` towards `to` at the current phase.
    std::vector<wxPoint> side(const wxPoint& from, const wxPoint& to, int offset) const;

    int phase() const { return _phase; }
    bool drawn() const { return _drawn; }
    bool animating() const { return _connection.connected(); }
    std::size_t pauses() const { return _pauses.size(); }
    const wxRect& rect() const { return _rect; }

private:
    void subStart();
    void subStop();
    void _draw(draw_t::type_t type);
    // The points the pattern at the current phase inverts: those its sides
    // reach an odd number of times.
    std::vector<wxPoint> _dots() const;

    std::shared_ptr<surface_t> _surface;
    wxWindow* _window = nullptr;
    wxScrolledWindow* _scrolled = nullptr;
    wxRect _rect;
    int _phase = 0;
    bool _drawn = false;
    bool _fullWidth = false;
    boost::signals2::connection _connection;
    std::vector<int> _pauses;  // per open pause: 1 when it stopped a running box
    std::vector<wxPoint> _shown;  // the points inverted on the screen now, sorted
};

}  // namespace gui
