// The application timer's ticks, the start-up's refusals that need no
// resources (profile names and a profile folder that cannot be made), and
// the application's icon rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <wx/frame.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "globals.h"
#include "gui/shell/app.h"
#include "gui/wxstring.h"
#include "guisupport.h"
#include "scripted_prompt.h"
#include "signals.h"
#include "shell_fixture.h"
#include "velmora/log.h"
#include "utility/zipresource.h"
#include "zuzedozav/type.h"

namespace shelltest {
namespace {

// The application object under test, made beside the toolkit's running one
// (whose place as the instance it keeps).
class GuiAppTimer : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        running = wxApp::GetInstance();
        app = std::make_unique<gui::app_t>();
        wxApp::SetInstance(running);
        const std::pair<globalsignal_t*, std::string> signals[] = {
            {&tick1, "1"}, {&tick2, "2"}, {&tick4, "4"}, {&tick5, "5"}, {&tick10, "10"}, {&tickMinute1, "M"}};
        for (const auto& [signal, name] : signals)
            connections.emplace_back(signal->connect([this, name] { fired.push_back(name); }));
    }
    void TearDown() override {
        connections.clear();
        app.reset();
        wxApp::SetInstance(running);
        gui_test::TearDown();
    }
    // One timer event through the application's event table; what it fired.
    std::vector<std::string> event() {
        fired.clear();
        wxTimer source;
        wxTimerEvent timerEvent(source);
        app->ProcessEvent(timerEvent);
        return fired;
    }

    wxAppConsole* running = nullptr;
    std::unique_ptr<gui::app_t> app;
    std::vector<boost::signals2::scoped_connection> connections;
    std::vector<std::string> fired;
};

TEST_F(GuiAppTimer, TwelveHundredEventsGiveEachTickItsCountAndOrder) {
    std::map<std::string, int> counts;
    for (int n = 1; n <= 1200; ++n) {
        const std::vector<std::string> now = event();
        for (const std::string& name : now) ++counts[name];
        SCOPED_TRACE("event " + std::to_string(n));
        if (n == 2) {
            EXPECT_EQ(now, (std::vector<std::string>{"10"}));
        }
        if (n == 20) {
            EXPECT_EQ(now, (std::vector<std::string>{"1", "2", "4", "5", "10"}));
        }
        if (n == 1200) {
            EXPECT_EQ(now, (std::vector<std::string>{"1", "2", "4", "5", "10", "M"}));
        }
        if (n == 1199) {
            EXPECT_EQ(now, (std::vector<std::string>{}));
        }
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{
                          {"1", 60}, {"2", 120}, {"4", 240}, {"5", 300}, {"10", 600}, {"M", 1}}));
    // Every counter is back at 0: the next 20 events repeat the first 20.
    counts.clear();
    for (int n = 1; n <= 20; ++n)
        for (const std::string& name : event()) ++counts[name];
    EXPECT_EQ(counts, (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"4", 4}, {"5", 5}, {"10", 10}}));
}

// The program never sets a UI locale: its shortcut for the standard one
// must give the toolkit's own answer.
TEST_F(GuiAppTimer, LayoutDirectionIsTheToolkitsForTheStandardLocale) {
    EXPECT_EQ(app->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(app->GetLayoutDirection(), app->wxApp::GetLayoutDirection());
}

TEST_F(GuiAppTimer, ASlotThatThrowsLeavesItsTickDue) {
    event();  // tick10 is due on the next event
    bool armed = true;
    boost::signals2::scoped_connection thrower = tick10.connect([&] {
        if (armed) throw std::runtime_error("slot failed");
    });
    EXPECT_THROW(event(), std::runtime_error);
    armed = false;
    // Not reset by the failed round: due again at once, then every 2nd event.
    const auto ticked10 = [this] {
        const std::vector<std::string> now = event();
        return std::count(now.begin(), now.end(), "10") == 1;
    };
    EXPECT_TRUE(ticked10());
    EXPECT_FALSE(ticked10());
    EXPECT_TRUE(ticked10());
}

// globals::init refuses, before it builds anything.
class GuiStartUp : public testsupport::gui_test {
protected:
    void TearDown() override {
        globals::deinit();
        globals::deinit();  // a second call finds nothing to undo
        EXPECT_FALSE(cfg);
        EXPECT_FALSE(db);
        gui_test::TearDown();
    }
    boost::filesystem::path dataFolder() const {
        return boost::filesystem::path(gui::utf(wxStandardPaths::Get().GetUserDataDir()).string());
    }
};

TEST_F(GuiStartUp, ProfileNamesThatAreNotOneFolderAreRefused) {
    boost::filesystem::create_directories(dataFolder() / "x");
    for (const char* name : {"", ".", "..", "../x", "a/b", "/tmp", "x/..", "x/"}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        EXPECT_FALSE(validProfileName(velmora::u8string(name)));
        EXPECT_FALSE(hasProfile(velmora::u8string(name)));
        testsupport::scripted_prompt_t prompt;
        prompt.expect("Error", wxOK, "Cannot use an invalid profile name, exiting.");
        EXPECT_FALSE(globals::init(velmora::u8string(name), false, boost::none));
        EXPECT_FALSE(cfg) << "nothing built";
    }
    EXPECT_FALSE(validProfileName(velmora::u8string(std::string("a\0b", 3))));
    for (const char* name : {"x", "default", "..x", "a.b", "with space"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(validProfileName(velmora::u8string(name)));
    }
    EXPECT_TRUE(hasProfile(velmora::u8string("x")));
    EXPECT_FALSE(hasProfile(velmora::u8string("y")));
}

TEST_F(GuiStartUp, AProfileThatIsAFileStopsBeforeTheIconArchive) {
    boost::filesystem::create_directories(dataFolder());
    std::ofstream(dataFolder() / "plainfile") << "not a folder";
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Error", wxOK);
    EXPECT_FALSE(globals::init(velmora::u8string("plainfile"), false, boost::none));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    const std::string text = gui::utf(prompt.boxes[0].text).string();
    EXPECT_EQ(text.rfind("Could not access (or create) critical directory 1:\n", 0), 0u) << text;
    EXPECT_NE(text.find("plainfile"), std::string::npos) << text;
    EXPECT_TRUE(cfg) << "the settings object was made before the folders";
    EXPECT_FALSE(iconres);
    EXPECT_FALSE(db);
}

// The frame's icons with and without the first row, from a picture archive
// of the program's own pictures or of some of them.
class GuiAppIcons : public testsupport::gui_test {
protected:
    void TearDown() override {
        zuzedozav::type::setPictureSources(nullptr, {});
        gui_test::TearDown();
    }
    // The archive of the program's pictures, or one holding just `only`
    // copied from it.
    void usePictures(const char* only = nullptr) {
        const boost::filesystem::path full(BRINDLE_SOURCE_DIR "/resources/icons.zip");
        boost::filesystem::path file = full;
        if (only) {
            file = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("icons-%%%%%%.zip");
            made = file;
            const auto bytes = zip::resource_t(full).read(wxString(only));
            ASSERT_TRUE(bytes);
            wxFFileOutputStream out(file.string());
            wxZipOutputStream zip(out);
            zip.PutNextEntry(only);
            zip.Write(bytes->data(), bytes->size());
            ASSERT_TRUE(zip.Close());
        }
        zuzedozav::type::setPictureSources(boost::make_shared<zip::resource_t>(file), {});
    }
    ~GuiAppIcons() override {
        if (!made.empty()) boost::filesystem::remove(made);
    }
    static std::vector<std::pair<int, int>> sizes(const wxIconBundle& bundle) {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < bundle.GetIconCount(); ++i)
            out.emplace_back(bundle.GetIconByIndex(i).GetWidth(), bundle.GetIconByIndex(i).GetHeight());
        std::sort(out.begin(), out.end());
        return out;
    }

    boost::filesystem::path made;
};

TEST_F(GuiAppIcons, TheFirstRowCountsOnlyWhereItAddsASize) {
    const std::vector<std::pair<int, int>> four = {{16, 16}, {32, 32}, {48, 48}, {72, 72}};
    usePictures();
    EXPECT_EQ(sizes(gui::detail::getIconBundle(true)), four);
    EXPECT_EQ(sizes(gui::detail::getIconBundle(false)), four) << "the later rows give the first row's size";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    frame->SetIcons(gui::detail::getIconBundle(false));
    gui::detail::completeIcons(*frame);
    EXPECT_EQ(sizes(frame->GetIcons()), four);

    // Without the later rows' picture, the first row is the only icon.
    usePictures("brindle256.png");
    EXPECT_EQ(gui::detail::getIconBundle(false).GetIconCount(), 0u);
    frame->SetIcons(gui::detail::getIconBundle(false));
    gui::detail::completeIcons(*frame);
    EXPECT_EQ(sizes(frame->GetIcons()), (std::vector<std::pair<int, int>>{{72, 72}}));
    frame->Destroy();
}

// The toolkit's assertions: logged by the program's handler in a release
// build; this debug build keeps the toolkit's handler. The icon rows turn
// assertions off for a while and give back whichever handler was there.
namespace {
void countingHandler(const wxString&, int, const wxString&, const wxString&, const wxString&) {}
}  // namespace

class GuiAppFailures : public GuiAppTimer {
protected:
    void SetUp() override {
        GuiAppTimer::SetUp();
        mainlog.reset([this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            lines.emplace_back(level, line.string());
        }, velmora::loglevel::debug);
    }
    void TearDown() override {
        mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug);
        wxSetDefaultAssertHandler();
        wxApp::SetInstance(running);
        GuiAppTimer::TearDown();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& [level, line] : lines)
            if (level == velmora::loglevel::error) out.push_back(line);
        return out;
    }
    std::vector<std::pair<velmora::loglevel::type_t, std::string>> lines;
};

TEST_F(GuiAppFailures, AnAssertionIsLoggedWithItsPlaceAndTheHandlerReturns) {
    gui::detail::logAssertion("src/common/thing.cpp", 412, "void wxThing::Do()", "size > 0", "no size");
    gui::detail::logAssertion("a.cpp", 7, "f()", "x", "");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Assertion failed at src/common/thing.cpp:412 in void wxThing::Do(): size > 0 (no size)",
                            "Assertion failed at a.cpp:7 in f(): x"}));
}

TEST_F(GuiAppFailures, ADebugBuildKeepsTheToolkitsHandlerAndTheIconRowsRestoreTheInstalledOne) {
    gui::detail::installAssertHandler();
    const wxAssertHandler_t installed = wxSetAssertHandler(&countingHandler);
    EXPECT_NE(installed, nullptr);
    EXPECT_NE(installed, &gui::detail::logAssertion) << "a debug build shows the toolkit's own box";
    gui::detail::getIconBundle(true);
    EXPECT_EQ(wxSetAssertHandler(installed), &countingHandler) << "the icon rows restore the installed handler";
}

// An exception from an event handler reaches the application's one place:
// logged at error level, told in an "Error" box shown after the handler,
// and the events after it run.
TEST_F(GuiAppFailures, AHandlerThatThrowsIsLoggedAndToldAndTheProgramGoesOn) {
    wxApp::SetInstance(app.get());
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Error", wxOK, "posted handler failed");
    auto* window = new wxFrame(nullptr, wxID_ANY, "failures");
    bool after = false;
    // Two failures before the box is shown: both logged, one box.
    window->CallAfter([] { throw std::invalid_argument("posted handler failed"); });
    window->CallAfter([] { throw std::invalid_argument("and again"); });
    window->CallAfter([&] { after = true; });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return after && !prompt.boxes.empty(); }, std::chrono::seconds(5)));
    testsupport::pump();
    EXPECT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "An event handler failed: Invalid Argument (logic), 'posted handler failed'",
                            "An event handler failed: Invalid Argument (logic), 'and again'"}));

    // From the toolkit's own dispatch (a timer in a running loop) alike; the
    // loop runs on and the timer with it.
    lines.clear();
    prompt.expect("Error", wxOK, "timer handler failed");
    int fired = 0;
    wxTimer timer(window);
    window->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++fired == 1) throw std::runtime_error("timer handler failed");
    });
    timer.Start(5);
    EXPECT_TRUE(runUntil([&] { return fired >= 3 && prompt.boxes.size() == 2; }, std::chrono::seconds(5)));
    timer.Stop();
    EXPECT_EQ(prompt.boxes.size(), 2u);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "An event handler failed: General Runtime Error, 'timer handler failed'"}));
    window->Destroy();
    testsupport::pump();
    wxApp::SetInstance(running);
}

}  // namespace
}  // namespace shelltest
