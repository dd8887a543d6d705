// 200 sequential HTTPS requests to a loopback nginx, each on a new
// connection as the service client makes them, side by side with curl doing
// the same (HTTP/1.0, no TLS session reuse); and what building a TLS context
// with the shipped CA bundle costs, the share it would take of each request
// if every session built its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "session_state.h"
#include "testca.h"
#include "testservers.h"
#include "velmora/comms/session.h"

namespace {

constexpr int requests = 200;

struct server_t {
    server_t()
        : ca(testsupport::test_ca()),
          nginx(ca.cert("localhost"), ca.key("localhost"), dir.path(),
                "    location / { return 200 \"hello\\n\"; }\n") {}
    testsupport::temp_dir_t dir;
    const testsupport::test_ca_t& ca;
    testsupport::nginx_server_t nginx;
};

server_t& server() {
    static server_t s;
    return s;
}

std::size_t get_once(unsigned short port) {
    velmora::comms::io_t io;
    velmora::comms::session_t session(io);
    session._connect("localhost", port);
    session.ssl_start({});
    session.send("GET /bench HTTP/1.0");
    session.send("Host: localhost");
    session.send("");
    std::size_t length = velmora::comms::session_t::to_eof;
    while (auto line = session.receive()) {
        if (line->empty()) break;
        if (line->rfind("Content-Length: ", 0) == 0) length = std::stoul(line->substr(16));
    }
    auto body = session.receiveBinary(length);
    session.body_complete(true);
    session.disconnect();
    return body->size();
}

void BM_https_200_sessions(benchmark::State& state) {
    const unsigned short port = server().nginx.port();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int i = 0; i < requests; ++i) bytes += get_once(port);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["per_request_us"] =
        benchmark::Counter(static_cast<double>(requests) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_https_200_curl(benchmark::State& state) {
    const std::string command = "curl --silent --show-error --fail --http1.0 --no-sessionid --cacert '" +
                                server().ca.ca_cert.string() +
                                "' 'https://localhost:" + std::to_string(server().nginx.port()) +
                                "/bench[1-" + std::to_string(requests) + "]' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.counters["per_request_us"] =
        benchmark::Counter(static_cast<double>(requests) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One context as a session would build it: the shipped bundle parsed, the
// options and ciphers set.
void BM_tls_context_per_session(benchmark::State& state) {
    const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
    for (auto _ : state) {
        bool loaded = false;
        auto context = velmora::comms::detail::make_context(bundle, loaded);
        if (!loaded) state.SkipWithError("the CA bundle did not load");
        benchmark::DoNotOptimize(context);
    }
}

}  // namespace

BENCHMARK(BM_https_200_sessions)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_https_200_curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_tls_context_per_session)->Unit(benchmark::kMillisecond);
