// The background-download queue: records in memory (runningDownloads) and
// stored under "backgroundDownloads". A record leaves the queue when its
// download succeeds; a failed one keeps its reason and is tried again by the
// next resume, or at once when it is queued again. Only URLs the service serves are queued, and only into the
// download caches: never onto the profile's own files.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <boost/filesystem/operations.hpp>

#include "globals.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "signals.h"
#include "velmora/log.h"
#include "zuzedozav/services.h"

namespace localdb {

namespace {

const char* const queueName = "backgroundDownloads";

// seamLock guards theDownloader and theWebBase.
std::mutex seamLock;
downloader_t* theDownloader = nullptr;
std::string theWebBase;

using record_t = velmora::thread::dataobject_t<velmora::json_t>;

// A base without its closing slash would admit other hosts that begin with
// the same name ("https://files.example" and "https://files.example.evil").
bool _under(const std::string& url, std::string base) {
    if (base.rfind("https://", 0) != 0 || base.size() <= 8) return false;
    if (base.back() != '/') base += '/';
    return url.size() > base.size() && url.compare(0, base.size(), base) == 0;
}

// A dot segment in the path (also percent-encoded) would climb out from
// under the base.
bool _hasDotSegment(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) {
        std::size_t end = path.find('/', at + 1);
        std::string segment = path.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        for (const char* dots : {".", "..", "%2e", "%2e%2e", ".%2e", "%2e."})
            if (segment == dots) return true;
    }
    return false;
}

boost::filesystem::path _resolved(const boost::filesystem::path& p) {
    boost::system::error_code ec;
    boost::filesystem::path out = boost::filesystem::weakly_canonical(p, ec);
    return ec ? boost::filesystem::path() : out.lexically_normal();
}

bool _inside(const boost::filesystem::path& target, const boost::filesystem::path& folder) {
    if (folder.empty()) return false;
    const boost::filesystem::path base = _resolved(folder);
    if (base.empty()) return false;
    const boost::filesystem::path rel = target.lexically_relative(base);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// A cached file's name in the profile folder: 40 lower-case hexadecimal
// digits (the SHA-1 of its URL).
bool _cacheName(const std::string& name) {
    return name.size() == 40 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A file of the download caches: anything inside "temp" or the theme cache,
// and the cached files directly in the profile folder. The profile's own
// files (its database, "profile.cfg", the logs) are never a target.
bool _allowedTarget(const boost::filesystem::path& file) {
    if (file.empty()) return false;
    const boost::filesystem::path target = _resolved(file);
    if (target.empty()) return false;
    if (_inside(target, paths::userdatacache) || _inside(target, paths::themecache)) return true;
    if (paths::userdata.empty()) return false;
    const boost::filesystem::path profile = _resolved(paths::userdata);
    return !profile.empty() && target.parent_path() == profile && _cacheName(target.filename().string());
}

// The URL without its query as a JSON string, for the lines that quote it.
std::string _quoted(const std::string& url) {
    std::ostringstream out;
    out << velmora::json_t(velmora::u8string(loggableUrl(url)));
    return out.str();
}

}  // namespace

void setDownloader(downloader_t* d) {
    std::lock_guard<std::mutex> lock(seamLock);
    theDownloader = d;
}

downloader_t* downloader() {
    std::lock_guard<std::mutex> lock(seamLock);
    return theDownloader;
}

void setWebBase(std::string base) {
    std::lock_guard<std::mutex> lock(seamLock);
    theWebBase = std::move(base);
}

std::string webBase() {
    std::lock_guard<std::mutex> lock(seamLock);
    return theWebBase;
}

std::string loggableUrl(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

bool queueableUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0) return false;
    // Blanks and control bytes are refused here, as the URL reader would at the start.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    if (_hasDotSegment(url)) return false;
    return _under(url, webBase()) || _under(url, zuzedozav::services::fileStorageBase());
}

void database_t::queueForBackgroundDownload(const std::string& url, const boost::filesystem::path& file, int after) {
    if (!queueableUrl(url)) {
        mainlog.warning << "background download of " << loggableUrl(url) << " refused: not a service address"
                        << std::endl;
        return;
    }
    if (!_allowedTarget(file)) {
        mainlog.error << "background download of " << loggableUrl(url)
                      << " refused: target is not in a download cache" << std::endl;
        return;
    }
    record_t record;
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        // A record whose attempt failed is asked for again: it starts once
        // more in this run (online), keeping its target and its reasons.
        if (auto failed = _failedRecord(url)) {
            startedDownloads.erase(failed->id());
            record = *failed;
            // Queued again from now on, also while it cannot start yet.
            auto r = record.data();
            r->erase("success");
        } else if (inBackgroundDownloadQueue(url)) {
            // Merged by URL: a second ask for a queued URL adds nothing but
            // its report.
            mainlog.error << "background download of " << loggableUrl(url) << " failed, will try again later"
                          << std::endl;
            mainlog.debug << "  not started, was already in download queue" << std::endl;
            return;
        } else {
            {
                auto r = record.data();
                (*r)["url"] = velmora::u8string(url);
                (*r)["storeas"] = velmora::u8string(file.string());
                if (after == 2) (*r)["after"] = velmora::u8string("sync");
                else (*r)["after"] = velmora::json_t(after == 1);
            }
            runningDownloads.emplace(record.id(), record);
        }
    }
    _updateBackgroundDownloadsData();
    _startBackgroundDownload(record);
}

std::optional<record_t> database_t::_failedRecord(const std::string& url) {
    std::lock_guard<std::recursive_mutex> lock(downloadLock);
    for (auto& e : runningDownloads) {
        auto r = std::as_const(e.second).data();
        if ((*r)["url"].asString().string() != url) continue;
        auto s = r->exists("success");
        if (s && !s->isNoValue() && !s->asBool(true)) return e.second;
        return std::nullopt;
    }
    return std::nullopt;
}

bool database_t::backgroundDownloadFailed(const std::string& url) { return _failedRecord(url).has_value(); }

bool database_t::inBackgroundDownloadQueue(const std::string& url) {
    std::lock_guard<std::recursive_mutex> lock(downloadLock);
    for (auto& e : runningDownloads) {
        auto r = std::as_const(e.second).data();
        if ((*r)["url"].asString().string() == url) return true;
    }
    return false;
}

void database_t::_startBackgroundDownload(record_t record) {
    std::string url;
    boost::filesystem::path file;
    {
        auto r = std::as_const(record).data();
        url = (*r)["url"].asString().string();
        file = boost::filesystem::path((*r)["storeas"].asString().string());
    }
    downloader_t* d = downloader();
    if (!d || !d->online()) {
        mainlog.info << "failed to start background download of " << loggableUrl(url)
                     << " because program is set to offline" << std::endl;
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        // Once a run: a failed record waits for the next start of the program.
        if (!startedDownloads.insert(record.id()).second) return;
    }
    {
        // A retry ends with a verdict of its own; the reasons of earlier
        // attempts stay in "log".
        auto r = record.data();
        if (r->exists("success")) r->erase("success");
    }
    mainlog.info << "started background download of " << loggableUrl(url) << std::endl;
    d->start(url, file, record, [this, record] { _afterBackgroundDownload(record); });
}

void database_t::_afterBackgroundDownload(record_t record) {
    std::string url, after;
    bool hasSuccess = false, success = false, afterTrue = false;
    std::vector<std::string> log;
    {
        auto r = std::as_const(record).data();
        url = (*r)["url"].asString().string();
        if (auto s = r->exists("success")) {
            hasSuccess = !s->isNoValue();
            success = s->asBool(false);
        }
        const velmora::json_t& a = (*r)["after"];
        if (a.isString()) after = a.asString().string();
        else afterTrue = a.asBool(false);
        const velmora::json_t& l = (*r)["log"];
        if (l.isArray()) {
            for (const auto& e : l) log.push_back(e.asString().string());
        } else if (l.isString()) {
            log.push_back(l.asString().string());
        }
    }
    if (!hasSuccess) {
        mainlog.warning << "background download of " << loggableUrl(url)
                        << " interrupted, will resume when program restarted" << std::endl;
        return;
    }
    if (!success) {
        // The record keeps its reason; the queue with it is stored. Those
        // who asked to be told hear of the failure too: a window showing
        // the download's state must not go on showing it as waiting.
        mainlog.error << "background download of " << loggableUrl(url) << " failed, will try again later" << std::endl;
        for (auto& line : log) mainlog.debug << "  " << line << std::endl;
        _updateBackgroundDownloadsData();
        if (afterTrue) dataChanged();
        return;
    }
    mainlog.info << "completed background download of " << loggableUrl(url) << ", success = true" << std::endl;
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        runningDownloads.erase(record.id());
        startedDownloads.erase(record.id());
    }
    _updateBackgroundDownloadsData();
    if (after == "sync") {
        mainlog.debug << "sync thread triggered after background download of " << _quoted(url) << std::endl;
        if (downloader_t* d = downloader()) d->triggerSync();
        dataChanged();
    } else if (afterTrue) {
        dataChanged();
    }
}

std::vector<velmora::json_t> database_t::backgroundDownloads() {
    std::vector<velmora::json_t> out;
    std::lock_guard<std::recursive_mutex> lock(downloadLock);
    for (auto& e : runningDownloads) {
        auto r = std::as_const(e.second).data();
        // A copy of its own, made under the record's lock: a json_t body
        // shared with the record would be counted on two threads.
        velmora::json_t copy = *r;
        copy.make_unique(false);
        out.push_back(copy);
    }
    return out;
}

void database_t::_updateBackgroundDownloadsData() {
    velmora::json_t list(velmora::json::EmptyArray);
    // Copied under the queue's lock, written after it: no thread waits for
    // the connection while holding the queue.
    for (auto& record : backgroundDownloads()) list.push_back(record);
    binarySettingsTable(queueName, list);
}

void database_t::_resumeBackgroundDownloads() {
    velmora::json_t stored = binarySettingsTable.json(queueName);
    if (stored.isNull() || !stored.isArray()) {
        mainlog.info << "No background downloads to resume." << std::endl;
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        resumeWhenOnline = false;
        return;
    }
    // The stored records join the queue by URL at once, also while offline:
    // a store of the queue before the program goes online keeps them.
    bool dropped = false;
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        for (const auto& element : stored) {
            std::string url = element["url"].asString().string();
            boost::filesystem::path file(element["storeas"].asString().string());
            if (element["success"].asBool(false)) {
                // Succeeded: it leaves the queue.
                if (mainlog.enabled(velmora::loglevel::debug))
                    mainlog.debug << "not starting background download due to success being 'true'\n    "
                                  << loggableUrl(url) << std::endl;
                dropped = true;
                continue;
            }
            // The stored file is outside input: only service URLs into the caches.
            if (!queueableUrl(url)) {
                mainlog.warning << "stored background download of " << loggableUrl(url) << " dropped" << std::endl;
                dropped = true;
                continue;
            }
            if (!_allowedTarget(file)) {
                mainlog.error << "stored background download of " << loggableUrl(url)
                              << " dropped: target is not in a download cache" << std::endl;
                dropped = true;
                continue;
            }
            if (inBackgroundDownloadQueue(url)) continue;
            record_t record(element);
            // Nothing shared with `stored`: workers write the record later.
            record.data()->make_unique(false);
            runningDownloads.emplace(record.id(), record);
        }
    }
    if (dropped) _updateBackgroundDownloadsData();
    downloader_t* d = downloader();
    if (!d || !d->online()) {
        mainlog.debug << "Background downloads waiting until online to resume" << std::endl;
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        resumeWhenOnline = true;
        return;
    }
    mainlog.info << "Resuming background downloads" << std::endl;
    std::vector<record_t> start;
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        for (auto& e : runningDownloads)
            if (!startedDownloads.count(e.first)) start.push_back(e.second);
        resumeWhenOnline = false;
    }
    for (auto& r : start) _startBackgroundDownload(r);
}

void database_t::onlineChanged() {
    bool waiting;
    {
        std::lock_guard<std::recursive_mutex> lock(downloadLock);
        waiting = resumeWhenOnline;
    }
    if (waiting) _resumeBackgroundDownloads();
}

bool database_t::removeBackgroundDownloadFromCache(const boost::filesystem::path& file) {
    boost::system::error_code ec;
    boost::filesystem::remove(file, ec);
    if (boost::filesystem::exists(file, ec)) return false;
    boost::filesystem::remove(file.string() + ".id", ec);
    boost::filesystem::remove(file.string() + ".err", ec);
    return true;
}

}  // namespace localdb
