#include "globals.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <set>
#include <stdexcept>
#include <utility>

#include <boost/filesystem/operations.hpp>
#include <sqlite3.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/app.h>
#include <wx/defs.h>
#include <wx/stdpaths.h>

#include "config.h"
#include "constants.h"
#include "downloads.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "logging.h"
#include "signals.h"
#include "taskmanager.h"
#include "utility/database_connection.h"
#include "utility/zipresource.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/trust.h"
#include "velmora/comms/url.h"
#include "velmora/folders.h"
#include "velmora/log.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

// Defined together so that they are made in this order at program load and
// destroyed in reverse order at exit.
boost::scoped_ptr<localdb::database_t> db;
boost::scoped_ptr<config_t> cfg;
boost::shared_ptr<zuzedozav::type> typeinfo;
comms::taskmanager_t taskmanager;

namespace paths {
boost::filesystem::path baseuserdata;
boost::filesystem::path userdata;
boost::filesystem::path userdatacache;
boost::filesystem::path themecache;
boost::filesystem::path resources;
}  // namespace paths

boost::shared_ptr<zip::resource_t> iconres;
velmora::log_t mainlog;

template class boost::signals2::signal<void()>;
template class boost::signals2::signal<void(const zuzedozav::uuid_t&)>;
template class boost::signals2::signal<wxWindow*(const zuzedozav::uuid_t&), findeditwindow_combiner_t>;

globalsignal_t onlineChanged;
globalsignal_t dataChanged;
globalsignal_t userInfoUpdated;
globalsignal_t syncStatusChanged;
globalsignal_t authorizationChanged;
globalsignal_t alertsChanged;
globalsignal_t alertsNew;
itemsignal_t itemChanged;
findeditsignal_t findEditWindow;
globalsignal_t tick1;
globalsignal_t tick2;
globalsignal_t tick4;
globalsignal_t tick5;
globalsignal_t tick10;
globalsignal_t tickMinute1;

namespace {
bool shouldUseAlpha = false;

// The application's box for start-up's errors; set before init.
globals::box_t startupBox;

// Constant-initialised: the service component installs its parts while the
// program loads.
std::atomic<globals::serviceparts_t*> installedParts{nullptr};

wxString _wx(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void _initService() {
    const std::string origin = environment("BRINDLE_SERVICE");
    const std::string ca = environment("BRINDLE_SERVICE_CA");
    try {
        constants::useServiceOrigin(origin);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("BRINDLE_SERVICE: ") + e.what());
    }
    if (!ca.empty()) {
        std::set<std::string> hosts;
        for (const std::string* address : {&constants::baseurl, &constants::baseimageurl,
                                           &constants::baseuserfiles, &constants::baseUpdateCheckUrl})
            hosts.insert(velmora::comms::url_t(*address, "").host(false));
        try {
            for (const std::string& host : hosts) velmora::comms::ssl::trustForHost(host, ca);
        } catch (const std::exception& e) {
            velmora::comms::ssl::clearHostTrust();
            constants::useServiceOrigin("");
            throw std::runtime_error(std::string("BRINDLE_SERVICE_CA: ") + e.what());
        }
    }
    zuzedozav::services::setFileStorageBase(constants::baseuserfiles);
}

void _deinitService() {
    zuzedozav::services::setFileStorageBase("");
    velmora::comms::ssl::clearHostTrust();
    constants::useServiceOrigin("");
}

}  // namespace

namespace {

// Registered once per process: the toolkit keeps the handlers until exit.
// No handler of internet addresses: nothing the program shows fetches
// from the network behind the user's back.
void _registerFileSystems() {
    static bool done = false;
    if (done) return;
    done = true;
    // The base class: the same store of files as the GUI's handler, whose
    // picture additions only add to it.
    wxFileSystem::AddHandler(new wxMemoryFSHandlerBase);
}

boost::filesystem::path getBaseUserData() {
    return boost::filesystem::path(std::string(wxStandardPaths::Get().GetUserDataDir().utf8_str()));
}

boost::filesystem::path getResourcePath() { return velmora::os::path::resourcedata(""); }

void _box(const wxString& caption, const wxString& text, long buttons, long icon) {
    globals::ask(caption, text, buttons, icon);
}

void _errorBox(const wxString& text, const wxString& caption, long icon) { _box(caption, text, wxOK, icon); }

bool createdir(const boost::filesystem::path& folder, int code) {
    bool ok = false;
    try {
        boost::filesystem::create_directories(folder);
        ok = boost::filesystem::is_directory(folder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) return true;
    mainlog.error << "Could not access (or create) critical directory " << code << ": " << folder.string()
                  << std::endl;
    _errorBox(wxGetTranslation("Could not access (or create) critical directory ") + wxString::Format("%d", code) +
                  ":\n" + _wx(folder.string()),
              wxGetTranslation("Error"), wxICON_ERROR);
    return false;
}

// A path in double quotes, every quote or ampersand inside escaped with "&".
std::string quoted(const boost::filesystem::path& folder) {
    std::string out = "\"";
    for (char c : folder.string()) {
        if (c == '"' || c == '&') out += '&';
        out += c;
    }
    return out + "\"";
}

// An item stored by a local edit: the lists hear of it once the handler that
// stored it has returned (a window may be walking its own rows then), and a
// burst of stores, such as a multiple delete, costs one reload.
void _storedLocally() {
    static std::atomic<bool> pending{false};
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) {
        dataChanged();
        return;
    }
    if (pending.exchange(true)) return;
    app->CallAfter([] {
        pending = false;
        dataChanged();
    });
}

// The log as the settings and the command line ask for it, with its head lines.
void _startLog(const boost::optional<velmora::u8string>& logfile) {
    const bool logOpened = initLog(logfile);
    if (!_errlog.is_open()) _errlog.open(logsink_t::singleton());
    const boost::optional<velmora::u8string> file = ::logfile();
    if (!logOpened)
        mainlog.error << "Could not open log file '" << (file ? file->string() : std::string("(none)"))
                      << "', log cannot be written" << std::endl;
    else if (file)
        mainlog.info << "Initializing log file '" << file->string() << "'" << std::endl;
    else
        mainlog.info << "Initializing memory-only log" << std::endl;
    logStamp();
}

void _alarmCheck(localdb::database_t* database) { database->checkPendingAlerts(); }

// The alarm check's slot, kept so that deinit removes exactly that one.
boost::signals2::connection alarmConnection;

// A paintFirst init's last steps have not run yet.
bool finishPending = false;

// Init's last steps: the alarm check, now and every minute, and the sync
// thread's start.
void _alarmsAndSync() {
    db->checkPendingAlerts();
    localdb::database_t* database = db.get();
    alarmConnection = tickMinute1.connect([database] { _alarmCheck(database); });
    if (globals::serviceparts_t* parts = globals::serviceParts()) parts->startSyncThread();
}

// Ends the process: the program cannot run without its pictures.
[[noreturn]] void _fatalIcons(const std::string& logline, const wxString& text, const wxString& caption) {
    mainlog.fatal << logline << std::endl;
    _box(caption, text, wxOK | wxCENTRE, 0);
    std::exit(1);
}

// Downloads end (or are cancelled) while the database is still there.
void _stopDownloads() {
    http::installDownloader(false);
    taskmanager.stop(10);
}

}  // namespace

void globals::initService() {
    _initService();
    localdb::setWebBase(constants::baseimageurl + "/");
    http::installDownloader(true);
}

void globals::deinitService() {
    _stopDownloads();
    localdb::setWebBase("");
    _deinitService();
}

bool validProfileName(const velmora::u8string& name) {
    const std::string& text = name.string();
    if (text.empty() || text == "." || text == "..") return false;
    return text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
}

bool hasProfile(const velmora::u8string& name) {
    if (!validProfileName(name)) return false;
    boost::system::error_code error;
    return boost::filesystem::exists(getBaseUserData() / name.string(), error);
}

void globals::box(box_t show) { startupBox = std::move(show); }

void globals::serviceParts(serviceparts_t* parts) { installedParts = parts; }

globals::serviceparts_t* globals::serviceParts() { return installedParts; }

int globals::ask(const wxString& caption, const wxString& text, long buttons, long icon) {
    if (startupBox) return startupBox(caption, text, buttons, icon);
    return answerOnConsole(caption, text, buttons);
}

int globals::answerOnConsole(const wxString& caption, const wxString& text, long buttons) {
    std::cerr << caption.utf8_str() << ": " << text.utf8_str() << std::endl;
    if (buttons & wxYES_NO) return wxNO;
    return (buttons & wxCANCEL) && !(buttons & wxOK) ? wxCANCEL : wxOK;
}

bool globals::init(const velmora::u8string& profile, bool online, boost::optional<velmora::u8string> logfile,
                   startup_t road) {
    finishPending = false;
    _registerFileSystems();
    if (!validProfileName(profile)) {
        mainlog.error << "Invalid profile name '" << profile.string() << "'" << std::endl;
        _errorBox(wxGetTranslation("Cannot use an invalid profile name, exiting."), wxGetTranslation("Error"),
                  wxICON_ERROR);
        return false;
    }
    initService();

    paths::baseuserdata = getBaseUserData();
    paths::userdata = paths::baseuserdata / profile.string();
    cfg.reset(new config_t(paths::userdata / "profile.cfg"));

    _startLog(logfile);

    if (!createdir(paths::userdata, 1)) return false;
    paths::userdatacache = paths::userdata / "temp";
    if (!createdir(paths::userdatacache, 1)) return false;
    paths::themecache = paths::baseuserdata / "theme-cache";
    if (!createdir(paths::themecache, 2)) return false;
    paths::resources = getResourcePath();
    if (!createdir(paths::resources, 3)) return false;

    mainlog.info << "Paths:" << std::endl;
    mainlog.info << "  userdata: " << quoted(paths::userdata) << std::endl;
    mainlog.info << "  userdatacache: " << quoted(paths::userdatacache) << std::endl;
    mainlog.info << "  themecache: " << quoted(paths::themecache) << std::endl;
    mainlog.info << "  resources: " << quoted(paths::resources) << std::endl;

    const boost::filesystem::path archive = paths::resources / "icons.zip";
    boost::system::error_code missing;
    if (!boost::filesystem::exists(archive, missing))
        _fatalIcons("can't find icons.zip in path '" + paths::resources.string(),
                    wxString::FromUTF8("Fatal: can't find icons.zip! Please reinstall."),
                    _wx(paths::resources.string()));
    iconres.reset(new zip::resource_t(archive));
    if (iconres->size() == 0)
        _fatalIcons("icons.zip is empty?!", wxString::FromUTF8("Fatal: icons.zip is empty?! Please reinstall."),
                    wxString::FromUTF8("Message"));

    velmora::comms::set_online(online);
    typeinfo = zuzedozav::type::singleton();

    db.reset(new localdb::database_t());
    // The item layer's stores and log lines reach the program's: an edit
    // stored while offline refreshes the lists at once, not at the next
    // round, and a record the layer queues alone is logged.
    zuzedozav::services::setLog(&mainlog);
    zuzedozav::services::setDataChanged(_storedLocally);
    zuzedozav::type::setPictureSources(iconres, [](zuzedozav::type_t code) -> boost::optional<std::string> {
        return db ? db->icon(code.code) : boost::none;
    });
    cfg->readDb();
    // The token is read at its first use, after the first frame: asking the
    // credential store may wait on (or start) a session bus.
    serviceparts_t* parts = serviceParts();
    if (parts) parts->makeClient();
    if (road == startup_t::whole) db->startupMaintenance();
    if (parts) parts->makeSyncThread();

    userInfoUpdated();
    syncStatusChanged();
    dataChanged();
    alertsChanged();
    if (road == startup_t::paintFirst) {
        finishPending = true;
        return true;
    }
    _alarmsAndSync();
    return true;
}

void globals::finishInit() {
    serviceparts_t* parts = serviceParts();
    if (!finishPending || !db || (parts && !parts->hasSyncThread())) return;
    finishPending = false;
    // The windows have shown the rows as they were: they hear of what the
    // maintenance changed.
    const long long before = sqlite3_total_changes64(db->sql()->raw());
    db->startupMaintenance();
    if (sqlite3_total_changes64(db->sql()->raw()) != before) {
        dataChanged();
        alertsChanged();
    }
    _alarmsAndSync();
}

bool globals::initToRead(const velmora::u8string& profile, boost::optional<velmora::u8string> logfile) {
    if (!validProfileName(profile)) {
        mainlog.error << "Invalid profile name '" << profile.string() << "'" << std::endl;
        _errorBox(wxGetTranslation("Cannot use an invalid profile name, exiting."), wxGetTranslation("Error"),
                  wxICON_ERROR);
        return false;
    }
    paths::baseuserdata = getBaseUserData();
    paths::userdata = paths::baseuserdata / profile.string();
    cfg.reset(new config_t(paths::userdata / "profile.cfg"));
    _startLog(logfile);
    typeinfo = zuzedozav::type::singleton();

    boost::system::error_code missing;
    if (!boost::filesystem::exists(paths::userdata / "storage.sqlite", missing)) return true;
    db.reset(new localdb::database_t(localdb::database_t::access_t::readItems));
    if (!db->holdsItems()) db.reset();
    return true;
}

void globals::deinit() {
    finishPending = false;
    alarmConnection.disconnect();
    // The thread's round uses the client and the database: it stops first,
    // then the workers; a finishing download still wakes the thread, so the
    // object goes only after the workers have.
    serviceparts_t* parts = serviceParts();
    if (parts) parts->stopSyncThread();
    _stopDownloads();
    if (parts) parts->end();
    cfg.reset();
    zuzedozav::services::setDataChanged({});
    zuzedozav::services::setLog(nullptr);
    db.reset();
    typeinfo.reset();
    deinitLog();
    deinitService();
}

bool online() { return velmora::comms::is_online(); }

void online(bool on) {
    if (on == online()) return;
    mainlog.info << "Switching to " << (on ? "online" : "offline") << " mode" << std::endl;
    velmora::comms::set_online(on);
    onlineChanged();
}

bool useAlpha() {
    return shouldUseAlpha;
}
void useAlpha(bool on) {
    shouldUseAlpha = on;
}
