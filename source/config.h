// config_t: every setting of one profile, the one global `cfg`. The values
// live in two stores: "profile.cfg" in the profile folder (start offline and
// the logging settings, read at construction, before the log is open) and
// the settings object kept in the local database under "config" (read by
// readDb once the database is open). The access token lives in the desktop's
// credential store (credentials.h), never in either of them. Every save
// rewrites both stores whole; "profile.cfg" is replaced atomically, so a
// crash leaves the old or the new file.
// Thread-safety: the GUI thread and the sync thread share `cfg`; one
// recursive mutex guards every field and every save, so any member may be
// called from any thread. warn() shows its dialog without the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/datetime.h"
#include "velmora/u8string.h"

class wxString;
namespace warning {
struct base_token_t;
}

namespace config {
namespace look {
using type_t = std::int32_t;
}
}  // namespace config

// How much the log records: 0 general, 1 general and debug, 2 general, debug
// and component debug.
enum logwhat_t : std::int32_t { logGeneral = 0, logDebug = 1, logDebugComponents = 2 };

namespace names {
extern const velmora::u8string startOffline, logWhat, logKeep, logTo, minutesBetweenUpdates, authToken,
    initialSyncTime, updateSyncTime, disabledWarnings, sortItemsByMostUsed, backgroundImage, latestVersion,
    ignoreBelowVersion, lastVersionCheck, linuxLauncher, osxLauncher, look;
}  // namespace names

class config_t {
public:
    // Shows a warning and tells whether the action may go ahead; the
    // application dialogs install the warning dialog here. While none is
    // installed every enabled warning answers false (nothing is shown).
    using warning_presenter_t = std::function<bool(boost::shared_ptr<warning::base_token_t>)>;
    static void setWarningPresenter(warning_presenter_t presenter);

    // Reads the file; a missing or broken file leaves the defaults. Wires the
    // launcher of files opened in their default program to launcher().
    explicit config_t(const boost::filesystem::path& file);
    // Saves once more (nothing when readDb never ran).
    ~config_t();
    config_t(const config_t&) = delete;
    config_t& operator=(const config_t&) = delete;

    // Reads the stored settings object from `db`; true when one was stored.
    // A clear token still found under `at` moves into the credential store,
    // and the settings are saved at once so that it leaves the database.
    bool readDb();
    bool isInitialRun() const;

    // --- readers ---
    config::look::type_t look() const;
    velmora::datetime::duration_t timeBetweenUpdates() const;
    std::int32_t minutesBetweenUpdates() const;
    bool sortItemsByMostUsed() const;
    logwhat_t logwhat() const;
    unsigned long long logKeep() const;
    bool startOffline() const;
    boost::optional<long long> updateSyncTime() const;
    boost::optional<long long> initialSyncTime() const;
    boost::optional<velmora::u8string> logTo() const;
    // "xdg-open" (the desktop's opener).
    velmora::u8string defaultLauncher() const;
    // The Linux launcher (`llau`) when set, else defaultLauncher().
    velmora::u8string launcher() const;
    // The stored token text, empty when there is none (or before readDb).
    // The credential store is read at the first call after readDb, not by
    // readDb itself: the store may wait on the session bus.
    std::string authToken() const;
    wxString backgroundImage() const;
    unsigned long long latestVersion() const;
    unsigned long long ignoreBelowVersion() const;
    long long lastVersionCheck() const;
    // The macOS launcher, kept unchanged for the stored object.
    boost::optional<velmora::u8string> osxLauncher() const;

    // --- setters that save at once ---
    void startOffline(bool value);
    // Switches the log file at once (logging.h) and saves.
    void logTo(const boost::optional<velmora::u8string>& value);
    bool logKeep(unsigned long long sessions);
    void logwhat(logwhat_t what);
    void ignoreNewVersion();
    // The update check (updatecheck.cpp): asks the maker's site for the
    // newest build (manual: always, switching online when the user agrees;
    // automatic: online only, once a week, after its warning) and tells
    // whether a build newer than this one is known and not ignored. Saves
    // when it learns a new latest version.
    bool checkForNewVersion(bool manual);
    bool updateSyncTime(const boost::optional<long long>& value);
    // Set: into the credential store; unset: the profile's entry removed.
    bool authToken(const boost::optional<std::string>& token);
    bool timeBetweenUpdates(const velmora::datetime::duration_t& interval);
    bool timeBetweenUpdates(int hours, int minutes);
    // The Linux launcher; empty or "xdg-open" unsets it. False when nothing
    // changed, else the save's result.
    bool launcher(const velmora::u8string& program);

    // --- setters kept in memory until the next save ---
    void look(config::look::type_t value);
    void sortItemsByMostUsed(bool value);
    void initialSyncTime(const boost::optional<long long>& value);
    void backgroundImage(const wxString& image);

    // --- disableable warnings; true when the action may go ahead ---
    bool warn(boost::shared_ptr<warning::base_token_t> token);
    bool warnCheckForUpdates();
    bool warnLaunchBrowserForVideo();
    bool warnCannotChangePhotoAttachment();
    bool warnCannotChangeFileAttachment();

    // Saves both stores now (what the setters kept in memory too); false
    // when either could not be written, or before readDb ran.
    bool save();

    const boost::filesystem::path& file() const { return mFile; }

private:
    void _readFile();
    bool _write();
    // The credential store's token into mAuthToken, once after readDb.
    void _readToken() const;

    const boost::filesystem::path mFile;

    // Guards every field below and every save; recursive because a setter
    // saves, and the log-folder setter re-runs the log set-up, which reads
    // the logging settings.
    mutable std::recursive_mutex mMutex;
    bool mInitialRun = true;
    bool mSortItemsByMostUsed = false;
    velmora::datetime::duration_t mTimeBetweenUpdates;
    // mAuthToken holds the store's token once mTokenRead is set. The store
    // is read outside mMutex (it may wait), under mTokenMutex, which is
    // always taken before mMutex.
    mutable boost::optional<std::string> mAuthToken;
    mutable bool mTokenRead = false;
    mutable std::mutex mTokenMutex;
    boost::optional<long long> mInitialSyncTime;
    boost::optional<long long> mUpdateSyncTime;
    velmora::u8string mBackgroundImage;
    unsigned long long mLatestVersion = 0;
    unsigned long long mIgnoreBelowVersion = 0;
    long long mLastVersionCheck = 0;
    bool mDatabaseRead = false;
    bool mStartOffline = false;
    config::look::type_t mLook = 0;
    logwhat_t mLogWhat = logGeneral;
    unsigned long long mLogKeep = 3;
    boost::optional<velmora::u8string> mLogTo;
    boost::optional<velmora::u8string> mLinuxLauncher;
    boost::optional<velmora::u8string> mOsxLauncher;
};
