// What both application objects' start-up steps share: the option state
// that OnInit records and OnRun reads, the error report, the console hooks
// and the console road. None of it needs the toolkit's GUI: the program
// runs it before (or without) loading its windowed part.
// GUI thread only.
#pragma once

#include <exception>
#include <string>

#include <boost/optional.hpp>

#include "velmora/u8string.h"

class wxAppConsole;

namespace gui {

class prompt_t;
namespace detail {

struct options_t {
    velmora::u8string profilename;  // empty when the profile choice failed
    bool rebuild = false;
    bool scrap = false;        // --scrap, --reset
    bool scrapThemes = false;  // --scrapicons, --reset
    bool forget = false;       // --forget, --reset
    std::string block;
    std::string dbblock;
    boost::optional<velmora::u8string> logfile;  // an empty text: the default name
    boost::optional<bool> startOnline;           // none: the stored setting decides
};
// Written only by OnInit, read only by OnRun.
extern options_t options;

// A console command was asked for: a maintenance flag, or a non-empty
// --block or --dbblock.
bool hasCommand();

// Reads the command line once, before any toolkit start (argv[0] is the
// program), and records the console commands. True when the run needs no
// display: --help, --readjson, a command line in error, or a console
// command.
bool readCommandLine(int argc, char** argv);
// The windowed road's head start, after readCommandLine: the database of
// the profile the start-up will choose starts opening on a thread of its
// own (localdb::preopen) while the windowed part loads.
void preopenDatabase();
// OnInit of both application objects: names the application, records the
// GUI thread, installs `boxes` as the prompt (also for the core's boxes),
// then, from what readCommandLine read (reading the application's own
// arguments when main did not), prints the help, chooses the profile and
// runs --readjson. False when the process ends here (the toolkit's status
// 255): after --help, --readjson, a failed profile choice or a command-line
// error, which is reported as "Unhandled exception: General Runtime Error
// (OnInit), '...'".
bool startUp(wxAppConsole& app, prompt_t& boxes);
// The console commands between globals::init and globals::deinit; 0, or 1
// when the start-up failed.
int consoleRoad();

// One fatal log line and one standard-output line, "Unhandled exception: "
// + text; the second form's text is kind + ", '" + what() + "'".
void reportError(const std::string& text);
void reportError(const std::string& kind, std::exception& e);

// Hooks around console output and for the process's exception handling; on
// this platform they do nothing.
void beginConsole();
void endConsole();
void catchAllExceptions();

}  // namespace detail
}  // namespace gui
