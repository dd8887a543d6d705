// The authorisation wizard in the real main frame (message 14 at first start,
// the Authorize command) against the stand-in service on loopback, with a
// real profile (storage.sqlite), the real sync thread and the access token
// kept in a real Secret Service (gnome-keyring in a private session bus).
// The browser is a fetching launcher (tools/standin/open_page.py, as the
// user's browser with the stand-in approving at once) or a silent one. Boxes
// come from the scripted prompt; the 3000 ms wait is fired by the test.
// Each road as one row: the pages shown, the buttons' states on the way, the
// boxes, the token stored or not, and the requests the stand-in recorded.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "config.h"
#include "constants.h"
#include "credentials.h"
#include "dialogs/authorizeaccountpage.h"
#include "dialogs/confirmaccountpage.h"
#include "dialogs/createaccountpage.h"
#include "dialogs/downloaddatapage.h"
#include "globals.h"
#include "gui/message.h"
#include "gui/shell/frame.h"
#include "localdb.h"
#include "scripted_prompt.h"
#include "screenshot.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "velmora/json.h"
#include "wizard_driver.h"
#include "zuzedozav/block.h"
#include "zuzedozav/services.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace dialogstest {
namespace {

using testsupport::standin_t;
using W = authwizard_t;

void runWithKeyring(const std::string& test) { testsupport::run_child_test_with_keyring(test, 170); }

TEST(GuiAuthWizard, Roads) { runWithKeyring("GuiAuthWizardChild.Roads"); }
TEST(GuiAuthWizard, CancelDuringTheDownloadKeepsTheTokenAndTheRound)
{
    runWithKeyring("GuiAuthWizardChild.CancelDuringDownload");
}
TEST(GuiAuthWizard, CancelWhileTheBrowserWaitRuns) { runWithKeyring("GuiAuthWizardChild.CancelDuringWait"); }

velmora::json_t parse(const std::string& text)
{
    std::istringstream in(text);
    velmora::json_t value(velmora::json::Null);
    in >> value;
    return value;
}

// The browser: fetches the authorise page as the user's browser would, or
// does nothing (the user never looked).
class browser_prompt_t : public testsupport::scripted_prompt_t {
public:
    bool fetch = true;

    bool launch(const wxString& url) override
    {
        scripted_prompt_t::launch(url);
        if (fetch && url.Contains("/oauth-authorize")) {
            const auto r = testsupport::run_process(
                {"/usr/bin/python3", (testsupport::source_dir() / "tools" / "standin" / "open_page.py").string(),
                 url.utf8_string()},
                {}, std::chrono::seconds(20));
            EXPECT_EQ(r.exit_code, 0) << r.err;
        }
        return true;
    }
};

// One profile against the stand-in: database, settings, client, the sync
// thread (rounds only when triggered) and the application timer's tick10.
class world_t {
public:
    world_t()
    {
        ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        paths::userdata = (dir.path() / "p").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(dir.path() / "p" / "profile.cfg"));
        cfg->readDb();
        zuzedozav::services::setDataChanged([] { dataChanged(); });
        ticker.Bind(wxEVT_TIMER, [](wxTimerEvent&) { tick10(); });
        ticker.Start(100);
    }
    ~world_t()
    {
        if (frame)
            frame->Destroy();
        testsupport::pumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        ticker.Stop();
        svcsync.reset();
        svc.reset();
        cfg.reset();
        db.reset();
        zuzedozav::services::setDataChanged({});
        paths::userdata.clear();
        globals::deinitService();
        online(false);
    }

    // A client without a token (and an item when asked), its sync thread.
    void client(bool item)
    {
        if (item) {
            const zuzedozav::block_t note(parse(
                R"({"uuid":"/UUID(5a1d0e2c-aaaa-4000-8000-000000000001)/","type":"/Type(Note)/","name":"n",)"
                R"("created":"/Date(1600000000000)/","modified":"/Date(1600000000000)/","deleted":false,)"
                R"("properties":{"text":"x"}})"));
            ASSERT_TRUE(db->addOrUpdate(note, zuzedozav::override::server));
        }
        svc.reset(new zuzedozav_t(constants::oauthInfo));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::thread::sync::timing_t timing;
        timing.initial = std::chrono::seconds(600);
        timing.interval = std::chrono::seconds(600);
        svcsync.reset(new zuzedozav::thread::sync(timing));
        svcsync->start();
    }

    std::vector<std::string> requests()
    {
        std::vector<std::string> paths;
        const velmora::json_t all = parse(service.control("GET", "requests"))["requests"];
        for (const velmora::json_t& r : all)
            paths.push_back(r["path"].asString().string());
        return paths;
    }
    int count(const std::string& path)
    {
        int n = 0;
        for (const std::string& p : requests())
            n += p == path;
        return n;
    }
    boost::optional<std::string> stored() const { return credentials::load(paths::userdata); }

    standin_t service{{"--items", "40"}};
    testsupport::temp_dir_t dir;
    wxTimer ticker;
    gui::frame_t* frame = nullptr;
};

// Menu command `id` to the frame, as the menu bar sends it.
void command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// A frame whose first message finds no client yet.
gui::frame_t* frameBeforeClient(world_t& world)
{
    world.frame = new gui::frame_t();
    world.frame->Show();
    testsupport::pump();
    return world.frame;
}

// --- conditions and checks on the wizard

bool on(W* w, W::page_t page) { return w->GetCurrentPage() == w->page(page); }

struct buttons_t {
    bool back, next, cancel;
};

void expectButtons(W* w, buttons_t b, const std::string& where)
{
    EXPECT_EQ(enabled(w, wxID_BACKWARD), b.back) << where << ": Back";
    EXPECT_EQ(enabled(w, wxID_FORWARD), b.next) << where << ": Next";
    EXPECT_EQ(enabled(w, wxID_CANCEL), b.cancel) << where << ": Cancel";
}

// The panel of the download page that shows: 0 confirming, 1 succeeded,
// 2 complete, 3 error, -1 none; more than one fails.
int panel(W* w)
{
    const DownloadDataPage* p = w->downloadDataPage;
    wxPanel* panels[] = {p->confirmingPanel, p->succeededPanel, p->completePanel, p->errorPanel};
    int shown = -1;
    for (int i = 0; i < 4; ++i)
        if (panels[i]->IsShown()) {
            EXPECT_EQ(shown, -1) << "two panels at once";
            shown = i;
        }
    return shown;
}

wxButton* authorizeButton(W* w) { return w->authorizeAccountPage->authorizeButton; }

// The 3000 ms wait ends now.
void fireWait(W* w)
{
    ASSERT_TRUE(w->authorizeTimer().IsRunning());
    w->authorizeTimer().Stop();
    w->authorizeTimer().Notify();
}

void shoot(W* w, const std::string& name) { guitest::screenshot(w, "authwizard-" + name); }

// The steps from the authorisation page (Next disabled) to a completed
// first download, then Finish.
void authorizeAndDownload(wizard_driver_t& d, const std::string& shots)
{
    d.then("authorisation page", [](W* w) {
         expectButtons(w, {true, false, true}, "authorisation page");
         EXPECT_TRUE(authorizeButton(w)->IsEnabled());
         EXPECT_TRUE(click(authorizeButton(w)));
     })
        .then("the launch waits", [shots](W* w) {
            EXPECT_FALSE(authorizeButton(w)->IsEnabled());
            EXPECT_FALSE(enabled(w, wxID_FORWARD)) << "Next waits 3000 ms";
            if (!shots.empty())
                shoot(w, shots + "authorize-waiting");
            fireWait(w);
            EXPECT_TRUE(enabled(w, wxID_FORWARD));
            EXPECT_TRUE(click(w, wxID_FORWARD));
        })
        .when("downloading", [](W* w) { return on(w, W::downloadData) && panel(w) == 1; },
              [shots](W* w) {
                  expectButtons(w, {false, false, true}, "downloading");
                  EXPECT_EQ(w->downloadDataPage->downloadThrobber->IsPlaying(), bool(iconres))
                      << "the throbber plays when the archive has it";
                  if (!shots.empty())
                      shoot(w, shots + "downloading");
              })
        .when("complete", [](W* w) { return panel(w) == 2; },
              [shots](W* w) {
                  expectButtons(w, {false, true, false}, "complete");
                  EXPECT_EQ(w->FindWindow(wxID_FORWARD)->GetLabel(), "&Finish");
                  EXPECT_NE(w->downloadDataPage->statusLabel->GetLabel(), "...");
                  if (!shots.empty())
                      shoot(w, shots + "complete");
                  // Notifications queued before the first was handled all
                  // read completed: one complete state.
                  gui::sendMessage(w, 1);
                  gui::sendMessage(w, 1);
                  testsupport::pump();
                  EXPECT_EQ(panel(w), 2);
                  expectButtons(w, {false, true, false}, "complete again");
                  EXPECT_TRUE(click(w, wxID_FORWARD));
              },
              std::chrono::seconds(60));
}

TESTSUPPORT_CHILD_TEST(GuiAuthWizardChild, Roads)
{
    testsupport::startGui();
    {
        // First start: no token, no items. The frame's first message opens
        // the wizard on the introduction; the skipped page is not skipped.
        SCOPED_TRACE("first start");
        // The shipped pictures: the wizard's and the throbber (the other
        // rows run without an archive: no picture, blank throbbers).
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        const std::filesystem::path archive = testsupport::source_dir() / "resources" / "icons.zip";
        iconres.reset(new zip::resource_t(boost::filesystem::path(archive.string())));
        world_t world;
        world.client(false);
        online(true);
        browser_prompt_t prompt;
        wizard_driver_t d;
        d.when("introduction", [](W* w) { return on(w, W::introduction); },
               [](W* w) {
                   expectButtons(w, {false, true, true}, "introduction");
                   shoot(w, "1-introduction");
                   EXPECT_TRUE(click(w, wxID_FORWARD));
               })
            .then("account question", [](W* w) {
                ASSERT_TRUE(on(w, W::confirmAccount));
                expectButtons(w, {true, true, true}, "account question");
                EXPECT_FALSE(w->confirmAccountPage->createAccountRadio->GetValue());
                EXPECT_FALSE(w->confirmAccountPage->haveAccountRadio->GetValue()) << "no answer chosen yet";
                shoot(w, "2-account-question");
                EXPECT_TRUE(
                    click(w, ConfirmAccountPage::ID_WHAT_IS));  // what is it: the service's about page
                EXPECT_TRUE(click(w, wxID_FORWARD));
            })
            .then("account creation", [](W* w) {
                ASSERT_TRUE(on(w, W::createAccount)) << "no answer: the creation page";
                expectButtons(w, {true, true, true}, "account creation");
                shoot(w, "3-account-creation");
                EXPECT_TRUE(click(w, CreateAccountPage::ID_CREATE));
                EXPECT_TRUE(click(w, wxID_FORWARD));
                ASSERT_TRUE(on(w, W::authorizeAccount));
                shoot(w, "4-authorize");
            });
        authorizeAndDownload(d, "5-");
        world.frame = new gui::frame_t();
        world.frame->Show();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(90)));
        EXPECT_EQ(d.wizards, 1);
        EXPECT_EQ(d.pages, (std::vector<int>{W::introduction, W::confirmAccount, W::createAccount,
                                             W::authorizeAccount, W::downloadData}));
        EXPECT_TRUE(prompt.boxes.empty()) << prompt.boxes.front().caption;
        ASSERT_EQ(prompt.urls.size(), 3u);
        EXPECT_EQ(prompt.urls[0], wxString(world.service.origin() + "/about"));
        EXPECT_EQ(prompt.urls[1], wxString(world.service.origin() + "/register"));
        EXPECT_TRUE(prompt.urls[2].StartsWith(wxString(world.service.origin() + "/api/oauth-authorize?")));
        ASSERT_TRUE(world.stored()) << "the token is in the keyring";
        EXPECT_TRUE(svc->authorized());
        EXPECT_GT(db->getTypeCounts(zuzedozav::type::everything), 0u) << "the first download was stored";
        EXPECT_EQ(world.count("/api/oauth-request-token"), 1);
        EXPECT_EQ(world.count("/api/oauth-authorize"), 1);
        EXPECT_EQ(world.count("/api/oauth-access-token"), 1);
        EXPECT_GE(world.count("/api/users/me/sync"), 1);
        iconres.reset();
    }
    {
        // Authorize with stored items: the erase question answered No, the
        // wizard starts on the authorisation page with the account chosen;
        // Back and Next pass over the skipped creation page; Cancel asks
        // nothing (there is data) and no token was made.
        SCOPED_TRACE("authorize with items");
        world_t world;
        world.client(true);
        online(true);
        browser_prompt_t prompt;
        prompt.expect("Reset?", wxNO);
        wizard_driver_t d;
        d.when("authorisation page", [](W* w) { return on(w, W::authorizeAccount); },
               [](W* w) {
                   expectButtons(w, {true, false, true}, "authorisation page");
                   EXPECT_TRUE(w->confirmAccountPage->haveAccountRadio->GetValue());
                   EXPECT_TRUE(w->createAccountPage->skipped());
                   EXPECT_TRUE(click(w, wxID_BACKWARD));
                   EXPECT_TRUE(on(w, W::confirmAccount)) << "Back passes over the skipped page";
                   EXPECT_TRUE(click(w, wxID_FORWARD));
                   EXPECT_TRUE(on(w, W::authorizeAccount)) << "Next passes over it too";
                   EXPECT_FALSE(enabled(w, wxID_FORWARD));
                   press(w, WXK_ESCAPE);  // Cancel, without a question
               });
        world.frame = new gui::frame_t();
        world.frame->Show();
        testsupport::pump();
        command(world.frame, 16);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(30)));
        EXPECT_EQ(d.pages, (std::vector<int>{W::authorizeAccount, W::confirmAccount, W::authorizeAccount}));
        EXPECT_EQ(prompt.boxes.size(), 1u);
        EXPECT_FALSE(world.stored());
        EXPECT_EQ(world.count("/api/oauth-request-token"), 0);
    }
    {
        // Authorize without items or token: the question page; the have-an-
        // account choice skips the creation page, the other restores it;
        // Cancel asks, No stays, Yes ends.
        SCOPED_TRACE("authorize without items");
        world_t world;
        frameBeforeClient(world);
        world.client(false);
        online(true);
        browser_prompt_t prompt;
        const wxString warning = "Brindle has not received authorization. If you cancel now, you will not be able to "
                                 "access your information though it. Are you sure you want to cancel?";
        prompt.expect("Warning", wxNO, warning).expect("Warning", wxYES, warning);
        wizard_driver_t d;
        d.when("account question", [](W* w) { return on(w, W::confirmAccount); },
               [](W* w) {
                   EXPECT_TRUE(click(w->confirmAccountPage->haveAccountRadio));
                   EXPECT_TRUE(click(w, wxID_FORWARD));
                   EXPECT_TRUE(on(w, W::authorizeAccount));
                   EXPECT_TRUE(click(w, wxID_BACKWARD));
                   EXPECT_TRUE(click(w->confirmAccountPage->createAccountRadio));
                   EXPECT_TRUE(click(w, wxID_FORWARD));
                   EXPECT_TRUE(on(w, W::createAccount));
                   EXPECT_TRUE(click(w, wxID_CANCEL));
                   EXPECT_TRUE(on(w, W::createAccount)) << "No keeps the page";
                   EXPECT_TRUE(click(w, wxID_CANCEL));
               });
        command(world.frame, 16);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(30)));
        EXPECT_EQ(d.pages, (std::vector<int>{W::confirmAccount, W::authorizeAccount, W::confirmAccount,
                                             W::createAccount}));
        EXPECT_EQ(prompt.boxes.size(), 2u);
        EXPECT_FALSE(world.stored());
    }
    {
        // Offline: going online declined (nothing sent, the button stays),
        // then accepted; offline again on reaching the download page: no
        // exchange, the failed state; Cancel asks nothing (there are items).
        SCOPED_TRACE("offline");
        world_t world;
        world.client(true);
        online(false);
        browser_prompt_t prompt;
        prompt.expect("Reset?", wxNO).expect("Go Online?", wxCANCEL).expect("Go Online?", wxOK);
        wizard_driver_t d;
        d.when("authorisation page", [](W* w) { return on(w, W::authorizeAccount); },
               [&world](W* w) {
                   EXPECT_TRUE(click(authorizeButton(w)));
                   EXPECT_TRUE(authorizeButton(w)->IsEnabled()) << "declined: the button stays";
                   EXPECT_FALSE(w->authorizeTimer().IsRunning());
                   EXPECT_FALSE(enabled(w, wxID_FORWARD));
                   EXPECT_EQ(world.count("/api/oauth-request-token"), 0);
                   EXPECT_TRUE(click(authorizeButton(w)));
                   EXPECT_TRUE(online());
                   fireWait(w);
                   online(false);
                   EXPECT_TRUE(click(w, wxID_FORWARD));
               })
            .when("failed", [](W* w) { return panel(w) == 3; },
                  [&world](W* w) {
                      expectButtons(w, {true, false, true}, "failed");
                      EXPECT_EQ(world.count("/api/oauth-access-token"), 0) << "no exchange while offline";
                      shoot(w, "6-failed");
                      EXPECT_TRUE(click(w, DownloadDataPage::ID_TROUBLESHOOT));
                      EXPECT_TRUE(click(w, wxID_BACKWARD));
                      EXPECT_TRUE(on(w, W::authorizeAccount));
                      EXPECT_FALSE(enabled(w, wxID_FORWARD)) << "the wait starts again";
                      EXPECT_TRUE(click(w, wxID_CANCEL));
                  });
        world.frame = new gui::frame_t();
        world.frame->Show();
        testsupport::pump();
        command(world.frame, 16);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(30)));
        ASSERT_EQ(prompt.urls.size(), 2u);
        EXPECT_EQ(prompt.urls[1], wxString(constants::makerWebBase + "/brindle_authorization_failed.html"));
        EXPECT_FALSE(world.stored());
        EXPECT_EQ(world.count("/api/oauth-request-token"), 1);
    }
    {
        // A silent browser: the verification fails; Back, a second launch
        // with a browser that fetches, and the download completes.
        SCOPED_TRACE("silent browser");
        world_t world;
        world.client(false);
        online(true);
        browser_prompt_t prompt;
        prompt.fetch = false;
        wizard_driver_t d;
        d.when("introduction", [](W* w) { return on(w, W::introduction); },
               [](W* w) {
                   EXPECT_TRUE(click(w, wxID_FORWARD));
                   EXPECT_TRUE(click(w->confirmAccountPage->haveAccountRadio));
                   EXPECT_TRUE(click(w, wxID_FORWARD));
                   EXPECT_TRUE(click(authorizeButton(w)));
                   fireWait(w);
                   EXPECT_TRUE(click(w, wxID_FORWARD));
               })
            .when("failed", [](W* w) { return panel(w) == 3; },
                  [&prompt](W* w) {
                      expectButtons(w, {true, false, true}, "failed");
                      EXPECT_TRUE(click(w, wxID_BACKWARD));
                      prompt.fetch = true;
                  });
        authorizeAndDownload(d, "");
        world.frame = new gui::frame_t();
        world.frame->Show();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(90)));
        EXPECT_EQ(d.pages, (std::vector<int>{W::introduction, W::confirmAccount, W::authorizeAccount,
                                             W::downloadData, W::authorizeAccount, W::downloadData}));
        EXPECT_TRUE(world.stored());
        EXPECT_EQ(world.count("/api/oauth-request-token"), 2);
        EXPECT_EQ(world.count("/api/oauth-access-token"), 2) << "the first exchange refused, the second served";
    }
}

TESTSUPPORT_CHILD_TEST(GuiAuthWizardChild, CancelDuringDownload)
{
    testsupport::startGui();
    world_t world;
    world.client(false);
    online(true);
    // The pages of the account are held up: the round is still running when
    // the wizard goes.
    world.service.fault("/api/users/me/sync", "stall", 1, "\"seconds\": 3");
    browser_prompt_t prompt;
    wizard_driver_t d;
    d.when("introduction", [](W* w) { return on(w, W::introduction); },
           [](W* w) {
               EXPECT_TRUE(click(w, wxID_FORWARD));
               EXPECT_TRUE(click(w->confirmAccountPage->haveAccountRadio));
               EXPECT_TRUE(click(w, wxID_FORWARD));
               EXPECT_TRUE(click(authorizeButton(w)));
               fireWait(w);
               EXPECT_TRUE(click(w, wxID_FORWARD));
           })
        .when("downloading", [](W* w) { return panel(w) == 1 && svcsync->busy(); },
              [](W* w) {
                  shoot(w, "7-downloading-status");
                  EXPECT_TRUE(click(w, wxID_CANCEL));  // no question: a token is held
              },
              std::chrono::seconds(30));
    world.frame = new gui::frame_t();
    world.frame->Show();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(world.stored());
    // The round goes on (its stalled page fails it) and its notifications
    // find no wizard; the next round syncs with the token kept.
    EXPECT_TRUE(svcsync->busy());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !svcsync->busy(); }, std::chrono::seconds(30)));
    syncStatusChanged();
    testsupport::pump();
    svcsync->trigger();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return db->getTypeCounts(zuzedozav::type::everything) > 0; },
                                       std::chrono::seconds(60)));
}

TESTSUPPORT_CHILD_TEST(GuiAuthWizardChild, CancelDuringWait)
{
    testsupport::startGui();
    world_t world;
    world.client(false);
    online(true);
    browser_prompt_t prompt;
    prompt.expect("Warning", wxYES);
    wizard_driver_t d;
    d.when("introduction", [](W* w) { return on(w, W::introduction); },
           [](W* w) {
               EXPECT_TRUE(click(w, wxID_FORWARD));
               EXPECT_TRUE(click(w->confirmAccountPage->haveAccountRadio));
               EXPECT_TRUE(click(w, wxID_FORWARD));
               EXPECT_TRUE(click(authorizeButton(w)));
               EXPECT_TRUE(w->authorizeTimer().IsRunning());
               EXPECT_TRUE(click(w, wxID_CANCEL));  // no token yet: the question
           });
    world.frame = new gui::frame_t();
    world.frame->Show();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return d.done() && !openWizard(); }, std::chrono::seconds(30)));
    // Past the wait: the stopped timer never reaches the destroyed wizard.
    testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(3500));
    EXPECT_EQ(prompt.boxes.size(), 1u);
    EXPECT_FALSE(world.stored());
}

}  // namespace
}  // namespace dialogstest
