// The main frame's callers reach the real dialogs: Options (Ctrl+O's
// command) applies its pages at OK, About opens and closes, and the log
// window's command (F12) opens a new text window after F12 in the text has
// closed the last one, filled again with the kept lines.
#include <wx/textctrl.h>
#include <wx/treebook.h>

#include "gui/debuginfo.h"
#include "gui/logwindow.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/cfgstartup.h"
#include "dialogs/optionsdialog.h"
#include "options_fixture.h"
#include "gui/menuid.h"
#include "gui/shell/frame.h"
#include "gui/messagewindow.h"

namespace dialogstest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;

void _command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class GuiFrameDialogs : public dialog_test {};

TEST_F(GuiFrameDialogs, OptionsAboutAndTheLogWindowFromTheFrame)
{
    new messagewindow_t();
    auto* frame = new gui::frame_t();
    frame->Show();
    pump();

    whenModal<optionsdialog_t>([](optionsdialog_t* d) {
        EXPECT_EQ(d->GetTitle(), "Options");
        d->book()->SetSelection(2);
        click(d->startupPage()->offlineBox());
        press(d, wxID_OK);
    });
    _command(frame, menuid::options);
    EXPECT_TRUE(cfg->startOffline());
    EXPECT_TRUE(held()["file"]["startOffline"].asBool(false));

    bool about = false;
    whenModal<aboutdialog_t>([&](aboutdialog_t* d) {
        about = true;
        escape(d);
    });
    _command(frame, wxID_ABOUT);
    EXPECT_TRUE(about);

    mainlog.info << "a kept line" << std::endl;
    pump();
    _command(frame, menuid::toggleLog);
    pump();
    ASSERT_TRUE(logwindow->isOpen());
    debuginfo_t* first = logwindow->dialog();
    tracker::base_remote_t<> watch = first->beacon();
    guitest::typeKey(first->text(), WXK_F12);
    EXPECT_TRUE(pumpUntil([&] { return !watch.valid(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(logwindow->isOpen());
    _command(frame, menuid::toggleLog);
    pump();
    ASSERT_TRUE(logwindow->isOpen());
    EXPECT_NE(logwindow->dialog()->text()->GetValue().Find("inf: a kept line"), wxNOT_FOUND);
    _command(frame, menuid::toggleLog);
    pump();
    EXPECT_FALSE(logwindow->isOpen());
}

}  // namespace
}  // namespace dialogstest
