// Title and bottom bars: their masks against Pillow's rounded rectangles, a
// white bar that stays visible, kept bars against bars drawn anew, and the
// tiled picture bar.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/titlebar.h"
#include "guisupport.h"
#include "pixels.h"

namespace {

const wxColour magenta(255, 0, 255);

// 1 where the bar shows over a magenta ground, row by row.
std::string _coverage(const wxBitmap& bar)
{
    const int w = bar.GetWidth(), h = bar.GetHeight();
    const wxImage shown = guitest::render(w, h, magenta, [&](wxMemoryDC& dc) { dc.DrawBitmap(bar, 0, 0, true); });
    std::string bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits += guitest::at(shown, x, y) == magenta ? '0' : '1';
    return bits;
}

// Pillow's mask of the same shape: the top (or bottom) half of a rounded
// rectangle twice as high.
std::string _reference(int w, int h, int radius, bool top)
{
    const auto r = testsupport::run_python(R"(
import sys
from PIL import Image, ImageDraw
w, h, r, top = (int(a) for a in sys.argv[1:5])
im = Image.new('L', (w, 2 * h), 0)
ImageDraw.Draw(im).rounded_rectangle((0, 0, w - 1, 2 * h - 1), radius=r, fill=255)
half = im.crop((0, 0, w, h) if top else (0, h, w, 2 * h))
sys.stdout.write(''.join('1' if p >= 128 else '0' for p in half.getdata()))
)",
                                           {std::to_string(w), std::to_string(h), std::to_string(radius),
                                            top ? "1" : "0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

int _differences(const std::string& a, const std::string& b)
{
    int n = std::abs(int(a.size()) - int(b.size()));
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

class GuiTitleBar : public testsupport::gui_test {};

TEST_F(GuiTitleBar, MasksMatchPillowsRoundedCorners)
{
    struct c_t {
        int w, h, radius;
        wxColour colour;
    };
    for (const c_t& c : {c_t{200, 30, 10, wxColour(30, 90, 200)}, c_t{120, 24, 6, wxColour(200, 40, 40)},
                         c_t{64, 40, 16, *wxWHITE}, c_t{50, 10, 0, wxColour(0, 128, 0)}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r" << c.radius);
        for (bool top : {true, false}) {
            const wxBitmap bar = top ? gui::titleBarColor(c.w, c.h, c.colour, c.radius)
                                     : gui::bottomBarColor(c.w, c.h, c.colour, c.radius);
            ASSERT_TRUE(bar.IsOk());
            EXPECT_EQ(bar.GetWidth(), c.w);
            EXPECT_EQ(bar.GetHeight(), c.h);
            const std::string got = _coverage(bar), want = _reference(c.w, c.h, c.radius, top);
            // Anti-aliased corner pixels may fall either way.
            EXPECT_LE(_differences(got, want), 3 * c.radius + 4);
            if (c.radius >= 4) {
                const int corner = top ? 0 : c.h - 1, edge = top ? c.h - 1 : 0;
                EXPECT_EQ(got[corner * c.w], '0');
                EXPECT_EQ(got[corner * c.w + c.w - 1], '0');
                EXPECT_EQ(got[edge * c.w], '1');
                EXPECT_EQ(got[edge * c.w + c.w - 1], '1');
            } else {
                EXPECT_EQ(got, std::string(c.w * c.h, '1'));
            }
            // Everywhere away from the corners the bar has its colour (a white
            // bar included: it is not masked out).
            const wxImage shown =
                guitest::render(c.w, c.h, magenta, [&](wxMemoryDC& dc) { dc.DrawBitmap(bar, 0, 0, true); });
            EXPECT_EQ(guitest::at(shown, c.w / 2, c.h / 2), c.colour);
            EXPECT_EQ(guitest::at(shown, c.w / 2, top ? 0 : c.h - 1), c.colour);
        }
    }
}

// Every pixel of what a bar leaves on a magenta ground.
std::string _shown(const wxBitmap& bar)
{
    const wxImage shown = guitest::render(bar.GetWidth(), bar.GetHeight(), magenta,
                                          [&](wxMemoryDC& dc) { dc.DrawBitmap(bar, 0, 0, true); });
    return std::string(reinterpret_cast<const char*>(shown.GetData()), std::size_t(shown.GetWidth()) * shown.GetHeight() * 3);
}

TEST_F(GuiTitleBar, AKeptBarPaintsAsOneDrawnAnew)
{
    struct c_t {
        int w, h;
        wxColour colour;
        double radius;
        bool top;
    };
    const std::vector<c_t> cases = {{300, 24, wxColour(70, 130, 180), 8, true}, {300, 24, wxColour(70, 130, 180), 8, false},
                                    {300, 24, wxColour(70, 130, 181), 8, true}, {300, 24, wxColour(70, 130, 180), 7.5, true},
                                    {301, 24, wxColour(70, 130, 180), 8, true}, {300, 25, wxColour(70, 130, 180), 8, true},
                                    {40, 12, *wxWHITE, 4, true}};
    gui::detail::forgetColourBars();
    auto ask = [](const c_t& c) {
        return c.top ? gui::titleBarColor(c.w, c.h, c.colour, c.radius) : gui::bottomBarColor(c.w, c.h, c.colour, c.radius);
    };
    // Twice over, so that the second round is served from the kept bars; no
    // case may be given another case's bar.
    for (int round = 0; round < 2; ++round)
        for (const c_t& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << " " << c.w << "x" << c.h << " "
                                            << c.colour.GetAsString() << " r" << c.radius << (c.top ? " top" : " bottom"));
            const wxBitmap kept = ask(c);
            ASSERT_EQ(kept.GetSize(), wxSize(c.w, c.h));
            EXPECT_EQ(_shown(kept), _shown(gui::detail::colourBar(c.w, c.h, c.colour, c.radius, c.top)));
        }

    // Drawing on a bar one was given leaves the kept one as it was.
    const c_t& first = cases[0];
    wxBitmap scribbled = ask(first);
    {
        wxMemoryDC dc(scribbled);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SelectObject(wxNullBitmap);
    }
    EXPECT_EQ(_shown(ask(first)), _shown(gui::detail::colourBar(first.w, first.h, first.colour, first.radius, true)));
}

TEST_F(GuiTitleBar, PictureBarTilesFromTheCornerAndKeepsItsMask)
{
    // Each source pixel its own colour, so every copy and cut is visible.
    wxImage source(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source.SetRGB(x, y, x * 15, y * 15, 100);
    const wxBitmap bar = gui::titleBarBitmap(40, 20, wxBitmap(source), 6);
    ASSERT_TRUE(bar.IsOk());
    ASSERT_EQ(bar.GetSize(), wxSize(40, 20));
    const wxImage shown = guitest::render(40, 20, magenta, [&](wxMemoryDC& dc) { dc.DrawBitmap(bar, 0, 0, true); });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const wxColour got = guitest::at(shown, x, y);
            if (got == magenta) {
                EXPECT_TRUE(y < 6 && (x < 6 || x >= 34)) << x << "," << y;  // only the rounded corners
                continue;
            }
            EXPECT_EQ(got, wxColour((x % 16) * 15, (y % 16) * 15, 100)) << x << "," << y;
        }
    EXPECT_EQ(guitest::at(shown, 0, 0), magenta);
    EXPECT_EQ(guitest::at(shown, 39, 0), magenta);

    EXPECT_FALSE(gui::titleBarBitmap(40, 20, wxBitmap(), 6).IsOk());
}

}  // namespace
