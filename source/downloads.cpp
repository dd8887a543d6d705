// Background downloads: the per-host limit, the write through a temporary
// file, the cache names and the local database's downloader.
#include "downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "globals.h"
#include "localdb.h"
#include "localdb_downloads.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/log.h"
#include "velmora/random.h"
#include "velmora/sha1.h"

namespace http {

namespace detail {

// The body of a 2xx reply, written as it arrives into a new file beside the
// target and renamed over it only once the whole body is in; anything else
// removes the file, so the old target stays whole.
class file_sink_t : public velmora::comms::http::body_sink_t {
public:
    explicit file_sink_t(boost::filesystem::path target) : mTarget(std::move(target)) {}
    ~file_sink_t() override { discard(); }
    file_sink_t(const file_sink_t&) = delete;
    file_sink_t& operator=(const file_sink_t&) = delete;

    bool open(const velmora::comms::http::response_t& response) override {
        const std::uint64_t code = response.statuscode();
        if (code < 200 || code > 299) return false;
        _create();
        return true;
    }

    void write(const char* bytes, std::size_t length) override {
        if (mFd < 0) _fail("write without a file");
        while (length) {
            const ssize_t n = ::write(mFd, bytes, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                _fail(std::strerror(errno));
            }
            bytes += n;
            length -= static_cast<std::size_t>(n);
        }
    }

    // The temporary file in place of the target (an empty one when no body
    // came); false, and no temporary file, when that failed.
    bool commit() {
        try {
            if (mFailed) {
                discard();
                return false;
            }
            if (mFd < 0) _create();
            const int fd = std::exchange(mFd, -1);
            if (::close(fd) != 0) _fail(std::strerror(errno));
            boost::system::error_code ec;
            boost::filesystem::rename(mTemp, mTarget, ec);
            if (ec) _fail("rename: " + ec.message());
            mTemp.clear();
            return true;
        } catch (const std::exception&) {
            discard();
            return false;
        }
    }

    // Removes the temporary file, if any.
    void discard() {
        if (mFd >= 0) ::close(std::exchange(mFd, -1));
        if (!mTemp.empty()) {
            boost::system::error_code ec;
            boost::filesystem::remove(mTemp, ec);
            if (ec) mainlog.error << "could not remove " << mTemp.string() << ": " << ec.message() << std::endl;
            mTemp.clear();
        }
    }

    // Opening or writing the file failed (the exchange then ended too).
    bool failed() const { return mFailed; }

private:
    void _create() {
        mTemp = mTarget;
        mTemp += ".part-" + velmora::uuid();
        mFd = ::open(mTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mFd < 0) {
            const std::string reason = std::strerror(errno);
            mTemp.clear();
            _fail(reason);
        }
    }

    [[noreturn]] void _fail(const std::string& reason) {
        mFailed = true;
        mainlog.error << "background download could not write " << mTarget.string() << ": " << reason << std::endl;
        throw std::runtime_error("error writing file: " + reason);
    }

    boost::filesystem::path mTarget;
    boost::filesystem::path mTemp;  // empty while there is none
    int mFd = -1;
    bool mFailed = false;
};

}  // namespace detail

namespace {

using lock_t = boost::lock_guard<boost::recursive_mutex>;

}  // namespace

download_t::download_t(velmora::comms::url_t url, const boost::filesystem::path& target, record_t record,
                       completion_t completion)
    : mUrl(std::move(url)), mTarget(target), mRecord(std::move(record)), mCompletion(std::move(completion)) {}

std::string download_t::_host() const { return mUrl.host(false); }

std::map<std::string, download_t::hostdata_t>& download_t::_hostcount() {
    static std::map<std::string, hostdata_t> table;
    return table;
}

boost::recursive_mutex& download_t::_hostcountMutex() {
    static boost::recursive_mutex mutex;
    return mutex;
}

unsigned long download_t::_getHostCount(const std::string& host) {
    lock_t lock(_hostcountMutex());
    auto it = _hostcount().find(host);
    return it == _hostcount().end() ? 0 : it->second.running;
}

void download_t::_queueDownload(boost::shared_ptr<comms::task_t> task) {
    lock_t lock(_hostcountMutex());
    const std::string host = static_cast<download_t&>(*task)._host();
    auto it = _hostcount().find(host);
    if (it == _hostcount().end()) it = _hostcount().emplace(host, hostdata_t(0)).first;
    it->second.queue.push_back(std::move(task));
}

unsigned long download_t::_adjustHostCount(const std::string& host, int delta) {
    lock_t lock(_hostcountMutex());
    auto& table = _hostcount();
    auto it = table.find(host);
    if (it == table.end()) {
        if (delta <= 0) throw std::logic_error("download_t::_adjustHostCount error A");
        table.emplace(host, hostdata_t(static_cast<unsigned long>(delta)));
        return static_cast<unsigned long>(delta);
    }
    if (delta > 0) return it->second.running += static_cast<unsigned long>(delta);
    const unsigned long decrease = static_cast<unsigned long>(-static_cast<long>(delta));
    if (it->second.running < decrease) throw std::logic_error("download_t::_adjustHostCount error B");
    it->second.running -= decrease;
    if (it->second.running < cPerHost) {
        if (!it->second.queue.empty()) {
            // Off the queue before it starts: its start may come back here.
            boost::shared_ptr<comms::task_t> next = std::move(it->second.queue.front());
            it->second.queue.pop_front();
            auto& d = static_cast<download_t&>(*next);
            if (!d.mCancelled) d._reallyStart();
            // `it` may be gone now.
            return _getHostCount(host);
        }
        if (it->second.running == 0) {
            table.erase(it);
            return 0;
        }
    }
    return it->second.running;
}

void download_t::_releaseSlot() {
    lock_t lock(_hostcountMutex());
    if (!mStarted || mReleased) return;
    mReleased = true;
    _adjustHostCount(_host(), -1);
}

void download_t::onStart() {
    try {
        lock_t lock(_hostcountMutex());
        if (_getHostCount(_host()) < cPerHost)
            _reallyStart();
        else
            _queueDownload(ptr());
    } catch (const std::exception& e) {
        mainlog.error << "background download could not start: " << e.what() << std::endl;
        _finish(false, "could not initiate download");
    }
}

void download_t::_reallyStart() {
    try {
        {
            lock_t lock(_hostcountMutex());
            _adjustHostCount(_host(), +1);
            mStarted = true;
        }
        velmora::comms::http::request_t request(mUrl, velmora::comms::http::get, velmora::comms::connector_t(io()));
        request.timeout(mTimeout);
        mSink = std::make_shared<detail::file_sink_t>(mTarget);
        request.bodySink(mSink);
        boost::shared_ptr<comms::task_t> self = ptr();
        request.send(
            [this, self](velmora::comms::http::response_t response) { onCompletion(response, self); }, true);
    } catch (const std::exception& e) {
        mainlog.error << "background download of " << localdb::loggableUrl(mUrl.fullNoParameters(false))
                      << " could not start: " << e.what() << std::endl;
        // The slot goes back, so a host's failed starts never block the
        // downloads behind them.
        try {
            _releaseSlot();
        } catch (const std::exception& e2) {
            mainlog.error << "background download: " << e2.what() << std::endl;
        }
        _finish(false, "could not initiate download");
    }
}

void download_t::onCompletion(const velmora::comms::http::response_t& response, boost::shared_ptr<comms::task_t>) {
    try {
        bool cancelled;
        {
            lock_t lock(_hostcountMutex());
            cancelled = mCancelled;
        }
        _releaseSlot();
        const std::shared_ptr<detail::file_sink_t> sink = std::move(mSink);
        // A cancelled download has reported already.
        if (cancelled) {
            if (sink) sink->discard();
            markComplete();
            return;
        }
        const std::uint64_t code = response.statuscode();
        if (code >= 200 && code <= 299) {
            if (sink && sink->commit())
                _finish(true, std::string());
            else
                _finish(false, "error writing file");
        } else {
            if (sink) sink->discard();
            _finish(false, sink && sink->failed() ? std::string("error writing file")
                                                  : "HTTP error, status code " + std::to_string(code));
        }
    } catch (const std::exception& e) {
        mainlog.error << "background download: " << e.what() << std::endl;
        markComplete();
    } catch (...) {
        mainlog.error << "background download: unknown exception" << std::endl;
        markComplete();
    }
}

void download_t::_finish(bool success, const std::string& reason) {
    if (mCompletion) {
        {
            auto r = mRecord.data();
            (*r)["success"] = velmora::json_t(success);
            if (!success) (*r)["log"].push_back(velmora::json_t(velmora::u8string(reason)));
        }
        try {
            mCompletion(mRecord);
        } catch (const std::exception& e) {
            // The file is in place; only the caller's handling failed.
            mainlog.error << "background download's completion failed: " << e.what() << std::endl;
        }
    }
    markComplete();
}

void download_t::onCancel() {
    lock_t lock(_hostcountMutex());
    try {
        _releaseSlot();
    } catch (const std::exception& e) {
        mainlog.error << "background download: " << e.what() << std::endl;
    }
    mCancelled = true;
    if (mCompletion) {
        try {
            mCompletion(mRecord);
        } catch (const std::exception& e) {
            mainlog.error << "background download's completion failed: " << e.what() << std::endl;
        }
    }
}

// --- cache names ---

boost::filesystem::path localname(const std::string& url) {
    if (url.empty()) return boost::filesystem::path();
    velmora::hash::sha1 digest;
    digest.add(url.data(), url.size());
    return boost::filesystem::path(paths::userdata) / digest.result();
}

boost::filesystem::path localname(const velmora::u8string& url) { return localname(url.string()); }

int status(const std::string& url) {
    if (db && db->backgroundDownloadFailed(url)) return 3;
    if (db && db->inBackgroundDownloadQueue(url)) return 1;
    const boost::filesystem::path file = localname(url);
    boost::system::error_code ec;
    if (!file.empty() && boost::filesystem::exists(file, ec)) return 2;
    return 0;
}

// --- the local database's downloader ---

namespace {

class downloader_t : public localdb::downloader_t {
public:
    bool online() override { return velmora::comms::is_online(); }
    void start(const std::string& url, const boost::filesystem::path& file,
               velmora::thread::dataobject_t<velmora::json_t> record, std::function<void()> done) override {
        auto d = boost::make_shared<download_t>(velmora::comms::url_t(url, ""), file, record,
                                                [done](download_t::record_t) {
                                                    if (done) done();
                                                });
        d->timeout(timeout);
        taskmanager.submit(d);
    }
    void triggerSync() override {
        if (globals::serviceparts_t* parts = globals::serviceParts()) parts->triggerSync();
    }
    std::chrono::milliseconds timeout{120000};
};

downloader_t theDownloader;

}  // namespace

void installDownloader(bool install, std::chrono::milliseconds timeout) {
    theDownloader.timeout = timeout;
    localdb::setDownloader(install ? &theDownloader : nullptr);
}

}  // namespace http
