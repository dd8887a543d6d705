#include "gui/titlebar.h"

#include <list>
#include <utility>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

namespace gui {

namespace {

// `corner` everywhere, and a rounded rectangle of the full size in `fill`.
wxBitmap roundedCorners(int width, int height, const wxColour& fill, const wxColour& corner, double radius,
                        int depth)
{
    wxBitmap bitmap(width, height, depth);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(corner));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(0, 0, width, height, radius);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap topHalf(const wxBitmap& bitmap)
{
    return bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight() / 2));
}

wxBitmap bottomHalf(const wxBitmap& bitmap)
{
    const int h = bitmap.GetHeight();
    return bitmap.GetSubBitmap(wxRect(0, h - h / 2, bitmap.GetWidth(), h / 2));
}

// The bar's shape: white where the bar is, black in the cut-off corners. It
// is drawn at the screen's depth (the toolkit's drawing contexts do not draw
// on one-bit bitmaps everywhere) and only its black becomes transparent.
wxBitmap _doubleShape(int width, int height, double radius)
{
    return roundedCorners(width, 2 * height, *wxWHITE, *wxBLACK, radius, -1);
}

wxBitmap titleBarMask(int width, int height, double radius) { return topHalf(_doubleShape(width, height, radius)); }

wxBitmap tileSource(int width, int height, const wxBitmap& source)
{
    wxBitmap tiled(width, height, source.GetDepth());
    wxMemoryDC dc(tiled);
    wxMemoryDC from;
    from.SelectObjectAsSource(source);
    const int sw = source.GetWidth(), sh = source.GetHeight();
    for (int y = 0; y < height; y += sh)
        for (int x = 0; x < width; x += sw)
            dc.Blit(x, y, sw, sh, &from, 0, 0, wxCOPY, false);
    from.SelectObject(wxNullBitmap);
    dc.SelectObject(wxNullBitmap);
    return tiled;
}

// The colour bars made last, most recent first. Callers ask for a bar on
// every paint, and making a wide one costs several milliseconds (its bitmaps
// are fresh memory each time), while a window shows only a few sizes and
// colours at a time; a resized window asks for new widths, so the oldest
// bars go. The bitmaps share their pixels with what callers get; a caller
// that draws on its copy unshares it first (the toolkit's memory context
// does).
class barcache_t {
public:
    static barcache_t& instance()
    {
        static barcache_t cache;
        return cache;
    }

    wxBitmap get(int width, int height, const wxColour& colour, double radius, bool top)
    {
        const key_t key{width, height, colour.GetRGBA(), radius, top};
        for (auto it = _bars.begin(); it != _bars.end(); ++it)
            if (it->first == key) {
                _bars.splice(_bars.begin(), _bars, it);
                return it->second;
            }
        wxBitmap bar = detail::colourBar(width, height, colour, radius, top);
        _bars.emplace_front(key, bar);
        if (_bars.size() > capacity) _bars.pop_back();
        return bar;
    }

    void clear() { _bars.clear(); }

private:
    static constexpr std::size_t capacity = 64;

    struct key_t {
        int width, height;
        wxUint32 rgba;
        double radius;
        bool top;
        bool operator==(const key_t&) const = default;
    };

    std::list<std::pair<key_t, wxBitmap>> _bars;
};

}  // namespace

wxBitmap detail::colourBar(int width, int height, const wxColour& colour, double radius, bool top)
{
    // Half of a double-height rounded rectangle, masked by the same half of
    // the shape.
    if (width <= 0 || height <= 0) return wxBitmap();
    const wxBitmap whole = roundedCorners(width, 2 * height, colour, *wxWHITE, radius, -1);
    const wxBitmap shape = _doubleShape(width, height, radius);
    wxBitmap bar = top ? topHalf(whole) : bottomHalf(whole);
    bar.SetMask(new wxMask(top ? topHalf(shape) : bottomHalf(shape), *wxBLACK));
    return bar;
}

void detail::forgetColourBars() { barcache_t::instance().clear(); }

wxBitmap titleBarColor(int width, int height, const wxColour& colour, double radius)
{
    return barcache_t::instance().get(width, height, colour, radius, true);
}

wxBitmap bottomBarColor(int width, int height, const wxColour& colour, double radius)
{
    return barcache_t::instance().get(width, height, colour, radius, false);
}

wxBitmap titleBarBitmap(int width, int height, wxBitmap source, double radius)
{
    if (!source.IsOk()) return source;
    if (width <= 0 || height <= 0 || source.GetWidth() <= 0 || source.GetHeight() <= 0) return wxBitmap();
    wxBitmap result(width, height);
    {
        const wxBitmap tiled = tileSource(width, height, source);
        wxMemoryDC dc(result);
        wxMemoryDC from;
        from.SelectObjectAsSource(tiled);
        dc.Blit(0, 0, width, height, &from, 0, 0, wxCOPY, false);
        from.SelectObject(wxNullBitmap);
        dc.SelectObject(wxNullBitmap);
    }
    result.SetMask(new wxMask(titleBarMask(width, height, radius), *wxBLACK));
    return result;
}

}  // namespace gui
