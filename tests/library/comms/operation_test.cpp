// The operation machinery on a real I/O service: one operation serves both
// call forms, reports once, and owns itself until its last handle goes.
#include "operation.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/error.hpp>

#include "commstest.h"
#include "velmora/comms/session_error.h"

namespace {

using namespace velmora::comms;
using detail::callback_t;
using detail::comm_coroutine;

// Waits on a timer once; then succeeds or records the chosen failure.
class timer_op : public comm_coroutine {
public:
    enum outcome_t { succeed, transient, fatal, time_out };

    timer_op(io_t io, outcome_t outcome, callback_t callback, int* alive)
        : comm_coroutine(io, std::move(callback)),
          mOutcome(outcome),
          mTimer(io.ios()),
          mDeadline(io.ios()),
          mAlive(alive) {
        ++*mAlive;
    }
    ~timer_op() override { --*mAlive; }

    void operator()() override { step(boost::system::error_code()); }

    void step(const boost::system::error_code& error) {
        velmora::coroutine_ref ref(this);
        switch (ref) {
            case 0:
                ref = 1;
                ++steps_started;
                if (mOutcome == time_out) {
                    _arm(mDeadline, std::chrono::milliseconds(20), [this] { mTimer.cancel(); });
                    mTimer.expires_after(std::chrono::seconds(30));
                } else {
                    mTimer.expires_after(std::chrono::milliseconds(1));
                }
                mTimer.async_wait(wrapper<timer_op>(this));
                return;
            case 1:
                _disarm(mDeadline);
                if (_timed_out(error))
                    return transientError("waiting: timed out", boost::asio::error::timed_out);
                if (mOutcome == transient)
                    return transientError("waiting failed", boost::asio::error::connection_reset);
                if (mOutcome == fatal)
                    return fatalError("waiting failed badly", boost::asio::error::access_denied);
                // Ends by falling off the step: the reference terminates the operation.
                return;
        }
    }

    static inline int steps_started = 0;

private:
    outcome_t mOutcome;
    boost::asio::steady_timer mTimer;
    boost::asio::steady_timer mDeadline;
    int* mAlive;
};

TEST(IoService, NewServiceIsStopped) {
    io_t io;
    EXPECT_TRUE(io.stopped());
    EXPECT_FALSE(io.is_background());
    EXPECT_EQ(io.run(), 0u);
    io_t copy = io;
    EXPECT_TRUE(copy == io);
    EXPECT_EQ(&copy.ios(), &io.ios());
    EXPECT_TRUE(io_t(true).is_background());
}

TEST(Operation, SynchronousFormReportsOnceThenThrows) {
    struct row {
        timer_op::outcome_t outcome;
        const char* text;  // empty: success
        bool fatal;
        boost::system::error_code code;
    };
    const row rows[] = {
        {timer_op::succeed, "", false, {}},
        {timer_op::transient, "transient_session_error: waiting failed", false,
         boost::asio::error::connection_reset},
        {timer_op::fatal, "fatal_session_error: waiting failed badly", true,
         boost::asio::error::access_denied},
        {timer_op::time_out, "transient_session_error: waiting: timed out", false,
         boost::asio::error::timed_out},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        commstest::log_capture_t log;
        io_t io;
        int alive = 0;
        int calls = 0;
        boost::system::error_code reported;
        auto op = new timer_op(
            io, r.outcome, [&](boost::system::error_code e) { ++calls, reported = e; }, &alive);
        std::string thrown;
        bool fatal = false;
        try {
            detail::run(op, io.ios().get_executor());
        } catch (const fatal_session_error& e) {
            thrown = e.what(), fatal = true;
        } catch (const transient_session_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported, r.code);
        EXPECT_EQ(thrown, r.text);
        EXPECT_EQ(fatal, r.fatal);
        EXPECT_EQ(alive, 0) << "the finished operation is destroyed with its last handle";
        EXPECT_TRUE(io.stopped());
        if (r.code) {
            EXPECT_TRUE(log.contains(
                "err: " + std::string(r.text).substr(std::string(r.text).find(": ") + 2) + " (error code "));
        }
    }
}

TEST(Operation, StartedFromAHandlerRunsItsFirstStepAtOnce) {
    io_t io;
    int alive = 0;
    int calls = 0;
    bool first_step_before_return = false;
    boost::system::error_code reported = boost::asio::error::eof;
    io.dispatch([&] {
        const int before = timer_op::steps_started;
        detail::run(
            new timer_op(
                io, timer_op::succeed, [&](boost::system::error_code e) { ++calls, reported = e; }, &alive),
            io.ios().get_executor());
        first_step_before_return = timer_op::steps_started == before + 1;
        EXPECT_EQ(calls, 0) << "the rest runs later, as handlers";
    });
    io.reset();
    io.run();
    EXPECT_TRUE(first_step_before_return);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(reported);
    EXPECT_EQ(alive, 0);
}

TEST(Operation, BackgroundServiceNeverThrows) {
    io_t io(true);
    int alive = 0;
    int calls = 0;
    detail::run(new timer_op(
                    io, timer_op::fatal, [&](boost::system::error_code) { ++calls; }, &alive),
                io.ios().get_executor());
    EXPECT_EQ(calls, 0) << "queued: the call returned at once";
    io.reset();
    io.run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alive, 0);
}

TEST(Operation, ShortReadIsRecognised) {
    EXPECT_TRUE(detail::isSslShortRead(boost::asio::ssl::error::stream_truncated));
    const auto unexpected_eof =
        static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_EOF_WHILE_READING));
    EXPECT_TRUE(detail::isSslShortRead(
        boost::system::error_code(unexpected_eof, boost::asio::error::get_ssl_category())));
    EXPECT_FALSE(detail::isSslShortRead(boost::asio::error::eof));
    const auto other = static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_CERTIFICATE_VERIFY_FAILED));
    EXPECT_FALSE(
        detail::isSslShortRead(boost::system::error_code(other, boost::asio::error::get_ssl_category())));
}

}  // namespace
