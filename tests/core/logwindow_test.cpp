// The log window under a real display (Xvfb): the hidden message window gets
// the log-line-pending message and the dialog shows the newest lines.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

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
    EXPECT_EQ(logwindow->dialog()->GetId(), 10020);

    for (int i = 1; i <= 600; ++i) mainlog.info << "line " << i << std::endl;
    settle();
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
    settle();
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

}  // namespace
}  // namespace coretest
