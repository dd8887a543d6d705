/*
 * Checks how numbered messages reach windows: a post waits until events are pumped, a send runs
 * the handler before it returns, and send-or-post chooses by the calling thread. Tests of delivery
 * give ids to recorder_t frames and compare what was recorded before and after pump(), the first
 * look proving that a message was queued and the second that it arrived. Slot objects hold a
 * target and an id for later, and may be tied to a beacon whose end cancels delivery. The
 * remaining tests cover fake size events, window lookup, the unfinished box and the fixture's own
 * keys and mouse.
 */
#include "gui/message.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>

#include "guisupport.h"
#include "recorder.h"
#include "scripted_prompt.h"

namespace {

using guitest::recorder_t;
using testsupport::pump;

class GuiMessage : public testsupport::gui_test {};

TEST_F(GuiMessage, PostQueuesAndSendRunsAtOnce)
{
    auto* frame = new recorder_t;
    gui::postMessage(frame, 3);
    EXPECT_TRUE(frame->ids.empty()) << "a post is handled later";
    pump();
    EXPECT_EQ(frame->ids, std::vector<int>{3});

    gui::sendMessage(frame, 4);
    EXPECT_EQ(frame->ids, (std::vector<int>{3, 4})) << "a send returns after the handler ran";
}

TEST_F(GuiMessage, SendOrPostSendsOnTheGuiThreadAndPostsFromOthers)
{
    auto* frame = new recorder_t;
    gui::sendOrPostMessage(frame, 2);
    EXPECT_EQ(frame->ids, std::vector<int>{2});

    std::thread worker([frame] { gui::sendOrPostMessage(frame, 7); });
    // Joined before anything is pumped, so the next check sees the message still queued whatever
    // the timing of the threads.
    worker.join();
    EXPECT_EQ(frame->ids, std::vector<int>{2}) << "from a worker it only queues";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return frame->ids.size() == 2; }));
    EXPECT_EQ(frame->ids.back(), 7);
    EXPECT_EQ(frame->offThread, 0);
}

TEST_F(GuiMessage, NullTargetReachesEveryTopLevelWindowInListOrder)
{
    std::vector<int> order;
    auto* main = new recorder_t(nullptr, "main");
    auto* item = new recorder_t(nullptr, "item");
    // Skip() lets the event go on once the order is noted, so the recorder still gets it.
    main->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { order.push_back(1), e.Skip(); });
    item->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { order.push_back(2), e.Skip(); });

    gui::postMessage(nullptr, 8);
    pump();
    EXPECT_EQ(main->ids, std::vector<int>{8});
    EXPECT_EQ(item->ids, std::vector<int>{8});
    // The expected order is read from the toolkit's own list, not assumed from the order of
    // creation. Any window other than main counts as 2, so a third top-level window would fail the
    // comparison.
    std::vector<int> expected;
    for (wxWindow* w : wxTopLevelWindows)
        expected.push_back(w == main ? 1 : 2);
    EXPECT_EQ(order, expected);

    // Id 0 is a message like any other, and nothing is pumped because a send has finished when it
    // returns.
    gui::sendMessage(nullptr, 0);
    EXPECT_EQ(main->ids.back(), 0);
    EXPECT_EQ(item->ids.back(), 0);
}

// In a fresh process, where no thread has been recorded as the GUI thread.
TEST(GuiMessageFresh, BeforeSetGuiThreadSendOrPostPostsEvenOnTheMainThread)
{
    // This style starts the test program anew for the child, so a GUI thread recorded by an
    // earlier test does not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code is all that comes back from the child: 0 only if the message was first held
    // back and then delivered by the pump.
    EXPECT_EXIT(
        {
            testsupport::startGui(false);
            auto* frame = new recorder_t;
            gui::sendOrPostMessage(frame, 2);
            const bool queued = !gui::isGuiThread() && frame->ids.empty();
            pump();
            std::exit(queued && frame->ids == std::vector<int>{2} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GuiMessage, ChildWithoutHandlerPassesTheMessageToItsFrame)
{
    auto* frame = new recorder_t;
    auto* panel = new wxPanel(frame);
    auto* button = new wxButton(panel, wxID_ANY, "b");
    // The post is made first but arrives last: the send runs at once, and the post waits for
    // pump(), hence 2 before 1. Neither control handles the event, so it travels up through the
    // parents to the frame.
    gui::postMessage(button, 1);
    gui::sendMessage(panel, 2);
    pump();
    EXPECT_EQ(frame->ids, (std::vector<int>{2, 1}));
}

TEST_F(GuiMessage, SlotObjectsDeliverTheirMessage)
{
    auto* frame = new recorder_t;
    gui::postMessageFn post(frame, 11);
    gui::sendOrPostMessageFn send(frame, 12);
    gui::postMessageFn guardedPost(frame, 13, frame->alive);
    gui::sendOrPostMessageFn guardedSend(frame, 14, frame->alive);
    // A copy keeps the target and the id, so calling both gives 11 twice.
    gui::postMessageFn copy = post;

    send();
    guardedSend();
    EXPECT_EQ(frame->ids, (std::vector<int>{12, 14})) << "sent at once on the GUI thread";
    // The two kinds of post travel different queues: no order between them.
    post();
    copy();
    pump();
    EXPECT_EQ(frame->ids, (std::vector<int>{12, 14, 11, 11}));
    // Posted only after both 11s have arrived, so that the expected list has a single possible
    // order.
    guardedPost();
    pump();
    EXPECT_EQ(frame->ids, (std::vector<int>{12, 14, 11, 11, 13}));
}

TEST_F(GuiMessage, GuardedFormsDropMessagesForADeadBeacon)
{
    auto* frame = new recorder_t;
    // Held in an optional so that the beacon can be ended in mid-test while the frame lives on to
    // show what arrived.
    std::optional<tracker::beacon_t> token(std::in_place);
    gui::postMessageFn post(frame, 20, *token);
    gui::sendOrPostMessageFn send(frame, 21, *token);
    // Queued while the beacon is alive; the two calls after the reset are made when it is already
    // gone. All three must be dropped.
    post();
    token.reset();  // the window's beacon goes; the window itself stays for the check
    send();
    post();
    pump();
    EXPECT_TRUE(frame->ids.empty()) << "a letter queued while alive is still checked at delivery";
}

TEST_F(GuiMessage, FakeSizeEventQueuesOneWiderThenTheRealSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sized", wxDefaultPosition, wxSize(300, 200));
    const wxSize real = frame->GetSize();
    std::vector<wxSize> sizes;
    frame->Bind(wxEVT_SIZE, [&](wxSizeEvent& e) { sizes.push_back(e.GetSize()), e.Skip(); });
    gui::postFakeSizeEvent(frame);
    EXPECT_TRUE(sizes.empty());
    pump();
    // The toolkit may add size events of its own; ours come as one pair.
    const wxSize wider(real.x + 1, real.y);
    // Looks for the two sizes next to each other: for a frame of 300 by 200, 301 by 200 and then
    // 300 by 200. Writing i + 1 < size() keeps the loop from running when no event came, where
    // size() - 1 would wrap around.
    bool pair = false;
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        pair = pair || (sizes[i] == wider && sizes[i + 1] == real);
    EXPECT_TRUE(pair) << "events seen: " << sizes.size();
}

TEST_F(GuiMessage, GoHomePostsTheHomeScreenCommand)
{
    auto* frame = new recorder_t;
    gui::goHome(frame);
    EXPECT_TRUE(frame->ids.empty());
    pump();
    EXPECT_EQ(frame->ids, std::vector<int>{21});
}

TEST_F(GuiMessage, DispatchAllMessagesLeavesNothingPending)
{
    auto* frame = new recorder_t;
    // Showing the frame gives the toolkit work of its own to queue. There is no pump() here, as
    // the call under test must empty the queue itself.
    frame->Show();
    gui::dispatchAllMessages();
    EXPECT_FALSE(wxTheApp->Pending());
}

TEST_F(GuiMessage, FindTopLevelWindowWalksUpToTheFrameOrDialog)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    auto* dialog = new wxDialog(frame, wxID_ANY, "d");
    // The dialog is itself a child of the frame, so the walk up from the button must stop at the
    // dialog and not go on to the outermost window.
    auto* control = new wxButton(new wxPanel(dialog), wxID_ANY, "b");
    EXPECT_EQ(gui::findTopLevelWindow(control), dialog);
    EXPECT_EQ(gui::findTopLevelWindow(frame), frame);
    EXPECT_EQ(gui::findTopLevelWindow(nullptr), nullptr);
}

TEST_F(GuiMessage, NotImplementedShowsTheUnfinishedBox)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    testsupport::scripted_prompt_t script;
    // The script must be in place before the call, as it stands in for the real box and answers
    // OK.
    script.expect("Unfinished", wxOK);
    gui::notImplemented(frame);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Sorry, this feature has not been fully implemented yet.");
    EXPECT_EQ(script.boxes[0].buttons, wxOK);
    EXPECT_EQ(script.boxes[0].icon, wxICON_ERROR);
}

TEST_F(GuiMessage, FixtureKeysAndMouseReachTheWindowsHandlers)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "input");
    auto* panel = new wxPanel(frame);
    std::vector<std::string> seen;
    // None of these handlers skips, so the key down counts as consumed. The character is expected
    // all the same: sendKey delivers it regardless, unlike typeKey in keys.h.
    panel->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { seen.push_back("down " + std::to_string(e.GetKeyCode())); });
    panel->Bind(wxEVT_CHAR, [&](wxKeyEvent& e) {
        seen.push_back("char " + std::to_string(e.GetUnicodeKey()) + (e.ShiftDown() ? " shift" : ""));
    });
    panel->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& e) { seen.push_back("up " + std::to_string(e.GetKeyCode())); });
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        seen.push_back("left " + std::to_string(e.GetX()) + "," + std::to_string(e.GetY()));
    });
    testsupport::sendKey(panel, 'A', wxMOD_SHIFT);
    testsupport::sendMouse(panel, wxEVT_LEFT_DOWN, wxPoint(5, 7));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 65", "char 65 shift", "up 65", "left 5,7"}));
}

}  // namespace
