// The commands that reach the service client and the sync thread, with the
// real objects over a real profile and the prompt seam scripted: the
// notebook commands, Sync and Exit on the real thread (offline, so a round
// makes no request), and the first-run authorisation opening the wizard;
// Sync and Stop Sync against the stand-in service.
#include <chrono>
#include <sstream>
#include <string>

#include <wx/statusbr.h>

#include "constants.h"
#include "globals.h"
#include "standin.h"
#include "testca.h"
#include "dialogs/authwizard.h"
#include "dialogs/notebooksettings.h"
#include "gui/home/homewindow.h"
#include "scripted_prompt.h"
#include "shell_fixture.h"
#include "signals.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/services.h"
#include "zuzedozav/service/sync.h"

namespace shelltest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;

class GuiFrameCommands : public frame_test {
protected:
    GuiFrameCommands()
    {
        openDb();
        db->user.shard(velmora::u8string("ab"));
        zuzedozav::services::setDataChanged([] { dataChanged(); });
    }
    ~GuiFrameCommands() override
    {
        svcsync.reset();
        zuzedozav::services::setDataChanged({});
    }
    // The client after the frame: its first message finds no client.
    gui::frame_t* frameWithClient()
    {
        gui::frame_t* frame = makeFrame();
        svc.reset(new zuzedozav_t(constants::oauthInfo));
        return frame;
    }
};

TEST_F(GuiFrameCommands, NewNotebookThroughTheDialogAndDeleteAfterYes)
{
    gui::frame_t* frame = frameWithClient();
    {
        modaldriver_t<notebooksettings_t> cancel([](notebooksettings_t* d) { d->EndModal(wxID_CANCEL); });
        int fired = 0;
        boost::signals2::scoped_connection c = dataChanged.connect([&] { ++fired; });
        command(frame, 27);
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_EQ(fired, 0) << "a cancelled dialog stores nothing";
        EXPECT_EQ(db->nextChange(), 0);
    }
    std::string preset;
    modaldriver_t<notebooksettings_t> ok([&](notebooksettings_t* d) {
        preset = d->name().string();
        d->name(velmora::u8string("Garden"));
        d->theme(velmora::u8string("forest"));
        d->accent(velmora::u8string("moss"));
        d->EndModal(wxID_OK);
    });
    command(frame, 27);
    EXPECT_EQ(preset, "New Notebook");
    ASSERT_NE(db->nextChange(), 0) << "the new notebook is queued for the service";
    const std::string change = db->change(db->nextChange())->string();
    EXPECT_NE(change.find("Garden"), std::string::npos) << change;

    // Find it among the stored notebooks and delete it.
    zuzedozav::uuid_t made;
    for (const auto& id : db->getContents(zuzedozav::uuid_t::all(), zuzedozav::type::ntbk))
        made = id;
    if (!made.isValid()) {
        const auto at = change.find("/UUID(");
        ASSERT_NE(at, std::string::npos);
        made = zuzedozav::uuid_t(change.substr(at, 44));
    }
    ASSERT_TRUE(made.isValid());
    ASSERT_NE(db->index(made), 0u);
    frame->home()->setNotebookPersona(made, zuzedozav::type::everything);
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Confirm", wxNO);
    command(frame, 28);
    EXPECT_NE(db->index(made), 0u) << "No deletes nothing";
    prompt.expect("Confirm", wxYES);
    command(frame, 28);
    EXPECT_EQ(db->index(made), 0u);
}

// Before the first sync the account's shard is unknown: no notebook can be
// made. Each road to the command (menu, key, the New Notebook tile) comes
// here, and here the failure is told, not thrown on.
TEST_F(GuiFrameCommands, NewNotebookBeforeTheShardIsKnownSaysSo)
{
    db->user.shard(velmora::u8string(""));
    gui::frame_t* frame = frameWithClient();
    modaldriver_t<notebooksettings_t> ok([](notebooksettings_t* d) { d->EndModal(wxID_OK); });
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Error", wxOK);
    int fired = 0;
    boost::signals2::scoped_connection c = dataChanged.connect([&] { ++fired; });
    EXPECT_NO_THROW(command(frame, menuid::notebookNew));
    EXPECT_EQ(ok.seen, 1);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_TRUE(prompt.boxes[0].text.StartsWith("The notebook could not be created.")) << prompt.boxes[0].text;
    EXPECT_NE(prompt.boxes[0].text.Find("shard"), wxNOT_FOUND) << prompt.boxes[0].text;
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(db->nextChange(), 0) << "nothing queued";
}

TEST_F(GuiFrameCommands, SyncOnTheRealThreadThenExitStopsIt)
{
    gui::frame_t* frame = frameWithClient();
    zuzedozav::thread::sync::timing_t timing;
    timing.initial = std::chrono::seconds(60);
    timing.interval = std::chrono::seconds(60);
    svcsync.reset(new zuzedozav::thread::sync(timing));
    zuzedozav_t::_online(false);  // a round then makes no request
    EXPECT_TRUE(enabled(frame, 26) == false);
    EXPECT_FALSE(enabled(frame, 25)) << "offline and unauthorised";

    command(frame, 25);
    EXPECT_TRUE(svcsync->running());
    EXPECT_TRUE(pumpUntil([&] { return frame->GetStatusBar()->GetStatusText(0) == "Offline, sync skipped"; },
                          std::chrono::seconds(10)));
    command(frame, 26);  // an interrupt of the wait: the loop goes on
    EXPECT_TRUE(pumpUntil([&] { return frame->GetStatusBar()->GetStatusText(0) == "Sync interrupted"; },
                          std::chrono::seconds(10)));

    command(frame, wxID_EXIT);
    EXPECT_FALSE(svcsync->running()) << "the sync thread ends before the frame";
    pump();
    syncStatusChanged();  // nothing reaches the closed frame
    pump();
}

TEST_F(GuiFrameCommands, SyncAndStopSyncAgainstTheStandIn)
{
    testsupport::standin_t service({"--items", "60"});
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    openCfg();
    gui::frame_t* frame = makeFrame();
    std::istringstream in(service.control("POST", "access-token"));
    velmora::json_t token(velmora::json::Null);
    in >> token;
    svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(token["key"].asString().string(),
                                                                   token["secret"].asString().string())));
    svc->callTimeout(std::chrono::seconds(4));
    zuzedozav::thread::sync::timing_t timing;
    timing.initial = std::chrono::seconds(60);
    timing.interval = std::chrono::seconds(60);
    svcsync.reset(new zuzedozav::thread::sync(timing));
    zuzedozav_t::_online(true);
    auto statusStarts = [&](const char* text) {
        return frame->GetStatusBar()->GetStatusText(0).StartsWith(wxString::FromUTF8(text));
    };

    command(frame, 25);
    EXPECT_TRUE(pumpUntil([&] { return statusStarts("Sync completed"); }, std::chrono::seconds(60)))
        << frame->GetStatusBar()->GetStatusText(0);
    EXPECT_GT(db->getTypeCounts(zuzedozav::type::everything), 0u);

    // A stalled page holds the round; Stop Sync or the call's limit ends it,
    // and the thread waits for its next round.
    service.fault("/api/users/me/sync", "stall", 1, "\"seconds\": 30");
    command(frame, 25);
    pumpUntil([] { return false; }, std::chrono::seconds(1));  // the round is inside the stalled call
    command(frame, 26);
    EXPECT_TRUE(pumpUntil([&] { return statusStarts("Sync interrupted") || statusStarts("Error in sync thread"); },
                          std::chrono::seconds(20)))
        << frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(svcsync->running());

    command(frame, wxID_EXIT);
    EXPECT_FALSE(svcsync->running());
    pump();
    svcsync.reset();
    svc.reset();
    globals::deinitService();
    zuzedozav_t::_online(false);
}

TEST_F(GuiFrameCommands, FirstRunOpensTheWizardOnce)
{
    svc.reset(new zuzedozav_t(constants::oauthInfo));
    testsupport::scripted_prompt_t prompt;
    // Cancelled at once: without a token or data the wizard asks first.
    prompt.expect("Warning", wxYES);
    modaldriver_t<authwizard_t> cancel([](authwizard_t* w) {
        EXPECT_EQ(w->GetCurrentPage(), w->page(authwizard_t::introduction));
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(w->FindWindow(wxID_CANCEL));
        w->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    });
    makeFrame();
    pump();
    EXPECT_EQ(cancel.seen, 1);
    EXPECT_EQ(prompt.boxes.size(), 1u);

    // Local data but no token (forgotten): no wizard.
    std::istringstream in("{\"uuid\":\"/UUID(1a3c0000-0000-4000-8000-000000000009)/\",\"type\":\"/Type(Note)/\","
                          "\"modified\":\"/Date(1000)/\"}");
    velmora::json_t note = velmora::json::Null;
    in >> note;
    ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(note), zuzedozav::override::server));
    makeFrame();
    pump();
    EXPECT_EQ(cancel.seen, 1);
    EXPECT_EQ(prompt.boxes.size(), 1u);
}

}  // namespace
}  // namespace shelltest
