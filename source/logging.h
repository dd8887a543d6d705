// The log set-up: both log channels (the main channel `mainlog` and the
// networking library's channel) into one line sink `_errlog`, which writes
// each line to the log file when there is one and hands it to the log
// window's model. A line reads: channel prefix ("" or "comms-"), the level's
// label ("ftl", "err", "wrn", "inf", "dbg"), ": ", the message. Traffic lines
// of the networking channel (">> ", "<< ") pass through
// velmora::mask_credentials before they are written anywhere.
//
// Log files: "brindle.log" in the folder the settings' logTo names (empty:
// the desktop) or the file given on the command line; earlier sessions are
// kept as numbered copies (brindle1.log, ...) up to the settings' count. The
// files are made readable only by the user (0600).
//
// Thread-safety: any thread may log. `oneWriteAtATime` makes each line one
// unit in `_errlog`; the sink's lock guards the log file stream, its name
// and the pointer to the window model's pending lines, so switching files
// (sendToFile) and destroying the model never meet a writer half way. The
// model itself (log_t, gui/logwindow.h) and the hidden window live on the
// GUI thread.
#pragma once

#include <ios>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/optional.hpp>

#include "velmora/u8string.h"

class wxWindow;

namespace logdetail {
// What the sink leaves for the GUI thread: the window model's record.
struct logsinkdata_t {
    // Called, under the sink's lock, by the writer whose line found
    // `pending` empty: it asks the GUI thread to come for the lines. The
    // window model installs it; the sink knows no windows.
    void (*wake)(logsinkdata_t& data) = nullptr;
    wxWindow* owner = nullptr;         // the wake's target; set under the sink's lock
    std::mutex mutex;                  // guards `pending`
    std::vector<std::string> pending;  // finished lines, each with its newline
    // When not 0, pending keeps no more than about twice this many of the
    // newest lines: older ones reach the file only, so a flood costs the GUI
    // thread no more than the lines it can show.
    std::size_t keep = 0;
};
}  // namespace logdetail

// The device behind `_errlog`. All state is class-wide; copies share it.
class logsink_t {
public:
    using char_type = char;
    using category = boost::iostreams::sink_tag;

    // Keeps nothing while no window model exists (the console road).
    std::streamsize write(const char* data, std::streamsize count);

    // Closes the current file and, with a name, opens that one (truncated,
    // mode 0600); true when no name was given or the file opened. The name
    // is kept either way (logfile() reports it).
    static bool sendToFile(const boost::optional<velmora::u8string>& name);
    static boost::optional<velmora::u8string> sendingToFile();
    static logsink_t& singleton();

    // Set by the window model; the sink's lock is held meanwhile.
    static void _attach(logdetail::logsinkdata_t* data);
    // Sets the record's owner under the sink's lock.
    static void _setOwner(logdetail::logsinkdata_t& data, wxWindow* owner);
};

// Both channels write their finished lines here; opened over
// logsink_t::singleton() by the start-up.
extern boost::iostreams::stream<logsink_t> _errlog;
// Makes each line one unit in `_errlog`.
extern std::mutex oneWriteAtATime;

// Sets up the log file and both channels' levels from the settings (`cfg`,
// defaults while there is none); false only when a file was to be used and
// could not be opened.
bool initLog(const boost::optional<velmora::u8string>& name = boost::none);
// Switches the main channel off; the networking channel and the file stay.
void deinitLog();
// The head lines: date and time (UTC), version, log level.
void logStamp();
// The current log file's name.
boost::optional<velmora::u8string> logfile();

namespace logdetail {
// The path of log copy n (0: the file itself) of `path`.
boost::filesystem::path numberedFilename(const boost::filesystem::path& path, unsigned n);
// The log file's path for a name from the command line (none: the
// settings' folder) with the earlier sessions' files shifted.
boost::filesystem::path getLogFilename(const boost::optional<velmora::u8string>& name);
// Shifts copies i.. of `path`, keeping `keep` sessions (0: no limit).
void renameLogs(const boost::filesystem::path& path, unsigned i, unsigned long long keep);
}  // namespace logdetail
