// The focus box through a recording surface: the dots of each side against a
// python3 model, the march on each tick4, the pause stack, and the focus rule;
// then on a real window, by its pixels: each dot inverts what lies under it,
// and stopping the box restores every pixel.
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "gui/focusbox.h"
#include "guisupport.h"
#include "pixels.h"
#include "screenshot.h"
#include "signals.h"

namespace {

using point_set = std::set<std::pair<int, int>>;

// Keeps the inverted points as a screen would: inverting one twice restores it.
class recording_t : public gui::focusbox_t::surface_t {
public:
    void invert(wxWindow*, const std::vector<wxPoint>& points) override
    {
        for (const wxPoint& p : points)
            if (!shown.erase({p.x, p.y}))
                shown.insert({p.x, p.y});
        ++calls;
    }
    bool hasFocus(wxWindow*) override { return focused; }

    point_set shown;
    int calls = 0;
    bool focused = true;
};

// The model of the dots: one in every 3 pixels from each corner, clockwise,
// shifted by the phase, a point reached twice (sides of a rectangle one pixel
// high or wide) inverted back; reads "left top width height phase" lines.
const char* const model = R"(
import sys
def side(f, t, phase):
    horizontal = f[1] == t[1]
    a, b = (f[0], t[0]) if horizontal else (f[1], t[1])
    d = 1 if a < b else -1
    n = abs(b - a) // 3
    out = []
    for i in range(n):
        s = d * (phase + 3 * i)
        out.append((f[0] + s, f[1]) if horizontal else (f[0], f[1] + s))
    return out
for line in sys.stdin:
    l, t, w, h, phase = map(int, line.split())
    r, b = l + w - 1, t + h - 1
    dots = set()
    for f, to in (((l, t), (r, t)), ((r, t), (r, b)), ((r, b), (l, b)), ((l, b), (l, t))):
        dots ^= set(side(f, to, phase))
    print(len(dots), ' '.join('%d %d' % p for p in sorted(dots)))
)";

class GuiFocusBox : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        // Away from the corner and the centre, where the windows of the gui
        // tests that share the display open: the pixel tests read the screen.
        frame = new wxFrame(nullptr, wxID_ANY, "focus", wxPoint(860, 660), wxSize(400, 300));
        pane = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        testsupport::pump();
    }

    wxFrame* frame = nullptr;
    wxPanel* pane = nullptr;
    std::shared_ptr<recording_t> surface = std::make_shared<recording_t>();
};

TEST_F(GuiFocusBox, DotsOfRandomRectanglesMatchTheModelAtEveryPhase)
{
    std::mt19937 random(27);
    std::vector<wxRect> rects{wxRect(10, 20, 31, 10)};
    for (int i = 0; i < 30; ++i)
        rects.emplace_back(random() % 50, random() % 50, 1 + random() % 60, 1 + random() % 40);
    std::string input;
    for (const wxRect& r : rects)
        for (int phase = 0; phase < 3; ++phase)
            input += std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                     std::to_string(r.height) + " " + std::to_string(phase) + "\n";
    const auto result = testsupport::run_python(model, {}, input);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::istringstream expected(result.out);

    for (const wxRect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.width << "x" << r.height);
        gui::focusbox_t box(surface);
        box.start(pane, r, false);
        for (int phase = 0; phase < 3; ++phase) {
            EXPECT_EQ(box.phase(), phase);
            std::size_t n = 0;
            expected >> n;
            point_set want;
            for (std::size_t i = 0; i < n; ++i) {
                int x = 0, y = 0;
                expected >> x >> y;
                want.insert({x, y});
            }
            EXPECT_EQ(surface->shown, want);
            tick4();
        }
        EXPECT_EQ(box.phase(), 0);
        box.stop();
        EXPECT_TRUE(surface->shown.empty());
    }
}

TEST_F(GuiFocusBox, TheKnownRectangleAndOneTickClockwise)
{
    gui::focusbox_t box(surface);
    box.start(pane, wxRect(10, 20, 31, 10), false);
    // Top: x = 10, 13, ... 37 on y = 20; right: y = 20, 23, 26 on x = 40.
    for (int x = 10; x <= 37; x += 3)
        EXPECT_TRUE(surface->shown.count({x, 20})) << x;
    for (int y : {20, 23, 26})
        EXPECT_TRUE(surface->shown.count({40, y})) << y;
    tick4();
    EXPECT_TRUE(surface->shown.count({11, 20}));  // top: to the right
    EXPECT_TRUE(surface->shown.count({40, 21}));  // right: down
    EXPECT_TRUE(surface->shown.count({39, 29}));  // bottom: to the left
    EXPECT_TRUE(surface->shown.count({10, 28}));  // left: up
}

TEST_F(GuiFocusBox, PausesNestAndOnlyTheOutermostUnpauseShowsIt)
{
    gui::focusbox_t box(surface);
    box.unpause();  // nothing open: nothing happens
    EXPECT_EQ(surface->calls, 0);
    box.start(pane, wxRect(5, 5, 40, 20), false);
    const point_set running = surface->shown;
    ASSERT_FALSE(running.empty());
    box.pause();
    box.pause();
    EXPECT_TRUE(surface->shown.empty());
    EXPECT_FALSE(box.animating());
    tick4();  // not connected while paused
    EXPECT_EQ(box.phase(), 0);
    box.unpause();
    EXPECT_TRUE(surface->shown.empty());
    box.unpause();
    EXPECT_EQ(surface->shown, running);
    EXPECT_TRUE(box.animating());
    EXPECT_EQ(box.pauses(), 0u);
}

TEST_F(GuiFocusBox, NothingShowsWhileTheWindowLacksTheFocus)
{
    surface->focused = false;
    gui::focusbox_t box(surface);
    box.start(pane, wxRect(5, 5, 40, 20), false);
    EXPECT_TRUE(surface->shown.empty());
    EXPECT_FALSE(box.drawn());
    tick4();
    EXPECT_TRUE(surface->shown.empty());
    surface->focused = true;
    box.unpause();  // the owner got the focus
    EXPECT_FALSE(surface->shown.empty());
}

TEST_F(GuiFocusBox, FullWidthFollowsTheClientWidthAndDestructionLeavesNoConnection)
{
    const std::size_t before = tick4.num_slots();
    int calls = 0;
    {
        gui::focusbox_t box(surface);
        box.start(pane, wxRect(0, 10, 5, 12), true);
        EXPECT_EQ(box.rect().width, pane->GetClientSize().GetWidth());
        EXPECT_EQ(tick4.num_slots(), before + 1);
        calls = surface->calls;
    }
    EXPECT_EQ(tick4.num_slots(), before);
    EXPECT_EQ(surface->calls, calls) << "the destructor draws nothing on a window that may be going";
}

// The real window surface, with the focus given (the shared test display's
// focus is not the test's to hold).
class focusedwindow_t : public gui::focusbox_t::surface_t {
public:
    void invert(wxWindow* window, const std::vector<wxPoint>& points) override { real->invert(window, points); }
    bool hasFocus(wxWindow*) override { return true; }

    std::shared_ptr<gui::focusbox_t::surface_t> real = gui::focusbox_t::windowSurface();
};

TEST_F(GuiFocusBox, EachDotInvertsThePixelUnderItAndStoppingRestoresThemAll)
{
    // Stripes of colour under the box, so that a dot over any of them shows.
    static const wxColour stripes[] = {wxColour(200, 40, 40), wxColour(30, 160, 60), wxColour(20, 40, 220),
                                wxColour(250, 250, 250), wxColour(0, 0, 0)};
    int paints = 0;
    pane->Bind(wxEVT_PAINT, [p = pane, &paints](wxPaintEvent&) {
        ++paints;
        wxPaintDC dc(p);
        const wxSize size = p->GetClientSize();
        for (int x = 0; x < size.GetWidth(); x += 7) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(stripes[(x / 7) % 5]));
            dc.DrawRectangle(x, 0, 7, size.GetHeight());
        }
    });
    pane->Refresh();
    testsupport::pump();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    const wxRect area(0, 0, 80, 50);
    // Sides of 32 and 11 pixels: no multiple of 3, so the wrap from phase 2
    // to 0 is one that must leave no stray dot.
    const wxRect box(9, 17, 33, 12);

    // A repaint of the stripes between two steps (an exposure the display
    // sends late, or another test's window passing over this one) wipes the
    // dots that the next step inverts back; such a round is run again. The
    // stripes are left to settle first.
    const auto settle = [&] {
        for (int i = 0, seen = -1; i < 40 && seen != paints; ++i) {
            seen = paints;
            testsupport::pump();
            wxMilliSleep(25);
            testsupport::pump();
        }
    };
    struct round_t {
        wxImage before, shown, after;
        std::vector<wxImage> steps;
        std::vector<point_set> expected;  // the model's dots, shown and after each step
    };
    round_t round;
    for (int attempt = 0; attempt < 3; ++attempt) {
        frame->Raise();
        settle();
        const int painted = paints;
        round = round_t();
        round.before = guitest::grab(pane, area);
        recording_t model;  // the dots the pattern should leave, from the recording surface
        gui::focusbox_t expected(std::shared_ptr<recording_t>(&model, [](recording_t*) {}));
        expected.start(pane, box, false);
        gui::focusbox_t real(std::make_shared<focusedwindow_t>());
        real.start(pane, box, false);
        round.shown = guitest::grab(pane, area);
        round.expected.push_back(model.shown);
        for (int tick = 1; tick <= 4; ++tick) {
            tick4();
            round.steps.push_back(guitest::grab(pane, area));
            round.expected.push_back(model.shown);
        }
        real.stop();
        expected.stop();
        settle();
        // Read once the display has drawn the last restoring strokes.
        round.after = guitest::grab(pane, area);
        if (paints == painted)
            break;
    }
    const wxImage& before = round.before;
    ASSERT_TRUE(before.IsOk());
    ASSERT_NE(guitest::at(before, 9, 17), guitest::at(before, 16, 17)) << "the stripes were painted";

    // The pixels that differ from `before`, each checked to be its inverse.
    const auto inverted = [&](const wxImage& now, const char* state) {
        point_set changed;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const wxColour was = guitest::at(before, x, y), is = guitest::at(now, x, y);
                if (was == is)
                    continue;
                changed.insert({x, y});
                EXPECT_EQ(is, wxColour(255 - was.Red(), 255 - was.Green(), 255 - was.Blue()))
                    << state << " at " << x << "," << y;
            }
        return changed;
    };
    guitest::saveImage(round.shown, "focusbox-shown");
    EXPECT_EQ(inverted(round.shown, "shown"), round.expected[0]);
    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        const wxImage& now = round.steps[std::size_t(tick - 1)];
        if (tick == 1)
            guitest::saveImage(now, "focusbox-stepped");
        EXPECT_EQ(inverted(now, "stepped"), round.expected[std::size_t(tick)]);
    }
    guitest::saveImage(round.after, "focusbox-stopped");
    EXPECT_TRUE(inverted(round.after, "stopped").empty()) << "every pixel under the dots is back";
}

}  // namespace
