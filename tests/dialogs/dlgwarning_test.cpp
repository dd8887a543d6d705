// The warning dialog through config_t::warn, the road every disableable
// warning takes, on a real profile (storage.sqlite and profile.cfg): the
// box ticked and unticked, OK, Cancel, Escape and the close box, each with
// the result, the flag after it and what the saved settings hold after a
// restart of the settings object; the caption and the wrap of long texts.
#include <chrono>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "config.h"
#include "dialogs/dlgwarning.h"
#include "globals.h"
#include "guisupport.h"
#include "localdb.h"
#include "screenshot.h"
#include "testsupport.h"
#include "velmora/json.h"
#include "warning.h"
#include "wizard_driver.h"

namespace dialogstest {
namespace {

dlgwarning_t* openWarning()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<dlgwarning_t*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Hands each modal warning dialog that opens to `drive` (timers run inside
// modal loops), which must end its run.
class warning_driver_t : public wxTimer {
public:
    explicit warning_driver_t(std::function<void(dlgwarning_t*)> drive) : mDrive(std::move(drive)) { Start(10); }
    ~warning_driver_t() override { Stop(); }
    void Notify() override
    {
        if (mBusy)
            return;
        if (dlgwarning_t* d = openWarning()) {
            mBusy = true;
            ++seen;
            mDrive(d);
            mBusy = false;
        }
    }
    int seen = 0;

private:
    std::function<void(dlgwarning_t*)> mDrive;
    bool mBusy = false;
};

// A click on the box as the user makes it: the value turns, then the event.
void tick(dlgwarning_t* d)
{
    wxCheckBox* box = d->noShowAgainBox();
    ASSERT_TRUE(box->IsEnabled());
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue());
    box->GetEventHandler()->ProcessEvent(event);
}

class GuiWarningDialog : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        paths::userdata = dir.path().string();
        open();
        config_t::setWarningPresenter(presentWarning);
    }
    void TearDown() override
    {
        config_t::setWarningPresenter({});
        cfg.reset();
        db.reset();
        paths::userdata.clear();
        for (const auto& token : warning::all())
            token->disabled = false;
        gui_test::TearDown();
    }
    // The settings object as a restart makes it (the old one saves as it
    // goes): the flags start clear and the stored ones are read back.
    void open()
    {
        cfg.reset();
        db.reset();
        for (const auto& token : warning::all())
            token->disabled = false;
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(dir.path() / "profile.cfg"));
        cfg->readDb();
    }
    std::string stored() const
    {
        std::ostringstream out;
        out << db->config();
        return out.str();
    }

    testsupport::temp_dir_t dir;
};

enum class act_t { tick, ok, cancel, escape, close };

TEST_F(GuiWarningDialog, EveryWayOutGivesItsResultAndTheFlagItShows)
{
    struct case_t {
        const char* name;
        std::vector<act_t> acts;  // the last one ends the run
        bool result;
        bool disabled;  // the flag after the run, and after a restart
    };
    const std::vector<case_t> cases = {
        {"OK", {act_t::ok}, true, false},
        {"Cancel", {act_t::cancel}, false, false},
        {"Escape", {act_t::escape}, false, false},
        {"close box", {act_t::close}, false, false},
        {"tick, OK", {act_t::tick, act_t::ok}, true, true},
        {"tick, untick, OK", {act_t::tick, act_t::tick, act_t::ok}, true, false},
        {"tick, untick, Cancel", {act_t::tick, act_t::tick, act_t::cancel}, false, false},
        // Cancel is disabled while ticked; backing out still backs out.
        {"tick, Escape", {act_t::tick, act_t::escape}, false, false},
        {"tick, close box", {act_t::tick, act_t::close}, false, false},
    };
    const warning::token_ptr token = warning::launchBrowserForVideo();
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        if (token->disabled) {
            // Enabled again, as the options dialog would, and saved.
            token->disabled = false;
            cfg.reset();
            open();
        }
        const std::string before = stored();
        warning_driver_t driver([&](dlgwarning_t* d) {
            EXPECT_EQ(d->GetTitle(), "Warning");
            for (act_t act : c.acts) {
                wxWindow* cancel = d->FindWindow(wxID_CANCEL);
                switch (act) {
                case act_t::tick:
                    tick(d);
                    EXPECT_EQ(token->disabled.load(), d->noShowAgainBox()->GetValue()) << "written at once";
                    EXPECT_EQ(cancel->IsEnabled(), !token->disabled) << "Cancel only while unticked";
                    break;
                case act_t::ok: EXPECT_TRUE(click(d, wxID_OK)); break;
                case act_t::cancel: EXPECT_TRUE(click(d, wxID_CANCEL)); break;
                case act_t::escape: press(d, WXK_ESCAPE); break;
                case act_t::close: d->Close(); break;
                }
            }
        });
        EXPECT_EQ(cfg->warn(token), c.result);
        EXPECT_EQ(driver.seen, 1);
        EXPECT_EQ(token->disabled.load(), c.disabled);
        if (!c.disabled) {
            EXPECT_EQ(stored(), before) << "nothing changed, nothing saved";
        }
        // A restart reads back what was saved.
        open();
        EXPECT_EQ(token->disabled.load(), c.disabled) << stored();
        EXPECT_EQ(stored().find("launchBrowserForVideo") != std::string::npos, c.disabled) << stored();
        if (c.disabled) {
            warning_driver_t never([](dlgwarning_t* d) { d->EndModal(0); });
            EXPECT_TRUE(cfg->warn(token)) << "disabled: goes ahead without a dialog";
            EXPECT_EQ(never.seen, 0);
        }
    }
}

TEST_F(GuiWarningDialog, PicturesTitlesAndTheWrapOfALongText)
{
    // The update check's caption replaces the title; unticked.
    {
        warning_driver_t driver([](dlgwarning_t* d) {
            EXPECT_EQ(d->GetTitle(), "Update Check");
            EXPECT_EQ(wxWindow::FindFocus(), d->FindWindow(wxID_OK));
            guitest::screenshot(d, "dlgwarning-update-check");
            tick(d);
            guitest::screenshot(d, "dlgwarning-ticked");
            click(d, wxID_OK);
        });
        EXPECT_TRUE(cfg->warnCheckForUpdates());
        EXPECT_TRUE(warning::updateCheck()->disabled);
    }
    // Built with the flag set: ticked, Cancel disabled; Escape puts the flag
    // back as it was, set.
    {
        const warning::token_ptr token = warning::cannotChangeFileAttachment();
        token->disabled = true;
        dlgwarning_t d(nullptr, token, dlgwarning_t::ID_DIALOG, "Warning", wxDefaultPosition,
                       wxSize(400, 300),
                       wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        EXPECT_TRUE(d.noShowAgainBox()->GetValue());
        EXPECT_FALSE(d.FindWindow(wxID_CANCEL)->IsEnabled());
        warning_driver_t driver([&](dlgwarning_t* open) {
            guitest::screenshot(open, "dlgwarning-disabled-at-start");
            tick(open);
            EXPECT_FALSE(token->disabled);
            press(open, WXK_ESCAPE);
        });
        EXPECT_EQ(d.ShowModal(), 0);
        EXPECT_TRUE(token->disabled) << "backing out restores the flag";
    }
    // An empty caption keeps the title; a long text wraps at 480 pixels and
    // the dialog grows in height, not in width.
    {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "A warning that goes on and on. ";
        const warning::token_ptr token(new warning::base_token_t(velmora::u8string("longOne"), velmora::u8string("Long"),
                                                                 velmora::u8string(text), velmora::u8string(), false));
        int oneLine = 0;
        warning_driver_t driver([&](dlgwarning_t* d) {
            EXPECT_EQ(d->GetTitle(), "Warning");
            wxStaticText* message = d->messageLabel();
            oneLine = message->GetTextExtent("A").y;
            EXPECT_LE(message->GetSize().x, 480);
            EXPECT_GT(message->GetSize().y, 3 * oneLine) << "wrapped into lines";
            EXPECT_LT(d->GetSize().x, 480 + 80);
            guitest::screenshot(d, "dlgwarning-long-text");
            click(d, wxID_CANCEL);
        });
        EXPECT_FALSE(cfg->warn(token));
        EXPECT_EQ(driver.seen, 1);
    }
}

}  // namespace
}  // namespace dialogstest
