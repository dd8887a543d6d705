// Sending and receiving on a session, the TLS close and disconnecting.
#include <algorithm>

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "operation.h"
#include "session_state.h"
#include "velmora/comms/log.h"
#include "velmora/comms/session.h"
#include "velmora/comms/session_error.h"
#include "velmora/logmask.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {
namespace detail {
namespace {

// Writes one block of bytes, over TLS or the plain socket, under a single write deadline. The
// operation owns the bytes because Asio only refers to them until the write completes.
class send_coroutine : public session_coroutine {
public:
    send_coroutine(std::shared_ptr<session_state_t> state, std::string bytes, callback_t callback)
        : session_coroutine(state, std::move(callback)), mBytes(std::move(bytes)), mSsl(state->mSsl) {}

    void operator()() override { step(boost::system::error_code(), 0); }

    void step(const boost::system::error_code& error, std::size_t) {
        velmora::coroutine_ref ref(this);
        switch (ref) {
            case 0:
                // Set before the write starts, so that its completion enters case 1.
                ref = 1;
                // The deadline covers the whole block, however many partial writes async_write
                // needs; progress does not extend it.
                _arm(mState->mTimeouts.write);
                if (mSsl)
                    boost::asio::async_write(*mState->mStream, boost::asio::buffer(mBytes),
                                             wrapper<send_coroutine>(this));
                else
                    boost::asio::async_write(mState->socket(), boost::asio::buffer(mBytes),
                                             wrapper<send_coroutine>(this));
                return;
            case 1:
                _disarm();
                // Tested before the general error, since a passed deadline arrives as
                // operation_aborted and is to be reported as timed_out.
                if (_timed_out(error)) return _timeout("read/write error during send: ");
                if (error) return transientError("read/write error during send: " + error.message(), error);
                return;
        }
    }

private:
    std::string mBytes;
    // Fixed when the operation is created; a later change of the session's mSsl does not affect
    // this write.
    bool mSsl;
};

// Fills the session's read buffer until the request is met, the stream ends or the deadline
// passes. It takes nothing out of the buffer: receive_text, receive_bin and receive_some do that
// afterwards, and bytes read beyond a line end wait there for the next call.
class receive_coroutine : public session_coroutine {
public:
    // `count`: none for a line; a byte count or to_eof; with `some`, the
    // most bytes a piece may take.
    receive_coroutine(std::shared_ptr<session_state_t> state, boost::optional<std::size_t> count,
                      callback_t callback, bool some = false)
        : session_coroutine(state, std::move(callback)), mSsl(state->mSsl), mCount(count), mSome(some) {}

    void operator()() override { step(boost::system::error_code(), 0); }

    void step(const boost::system::error_code& error, std::size_t) {
        velmora::coroutine_ref ref(this);
        switch (ref) {
            case 0:
                // After the end of the stream no read is started and no error is set, so callers
                // are served from what is left in the buffer.
                if (mState->mEof) return;
                ref = 1;
                // The same limit is kept twice: the timer cancels a wait that hangs, while
                // mDeadline stops a read that never has to wait.
                mDeadline = std::chrono::steady_clock::now() + mState->mTimeouts.read;
                _arm(mState->mTimeouts.read);
                if (mSsl)
                    _read(*mState->mStream);
                else
                    _read(mState->socket());
                return;
            case 1:
                _disarm();
                // Kept apart from the operation's recorded failure, because the cases below
                // translate it or, at the end of the stream, clear it.
                mReadError = error;
                if (!error && mExpired) {
                    // The peer kept sending: the read ended at its deadline.
                    mReadError = boost::asio::error::timed_out;
                    return _failed(mReadError);
                }
                // Success needs nothing more here; the bytes are already in the session's buffer.
                if (!error) return;
                if (_timed_out(error)) {
                    mReadError = boost::asio::error::timed_out;
                    return _failed(mReadError);
                }
                if (error == boost::asio::error::not_found) {
                    // The buffer reached its bound without a line end.
                    mReadError = boost::asio::error::message_size;
                    return transientError("read/write error during receive: line longer than " +
                                              velmora::str(session_t::max_line) + " bytes",
                                          mReadError);
                }
                // An orderly end is no failure. Whether enough bytes came is decided later, for a
                // counted read by receive_bin.
                if (error == boost::asio::error::eof) return _ended("Recevied EOF");
                if (error == boost::asio::error::shut_down) return _ended("Received shutdown");
                // A TLS stream cut off without close-notify counts as an end only when the body is
                // marked complete. Otherwise truncated data would pass for a whole answer, so it
                // falls through to _failed.
                if (isSslShortRead(error) && mState->mBodyComplete) return _ended("Received SSL short-read");
                return _failed(error);
        }
    }

    // Read by the synchronous calls once the service has run; clear after a normal read and after
    // the end of the stream.
    const boost::system::error_code& err() const { return mReadError; }

private:
    // The largest single read of a composed read.
    static constexpr std::size_t cChunk = 64 * 1024;

    // Whether the read's deadline has passed; checked between the pieces
    // of a composed read, since a peer that always has data ready keeps
    // the socket from ever having a wait to cancel.
    bool _expired() {
        // Stays true once set, so that step() can tell a read stopped by the deadline from one
        // that got all it asked for: both complete without an error.
        if (!mExpired && std::chrono::steady_clock::now() >= mDeadline) mExpired = true;
        return mExpired;
    }

    template <class Stream>
    void _read(Stream& stream) {
        std::string& buffer = mState->mBuffer;
        if (mSome) {
            // A whole piece per completion (fewer bytes only at the end of
            // the stream): one handler for several TLS records.
            boost::asio::async_read(stream, boost::asio::dynamic_buffer(buffer, buffer.size() + *mCount),
                                    boost::asio::transfer_at_least(*mCount), wrapper<receive_coroutine>(this));
        } else if (!mCount) {
            // Bytes already buffered are searched first, so a line that came along with an earlier
            // read completes without waiting for the peer. The bound applies to the whole buffer,
            // not just to new bytes.
            boost::asio::async_read_until(stream, boost::asio::dynamic_buffer(buffer, session_t::max_line),
                                          '\n', wrapper<receive_coroutine>(this));
        } else if (*mCount == session_t::to_eof) {
            // No size bound applies here: the buffer grows until the stream ends, the read fails
            // or the deadline passes.
            boost::asio::async_read(
                stream, boost::asio::dynamic_buffer(buffer),
                [this](const boost::system::error_code& e, std::size_t) -> std::size_t {
                    // Returning 0 ends the composed read; another value is the most the next piece
                    // may bring.
                    return e || _expired() ? 0 : 4096;
                },
                wrapper<receive_coroutine>(this));
        } else {
            // Only what is missing: the buffer never holds more than was asked for.
            const std::size_t missing = *mCount - std::min(*mCount, buffer.size());
            // Room for the whole block at once (within a bound a peer's
            // length cannot stretch), instead of copying it on every growth;
            // a count beyond the bound is a limit, not a length, and grows.
            constexpr std::size_t room = 64u << 20;
            // Reserving changes only the capacity. The size still counts the bytes received, which
            // the calculation of what is missing relies on.
            if (*mCount <= room && buffer.capacity() < *mCount) buffer.reserve(*mCount);
            // With a count of 100 and 30 bytes buffered, 70 are missing and the buffer is capped
            // at 100, so nothing belonging to the next message is taken from the stream.
            boost::asio::async_read(
                stream, boost::asio::dynamic_buffer(buffer, buffer.size() + missing),
                [this, missing](const boost::system::error_code& e, std::size_t done) -> std::size_t {
                    // Completeness is tested before the deadline, so a block whose last byte has
                    // arrived is not turned into a timeout.
                    if (e || done >= missing || _expired()) return 0;
                    // Pieces are limited so that the deadline is checked between them: for 100000
                    // missing bytes the first piece is at most 65536 and, if that was filled, the
                    // next at most 34464.
                    return std::min(missing - done, cChunk);
                },
                wrapper<receive_coroutine>(this));
        }
    }

    void _ended(const char* what) {
        log().debug << what << std::endl;
        // Lasts beyond this operation: later receives start no read, and ssl_end() skips the
        // close-notify exchange. A new connect resets it.
        mState->mEof = true;
        mReadError.clear();
    }

    void _failed(const boost::system::error_code& error) {
        // The category and number are added because the same message text can come from different
        // error sources.
        transientError("read/write error during receive: " + error.message() + "(" + error.category().name() +
                           " " + velmora::str(error.value()) + ")",
                       error);
    }

    bool mSsl;
    boost::optional<std::size_t> mCount;
    bool mSome;
    boost::system::error_code mReadError;
    std::chrono::steady_clock::time_point mDeadline;
    bool mExpired = false;
};

// Sends the TLS close-notify and waits for the peer's, limited by the write timeout. A peer that
// just drops the connection instead of answering shows up as eof or a short read, and both count
// as a finished close.
class ssl_shutdown_coroutine : public session_coroutine {
public:
    ssl_shutdown_coroutine(std::shared_ptr<session_state_t> state, callback_t callback)
        : session_coroutine(state, std::move(callback)) {}

    void operator()() override { step(boost::system::error_code()); }

    void step(const boost::system::error_code& error) {
        velmora::coroutine_ref ref(this);
        switch (ref) {
            case 0:
                ref = 1;
                _arm(mState->mTimeouts.write);
                mState->mStream->async_shutdown(wrapper<ssl_shutdown_coroutine>(this));
                return;
            case 1:
                _disarm();
                if (_timed_out(error)) return _timeout("SSL shutdown: ");
                // Data the caller left unread makes no difference to the close.
                if (error && error != boost::asio::error::eof && !isSslShortRead(error) &&
                    ERR_GET_REASON(static_cast<unsigned long>(error.value())) !=
                        SSL_R_APPLICATION_DATA_AFTER_CLOSE_NOTIFY)
                    return fatalError("fatal SSL error during shutdown: " + error.message(), error);
                return;
        }
    }
};

}  // namespace

}  // namespace detail

namespace detail {

// Takes the first line off the buffer, without its LF and without any CR. From "ab\r\ncd" it
// yields "ab", sets the count to 4 and leaves "cd". After an error, the line and the count keep
// their old values and only the callback hears of it.
void receive_text(session_state_t& state, const callback_t& callback, boost::optional<std::string>& line,
                  std::size_t* used, boost::system::error_code error) {
    if (!error) {
        std::size_t local = 0;
        std::size_t& counter = used ? *used : local;
        counter = 0;
        std::string& buffer = state.mBuffer;
        std::string collected;
        bool ended = false;
        std::size_t i = 0;
        for (; i < buffer.size(); ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                ended = true;
                // Steps past the LF, so that the erase below removes it and the count includes it.
                ++i;
                break;
            }
            if (c != '\r') collected += c;
        }
        // A line without its end is only taken once the stream has ended;
        // otherwise the read above would have found the LF.
        if (ended || (state.mEof && i > 0)) {
            // Also reached for an unfinished last line: "ab" at the end of the stream is handed
            // out with a count of 2.
            buffer.erase(0, i);
            counter = i;
            log().debug << "<< " << velmora::mask_credentials(collected) << std::endl;
            line = std::move(collected);
        } else {
            // None means that the stream has ended with nothing left, whereas an empty line is a
            // present but empty string.
            line = boost::none;
        }
    }
    // Comes last, when the buffer and results are settled, since the callback may start the next
    // receive on this session.
    if (callback) callback(error);
}

// Moves `count` bytes, or the whole buffer for to_eof, from the front of the buffer into a new
// vector. When the stream ended too early, a callback gets eof while a call without one throws;
// `bytes` is left as it was in both cases.
void receive_bin(session_state_t& state, const callback_t& callback,
                 boost::shared_ptr<std::vector<char>>& bytes, std::size_t count,
                 boost::system::error_code error) {
    std::string& buffer = state.mBuffer;
    if (!error && count != session_t::to_eof && buffer.size() < count) {
        // The stream ended first: what arrived stays in the buffer.
        log().warning << "WARNING: receiveBinary expected " << count << ", got " << buffer.size() << "!"
                      << std::endl;
        const std::string text = "read/write error during receive: receiveBinary expected " +
                                 velmora::str(count) + ", got " + velmora::str(buffer.size());
        if (!callback) throw transient_session_error(text, "transient_session_error: ");
        // Setting the error also skips the block below, so that the short data is not taken out of
        // the buffer.
        error = boost::asio::error::eof;
    }
    if (!error) {
        const std::size_t size = count == session_t::to_eof ? buffer.size() : count;
        bytes = boost::make_shared<std::vector<char>>(buffer.begin(),
                                                      buffer.begin() + static_cast<std::ptrdiff_t>(size));
        buffer.erase(0, size);
        if (size && log().enabled(loglevel::debug)) {
            // Decides only how the data is logged. A tab is below 32 and not exempt, so text
            // containing one is shown as binary.
            const bool binary = std::any_of(bytes->begin(), bytes->end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return (b < 32 && b != '\r' && b != '\n') || b > 126;
            });
            if (binary) {
                std::string shown;
                // Shows at most 20 bytes: a block of 25 is logged as its first 20 followed by
                // "...".
                for (std::size_t i = 0; i < std::min<std::size_t>(size, 20); ++i) {
                    if (i) shown += ' ';
                    shown += velmora::hexstr(static_cast<unsigned char>((*bytes)[i]), 2, false);
                }
                log().debug << "<< (binary/" << size << ": " << shown << (size > 20 ? "..." : "") << ")"
                            << std::endl;
            } else {
                std::size_t start = 0;
                const std::string text(bytes->begin(), bytes->end());
                // Logs line by line, masking each. For "a\nb" the first pass ends at 1 and
                // continues from 2; the second finds no LF, ends at 3 and sets start to 4, which
                // stops the loop.
                while (start < text.size()) {
                    std::size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    log().debug << "<< " << velmora::mask_credentials(text.substr(start, end - start))
                                << std::endl;
                    start = end + 1;
                }
            }
        }
    }
    if (callback) callback(error);
}

// Hands out the front of the read buffer, at most `most` bytes; none after
// the end of the stream.
void receive_some(session_state_t& state, const callback_t& callback, std::string& bytes, std::size_t most,
                  boost::system::error_code error) {
    // Emptied even on failure. An empty string without an error tells the caller that the stream
    // has ended.
    bytes.clear();
    if (!error) {
        std::string& buffer = state.mBuffer;
        if (buffer.size() <= most) {
            // The buffer keeps the old piece's room for the next read.
            bytes.swap(buffer);
        } else {
            // With 10 bytes buffered and a limit of 4, the first 4 are handed out and 6 stay for
            // the next call.
            bytes.assign(buffer, 0, most);
            buffer.erase(0, most);
        }
        if (!bytes.empty() && log().enabled(loglevel::debug))
            log().debug << "<< (binary/" << bytes.size() << ")" << std::endl;
    }
    if (callback) callback(error);
}

void ssl_end_callback(session_state_t& state, const callback_t& callback, boost::system::error_code error) {
    // Cleared whatever the outcome: sends and receives created from now on use the plain socket.
    // It precedes the callback, which may start one.
    state.mSsl = false;
    if (callback) callback(error);
}

// Ends TLS but leaves the socket open. The exchange is skipped when TLS is off, the socket is
// closed, the handshake was never finished or the peer has ended the stream; each of these counts
// as success.
void ssl_end(const std::shared_ptr<session_state_t>& state, const callback_t& callback) {
    if (!state->mStream) {
        if (callback) callback({});
        return;
    }
    // Nothing to exchange once the peer has ended the stream.
    if (!state->mSsl || !state->socket().is_open() || !state->mHandshakeDone || state->mEof)
        return ssl_end_callback(*state, callback, {});
    if (callback) {
        // The handler holds the state, so the exchange can finish after the session object is
        // gone.
        run(new ssl_shutdown_coroutine(state,
                                       [state, callback](boost::system::error_code error) {
                                           ssl_end_callback(*state, callback, error);
                                       }),
            state->mStrand);
    } else {
        run(new ssl_shutdown_coroutine(state, {}), state->mStrand);
        // Not reached when run() throws the failure of the exchange.
        ssl_end_callback(*state, {}, {});
    }
}

// Shuts down and closes the socket without any TLS exchange. A failure goes either to the callback
// or, without one, to the log and an exception. Unread bytes stay in the read buffer.
void close(session_state_t& state, const callback_t& callback) {
    state.mSsl = false;
    state.mHandshakeDone = false;
    boost::asio::ip::tcp::socket& socket = state.socket();
    if (socket.is_open()) {
        boost::system::error_code error;
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
        // A peer that has already gone makes shutdown report not_connected, which is no obstacle
        // to closing.
        if (error && error != boost::asio::error::not_connected) {
            if (callback) return callback(error);
            log().error << "socket shutdown error: " << error.message() << " (" << error.category().name()
                        << ", " << error.value() << ")" << std::endl;
            throw transient_session_error("socket shutdown error: " + error.message(),
                                          "transient_session_error: ");
        }
        socket.close(error);
        if (error) {
            if (callback) return callback(error);
            log().error << "socket close error: " << error.message() << std::endl;
            throw transient_session_error("socket close error: " + error.message(),
                                          "transient_session_error: ");
        }
    }
    if (callback) callback({});
}

}  // namespace detail

using detail::receive_coroutine;
using detail::send_coroutine;

void session_t::send(const std::string& line, callback_t callback) {
    log().debug << ">> " << velmora::mask_credentials(line) << std::endl;
    // The line end is added here, so callers pass the line without it. The operation gets its own
    // string and `line` need not outlive this call.
    detail::run(new send_coroutine(mState, line + "\r\n", std::move(callback)), mState->mStrand);
}

void session_t::sendBinary(const void* data, std::size_t length, callback_t callback) {
    if (length && log().enabled(loglevel::debug)) log().debug << ">> (binary/" << length << ")" << std::endl;
    // Copied, since the write may still be running after this returns and the caller may reuse its
    // memory.
    std::string bytes(static_cast<const char*>(data), length);
    detail::run(new send_coroutine(mState, std::move(bytes), std::move(callback)), mState->mStrand);
}

void session_t::receive(callback_t callback, boost::optional<std::string>& line, std::size_t* used) {
    auto state = mState;
    // Only the addresses of `line` and `used` are kept: both must stay valid until the callback
    // has run.
    boost::optional<std::string>* target = &line;
    detail::run(new receive_coroutine(mState, boost::none,
                                      [state, callback, target, used](boost::system::error_code error) {
                                          detail::receive_text(*state, callback, *target, used, error);
                                      }),
                mState->mStrand);
}

// Takes the steps of run() one by one, because the handle is needed afterwards to read err(). When
// the service runs on this thread, a failed read is thrown by runWrapper() and the buffer is not
// touched.
boost::optional<std::string> session_t::receive(std::size_t* used) {
    boost::optional<std::string> line;
    auto op = new receive_coroutine(mState, boost::none, {});
    velmora::coroutine::_adopt(op);
    detail::comm_coroutine::wrapper<receive_coroutine> handle(op);
    detail::runWrapper(handle, mState->mStrand);
    detail::receive_text(*mState, {}, line, used, handle.cast().err());
    return line;
}

void session_t::receiveBinary(callback_t callback, boost::shared_ptr<std::vector<char>>& bytes,
                              std::size_t count) {
    // Enough bytes are buffered already: the callback then runs inside this call, before it
    // returns.
    if (count != to_eof && mState->mBuffer.size() >= count)
        return detail::receive_bin(*mState, callback, bytes, count, {});
    auto state = mState;
    // As with a line, the caller's `bytes` must outlive the operation.
    boost::shared_ptr<std::vector<char>>* target = &bytes;
    detail::run(new receive_coroutine(mState, count,
                                      [state, callback, target, count](boost::system::error_code error) {
                                          detail::receive_bin(*state, callback, *target, count, error);
                                      }),
                mState->mStrand);
}

void session_t::receiveSome(callback_t callback, std::string& bytes, std::size_t most) {
    // A limit of 0 would give an empty string, which stands for the end of the stream.
    if (most == 0) most = 1;
    // Buffered bytes are handed out at once, even if fewer than `most`: 10 buffered bytes with a
    // limit of 100 give 10. The callback runs inside this call.
    if (!mState->mBuffer.empty()) return detail::receive_some(*mState, callback, bytes, most, {});
    auto state = mState;
    std::string* target = &bytes;
    detail::run(new receive_coroutine(mState, most,
                                      [state, callback, target, most](boost::system::error_code error) {
                                          detail::receive_some(*state, callback, *target, most, error);
                                      },
                                      true),
                mState->mStrand);
}

boost::shared_ptr<std::vector<char>> session_t::receiveBinary(std::size_t count) {
    boost::shared_ptr<std::vector<char>> bytes;
    // Needs no read, so the service is not run at all.
    if (count != to_eof && mState->mBuffer.size() >= count) {
        detail::receive_bin(*mState, {}, bytes, count, {});
        return bytes;
    }
    auto op = new receive_coroutine(mState, count, {});
    velmora::coroutine::_adopt(op);
    detail::comm_coroutine::wrapper<receive_coroutine> handle(op);
    detail::runWrapper(handle, mState->mStrand);
    // If the stream ended before `count` bytes came, err() is clear and receive_bin() throws for
    // the short block.
    detail::receive_bin(*mState, {}, bytes, count, handle.cast().err());
    return bytes;
}

void session_t::ssl_end(callback_t callback) {
    detail::ssl_end(mState, callback);
}

void session_t::disconnect(callback_t callback) {
    auto state = mState;
    // Disconnecting a closed session is a success, so repeated calls do no harm; a callback runs
    // at once.
    if (!state->mStream || !state->socket().is_open()) {
        state->mSsl = false;
        if (callback) callback({});
        return;
    }
    if (callback) {
        // The close-notify exchange first, then the socket, whatever its outcome.
        return detail::ssl_end(
            state, [state, callback](boost::system::error_code) { detail::close(*state, callback); });
    }
    // Synchronously only where this thread can run the exchange to its end;
    // from inside a handler the socket is closed without it.
    if (state->mSsl && detail::can_run_here(state->mIo)) detail::ssl_end(state, {});
    // Reached with or without the TLS exchange above, which has then cleared mSsl; close() clears
    // it in the other case.
    detail::close(*state, {});
}

}  // namespace comms
}  // namespace velmora
