// Background downloads from the stand-in on loopback: 100 small files and
// one 200 MB file through the worker pool (five at once per host), against
// curl --parallel --parallel-max 5 on the same URLs into files, with the
// peak memory each needed. And the longest wait of a background lookup on this thread
// while another thread decodes 50 theme pictures.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>
#include <wx/image.h>

#include "constants.h"
#include "downloads.h"
#include "globals.h"
#include "localdb.h"
#include "pictures/themepictures.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/trust.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

constexpr int smallFiles = 100;
// 200 shifted by 20 bits is 209,715,200 bytes, which still fits a 32-bit unsigned.
constexpr std::size_t bigFile = 200u << 20;

// What the rows share: the local service, a temporary folder and the global settings. The members
// are built before the constructor's body runs, so dir already has its path when userdata is set.
struct env_t {
    env_t() {
        velmora::comms::ssl::trustForHost("localhost", testsupport::test_ca().ca_cert);
        velmora::comms::set_online(true);
        paths::userdata = dir.path().string();
    }
    std::string url(const std::string& path) const {
        return "https://localhost:" + std::to_string(service.port()) + path;
    }
    testsupport::standin_t service;
    testsupport::temp_dir_t dir;
};

// Made on the first call. Rows that build their URLs before the loop therefore start the service
// outside their timing.
env_t& env() {
    static env_t e;
    return e;
}

// The highest resident size this process has had so far, in kilobytes on Linux. It never goes
// down, so a difference of two readings shows growth beyond the earlier peak, not the memory in
// use.
long maxrss_kb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the downloads of `urls` on a pool and waits for them all.
bool fetchAll(const std::vector<std::string>& urls) {
    // A new pool for each call, so setting it up and winding it down are part of the measured
    // time.
    comms::taskmanager_t pool;
    std::mutex lock;  // guards done, failed
    std::condition_variable changed;
    int done = 0;
    bool failed = false;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        http::download_t::record_t record;
        // The callback holds references to the locals of this function, so fetchAll must not
        // return while a download could still call it.
        auto d = boost::make_shared<http::download_t>(
            velmora::comms::url_t(urls[i], ""), env().dir.path() / std::string("d").append(std::to_string(i)), record,
            [&](http::download_t::record_t r) {
                // The result is read before the lock is taken, so the lock covers nothing but the
                // shared counters.
                const bool ok = (*std::as_const(r).data())["success"].asBool(false);
                std::lock_guard<std::mutex> l(lock);
                ++done;
                failed |= !ok;
                changed.notify_all();
            });
        // Shorter than the three minutes of the wait below, which leaves a stuck download time to
        // report its failure before the wait gives up.
        d->timeout(std::chrono::minutes(2));
        pool.submit(d);
    }
    std::unique_lock<std::mutex> l(lock);
    // The predicate is tested before sleeping, so downloads that finished earlier are not missed,
    // and a wake-up without the full count goes back to sleep.
    changed.wait_for(l, std::chrono::minutes(3), [&] { return done == static_cast<int>(urls.size()); });
    // Worked out while the lock is still held. It is false after a time-out as well as after a
    // failed download.
    const bool ok = done == static_cast<int>(urls.size()) && !failed;
    // Unlocked first, so that a late callback can still get in. The loop then waits for the pool
    // to report itself stopped while the lock, the condition and the counters still exist.
    l.unlock();
    while (!pool.stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ok;
}

std::vector<std::string> smallUrls() {
    std::vector<std::string> urls;
    for (int i = 0; i < smallFiles; ++i) urls.push_back(env().url("/files/s" + std::to_string(i) + "?size=4096"));
    return urls;
}

// curl's run and its own peak, measured by a python parent.
long curl(const std::vector<std::string>& urls) {
    // RUSAGE_CHILDREN covers the child that python waited for, so the figure is curl's and not
    // python's; if curl fails, -1 is printed instead. The line goes through a shell: the single
    // quotes keep the "?" of the URLs from being expanded, and the paths must not contain such a
    // quote themselves.
    std::ostringstream cmd;
    cmd << "/usr/bin/python3 -c 'import resource, subprocess, sys; "
           "r = subprocess.run(sys.argv[1:]).returncode; "
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss if r == 0 else -1)' "
           "curl --silent --show-error --fail --http1.0 --parallel --parallel-max 5 --cacert '"
        << testsupport::test_ca().ca_cert.string() << "'";
    // Into files, as the pool writes them.
    for (std::size_t i = 0; i < urls.size(); ++i)
        cmd << " -o '" << (env().dir.path() / std::string("c").append(std::to_string(i))).string() << "' '" << urls[i] << "'";
    FILE* out = ::popen(cmd.str().c_str(), "r");
    long kb = -1;
    // Covers both a pipe that did not open and output without a number, so the caller has just one
    // failure to test for: a negative value.
    if (!out || std::fscanf(out, "%ld", &kb) != 1) kb = -1;
    // pclose waits for the command to end. Its status is not needed, because the printed number
    // already tells whether curl succeeded.
    if (out) ::pclose(out);
    return kb;
}

void BM_small_100_pool(benchmark::State& state) {
    const auto urls = smallUrls();
    for (auto _ : state)
        if (!fetchAll(urls)) state.SkipWithError("a download failed");
    // kIsRate divides by the elapsed time: three iterations are 300 files, so 1.5 s would show as
    // 200 files per second.
    state.counters["files_per_s"] = benchmark::Counter(smallFiles * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_small_100_curl(benchmark::State& state) {
    const auto urls = smallUrls();
    for (auto _ : state)
        if (curl(urls) < 0) state.SkipWithError("curl failed");
    state.counters["files_per_s"] = benchmark::Counter(smallFiles * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_big_200mb_pool(benchmark::State& state) {
    const std::vector<std::string> urls{env().url("/files/big?size=" + std::to_string(bigFile))};
    // Taken after the service is up, so its start is not counted as growth. If an earlier row has
    // already pushed the peak higher than this download does, the growth comes out as 0.
    const long before = maxrss_kb();
    for (auto _ : state)
        if (!fetchAll(urls)) state.SkipWithError("the download failed");
    state.counters["peak_rss_growth_mb"] = static_cast<double>(maxrss_kb() - before) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bigFile) * state.iterations());
}

void BM_big_200mb_curl(benchmark::State& state) {
    const std::vector<std::string> urls{env().url("/files/big?size=" + std::to_string(bigFile))};
    // The largest of the runs. A failed run's -1 cannot lower it. This is curl's complete peak,
    // whereas the pool's row reports growth on top of a process that is already running.
    long peak = 0;
    for (auto _ : state) {
        const long kb = curl(urls);
        if (kb < 0) state.SkipWithError("curl failed");
        peak = std::max(peak, kb);
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peak) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bigFile) * state.iterations());
}

// The longest themeBackground while another thread checks a theme cache of 50
// pictures not yet decoded (each check starts from a new file set).
void BM_background_wait_during_decode(benchmark::State& state) {
    // The image handlers have to be registered before the first SaveFile, or wxWidgets could not
    // write the PNG.
    wxInitAllImageHandlers();
    paths::themecache = (env().dir.path() / "theme-cache").string();
    std::filesystem::create_directories(paths::themecache.string());
    paths::userdata = env().dir.path().string();
    if (!db) db.reset(new localdb::database_t());
    zuzedozav_t client(constants::oauthInfo);
    // Encoded once here and copied for each theme later. However small the file, decoding it fills
    // 1024 x 768 x 3 = 2,359,296 bytes.
    const wxImage picture(1024, 768);
    picture.SaveFile(wxString::FromUTF8((env().dir.path() / "p.png").string().c_str()), wxBITMAP_TYPE_PNG);
    // The GUI's lookup: a small picture already in the picture cache.
    const wxImage small(48, 32);
    // The cache file is named after the picture with "/" turned into "-", so "/shown.png" is found
    // as "-shown.png". The loop below names its files by the same rule.
    small.SaveFile(wxString::FromUTF8((std::filesystem::path(paths::themecache.string()) / "-shown.png").string().c_str()),
                   wxBITMAP_TYPE_PNG);
    const velmora::u8string shown("/shown.png");
    // One lookup ahead of the loop, so that the first loading of this picture does not count as a
    // wait.
    pictures::themeBackground(client, shown);
    int round = 0;
    double longest = 0;
    for (auto _ : state) {
        ++round;
        velmora::json_t sets(velmora::json::EmptyObject);
        sets["themes"] = velmora::json_t(velmora::json::EmptyArray);
        sets["accents"] = velmora::json_t(velmora::json::EmptyArray);
        velmora::json_t accent(velmora::json::EmptyObject);
        accent["key"] = velmora::u8string("a");
        sets["accents"].push_back(accent);
        for (int i = 0; i < 50; ++i) {
            // The round is part of the name, so a picture decoded in one round does not serve the
            // next: round 2, picture 7 is "/r2/p7.png", on disk "-r2-p7.png". copy_file also
            // refuses a target that already exists.
            const std::string name = "/r" + std::to_string(round) + "/p" + std::to_string(i) + ".png";
            std::string file = name;
            for (char& c : file)
                if (c == '/') c = '-';
            std::filesystem::copy_file(env().dir.path() / "p.png", std::filesystem::path(paths::themecache.string()) / file);
            velmora::json_t theme(velmora::json::EmptyObject);
            theme["key"] = velmora::u8string(std::string("t").append(std::to_string(i)));
            theme["backgroundPattern"] = velmora::u8string(name);
            sets["themes"].push_back(theme);
        }
        // The new set is stored before the client loads its theme information again, and both come
        // before the checking thread starts, so that thread works on this round's names.
        db->storeThemeAndAccentInfo(sets);
        client._loadAllThemeInfo();
        // Atomic because the checking thread sets it while this one polls it.
        std::atomic<bool> finished{false};
        std::thread checker([&] {
            client.themeCacheComplete(false);
            finished = true;
        });
        // Looks up the same picture again and again while the check runs and keeps the slowest
        // call, over all rounds. An average would hide a single long stall.
        while (!finished) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(pictures::themeBackground(client, shown));
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // A std::thread must be joined before it is destroyed, or the program terminates. The
        // thread also refers to finished, which ends with this round.
        checker.join();
    }
    // This counter is the result to read. The row's own time also includes copying the 50 files
    // and storing the set.
    state.counters["longest_wait_ms"] = longest;
    db.reset();
}

}  // namespace

BENCHMARK(BM_small_100_pool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_small_100_curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// One pass, because the peak can grow just once: a second download of the same size would add time
// but hardly any growth.
BENCHMARK(BM_big_200mb_pool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_big_200mb_curl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_background_wait_during_decode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
