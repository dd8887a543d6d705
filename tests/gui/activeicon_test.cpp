// The active icon under real windows: the picture shown for each mode, hover
// and state, the click command it queues, and mouse events it hands on.
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/activeicon.h"
#include "guisupport.h"
#include "pixels.h"

namespace {

using testsupport::pump;
using testsupport::sendMouse;

// Four distinct colours, so one sampled pixel tells which picture is showing.
const wxColour offColour(200, 0, 0), onColour(0, 200, 0), hoverOffColour(0, 0, 200), hoverOnColour(200, 200, 0);

// The colour of what the icon would paint now.
wxColour _shown(const gui::activeicon_t& icon)
{
    // Gives wxNullColour when there is no valid picture. Otherwise the bitmap is drawn on white
    // and sampled at (2, 2), inside the 8 by 8 area, so white would mean that nothing was painted.
    const wxBitmap& bmp = icon.shown();
    if (!bmp.IsOk()) return wxNullColour;
    const wxImage drawn = guitest::render(8, 8, *wxWHITE, [&](wxMemoryDC& dc) { dc.DrawBitmap(bmp, 0, 0, false); });
    return guitest::at(drawn, 2, 2);
}

class GuiActiveIcon : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "icons");
        parent = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        // Stands in for the icons' owner: it notes the id of each button command that reaches the
        // panel and flips no toggle itself.
        parent->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
        frame->Show();
        pump();
    }

    wxFrame* frame = nullptr;
    wxPanel* parent = nullptr;
    std::vector<int> clicks;
};

TEST_F(GuiActiveIcon, ShowsThePictureForModeHoverAndState)
{
    const wxBitmap off = guitest::solid(8, 8, offColour), on = guitest::solid(8, 8, onColour);
    const wxBitmap hOff = guitest::solid(8, 8, hoverOffColour), hOn = guitest::solid(8, 8, hoverOnColour);

    // Passive: one picture everywhere; state does nothing.
    auto* passive = new gui::activeicon_t(parent, 11, off, wxPoint(0, 0), wxSize(8, 8));
    // Clickable: never on.
    auto* clickable = new gui::activeicon_t(parent, 12, boost::none, off, on, wxPoint(20, 0), wxSize(8, 8));
    // Toggle, starting on.
    auto* toggle = new gui::activeicon_t(parent, 13, true, off, on, wxPoint(40, 0), wxSize(8, 8));
    // The passive icon gets no hover pictures, so its row expects the same colour hovered or not.
    toggle->setMouseOverBitmaps(hOff, hOn);
    clickable->setMouseOverBitmaps(hOff, hOn);

    // One row: the state asked of the icon and the colours expected without and with the pointer
    // over it.
    struct c_t {
        gui::activeicon_t* icon;
        bool state;
        wxColour normal, hovered;
    };
    // The toggle's two rows run on the same icon, true and then false, which leaves it off for the
    // toggleState check after the loop.
    for (const c_t& c : {c_t{passive, true, offColour, offColour}, c_t{clickable, true, offColour, hoverOffColour},
                         c_t{toggle, true, onColour, hoverOnColour}, c_t{toggle, false, offColour, hoverOffColour}}) {
        SCOPED_TRACE(c.icon->GetId());
        c.icon->state(c.state);
        // Only a toggle can be on: the passive and clickable rows also pass true, yet must still
        // report off.
        EXPECT_EQ(c.icon->on(), c.icon->mode() == gui::activeicon_t::toggle && c.state);
        EXPECT_EQ(_shown(*c.icon), c.normal);
        sendMouse(c.icon, wxEVT_ENTER_WINDOW, wxPoint(1, 1));
        EXPECT_TRUE(c.icon->hover());
        EXPECT_EQ(_shown(*c.icon), c.hovered);
        // Leaving clears the hover, so the toggle's second row starts from its normal picture.
        sendMouse(c.icon, wxEVT_LEAVE_WINDOW, wxPoint(1, 1));
        EXPECT_EQ(_shown(*c.icon), c.normal);
    }
    // The owner flips a toggle; toggleState does nothing elsewhere.
    toggle->toggleState();
    EXPECT_TRUE(toggle->on());
    clickable->toggleState();
    EXPECT_FALSE(clickable->on());
}

TEST_F(GuiActiveIcon, AnInvalidSecondPictureFallsBackToTheFirstAlsoWhenHovered)
{
    const wxBitmap off = guitest::solid(8, 8, offColour);
    // Starts on, so the invalid second picture is the one asked for. No hover pictures are set
    // either, so both checks must end at the first picture.
    auto* toggle = new gui::activeicon_t(parent, 14, true, off, wxBitmap(), wxPoint(0, 0), wxSize(8, 8));
    EXPECT_EQ(_shown(*toggle), offColour);
    sendMouse(toggle, wxEVT_ENTER_WINDOW, wxPoint(1, 1));
    EXPECT_EQ(_shown(*toggle), offColour);
}

TEST_F(GuiActiveIcon, APressQueuesOneClickToTheParent)
{
    const wxBitmap off = guitest::solid(8, 8, offColour);
    // One bitmap serves for both states, as this test looks at events and not at pictures.
    auto* toggle = new gui::activeicon_t(parent, 21, false, off, off, wxPoint(0, 0), wxSize(8, 8));
    auto* passive = new gui::activeicon_t(parent, 22, off, wxPoint(20, 0), wxSize(8, 8));

    sendMouse(toggle, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    EXPECT_TRUE(clicks.empty());  // queued, not sent
    // Neither the release nor the double click may add a command, and a passive icon sends none,
    // so after pump the list holds a single 21.
    sendMouse(toggle, wxEVT_LEFT_UP, wxPoint(2, 2));
    sendMouse(toggle, wxEVT_LEFT_DCLICK, wxPoint(2, 2));
    sendMouse(passive, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    pump();
    EXPECT_EQ(clicks, std::vector<int>{21});
    EXPECT_FALSE(toggle->on());  // the owner decides
}

TEST_F(GuiActiveIcon, OtherMouseEventsReachTheParentAtItsCoordinates)
{
    const wxBitmap off = guitest::solid(8, 8, offColour);
    // The icons sit away from the panel's origin, so a position passed on untranslated would show
    // up as a wrong point.
    auto* passive = new gui::activeicon_t(parent, 31, off, wxPoint(30, 40), wxSize(8, 8));
    auto* clickable = new gui::activeicon_t(parent, 32, boost::none, off, off, wxPoint(60, 10), wxSize(8, 8));
    pump();
    std::vector<std::pair<int, wxPoint>> seen;
    // Stores type and position in order of arrival, since the checks below go by index.
    const auto record = [&seen](wxMouseEvent& e) { seen.push_back({int(e.GetEventType()), e.GetPosition()}); };
    parent->Bind(wxEVT_RIGHT_DOWN, record);
    parent->Bind(wxEVT_MOUSEWHEEL, record);
    parent->Bind(wxEVT_LEFT_DOWN, record);
    parent->Bind(wxEVT_MOTION, record);

    sendMouse(passive, wxEVT_RIGHT_DOWN, wxPoint(3, 4));
    sendMouse(passive, wxEVT_MOUSEWHEEL, wxPoint(1, 1));
    sendMouse(passive, wxEVT_LEFT_DOWN, wxPoint(2, 2));  // passive: a press is handed on too
    sendMouse(clickable, wxEVT_MOTION, wxPoint(5, 5));
    // Asserted, not just expected: the lines below would read past the end of a shorter list.
    ASSERT_EQ(seen.size(), 4u);
    // Icon position plus local point: (30, 40) + (3, 4) gives (33, 44), and for the clickable icon
    // (60, 10) + (5, 5) gives (65, 15).
    EXPECT_EQ(seen[0], std::make_pair(int(wxEVT_RIGHT_DOWN), wxPoint(33, 44)));
    EXPECT_EQ(seen[1], std::make_pair(int(wxEVT_MOUSEWHEEL), wxPoint(31, 41)));
    EXPECT_EQ(seen[2], std::make_pair(int(wxEVT_LEFT_DOWN), wxPoint(32, 42)));
    EXPECT_EQ(seen[3], std::make_pair(int(wxEVT_MOTION), wxPoint(65, 15)));
}

}  // namespace
