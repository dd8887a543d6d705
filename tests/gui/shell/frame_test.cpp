// The frame's messages and commands on a real frame over a real profile:
// the title with and without user information and offline, Work Offline,
// data changed handled at once on the GUI thread, the stored size, the
// notebook commands through the plain settings dialog, the commands that
// are not built yet, what a destroyed frame receives, and its first size.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <boost/optional/optional_io.hpp>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "constants.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/notebooksettings.h"
#include "dialogs/optionsdialog.h"
#include "gui/focusitem.h"
#include "gui/home/homelayout.h"
#include "gui/home/homewindow.h"
#include "gui/shell/fontwarmup.h"
#include "gui/wxstring.h"
#include "scripted_prompt.h"
#include "shell_fixture.h"
#include "velmora/comms/connector.h"
#include "signals.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/services.h"

namespace shelltest {
namespace {

using testsupport::pump;
using testsupport::pumpUntil;

// Reads one JSON value from the text through the stream operator. The Null is just a starting
// value, which the extraction replaces.
velmora::json_t _parse(const std::string& text)
{
    std::istringstream in(text);
    velmora::json_t v = velmora::json::Null;
    in >> v;
    return v;
}

// The bare id. _item wraps it as /UUID(...)/ for the stored JSON, while the tests pass it
// unwrapped to uuid_t to name the same notebook.
const std::string cNotebook = "1a3c0000-0000-4000-8000-000000000001";

// Builds the JSON of a stored item with a fixed name and modification time. The extra text is
// spliced in before the closing brace, so it must bring its own leading comma, as in
// ,"properties":{...}.
std::string _item(const std::string& id, const std::string& type, const std::string& more = "")
{
    return "{\"uuid\":\"/UUID(" + id + ")/\",\"type\":\"/Type(" + type +
           ")/\",\"modified\":\"/Date(1000)/\",\"name\":\"Kitchen\"" + more + "}";
}

class GuiFrame : public frame_test {
protected:
    // The profile is open before a test body runs, so a test can store items or a window size
    // before it makes the frame.
    GuiFrame() { openDb(); }
    // Clears the process-wide hook that the notebook settings test installs, so that it does not
    // carry over into the next test.
    ~GuiFrame() override { zuzedozav::services::setDataChanged({}); }
    std::string title(gui::frame_t* frame) { return frame->GetTitle().utf8_string(); }
};

TEST_F(GuiFrame, TitleFollowsUserInformationAndTheOnlineSwitch)
{
    // The part of the title after the user's name. With no name to show, the title is this text
    // alone, leading dash included.
    const std::string tail = " - " + constants::nameAndVersion.string();
    // The online switch is static and outlives a test, so it is set here rather than taken as an
    // earlier test left it.
    zuzedozav_t::_online(true);
    gui::frame_t* frame = makeFrame();
    EXPECT_EQ(title(frame), constants::nameAndVersion.string()) << "built before anything is known";

    userInfoUpdated();
    pump();
    EXPECT_EQ(title(frame), tail) << "no stored name";

    db->user.name(velmora::u8string("Ann Lee"));
    db->user.nickname(velmora::u8string("annie"));
    userInfoUpdated();
    pump();
    EXPECT_EQ(title(frame), "Ann Lee (annie)" + tail);
    EXPECT_FALSE(checked(frame, 18));
    EXPECT_TRUE(enabled(frame, 16));

    // The command toggles the switch itself, so the flag is checked straight away; the title and
    // menu states are read after a pump.
    command(frame, 18);  // Work Offline
    EXPECT_FALSE(velmora::comms::is_online());
    pump();
    EXPECT_EQ(title(frame), "Ann Lee (annie) (offline)" + tail);
    EXPECT_TRUE(checked(frame, 18));
    EXPECT_FALSE(enabled(frame, 16)) << "Authorize needs the network";

    // Set directly and not through the menu: the title and the check mark must follow the switch,
    // whoever changes it.
    zuzedozav_t::_online(true);  // any other switch counts the same
    pump();
    EXPECT_EQ(title(frame), "Ann Lee (annie)" + tail);
    EXPECT_FALSE(checked(frame, 18));

    // The nickname stays stored as "annie". Only the name goes, and that alone must empty the user
    // part of the title.
    db->user.name(boost::none);
    userInfoUpdated();
    pump();
    EXPECT_EQ(title(frame), tail) << "an empty name hides the nickname";
}

TEST_F(GuiFrame, MenuStatesWithoutServiceObjectsAreLeftAlone)
{
    zuzedozav_t::_online(true);
    gui::frame_t* frame = makeFrame();
    wxMenuBar* bar = frame->GetMenuBar();
    // No client and no sync thread: their three entries keep what they had.
    for (bool start : {true, false}) {
        // Both starting values are tried: an entry that the update forced on would pass with true
        // alone, and one forced off would pass with false alone.
        for (int id : {17, 25, 26})
            bar->Enable(id, start);
        frame->UpdateWindowUI(wxUPDATE_UI_NONE);
        for (int id : {17, 25, 26})
            EXPECT_EQ(bar->IsEnabled(id), start) << id;
    }
    // The home persona disables Home Screen; the focus kind drives the rest.
    EXPECT_FALSE(enabled(frame, 21));
    // Leaves the home screen, so that entry 21, disabled a moment ago, becomes available.
    command(frame, 22);
    // The notebook view's list takes the focus and reports its kind: settled
    // before the kinds below are set by hand.
    pump();
    EXPECT_TRUE(enabled(frame, 21));
    // The same entry is checked under two focus kinds: 28 is enabled for a notebook tile and
    // disabled again for a task, so it must follow each change and not just the first.
    focusitem::set(focusitem::notebookTile);
    pump();
    EXPECT_TRUE(enabled(frame, 28));
    EXPECT_FALSE(enabled(frame, 36));
    focusitem::set(focusitem::notebookTask);
    pump();
    EXPECT_FALSE(enabled(frame, 28));
    EXPECT_TRUE(enabled(frame, 40));
    // The focus kind is not held by the frame, so it is cleared here and not left set for later
    // tests.
    focusitem::clear();
    pump();
}

// The frame takes the font loaded beside the start-up: its status bar lays
// out its text on the warmed map.
TEST_F(GuiFrame, TheFrameTakesTheWarmedFontMap)
{
    PangoFontMap* before = pango_cairo_font_map_get_default();
    gui::detail::startFontWarmup();
    gui::detail::warmFonts();
    // Nothing here takes the map explicitly; making the frame has to do it. The worker must have
    // been started and told the font before this line.
    gui::frame_t* frame = makeFrame();
    PangoFontMap* warmed = pango_cairo_font_map_get_default();
    EXPECT_NE(warmed, before);
    // A new default map does not prove that an existing widget uses it, so the status bar's own
    // context is asked. The widget owns that context, so it is not released here.
    PangoContext* context = gtk_widget_get_pango_context(frame->GetStatusBar()->GetHandle());
    EXPECT_EQ(pango_context_get_font_map(context), warmed);
    EXPECT_GT(frame->GetStatusBar()->GetSize().y, 5);
}

TEST_F(GuiFrame, DataChangedOnTheGuiThreadIsHandledAtOnce)
{
    // Stored before the frame exists and without firing the signal, so the home window holds
    // nothing until dataChanged is called below.
    ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(_parse(_item(cNotebook, "Note"))), zuzedozav::override::server));
    gui::frame_t* frame = makeFrame();
    EXPECT_EQ(frame->home()->heldCount(zuzedozav::uuid_t::all()), 0u);
    dataChanged();  // no pump
    EXPECT_EQ(frame->home()->heldCount(zuzedozav::uuid_t::all()), 1u);
}

// With no size stored the frame opens showing five by three tiles of the
// wider look above its status bar, whole on the display and centred on it.
TEST_F(GuiFrame, TheFirstSizeShowsTheTilesWholeAndCentred)
{
    gui::frame_t* frame = makeFrame();
    int w = 0, h = 0;
    // Measures the same label in the same font as the tiles' size is worked out from, so the
    // expected cell follows the desktop font instead of a fixed pixel count.
    frame->home()->GetTextExtent(gui::wx(zuzedozav::notebook_t::allMyStuff().name), &w, &h, nullptr, nullptr,
                                 wxNORMAL_FONT);
    const wxSize cell = gui::home::tileGeometry(w, h, 1).cellSize;
    const wxRect work = wxDisplay(0u).GetClientArea();
    const wxRect at = frame->GetScreenRect();
    std::cout << "first size " << at.width << "x" << at.height << ", client " << frame->GetClientSize().x << "x"
              << frame->GetClientSize().y << ", cell " << cell.x << "x" << cell.y << std::endl;
    EXPECT_TRUE(work.Contains(at));
    const wxSize client = frame->home()->GetClientSize();
    EXPECT_GE(client.x, 5 * cell.x);
    EXPECT_GE(client.y, 3 * cell.y);
    EXPECT_TRUE(frame->GetStatusBar()->IsShownOnScreen());
    // Halving whole pixels rounds down, so an exact match cannot be asked for. On a work area from
    // 0 to 1920 the centre is 960; a frame 801 wide at x 559 gives 559 + 400 = 959, one off and
    // within the limit of 2.
    EXPECT_LE(std::abs(at.x + at.width / 2 - (work.x + work.width / 2)), 2);
    EXPECT_LE(std::abs(at.y + at.height / 2 - (work.y + work.height / 2)), 2);
    frame->Destroy();
    pump();
}

TEST_F(GuiFrame, StoredSizeIsAppliedOnceAndWrittenWhenTheSizeRests)
{
    // Reads the database anew at each call, so the checks below see what was written and not what
    // the frame holds.
    auto stored = [this] {
        wxSize size;
        db->getWindowInfo("main", &size, nullptr);
        return size;
    };
    db->setWindowInfo("main", wxSize(700, 560), wxDefaultPosition);
    gui::frame_t* frame = makeFrame();

    frame->SetSize(wxSize(820, 610));
    pump();
    EXPECT_EQ(stored(), wxSize(700, 560)) << "sizes before the stored one was applied are not kept";

    // The first data change is what applies the stored size. It replaces the 820 by 610 set above,
    // and sizes set from here on are kept.
    dataChanged();
    pump();
    EXPECT_TRUE(pumpUntil([&] { return frame->GetSize() == wxSize(700, 560); }, std::chrono::seconds(5)));

    // A drag: many sizes, one write once the size has rested.
    for (int w = 720; w <= 800; w += 20)
        frame->SetSize(wxSize(w, 600));
    // The loop set five widths, 720 to 800 in steps of 20. Handling them must not write yet; the
    // later check expects the last one, 800 by 600.
    pump();
    EXPECT_EQ(stored(), wxSize(700, 560)) << "not yet";
    EXPECT_TRUE(runUntil([&] { return stored() == wxSize(800, 600); }, std::chrono::seconds(5)));

    // One that has not rested yet is written when the frame goes.
    frame->SetSize(wxSize(760, 580));
    pump();
    // Destroyed before the size has rested, so the write has to come from the frame's closing. The
    // pump lets the deferred deletion happen before the database is read.
    frame->Destroy();
    pump();
    EXPECT_EQ(stored(), wxSize(760, 580));
}

TEST_F(GuiFrame, NotebookSettingsEditsTheSelectedNotebook)
{
    ASSERT_TRUE(db->addOrUpdate(
        zuzedozav::block_t(_parse(_item(cNotebook, "Workbook", ",\"properties\":{\"theme\":\"sea\",\"accent\":\"teal\"}"))),
        zuzedozav::override::server));
    gui::frame_t* frame = makeFrame();
    svc.reset(new zuzedozav_t(constants::oauthInfo));  // the change queue's sink
    // Passes the service layer's change notice on to the signal the frame listens to. The
    // fixture's destructor removes it.
    zuzedozav::services::setDataChanged([] { dataChanged(); });

    // Nothing selected (the home screen): no dialog.
    {
        // The driver would still close a dialog opened by mistake, so a failure shows in the count
        // and does not leave the test stuck in a modal loop.
        modaldriver_t<notebooksettings_t> none([](notebooksettings_t* d) { d->EndModal(wxID_CANCEL); });
        command(frame, 29);
        EXPECT_EQ(none.seen, 0);
    }

    frame->home()->setNotebookPersona(zuzedozav::uuid_t(cNotebook), zuzedozav::type::everything);
    // Cancelled: the preset is the stored notebook and nothing changes.
    std::string preset;
    {
        modaldriver_t<notebooksettings_t> cancel([&](notebooksettings_t* d) {
            // The fields are copied while the dialog is open and joined into one string, so a
            // single comparison covers all three.
            preset = d->name().string() + "|" + d->theme().string() + "|" + d->accent().string();
            d->EndModal(wxID_CANCEL);
        });
        command(frame, 29);
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(preset, "Kitchen|sea|teal");
    // A key of 0 means that no change is queued.
    EXPECT_EQ(db->nextChange(), 0u);

    modaldriver_t<notebooksettings_t> confirm([&](notebooksettings_t* d) {
        d->name(velmora::u8string("Pantry"));
        d->theme(velmora::u8string("forest"));
        d->accent(velmora::u8string("moss"));
        d->EndModal(wxID_OK);
    });
    command(frame, 29);
    EXPECT_EQ(confirm.seen, 1);
    // Built from the id alone, so the values compared below do not come from the dialog's own
    // fields.
    zuzedozav::block_t after(zuzedozav::uuid_t(cNotebook), zuzedozav::override::local);
    EXPECT_EQ(after.name(), velmora::u8string("Pantry"));
    EXPECT_EQ(after.theme(), velmora::u8string("forest"));
    EXPECT_EQ(after.prop("accent").asString(), velmora::u8string("moss"));
    const auto key = db->nextChange();
    ASSERT_NE(key, 0u) << "the change is queued for the service";
    const std::string change = db->change(key)->string();
    EXPECT_NE(change.find("Pantry"), std::string::npos) << change;
    EXPECT_NE(change.find("moss"), std::string::npos) << change;
}

TEST_F(GuiFrame, DeleteNotebookAsksOnlyForARealNotebook)
{
    testsupport::scripted_prompt_t prompt;
    gui::frame_t* frame = makeFrame();
    // No answer is scripted for the first three commands: nothing selected, the notebook of
    // everything and the unfiled one must each pass without a question.
    command(frame, 28);  // home screen, nothing selected
    frame->home()->setNotebookPersona(zuzedozav::uuid_t::all(), zuzedozav::type::everything);
    command(frame, 28);
    frame->home()->setNotebookPersona(zuzedozav::uuid_t::unfiled(), zuzedozav::type::everything);
    command(frame, 28);
    EXPECT_TRUE(prompt.boxes.empty());

    // This id was never stored in this test, so the question depends on the selection alone. The
    // answer is No, and nothing has to be deleted.
    frame->home()->setNotebookPersona(zuzedozav::uuid_t(cNotebook), zuzedozav::type::everything);
    prompt.expect("Confirm", wxNO,
                  "Delete this notebook?\n\nNote that this will only remove the notebook itself. Its contents will "
                  "still exist in the All My Stuff notebook, and any other notebooks they're assigned to.");
    command(frame, 28);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].buttons, wxYES_NO);
    EXPECT_EQ(prompt.boxes[0].icon, wxICON_QUESTION);
}

TEST_F(GuiFrame, CommandsNotBuiltYetSaySo)
{
    testsupport::scripted_prompt_t prompt;
    gui::frame_t* frame = makeFrame();
    for (int id : {30, 31, 32, 33, 34}) {
        // Scripted before each command, because the box opens and is answered while the command
        // runs.
        prompt.expect("Unfinished", wxOK, "Sorry, this feature has not been fully implemented yet.");
        command(frame, id);
    }
    EXPECT_EQ(prompt.boxes.size(), 5u);
}

TEST_F(GuiFrame, ViewCommandsAndDialogs)
{
    openCfg();
    gui::frame_t* frame = makeFrame();
    command(frame, 24);
    EXPECT_FALSE(frame->home()->isHomePersona());
    EXPECT_TRUE(frame->home()->selectedNotebook() == zuzedozav::uuid_t::all());
    command(frame, 23);
    EXPECT_TRUE(frame->home()->selectedNotebook() == zuzedozav::uuid_t::unfiled());
    command(frame, 21);
    EXPECT_TRUE(frame->home()->isHomePersona());
    // Going home also drops the selection, so the unfiled notebook chosen before does not remain
    // the target of notebook commands.
    EXPECT_FALSE(frame->home()->selectedNotebook());

    wxString caption;
    {
        modaldriver_t<aboutdialog_t> about([&](aboutdialog_t* d) {
            // Read inside the driver, since the dialog is open only while the command runs.
            caption = d->GetTitle();
            d->EndModal(0);
        });
        command(frame, wxID_ABOUT);
    }
    EXPECT_EQ(caption, "About Brindle");
    modaldriver_t<optionsdialog_t> options([&](optionsdialog_t* d) {
        caption = d->GetTitle();
        d->EndModal(1);
    });
    command(frame, 20);
    EXPECT_EQ(caption, "Options");
}

TEST_F(GuiFrame, ADestroyedFrameReceivesNothing)
{
    // Other parts of the program may be connected already, so the counts are taken before the
    // frame is made and compared as differences.
    const auto online = onlineChanged.num_slots(), data = dataChanged.num_slots(), tick = tick2.num_slots();
    gui::frame_t* frame = makeFrame();
    EXPECT_EQ(dataChanged.num_slots(), data + 1);
    frame->Destroy();
    // Destroy only schedules the deletion of a top-level window; the pump carries it out, and the
    // signals below then meet a frame that is gone.
    pump();
    // Under ASan a late delivery would be a use after free.
    onlineChanged();
    dataChanged();
    userInfoUpdated();
    syncStatusChanged();
    authorizationChanged();
    alertsChanged();
    alertsNew();
    tick2();
    pump();
    // Back to the starting counts: the frame's connections ended with it, and a program that opens
    // frames repeatedly does not gather dead slots.
    EXPECT_EQ(onlineChanged.num_slots(), online);
    EXPECT_EQ(dataChanged.num_slots(), data);
    EXPECT_EQ(tick2.num_slots(), tick);
}

}  // namespace
}  // namespace shelltest
