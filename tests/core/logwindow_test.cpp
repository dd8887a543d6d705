// The log window under a real display (Xvfb): the hidden message window gets
// the log-line-pending message and the dialog shows the newest lines.
#include <wx/app.h>
#include <wx/textctrl.h>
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

}  // namespace
}  // namespace coretest
