// The HTTP exchange on the wire: 100 sequential HTTPS requests to a loopback
// nginx directly, through squid (CONNECT) and through dante (SOCKS5), each a
// new connection as the service client makes them; the added cost per
// request is the difference to the direct run. And a 50 MB download from
// the same nginx against curl, with the peak memory each needed.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "testca.h"
#include "testservers.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/comms/log.h"

namespace {

constexpr int requests = 100;
// 50 × 1,048,576 = 52,428,800 bytes. Keep it a multiple of 1 MiB: the file is written in whole
// blocks of that size, and the download is checked against this exact length.
constexpr std::size_t big = 50u << 20;

// Owns the three servers and the folder with their files. The constructor starts them in turn,
// each port being chosen before the configuration that names it is written.
struct servers_t {
    servers_t() : ca(testsupport::test_ca()) {
        {
            // The inner scope closes the stream, and so flushes the file, before nginx can serve
            // it.
            std::ofstream out(dir / "big.bin", std::ios::binary);
            const std::string block(1 << 20, 'b');
            for (std::size_t i = 0; i < big / block.size(); ++i) out << block;
        }
        nginx = std::make_unique<testsupport::nginx_server_t>(
            ca.cert("localhost"), ca.key("localhost"), dir.path() / "nginx",
            "    location = /small { return 200 \"hello\\n\"; }\n    location = /big { alias " +
                (dir / "big.bin").string() + "; }\n");
        squidPort = testsupport::free_port();
        // The servers may work under another account than the one that made the folder (danted's
        // unprivileged user is nobody), and squid writes its pid file and log here.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        const std::string d = dir.path().string();
        testsupport::write_file(dir / "squid.conf",
                                "http_port 127.0.0.1:" + std::to_string(squidPort) +
                                    "\nacl localnet src 127.0.0.1/32\nhttp_access allow localnet\n"
                                    "http_access deny all\ncache deny all\npid_filename " + d +
                                    "/squid.pid\ncache_log " + d + "/squid-cache.log\naccess_log none\n"
                                    "coredump_dir " + d + "\nshutdown_lifetime 1 seconds\n");
        // -N keeps squid in the foreground, so the process started here is the server itself and
        // not a parent that exits.
        squid = testsupport::start_on_port(squidPort, dir / "squid.log",
                                           {"/usr/sbin/squid", "-N", "-f", (dir / "squid.conf").string()});
        dantePort = testsupport::free_port();
        testsupport::write_file(dir / "danted.conf",
                                "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(dantePort) +
                                    "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n"
                                    "user.privileged: root\nuser.unprivileged: nobody\n"
                                    "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
                                    "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n  command: connect\n}\n");
        dante = testsupport::start_on_port(dantePort, dir / "danted.log",
                                           {"/usr/sbin/danted", "-f", (dir / "danted.conf").string(), "-N", "1",
                                            "-p", (dir / "danted.pid").string()});
    }
    std::string url(const std::string& path) const {
        return "https://localhost:" + std::to_string(nginx->port()) + path;
    }
    // Declared first and so destroyed last: the server objects below go before the folder their
    // files are in.
    testsupport::temp_dir_t dir;
    const testsupport::test_ca_t& ca;
    std::unique_ptr<testsupport::nginx_server_t> nginx;
    unsigned short squidPort = 0, dantePort = 0;
    std::unique_ptr<testsupport::server_process_t> squid, dante;
};

// Starts the servers on the first call and keeps them until the process exits. The log level is
// set first, so it already holds while they start.
servers_t& servers() {
    static bool quiet = [] {
        // As the program logs by default: no traffic lines.
        velmora::comms::log().reset({}, velmora::loglevel::info);
        return true;
    }();
    static servers_t s;
    (void)quiet;
    return s;
}

// Makes `value` the process's only proxy setting; an empty one means direct. Both spellings are
// cleared, and no_proxy too, since an inherited exemption for localhost would bypass the proxy
// being measured. Child processes inherit the result.
void proxy(const std::string& value) {
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
        ::unsetenv(name);
    if (!value.empty()) ::setenv("https_proxy", value.c_str(), 1);
}

void sequential(benchmark::State& state, const std::string& via) {
    const velmora::comms::url_t url(servers().url("/small"), std::string());
    proxy(via);
    // One request first: certificates, libproxy and the proxies warmed up.
    velmora::comms::http::request_t(url, velmora::comms::http::get).send();
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i) {
            velmora::comms::http::request_t request(url, velmora::comms::http::get);
            const auto response = request.send();
            if (response.statuscode() != 200) {
                state.SkipWithError(response.reasonphrase().c_str());
                return;
            }
        }
    }
    // The curl benchmark does not call proxy() itself and its child inherits this environment, so
    // the setting must not outlast the run.
    proxy("");
    // Rate plus invert gives elapsed seconds divided by requests: 5 iterations are 500 requests,
    // and if they take 2 s the value is 0.004, which the console prints as 4m.
    state.counters["per_request_ms"] =
        benchmark::Counter(static_cast<double>(requests) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_https_100_direct(benchmark::State& state) {
    sequential(state, "");
}
void BM_https_100_squid(benchmark::State& state) {
    sequential(state, "http://127.0.0.1:" + std::to_string(servers().squidPort));
}
void BM_https_100_dante(benchmark::State& state) {
    sequential(state, "socks5://127.0.0.1:" + std::to_string(servers().dantePort));
}

// Peak resident size in KiB, as Linux reports it. It is a high-water mark that never falls during
// the process's life.
long maxrss_kb(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

void BM_download_50mb(benchmark::State& state) {
    const velmora::comms::url_t url(servers().url("/big"), std::string());
    proxy("");
    // As the peak never falls, the counter shows only how far the downloads push it above
    // everything run earlier: 40,000 KiB before and 91,200 after give 50.
    const long before = maxrss_kb(RUSAGE_SELF);
    for (auto _ : state) {
        velmora::comms::http::request_t request(url, velmora::comms::http::get);
        request.timeout(std::chrono::minutes(5));
        const auto response = request.send();
        // Comparing the length catches both an error page and a body cut short.
        if (response.bodyLength() != big) state.SkipWithError(response.reasonphrase().c_str());
    }
    state.counters["peak_rss_growth_mb"] = static_cast<double>(maxrss_kb(RUSAGE_SELF) - before) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(big) * state.iterations());
}

// curl's own peak, measured by a python parent that starts nothing else.
void BM_download_50mb_curl(benchmark::State& state) {
    // RUSAGE_CHILDREN gives the largest child waited for, so each iteration starts a fresh python
    // whose only child is curl. It prints -1 if curl fails, and --fail makes an HTTP error count
    // as failure. The measured time includes starting the shell and python.
    const std::string command =
        "/usr/bin/python3 -c 'import resource, subprocess, sys; "
        "r = subprocess.run(sys.argv[1:]).returncode; "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss if r == 0 else -1)' "
        "curl --silent --show-error --fail --http1.0 --cacert '" + servers().ca.ca_cert.string() +
        "' -o /dev/null '" + servers().url("/big") + "'";
    long peak = 0;
    for (auto _ : state) {
        FILE* out = ::popen(command.c_str(), "r");
        long kb = -1;
        // Covers a failed popen and output that is not a number, so both end up as the same -1
        // that python prints for a failed curl.
        if (!out || std::fscanf(out, "%ld", &kb) != 1) kb = -1;
        if (out) ::pclose(out);
        if (kb < 0) state.SkipWithError("curl failed");
        // Keeps the highest of the runs; a failed run's -1 cannot lower it.
        peak = std::max(peak, kb);
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peak) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(big) * state.iterations());
}

}  // namespace

// Real time, because the work is mostly waiting for sockets and other processes, which CPU time
// would leave out; the rate counters divide by it too. The fixed iteration count stops the library
// from choosing its own.
BENCHMARK(BM_https_100_direct)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_https_100_squid)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_https_100_dante)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_download_50mb)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_download_50mb_curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
