/*
 * Loads one profile's settings from two stores, hands them out under a lock and writes them back.
 * The constructor fills the logging and offline fields from the file, and readDb later fills the
 * rest from the database; until then _write refuses to save. Setters change a field and in many
 * cases call _write, which rebuilds both stores from the fields, so a value missing from the
 * fields is lost from the stores. The access token goes through the credential store instead, is
 * loaded at first use and has a second mutex of its own. Warnings run through a presenter shared
 * by the whole process, and their disabled flags are saved with the settings.
 */
#include "config.h"

#include <fstream>
#include <sstream>

#include <wx/string.h>

#include "buildinfo.h"
#include "credentials.h"
#include "globals.h"
#include "localdb.h"
#include "logging.h"
#include "savefile.h"
#include "utility/mimetype.h"
#include "velmora/json.h"
#include "velmora/log.h"
#include "warning.h"

namespace names {
// The keys of the stored values. The first four belong to the file and the others to the database
// object; a changed text would orphan what existing profiles have saved under the old one.
const velmora::u8string startOffline("startOffline");
const velmora::u8string logWhat("logWhat");
const velmora::u8string logKeep("logSessionsToKeep");
const velmora::u8string logTo("logTo");
const velmora::u8string minutesBetweenUpdates("tbu");
// Read by readDb but not written by _write, so a save drops the entry from the database.
const velmora::u8string authToken("at");
const velmora::u8string initialSyncTime("ist");
const velmora::u8string updateSyncTime("ust");
const velmora::u8string disabledWarnings("dw");
const velmora::u8string sortItemsByMostUsed("smu");
const velmora::u8string backgroundImage("bi");
const velmora::u8string latestVersion("lv");
const velmora::u8string ignoreBelowVersion("ib");
const velmora::u8string lastVersionCheck("lvc");
const velmora::u8string linuxLauncher("llau");
const velmora::u8string osxLauncher("olau");
const velmora::u8string look("lk");
}  // namespace names

namespace {

using velmora::json_t;
namespace json = velmora::json;

// Used when no interval is stored. _write leaves the key out at this value, so changing the number
// also changes the interval of profiles saved with the default.
const long long cDefaultMinutes = 120;

// Guards the presenter; it is installed once at start-up.
std::mutex presenterMutex;
config_t::warning_presenter_t presenter;

bool isEmpty(const json_t& v) { return v.empty(); }

// A stored text that is empty counts as absent.
boost::optional<velmora::u8string> optionalText(const json_t& v) {
    if (isEmpty(v)) return boost::none;
    velmora::u8string text = v.asString();
    if (text.empty()) return boost::none;
    return text;
}

}  // namespace

void config_t::setWarningPresenter(warning_presenter_t p) {
    std::lock_guard<std::mutex> lock(presenterMutex);
    // An empty function is accepted as well; warn then answers false for a warning that is
    // enabled.
    presenter = std::move(p);
}

config_t::config_t(const boost::filesystem::path& file)
    : mFile(file), mTimeBetweenUpdates(velmora::datetime::seconds(0)) {
    _readFile();
    // The lambda keeps a pointer to this object, so the source must be replaced before the object
    // is gone; the destructor does that first.
    setLauncherSource([this] { return launcher(); });
}

config_t::~config_t() {
    setLauncherSource(launcher_source_t());
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    _write();
}

void config_t::_readFile() {
    // Stays Null when the file cannot be opened, and the reads below then use their fallback
    // values.
    json_t v(json::Null);
    std::ifstream in(mFile.string(), std::ios::binary);
    if (in) in >> v;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mStartOffline = v[names::startOffline].asBool(false);
    const json_t& what = v[names::logWhat];
    // The type is checked before the text is read. Anything but the exact texts "dbg" and
    // "dbgComp" gives logGeneral.
    mLogWhat = what.isString() && what.asString() == velmora::u8string("dbg")       ? logDebug
               : what.isString() && what.asString() == velmora::u8string("dbgComp") ? logDebugComponents
                                                                                     : logGeneral;
    // A missing count gives 3. A stored -5 also gives 3, where a bare cast would make it a huge
    // unsigned number; a stored 0 stays 0.
    const long long keep = v[names::logKeep].asInteger(3);
    // A negative count is no count.
    mLogKeep = keep < 0 ? 3 : static_cast<unsigned long long>(keep);
    const json_t& to = v[names::logTo];
    // Three cases are kept apart: no value leaves mLogTo unset (no log file), "*" becomes the
    // empty text (the desktop), and other text is taken as it is. _write does the reverse, so both
    // must change together.
    if (!to.isNoValue()) {
        const velmora::u8string text = to.asString();
        mLogTo = text == velmora::u8string("*") ? velmora::u8string() : text;
    }
}

bool config_t::readDb() {
    // The database is read before mMutex is taken. Without a database the object has no value.
    const json_t stored = db ? db->config() : json_t(json::NoValue);
    std::unique_lock<std::recursive_mutex> lock(mMutex);
    mInitialRun = isEmpty(stored);
    // Opens the way for _write and _readToken, which both check this flag. The fields are not
    // filled yet, but the lock is held to the end, so no other thread can save a half-loaded
    // state.
    mDatabaseRead = true;

    const json_t& tbu = stored[names::minutesBetweenUpdates];
    mTimeBetweenUpdates =
        velmora::datetime::minutes(isEmpty(tbu) ? cDefaultMinutes : tbu.asInteger(0));

    const boost::filesystem::path profile = mFile.parent_path();
    // Forgets a token cached earlier; while mTokenRead is false, the next authToken call goes to
    // the credential store.
    mAuthToken = boost::none;
    mTokenRead = false;
    bool moveToken = false;
    if (const boost::optional<velmora::u8string> clear = optionalText(stored[names::authToken])) {
        // A token kept in the clear by an older program: into the credential
        // store, and out of the database by the save below.
        mAuthToken = credentials::load(profile);
        mTokenRead = true;
        // A token already in the credential store wins; the clear one is stored only when the load
        // found none.
        if (!mAuthToken && credentials::store(profile, clear->string())) mAuthToken = clear->string();
        moveToken = true;
    }

    const json_t& ist = stored[names::initialSyncTime];
    mInitialSyncTime = isEmpty(ist) ? boost::none : boost::optional<long long>(ist.asInteger(0));
    const json_t& ust = stored[names::updateSyncTime];
    mUpdateSyncTime = isEmpty(ust) ? boost::none : boost::optional<long long>(ust.asInteger(0));

    const json_t& dw = stored[names::disabledWarnings];
    if (dw.isArray()) {
        // The flags live in the warning tokens, not in this object. A key that matches no token
        // has no effect here and is gone after the next save, because _write rebuilds the list
        // from the tokens.
        for (const json_t& element : dw) {
            const velmora::u8string key = element.asString();
            for (auto& token : warning::all())
                if (token->key == key) {
                    token->disabled = true;
                    break;
                }
        }
    }

    mSortItemsByMostUsed = stored[names::sortItemsByMostUsed].asBool(false);
    const boost::optional<velmora::u8string> bi = optionalText(stored[names::backgroundImage]);
    mBackgroundImage = bi ? *bi : velmora::u8string("#default-background.jpg");

    const boost::optional<unsigned long long> lv = stored[names::latestVersion].asIntOrNone<unsigned long long>();
    // The build number is the floor: for build 50, a stored 42 gives 50 and a stored 60 stays 60.
    mLatestVersion = lv && *lv >= constants::buildNumber ? *lv : constants::buildNumber;
    mIgnoreBelowVersion = stored[names::ignoreBelowVersion].asIntOr<unsigned long long>(0);
    mLastVersionCheck = stored[names::lastVersionCheck].asIntOr<long long>(0);
    mLinuxLauncher = optionalText(stored[names::linuxLauncher]);
    mOsxLauncher = optionalText(stored[names::osxLauncher]);
    const json_t& lk = stored[names::look];
    // A missing value leaves mLook as it was. The cast through 32 unsigned bits makes a stored
    // 4294967295 and a stored -1 the same value, -1.
    if (!isEmpty(lk)) mLook = static_cast<config::look::type_t>(static_cast<std::uint32_t>(lk.asInteger(0)));

    // Comes last, when the fields are loaded; a save further up would overwrite stored settings
    // with defaults.
    if (moveToken) _write();
    return !mInitialRun;
}

bool config_t::_write() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Before readDb the database fields still hold their initial values, and writing them would
    // wipe the stored settings.
    if (!mDatabaseRead) return false;

    json_t file(json::EmptyObject);
    if (mStartOffline) file[names::startOffline] = json::True;
    if (mLogWhat == logDebug) file[names::logWhat] = "dbg";
    if (mLogWhat == logDebugComponents) file[names::logWhat] = "dbgComp";
    file[names::logKeep] = mLogKeep;
    if (mLogTo) file[names::logTo] = mLogTo->empty() ? velmora::u8string("*") : *mLogTo;
    std::ostringstream text;
    text << file;
    // A failed file write only clears ok; the database is still written below, so trouble with one
    // store does not hold back the other.
    bool ok = savefile::replace(mFile, text.str(), 0600);

    json_t object(json::EmptyObject);
    if (minutesBetweenUpdates() != cDefaultMinutes) object[names::minutesBetweenUpdates] = minutesBetweenUpdates();
    // This asks whether the optional holds a value, so a time of 0 is still written. The version
    // mark and last check below are plain numbers: their 0 is left out and comes back as 0 from
    // readDb.
    if (mInitialSyncTime) object[names::initialSyncTime] = *mInitialSyncTime;
    if (mUpdateSyncTime) object[names::updateSyncTime] = *mUpdateSyncTime;
    object[names::sortItemsByMostUsed] = json::Bool(mSortItemsByMostUsed);
    // An empty image leaves no key, so the next readDb brings back the default image.
    if (!mBackgroundImage.empty()) object[names::backgroundImage] = mBackgroundImage;
    object[names::latestVersion] = mLatestVersion;
    if (mIgnoreBelowVersion) object[names::ignoreBelowVersion] = mIgnoreBelowVersion;
    if (mLastVersionCheck) object[names::lastVersionCheck] = mLastVersionCheck;
    json_t disabled(json::EmptyArray);
    for (const auto& token : warning::all())
        if (token->disabled) disabled.push_back(token->key);
    object[names::disabledWarnings] = disabled;
    if (mLinuxLauncher) object[names::linuxLauncher] = *mLinuxLauncher;
    if (mOsxLauncher) object[names::osxLauncher] = *mOsxLauncher;
    object[names::look] = mLook;
    // Without a database the result is false even if the file was replaced.
    if (!db || !db->config(object)) ok = false;
    return ok;
}

bool config_t::save() { return _write(); }

// The getters return copies made under the lock; a reference would let the caller read the field
// after the lock is released.
bool config_t::isInitialRun() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mInitialRun;
}

config::look::type_t config_t::look() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLook;
}

velmora::datetime::duration_t config_t::timeBetweenUpdates() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mTimeBetweenUpdates;
}

// _write stores this number, so the part of an interval below one minute does not survive a
// restart.
std::int32_t config_t::minutesBetweenUpdates() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return static_cast<std::int32_t>(mTimeBetweenUpdates.inMinutes());
}

bool config_t::sortItemsByMostUsed() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mSortItemsByMostUsed;
}

logwhat_t config_t::logwhat() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLogWhat;
}

unsigned long long config_t::logKeep() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLogKeep;
}

bool config_t::startOffline() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mStartOffline;
}

boost::optional<long long> config_t::updateSyncTime() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mUpdateSyncTime;
}

boost::optional<long long> config_t::initialSyncTime() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mInitialSyncTime;
}

boost::optional<velmora::u8string> config_t::logTo() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLogTo;
}

// The leading :: picks the free function; without it the method would call itself without end.
velmora::u8string config_t::defaultLauncher() const { return ::defaultLauncher(); }

velmora::u8string config_t::launcher() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLinuxLauncher ? *mLinuxLauncher : defaultLauncher();
}

void config_t::_readToken() const {
    // Held for the whole read: a second caller waits and then finds the token loaded. It also
    // keeps the authToken setter out between the load and the assignment, where the older token
    // would replace the new one.
    std::lock_guard<std::mutex> reading(mTokenMutex);
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // Before readDb this returns without setting mTokenRead, so a later call tries again.
        if (mTokenRead || !mDatabaseRead) return;
    }
    boost::optional<std::string> token = credentials::load(mFile.parent_path());
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mAuthToken = std::move(token);
    // Set even when no token was found, so a missing one is not looked up again at later calls.
    mTokenRead = true;
}

std::string config_t::authToken() const {
    _readToken();
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mAuthToken ? *mAuthToken : std::string();
}

wxString config_t::backgroundImage() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The setting is kept as UTF-8; the setter makes the reverse conversion with utf8_str.
    return wxString::FromUTF8(mBackgroundImage.string().c_str());
}

unsigned long long config_t::latestVersion() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLatestVersion;
}

unsigned long long config_t::ignoreBelowVersion() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mIgnoreBelowVersion;
}

long long config_t::lastVersionCheck() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLastVersionCheck;
}

boost::optional<velmora::u8string> config_t::osxLauncher() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mOsxLauncher;
}

void config_t::startOffline(bool value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // An unchanged value costs no rewrite of the stores.
    if (value == mStartOffline) return;
    mStartOffline = value;
    _write();
}

void config_t::logTo(const boost::optional<velmora::u8string>& value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (value == mLogTo) return;
    // Must be set before initLog, which reads the logging settings back from this object while the
    // lock is held.
    mLogTo = value;
    const bool ok = initLog();
    mainlog.info << "Switching log file settings..." << std::endl;
    mainlog.info << "--------------------8<--------------------" << std::endl;
    if (!value) {
        mainlog.info << "Log file now disabled" << std::endl;
    } else {
        if (value->empty())
            mainlog.info << "Log file now written to desktop" << std::endl;
        else
            mainlog.info << "Log file now written to " << (logfile() ? logfile()->string() : std::string()) << std::endl;
        if (!ok) mainlog.warning << "WARNING: Problem opening new log location?! Log file not being written!" << std::endl;
        logStamp();
    }
    // The choice is saved even when the new log could not be opened; that failure is reported only
    // in the log.
    _write();
}

bool config_t::logKeep(unsigned long long sessions) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLogKeep = sessions;
    return _write();
}

void config_t::logwhat(logwhat_t what) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLogWhat = what;
    _write();
}

void config_t::ignoreNewVersion() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // With a latest version of 60 the mark becomes 61, so 60 itself lies below it and 61 does not.
    mIgnoreBelowVersion = mLatestVersion + 1;
    _write();
}

bool config_t::updateSyncTime(const boost::optional<long long>& value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // An unset value makes _write leave the key out, which removes the stored time.
    mUpdateSyncTime = value;
    return _write();
}

bool config_t::authToken(const boost::optional<std::string>& token) {
    // Same order as in _readToken; taking the two mutexes the other way round could deadlock.
    std::lock_guard<std::mutex> reading(mTokenMutex);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The value set here is now the current one, so _readToken will not replace it from the store.
    mTokenRead = true;
    const boost::filesystem::path profile = mFile.parent_path();
    bool kept = true;
    if (token) {
        kept = credentials::store(profile, *token);
        // Kept in memory even if storing failed: this run can use the token, while the result
        // tells the caller false.
        mAuthToken = token;
    } else {
        kept = credentials::remove(profile);
        mAuthToken = boost::none;
    }
    // Saved into a variable first, so that a failed credential step cannot skip the save through
    // the short-circuit of &&.
    const bool saved = _write();
    return kept && saved;
}

bool config_t::timeBetweenUpdates(const velmora::datetime::duration_t& interval) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mTimeBetweenUpdates = interval;
    return _write();
}

bool config_t::timeBetweenUpdates(int hours, int minutes) {
    // 2 hours and 30 minutes give 7200 + 1800 = 9000 seconds. Widening before the multiplication
    // keeps a large hour count from overflowing int.
    return timeBetweenUpdates(velmora::datetime::duration_t(
        velmora::datetime::seconds(static_cast<long long>(hours) * 3600 + static_cast<long long>(minutes) * 60)));
}

bool config_t::launcher(const velmora::u8string& program) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // An unset launcher compares as empty text, so clearing it twice returns false without a save.
    const velmora::u8string current = mLinuxLauncher ? *mLinuxLauncher : velmora::u8string();
    if (program == current) return false;
    // The default is kept as unset rather than by name, so launcher() goes on asking
    // defaultLauncher().
    if (program.empty() || program == defaultLauncher())
        mLinuxLauncher = boost::none;
    else
        mLinuxLauncher = program;
    return _write();
}

// Does not save by itself; the next _write, from whichever setter or the destructor, carries the
// value along.
void config_t::look(config::look::type_t value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLook = value;
}

void config_t::sortItemsByMostUsed(bool value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSortItemsByMostUsed = value;
}

void config_t::initialSyncTime(const boost::optional<long long>& value) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mInitialSyncTime = value;
}

void config_t::backgroundImage(const wxString& image) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mBackgroundImage = velmora::u8string(std::string(image.utf8_str()));
}

bool config_t::warn(boost::shared_ptr<warning::base_token_t> token) {
    // A disabled warning lets the action go ahead without a dialog. The token is used unchecked,
    // so it must not be null.
    if (token->disabled) return true;
    const bool before = token->disabled;
    warning_presenter_t show;
    {
        std::lock_guard<std::mutex> lock(presenterMutex);
        // Copied so that installing another presenter meanwhile cannot destroy the one that is
        // running.
        show = presenter;
    }
    // The dialog runs without the settings lock, so the sync thread is never
    // held up by a warning waiting for the user.
    const bool result = show ? show(token) : false;
    // The presenter may disable the warning through the token; the stores are rewritten only if
    // the flag changed.
    if (token->disabled != before) _write();
    return result;
}

// These wrappers just choose the token; the flag, the dialog and the save are left to warn.
bool config_t::warnCheckForUpdates() { return warn(warning::updateCheck()); }
bool config_t::warnLaunchBrowserForVideo() { return warn(warning::launchBrowserForVideo()); }
bool config_t::warnCannotChangePhotoAttachment() { return warn(warning::cannotChangePhotoAttachment()); }
bool config_t::warnCannotChangeFileAttachment() { return warn(warning::cannotChangeFileAttachment()); }
