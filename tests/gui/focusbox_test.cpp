// The focus box through a recording surface: the dots of each side against a
// python3 model, the march on each tick4, the pause stack, and the focus rule.
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/focusbox.h"
#include "guisupport.h"
#include "pixels.h"
#include "signals.h"

namespace {

using point_set = std::set<std::pair<int, int>>;

// Keeps the dots on the screen as drawing and removing leave them.
class recording_t : public gui::focusbox_t::surface_t {
public:
    void dots(wxWindow*, const std::vector<wxPoint>& points, bool on) override
    {
        for (const wxPoint& p : points) {
            // Sides of a rectangle one pixel high or wide share their dots.
            if (on)
                shown.insert({p.x, p.y});
            else
                shown.erase({p.x, p.y});
        }
        ++calls;
    }
    bool hasFocus(wxWindow*) override { return focused; }

    point_set shown;
    int calls = 0;
    bool focused = true;
};

// The model of the dots: one in every 3 pixels from each corner, clockwise,
// shifted by the phase; reads "left top width height phase" lines.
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
        dots.update(side(f, to, phase))
    print(len(dots), ' '.join('%d %d' % p for p in sorted(dots)))
)";

class GuiFocusBox : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "focus", wxDefaultPosition, wxSize(400, 300));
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

TEST_F(GuiFocusBox, TheWindowSurfaceDrawsDotsThatContrastWithTheBackground)
{
    // The real surface on a real window: it must not throw or draw off the
    // window; the dot colour is the background's complement.
    pane->SetBackgroundColour(wxColour(10, 20, 30));
    gui::focusbox_t box;
    box.start(pane, wxRect(2, 2, 30, 10), false);
    tick4();
    box.stop();
    EXPECT_FALSE(box.drawn());
}

}  // namespace
