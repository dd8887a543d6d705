#include "gui/focusbox.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#include "signals.h"

namespace gui {

namespace {

// Inverts on the window through a client context prepared for scrolling.
class windowsurface_t : public focusbox_t::surface_t {
public:
    void invert(wxWindow* window, const std::vector<wxPoint>& points) override
    {
        if (points.empty()) return;
        wxClientDC dc(window);
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window)) scrolled->DoPrepareDC(dc);
        dc.SetLogicalFunction(wxINVERT);
        dc.SetPen(*wxWHITE_PEN);
        for (const wxPoint& p : points)
            dc.DrawPoint(p);
    }
};

bool _before(const wxPoint& a, const wxPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

}  // namespace

bool focusbox_t::surface_t::hasFocus(wxWindow* window) { return wxWindow::FindFocus() == window; }

std::shared_ptr<focusbox_t::surface_t> focusbox_t::windowSurface() { return std::make_shared<windowsurface_t>(); }

focusbox_t::focusbox_t(std::shared_ptr<surface_t> surface) : _surface(surface ? std::move(surface) : windowSurface()) {}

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
    // Inverting a point twice restores it: only the odd ones are left.
    std::sort(all.begin(), all.end(), _before);
    std::vector<wxPoint> odd;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j] == all[i])
            ++j;
        if ((j - i) % 2)
            odd.push_back(all[i]);
        i = j;
    }
    return odd;
}

void focusbox_t::_draw(draw_t::type_t type)
{
    if (type != draw_t::hide && _fullWidth) _rect.width = _window->GetClientSize().GetWidth();
    switch (type) {
    case draw_t::show:
        // Shown dots are hidden first (show is only asked while none are).
        _surface->invert(_window, _shown);
        _shown = _dots();
        _surface->invert(_window, _shown);
        _drawn = true;
        break;
    case draw_t::hide:
        _surface->invert(_window, _shown);
        _shown.clear();
        _drawn = false;
        break;
    case draw_t::step: {
        // The pattern of the next phase: inverting each dot and the pixel
        // one further on moves it there. At the wrap from phase 2 to 0 a
        // side whose length is not a multiple of 3 would be left with a dot
        // beyond the pattern and without its first, so the points inverted
        // are those where the two patterns differ: what is shown is always
        // what a hide removes.
        const int now = _phase;
        _phase = (now + 1) % 3;
        std::vector<wxPoint> next = _dots();
        _phase = now;
        std::vector<wxPoint> changed;
        std::set_symmetric_difference(_shown.begin(), _shown.end(), next.begin(), next.end(),
                                      std::back_inserter(changed), _before);
        _surface->invert(_window, changed);
        _shown = std::move(next);
        break;
    }
    }
}

}  // namespace gui
