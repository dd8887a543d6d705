// The alert indicator in a real frame's status bar, driven through the
// program-wide signals with alert counts set by the test and tick2 fired by
// the test: its states, tooltips, bell, click and double-click.
#include <string>

#include <boost/optional/optional_io.hpp>
#include <utility>

#include <wx/statusbr.h>
#include <wx/tooltip.h>

#include "gui/home/homewindow.h"
#include "gui/shell/alertindicator.h"
#include "shell_fixture.h"
#include "signals.h"

namespace shelltest {
namespace {

using gui::alertcontrol_t;
using state = alertcontrol_t::status;
using testsupport::pump;

const std::string cSeen = "You have alerts.\nDouble-click to see them.";
const std::string cNew = "You have new alerts.\nDouble-click to see them.";
const std::string cFlashing = "You have new alerts.\nClick to stop flashing.\nDouble-click to see them.";

// The count source and the bell are static on the control, so the constructor replaces them before
// a test makes its frame. Tests then steer the indicator by changing counts and firing the
// signals.
class GuiAlertIndicator : public frame_test {
protected:
    GuiAlertIndicator()
    {
        alertcontrol_t::setCountSource([this] { return counts; });
        alertcontrol_t::setBell([this] { ++bells; });
    }
    ~GuiAlertIndicator() override
    {
        // Both lambdas capture this fixture, so they must be gone before its members are. An empty
        // count source puts back reading the local database.
        alertcontrol_t::setCountSource({});
        alertcontrol_t::setBell({});
    }

    static std::string tip(alertcontrol_t* a) { return a->GetToolTipText().utf8_string(); }

    // All alerts first, new ones second; no value stands for having no database.
    std::optional<std::pair<unsigned long, unsigned long>> counts = std::make_pair(0ul, 0ul);
    int bells = 0;
};

TEST_F(GuiAlertIndicator, StatesTooltipsAndFlashing)
{
    gui::frame_t* frame = makeFrame();
    alertcontrol_t* a = frame->alertControl();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->currentState(), state::none);
    EXPECT_EQ(tip(a), "") << "no tooltip at start";

    const struct {
        unsigned long all, fresh;
        state::type_t want;
        // A reference is enough here: it binds to the constants above, or for "" to a temporary
        // that the brace initialisation keeps alive as long as steps.
        const std::string& tooltip;
    } steps[] = {
        {0, 0, state::none, ""}, {3, 0, state::seen, cSeen}, {3, 2, state::fresh, cNew},
        {3, 0, state::seen, cSeen}, {0, 0, state::none, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.all) + "/" + std::to_string(s.fresh));
        counts = std::make_pair(s.all, s.fresh);
        alertsChanged();
        pump();
        EXPECT_EQ(a->currentState(), s.want);
        EXPECT_EQ(tip(a), s.tooltip);
    }

    // The minute check: alerts changed, then new alerts, in that order.
    counts = std::make_pair(1ul, 1ul);
    // The order matters: with counts 1/1 this signal alone gives the steady fresh state, and
    // alertsNew then starts the flashing. The other way round, the indicator would end up steady.
    alertsChanged();
    alertsNew();
    pump();
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(a->currentState(), state::flashDark);
    EXPECT_EQ(tip(a), cFlashing);
    // Flashing starts dark, so three ticks give lit, dark, lit. Ending on lit lets the next
    // alertsNew show that it goes back to dark.
    const state::type_t phases[] = {state::flashLit, state::flashDark, state::flashLit};
    for (state::type_t p : phases) {
        tick2();
        EXPECT_EQ(a->currentState(), p);
        EXPECT_EQ(tip(a), cFlashing);
    }
    alertsNew();  // rings again, keeps flashing
    pump();
    EXPECT_EQ(bells, 2);
    EXPECT_EQ(a->currentState(), state::flashDark);

    testsupport::sendMouse(a, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    EXPECT_EQ(a->currentState(), state::fresh);
    EXPECT_EQ(tip(a), cNew);
    tick2();
    EXPECT_EQ(a->currentState(), state::fresh) << "steady once clicked";
    // A click on an indicator that is already steady changes nothing.
    testsupport::sendMouse(a, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    EXPECT_EQ(a->currentState(), state::fresh);

    // A flashing indicator turns steady when a message 3 finds new ones left.
    alertsNew();
    // Pumped on its own so that the flashing is under way before the change arrives.
    pump();
    alertsChanged();
    pump();
    EXPECT_EQ(a->currentState(), state::fresh);

    // Without a database the state stays.
    counts.reset();
    // With counts empty the handler has nothing to judge by, so fresh must survive.
    alertsChanged();
    pump();
    EXPECT_EQ(a->currentState(), state::fresh);
}

TEST_F(GuiAlertIndicator, DoubleClickShowsTheAlertsView)
{
    gui::frame_t* frame = makeFrame();
    ASSERT_TRUE(frame->home()->isHomePersona());
    testsupport::sendMouse(frame->alertControl(), wxEVT_LEFT_DCLICK, wxPoint(1, 1));
    EXPECT_TRUE(frame->home()->isHomePersona()) << "posted, not sent";
    pump();
    EXPECT_FALSE(frame->home()->isHomePersona());
    EXPECT_TRUE(frame->home()->selectedNotebook() == zuzedozav::uuid_t::all());
}

TEST_F(GuiAlertIndicator, ReadsTheLocalDatabaseByDefault)
{
    alertcontrol_t::setCountSource({});
    gui::frame_t* frame = makeFrame();
    alertcontrol_t* a = frame->alertControl();
    // A new indicator starts at none, which is also what an empty database gives. Starting from
    // seen tells "left alone" apart from "read as zero alerts".
    a->setStatus(state::seen);
    alertsChanged();
    pump();
    EXPECT_EQ(a->currentState(), state::seen) << "no database: unchanged";
    openDb();
    alertsChanged();
    pump();
    EXPECT_EQ(a->currentState(), state::none) << "an empty database has no alerts";
}

}  // namespace
}  // namespace shelltest
