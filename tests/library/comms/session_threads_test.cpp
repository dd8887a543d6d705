// Sessions in the background: several at once on one service run by worker
// threads, and a session destroyed while its read is outstanding.
#include "velmora/comms/session.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <condition_variable>
#include <thread>

#include "commstest.h"

namespace {

using namespace velmora::comms;
using boost::system::error_code;

// A worker service: `threads` threads run it until destroyed.
class workers_t {
public:
    // `io` is declared before the guard, so its executor is available here. The guard keeps run()
    // from returning while nothing is queued yet. reset() comes before the first thread starts,
    // because a service must not be restarted while run() is active.
    explicit workers_t(int threads) : mGuard(io.ios().get_executor()) {
        io.reset();
        for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { io.run(); });
    }
    // Releasing the guard lets run() return once the outstanding work is done, and then the
    // threads are joined. After this no callback is running, so results can be read without a
    // lock. An operation that never ends would block the join.
    ~workers_t() {
        mGuard.reset();
        for (auto& t : mThreads) t.join();
    }
    io_t io{true};

private:
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> mGuard;
    std::vector<std::thread> mThreads;
};

// Counts finished jobs; waits with a bound.
class latch_t {
public:
    // Notifies while holding the lock, so a waiter cannot return and destroy the latch before the
    // notification has been made.
    void done() {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mDone;
        mChanged.notify_all();
    }
    // The condition is tested before sleeping and after each wake-up, so jobs finished earlier
    // count and spurious wake-ups do not. Returns false if the limit passes first.
    bool wait_for(int count, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return mDone >= count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Guarded by mMutex.
    int mDone = 0;
};

// One GET over its own session, every step started from the previous callback.
struct request_t {
    // Keeps a reference to the latch, which therefore has to outlive the request.
    request_t(io_t io, unsigned short port, latch_t& latch) : session(io), port(port), latch(latch) {}

    // One operation is outstanding at a time, so the members need no lock although callbacks may
    // run on different workers. The callbacks hold a bare `this`: the request must stay alive and
    // in place until finish() has run.
    void start() {
        session._connect("localhost", port, [this](error_code e) {
            if (fail(e, "connect")) return;
            session.ssl_start({}, [this](error_code e) {
                if (fail(e, "TLS start")) return;
                session.send("GET / HTTP/1.0", [this](error_code e) {
                    if (fail(e, "send")) return;
                    // The empty line ends the request header; without it the server would go on
                    // waiting.
                    session.send("", [this](error_code e) {
                        if (fail(e, "send")) return;
                        next_line();
                    });
                });
            });
        });
    }

    // Reads the header by calling itself from its own callback, reusing `line`. The first line,
    // such as "HTTP/1.1 200 OK", is kept as the status; the empty line ends the header and starts
    // the body read.
    void next_line() {
        session.receive(
            [this](error_code e) {
                if (fail(e, "receive")) return;
                // No error but no line either means that the stream ended. This must be tested
                // before `line` is dereferenced below.
                if (!line) return finish("stream ended in the header");
                if (status.empty()) status = *line;
                if (!line->empty()) return next_line();
                session.receiveBinary(
                    [this](error_code e) {
                        if (fail(e, "body")) return;
                        body = std::string(bytes->begin(), bytes->end());
                        // The last step: an empty outcome stands for success.
                        session.disconnect(
                            [this](error_code e) { finish(e ? "disconnect: " + e.message() : ""); });
                    },
                    bytes, session_t::to_eof);
            },
            line);
    }

    // Reports the failure itself, so a caller must return at once when this gives true. Going on
    // would lead to a second finish() and count the request twice.
    bool fail(const error_code& e, const std::string& step) {
        if (e) finish(step + ": " + e.message());
        return bool(e);
    }
    // The results are written before the latch is signalled, because the test may look at them as
    // soon as the count is reached. `calls` reveals a request that finishes more than once.
    void finish(const std::string& outcome) {
        failure = outcome;
        ++calls;
        latch.done();
    }

    session_t session;
    unsigned short port;
    latch_t& latch;
    // `line` and `bytes` are filled in by the session and read in the callbacks, so they are
    // members and not locals of the function that starts the read.
    boost::optional<std::string> line;
    boost::shared_ptr<std::vector<char>> bytes;
    std::string status, body, failure;
    int calls = 0;
};

TEST(ThreadsSession, EightSessionsAtOnceOnTheWorkerService) {
    testsupport::temp_dir_t dir;
    const auto& ca = testsupport::test_ca();
    testsupport::nginx_server_t nginx(ca.cert("localhost"), ca.key("localhost"), dir.path());
    latch_t latch;
    std::vector<std::unique_ptr<request_t>> requests;
    {
        // Declared after the latch and the requests and in an inner block: when the block is left,
        // even through a failed assertion, the threads are joined while the objects used by their
        // callbacks still exist.
        workers_t workers(4);
        for (int i = 0; i < 8; ++i)
            requests.push_back(std::make_unique<request_t>(workers.io, nginx.port(), latch));
        for (auto& r : requests) r->start();
        ASSERT_TRUE(latch.wait_for(8, std::chrono::seconds(60)));
    }
    // The workers have stopped: the results are read on the test thread.
    for (const auto& r : requests) {
        EXPECT_EQ(r->failure, "");
        EXPECT_EQ(r->calls, 1);
        EXPECT_EQ(r->status, "HTTP/1.1 200 OK");
        EXPECT_EQ(r->body, "sni=localhost\n");
    }
}

TEST(ThreadsSession, DestroyedWithAReadOutstanding) {
    auto peer = commstest::start_peer("", "hold");
    latch_t latch;
    std::vector<error_code> codes;
    {
        workers_t workers(2);
        auto session = std::make_unique<session_t>(workers.io);
        boost::optional<std::string> line;
        latch_t connected;
        session->_connect("127.0.0.1", peer->port(), [&](error_code) { connected.done(); });
        ASSERT_TRUE(connected.wait_for(1, std::chrono::seconds(20)));
        // The peer sends nothing and keeps the connection open, so this read can end only through
        // the destruction of the session.
        session->receive(
            [&](error_code e) {
                // The code is stored before the latch is signalled. The test thread reads it after
                // the workers have been joined.
                codes.push_back(e);
                latch.done();
            },
            line);
        session.reset();  // closes the socket on the service's threads, not here
        ASSERT_TRUE(latch.wait_for(1, std::chrono::seconds(20)));
    }
    ASSERT_EQ(codes.size(), 1u);
    // The pending callback still runs, exactly once, with the code for a cancelled operation; it
    // is not silently dropped.
    EXPECT_EQ(codes[0], boost::asio::error::operation_aborted);
}

}  // namespace
