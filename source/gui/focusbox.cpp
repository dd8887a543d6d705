#include "gui/focusbox.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#include "signals.h"

namespace gui {

namespace {

// Draws on the window through a client context prepared for scrolling.
class windowsurface_t : public focusbox_t::surface_t {
public:
    void dots(wxWindow* window, const std::vector<wxPoint>& points, bool on) override
    {
        if (points.empty()) return;
        wxClientDC dc(window);
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window)) scrolled->DoPrepareDC(dc);
        const wxColour back = window->GetBackgroundColour();
        const wxColour contrast(255 - back.Red(), 255 - back.Green(), 255 - back.Blue());
        dc.SetPen(wxPen(on ? contrast : back, 1));
        for (const wxPoint& p : points)
            dc.DrawPoint(p);
    }
};

}  // namespace

bool focusbox_t::surface_t::hasFocus(wxWindow* window) { return wxWindow::FindFocus() == window; }

focusbox_t::focusbox_t(std::shared_ptr<surface_t> surface)
    : _surface(surface ? std::move(surface) : std::make_shared<windowsurface_t>())
{
}

focusbox_t::~focusbox_t()
{
    // The window may be going away: draw nothing on it any more.
    _window = nullptr;
    _scrolled = nullptr;
    stop();
}

void focusbox_t::start(wxWindow* window, const wxRect& rect, bool fullWidth) { reset(window, rect, fullWidth, true); }

void focusbox_t::reset(wxWindow* window, const wxRect& rect, bool fullWidth, bool restart)
{
    const bool wasDrawn = _drawn;
    if (wasDrawn) stop();
    _window = window;
    _scrolled = dynamic_cast<wxScrolledWindow*>(window);
    _rect = rect;
    _fullWidth = fullWidth;
    if (wasDrawn || restart) start();
}

void focusbox_t::start()
{
    stop();
    subStart();
    if (!_window || !_surface->hasFocus(_window)) pause();
}

void focusbox_t::stop()
{
    _pauses.clear();
    subStop();
}

void focusbox_t::pause()
{
    _pauses.push_back(_connection.connected() ? 1 : 0);
    subStop();
}

void focusbox_t::unpause()
{
    if (_pauses.empty()) return;
    if (_pauses.back() == 1) subStart();
    _pauses.pop_back();
}

void focusbox_t::subStart()
{
    draw(false);
    _connection.disconnect();
    _connection = tick4.connect([this] { Notify(); });
}

void focusbox_t::subStop()
{
    erase();
    _connection.disconnect();
}

void focusbox_t::draw(bool hide)
{
    if (!_window || (hide && !_drawn)) return;
    _draw(hide ? draw_t::hide : draw_t::show);
}

void focusbox_t::Notify()
{
    if (!_window) return;
    if (_drawn) _draw(draw_t::step);
    _phase = (_phase + 1) % 3;
}

std::vector<wxPoint> focusbox_t::side(const wxPoint& from, const wxPoint& to, int offset) const
{
    const bool horizontal = from.y == to.y;
    const int a = horizontal ? from.x : from.y;
    const int b = horizontal ? to.x : to.y;
    const int direction = a < b ? 1 : -1;
    const int n = std::abs(b - a) / 3;
    std::vector<wxPoint> dots;
    dots.reserve(n);
    const int first = direction * (_phase + offset);
    for (int i = 0; i < n; ++i) {
        const int along = first + direction * 3 * i;
        dots.push_back(horizontal ? wxPoint(from.x + along, from.y) : wxPoint(from.x, from.y + along));
    }
    return dots;
}

std::vector<wxPoint> focusbox_t::_dots() const
{
    const wxPoint tl = _rect.GetTopLeft(), tr = _rect.GetTopRight();
    const wxPoint br = _rect.GetBottomRight(), bl = _rect.GetBottomLeft();
    std::vector<wxPoint> all;
    for (const auto& [from, to] : {std::pair{tl, tr}, std::pair{tr, br}, std::pair{br, bl}, std::pair{bl, tl}}) {
        const std::vector<wxPoint> one = side(from, to, 0);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

void focusbox_t::_draw(draw_t::type_t type)
{
    if (type != draw_t::hide && _fullWidth) _rect.width = _window->GetClientSize().GetWidth();
    switch (type) {
    case draw_t::show:
        _surface->dots(_window, _shown, false);
        _shown = _dots();
        _surface->dots(_window, _shown, true);
        _drawn = true;
        break;
    case draw_t::hide:
        _surface->dots(_window, _shown, false);
        _shown.clear();
        _drawn = false;
        break;
    case draw_t::step: {
        // The dots one pixel further on: the pattern of the next phase.
        // The pattern of the next phase: every dot one pixel further on. At
        // the wrap from phase 2 to 0 this is the same pattern (period 3), so
        // no stray dot is left behind.
        _surface->dots(_window, _shown, false);
        const int now = _phase;
        _phase = (now + 1) % 3;
        _shown = _dots();
        _phase = now;
        _surface->dots(_window, _shown, true);
        break;
    }
    }
}

}  // namespace gui
