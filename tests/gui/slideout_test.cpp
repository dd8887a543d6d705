// The slide-out panel on a real frame: positions at every step against the
// formula, with the timer's ticks delivered by the test (its own ticks go to
// a sink), the mouse placed with the pointer, and the buttons' presses.
#include "gui/slideout.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/frame.h>

#include "guisupport.h"
#include "pixels.h"
#include "screenshot.h"
#include "testsupport.h"

namespace {

using testsupport::pump;

struct world_t {
    // Each test's frame stands elsewhere on the shared display, so that the
    // pointer one test places is over no other test's panel.
    world_t(int visible, wxPoint where, int childWidth = 40, bool button = false)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "slideout", where, wxSize(400, 400));
        // A second child keeps the frame from stretching the panel over its client area.
        new wxWindow(frame, wxID_ANY, wxPoint(200, 0), wxSize(200, 400));
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { pressed.push_back(e.GetId()); });
        panel = new gui::slideout_t(frame, wxID_ANY, visible);
        panel->timer().SetOwner(&sink);
        if (button) {
            picture = panel->addBitmapButton(4711, guitest::solid(childWidth, 30, *wxRED));
        } else {
            auto* child = new wxWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(childWidth, 120));
            child->SetBackgroundColour(*wxGREEN);
            panel->add(child);
        }
        frame->Show();
        pump();
        mouse(wxPoint(390, 390));
        panel->Fit();
        pump();
        // Real ticks land in the sink; the test gives the panel its own.
        panel->timer().SetOwner(&sink);
    }
    ~world_t()
    {
        // The panel and its timer go before the sink its ticks land in.
        frame->Destroy();
        pump();
        if (disturbedOut)
            *disturbedOut = disturbed;
    }
    void tick()
    {
        _checkPointer();
        wxTimerEvent event(panel->timer());
        panel->GetEventHandler()->ProcessEvent(event);
        _checkPointer();
    }
    // The pointer over the frame's client point `at`.
    void mouse(wxPoint at)
    {
        frame->WarpPointer(at.x, at.y);
        placed = frame->ClientToScreen(at);
        testsupport::pumpUntil([&] { return wxGetMousePosition() == placed; }, std::chrono::seconds(2));
        _checkPointer();
    }
    // The pointer is the shared display's: another test may move it.
    void _checkPointer()
    {
        if (wxGetMousePosition() != placed)
            disturbed = true;
    }
    // x of step k while sliding, by the panel's formula.
    int x(int k) const
    {
        const int w = panel->GetSize().x, v = panel->visibleWidth();
        return (v - w) + k * (std::abs(w - v) / 5);
    }

    wxFrame* frame;
    gui::slideout_t* panel;
    wxBitmapButton* picture = nullptr;
    wxEvtHandler sink;
    std::vector<int> pressed;
    wxPoint placed;
    bool disturbed = false;
    bool* disturbedOut = nullptr;  // told at the end
};

// Runs `body` (given where to say that the pointer was moved under it) again,
// up to three times, while another test moved the pointer during a run that
// failed; the last run's failures are the test's.
template <class Body>
void _withTheirPointerAside(Body body)
{
    for (int attempt = 1;; ++attempt) {
        ::testing::TestPartResultArray failures;
        bool disturbed = false;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            body(&disturbed);
        }
        if (failures.size() == 0)
            return;
        if (disturbed && attempt < 3)
            continue;
        for (int i = 0; i < failures.size(); ++i) {
            const ::testing::TestPartResult& f = failures.GetTestPartResult(i);
            ADD_FAILURE_AT(f.file_name() ? f.file_name() : "", f.line_number()) << f.message();
        }
        return;
    }
}

class GuiSlideOut : public testsupport::gui_test {};

TEST_F(GuiSlideOut, SlidesOutAndBackInStepByStep)
{
    _withTheirPointerAside([](bool* disturbed) {
        world_t w(8, wxPoint(0, 0));
        w.disturbedOut = disturbed;
        w.mouse(wxPoint(390, 390));
        ASSERT_EQ(w.panel->GetSize().x, 40);
        EXPECT_EQ(w.panel->GetPosition(), wxPoint(-32, 8)) << "slid in, the top at y = v";
        EXPECT_EQ(w.panel->step(), 0);
        EXPECT_FALSE(w.panel->timer().IsRunning());
        guitest::screenshot(w.frame, "slideout-in");

        // The mouse comes in: one step at once, then a tick a step.
        testsupport::sendMouse(w.panel, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
        EXPECT_EQ(w.panel->direction(), 1);
        EXPECT_TRUE(w.panel->timer().IsRunning());
        EXPECT_EQ(w.panel->timer().GetInterval(), 75);
        std::vector<int> xs{w.panel->GetPosition().x};
        for (int k = 2; k <= 6; ++k) {
            w.tick();
            xs.push_back(w.panel->GetPosition().x);
            EXPECT_EQ(w.panel->GetPosition().y, 8);
            if (k == 3)
                guitest::screenshot(w.frame, "slideout-sliding");
        }
        EXPECT_EQ(xs, (std::vector<int>{-26, -20, -14, -8, -2, 0}));
        EXPECT_EQ(w.panel->step(), 5);
        EXPECT_EQ(w.panel->direction(), 0);
        EXPECT_EQ(w.panel->timer().GetInterval(), 1000) << "out: a look every second";
        guitest::screenshot(w.frame, "slideout-out");

        // Entering again while out starts nothing; the mouse still over it keeps it out.
        testsupport::sendMouse(w.panel, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
        EXPECT_EQ(w.panel->direction(), 0);
        w.mouse(wxPoint(10, 20));
        w.tick();
        EXPECT_EQ(w.panel->direction(), 0);
        EXPECT_EQ(w.panel->GetPosition().x, 0);

        // The mouse gone: back in, step 4 at once.
        w.mouse(wxPoint(390, 390));
        w.tick();
        EXPECT_EQ(w.panel->direction(), -1);
        xs = {w.panel->GetPosition().x};
        // A request to slide out while sliding in is ignored.
        w.panel->slideout(true);
        EXPECT_EQ(w.panel->direction(), -1);
        for (int k = 0; k < 5; ++k) {
            w.tick();
            xs.push_back(w.panel->GetPosition().x);
        }
        EXPECT_EQ(xs, (std::vector<int>{-8, -14, -20, -26, -32, -32}));
        EXPECT_EQ(w.panel->step(), 0);
        EXPECT_EQ(w.panel->direction(), 0);
        EXPECT_FALSE(w.panel->timer().IsRunning()) << "slid in, the timer stops";

        // Ticks at rest, slid in, do nothing.
        w.tick();
        EXPECT_EQ(w.panel->GetPosition(), wxPoint(-32, 8));
    });
}

TEST_F(GuiSlideOut, AButtonPressReversesAndAResizeWaits)
{
    world_t w(8, wxPoint(420, 0), 40, true);
    w.mouse(wxPoint(390, 390));
    EXPECT_FALSE(w.picture->AcceptsFocus());
    EXPECT_FALSE(w.panel->AcceptsFocus());
    EXPECT_EQ(w.panel->GetPosition().x, w.x(0));

    // Entering over a button counts as entering the panel.
    testsupport::sendMouse(w.picture, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    EXPECT_EQ(w.panel->direction(), 1);
    w.tick();
    EXPECT_EQ(w.panel->step(), 2);
    EXPECT_EQ(w.panel->GetPosition().x, w.x(2));
    w.panel->slidein();
    EXPECT_EQ(w.panel->direction(), 1) << "slidein while sliding out is ignored";

    // A resize while sliding moves nothing; the next step uses the new width.
    const wxPoint before = w.panel->GetPosition();
    w.panel->SetSize(w.panel->GetSize().x + 20, w.panel->GetSize().y);
    pump();
    EXPECT_EQ(w.panel->GetPosition(), before);
    w.tick();
    EXPECT_EQ(w.panel->step(), 3);
    EXPECT_EQ(w.panel->GetPosition().x, w.x(3));

    // The press is queued by the button, reverses the slide and reaches the frame.
    testsupport::sendMouse(w.picture, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    EXPECT_TRUE(w.pressed.empty()) << "queued, not sent";
    pump();
    EXPECT_EQ(w.pressed, std::vector<int>{4711});
    EXPECT_EQ(w.panel->direction(), -1);
    EXPECT_EQ(w.panel->step(), 2);
    EXPECT_EQ(w.panel->GetPosition().x, w.x(2));
    guitest::screenshot(w.frame, "slideout-button-pressed");
    for (int k = 0; k < 3; ++k)
        w.tick();
    EXPECT_EQ(w.panel->step(), 0);
    EXPECT_EQ(w.panel->GetPosition().x, w.x(0));
    EXPECT_FALSE(w.panel->timer().IsRunning());

    // At rest a resize keeps the panel on its in position for the new width.
    w.panel->SetSize(70, w.panel->GetSize().y);
    pump();
    EXPECT_EQ(w.panel->GetPosition(), wxPoint(8 - 70, 8));
}

TEST_F(GuiSlideOut, AVisibleWidthOfZeroStaysFullyShown)
{
    world_t w(0, wxPoint(840, 0), 36);
    EXPECT_EQ(w.panel->visibleWidth(), 36) << "the fitted width";
    EXPECT_EQ(w.panel->direction(), 1) << "the first Fit slides out";
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w.panel->GetPosition(), wxPoint(0, 36));
        w.tick();
    }
    EXPECT_EQ(w.panel->step(), 5);
    EXPECT_EQ(w.panel->direction(), 0);
    EXPECT_EQ(w.panel->GetPosition(), wxPoint(0, 36));
    guitest::screenshot(w.frame, "slideout-zero-width");

    // Gone while its timer runs: nothing ticks into a destroyed panel.
    w.panel->timer().SetOwner(w.panel);
    w.panel->slidein();
    w.panel->Destroy();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    testsupport::pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, std::chrono::seconds(1));
}

}  // namespace
