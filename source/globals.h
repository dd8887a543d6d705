// The program-wide objects: the profile's local database, the settings
// object, the service client, the sync thread, the type catalogue, the worker
// pool, the profile's folders, the icon archive and the main log. They are
// made at program load, empty (pointers) or silent (the log); the start-up
// code fills them in a fixed order and empties them in reverse order at
// shut-down. Only class names are needed here: code that uses an object
// includes that class's own header. The service client `svc` and the sync
// thread `svcsync` are declared beside their classes
// (zuzedozav/service/zuzedozav.h, sync.h): their component links this one,
// and init and deinit reach them through the parts it installs
// (serviceParts below).
// Thread-safety: the pointers are set and cleared on one thread while no
// other thread runs; in between any thread may use the objects as their own
// classes allow.
#pragma once

#include <functional>

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/u8string.h"

namespace velmora {
class log_t;
}
namespace localdb {
class database_t;
}
namespace zuzedozav {
class type;
}
namespace comms {
class taskmanager_t;
}
namespace zip {
class resource_t;
}
class config_t;
class wxString;

extern boost::scoped_ptr<localdb::database_t> db;
extern boost::scoped_ptr<config_t> cfg;
extern boost::shared_ptr<zuzedozav::type> typeinfo;
// An object, not a pointer: it needs no thread before its first task.
extern comms::taskmanager_t taskmanager;

namespace paths {
extern boost::filesystem::path baseuserdata;   // the per-user data folder shared by all profiles
extern boost::filesystem::path userdata;       // the profile folder
extern boost::filesystem::path userdatacache;  // the profile's download cache
extern boost::filesystem::path themecache;     // the theme cache shared by all profiles
extern boost::filesystem::path resources;      // the application's resources folder
}  // namespace paths

extern boost::shared_ptr<zip::resource_t> iconres;
// Silent until the log set-up gives it a sink.
extern velmora::log_t mainlog;

namespace globals {
// How the core shows its boxes (start-up's errors, the update check's
// questions): `buttons` and `icon` are the toolkit's wxOK, wxCANCEL,
// wxYES_NO and wxICON_* flags; the answer is the button chosen (wxOK,
// wxCANCEL, wxYES, wxNO). The application hands over its prompt before
// init; with none handed over, each box's caption and text go to standard
// error as one line, answered with the choice that changes nothing.
using box_t = std::function<int(const wxString& caption, const wxString& text, long buttons, long icon)>;
void box(box_t show);
int ask(const wxString& caption, const wxString& text, long buttons, long icon);
// A box with no display to show it on: the caption and the text on standard
// error as one line, answered with the choice that changes nothing (wxNO
// for wxYES_NO, wxCANCEL for a box without wxOK, else wxOK).
int answerOnConsole(const wxString& caption, const wxString& text, long buttons);

// Program start-up and shut-down, on the GUI thread (the one the application
// recorded). init builds the objects above for `profile` in a fixed order: folders, settings, log, icon archive, online switch
// (`online`, silently), type catalogue, database, stored settings, service
// client with the stored token, start-up maintenance, sync thread. Returns
// false, after an error box, for a profile name that is not one path
// component (validProfileName) and when a critical folder cannot be made;
// ends the process with status 1 when "icons.zip" is missing or empty.
// Exceptions of the objects' constructors pass through. deinit tears down
// in reverse order; each step does nothing when its object is gone, so it
// is safe after a failed start-up and a second time. The sync thread goes
// first, then the worker pool (downloads end while the database is there).
// The windowed start-up passes paintFirst: the start-up maintenance, the
// first alarm check and the sync thread's start then wait for finishInit,
// which the application calls once its window is painted, so that the first
// paint waits for none of them.
enum class startup_t { whole, paintFirst };
bool init(const velmora::u8string& profile, bool online, boost::optional<velmora::u8string> logfile,
          startup_t road = startup_t::whole);
// What a paintFirst init left, in init's order: the maintenance (then
// dataChanged and alertsChanged once more when it changed stored rows), the
// alarm check with its minute slot, the sync thread's start. Runs once;
// nothing after a whole init, a failed one or deinit.
void finishInit();
void deinit();
// What a console command that only prints stored items needs, with
// nothing on disk written or made: the paths, the settings as "profile.cfg"
// holds them (for the log; never saved), the log, the type catalogue and
// `db` opened with localdb::database_t::access_t::readItems, left empty
// when the profile has no database file or the file no items table. No
// folder is made; no icon archive, service client, maintenance, alarm
// check or sync thread. False, after an error box, for a profile name that
// is not one path component. deinit tears it down as it does init's.
bool initToRead(const velmora::u8string& profile, boost::optional<velmora::u8string> logfile);

// What init, finishInit, deinit and the download queue do to the service
// client and the sync thread, whose component sits above this one: it
// installs its parts at program load wherever `svc` or `svcsync` is linked
// in (zuzedozav/service/program.cpp). With none installed init makes
// neither.
class serviceparts_t {
public:
    // `svc`, its access token read from the settings at its first use.
    virtual void makeClient() = 0;
    // `svcsync`, not started.
    virtual void makeSyncThread() = 0;
    virtual bool hasSyncThread() const = 0;
    // These three do nothing without `svcsync`; triggerSync on any thread.
    virtual void startSyncThread() = 0;
    virtual void stopSyncThread() = 0;
    virtual void triggerSync() = 0;
    // `svcsync`, then `svc`.
    virtual void end() = 0;

protected:
    ~serviceparts_t() = default;
};
// Installs `parts` (not owned; they live for the process), any thread; the
// same parts again change nothing.
void serviceParts(serviceparts_t* parts);
serviceparts_t* serviceParts();

// The service's addresses, part of init and deinit. Two environment
// variables, read once per call, serve tests and demonstrations:
// BRINDLE_SERVICE (an https origin such as https://localhost:8443) moves
// every service address there, each keeping its path, and
// BRINDLE_SERVICE_CA (a PEM file) is trusted in addition, for the service's
// hosts only. The file-storage base goes to the item model, the web base to
// the download queue, and the background downloader is installed; the
// shut-down stops the worker pool. Throws
// std::runtime_error naming the variable on a bad value, with nothing
// changed. Call while no other thread runs.
void initService();
void deinitService();
}  // namespace globals

// A profile name is one path component inside the data folder: not empty,
// not "." or "..", no "/" and no NUL.
bool validProfileName(const velmora::u8string& name);
// An entry of that name exists in the per-user data folder (asked afresh;
// the application name must be set). False for an invalid name.
bool hasProfile(const velmora::u8string& name);

// The networking library's online switch. Switching logs "Switching to ...
// mode" and fires onlineChanged on the calling thread; setting the current
// state does nothing. Any thread.
bool online();
void online(bool on);

// Whether windows are drawn with alpha transparency; set once on the GUI
// thread before any window draws, read only there.
bool useAlpha();
void useAlpha(bool on);
