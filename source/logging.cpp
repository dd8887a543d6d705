/*
 * Puts a level label before the messages of two channels, sends them through one stream and lets
 * the sink behind it cut the bytes back into lines for the log file and the window model's pending
 * list. A writer takes oneWriteAtATime first, then sinkMutex, then the record's own mutex; code
 * that takes more than one must keep that order. Set-up runs the other way: initLog closes the old
 * file, shifts the earlier sessions' copies, opens the new file and then gives both channels their
 * callback and level.
 */
#include "logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <boost/filesystem/operations.hpp>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "velmora/comms/log.h"
#include "velmora/datetime.h"
#include "velmora/folders.h"
#include "velmora/log.h"
#include "velmora/logmask.h"

boost::iostreams::stream<logsink_t> _errlog;
std::mutex oneWriteAtATime;

namespace {

// Guards the sink's class-wide state below; held while a line is written,
// while the file is switched and while the model attaches or detaches.
std::mutex sinkMutex;
// Borrowed, not owned: the model has to detach with a null pointer before its record goes away.
logdetail::logsinkdata_t* sinkData = nullptr;
boost::optional<velmora::u8string> sinkFilename;
// The stream is built at first use, so it exists however early a line arrives. Callers hold
// sinkMutex while they use the reference.
std::ofstream& sinkFile() {
    static std::ofstream file;
    return file;
}

const char* label(velmora::loglevel::type_t level) {
    switch (level) {
    case velmora::loglevel::fatal: return "ftl";
    case velmora::loglevel::error: return "err";
    case velmora::loglevel::warning: return "wrn";
    case velmora::loglevel::info: return "inf";
    case velmora::loglevel::debug: return "dbg";
    }
    return "???";
}

void _log(velmora::loglevel::type_t level, const std::string& message, const char* prefix) {
    std::lock_guard<std::mutex> lock(oneWriteAtATime);
    // Messages that come before the stream is opened are dropped, not kept for later.
    if (!_errlog.is_open()) return;
    _errlog << prefix << label(level) << ": " << message << '\n';
    // Without the flush the line would sit in the stream's buffer and reach logsink_t::write only
    // with some later line.
    _errlog.flush();
}

void _logMain(velmora::loglevel::type_t level, const velmora::u8string& message) {
    _log(level, message.string(), "");
}

// Traffic lines are masked here too, whatever the networking library did.
void _logComms(velmora::loglevel::type_t level, const velmora::u8string& message) {
    const std::string& text = message.string();
    // A text shorter than three characters simply fails both comparisons, so the substr calls
    // below run only when the three-character mark is there. The mark itself stays outside the
    // masking.
    if (text.compare(0, 3, ">> ") == 0 || text.compare(0, 3, "<< ") == 0)
        _log(level, text.substr(0, 3) + velmora::mask_credentials(text.substr(3)), "comms-");
    else
        _log(level, text, "comms-");
}

void logMain(velmora::loglevel::type_t level) { mainlog.reset(&_logMain, level); }
void logComms(velmora::loglevel::type_t level) { velmora::comms::log().reset(&_logComms, level); }

// The initial values serve as they stand while cfg is null: general level, three sessions and no
// folder, which means no file unless a name is given.
struct logsettings_t {
    boost::optional<velmora::u8string> to;
    logwhat_t what = logGeneral;
    unsigned long long keep = 3;
};

logsettings_t settings() {
    logsettings_t s;
    if (cfg) {
        s.to = cfg->logTo();
        s.what = cfg->logwhat();
        s.keep = cfg->logKeep();
    }
    return s;
}

boost::filesystem::path pathOf(const velmora::u8string& text) { return boost::filesystem::path(text.string()); }

// Pads to two digits, so 7 gives "07". The buffer holds the longest long long with its sign and
// terminator.
std::string two(long long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", n);
    return buf;
}

}  // namespace

std::streamsize logsink_t::write(const char* data, std::streamsize count) {
    // One line per thread in the making; `oneWriteAtATime` keeps writers
    // apart, the buffer keeps a line cut by the stream's buffer whole.
    thread_local std::string line;
    std::lock_guard<std::mutex> lock(sinkMutex);
    // The full count tells the stream that the bytes are dealt with, although nothing is kept.
    if (!sinkData) return count;
    // One message per batch: only a line that finds the pending list empty
    // asks the GUI thread to come, which then takes every line waiting.
    bool wake = false;
    // A call may bring part of a line or several lines: "a\nb" finishes "a\n" and leaves "b" in
    // the thread's buffer for the next call.
    for (std::streamsize i = 0; i < count; ++i) {
        line.push_back(data[i]);
        if (data[i] != '\n') continue;
        std::ofstream& file = sinkFile();
        if (file.is_open()) {
            file << line;
            // Flushed for each line, so that lines already written survive a crash of the process.
            file.flush();
        }
        {
            std::lock_guard<std::mutex> pendingLock(sinkData->mutex);
            // Must be read before the push_back below, which makes the list non-empty. The "wake
            // ||" keeps a hit from an earlier line of the same call.
            wake = wake || sinkData->pending.empty();
            std::vector<std::string>& pending = sinkData->pending;
            pending.push_back(line);
            // Dropped in blocks, a move per line on the whole.
            const std::size_t keep = sinkData->keep;
            // With keep at 1000 the list grows to 2000 lines, is cut to the newest 1000, and is
            // not cut again until another 1000 have come.
            if (keep > 0 && pending.size() >= 2 * keep)
                pending.erase(pending.begin(), pending.end() - static_cast<std::ptrdiff_t>(keep));
        }
        line.clear();
    }
    // Called after the pending lock is released but with sinkMutex still held, so the record
    // cannot be detached meanwhile. The callback must not log: the locks on the way here are not
    // recursive, and the thread would wait for itself.
    if (wake && sinkData->wake) sinkData->wake(*sinkData);
    return count;
}

bool logsink_t::sendToFile(const boost::optional<velmora::u8string>& name) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    std::ofstream& file = sinkFile();
    if (file.is_open()) file.close();
    file.clear();
    sinkFilename = name;
    if (!name) return true;
    const std::string path = name->string();
    // Made (or cut to nothing) with the owner's rights only, before the
    // stream opens it: a log may hold details of the user's account.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open() counts only for a file it creates; one that already existed keeps
    // its old rights until this call narrows them.
    const bool private_ = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!private_) return false;
    // The file is empty by now, and append mode opens it without creating or cutting it anew.
    file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return file.is_open();
}

boost::optional<velmora::u8string> logsink_t::sendingToFile() {
    std::lock_guard<std::mutex> lock(sinkMutex);
    return sinkFilename;
}

logsink_t& logsink_t::singleton() {
    static logsink_t sink;
    return sink;
}

void logsink_t::_attach(logdetail::logsinkdata_t* data) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sinkData = data;
}

void logsink_t::_setOwner(logdetail::logsinkdata_t& data, wxWindow* owner) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    data.owner = owner;
}

namespace logdetail {

// Puts the number between stem and extension: "brindle.log" with 2 gives "brindle2.log" in the
// same folder.
boost::filesystem::path numberedFilename(const boost::filesystem::path& path, unsigned n) {
    if (n == 0) return path;
    return path.parent_path() / (path.stem().string() + std::to_string(n) + path.extension().string());
}

// Goes down to the oldest copy first and renames on the way back, so no rename lands on a copy
// still to be moved. With keep 3 and i 0, copies 2 to 98 are removed, 1 becomes 2 and the file
// itself becomes 1, leaving room for the new session as the third. Errors go to ec and are
// ignored, so a copy that cannot be moved does not stop the start-up.
void renameLogs(const boost::filesystem::path& path, unsigned i, unsigned long long keep) {
    boost::system::error_code ec;
    // keep - 1 without sign: 0 means no limit.
    if (i <= 98 && static_cast<unsigned long long>(i) < keep - 1) {
        const boost::filesystem::path copy = numberedFilename(path, i);
        // A gap ends the shifting: the copy below can move into it, and those above need not move.
        if (!boost::filesystem::exists(copy, ec)) return;
        renameLogs(path, i + 1, keep);
        boost::filesystem::rename(copy, numberedFilename(path, i + 1), ec);
        return;
    }
    // With keep 1 this is reached at once and removes the file itself as well.
    for (unsigned n = i; n <= 98; ++n) boost::filesystem::remove(numberedFilename(path, n), ec);
}

boost::filesystem::path getLogFilename(const boost::optional<velmora::u8string>& name) {
    const logsettings_t s = settings();
    boost::filesystem::path path;
    if (!name) {
        const boost::filesystem::path folder =
            s.to && !s.to->empty() ? pathOf(*s.to) : velmora::os::path::desktop();
        path = folder / "brindle.log";
    } else {
        // An empty name falls back to the default file name; a name without a folder goes to the
        // desktop, and one with a folder is taken as given.
        path = name->empty() ? boost::filesystem::path("brindle.log") : pathOf(*name);
        if (!path.has_parent_path()) path = velmora::os::path::desktop() / path;
    }
    // A side effect of asking for the path: each call shifts the sessions once more, so call it
    // once per opened file.
    renameLogs(path, 0, s.keep);
    return path;
}

}  // namespace logdetail

bool initLog(const boost::optional<velmora::u8string>& name) {
    const logsettings_t s = settings();
    boost::optional<velmora::u8string> file = name;
    bool ok = true;
    if (name || s.to) {
        // The current file is closed before getLogFilename renames it; otherwise the open stream
        // would go on writing into the renamed copy.
        logsink_t::sendToFile(boost::none);
        file = velmora::u8string(logdetail::getLogFilename(name).string());
        ok = logsink_t::sendToFile(file);
    } else {
        ok = logsink_t::sendToFile(boost::none);
    }
    velmora::loglevel::type_t mainLevel = velmora::loglevel::info;
    velmora::loglevel::type_t commsLevel = velmora::loglevel::warning;
    if (s.what == logDebug) mainLevel = velmora::loglevel::debug;
    if (s.what == logDebugComponents) mainLevel = commsLevel = velmora::loglevel::debug;
    logMain(mainLevel);
    logComms(commsLevel);
    return ok;
}

void deinitLog() { mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug); }

void logStamp() {
    const velmora::datetime::datetimeparts_t t = velmora::now().datetimeparts(0);
    char year[24];
    std::snprintf(year, sizeof year, "%04lld", t.year);
    mainlog.info << "  Date/time: " << year << "-" << two(t.month) << "-" << two(t.day) << " at " << two(t.hour)
                 << ":" << two(t.minute) << ":" << two(t.second) << " (UTC)" << std::endl;
    mainlog.info << "  " << "Version " << constants::version << std::endl;
    // Taken from the settings as they are now, not from the channels, so it shows a changed
    // setting even before initLog has applied it.
    const logwhat_t what = cfg ? cfg->logwhat() : logGeneral;
    mainlog.info << "  Log level: "
                 << (what == logDebug             ? "General + Debug"
                     : what == logDebugComponents ? "General + Debug + Debug-Components"
                                                  : "General")
                 << std::endl;
}

boost::optional<velmora::u8string> logfile() { return logsink_t::sendingToFile(); }
