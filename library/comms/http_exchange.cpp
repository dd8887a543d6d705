// The HTTP exchange on the wire: one chain of steps on the connector's I/O
// service serves both forms. The synchronous form runs the chain on the
// calling thread (or waits for the threads running a background service).
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include <boost/asio/error.hpp>

#include "operation.h"
#include "velmora/comms/http.h"
#include "velmora/comms/log.h"
#include "velmora/comms/session.h"
#include "velmora/number.h"
#include "velmora/textutil.h"

namespace velmora::comms::http {

using clock_type = std::chrono::steady_clock;

// The state of one exchange. The pending completion handlers hold it by shared_ptr, so it lives as
// long as a step is outstanding. The request in it is a copy: a session opened by the chain
// reaches the caller's request only where the synchronous send() copies it back.
struct background_data_t {
    background_data_t(const request_t& request, std::shared_ptr<cookiejar_t> jar, request_t::callback_t callback)
        : mRequest(request), mCookieJar(std::move(jar)), mCallback(std::move(callback)) {}

    request_t mRequest;
    response_t mResponse;
    std::shared_ptr<cookiejar_t> mCookieJar;
    request_t::callback_t mCallback;
    std::vector<std::string> mHeader;
    std::size_t mPosition = 0;
    // Unset before each read of a line, so that a line from the previous read can't be taken for a
    // new one; the receiving steps treat an unset value as a missing line.
    boost::optional<std::string> mLine;
    bool mNoBody = false;
    // -1 means that no length is known and the body runs to the end of the stream; 0 means that
    // there is no body to read.
    int mContentLength = -1;
    bool mDisconnect = false;
    // Set once closing has begun. From then on an error leads to step::done and not to
    // background_err, so a close that fails doesn't replace a response already complete.
    bool mDisconnecting = false;
    // Set before the callback runs, so that another arrival at step::done returns without
    // delivering the response again.
    bool mCalledBack = false;
    // The synchronous form: its texts and its TLS start on a reused connection.
    bool mSync = false;
    // One fixed point for the whole exchange, set in send(). Waits are cut to what is left of it,
    // so that many short reads can't add up to more than the request's timeout.
    clock_type::time_point mDeadline;
    response_t::body_t mBody;
    std::size_t mAsked = 0;  // bytes the body read asked for
    // A body that goes to the request's sink: the bytes handed over so far
    // and the piece being read.
    bool mStreaming = false;
    std::size_t mStreamed = 0;
    std::string mPiece;
};

namespace {

const char* stepName(request_t::step::type_t s) {
    switch (s) {
        case request_t::step::init: return "step::init";
        case request_t::step::begin: return "step::begin";
        case request_t::step::connect: return "step::connect";
        case request_t::step::connect_ssl: return "step::connect_ssl";
        case request_t::step::preparehdr: return "step::preparehdr";
        case request_t::step::sendhdr: return "step::sendhdr";
        case request_t::step::sendbody: return "step::sendbody";
        case request_t::step::receivehdr: return "step::receivehdr";
        case request_t::step::receivefirstline: return "step::receivefirstline";
        case request_t::step::receivenextlines: return "step::receivenextlines";
        case request_t::step::receivebody: return "step::receivebody";
        case request_t::step::receivebodyerrorcheck: return "step::receivebodyerrorcheck";
        case request_t::step::disconnect: return "step::disconnect";
        case request_t::step::done: return "step::done";
    }
    // Reached only by a value that is no enumerator. The switch has no default, which lets a
    // compiler warn when a new step is given no name.
    return "step::???";
}

// What is left of the exchange's limit, for the next wait; throws once it
// has passed.
std::chrono::milliseconds remaining(const background_data_t& data) {
    // The cast drops fractions, so with 0.9 ms left the count is 0 and the exchange already counts
    // as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(data.mDeadline - clock_type::now());
    if (left.count() <= 0)
        throw std::runtime_error("exchange timed out after " + velmora::str(data.mRequest.timeout().count()) +
                                 " ms");
    return left;
}

// Cuts each limit to the time left: with 4 s left, a read limit of 30 s becomes 4 s, while one of
// 2 s stays as it is.
session_t::timeouts_t narrowed(session_t::timeouts_t limits, std::chrono::milliseconds left) {
    limits.connect = std::min(limits.connect, left);
    limits.handshake = std::min(limits.handshake, left);
    limits.read = std::min(limits.read, left);
    limits.write = std::min(limits.write, left);
    return limits;
}

// The session's waits: the connector's limits (the session's defaults when
// it has none), none longer than what is left of the exchange's.
void narrow(background_data_t& data, session_t& session) {
    const connector_t& connector = data.mRequest.connector();
    // Starts from the connector's limits each time and not from the session's present ones, which
    // an earlier call has already cut down. The time left shrinks, so this has to run again before
    // each wait.
    session.timeouts(narrowed(connector.timeouts().value_or(session_t::timeouts_t()), remaining(data)));
}

// The largest piece of a body read for a sink at once.
constexpr std::size_t cStreamPiece = 64 * 1024;

// Reads the body for the sink one piece at a time, each read started from
// the last one's completion, until the length is reached or the stream
// ends; then the body check decides, as for a body held whole.
void streamBody(const std::shared_ptr<background_data_t>& data, const request_t::tracer_t& at) {
    using step = request_t::step;
    // Later rounds start from a completion handler, outside the guard in background_call, so a
    // timeout thrown by narrow() has to be caught here.
    try {
        // Without a length, want is session_t::to_eof, and the end of the stream is expected to
        // stop the loop, not the count.
        const std::size_t want = data->mContentLength < 0 ? session_t::to_eof
                                                          : static_cast<std::size_t>(data->mContentLength);
        if (data->mStreamed >= want) return request_t::background_call(data, step::receivebodyerrorcheck, at, {});
        const session_ptr session = data->mRequest.session();
        narrow(*data, *session);
        // Asks for at most 64 KiB and never for more than is missing, since a connection kept open
        // would leave the read waiting for bytes beyond the body. A length of 150000 gives
        // requests of 65536, 65536 and 18928 bytes if each is filled.
        session->receiveSome(
            [data, at](boost::system::error_code error) {
                // An empty piece ends the loop even without an error, as it brings the count no
                // further. The body check then compares what arrived with the length.
                if (error || data->mPiece.empty())
                    return request_t::background_call(data, step::receivebodyerrorcheck, at, error);
                try {
                    const std::size_t size = data->mPiece.size();
                    const std::optional<std::size_t> limit = data->mRequest.bodyLimit(true);
                    // Tested before the write, so the sink never gets bytes beyond the limit: with
                    // a limit of 100000 and 65536 handed over, a piece of 40000 would make 105536
                    // and is refused whole.
                    if (limit && data->mStreamed + size > *limit)
                        return request_t::background_err(
                            data, at, "reply body longer than the " + velmora::str(*limit) + " bytes allowed");
                    data->mStreamed += size;
                    data->mRequest.bodySink()->write(data->mPiece.data(), size);
                } catch (const std::exception& e) {
                    return request_t::background_err(data, at, e.what());
                }
                streamBody(data, at);
            },
            data->mPiece, std::min(want - data->mStreamed, cStreamPiece));
    } catch (const std::exception& e) {
        request_t::background_err(data, at, e.what());
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, request_t::step::type_t s) {
    return out << stepName(s);
}

std::ostream& operator<<(std::ostream& out, const request_t::tracer_t& trace) {
    out << trace.mStep;
    if (trace.mRepeat) out << "#" << trace.mRepeat;
    return out;
}

request_t::tracer_t request_t::tracer_t::next(step::type_t s) const {
    tracer_t out(s);
    // Counts how often a step follows itself, which tells the passes of the line loops apart in
    // the log: the third sendhdr in a row prints as step::sendhdr#2. A change of step starts again
    // at 0, which isn't printed.
    out.mRepeat = s == mStep ? mRepeat + 1 : 0;
    return out;
}

void request_t::send(callback_t callback, bool disconnect) const {
    send(std::move(callback), std::make_shared<cookiejar_t>(), disconnect);
}

// The request is copied, so the caller's object may go away while the exchange runs. A jar passed
// in is shared, and cookies from the reply appear in it; a null jar is replaced by an empty one
// because the steps dereference it unchecked.
void request_t::send(callback_t callback, const std::shared_ptr<cookiejar_t>& cookies, bool disconnect) const {
    auto data = std::make_shared<background_data_t>(*this, cookies ? cookies : std::make_shared<cookiejar_t>(),
                                                    std::move(callback));
    data->mDisconnect = disconnect;
    data->mDeadline = clock_type::now() + mTimeout;
    io_t io = mConnector.io();
    // Decides who runs the chain. If this thread may run the service, run() below carries the
    // exchange through before send() returns; otherwise the steps are left to the threads already
    // running it.
    const bool here = detail::can_run_here(io);
    // An Asio service that has run out of work stays stopped, and run() would return at once
    // without this reset.
    if (here) io.reset();
    io.dispatch([data] { background_call(data, step::begin, tracer_t(step::init), {}); });
    if (here) io.run();
}

response_t request_t::send() {
    // The jar lasts for this call only, so cookies set by the reply are dropped on return.
    cookiejar_t jar;
    return send(jar);
}

// Runs the exchange and waits for its result. The chain works on copies of the request and the
// jar; response, session and cookies come back through result_t and are taken over only once done
// is set. If the wait gives up, the caller's jar and session pointer stay as they were.
response_t request_t::send(cookiejar_t& cookies) {
    log().debug << "request_t Sending..." << std::endl;
    // What the waiting caller reads; guarded by `mutex`.
    struct result_t {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        response_t response;
        session_ptr session;
        cookiejar_t jar;
    };
    // Shared with the callback, so that one arriving after the wait has given up still has a valid
    // place to write to.
    auto result = std::make_shared<result_t>();
    auto jar = std::make_shared<cookiejar_t>(cookies);
    auto data = std::make_shared<background_data_t>(*this, jar, nullptr);
    // data owns the callback, so a shared_ptr captured in it would tie the two into a cycle; the
    // weak one lets the exchange go when its last step does.
    std::weak_ptr<background_data_t> weak = data;
    data->mCallback = [result, weak, jar](response_t response) {
        std::lock_guard<std::mutex> lock(result->mutex);
        // Taken from the chain's copy of the request, since connecting may have put a new session
        // there.
        if (auto alive = weak.lock()) result->session = alive->mRequest.mSession;
        result->response = std::move(response);
        result->jar = *jar;
        result->done = true;
        result->condition.notify_all();
    };
    data->mSync = true;
    data->mDeadline = clock_type::now() + mTimeout;

    io_t io = mConnector.io();
    if (detail::can_run_here(io)) {
        io.reset();
        io.dispatch([data] { background_call(data, step::begin, tracer_t(step::init), {}); });
        // Gives up this function's reference, so that from here on only the queued steps keep the
        // exchange alive.
        data.reset();
        io.run();
    } else {
        io.dispatch([data] { background_call(data, step::begin, tracer_t(step::init), {}); });
        data.reset();
    }

    // The predicate in the wait covers a callback that has already run, as it normally has after
    // run() above, and also spurious wake-ups. Without it a notification sent before the wait
    // would be missed.
    std::unique_lock<std::mutex> lock(result->mutex);
    // The chain ends by its own deadline; the margin covers closing.
    if (!result->condition.wait_for(lock, mTimeout + std::chrono::seconds(30), [&] { return result->done; })) {
        response_t failed;
        failed._fail("exchange timed out after " + velmora::str(mTimeout.count()) + " ms");
        log().debug << "exception in http: " << failed.reasonphrase() << std::endl;
        return failed;
    }
    mSession = result->session;
    cookies = result->jar;
    const auto connection = result->response.findHeader("Connection");
    // The request goes out as HTTP/1.0, where a connection closes unless the reply says otherwise,
    // so a missing Connection header counts as close. A status code of 0 rules out reuse as well.
    mReusable = result->response.statuscode() != 0 && connection && velmora::iequals(*connection, "keep-alive");
    return result->response;
}

// Stores the session before looking at the error, so that the steps after it find whatever the
// connector handed over. A failure in the synchronous form gets its own prefix here; the
// asynchronous form passes the error on to background_call.
void request_t::background_connect(std::shared_ptr<background_data_t> data, step::type_t s, tracer_t trace,
                                   boost::system::error_code error, session_ptr session) {
    data->mRequest.mSession = std::move(session);
    if (error && data->mSync) return background_err(data, trace, "connection error: " + error.message());
    background_call(std::move(data), s, trace, error);
}

// The single way into failure: it marks the response as failed and goes to step::done with a
// disconnect requested, because an exchange broken off midway may leave unread bytes that the next
// reply on that connection would be confused with.
void request_t::background_err(const std::shared_ptr<background_data_t>& data, const tracer_t& trace,
                               const std::string& message) {
    log().debug << "background_err at step " << trace << ": " << message << std::endl;
    if (data->mSync) log().debug << "exception in http: " << message << std::endl;
    data->mResponse._fail(message);
    data->mDisconnect = true;
    background_call(data, step::done, trace, {});
}

void request_t::background_call(std::shared_ptr<background_data_t> data, step::type_t s, tracer_t trace,
                                boost::system::error_code error) {
    if (error) {
        // While closing, background_err would overwrite the finished response and ask for yet
        // another disconnect.
        if (data->mDisconnecting) return background_call(data, step::done, trace, {});
        // The synchronous form reports a connection's failure as its own
        // calls would have thrown it: kind, message and detail.
        std::string text;
        if (data->mSync && data->mRequest.mSession) text = data->mRequest.mSession->failure(error);
        return background_err(data, trace, text.empty() ? error.message() : text);
    }
    // Relies on the order of the enumerators, with begin as the first step that can run and done
    // as the last. step::init only marks where a trace starts and is refused here.
    if (s < step::begin || s > step::done)
        return background_err(data, trace, "request_t::background_call is missing a step");
    if (s == step::done) {
        log().debug << "step::done from " << trace << std::endl;
        const session_ptr& session = data->mRequest.mSession;
        // With a close requested, step::done is passed twice: the first time it sends the chain to
        // step::disconnect, which clears mDisconnect and comes back, and the second time it goes
        // on to the callback.
        if (session && session->is_connected() && data->mDisconnect)
            return background_call(data, step::disconnect, trace.next(step::done), {});
        if (data->mCalledBack) return;
        data->mCalledBack = true;
        // Moved out so that what the callback captured is released when this call ends, even if a
        // handler still holds data.
        request_t::callback_t callback = std::move(data->mCallback);
        data->mCallback = nullptr;
        // Outside the step guard: a callback that throws must not have its
        // response delivered a second time.
        try {
            if (callback) callback(data->mResponse);
        } catch (const std::exception& e) {
            log().error << "HTTP completion callback threw: " << e.what() << std::endl;
        }
        return;
    }
    try {
        _step(data, s, trace);
    } catch (const std::exception& e) {
        // Once the response is delivered, an exception has nobody left to go to; during the close
        // it just ends the exchange. Otherwise it becomes a failed response.
        if (data->mCalledBack) return;
        if (data->mDisconnecting) return background_call(data, step::done, trace, {});
        background_err(data, trace, e.what());
    }
}

// Runs one step, which either starts an asynchronous operation whose handler names the next step,
// or calls the next step directly. The usual order is connect, connect_ssl where needed,
// preparehdr, sendhdr and sendbody line by line, receivehdr, receivefirstline, receivenextlines
// line by line, receivebody, receivebodyerrorcheck and done.
void request_t::_step(const std::shared_ptr<background_data_t>& data, step::type_t s, const tracer_t& trace) {
    request_t& request = data->mRequest;
    response_t& response = data->mResponse;
    // Builds the completion handler for a step. It holds data by value, which keeps the exchange
    // alive until the operation completes.
    auto resume = [data](step::type_t next, tracer_t at) {
        return [data, next, at](boost::system::error_code error) { background_call(data, next, at, error); };
    };

    switch (s) {
        case step::begin:
        case step::connect: {
            log().debug << "step::connect from " << trace << std::endl;
            const tracer_t at = trace.next(step::connect);
            // The synchronous form drops a session not marked reusable, even one still open, and
            // so connects anew.
            if (data->mSync && !request.mReusable) request.mSession.reset();
            const session_ptr& session = request.mSession;
            // A session whose stream has ended is replaced even if it still counts as connected,
            // as no reply could be read from it.
            if (!session || !session->is_connected() || session->eof()) {
                const unsigned short fallback = request.mSecure ? cSecurePort : cStandardPort;
                const unsigned short port = request.mUrl.writtenPort().value_or(fallback);
                log().debug << "  not connected, secure = " << (request.mSecure ? 1 : 0) << std::endl;
                log().debug << "  host: " << request.mUrl.host(false) << std::endl;
                log().debug << "  port: " << port << std::endl;
                // CONNECT goes to the proxy in plain text even for a secure URL; TLS belongs
                // inside the tunnel that it asks for.
                const step::type_t next =
                    request.mSecure && request.mMethod != connect ? step::connect_ssl : step::preparehdr;
                // Works on a copy because narrow() reads the limits in the request's connector
                // again at later steps, and they must not already be cut there.
                connector_t connector = request.mConnector;
                session_t::timeouts_t limits = connector.timeouts().value_or(session_t::timeouts_t());
                connector.timeouts(narrowed(limits, remaining(*data)));
                // An earlier deadline on the connector stays in force; a missing or later one
                // gives way to the exchange's own.
                if (!connector.deadline() || *connector.deadline() > data->mDeadline)
                    connector.deadline(data->mDeadline);
                connector(request.mUrl, fallback,
                          [data, next, at](session_ptr connected, boost::system::error_code error) {
                              background_connect(data, next, at, error, std::move(connected));
                          });
                return;
            }
            // A plain connection kept for a secure request, such as a tunnel opened by an earlier
            // CONNECT, gets its TLS here before anything is sent.
            if (data->mSync && request.mSecure && request.mMethod != connect && !session->is_ssl()) {
                log().debug << "  already connected, starting TLS" << std::endl;
                return background_call(data, step::connect_ssl, at, {});
            }
            log().debug << "  already connected, calling step::preparehdr" << std::endl;
            return background_call(data, step::preparehdr, at, {});
        }

        case step::connect_ssl: {
            log().debug << "step::connect_ssl from " << trace << std::endl;
            narrow(*data, *request.mSession);
            request.mSession->ssl_start(ssl::override_t(), resume(step::preparehdr, trace.next(step::connect_ssl)));
            return;
        }

        case step::preparehdr:
            log().debug << "step::preparehdr from " << trace << std::endl;
            request.prepareHeader(data->mHeader, *data->mCookieJar);
            data->mPosition = 0;
            return background_call(data, step::sendhdr, trace.next(step::preparehdr), {});

        case step::sendhdr: {
            log().debug << "step::sendhdr from " << trace << std::endl;
            const tracer_t at = trace.next(step::sendhdr);
            if (data->mPosition >= data->mHeader.size()) {
                data->mHeader.clear();
                // sendbody counts the body lines with the same field, so it has to start from 0
                // again.
                data->mPosition = 0;
                return background_call(data, step::sendbody, at, {});
            }
            narrow(*data, *request.mSession);
            const std::string line = data->mHeader[data->mPosition++];
            request.mSession->send(line, resume(step::sendhdr, at));
            return;
        }

        case step::sendbody: {
            log().debug << "step::sendbody from " << trace << std::endl;
            const tracer_t at = trace.next(step::sendbody);
            if (data->mPosition >= request.mBodyLines.size()) {
                if (data->mSync) log().debug << "" << std::endl;
                return background_call(data, step::receivehdr, at, {});
            }
            narrow(*data, *request.mSession);
            const std::string line = request.mBodyLines[data->mPosition++];
            request.mSession->send(line, resume(step::sendbody, at));
            return;
        }

        case step::receivehdr:
            log().debug << "step::receivehdr from " << trace << std::endl;
            narrow(*data, *request.mSession);
            // The read fills mLine after this function has returned, so its target must live in
            // data and not on the stack.
            request.mSession->receive(resume(step::receivefirstline, trace.next(step::receivehdr)), data->mLine);
            return;

        case step::receivefirstline: {
            log().debug << "step::receivefirstline from " << trace << std::endl;
            const tracer_t at = trace.next(step::receivefirstline);
            if (!data->mLine) return background_err(data, at, "error while waiting for first header line");
            data->mNoBody = response._parseFirstHeaderLine(*data->mLine, request.mMethod);
            data->mLine.reset();
            narrow(*data, *request.mSession);
            request.mSession->receive(resume(step::receivenextlines, at), data->mLine);
            return;
        }

        case step::receivenextlines: {
            log().debug << "step::receivenextlines from " << trace << std::endl;
            const tracer_t at = trace.next(step::receivenextlines);
            if (!data->mLine) return background_err(data, at, "error while waiting for header lines");
            if (data->mLine->empty()) {
                // Overrides a Content-Length the header may have given; receivebody would
                // otherwise wait for bytes that don't come. It has to happen here, after the last
                // header line has been processed.
                if (data->mNoBody) data->mContentLength = 0;
                return background_call(data, step::receivebody, at, {});
            }
            const std::string line = *data->mLine;
            data->mLine.reset();
            processReceiveHeaderLine(response.headerLines(), line, data->mContentLength, *data->mCookieJar,
                                     request.mUrl);
            narrow(*data, *request.mSession);
            request.mSession->receive(resume(step::receivenextlines, at), data->mLine);
            return;
        }

        case step::receivebody: {
            log().debug << "step::receivebody from " << trace << std::endl;
            const tracer_t at = trace.next(step::receivebody);
            // The sink sees the finished header and decides whether to take the body. If it
            // declines, the body is held in memory under the limit for that case. open() comes
            // before the length test, so it's called for an empty body too.
            if (request.mSink) data->mStreaming = request.mSink->open(response);
            if (data->mContentLength == 0) {
                response.body(response_t::body_t());
                request.mSession->body_complete(true);
                return background_call(data, step::done, at, {});
            }
            const std::optional<std::size_t> limit = request.bodyLimit(data->mStreaming);
            // Refuses a declared length over the limit before reading any of the body. The test
            // for > 0 must come before the cast, since -1 would turn into a huge std::size_t.
            if (limit && data->mContentLength > 0 && static_cast<std::size_t>(data->mContentLength) > *limit)
                throw std::runtime_error("reply body of " + velmora::str(data->mContentLength) +
                                         " bytes is longer than the " + velmora::str(*limit) + " allowed");
            if (data->mStreaming) return streamBody(data, at);
            std::size_t count = data->mContentLength < 0 ? session_t::to_eof
                                                         : static_cast<std::size_t>(data->mContentLength);
            // Without a length, a limit reads one byte beyond it to tell.
            if (count == session_t::to_eof && limit) count = *limit + 1;
            data->mAsked = count;
            narrow(*data, *request.mSession);
            session_ptr session = request.mSession;
            session->receiveBinary(
                [data, at, session](boost::system::error_code error) {
                    // The end of the stream before count bytes isn't yet a failure: without a
                    // length it's the expected end, and with one the body check compares the two.
                    if (error == boost::asio::error::eof && session->eof()) {
                        // Short: what did arrive is the body, judged next.
                        session->receiveBinary(
                            [data, at](boost::system::error_code rest) {
                                background_call(data, step::receivebodyerrorcheck, at, rest);
                            },
                            data->mBody, session_t::to_eof);
                        return;
                    }
                    background_call(data, step::receivebodyerrorcheck, at, error);
                },
                data->mBody, count);
            return;
        }

        case step::receivebodyerrorcheck: {
            log().debug << "step::receivebodyerrorcheck from " << trace << std::endl;
            const tracer_t at = trace.next(step::receivebodyerrorcheck);
            if (data->mStreaming) {
                const bool cleanEnd = request.mSession->eof();
                if (const auto fault = response_t::_checkBodyLength(data->mStreamed, cleanEnd, data->mContentLength))
                    return background_err(data, at, data->mSync ? "src/comms/http 308:" + *fault : *fault);
                // Only a body with a known length is reported complete; one read to the end of the
                // stream has used up its connection.
                if (data->mContentLength > 0) request.mSession->body_complete(true);
                return background_call(data, step::done, at, {});
            }
            response.body(data->mBody);
            const std::optional<std::size_t> limit = request.bodyLimit(false);
            // Catches the body without a declared length, which can't be judged until it has been
            // read.
            if (limit && response.bodyLength() > *limit)
                return background_err(data, at, "reply body longer than the " + velmora::str(*limit) +
                                                    " bytes allowed");
            const bool cleanEnd = request.mSession->eof();
            if (const auto fault = response._checkForBodyErrors(cleanEnd, data->mContentLength))
                return background_err(data, at, data->mSync ? "src/comms/http 308:" + *fault : *fault);
            if (data->mContentLength > 0) request.mSession->body_complete(true);
            return background_call(data, step::done, at, {});
        }

        case step::disconnect:
            log().debug << "step::disconnect from " << trace << std::endl;
            data->mDisconnecting = true;
            data->mDisconnect = false;
            {
                // The close, too, stays within the exchange's limit; once that
                // has passed (a stalled peer) it gets only a moment.
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(data->mDeadline - clock_type::now());
                // With 12 s left the close gets 5000 ms and with 3 s left 3000 ms; past the
                // deadline, where left is negative, it gets 200 ms. remaining() would throw in
                // that last case and skip the close.
                const auto limit = std::clamp(left, std::chrono::milliseconds(200), std::chrono::milliseconds(5000));
                request.mSession->timeouts(narrowed(session_t::timeouts_t(), limit));
            }
            request.mSession->disconnect(resume(step::done, trace.next(step::disconnect)));
            return;

        // step::done and values out of range are dealt with in background_call before it calls
        // this method.
        default:
            return;
    }
}

}  // namespace velmora::comms::http
