// The options dialog and its four pages on a real profile: what each page
// shows for the stored settings and stores back at OK, checked in
// profile.cfg and storage.sqlite by the python3 peer; Cancel, Escape and the
// close box change nothing; the log switches only when its location does; a
// re-enabled warning is on disk before anything else can happen.
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>

#include "dialogs/cfgdisabledwarnings.h"
#include "dialogs/cfglog.h"
#include "dialogs/cfgstartup.h"
#include "dialogs/cfgzuzedozav.h"
#include "dialogs/optionsdialog.h"
#include "options_fixture.h"
#include "gui/messagewindow.h"
#include "screenshot.h"
#include "velmora/folders.h"

namespace dialogstest {
namespace {

using testsupport::pump;

constexpr long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// Adds the dialog's whole life to the profile that dialog_test builds for each test. A test
// changes cfg, passes run() a callback that checks and works the pages, then compares cfg with
// what held() reads back from disk.
class GuiOptionsDialog : public dialog_test {
protected:
    // The frame's road: build, fill, run modally with `drive`, fetch after a
    // result other than 0. Returns the modal result.
    int run(const std::function<void(optionsdialog_t*)>& drive)
    {
        optionsdialog_t dialog(nullptr, optionsdialog_t::ID_DIALOG, "Options", wxDefaultPosition,
                               wxSize(400, 300), cStyle);
        dialog.fill(*cfg);
        // Posted before ShowModal because that call does not return until the dialog ends. The
        // callback has to end the modal run itself, by OK, Cancel or a close, or the test hangs
        // here.
        whenModal<optionsdialog_t>(drive);
        const int result = dialog.ShowModal();
        // A result of 0 is what Cancel, Escape and the close box give, so fetch is skipped and cfg
        // stays as it was.
        if (result != 0)
            dialog.fetch(*cfg);
        return result;
    }
    static void ok(optionsdialog_t* d) { press(d, wxID_OK); }
    // Shows page `n` as a click on its label would.
    static void page(optionsdialog_t* d, int n)
    {
        // SetSelection sends the page-change events that a click would, which ChangeSelection
        // would not.
        d->book()->SetSelection(n);
        pump();
    }
    // Reads the interval from the profile on disk through the peer, not from cfg. A missing entry
    // counts as 120, the interval an untouched profile has, and a value that is no integer gives
    // -1, which matches no expected interval.
    long long storedMinutes()
    {
        const velmora::json_t v = held()["stored"]["tbu"];
        return v.isNoValue() ? 120 : v.asInteger(-1);
    }
};

// The expected values come from the peer's own model of the rules, so the page is compared with a
// second implementation instead of a table written here.
TEST_F(GuiOptionsDialog, AutoSyncShowsAndStoresIntervalsAsTheModelSays)
{
    // The fixed cases sit on the edges: 0 is never, 9 and 10 surround the floor, 59 to 61 cross
    // the hour, 5819 is 96 hours 59 minutes, and 7000 lies beyond what the hours control shows.
    std::vector<long long> cases = {0, 9, 10, 90, 120, 5819, 1, 59, 60, 61, 600, 5760, 7000};
    // The fixed seed repeats the same engine output on each run, so a failing random case can be
    // met again.
    std::mt19937 random(20261216);
    for (int i = 0; i < 12; ++i)
        cases.push_back(std::uniform_int_distribution<long long>(0, 6000)(random));
    std::ostringstream list;
    // Builds a JSON array by hand, such as [0,9,10], so that one peer process answers for all the
    // cases at once.
    list << "[";
    for (std::size_t i = 0; i < cases.size(); ++i)
        list << (i ? "," : "") << cases[i];
    list << "]";
    const auto r = peer({"autosync"}, list.str());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    velmora::json_t model(velmora::json::NoValue);
    std::istringstream in(r.out);
    in >> model;
    // Answers are matched to cases by position, so a different count must stop the test before the
    // loop indexes the model.
    ASSERT_EQ(model.size(), cases.size());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("stored " + std::to_string(cases[i]) + " minutes");
        cfg->timeBetweenUpdates(velmora::datetime::duration_t(velmora::datetime::minutes(cases[i])));
        const velmora::json_t& want = model[static_cast<int>(i)];
        // The checks below sit in a posted callback. This flag proves that it ran, since a
        // callback that never ran would report no failure.
        bool ran = false;
        run([&](optionsdialog_t* d) {
            ran = true;
            cfgzuzedozav_t* p = d->autoSyncPage();
            EXPECT_EQ(p->scheduledButton()->GetValue(), want["shown"]["scheduled"].asBool(false));
            EXPECT_EQ(p->neverButton()->GetValue(), !want["shown"]["scheduled"].asBool(false));
            EXPECT_EQ(p->hoursControl()->IsEnabled(), want["shown"]["scheduled"].asBool(false));
            EXPECT_EQ(p->minutesControl()->IsEnabled(), want["shown"]["scheduled"].asBool(false));
            // The control ends at 96 hours: 7000 minutes hold 116 whole hours, yet 96 is the value
            // expected here.
            EXPECT_EQ(p->hoursControl()->GetValue(), std::min<long long>(want["shown"]["hours"].asInteger(-1), 96));
            EXPECT_EQ(p->minutesControl()->GetValue(), want["shown"]["minutes"].asInteger(-1));
            // With 0 hours the minutes cannot go below 10, which keeps the shown interval at or
            // above the floor; from one hour on they may be 0.
            EXPECT_EQ(p->minutesControl()->GetMin(), p->hoursControl()->GetValue() == 0 ? 10 : 0);
            ok(d);
        });
        EXPECT_TRUE(ran);
        // Checked twice, on disk through the peer and in the live settings object, because either
        // could be right without the other.
        EXPECT_EQ(storedMinutes(), want["stored"].asInteger(-1));
        EXPECT_EQ(cfg->minutesBetweenUpdates(), want["stored"].asInteger(-1));
    }
}

// The three runs build on each other: the first starts from never and stores 10 minutes, so the
// second finds the schedule already on and sets the spin controls without clicking the button, and
// the third starts from the second's 96 hours 59 minutes.
TEST_F(GuiOptionsDialog, AutoSyncControlsFollowTheButtonsAndTheHours)
{
    cfg->timeBetweenUpdates(velmora::datetime::duration_t(velmora::datetime::minutes(0)));
    run([](optionsdialog_t* d) {
        cfgzuzedozav_t* p = d->autoSyncPage();
        EXPECT_EQ(d->book()->GetSelection(), 0) << "opens on AutoSync";
        EXPECT_TRUE(p->neverButton()->GetValue());
        EXPECT_FALSE(p->hoursControl()->IsEnabled());
        // The interval offered while never is chosen is 2 hours 0 minutes, not the stored 0, so
        // switching the schedule on starts from a usable value.
        EXPECT_EQ(p->hoursControl()->GetValue(), 2);
        EXPECT_EQ(p->minutesControl()->GetValue(), 0);
        guitest::screenshot(d, "options-autosync-never");
        click(p->scheduledButton());
        EXPECT_TRUE(p->hoursControl()->IsEnabled());
        EXPECT_TRUE(p->minutesControl()->IsEnabled());
        spin(p->hoursControl(), 0);
        EXPECT_EQ(p->minutesControl()->GetMin(), 10);
        EXPECT_GE(p->minutesControl()->GetValue(), 10);
        spin(p->hoursControl(), 1);
        EXPECT_EQ(p->minutesControl()->GetMin(), 0);
        // Five minutes are allowed while the hours are 1. Setting the hours back to 0 then raises
        // the minimum past the value already entered, and 10 is what must be stored.
        spin(p->minutesControl(), 5);
        spin(p->hoursControl(), 0);
        EXPECT_EQ(p->minutesControl()->GetMin(), 10);
        guitest::screenshot(d, "options-autosync-scheduled");
        ok(d);
    });
    EXPECT_EQ(storedMinutes(), 10) << "0 hours and under ten minutes store the floor";

    run([](optionsdialog_t* d) {
        cfgzuzedozav_t* p = d->autoSyncPage();
        spin(p->hoursControl(), 96);
        spin(p->minutesControl(), 59);
        ok(d);
    });
    // 96 * 60 + 59 = 5819, the largest interval the two controls can express.
    EXPECT_EQ(storedMinutes(), 5819);

    run([](optionsdialog_t* d) {
        cfgzuzedozav_t* p = d->autoSyncPage();
        spin(p->hoursControl(), 7);
        click(p->neverButton());
        EXPECT_FALSE(p->minutesControl()->IsEnabled());
        ok(d);
    });
    EXPECT_EQ(storedMinutes(), 0) << "never stores 0 whatever the spin controls show";
}

// The log place has three forms: no value for no file, an empty string in cfg for the desktop,
// which profile.cfg holds as "*", and any other string for a folder.
TEST_F(GuiOptionsDialog, LoggingPageFillAndFetch)
{
    // Kept in a named string because the table below holds a bare pointer into it, as it does into
    // "other"; both must outlive the cases.
    const std::string desktop = velmora::os::path::desktop().string();
    const std::filesystem::path other = dir / "logs";
    std::filesystem::create_directories(other);
    struct case_t {
        const char* name;
        boost::optional<velmora::u8string> stored;
        std::function<void(cfglog_t*)> act;
        const char* fileLogTo;  // profile.cfg's "logTo" after OK; null: absent
        logwhat_t what;
    };
    // Each case names the place stored beforehand, the clicks made on the page, and what must then
    // be in profile.cfg. Only the exact choice of the desktop button, or an empty path, gives "*";
    // the desktop's own path typed in is kept as a path.
    const std::vector<case_t> cases = {
        {"nothing changed, no file", boost::none, [](cfglog_t*) {}, nullptr, logGeneral},
        {"desktop", boost::none, [](cfglog_t* p) { click(p->desktopButton()); }, "*", logGeneral},
        {"other location with an empty path is the desktop", boost::none,
         [](cfglog_t* p) {
             click(p->otherButton());
             p->pathField()->SetValue("");
         },
         "*", logGeneral},
        {"a typed desktop path stays a path", boost::none,
         [&](cfglog_t* p) {
             click(p->otherButton());
             p->pathField()->SetValue(wxString::FromUTF8(desktop.c_str()));
         },
         desktop.c_str(), logGeneral},
        {"debug and no file", velmora::u8string(),
         [](cfglog_t* p) {
             click(p->detailButton(1));
             click(p->noFileButton());
         },
         nullptr, logDebug},
        {"component details and a folder", boost::none,
         [&](cfglog_t* p) {
             // The detail buttons count from 0, and index 1 gives logDebug while index 2 gives
             // logDebugComponents.
             click(p->detailButton(2));
             click(p->otherButton());
             p->pathField()->SetValue(wxString::FromUTF8(other.string().c_str()));
         },
         other.c_str(), logDebugComponents},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are put back before each case, so no case sees the choices of the one
        // before it.
        cfg->logTo(c.stored);
        cfg->logwhat(logGeneral);
        run([&](optionsdialog_t* d) {
            page(d, 1);
            c.act(d->loggingPage());
            ok(d);
        });
        const velmora::json_t file = held()["file"];
        if (c.fileLogTo)
            EXPECT_EQ(file["logTo"].asString().string(), c.fileLogTo);
        else
            EXPECT_TRUE(file["logTo"].isNoValue());
        EXPECT_EQ(cfg->logwhat(), c.what);
        // The general level is stored by leaving the key out, so "logWhat" is present exactly when
        // another level was chosen.
        EXPECT_EQ(file["logWhat"].isNoValue(), c.what == logGeneral);
    }

    // A stored folder: "other" with the path, enabled and focused; the file
    // count follows "no file".
    run([&](optionsdialog_t* d) {
        page(d, 1);
        // These checks rest on the table's last case, which left a folder and the component
        // details stored. A case added after it would change what is shown here.
        cfglog_t* p = d->loggingPage();
        EXPECT_TRUE(p->otherButton()->GetValue());
        EXPECT_EQ(p->pathField()->GetValue().utf8_string(), other.string());
        EXPECT_TRUE(p->pathField()->IsEnabled());
        EXPECT_TRUE(p->browseButton()->IsEnabled());
        EXPECT_TRUE(p->detailButton(2)->GetValue());
        guitest::screenshot(d, "options-logging-other");
        click(p->noFileButton());
        EXPECT_FALSE(p->pathField()->IsEnabled());
        EXPECT_FALSE(p->browseButton()->IsEnabled());
        EXPECT_FALSE(p->keepControl()->IsEnabled());
        guitest::screenshot(d, "options-logging-nofile");
        // The control is disabled at this point, but spin() sets the value and sends the event
        // directly, so the test can show that fetch reads the count regardless.
        spin(p->keepControl(), 7);
        ok(d);
    });
    EXPECT_FALSE(cfg->logTo());
    EXPECT_EQ(cfg->logKeep(), 7u) << "the count is stored with no file too";
    EXPECT_EQ(held()["file"]["logSessionsToKeep"].asInteger(-1), 7);

    // A count beyond the box's range is shown as its end and comes back as
    // stored, also after a text that is no count.
    cfg->logKeep(500);
    run([&](optionsdialog_t* d) {
        page(d, 1);
        cfglog_t* p = d->loggingPage();
        // The box ends at 100 while 500 is stored, so writing the shown number back would lose the
        // setting.
        EXPECT_EQ(p->keepControl()->GetValue(), 100);
        p->keepControl()->SetValue("x");
        ok(d);
    });
    EXPECT_EQ(cfg->logKeep(), 500u);
}

TEST_F(GuiOptionsDialog, LoggingBrowseGoesThroughTheChooser)
{
    const wxString desktop = wxString::FromUTF8(velmora::os::path::desktop().string().c_str());
    const std::filesystem::path other = dir / "chosen";
    std::filesystem::create_directories(other);
    const wxString chosen = wxString::FromUTF8(other.string().c_str());
    // The scripted answers are used in this order: an empty string for a cancelled chooser, then a
    // folder, then the desktop. Each click on the browse button takes one.
    prompt.expectFolder("").expectFolder(chosen).expectFolder(desktop);
    run([&](optionsdialog_t* d) {
        page(d, 1);
        cfglog_t* p = d->loggingPage();
        click(p->otherButton());
        // Emptied so that the first chooser has no folder of its own to start from.
        p->pathField()->SetValue("");
        click(p->browseButton());  // cancelled: nothing changes
        EXPECT_TRUE(p->otherButton()->GetValue());
        EXPECT_EQ(p->pathField()->GetValue(), "");
        click(p->browseButton());
        EXPECT_EQ(p->pathField()->GetValue(), chosen);
        click(p->browseButton());  // the desktop: the desktop choice
        EXPECT_TRUE(p->desktopButton()->GetValue());
        EXPECT_FALSE(p->pathField()->IsEnabled());
        EXPECT_EQ(p->pathField()->GetValue(), chosen) << "the field keeps its text";
        ok(d);
    });
    // Must hold before the three entries are indexed below.
    ASSERT_EQ(prompt.folderStarts.size(), 3u);
    EXPECT_EQ(prompt.folderStarts[0], desktop) << "an empty field starts at the desktop";
    // The cancelled chooser left the field empty, so the second one starts at the desktop again.
    EXPECT_EQ(prompt.folderStarts[1], desktop);
    EXPECT_EQ(prompt.folderStarts[2], chosen) << "else at the field's folder";
    // Compares with a present but empty string, the desktop's form; an optional without a value
    // would mean no file.
    EXPECT_EQ(cfg->logTo(), boost::optional<velmora::u8string>(velmora::u8string()));
}

TEST_F(GuiOptionsDialog, TheLogSwitchesOnlyWhenItsPlaceChanges)
{
    new messagewindow_t();  // the log's model: without it nothing is written
    const std::filesystem::path first = dir / "first", second = dir / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    // Setting the place on cfg is enough to move the log; the line written next has to land in
    // this folder.
    cfg->logTo(velmora::u8string(first.string()));
    mainlog.info << "kept line" << std::endl;
    // A file that does not exist yet reads as empty text, so the searches below fail as plain
    // expectations.
    auto text = [](const std::filesystem::path& f) {
        return std::filesystem::exists(f / "brindle.log") ? testsupport::read_file(f / "brindle.log") : std::string();
    };
    ASSERT_NE(text(first).find("kept line"), std::string::npos);

    run([](optionsdialog_t* d) {
        page(d, 1);
        // Changes the level alone and leaves the place as it is. The line written earlier must
        // still be in the file afterwards.
        click(d->loggingPage()->detailButton(1));
        ok(d);
    });
    EXPECT_NE(text(first).find("kept line"), std::string::npos) << "same place: the file is not reopened";
    EXPECT_EQ(logfile()->string(), (first / "brindle.log").string());

    run([&](optionsdialog_t* d) {
        page(d, 1);
        // A folder is already stored, so "other" is selected and typing a new path is enough to
        // change the place.
        d->loggingPage()->pathField()->SetValue(wxString::FromUTF8(second.string().c_str()));
        ok(d);
    });
    EXPECT_EQ(logfile()->string(), (second / "brindle.log").string()) << "switched at once";
    // The debug level was chosen in the first run and is still in force, so this line must reach
    // the new file.
    mainlog.debug << "a debug line" << std::endl;
    EXPECT_NE(text(second).find("Log file now written to"), std::string::npos);
    EXPECT_NE(text(second).find("dbg: a debug line"), std::string::npos) << "with the new level";
    // The mask leaves only the nine permission bits to compare: the log may be read and written by
    // its owner and by nobody else.
    EXPECT_EQ(std::filesystem::status(second / "brindle.log").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(GuiOptionsDialog, StartupPageStoresOnlyAChange)
{
    run([](optionsdialog_t* d) {
        page(d, 2);
        EXPECT_FALSE(d->startupPage()->offlineBox()->GetValue());
        click(d->startupPage()->offlineBox());
        guitest::screenshot(d, "options-startup");
        ok(d);
    });
    EXPECT_TRUE(held()["file"]["startOffline"].asBool(false));
    EXPECT_TRUE(cfg->startOffline());

    // Unchanged: the page's fetch writes nothing (the file removed shows it).
    std::filesystem::remove(profile / "profile.cfg");
    // Points at a window that the dialog destroys along with itself, so it may be used only inside
    // the block below.
    cfgstartup_t* page = nullptr;
    {
        optionsdialog_t dialog(nullptr, optionsdialog_t::ID_DIALOG, "Options", wxDefaultPosition,
                               wxSize(400, 300), cStyle);
        dialog.fill(*cfg);
        page = dialog.startupPage();
        EXPECT_TRUE(page->offlineBox()->GetValue());
        // Calls this page's fetch alone, without a modal run, so that a write by another page
        // cannot recreate the file and spoil the check.
        page->fetch(*cfg);
    }
    EXPECT_FALSE(std::filesystem::exists(profile / "profile.cfg"));
}

// A warning's disabled flag lives in a token shared by the whole process, which is why the fixture
// clears the flags before and after each test.
TEST_F(GuiOptionsDialog, DisabledWarningsListedSortedAndReenabled)
{
    run([](optionsdialog_t* d) {
        page(d, 3);
        EXPECT_EQ(d->warningsPage()->list()->GetCount(), 0u);
        ok(d);
    });
    // Disabled in an order unlike the sorted one, so the list's order below cannot come from the
    // order of these calls.
    warning::launchBrowserForVideo()->disabled = true;
    warning::cannotChangeFileAttachment()->disabled = true;
    warning::updateCheck()->disabled = true;
    cfg->save();
    run([](optionsdialog_t* d) {
        page(d, 3);
        wxCheckListBox* list = d->warningsPage()->list();
        ASSERT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(list->GetString(0), "Before Checking for Updates");
        EXPECT_EQ(list->GetString(1), "Before Launching Associated File Program");
        EXPECT_EQ(list->GetString(2), "Before Launching Browser to View Video");
        // A checked row is a warning to enable again. Rows 2 and 0 are the browser and the update
        // warnings, so only the file attachment warning stays disabled.
        list->Check(2);
        list->Check(0);
        guitest::screenshot(d, "options-disabled-warnings");
        ok(d);
    });
    EXPECT_FALSE(warning::launchBrowserForVideo()->disabled);
    EXPECT_FALSE(warning::updateCheck()->disabled);
    EXPECT_TRUE(warning::cannotChangeFileAttachment()->disabled);
    // "dw" holds the keys of the warnings still disabled, not the titles that the list shows.
    const velmora::json_t dw = held()["stored"]["dw"];
    ASSERT_EQ(dw.size(), 1u);
    EXPECT_EQ(dw[0].asString().string(), "cannotChangeFileAttachment");
    run([](optionsdialog_t* d) {
        page(d, 3);
        ASSERT_EQ(d->warningsPage()->list()->GetCount(), 1u);
        EXPECT_EQ(d->warningsPage()->list()->GetString(0), "Before Launching Associated File Program");
        ok(d);
    });
}

TEST_F(GuiOptionsDialog, CancelEscapeAndTheCloseBoxChangeNothing)
{
    // Gives the warnings page one row, which each ending below checks and then abandons.
    warning::updateCheck()->disabled = true;
    cfg->save();
    // The raw text shows whether the file was rewritten differently, and the peer's reading also
    // covers the database.
    const std::string fileBefore = testsupport::read_file(profile / "profile.cfg");
    const velmora::json_t before = held();
    // Escape is sent to the book inside the dialog, not to the dialog, because the key event
    // starts at a child window and has to travel up.
    const std::vector<std::pair<const char*, std::function<void(optionsdialog_t*)>>> endings = {
        {"cancel", [](optionsdialog_t* d) { press(d, wxID_CANCEL); }},
        {"escape", [](optionsdialog_t* d) { escape(d->book()); }},
        {"close box", [](optionsdialog_t* d) { d->Close(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        // The copy named "end" is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        const int result = run([&, end = end](optionsdialog_t* d) {
            click(d->autoSyncPage()->neverButton());
            page(d, 1);
            click(d->loggingPage()->detailButton(2));
            click(d->loggingPage()->desktopButton());
            page(d, 2);
            click(d->startupPage()->offlineBox());
            page(d, 3);
            d->warningsPage()->list()->Check(0);
            end(d);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(testsupport::read_file(profile / "profile.cfg"), fileBefore);
        EXPECT_EQ(held(), before);
        EXPECT_TRUE(warning::updateCheck()->disabled);
        // The never button was clicked before each ending, so a fetch that ran by mistake would
        // leave 0 here in place of the default 120.
        EXPECT_EQ(cfg->minutesBetweenUpdates(), 120);
    }
    // Whatever page was last shown, the next run opens on AutoSync.
    run([](optionsdialog_t* d) {
        EXPECT_EQ(d->book()->GetSelection(), 0);
        EXPECT_EQ(d->GetId(), optionsdialog_t::ID_DIALOG);
        EXPECT_EQ(d->book()->GetPageText(0), "AutoSync");
        EXPECT_EQ(d->book()->GetPageText(3), "Disabled Warnings");
        guitest::screenshot(d, "options-dialog");
        press(d, wxID_CANCEL);
    });
}

// The child: re-enables a warning with OK, then dies at once.
TESTSUPPORT_CHILD_TEST(GuiOptionsKill, ReenableThenDie)
{
    // This test runs in its own process without the fixture, so it sets up the same globals
    // itself: the profile path first, then the database, then the settings, whose readDb loads the
    // stored state.
    testsupport::startGui();
    // The parent test must have set this variable, since the path is built from it without a check
    // for null.
    const std::filesystem::path profile(std::getenv("BRINDLE_TEST_PROFILE"));
    paths::userdata = profile.string();
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(profile / "profile.cfg"));
    cfg->readDb();
    testsupport::scripted_prompt_t prompt;
    optionsdialog_t dialog(nullptr, optionsdialog_t::ID_DIALOG, "Options", wxDefaultPosition,
                           wxSize(400, 300), cStyle);
    dialog.fill(*cfg);
    whenModal<optionsdialog_t>([](optionsdialog_t* d) {
        // Row 0 is the update warning, because "Before Checking for Updates" sorts ahead of
        // "Before Launching Browser to View Video".
        d->warningsPage()->list()->Check(0);
        press(d, wxID_OK);
    });
    if (dialog.ShowModal() != 0)
        dialog.fetch(*cfg);
    // Written and closed before the kill: the parent's sign that OK ran.
    std::ofstream(profile / "fetched") << "ok\n";
    // SIGKILL cannot be caught, so no destructor or exit handler runs after it. Whatever the
    // profile holds was written by the dialog's fetch or earlier.
    std::raise(SIGKILL);
}

TEST_F(GuiOptionsDialog, AReenabledWarningSurvivesAKillRightAfterOk)
{
    warning::updateCheck()->disabled = true;
    warning::launchBrowserForVideo()->disabled = true;
    cfg->save();
    // Both objects are released before the child starts, settings first and database second as in
    // the fixture's teardown, so the two processes do not hold the profile open together.
    cfg.reset();
    db.reset();
    ::setenv("BRINDLE_TEST_PROFILE", profile.c_str(), 1);
    ::setenv("BRINDLE_TEST_CHILD", "1", 1);
    // Starts this same test program again with a filter that selects the child test alone. It
    // inherits the two variables set above, which are removed again once it has ended.
    const auto r = testsupport::run_process(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=GuiOptionsKill.ReenableThenDie"}, {},
        std::chrono::seconds(60));
    ::unsetenv("BRINDLE_TEST_CHILD");
    ::unsetenv("BRINDLE_TEST_PROFILE");
    EXPECT_EQ(r.exit_code, -1) << "the child dies by its kill";
    // The exit code alone does not tell when the child died; the marker file, written after the
    // fetch, does.
    ASSERT_TRUE(std::filesystem::exists(profile / "fetched")) << "the child never reached its kill: " << r.out << r.err;
    const velmora::json_t dw = held()["stored"]["dw"];
    // Two warnings were disabled and the child enabled one, so exactly one key must remain.
    ASSERT_EQ(dw.size(), 1u) << r.out << r.err;
    EXPECT_EQ(dw[0].asString().string(), "launchBrowserForVideo");
    // For the fixture's own teardown.
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(profile / "profile.cfg"));
}

}  // namespace
}  // namespace dialogstest
