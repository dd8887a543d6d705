// The start-up steps both application objects share: reading the command
// line, the help, the profile choice and --readjson.
#include "console/startup.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/intl.h>

#include "globals.h"
#include "guithread.h"
#include "localdb.h"
#include "promptseam.h"
#include "utility/commandline.h"
#include "velmora/folders.h"
#include "velmora/json.h"
#include "velmora/log.h"

namespace gui {

namespace detail {
// Filled in two stages: readCommandLine records the console commands, then startUp adds the
// profile, the log file and the online choice.
options_t options;

void beginConsole() {}
void endConsole() {}
void catchAllExceptions() {}

void reportError(const std::string& text) {
    const std::string line = "Unhandled exception: " + text;
    mainlog.fatal << line << std::endl;
    beginConsole();
    std::cout << line << std::endl;
    endConsole();
}

void reportError(const std::string& kind, std::exception& e) {
    reportError(kind + ", '" + e.what() + "'");
}

bool hasCommand() {
    return options.rebuild || options.forget || options.scrap || options.scrapThemes || !options.block.empty() ||
           !options.dbblock.empty();
}
}  // namespace detail

namespace {

using detail::options;

// The whole text is a single translation key, so changing one character here makes
// wxGetTranslation miss an existing catalogue entry and print the English. --readjson is accepted
// by the option table but not listed.
const char* const helpText =
    "Available command-line options:\n"
    "\n"
    " -? --help               Show this text and exit.\n"
    " -p --profile=<name>     Use profile <name> instead of default profile. Must\n"
    "                         already exist.\n"
    "    --newprofile=<name>  Create a new profile called <name>. Must not already\n"
    "                         exist.\n"
    "    --online             Start online (default, overrides stored option)\n"
    " -o --offline            Start offline. The program will not attempt to use the\n"
    "                         Internet while offline.\n"
    "    --log(=<filename>)   Writes the log data to a file (overrides stored\n"
    "                         option for one session only).\n"
    "\n"
    "These commands are for debugging or internal use, and should almost never be\n"
    "needed otherwise:\n"
    "\n"
    "    --block <uuid>       Display the reformatted contents of the block.\n"
    "    --dbblock <uuid>     Display the raw database contents of the block.\n"
    "    --forget             Forget Zuzedozav authorization keys\n"
    "    --rebuild            Rebuilds the databases.\n"
    "    --reset              Does --forget, --scrap, and --scrapicons\n"
    "    --scrap              Discard all personal data and re-download it.\n"
    "    --scrapicons         Discard theme and icon data and re-download it.\n";

void _errorBox(const wxString& text) { prompt().ask(nullptr, wxGetTranslation("Error"), text, wxOK, wxICON_ERROR); }

// Picks the profile name without creating anything. --newprofile wins over --profile: with both
// given, only the new name is checked. Each failure shows its box and returns an empty name, which
// startUp turns into the end of the run.
velmora::u8string selectProfile(const commandline::values& values) {
    auto item = values.find("newprofile");
    if (item != values.end()) {
        const velmora::u8string& name = item->val.text;
        if (!validProfileName(name)) {
            _errorBox(wxGetTranslation("Cannot use an invalid profile name, exiting."));
            return velmora::u8string();
        }
        if (hasProfile(name)) {
            _errorBox(wxGetTranslation("Specified profile already exists, exiting."));
            return velmora::u8string();
        }
        return name;
    }
    item = values.find("profile");
    if (item != values.end()) {
        if (hasProfile(item->val.text)) return item->val.text;
        _errorBox(wxGetTranslation("Specified profile does not exist, exiting."));
        return velmora::u8string();
    }
    // Returned without asking hasProfile, so a run without profile options gets a name even when
    // that profile does not exist yet.
    return velmora::u8string("default");
}

void readJsonFile(const velmora::u8string& file) {
    std::ifstream in;
    // An empty name is never opened; it gets the same message as a file that fails to open.
    if (!file.empty()) in.open(file.string(), std::ios::binary);
    if (file.empty() || !in) {
        std::cout << "can't open specified file" << std::endl;
        return;
    }
    velmora::json_t value = velmora::json::Null;
    in >> velmora::json::debug(true) >> value;
    if (in.fail()) {
        std::cout << "error reading JSON file?" << std::endl << "next few bytes are:\n";
        // The failed state has to go first: with it set, in.good() is false and the loop below
        // would print nothing. Reading then goes on from where the parser stopped.
        in.clear();
        // Shows at most 80 bytes. Reading past the end sets the stream's end and fail bits, so the
        // marker prints once and the loop ends: with 3 bytes left, three passes print them and the
        // fourth prints <eof>.
        for (int i = 0; i < 80 && in.good(); ++i) {
            const int c = in.get();
            if (c == std::char_traits<char>::eof())
                std::cout << "\n<eof>";
            else
                std::cout << static_cast<char>(c);
        }
        std::cout << std::endl;
        return;
    }
    std::cout << (value.isNoValue() ? "JSON data is NoValue?" : "JSON data apparently okay.") << std::endl;
}

// The long names are the keys that selectProfile, readCommandLine, preopenDatabase and startUp
// look up, so a name changed here has to change there too.
std::vector<commandline::option> optionTable() {
    using commandline::option;
    return {
        option('?', "help", commandline::arg_none, false),
        option('p', "profile", commandline::arg_text, false),
        option("newprofile", commandline::arg_text, false),
        option("online", commandline::arg_none, false),
        option('o', "offline", commandline::arg_none, false),
        option("rebuild", commandline::arg_none, false),
        option("scrap", commandline::arg_none, false),
        option("scrapicons", commandline::arg_none, false),
        option("forget", commandline::arg_none, false),
        option("reset", commandline::arg_none, false),
        option("block", commandline::arg_text, false),
        option("dbblock", commandline::arg_text, false),
        option("log", commandline::arg_optionaltext, false),
        option("readjson", commandline::arg_optionaltext, false),
    };
}

// The application's name: the toolkit names the user data folder after it.
const char* const cAppName = "Brindle";

// What readCommandLine found: the values, or the parse error's text.
std::optional<commandline::values> parsed;
// Filled only when parsing failed, while parsed stays empty; startUp throws it again to report it.
std::string parseError;
bool commandLineRead = false;

}  // namespace

namespace detail {
// Parses into parsed and copies the console commands into options. A parse error is kept rather
// than reported, because the prompt and the application object do not exist yet; it returns true
// so that the run takes the console road, where startUp reports it.
bool readCommandLine(int argc, char** argv) {
    // Set before parsing, so that a failed parse also counts as read and startUp does not parse
    // again.
    commandLineRead = true;
    parsed.reset();
    parseError.clear();
    try {
        parsed.emplace(optionTable(), argc, argv);
    } catch (std::runtime_error& e) {
        parseError = e.what();
        return true;
    }
    const auto has = [](const char* name) { return parsed->find(name) != parsed->end(); };
    // These two win over the console commands: returning here leaves the command flags unrecorded,
    // and startUp ends the run before OnRun.
    if (has("help") || has("readjson")) return true;
    if (has("rebuild")) options.rebuild = true;
    if (has("scrap")) options.scrap = true;
    if (has("scrapicons")) options.scrapThemes = true;
    if (has("forget")) options.forget = true;
    // Stands for three flags and leaves rebuild alone, so --reset --rebuild sets all four.
    if (has("reset")) options.scrapThemes = options.scrap = options.forget = true;
    if (auto item = parsed->find("block"); item != parsed->end()) options.block = item->val.text.string();
    if (auto item = parsed->find("dbblock"); item != parsed->end()) options.dbblock = item->val.text.string();
    // With --offline --scrap this is true; with --offline alone it is false, and the run needs the
    // windows.
    return hasCommand();
}

// Has to stay in step with selectProfile and the application name: a different choice here would
// open a file the start-up does not use. With --newprofile, or after a parse error, there is
// nothing to open ahead.
void preopenDatabase() {
    // The profile selectProfile will choose, in the folder the toolkit will
    // name ("~/." and the application's name), read without a box or a
    // check: the database only takes a connection to the file it opens.
    if (!parsed || parsed->find("newprofile") != parsed->end()) return;
    velmora::u8string name("default");
    if (auto item = parsed->find("profile"); item != parsed->end()) name = item->val.text;
    const char* home = std::getenv("HOME");
    // The name becomes part of a path, so it is checked first. Giving up here costs only the head
    // start, since startUp makes its own choice later.
    if (!validProfileName(name) || !home || !*home) return;
    // With HOME set to /home/u and no --profile, the folder is /home/u/.Brindle/default.
    localdb::preopen(boost::filesystem::path(home) / (std::string(".") + cAppName) / name.string());
}

bool startUp(wxAppConsole& app, prompt_t& boxes) {
    app.SetAppName(cAppName);
    velmora::os::setProgramName("brindle-vl");
    // The boxes below and start-up's go through the prompt seam, which
    // answers on the GUI thread only.
    setGuiThread();
    setPrompt(&boxes);
    // Asks prompt() at each box instead of capturing boxes, so a prompt installed later also
    // serves the core's boxes.
    globals::box([](const wxString& caption, const wxString& text, long buttons, long icon) {
        return prompt().ask(nullptr, caption, text, buttons, icon);
    });
    if (!commandLineRead) {
        // Started without main's reading (a test's own program).
        std::vector<std::string> args;
        // args owns the texts and argv only points into them. All texts are added before the first
        // pointer is taken, because a growing vector can move its strings and leave earlier
        // pointers dangling.
        for (const wxString& arg : app.argv.GetArguments()) args.emplace_back(arg.utf8_str());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        // Ends the array as main's argv ends; the count passed below leaves this entry out.
        argv.push_back(nullptr);
        // The result is ignored: the application object already exists, so there is no road left
        // to choose.
        readCommandLine(static_cast<int>(args.size()), argv.data());
    }

    bool stop = false;
    try {
        // Throwing the kept parse error here sends it through the same catch, and so the same
        // report, as other runtime errors of the start-up.
        if (!parsed) throw std::runtime_error(parseError);
        const commandline::values& values = *parsed;
        // Handled before the profile choice, so the help prints even when --profile names a
        // missing profile.
        if (values.find("help") != values.end()) {
            beginConsole();
            std::cout << wxGetTranslation(wxString::FromUTF8(helpText)).utf8_string() << std::endl;
            endConsole();
            return false;
        }
        // A failed choice does not return at once: the remaining options are still read, and
        // --readjson still checks its file. The empty name ends the run at the last line.
        options.profilename = selectProfile(values);
        // --offline wins when both are given; with neither, startOnline stays unset.
        if (values.find("offline") != values.end())
            options.startOnline = false;
        else if (values.find("online") != values.end())
            options.startOnline = true;
        // Assigned even when the text is empty, which keeps a bare --log distinct from no --log at
        // all.
        if (auto item = values.find("log"); item != values.end()) options.logfile = item->val.text;
        if (auto item = values.find("readjson"); item != values.end()) {
            readJsonFile(item->val.text);
            stop = true;
        }
    } catch (std::runtime_error& e) {
        reportError("General Runtime Error (OnInit)", e);
        return false;
    }
    return !stop && !options.profilename.empty();
}
}  // namespace detail

}  // namespace gui
