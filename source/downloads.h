// http::download_t: the background download of one URL into a file, a task
// of the worker pool. At most five downloads run at once per host (the
// URL's lower-case host); the rest wait in their host's queue in arrival
// order. The body of a 2xx reply is written as it arrives (never held whole)
// into a temporary file beside the target and renamed over it once complete;
// any failure (status, short body, stall, a write that fails) leaves the old
// file (or none) and no temporary file. The outcome goes into the status record ("success" true or
// false, reasons appended to "log"), then the completion function runs;
// after a cancellation "success" stays absent. Each download takes its
// host's slot once and gives it back once, whichever way it ends, and
// leaves the pool's list when it ends.
//
// Also: localname, a downloaded URL's cache file in the profile folder, and
// status, whether a URL is queued (or failed), cached or absent; and the downloader
// that the local database's queue uses (installDownloader).
//
// Thread-safety: onStart, onCompletion and the start of waiting downloads
// run on worker threads; one process-wide recursive mutex guards the host
// table. The record is touched only through its lock, which is released
// before the completion function runs.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "taskmanager.h"
#include "velmora/comms/url.h"
#include "velmora/dataobject.h"
#include "velmora/json.h"
#include "velmora/u8string.h"

namespace velmora::comms::http {
class response_t;
}

namespace http {

namespace detail {
class file_sink_t;
}

class download_t : public comms::task_t {
public:
    using record_t = velmora::thread::dataobject_t<velmora::json_t, boost::recursive_timed_mutex>;
    using completion_t = boost::function<void(record_t)>;

    // Downloads running at once per host.
    static constexpr unsigned long cPerHost = 5;

    struct hostdata_t {
        explicit hostdata_t(unsigned long count) : running(count) {}
        std::deque<boost::shared_ptr<comms::task_t>> queue;
        unsigned long running;
    };

    download_t(velmora::comms::url_t url, const boost::filesystem::path& target, record_t record,
               completion_t completion);

    // The limit on the whole exchange (120 seconds unless set).
    void timeout(std::chrono::milliseconds limit) { mTimeout = limit; }

    void onStart() override;
    void onCancel() override;
    void onCompletion(const velmora::comms::http::response_t& response, boost::shared_ptr<comms::task_t> self);
    // Takes a host slot and sends the request; a request that cannot be
    // sent gives the slot back and ends with "could not initiate download".
    void _reallyStart();

    static void _queueDownload(boost::shared_ptr<comms::task_t> task);
    static unsigned long _getHostCount(const std::string& host);
    // Changes a host's running count; below the limit the next waiting
    // download of the host starts. Throws std::logic_error for a release
    // the host does not owe.
    static unsigned long _adjustHostCount(const std::string& host, int delta);
    static std::map<std::string, hostdata_t>& _hostcount();
    static boost::recursive_mutex& _hostcountMutex();

private:
    // Gives the host slot back unless done already; under the host mutex.
    void _releaseSlot();
    // Writes the outcome into the record and calls the completion.
    void _finish(bool success, const std::string& reason);
    std::string _host() const;

    velmora::comms::url_t mUrl;
    boost::filesystem::path mTarget;
    record_t mRecord;
    completion_t mCompletion;
    std::chrono::milliseconds mTimeout{120000};
    // Set before the request is sent; then used only by the exchange's
    // steps and the completion, which run one after another.
    std::shared_ptr<detail::file_sink_t> mSink;
    // Guarded by the host mutex.
    bool mStarted = false;
    bool mCancelled = false;
    bool mReleased = false;
};

// The cache file of a downloaded URL: the profile folder joined with the 40
// lower-case hexadecimal digits of the SHA-1 of the URL's bytes; an empty
// URL gives an empty path.
boost::filesystem::path localname(const std::string& url);
boost::filesystem::path localname(const velmora::u8string& url);
// 3 queued but its last attempt failed, else 1 queued, else 2 cached, else 0.
int status(const std::string& url);

// Makes the local database's download queue fetch through the program-wide
// pool (and trigger the sync thread after a "sync" download); none removes it.
// `timeout` limits each exchange.
void installDownloader(bool install, std::chrono::milliseconds timeout = std::chrono::seconds(120));

}  // namespace http
