// The authorisation flow against the stand-in service over TLS on loopback,
// with the access token kept in a real Secret Service (gnome-keyring in a
// private session bus, as the credential store's own tests run it). Every
// path as one scripted table: boxes, log lines, the stored token, signals,
// the temporary token, requests sent; a failed verification tried again;
// the all-in-one form end to end; and the longest freeze of the
// verification while an API call of another thread is stalled.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/string.h>

#include "../../core/json_text.h"
#include "config.h"
#include "constants.h"
#include "credentials.h"
#include "globals.h"
#include "zuzedozav/service/authorize.h"
#include "guisupport.h"
#include "localdb.h"
#include "scripted_prompt.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"

namespace oauth {
// Failure messages name the key only.
std::ostream& operator<<(std::ostream& out, const token_t& token) { return out << "token " << token.key; }
}  // namespace oauth

namespace {

using coretest::parse;
using testsupport::standin_t;

// The child under a new session bus with an unlocked keyring.
void runWithKeyring(const std::string& test) { testsupport::run_child_test_with_keyring(test, 170); }

// The string passed on is the suite and test name of a TESTSUPPORT_CHILD_TEST further down, which
// holds the checks. Nothing ties the two together at compile time, so a renamed child has to be
// renamed here as well.
TEST(GuiAuthorize, EveryPathOfTheFlow) { runWithKeyring("GuiAuthorizeChild.EveryPath"); }
TEST(GuiAuthorize, AFailedVerificationCanBeRepeated) { runWithKeyring("GuiAuthorizeChild.VerifyAgain"); }
TEST(GuiAuthorize, AllInOneStoresATokenANewClientSyncsWith) { runWithKeyring("GuiAuthorizeChild.EndToEnd"); }
TEST(GuiAuthorize, VerificationWaitsForAStalledCallAtMostItsLimit) { runWithKeyring("GuiAuthorizeChild.Freeze"); }

// --- the boxes as the user sees them

struct box_t {
    const char* caption;
    const char* text;
    // The caption and the text are also handed to the prompt by script. The buttons and the icon
    // take part only in the comparison that expectBoxes makes after the run.
    long buttons;
    long icon;
};

// The path table refers to these constants by address and pairs each with the answer to give.
// Captions and texts are compared whole, so any change of wording in the program has to be made
// here too. The D boxes belong to deauthorisation, P to the confirmation, L to the launch and A to
// the all-in-one form, which also shows boxes of the other steps.
const box_t D1{"Are you sure?",
               "If you erase the authorization token, the program will not be able to access your Zuzedozav account "
               "until you reauthorize it. Your data will remain on this system as well as on the Zuzedozav site. Are "
               "you sure you wish to do this?",
               wxOK | wxCANCEL, wxICON_QUESTION};
const box_t D2{"Done", "Authorization token erased.", wxOK, wxICON_INFORMATION};
const box_t D3{"Error", "The program does not currently have an authorization token to forget.", wxOK, wxICON_ERROR};
const box_t P1{"Are you sure?",
               "Program already has an authorization token. Reauthorization shouldn't be necessary. Do you wish to "
               "reauthorize anyway?",
               wxYES_NO, wxICON_QUESTION};
const box_t P2{"Reset?",
               "Erase current data first?\n\nIf you're authorizing a different account, we VERY STRONGLY RECOMMEND "
               "that you erase the data first. If you don't, you'll have data from both the old account and the new "
               "one, and we cannot guarantee that the program will work properly.\n\nBrindle can handle multiple "
               "accounts by using different profiles. See the documentation for assistance with this feature.",
               wxYES_NO, wxICON_WARNING};
const box_t P3{"Program Restart Required",
               "Your data has been erased. Please restart Brindle to complete the reauthorization.", wxOK,
               wxICON_INFORMATION};
const box_t L1{"Go Online?", "Brindle is set to offline. It must be online for authorization. Change to online now?",
               wxOK | wxCANCEL, wxICON_NONE};
const box_t L2{"Error",
               "Authorization failed in step one. The site may be temporarily unreachable. Please try again later.",
               wxOK, wxICON_ERROR};
// One box for two causes: an authorise address that is refused before any browser starts, and a
// browser whose launch reports failure. Box and log line are the same for both, so the table tells
// them apart by the number of addresses launched, 0 against 1.
const box_t L3{"Error",
               "Authorization failed in step two (couldn't launch default browser). Please check your system's "
               "configuration and try again.",
               wxOK, wxICON_ERROR};
const box_t A1{"Ready to Authorize",
               "Brindle will now launch your browser so that you can authorize its access to your Zuzedozav account.",
               wxOK | wxCANCEL, wxICON_INFORMATION};
const box_t A2{"Ready to Authorize",
               "Your browser has been launched. Please authorize this program, then press the OK button below to "
               "continue.",
               wxOK | wxCANCEL, wxICON_INFORMATION};
const box_t A3{"Success", "Program successfully authorized!", wxOK, wxICON_INFORMATION};
const box_t A4{"Error",
               "Authorization failed in step three. (Did you authorize the program at the site?) Please try again.",
               wxOK, wxICON_ERROR};

// --- the flow's log lines (the others are not the flow's)

const std::set<std::string> flowLines = {
    "User asked to deauthorize token", "Authorization token erased", "Deauthorization cancelled",
    "No authorization token to forget", "Reauthorization requested", "  Reauthorization canceled",
    "Authorization requested", "  User chose to erase data first.", "  User chose NOT to erase data first.",
    "  No data, no need to erase any.", "User declined to go online, authorization cancelled",
    "Switched to online with user's permission", "Authorization failed in step 1", "Authorization failed in step 2",
    "Authorization succeeded", "Authorization failed in step 3", "Authorization cancelled in step 2",
    "Authorization canceled in step 3"};

using line_t = std::pair<int, std::string>;  // level, text
// Plain ints, so that they compare directly with the int(level) the log sink stores in a line_t.
const int inf = velmora::loglevel::info, wrn = velmora::loglevel::warning, err = velmora::loglevel::error;

// Redirects the main log into a vector for as long as the object lives. The sink holds this
// object's address, so the object must stay where it was made, and no second one should be alive
// at the same time, since the end of either resets the log for both.
struct captured_log_t {
    captured_log_t() {
        mainlog.reset([this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            // The match is on the whole text, including the two leading blanks some lines have. A
            // line that is not in flowLines is dropped without notice, so a new or reworded log
            // line of the flow must be entered there before the table can see it.
            if (flowLines.count(line.string())) lines.emplace_back(int(level), line.string());
        }, velmora::loglevel::debug);
    }
    // Puts an empty sink in place before `lines` is destroyed. Without this a later log line would
    // be written into a vector that is gone.
    ~captured_log_t() { mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug); }
    std::vector<line_t> lines;
};

// --- the browser: fetches the page (the user looked and approved, when the
// stand-in approves at once) or does nothing (the user did not)

enum class browser_t { fetch, nothing };

// A scripted prompt whose launch also plays the user's visit to the site. The fetch runs to its
// end inside launch, so with automatic approval on, the temporary token is approved by the time
// the flow goes on to verification.
class browser_prompt_t : public testsupport::scripted_prompt_t {
public:
    browser_t kind = browser_t::fetch;
    // What launch reports, whatever `kind` did. With fetch and false the page is loaded and the
    // flow is still told that the browser could not be started.
    bool result = true;

    bool launch(const wxString& url) override {
        // The base class gets the address first, so that it appears in `urls` even when the launch
        // is then reported as failed. Its own return value is not used, as `result` decides.
        scripted_prompt_t::launch(url);
        if (kind == browser_t::fetch) {
            // urlopen raises an exception on an HTTP error or a certificate the test CA did not
            // sign, and Python then exits with a code other than 0. The request's limit of 10
            // seconds lies below the 20 for the process, so a slow service normally shows up as a
            // Python error with its text in r.err.
            const auto r = testsupport::run_python(
                "import ssl,sys,urllib.request\n"
                "ctx = ssl.create_default_context(cafile=sys.argv[2])\n"
                "print(urllib.request.urlopen(sys.argv[1], context=ctx, timeout=10).status)\n",
                {url.utf8_string(), testsupport::test_ca().ca_cert.string()}, {}, std::chrono::seconds(20));
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and does
            // not compile in a function that returns bool.
            EXPECT_EQ(r.exit_code, 0) << r.err;
        }
        return result;
    }
};

// --- one profile, its settings, database and client

class world_t {
public:
    // Sets up what all paths of one test share: the service, the environment that points at it,
    // and the two counters. The profile, database and client are made by open, which has to be
    // called before svc, db or cfg is used.
    world_t() {
        // The service has to run first, since its origin goes into the environment. Both variables
        // are in place before initService runs and before open makes a client.
        service = std::make_unique<standin_t>();
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        // The slot captures this object. `changed` is a scoped connection, so it disconnects by
        // itself when the world is destroyed.
        changed = authorizationChanged.connect([this] { ++signals; });
        gui::setEndProgram([this] { ++ended; });
    }
    ~world_t() {
        // The client and the database go before the service layer is shut down below. The
        // end-of-program handler is replaced as well, because it captures this object and would
        // otherwise outlive it.
        close();
        gui::setEndProgram({});
        globals::deinitService();
        velmora::comms::set_online(false);
    }

    // A fresh profile; a client with a stored token when asked, an item
    // in the database when asked.
    void open(bool token, bool data, const oauth::accountinfo_t& account = constants::oauthInfo) {
        // A second open starts by dropping the previous client, database and directory, so nothing
        // a path stored is carried over into the next one.
        close();
        profile = std::make_unique<testsupport::temp_dir_t>();
        // database_t takes no path and finds its file through paths::userdata, so the path is set
        // and the directory created before the database is made. The credential store is asked
        // with the same path, which gives each profile its own entry.
        paths::userdata = (profile->path() / "p").string();
        std::filesystem::create_directories(paths::userdata.string());
        // The database comes before the configuration, whose readDb call follows right after.
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(profile->path() / "p" / "profile.cfg"));
        cfg->readDb();
        boost::optional<oauth::token_t> held;
        if (token) {
            // The service itself issues the token, so it will accept calls signed with it. The
            // same token goes to the configuration and to the client below, and that is why the
            // `same` outcome can compare the stored text with the client's keys.
            const velmora::json_t t = parse(service->control("POST", "access-token"));
            held = oauth::token_t(t["key"].asString().string(), t["secret"].asString().string());
            cfg->authToken(held->str());
        }
        if (data) {
            const zuzedozav::block_t note(parse(
                R"({"uuid":"/UUID(5a1d0e2c-aaaa-4000-8000-000000000001)/","type":"/Type(Note)/","name":"n",)"
                R"("created":"/Date(1600000000000)/","modified":"/Date(1600000000000)/","deleted":false,)"
                R"("properties":{"text":"x"}})"));
            // This single note decides how the confirmation runs: with it the P2 box asks about
            // erasing, without it the flow logs that there is no data and shows no box.
            db->addOrUpdate(note, zuzedozav::override::server);
        }
        // Without a token `held` is empty and the client starts unauthorised. The account is a
        // parameter so that a path can put in a changed authorise address.
        svc.reset(new zuzedozav_t(account, held));
        svc->callTimeout(std::chrono::seconds(5));
        // Forgets the requests recorded so far, among them those of the previous path, so that
        // later counts belong to this client. The two counters restart for the same reason.
        service->control("POST", "clear");
        signals = 0;
        ended = 0;
    }
    // Takes things down in order of use: the sync thread works through the client, so it goes
    // first, then the client, the configuration and the database, and last the directory in which
    // the database file lies. It can be called twice, since resetting an empty pointer does
    // nothing.
    void close() {
        // No sync thread: the paths run without rounds of their own.
        svcsync.reset();
        svc.reset();
        cfg.reset();
        db.reset();
        profile.reset();
    }

    // The token text in the credential store, or nothing.
    boost::optional<std::string> stored() const { return credentials::load(paths::userdata); }
    std::size_t requests() { return parse(service->control("GET", "requests"))["requests"].size(); }
    bool requested(const std::string& path) {
        // Kept in a variable of its own, since a loop written directly over a part of the parsed
        // answer could run on a temporary that is already destroyed.
        const velmora::json_t all = parse(service->control("GET", "requests"))["requests"];
        for (const velmora::json_t& r : all)
            if (r["path"].asString().string() == path) return true;
        return false;
    }

    std::unique_ptr<standin_t> service;
    std::unique_ptr<testsupport::temp_dir_t> profile;
    boost::signals2::scoped_connection changed;
    int signals = 0;
    int ended = 0;
};

// Compares the boxes shown with the expected ones, in order. The size check is fatal and leaves
// this function at once, which keeps the index below within both vectors; the caller carries on
// with its other checks.
void expectBoxes(const browser_prompt_t& prompt, const std::vector<const box_t*>& expected) {
    ASSERT_EQ(prompt.boxes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("box " + std::to_string(i) + " '" + expected[i]->caption + "'");
        EXPECT_EQ(prompt.boxes[i].caption, wxString::FromUTF8(expected[i]->caption));
        EXPECT_EQ(prompt.boxes[i].text, wxString::FromUTF8(expected[i]->text));
        EXPECT_EQ(prompt.boxes[i].buttons, expected[i]->buttons);
        EXPECT_EQ(prompt.boxes[i].icon, expected[i]->icon);
    }
}

// Scripts every box of `boxes` with its answer.
void script(browser_prompt_t& prompt, const std::vector<std::pair<const box_t*, int>>& boxes) {
    // The order matters: boxes are expected in the order listed, and the same list later serves
    // expectBoxes. This has to be done before the step runs, as the flow asks for its answers
    // while it is running.
    for (const auto& [box, answer] : boxes)
        prompt.expect(wxString::FromUTF8(box->caption), answer, wxString::FromUTF8(box->text));
}

enum class step_t { deauthorize, deauthorizeQuiet, preConfirm, launch, verify, all };

// Turns the step named in a table entry into the call on the client. The switch covers all six
// values, so the last return is reached only by a value outside the enumeration.
bool run(step_t step) {
    switch (step) {
    case step_t::deauthorize: return svc->deauthorizeAccess(false);
    case step_t::deauthorizeQuiet: return svc->deauthorizeAccess(true);
    case step_t::preConfirm: return svc->authorizeAccessPreConfirm();
    case step_t::launch: return svc->authorizeAccessLaunch();
    case step_t::verify: return svc->authorizeAccessVerify();
    case step_t::all: return svc->authorizeAccess();
    }
    return false;
}

// What each path starts from and must end in.
struct path_t {
    // Entries are written with designated initialisers, which C++ accepts only in the order of
    // declaration, so moving a field here can break the table. The defaults describe a path that
    // fails online, leaves no token, signals nothing and launches nothing; an entry states what
    // differs.
    const char* name;
    // before
    bool token;
    bool data;
    bool online;
    step_t step;
    // The boxes in the order of their appearance, each with its answer. The list is used twice, to
    // script the prompt and to check what was shown.
    std::vector<std::pair<const box_t*, int>> boxes;
    // With `nothing` the loop also switches off the service's automatic approval, so that the
    // temporary token stays unapproved.
    browser_t browser = browser_t::fetch;
    bool browserResult = true;
    // Runs after the profile is open and the online state is set, but before the values from
    // before the step are taken. What it does therefore counts as starting state and not as an
    // effect of the step.
    std::function<void(world_t&)> arrange = {};
    // after
    bool result = false;
    std::vector<line_t> log = {};
    enum { none, same, fresh } token_after = none;  // the stored token: none, the one from before, a new one
    // The exact number of authorisation signals during the step. Erasing a token gives one and
    // storing a new one gives another, so the all-in-one form over an old token expects 2.
    int signals = 0;
    bool temporary = false;  // the signer holds a temporary token
    // Counts the addresses given to this entry's own prompt. A launch made by `arrange` uses
    // another prompt and is not included, which is why the verification entries leave this at 0.
    std::size_t launched = 0;
    bool ended = false;
    bool onlineAfter = true;
};

// Runs every table entry through the same sequence: open a fresh profile, arrange, take the values
// from before, run one step, compare. The entries do not build on one another, so one can be added
// or moved freely.
TESTSUPPORT_CHILD_TEST(GuiAuthorizeChild, EveryPath) {
    testsupport::startGui();
    world_t world;
    // An authorise address that is no https address: refused as step 2.
    oauth::accountinfo_t plain = constants::oauthInfo;
    // Only the authorise address is changed, so step one still succeeds against the service. That
    // is why the entry expects a temporary token although no browser was launched.
    plain.authorizeUrl = "http://localhost:" + std::to_string(world.service->port()) + "/api/oauth-authorize";
    const auto stepOneFails = [](world_t& w) {
        w.service->fault("/api/oauth-request-token", "status", 1, "\"status\": 503");
    };
    // Makes the launch part of the starting state of a verification. The loop has switched
    // automatic approval on before this runs, so fetching the page approves the token, and the
    // verification has only to exchange it.
    const auto launched = [](world_t&) {
        // A launch the user approved at the site beforehand.
        browser_prompt_t quiet;
        quiet.kind = browser_t::fetch;
        EXPECT_TRUE(svc->authorizeAccessLaunch());
    };
    // The page is fetched here too, but with approval off, so the token stays unapproved. The loop
    // switches approval on again afterwards; that does not approve this token, because approval
    // happens when the page is fetched.
    const auto unapproved = [](world_t& w) {
        w.service->control("POST", "settings", R"({"auto_approve": false})");
        browser_prompt_t quiet;
        EXPECT_TRUE(svc->authorizeAccessLaunch());
    };

    // An example of how to read an entry, "all in one over an old token": P1 answered Yes erases
    // the old token, signal 1; P2 answered No keeps the note; A1 launches the browser, one
    // address; A2 starts the verification, which stores a new token, signal 2; A3 reports success.
    // Hence signals 2, launched 1 and a fresh token.
    const std::vector<path_t> paths = {
        // deauthorisation
        {.name = "deauthorize, OK", .token = true, .data = false, .online = true, .step = step_t::deauthorize,
         .boxes = {{&D1, wxOK}, {&D2, wxOK}}, .result = true,
         .log = {{inf, "User asked to deauthorize token"}, {inf, "Authorization token erased"}}, .signals = 1},
        {.name = "deauthorize, Cancel", .token = true, .data = false, .online = true, .step = step_t::deauthorize,
         .boxes = {{&D1, wxCANCEL}}, .result = false,
         .log = {{inf, "User asked to deauthorize token"}, {inf, "Deauthorization cancelled"}},
         .token_after = path_t::same},
        {.name = "deauthorize quietly", .token = true, .data = false, .online = true,
         .step = step_t::deauthorizeQuiet, .boxes = {}, .result = true,
         .log = {{inf, "User asked to deauthorize token"}, {inf, "Authorization token erased"}}, .signals = 1},
        {.name = "deauthorize without a token", .token = false, .data = false, .online = true,
         .step = step_t::deauthorize, .boxes = {{&D3, wxOK}}, .result = true,
         .log = {{wrn, "No authorization token to forget"}}},
        {.name = "deauthorize quietly without a token", .token = false, .data = false, .online = true,
         .step = step_t::deauthorizeQuiet, .boxes = {}, .result = true,
         .log = {{wrn, "No authorization token to forget"}}},
        // confirmation
        {.name = "confirm: no token, no data", .token = false, .data = false, .online = true,
         .step = step_t::preConfirm, .boxes = {}, .result = true,
         .log = {{inf, "Authorization requested"}, {inf, "  No data, no need to erase any."}}},
        {.name = "confirm: token, No", .token = true, .data = true, .online = true, .step = step_t::preConfirm,
         .boxes = {{&P1, wxNO}}, .result = false,
         .log = {{inf, "Reauthorization requested"}, {inf, "  Reauthorization canceled"}},
         .token_after = path_t::same},
        {.name = "confirm: token, Yes, keep the data", .token = true, .data = true, .online = true,
         .step = step_t::preConfirm, .boxes = {{&P1, wxYES}, {&P2, wxNO}}, .result = true,
         .log = {{inf, "Reauthorization requested"},
                 {inf, "User asked to deauthorize token"},
                 {inf, "Authorization token erased"},
                 {inf, "  User chose NOT to erase data first."}},
         .signals = 1},
        {.name = "confirm: data erased, the program ends", .token = false, .data = true, .online = true,
         .step = step_t::preConfirm, .boxes = {{&P2, wxYES}, {&P3, wxOK}}, .result = false,
         .log = {{inf, "Authorization requested"}, {inf, "  User chose to erase data first."}}, .ended = true},
        {.name = "confirm: data erased while offline", .token = true, .data = true, .online = false,
         .step = step_t::preConfirm, .boxes = {{&P1, wxYES}, {&P2, wxYES}, {&P3, wxOK}}, .result = false,
         .log = {{inf, "Reauthorization requested"},
                 {inf, "User asked to deauthorize token"},
                 {inf, "Authorization token erased"},
                 {inf, "  User chose to erase data first."}},
         .signals = 1, .ended = true, .onlineAfter = false},
        // launch
        {.name = "launch offline, Cancel", .token = false, .data = false, .online = false, .step = step_t::launch,
         .boxes = {{&L1, wxCANCEL}}, .result = false,
         .log = {{inf, "User declined to go online, authorization cancelled"}}, .onlineAfter = false},
        {.name = "launch offline, OK", .token = false, .data = false, .online = false, .step = step_t::launch,
         .boxes = {{&L1, wxOK}}, .result = true, .log = {{inf, "Switched to online with user's permission"}},
         .temporary = true, .launched = 1},
        {.name = "launch, step one fails", .token = false, .data = false, .online = true, .step = step_t::launch,
         .boxes = {{&L2, wxOK}}, .arrange = stepOneFails, .result = false,
         .log = {{err, "Authorization failed in step 1"}}},
        {.name = "launch, the authorise address is no https address", .token = false, .data = false,
         .online = true, .step = step_t::launch, .boxes = {{&L3, wxOK}},
         .arrange = [&plain](world_t& w) { w.open(false, false, plain); }, .result = false,
         .log = {{err, "Authorization failed in step 2"}}, .temporary = true, .launched = 0},
        {.name = "launch, the browser fails", .token = false, .data = false, .online = true, .step = step_t::launch,
         .boxes = {{&L3, wxOK}}, .browser = browser_t::nothing, .browserResult = false, .result = false,
         .log = {{err, "Authorization failed in step 2"}}, .temporary = true, .launched = 1},
        // verification
        {.name = "verify, approved", .token = false, .data = false, .online = true, .step = step_t::verify,
         .boxes = {}, .arrange = launched, .result = true, .log = {{inf, "Authorization succeeded"}},
         .token_after = path_t::fresh, .signals = 1},
        {.name = "verify, not approved", .token = false, .data = false, .online = true, .step = step_t::verify,
         .boxes = {}, .arrange = unapproved, .result = false, .log = {{err, "Authorization failed in step 3"}},
         .temporary = true},
        {.name = "verify without a launch", .token = false, .data = false, .online = true, .step = step_t::verify,
         .boxes = {}, .result = false, .log = {{err, "Authorization failed in step 3"}}},
        // all in one
        {.name = "all in one", .token = false, .data = false, .online = true, .step = step_t::all,
         .boxes = {{&A1, wxOK}, {&A2, wxOK}, {&A3, wxOK}}, .result = true,
         .log = {{inf, "Authorization requested"},
                 {inf, "  No data, no need to erase any."},
                 {inf, "Authorization succeeded"}},
         .token_after = path_t::fresh, .signals = 1, .launched = 1},
        {.name = "all in one over an old token", .token = true, .data = true, .online = true, .step = step_t::all,
         .boxes = {{&P1, wxYES}, {&P2, wxNO}, {&A1, wxOK}, {&A2, wxOK}, {&A3, wxOK}}, .result = true,
         .log = {{inf, "Reauthorization requested"},
                 {inf, "User asked to deauthorize token"},
                 {inf, "Authorization token erased"},
                 {inf, "  User chose NOT to erase data first."},
                 {inf, "Authorization succeeded"}},
         .token_after = path_t::fresh, .signals = 2, .launched = 1},
        {.name = "all in one, Cancel before the browser", .token = false, .data = false, .online = true,
         .step = step_t::all, .boxes = {{&A1, wxCANCEL}}, .result = false,
         .log = {{inf, "Authorization requested"},
                 {inf, "  No data, no need to erase any."},
                 {inf, "Authorization cancelled in step 2"}}},
        {.name = "all in one, Cancel after the browser", .token = false, .data = false, .online = true,
         .step = step_t::all, .boxes = {{&A1, wxOK}, {&A2, wxCANCEL}}, .result = false,
         .log = {{inf, "Authorization requested"},
                 {inf, "  No data, no need to erase any."},
                 {inf, "Authorization canceled in step 3"}},
         .temporary = true, .launched = 1},
        {.name = "all in one, not approved", .token = false, .data = false, .online = true, .step = step_t::all,
         .boxes = {{&A1, wxOK}, {&A2, wxOK}, {&A4, wxOK}}, .browser = browser_t::nothing, .result = false,
         .log = {{inf, "Authorization requested"},
                 {inf, "  No data, no need to erase any."},
                 {err, "Authorization failed in step 3"}},
         .temporary = true, .launched = 1},
        {.name = "all in one, the browser fails", .token = false, .data = false, .online = true,
         .step = step_t::all, .boxes = {{&A1, wxOK}, {&L3, wxOK}}, .browserResult = false, .result = false,
         .log = {{inf, "Authorization requested"},
                 {inf, "  No data, no need to erase any."},
                 {err, "Authorization failed in step 2"}},
         .temporary = true, .launched = 1},
    };

    for (const path_t& p : paths) {
        SCOPED_TRACE(p.name);
        // The previous entry may have left approval off, and an `arrange` that launches needs it
        // on.
        world.service->control("POST", "settings", R"({"auto_approve": true})");
        world.open(p.token, p.data);
        velmora::comms::set_online(p.online);
        // May call open again, as the entry with the plain http address does. Anything read from
        // svc, db or the profile must therefore be taken after this line.
        if (p.arrange) p.arrange(world);
        // Set a second time because `arrange` may have switched approval off for its own launch.
        world.service->control("POST", "settings", R"({"auto_approve": true})");
        if (p.browser == browser_t::nothing)
            world.service->control("POST", "settings", R"({"auto_approve": false})");
        // Signals raised while arranging are not effects of the step.
        world.signals = 0;
        const boost::optional<std::string> before = world.stored();
        // The settings in the database as one text, so that a failed path can be shown to have
        // changed none of them.
        const std::string configBefore = [] {
            std::ostringstream o;
            o << db->config();
            return o.str();
        }();
        const boost::optional<oauth::token_t> temporaryBefore = svc->temporaryToken();
        const std::size_t requestsBefore = world.requests();

        bool result = false;
        browser_prompt_t prompt;
        prompt.kind = p.browser;
        prompt.result = p.browserResult;
        {
            // The capture covers just the step, and the lines are compared inside the block
            // because they go with the object. The prompt is declared outside, as its boxes and
            // addresses are examined further down.
            captured_log_t log;
            script(prompt, p.boxes);
            result = run(p.step);
            EXPECT_EQ(log.lines, p.log);
        }
        EXPECT_EQ(result, p.result);
        expectBoxes(prompt, [&] {
            std::vector<const box_t*> boxes;
            for (const auto& b : p.boxes) boxes.push_back(b.first);
            return boxes;
        }());
        EXPECT_EQ(world.signals, p.signals);
        // The count is compared, not just whether it happened, so a path that ended the program
        // twice would fail.
        EXPECT_EQ(world.ended, p.ended ? 1 : 0);
        EXPECT_EQ(velmora::comms::is_online(), p.onlineAfter);
        EXPECT_EQ(prompt.urls.size(), p.launched);
        // Compared with the regular authorise address even for the entry that opened the profile
        // with another one; that entry launches nothing, so the loop has no turns there.
        for (const wxString& url : prompt.urls)
            EXPECT_TRUE(url.StartsWith(wxString::FromUTF8(constants::oauthInfo.authorizeUrl + "?oauth_token=")))
                << url.utf8_string();
        // A failed or cancelled flow that got past step one still holds its temporary token, while
        // a successful verification has used it up.
        EXPECT_EQ(bool(svc->temporaryToken()), p.temporary);

        const boost::optional<std::string> after = world.stored();
        // The credential store and the client are checked together, since they could disagree. The
        // fatal assertions guard the dereferences after them, and a failure there ends the whole
        // test, including the entries still to come.
        switch (p.token_after) {
        case path_t::none:
            // The streamed text is evaluated only when the expectation fails, and then `after`
            // holds a value, so the dereference is valid.
            EXPECT_FALSE(after) << *after;
            EXPECT_FALSE(svc->authorized());
            break;
        case path_t::same:
            EXPECT_EQ(after, before);
            ASSERT_TRUE(svc->authorized());
            // `before` holds a value here, because the entries that expect `same` all start with a
            // stored token.
            EXPECT_EQ(svc->authorizationKeys()->str(), *before);
            break;
        // For an entry without an old token `before` is empty and any stored text differs from it;
        // over an old token the text itself must be new. Store, client and configuration must then
        // all give the same text.
        case path_t::fresh:
            ASSERT_TRUE(after);
            EXPECT_NE(after, before);
            ASSERT_TRUE(svc->authorized());
            EXPECT_EQ(svc->authorizationKeys()->str(), *after);
            EXPECT_EQ(cfg->authToken(), *after);
            break;
        }
        // Applies to the paths that failed without touching anything. A path that erased the old
        // token has signalled, and one that erased the data has ended the program, so both are
        // left out.
        if (!p.result && !p.ended && p.signals == 0) {
            std::ostringstream o;
            o << db->config();
            EXPECT_EQ(o.str(), configBefore);
        }
        if (p.ended) {
            EXPECT_FALSE(svc->hasData());
        }
        // The entry is found by its name, so renaming it in the table would silently drop this
        // check. The conversion to std::string makes it a comparison of texts and not of pointers.
        if (p.name == std::string("launch offline, Cancel")) {
            EXPECT_EQ(world.requests(), requestsBefore);  // nothing sent
        }
        // The check above tells only that some temporary token is held; here it must be the very
        // one from before, so that the user can still approve it and try again.
        if (p.name == std::string("verify, not approved")) {
            EXPECT_EQ(svc->temporaryToken(), temporaryBefore);
        }
    }
}

// Trying again: a failed verification keeps the temporary token and the
// stored settings; once the user approves, the next one stores the token
// and signals once.
TESTSUPPORT_CHILD_TEST(GuiAuthorizeChild, VerifyAgain) {
    testsupport::startGui();
    world_t world;
    world.open(false, false);
    velmora::comms::set_online(true);
    // Switched off before the launch, and the browser below does not fetch the page either, so the
    // token can be approved only by the explicit call further down.
    world.service->control("POST", "settings", R"({"auto_approve": false})");
    browser_prompt_t prompt;
    prompt.kind = browser_t::nothing;
    ASSERT_TRUE(svc->authorizeAccessLaunch());
    const boost::optional<oauth::token_t> temporary = svc->temporaryToken();
    ASSERT_TRUE(temporary);
    std::ostringstream before;
    before << db->config();

    EXPECT_FALSE(svc->authorizeAccessVerify());
    EXPECT_EQ(svc->temporaryToken(), temporary);
    EXPECT_FALSE(world.stored());
    std::ostringstream after;
    after << db->config();
    EXPECT_EQ(after.str(), before.str());
    EXPECT_EQ(world.signals, 0);

    // Plays the user's later approval directly at the service, for the key the client still holds.
    // No second launch is made, so success below shows that the kept token was used again.
    world.service->control("POST", "approve", "{\"token\": \"" + temporary->key + "\"}");
    EXPECT_TRUE(svc->authorizeAccessVerify());
    EXPECT_FALSE(svc->temporaryToken());
    ASSERT_TRUE(world.stored());
    EXPECT_EQ(*world.stored(), svc->authorizationKeys()->str());
    // Counted since open, so this covers both attempts: none from the failed one and one from the
    // second.
    EXPECT_EQ(world.signals, 1);
    // The token sits in the Secret Service, not in a file of the profile.
    EXPECT_FALSE(std::filesystem::exists(credentials::fallbackFile(paths::userdata).string()));
}

TESTSUPPORT_CHILD_TEST(GuiAuthorizeChild, EndToEnd) {
    testsupport::startGui();
    world_t world;
    world.open(false, false);
    velmora::comms::set_online(true);
    browser_prompt_t prompt;
    script(prompt, {{&A1, wxOK}, {&A2, wxOK}, {&A3, wxOK}});
    ASSERT_TRUE(svc->authorizeAccess());
    const boost::optional<std::string> stored = world.stored();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(std::filesystem::exists(credentials::fallbackFile(paths::userdata).string()));

    // A new client from the stored text, as the next start makes it.
    const std::string text = cfg->authToken();
    EXPECT_EQ(text, *stored);
    // The first client goes before the second is made, so the token can reach the new one only as
    // text, through readToken.
    svc.reset();
    const boost::optional<oauth::token_t> token = oauth::readToken(text);
    ASSERT_TRUE(token);
    svc.reset(new zuzedozav_t(constants::oauthInfo, token));
    svc->callTimeout(std::chrono::seconds(5));
    EXPECT_TRUE(svc->authorized());
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
    // The new client has to make calls that the service accepts with the stored token, first a
    // single one and then a whole sync round. Authorised on its own would show only that a token
    // is held.
    EXPECT_TRUE(svc->_requestUserInfo(&status, error)) << error;
    EXPECT_TRUE(svc->round(&status, error)) << error;
}

// While the sync thread's API call waits for a stalled service, the
// verification waits for the signer's lock: never longer than the call's
// limit and a second.
TESTSUPPORT_CHILD_TEST(GuiAuthorizeChild, Freeze) {
    testsupport::startGui();
    world_t world;
    world.open(true, false);
    velmora::comms::set_online(true);
    const auto limit = std::chrono::seconds(3);
    // Replaces the 5 seconds that open has set, so that the time measured below has a known and
    // shorter bound.
    svc->callTimeout(limit);
    {
        // The launch finishes before the sync thread exists. The prompt fetches the page by
        // default, so the token is approved and the verification later has nothing to wait for but
        // the stalled call.
        browser_prompt_t prompt;
        ASSERT_TRUE(svc->authorizeAccessLaunch());
    }
    world.service->control("POST", "clear");
    // The stall of 30 seconds is far longer than the limit of 3, so it is the client's own limit
    // that ends the call. A verification held up by the whole stall would miss the bound at the
    // end by a wide margin.
    world.service->fault("/api/users/me", "stall", 1, "\"seconds\": 30");
    // The sync thread's first round asks for the user information at once.
    zuzedozav::thread::sync::timing_t timing;
    // The first round starts almost at once, and the next would come only after five minutes, so
    // no second round falls into the measurement.
    timing.initial = std::chrono::milliseconds(50);
    timing.interval = std::chrono::minutes(5);
    svcsync.reset(new zuzedozav::thread::sync(timing));
    ASSERT_TRUE(svcsync->start());
    // The call holds the lock once the stand-in has its request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Asks the service every 20 milliseconds whether the call has arrived, and gives up after 20
    // seconds so that a thread that never calls fails the test and does not hang it.
    while (!world.requested("/api/users/me") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(world.requested("/api/users/me"));

    const auto start = std::chrono::steady_clock::now();
    const bool verified = svc->authorizeAccessVerify();
    // Taken before the sync thread is stopped, so that waiting for the thread to finish is not
    // counted as part of the freeze.
    const auto frozen = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    svcsync.reset();
    EXPECT_TRUE(verified);
    std::cout << "longest freeze of the verification: " << frozen.count() << " ms with a call limit of "
              << std::chrono::duration_cast<std::chrono::milliseconds>(limit).count() << " ms" << std::endl;
    ::testing::Test::RecordProperty("freeze_ms", int(frozen.count()));
    // With a limit of 3 seconds the bound is 4000 ms. The stalled call was already under way when
    // the clock started, so the wait for the lock should stay within the 3 seconds, and the extra
    // one is for the verification's own request.
    EXPECT_LE(frozen, limit + std::chrono::seconds(1));
}

}  // namespace
