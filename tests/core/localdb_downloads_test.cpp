// The background-download queue against a downloader that only records what
// it is asked to fetch; the test ends each download as it likes, on a thread
// of its own, as a worker would.
#include <atomic>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "downloads.h"
#include "localdb_downloads.h"
#include "localdb_fixture.h"
#include "signals.h"
#include "velmora/log.h"
#include "zuzedozav/services.h"

namespace coretest {
namespace {

using record_t = velmora::thread::dataobject_t<velmora::json_t>;

// No slash at the end here, while the web base below has one. The cases further down expect a
// match to stop at a path boundary: ".../store/key/1" is accepted, ".../storeroom/4" is refused,
// and so is the bare base itself.
const std::string files = "https://files.example.test/store";
const std::string web = "https://www.example.test/";

// Stands in for the real downloader: start() files the request and returns, and the download stays
// open until the test calls finish(). That lets a test look at the queue while a download is under
// way and choose the order and outcome of each end.
class fake_downloader_t : public localdb::downloader_t {
public:
    // What is needed to end a download later. A copy of the record still refers to the queue's own
    // data: finish() writes through a copy, and the tests then see the result in the database's
    // queue.
    struct started_t {
        std::string url;
        boost::filesystem::path file;
        record_t record;
        std::function<void()> done;
    };

    bool online() override { return isOnline; }
    void start(const std::string& url, const boost::filesystem::path& file, record_t record,
               std::function<void()> done) override {
        std::lock_guard<std::mutex> hold(lock);
        // done is kept, not called. Calling it here would end the download inside the queue's own
        // call to start().
        started.push_back({url, file, record, std::move(done)});
    }
    void triggerSync() override {
        std::lock_guard<std::mutex> hold(lock);
        ++syncs;
    }

    // Ends the n-th download: written, or failed with the reason.
    void finish(std::size_t n, bool ok, const std::string& reason = {}) {
        // A copy is taken so that the lock can be released before done runs. After a download with
        // after = 2, done leads to triggerSync(), which takes the same mutex on the worker thread;
        // holding it across the join would block both threads for good.
        started_t s;
        {
            std::lock_guard<std::mutex> hold(lock);
            // at() throws when fewer than n + 1 downloads were started, so a missing start fails
            // the test instead of reading past the end.
            s = started.at(n);
        }
        {
            // The result must be in the record before done runs, since done takes no arguments and
            // the outcome can be learnt only from there. The inner block also lets go of the
            // record first.
            auto r = s.record.data();
            (*r)["success"] = velmora::json_t(ok);
            if (!ok) {
                // The array is made only when there is none, so a second failure adds its reason
                // after the first one's.
                if (!(*r)["log"].isArray()) (*r)["log"] = velmora::json_t(velmora::json::EmptyArray);
                (*r)["log"].push_back(velmora::json_t(velmora::u8string(reason)));
            }
        }
        // The callback runs on another thread, but the join means that all it does itself is
        // finished when finish() returns. The tests can therefore check counters and queue right
        // away, without waiting.
        std::thread worker(s.done);
        worker.join();
    }

    std::vector<std::string> urls() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        for (auto& s : started) out.push_back(s.url);
        return out;
    }

    // Switching this does not tell the queue anything; a test that goes online must also fire
    // onlineChanged().
    std::atomic<bool> isOnline{true};
    // lock guards started and syncs.
    std::mutex lock;
    // In order of starting, so the index given to finish() counts from the last clear().
    std::vector<started_t> started;
    int syncs = 0;
};

// Points the program's global paths, URL bases, downloader, log and signal at this test, and puts
// them back afterwards. Several of them refer to members of this object, so none may outlive it.
class Downloads : public localdb_test {
public:
    Downloads() {
        // The two cache folders are the places the tests expect as download targets. The first
        // lies inside the profile, beside the database and the settings, which are not valid
        // targets.
        paths::userdatacache = (profile / "temp").string();
        paths::themecache = (dir / "theme-cache").string();
        localdb::setWebBase(web);
        zuzedozav::services::setFileStorageBase(files);
        localdb::setDownloader(&fake);
        // The sink is called from the worker threads of finish() too, hence the lock. Each line
        // starts with its level as a number, so an expected "2:..." checks the level along with
        // the text.
        mainlog.reset([this](velmora::loglevel::type_t level, const velmora::u8string& line) {
            std::lock_guard<std::mutex> hold(logLock);
            logText << int(level) << ":" << line.string() << "\n";
        }, velmora::loglevel::debug);
        dataConnection = dataChanged.connect([this] { ++data; });
    }
    ~Downloads() override {
        // The order matters: no more signals into this object, then the database closed while its
        // downloader and log still exist, and only then the globals reset. The members are
        // destroyed after this body, so a sink or downloader left set would point at dead objects.
        dataConnection.disconnect();
        close();
        mainlog.reset(velmora::log_t::sink_t(), velmora::loglevel::debug);
        localdb::setDownloader(nullptr);
        localdb::setWebBase("");
        zuzedozav::services::setFileStorageBase("");
        paths::userdatacache.clear();
        paths::themecache.clear();
    }

    // Goes through a string because the fixture's path is a std::filesystem one and the queue
    // takes a boost one.
    boost::filesystem::path cached(const std::string& name) { return (profile / "temp" / name).string(); }
    std::string log() {
        std::lock_guard<std::mutex> hold(logLock);
        return logText.str();
    }
    // Writes the stored queue as an earlier run (or a damaged file) left it.
    void storeQueue(localdb::database_t& d, const velmora::json_t& list) {
        // Writes straight to the table, past the checks of queueForBackgroundDownload(), so a test
        // can store records the queue would refuse. It has to come before
        // _resumeBackgroundDownloads(), which reads the list back.
        localdb::connection_ptr c = d.sql();
        localdb::binarytable_t t;
        t.init(c, "binarysettings");
        t("backgroundDownloads", list);
    }
    static velmora::json_t record(const std::string& url, const std::string& file) {
        velmora::json_t r(velmora::json::EmptyObject);
        // There is no "success" member, which marks the download as still to be done.
        r["url"] = velmora::u8string(url);
        r["storeas"] = velmora::u8string(file);
        r["after"] = velmora::json_t(true);
        return r;
    }

    fake_downloader_t fake;
    // Atomic because dataChanged can be emitted on the thread that runs done.
    std::atomic<int> data{0};
    boost::signals2::connection dataConnection;
    std::mutex logLock;
    std::ostringstream logText;
};

TEST_F(Downloads, OneRecordPerUrlAndASuccessLeavesTheQueue) {
    struct case_t {
        int after;
        int dataChanged;
        int syncs;
    };
    // The value of after decides what follows a success: 0 tells nobody, 1 emits dataChanged, 2
    // emits it and also triggers a sync.
    for (const case_t c : {case_t{0, 0, 0}, case_t{1, 1, 0}, case_t{2, 1, 1}}) {
        SCOPED_TRACE("after " + std::to_string(c.after));
        auto& d = open();
        fake.started.clear();
        fake.syncs = 0;
        data = 0;
        // The query part stands for a signed link; the log is searched for it at the end.
        const std::string url = files + "/a" + std::to_string(c.after) + "?sig=SECRET";
        d.queueForBackgroundDownload(url, cached("a"), c.after);
        // The same URL with another target: no second start, and the first target stays, as the
        // "storeas" check shows.
        d.queueForBackgroundDownload(url, cached("other"), 1);
        ASSERT_EQ(fake.urls(), std::vector<std::string>{url});
        EXPECT_TRUE(d.inBackgroundDownloadQueue(url));
        ASSERT_EQ(d.backgroundDownloads().size(), 1u);
        EXPECT_EQ(d.backgroundDownloads()[0]["storeas"].asString().string(), cached("a").string());
        fake.finish(0, true);
        EXPECT_EQ(data, c.dataChanged);
        EXPECT_EQ(fake.syncs, c.syncs);
        EXPECT_TRUE(d.backgroundDownloads().empty());
        EXPECT_FALSE(d.inBackgroundDownloadQueue(url));
        // Nothing left to fetch at the next start either.
        auto& again = open();
        // Cleared so that the list holds only what the resume starts.
        fake.started.clear();
        again._resumeBackgroundDownloads();
        EXPECT_TRUE(fake.urls().empty());
        EXPECT_TRUE(again.backgroundDownloads().empty());
    }
    const std::string lines = log();
    // The URL is logged without its query, "/a1" and not "/a1?sig=...".
    EXPECT_NE(lines.find("4:completed background download of " + files + "/a1, success = true"), std::string::npos)
        << lines;
    // The second ask is reported as a download that did not start.
    EXPECT_NE(lines.find("2:background download of " + files +
                         "/a1 failed, will try again later\n5:  not started, was already in download queue\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("5:sync thread triggered after background download of \"" + files + "/a2\"\n"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("SECRET"), std::string::npos) << lines;
}

TEST_F(Downloads, AFailureKeepsItsReasonAndIsTriedAgainAtTheNextStart) {
    auto& d = open();
    const std::string url = files + "/b?token=SECRET";
    d.queueForBackgroundDownload(url, cached("b"), 1);
    fake.finish(0, false, "HTTP error, status code 404");
    EXPECT_EQ(data, 1) << "a notifying download tells of its failure too";
    ASSERT_EQ(d.backgroundDownloads().size(), 1u);
    EXPECT_FALSE(d.backgroundDownloads()[0]["success"].asBool(true));
    EXPECT_TRUE(d.backgroundDownloadFailed(url));
    // Not again by itself in this run, not even when the program goes online again.
    onlineChanged();
    // The failed record stays in the queue, but going online does not restart it; the count is
    // still the one first start.
    EXPECT_EQ(fake.urls().size(), 1u);
    const std::string lines = log();
    EXPECT_NE(lines.find("2:background download of " + files + "/b failed, will try again later\n5:  HTTP error, status code 404\n"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("SECRET"), std::string::npos) << lines;

    // Asked for again, it starts again at once, with its old target and reasons,
    // and reads as queued, no longer failed.
    d.queueForBackgroundDownload(url, cached("other"), 1);
    ASSERT_EQ(fake.urls(), (std::vector<std::string>{url, url}));
    // The target given with the second request, "other", is ignored in favour of the stored one.
    EXPECT_EQ(fake.started[1].file, cached("b"));
    EXPECT_FALSE(d.backgroundDownloadFailed(url));
    EXPECT_TRUE(d.inBackgroundDownloadQueue(url));
    ASSERT_EQ(d.backgroundDownloads().size(), 1u);
    fake.finish(1, false, "HTTP error, status code 404");
    EXPECT_TRUE(d.backgroundDownloadFailed(url));

    auto& next = open();
    fake.started.clear();
    next._resumeBackgroundDownloads();
    ASSERT_EQ(fake.urls(), std::vector<std::string>{url});
    {
        auto r = std::as_const(fake.started[0].record).data();
        // The resume clears the old outcome but keeps the log, so the reason of the first attempt
        // is still entry 0 after a restart. The block ends this read access before finish() writes
        // to the same record.
        EXPECT_FALSE(r->exists("success"));
        EXPECT_EQ((*r)["log"][0].asString().string(), "HTTP error, status code 404");
    }
    fake.finish(0, true);
    EXPECT_TRUE(next.backgroundDownloads().empty());
}

TEST_F(Downloads, StoredRecordsWaitForOnlineAndLaterStoresKeepThem) {
    fake.isOnline = false;
    auto& d = open();
    d.queueForBackgroundDownload(files + "/c1", cached("c1"), 1);
    // Offline, the request is queued but not handed to the downloader.
    EXPECT_TRUE(fake.urls().empty());
    auto& next = open();
    next._resumeBackgroundDownloads();
    EXPECT_NE(log().find("5:Background downloads waiting until online to resume"), std::string::npos);
    // Stores the queue while the earlier record waits: both are kept.
    next.queueForBackgroundDownload(files + "/c2", cached("c2"), 1);
    // Storing the queue writes the whole list, so a record that was read back but not yet started
    // must be part of it, or it would be lost here.
    EXPECT_TRUE(next.inBackgroundDownloadQueue(files + "/c1"));
    fake.isOnline = true;
    onlineChanged();
    EXPECT_EQ(fake.urls(), (std::vector<std::string>{files + "/c1", files + "/c2"}));
    // Only the resume that waited starts anything.
    onlineChanged();
    EXPECT_EQ(fake.urls().size(), 2u);

    auto& third = open();
    fake.started.clear();
    third._resumeBackgroundDownloads();
    // Neither download was ever finished, so both are still stored and start in their old order.
    EXPECT_EQ(fake.urls(), (std::vector<std::string>{files + "/c1", files + "/c2"}));
}

TEST_F(Downloads, OnlyServiceUrlsIntoTheProgramsFoldersAreQueued) {
    auto& d = open();
    struct case_t {
        std::string url;
        std::string file;
        bool queued;
    };
    const std::string inCache = cached("x").string();
    // Each URL occurs once, because a repeated one would be taken as already queued. The URL cases
    // cover the scheme, the host, the boundary after the base, dot segments plain and
    // percent-encoded, and blanks or control bytes. The target cases expect a path strictly below
    // a cache folder: the folder itself, an empty path, and "temp/../storage.sqlite", which climbs
    // back out, are all refused.
    const std::vector<case_t> cases{
        {files + "/key/1", inCache, true},
        {web + "icons/2.png", (dir / "theme-cache" / "t").string(), true},
        {files + "/13", http::localname(files + "/13").string(), true},
        {"http://files.example.test/store/3", inCache, false},
        {"HTTPS://files.example.test/store/3", inCache, false},
        {"https://files.example.test/storeroom/4", inCache, false},
        {"https://files.example.test.evil/store/5", inCache, false},
        {"https://other.test/store/6", inCache, false},
        {files + "/../../admin/7", inCache, false},
        {files + "/%2E%2e/8", inCache, false},
        {files + "/9 x", inCache, false},
        {files + "/9\x01x", inCache, false},  // a control byte the URL reader would refuse later
        {files + "/9\x7fx", inCache, false},
        {files, inCache, false},
        {files + "/10", "/tmp/elsewhere", false},
        {files + "/11", (profile / ".." / "outside").string(), false},
        {files + "/12", profile.string(), false},
        // the profile's own files are no download cache
        {web + "pic", (profile / "icon-x").string(), false},
        {files + "/15", (profile / "storage.sqlite").string(), false},
        {files + "/16", (profile / "profile.cfg").string(), false},
        {files + "/17", (profile / "storage.sqlite-journal").string(), false},
        {files + "/18", (profile / "temp" / ".." / "storage.sqlite").string(), false},
        {files + "/19", (profile / "temp" / "to-db").string(), false},
        {files + "/20", (profile / std::string(40, 'A')).string(), false},
        {files + "/21", (profile / "temp").string(), false},
        {files + "/22", (dir / "theme-cache").string(), false},
        {files + "/23", "", false},
    };
    // A link in the cache that points at the database is the database.
    std::filesystem::create_directories(profile / "temp");
    // By name the link lies inside the cache; only following it shows that a download would
    // overwrite the database. The folder is made first because a link cannot be created in a
    // missing one.
    std::filesystem::create_symlink(profile / "storage.sqlite", profile / "temp" / "to-db");
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        d.queueForBackgroundDownload(c.url, c.file, 0);
        EXPECT_EQ(d.inBackgroundDownloadQueue(c.url), c.queued) << c.url << " into " << c.file;
        if (c.queued) expected.push_back(c.url);
    }
    // The downloader is online, so each accepted request starts at once and in table order; a
    // refused one must not reach it at all.
    EXPECT_EQ(fake.urls(), expected);
    // A refused URL is logged at level 3, a refused target at level 2.
    EXPECT_NE(log().find("3:background download of http://files.example.test/store/3 refused"), std::string::npos);
    EXPECT_NE(log().find("2:background download of " + files + "/15 refused: target is not in a download cache\n"),
              std::string::npos)
        << log();
}

TEST_F(Downloads, StoredRecordsAreCheckedWhenReadBack) {
    auto& d = open();
    velmora::json_t list(velmora::json::EmptyArray);
    // Of the seven records only this one may start. The others have a target outside the caches, a
    // foreign URL, or a success already noted, which is dropped rather than fetched again.
    list.push_back(record(files + "/ok", cached("ok").string()));
    list.push_back(record(files + "/passwd", "/etc/passwd"));
    list.push_back(record(files + "/up", (profile / "temp" / ".." / ".." / "up").string()));
    list.push_back(record("https://evil.test/x", cached("evil").string()));
    list.push_back(record(files + "/db", (profile / "storage.sqlite").string()));
    list.push_back(record(files + "/cfg", (profile / "profile.cfg").string()));
    velmora::json_t done = record(files + "/done", cached("done").string());
    done["success"] = velmora::json_t(true);
    list.push_back(done);
    storeQueue(d, list);
    d._resumeBackgroundDownloads();
    EXPECT_EQ(fake.urls(), std::vector<std::string>{files + "/ok"});
    ASSERT_EQ(fake.started.size(), 1u);
    EXPECT_EQ(fake.started[0].file.string(), cached("ok").string());
    ASSERT_EQ(d.backgroundDownloads().size(), 1u);
    // The stored list lost them too.
    auto& next = open();
    fake.started.clear();
    // Offline, so the one good record is read back and waits instead of starting.
    fake.isOnline = false;
    next._resumeBackgroundDownloads();
    EXPECT_EQ(next.backgroundDownloads().size(), 1u);
    EXPECT_NE(log().find("3:stored background download of https://evil.test/x dropped\n"), std::string::npos);
    for (const char* name : {"/passwd", "/db", "/cfg"})
        EXPECT_NE(log().find("2:stored background download of " + files + name +
                             " dropped: target is not in a download cache\n"),
                  std::string::npos)
            << name << "\n"
            << log();
}

TEST_F(Downloads, RemovingACachedFileTakesItsSideFiles) {
    auto& d = open();
    // Nothing has created the cache folder yet in this test, and the files are written directly,
    // without a download.
    boost::filesystem::path f = cached("f");
    std::filesystem::create_directories(f.parent_path().string());
    for (const char* suffix : {"", ".id", ".err"}) testsupport::write_file(f.string() + suffix, "x");
    EXPECT_TRUE(d.removeBackgroundDownloadFromCache(f));
    for (const char* suffix : {"", ".id", ".err"}) EXPECT_FALSE(std::filesystem::exists(f.string() + suffix));
    // Only the side file is left this time: it must go, and the call must succeed, although the
    // cached file itself is missing.
    testsupport::write_file(f.string() + ".err", "x");
    EXPECT_TRUE(d.removeBackgroundDownloadFromCache(f));
    EXPECT_FALSE(std::filesystem::exists(f.string() + ".err"));
}

}  // namespace
}  // namespace coretest
