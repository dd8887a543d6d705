// The text window as the log opens it: read-only monospace text at its
// contents' size; OK, F12 in the text, Escape and the close box destroy it
// and the log notices; an open one does not keep the program running once
// the main frame has gone.
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "gui/debuginfo.h"
#include "gui/logwindow.h"
#include "options_fixture.h"
#include "gui/messagewindow.h"
#include "screenshot.h"
#include "velmora/log.h"

namespace dialogstest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;

class GuiTextWindow : public dialog_test {
protected:
    // Destroyed with every other window after the test.
    GuiTextWindow() { owner = new messagewindow_t(); }
    debuginfo_t* openLog()
    {
        logwindow->open();
        pump();
        EXPECT_TRUE(logwindow->isOpen());
        return logwindow->dialog();
    }
    messagewindow_t* owner = nullptr;
};

TEST_F(GuiTextWindow, ReadOnlyMonospaceAtItsContentsSize)
{
    ASSERT_TRUE(logwindow);
    for (int i = 1; i <= 40; ++i)
        mainlog.info << "line " << i << " of the log" << std::endl;
    pump();
    debuginfo_t* w = openLog();
    ASSERT_TRUE(w);
    wxTextCtrl* text = w->text();
    EXPECT_EQ(w->GetTitle(), "Debugging Info");
    EXPECT_TRUE(text->HasFlag(wxTE_READONLY));
    EXPECT_FALSE(text->IsEditable());
    EXPECT_EQ(text->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_TRUE(text->GetFont().IsFixedWidth());
    EXPECT_GE(text->GetSize().x, 750);
    EXPECT_GE(text->GetSize().y, 200);
    EXPECT_GT(w->GetSize().x, 750) << "its contents' size, not the 400 x 300 asked";
    EXPECT_FALSE(w->ShouldPreventAppExit());
    const wxString before = text->GetValue();
    guitest::typeText(text, "typed");
    EXPECT_EQ(text->GetValue(), before) << "read-only";
    guitest::screenshot(w, "text-window");
    logwindow->close();
    pump();
}

TEST_F(GuiTextWindow, EveryWayOfClosingDestroysIt)
{
    ASSERT_TRUE(logwindow);
    mainlog.info << "something to show" << std::endl;
    const std::vector<std::pair<const char*, std::function<void(debuginfo_t*)>>> endings = {
        {"ok", [](debuginfo_t* w) { press(w, wxID_OK); }},
        {"f12 in the text", [](debuginfo_t* w) { guitest::typeKey(w->text(), WXK_F12); }},
        {"escape", [](debuginfo_t* w) { escape(w->text()); }},
        {"close box", [](debuginfo_t* w) { w->Close(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        debuginfo_t* w = openLog();
        ASSERT_TRUE(w);
        tracker::base_remote_t<> watch = w->beacon();
        end(w);
        EXPECT_TRUE(pumpUntil([&] { return !watch.valid(); }, std::chrono::seconds(5)));
        EXPECT_FALSE(logwindow->isOpen());
        bool gone = true;
        for (wxWindow* t : wxTopLevelWindows)
            gone = gone && dynamic_cast<debuginfo_t*>(t) == nullptr;
        EXPECT_TRUE(gone);
    }
    // Other keys than F12 leave it open; the next open builds a new one.
    debuginfo_t* w = openLog();
    guitest::typeKey(w->text(), WXK_F11);
    guitest::typeKey(w->text(), 'x');
    pump();
    EXPECT_TRUE(logwindow->isOpen());
    EXPECT_NE(w->text()->GetValue().Find("something to show"), wxNOT_FOUND);
    logwindow->close();
    pump();
}

TEST_F(GuiTextWindow, AnOpenWindowDoesNotKeepTheProgramRunning)
{
    ASSERT_TRUE(logwindow);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    openLog();
    // The main loop as the program runs it: the frame closes from inside.
    bool ended = false, timedOut = false;
    wxTimer closer, limit;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { frame->Close(true); });
    limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        wxTheApp->ExitMainLoop();
    });
    closer.StartOnce(100);
    limit.StartOnce(10000);
    wxTheApp->SetExitOnFrameDelete(true);
    wxEventLoopBase* outer = wxEventLoopBase::GetActive();
    wxTheApp->MainLoop();
    wxEventLoopBase::SetActive(outer);
    ended = !timedOut;
    limit.Stop();
    EXPECT_TRUE(ended) << "the main loop kept running with the text window open";
    wxTheApp->SetExitOnFrameDelete(false);
    // Closing the last frame closes the hidden window too, and the log's
    // model with it.
    if (logwindow)
        logwindow->close();
    pump();
}

}  // namespace
}  // namespace dialogstest
