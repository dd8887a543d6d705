// The service client's theme and accent sets and the theme picture cache.
#include <atomic>
#include <cctype>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/thread/locks.hpp>

#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/url.h"
#include "velmora/log.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/type.h"

namespace {

// pictureLock guards pictures and damaged. A cached picture is never
// changed; readers copy what they hand out.
std::mutex pictureLock;
using picture_t = std::shared_ptr<const themepicture_t>;
std::map<std::string, picture_t> pictures;  // null: the file does not decode
// Files found not to decode during this run; a second bad copy stays.
std::set<std::string> damaged;

// Installed before any thread of the program starts.
std::atomic<zuzedozav_t::themedecoder_t> decoder{nullptr};

// The two fields answer different callers: themeCacheComplete reads only ok, _background only
// picture. A missing, refused or undecodable file gives {false, null}; a cached file without a
// decoder gives {true, null}, so a null picture alone does not mean that the file is missing.
struct loaded_t {
    bool ok = false;    // the picture is available
    picture_t picture;  // null without a decoder
};

// A plain absolute path of letters, digits, ".", "_", "-" and "/" with no
// ".." segment: it can only name a file under the web base.
bool _plainPattern(const std::string& pattern) {
    if (pattern.empty() || pattern[0] != '/') return false;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (unsigned char c : pattern)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '/') return false;
    // Each pass checks the segment between the slash at `at` and the next one. For "/a/../b" the
    // slash at 2 and the next at 5 leave two characters, "..", and the pattern is refused. Whole
    // segments are compared, so "/a..b" passes. After a trailing slash the start equals the
    // length, which compare accepts as an empty segment.
    for (std::size_t at = 0; at != std::string::npos; at = pattern.find('/', at + 1)) {
        const std::size_t end = pattern.find('/', at + 1);
        if (pattern.compare(at + 1, end == std::string::npos ? std::string::npos : end - at - 1, "..") == 0)
            return false;
    }
    return true;
}

// The web base's scheme, host and port, read from the parsed base, with
// the pattern as the path.
std::string _pictureUrl(const std::string& pattern) {
    const velmora::comms::url_t base(constants::baseimageurl, "");
    std::string url = base.fullNoParameters(false);
    // Cuts the base's own path off the end, so the pattern replaces that path instead of following
    // it. This relies on the text ending in exactly that path.
    url.resize(url.size() - base.path().size());
    return url + pattern;
}

// Flattens the pattern into a single file name: "/img/a.png" becomes "-img-a.png". With no
// separator left, the file lies directly in the theme cache directory and no subdirectory has to
// exist.
boost::filesystem::path _pictureFile(std::string pattern) {
    for (char& c : pattern)
        if (c == '/') c = '-';
    return boost::filesystem::path(paths::themecache) / pattern;
}

// The picture of a pattern: from the cache, else decoded from its file
// (outside the lock), else queued when allowed. A file that does not
// decode is deleted and queued again the first time.
loaded_t _load(const std::string& pattern, bool cacheOnly) {
    if (!_plainPattern(pattern)) {
        mainlog.warning << "theme picture refused, not a plain path: " << pattern << std::endl;
        return {};
    }
    const boost::filesystem::path file = _pictureFile(pattern);
    const std::string key = file.string();
    {
        std::lock_guard<std::mutex> lock(pictureLock);
        auto it = pictures.find(key);
        // A null entry is a hit too: it returns not ok at once, so a file that failed twice is not
        // read, decoded or queued again during this run.
        if (it != pictures.end()) return {it->second != nullptr, it->second};
    }
    boost::system::error_code ec;
    // The error code overload does not throw; a failed check counts as an absent file and goes on
    // to the queueing below.
    if (boost::filesystem::exists(file, ec)) {
        const zuzedozav_t::themedecoder_t decode = decoder.load();
        // Nothing is cached here, so a later call looks at the file again and decodes it if a
        // decoder has been installed by then.
        if (!decode) return {true, nullptr};
        // Since no lock is held, two threads may decode the same file at once. The later one
        // replaces the map entry, and the earlier caller's shared pointer keeps its own picture
        // alive.
        picture_t picture = decode(key);
        std::lock_guard<std::mutex> lock(pictureLock);
        if (picture) {
            pictures[key] = picture;
            return {true, picture};
        }
        // A reader that may not queue leaves the file and the damaged set alone. Otherwise it
        // would use up the one retry, or delete a file without asking for a new one.
        if (cacheOnly) return {};
        // insert reports true only for the first failure of this file: it is removed and control
        // falls through to the queueing. On the second failure the null entry is stored and the
        // function returns before the queue.
        if (damaged.insert(key).second) {
            mainlog.warning << "theme picture " << key << " does not decode; fetching it again" << std::endl;
            boost::filesystem::remove(file, ec);
        } else {
            mainlog.error << "theme picture " << key << " does not decode again; left as it is" << std::endl;
            pictures[key] = nullptr;
            return {};
        }
    }
    // Reached when the file is absent or was just removed. Queueing does not make the picture
    // available, so the result is still not ok; a later call finds the file once it has arrived.
    if (!cacheOnly && velmora::comms::is_online() && db) db->queueForBackgroundDownload(_pictureUrl(pattern), file, 2);
    return {};
}

// Passes the accent questions on to the client, which does the locking and the default name
// handling. It keeps only a reference, so it must not outlive the client, which owns it through
// mAccentSource.
class accents_t : public zuzedozav::notebooks::accentsource_t {
public:
    explicit accents_t(const zuzedozav_t& client) : mClient(client) {}
    velmora::json_t getAccent(velmora::u8string const& name) override { return mClient.getAccent(name); }
    velmora::u8string defaultAccentName() override { return mClient.defaultAccentName(); }
    velmora::u8string defaultThemeName() override { return mClient.defaultThemeName(); }

private:
    const zuzedozav_t& mClient;
};

using guard_t = boost::lock_guard<boost::recursive_mutex>;

}  // namespace

bool zuzedozav_t::updateThemeCaches() {
    if (!authorized()) {
        mainlog.info << "Program doesn't have authorization, not requesting themes." << std::endl;
        return false;
    }
    if (!velmora::comms::is_online()) {
        mainlog.info << "Program is offline, not requesting themes." << std::endl;
        return false;
    }
    mainlog.info << "Requesting theme information..." << std::endl;
    const boost::optional<velmora::json_t> reply = call("/themes/notebooks");
    if (!reply) {
        mainlog.error << "Requested theme info, but not received" << std::endl;
        return false;
    }
    // Stored first, because _loadAllThemeInfo fills the maps from the database and not from the
    // reply.
    db->storeThemeAndAccentInfo(*reply);
    _loadAllThemeInfo();
    mainlog.info << "theme info received, checking for backgrounds..." << std::endl;
    // The update time is recorded only when the pictures are complete too. The function returns
    // true either way, since its result tells only that the sets were received.
    if (themeCacheComplete(true)) {
        db->lastThemeUpdate(static_cast<long>(std::time(nullptr)));
        mainlog.info << "theme information successfully updated" << std::endl;
    } else {
        mainlog.info << "theme information updated, but theme backgrounds haven't finished downloading yet; will "
                        "check again soon"
                     << std::endl;
    }
    return true;
}

void zuzedozav_t::_loadAllThemeInfo() {
    // Read before the lock: the database is not waited for while holding it.
    const velmora::json_t themes = db->themeInfo();
    const velmora::json_t accents = db->accentInfo();
    // Both maps are emptied and refilled under one lock, so readers never see a half-filled set or
    // new themes beside old accents. Clearing first also drops entries that are no longer stored.
    guard_t guard(mThemeLock);
    mThemes.clear();
    for (auto it = themes.begin(); it != themes.end(); ++it) mThemes.insert_or_assign(it.key(), *it);
    mAccents.clear();
    for (auto it = accents.begin(); it != accents.end(); ++it) mAccents.insert_or_assign(it.key(), *it);
}

bool zuzedozav_t::themeCacheComplete(bool queueMissing) const {
    std::map<velmora::u8string, velmora::json_t> themes;
    {
        guard_t guard(mThemeLock);
        if (mThemes.empty() || mAccents.empty()) return false;
        // Works on a copy, because _load below may read and decode files and the theme lock must
        // not be held meanwhile.
        themes = mThemes;
    }
    bool complete = true;
    for (const auto& entry : themes) {
        const velmora::json_t& pattern = entry.second["backgroundPattern"];
        if (!pattern.isString() || pattern.asString().empty()) continue;
        const std::string text = pattern.asString().string();
        // A pattern that may not be fetched is no picture to wait for.
        if (!_plainPattern(text)) {
            mainlog.warning << "theme " << entry.first << ": background pattern refused: " << text << std::endl;
            continue;
        }
        // There is no early exit: the loop goes on after a missing picture, so that one call can
        // queue the others as well.
        if (!_load(text, !queueMissing).ok) complete = false;
    }
    if (complete) mainlog.info << "Theme cache is complete." << std::endl;
    return complete;
}

velmora::json_t zuzedozav_t::getTheme(velmora::anystring_t const& name) const {
    guard_t guard(mThemeLock);
    // The default name may itself be empty; the result is then Null without a lookup.
    const velmora::u8string key = name->empty() ? mDefaultThemeName : *name;
    if (key.empty()) return velmora::json_t(velmora::json::Null);
    auto it = mThemes.find(key);
    return it == mThemes.end() ? velmora::json_t(velmora::json::Null) : it->second;
}

velmora::json_t zuzedozav_t::getAccent(velmora::anystring_t const& name) const {
    guard_t guard(mThemeLock);
    const velmora::u8string key = name->empty() ? mDefaultAccentName : *name;
    if (key.empty()) return velmora::json_t(velmora::json::Null);
    auto it = mAccents.find(key);
    return it == mAccents.end() ? velmora::json_t(velmora::json::Null) : it->second;
}

std::shared_ptr<const themepicture_t> zuzedozav_t::_background(velmora::u8string const& pattern) const {
    // Cache-only, so a reader never starts a download or deletes a file. The ok flag is dropped:
    // without a decoder the result is null even when the file exists.
    return _load(pattern.string(), true).picture;
}

void zuzedozav_t::setThemeDecoder(themedecoder_t decode) { decoder.store(decode); }

velmora::u8string zuzedozav_t::defaultThemeName() const {
    guard_t guard(mThemeLock);
    return mDefaultThemeName;
}

velmora::u8string zuzedozav_t::defaultAccentName() const {
    guard_t guard(mThemeLock);
    return mDefaultAccentName;
}

std::map<velmora::u8string, velmora::json_t> zuzedozav_t::allThemes() const {
    guard_t guard(mThemeLock);
    // The caller gets its own map and can walk it without the lock; a later reload does not change
    // it.
    return mThemes;
}

std::map<velmora::u8string, velmora::json_t> zuzedozav_t::allAccents() const {
    guard_t guard(mThemeLock);
    return mAccents;
}

void zuzedozav_t::_readIcons() const {
    mainlog.info << "Checking for missing icons..." << std::endl;
    for (zuzedozav::type::type_t code : zuzedozav::type_t::itemsWithNonlocalIcons()) {
        if (db->icon(code)) continue;
        // Made only to derive the icon's address and file name from the code.
        zuzedozav::type_t t;
        t.code = code;
        db->queueForBackgroundDownload(constants::baseiconurl + t.iconurl(),
                                       boost::filesystem::path(paths::userdatacache) / t.idname(), 1);
    }
}

zuzedozav::notebooks::accentsource_t& zuzedozav_t::accentSource() {
    // Made on the first call and then reused, so the returned reference stays valid as long as the
    // client.
    if (!mAccentSource) mAccentSource = std::make_unique<accents_t>(*this);
    return *mAccentSource;
}
