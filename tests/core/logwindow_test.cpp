// The log window under a real display (Xvfb): the hidden message window gets
// the log-line-pending message and the dialog shows the newest lines.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/time.h>
#include <wx/evtloop.h>

#include <gtest/gtest.h>

#include "gui/debuginfo.h"
#include "globals.h"
#include "gui/logwindow.h"
#include "gui/messagewindow.h"
#include "velmora/log.h"

namespace coretest {
namespace {

class GuiLogWindow : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static int argc = 1;
        static wxChar name[] = wxT("core_tests");
        static wxChar* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }

    GuiLogWindow() {
        if (!_errlog.is_open()) _errlog.open(logsink_t::singleton());
        initLog();
        window = new messagewindow_t();
    }
    ~GuiLogWindow() override {
        window->Destroy();
        settle();
        deinitLog();
    }

    // Lets the toolkit deliver what is queued, within a bounded number of rounds.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            if (wxEventLoopBase::GetActive()) wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        }
    }

    // Runs a real loop, whose timers bring the window's later slices, until
    // `done` holds or 60 s have passed; `done` is asked every `everyMs`.
    static void runUntil(const std::function<bool()>& done, int everyMs = 5) {
        wxGUIEventLoop loop;
        wxTimer poll;
        const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done() || wxGetLocalTimeMillis() > deadline) loop.Exit();
        });
        poll.Start(everyMs);
        wxEventLoopBase* outer = wxEventLoopBase::GetActive();
        loop.Run();
        wxEventLoopBase::SetActive(outer);
    }

    messagewindow_t* window = nullptr;
};

TEST_F(GuiLogWindow, OpensWithHistoryThenPendingAndKeeps500Lines) {
    ASSERT_TRUE(logwindow);
    for (int i = 1; i <= 3; ++i) mainlog.info << "early " << i << std::endl;
    settle();  // the pending message moves them into the history
    ASSERT_EQ(logwindow->history().size(), 3u);
    mainlog.warning << "pending at open" << std::endl;
    logwindow->open();
    ASSERT_TRUE(logwindow->isOpen());
    wxTextCtrl* text = logwindow->dialog()->text();
    EXPECT_EQ(text->GetValue().utf8_string(), "inf: early 1\ninf: early 2\ninf: early 3\nwrn: pending at open\n");
    EXPECT_EQ(logwindow->dialog()->GetTitle(), wxString("Debugging Info"));
    EXPECT_EQ(logwindow->dialog()->GetId(), debuginfo_t::ID_DIALOG);

    for (int i = 1; i <= 600; ++i) mainlog.info << "line " << i << std::endl;
    runUntil([text] { return text->GetValue().utf8_string().find("inf: line 600\n") != std::string::npos; });
    ASSERT_EQ(logwindow->history().size(), 500u);
    const std::string shown = text->GetValue().utf8_string();
    EXPECT_EQ(shown.rfind("inf: line 101\n", 0), 0u) << shown.substr(0, 40);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 500);

    logwindow->toggle();
    settle();
    EXPECT_FALSE(logwindow->isOpen());
    logwindow->toggle();
    EXPECT_TRUE(logwindow->isOpen());
    // The user closes it by its own close box: the model notices.
    logwindow->dialog()->Close();
    settle();
    EXPECT_FALSE(logwindow->isOpen());
    mainlog.info << "after close" << std::endl;
    runUntil([] { return logwindow->history().back() == "inf: after close\n"; });
    EXPECT_EQ(logwindow->history().back(), "inf: after close\n");
}

TEST(LogWindowLine, LongLinesAreCutAtACharacterAndMarked) {
    const std::size_t limit = log_t::cMaxLineBytes;
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct case_t {
        std::string line;
        std::string shown;
    };
    const std::string exact(limit, 'a');
    // The cut would fall inside the euro sign: it goes whole.
    const std::string split = std::string(limit - 1, 'b') + euro + "tail";
    const case_t cases[] = {
        {"", ""},
        {"short\n", "short\n"},
        {exact + "\n", exact + "\n"},
        {exact + "z\n", exact + " [... 1 more bytes in the log file]\n"},
        {exact + "zz", exact + " [... 2 more bytes in the log file]"},
        {split + "\n", std::string(limit - 1, 'b') + " [... 7 more bytes in the log file]\n"},
    };
    for (const case_t& c : cases) EXPECT_EQ(log_t::shownLine(c.line), c.shown) << c.line.size();
}

TEST_F(GuiLogWindow, LongLinesReachTheWindowCutAndInSlicesAndTheFileWhole) {
    ASSERT_TRUE(logwindow);
    const std::string file = ::testing::TempDir() + "/logwindow-long.log";
    ASSERT_TRUE(logsink_t::sendToFile(velmora::u8string(file)));
    logwindow->open();
    ASSERT_TRUE(logwindow->isOpen());
    const std::string payload(100 * 1000, 'x');
    for (int i = 0; i < 500; ++i) mainlog.info << "big " << i << " " << payload << std::endl;
    // The first visit appends one slice; the rest follow on later visits.
    wxTheApp->ProcessPendingEvents();
    wxTextCtrl* text = logwindow->dialog()->text();
    const std::size_t first = text->GetValue().utf8_string().size();
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, log_t::cMaxAppendBytes + log_t::cMaxLineBytes + 64);
    // The slices come on the timer of a running loop: until 500 lines and
    // the empty one after the last newline, or 60 s.
    {
        wxGUIEventLoop loop;
        wxTimer poll;
        const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (text->GetNumberOfLines() >= 501 || wxGetLocalTimeMillis() > deadline) loop.Exit();
        });
        poll.Start(5);
        wxEventLoopBase* outer = wxEventLoopBase::GetActive();
        loop.Run();
        wxEventLoopBase::SetActive(outer);
    }
    const std::string shown = text->GetValue().utf8_string();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 500);
    EXPECT_NE(shown.find("big 499 xxx"), std::string::npos);
    EXPECT_NE(shown.find(" more bytes in the log file]\n"), std::string::npos);
    EXPECT_LT(shown.size(), 500 * (log_t::cMaxLineBytes + 64));
    ASSERT_TRUE(logsink_t::sendToFile(boost::none));
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("big 499 " + payload + "\n"), std::string::npos);
    logwindow->close();
}

// A flood of short lines from a worker: the window ends with exactly the
// log's last 500 lines, the file with every line, and the lines reach the
// window in bounded slices with the loop's own events handled in between.
TEST_F(GuiLogWindow, AFloodOfShortLinesComesInBoundedSlicesBetweenOtherEvents) {
    ASSERT_TRUE(logwindow);
    const std::string file = ::testing::TempDir() + "/logwindow-flood.log";
    ASSERT_TRUE(logsink_t::sendToFile(velmora::u8string(file)));
    logwindow->open();
    ASSERT_TRUE(logwindow->isOpen());
    wxTextCtrl* text = logwindow->dialog()->text();
    auto shownLines = [text] {
        int n = text->GetNumberOfLines();
        if (n > 0 && text->GetLineLength(n - 1) == 0) --n;
        return n;
    };
    constexpr int cFlood = 200000;
    // The whole flood waits before the GUI thread comes for any of it.
    std::thread worker([] {
        for (int i = 0; i < cFlood; ++i) mainlog.info << "flood " << i << std::endl;
    });
    worker.join();

    // A timer of its own that ticks between the window's visits: it notes
    // how many lines the window showed at each tick.
    std::vector<int> seen;
    const std::string last = "inf: flood " + std::to_string(cFlood - 1) + "\n";
    runUntil(
        [&] {
            seen.push_back(shownLines());
            return !logwindow->history().empty() && logwindow->history().back() == last && seen.back() == 500;
        },
        1);
    settle();

    std::string expected;
    for (int i = cFlood - 500; i < cFlood; ++i) expected += "inf: flood " + std::to_string(i) + "\n";
    EXPECT_EQ(text->GetValue().utf8_string(), expected);
    ASSERT_EQ(logwindow->history().size(), 500u);
    EXPECT_EQ(logwindow->history().front(), "inf: flood " + std::to_string(cFlood - 500) + "\n");

    // The probe saw the window fill in steps, none larger than a slice.
    std::vector<int> steps;
    std::unique_copy(seen.begin(), seen.end(), std::back_inserter(steps));
    ASSERT_FALSE(steps.empty());
    EXPECT_GE(steps.size(), 500 / log_t::cMaxSliceLines) << "window filled in one go";
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i] - steps[i - 1], static_cast<int>(log_t::cMaxSliceLines)) << i;

    ASSERT_TRUE(logsink_t::sendToFile(boost::none));
    std::ifstream in(file, std::ios::binary);
    int count = 0;
    bool inOrder = true;
    for (std::string line; std::getline(in, line); ++count)
        inOrder = inOrder && line == "inf: flood " + std::to_string(count);
    EXPECT_EQ(count, cFlood);
    EXPECT_TRUE(inOrder);
    logwindow->close();
}

// A worker that floods the log while the loop runs: the loop's own timer
// keeps ticking during the flood (the window takes the lines a slice at a
// time, not on every message the writers post), and at the end the window
// shows exactly the last 500 lines written.
TEST_F(GuiLogWindow, TheLoopKeepsAnsweringDuringAFlood) {
    ASSERT_TRUE(logwindow);
    logwindow->open();
    ASSERT_TRUE(logwindow->isOpen());
    wxTextCtrl* text = logwindow->dialog()->text();
    // The worker stops once the loop has answered often enough while it
    // wrote, or after cMost lines when the loop never did.
    constexpr int cTicks = 20;
    constexpr int cMost = 400000;
    std::atomic<int> ticks{0};  // while the worker writes
    std::atomic<bool> flooding{true};
    std::atomic<int> written{0};
    std::thread worker([&] {
        int i = 0;
        for (; i < cMost && ticks.load() < cTicks; ++i) mainlog.info << "flood " << i << std::endl;
        written = i;
        flooding = false;
    });
    runUntil([&] {
        if (flooding.load()) {
            ++ticks;
            return false;
        }
        const std::string last = "inf: flood " + std::to_string(written.load() - 1) + "\n";
        return !logwindow->history().empty() && logwindow->history().back() == last &&
               text->GetValue().utf8_string().find(last) != std::string::npos;
    });
    worker.join();
    EXPECT_GE(ticks.load(), cTicks) << "the loop stood still while " << written.load() << " lines came";
    std::string expected;
    for (int i = std::max(0, written.load() - 500); i < written.load(); ++i)
        expected += "inf: flood " + std::to_string(i) + "\n";
    EXPECT_EQ(text->GetValue().utf8_string(), expected);
    logwindow->close();
}

}  // namespace
}  // namespace coretest
