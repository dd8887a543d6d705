// The HTTP/1.0 client's records: velmora::comms::http::request_t, one
// request (target URL, method, extra header lines, body lines), and
// response_t, what came back (status code, reason phrase, header lines,
// body). This header holds their data, the request text and the steps that
// turn received lines into a response, and the exchange on the wire:
// send() synchronously (returns the response) or in the background (one
// callback, exactly once). Neither throws for a failed exchange: the
// response then has status code 0 and the failure's text as reason phrase.
// An exchange has a time limit as a whole (timeout()), proxies' tunnels
// included; a stalled peer, or one that never stops sending, ends it with
// status 0. A body held in memory is bounded in size too (maxBody()).
// Nothing follows redirects or retries.
//
// Replies are read within bounds: at most cMaxHeaderLines header lines of
// at most cMaxLineLength bytes each; Content-Length must be plain decimal
// digits, and two that differ are an error; a Transfer-Encoding (chunked)
// is refused, since the client speaks HTTP/1.0.
// Thread-safety: no locks; a request, its response and the cookie jar belong
// to one exchange at a time. bodyLines() fills its cache inside a const call
// and must not run on two threads at once for one response.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/comms/connector.h"
#include "velmora/comms/cookies.h"
#include "velmora/comms/url.h"
#include "velmora/u8string.h"

namespace velmora::comms::http {

enum requesttype_t : int { get = 0, post = 1, connect = 2 };

// "GET", "POST", "CONNECT"; "???" for any other value.
std::string str(requesttype_t method);

// Bounds on a reply's header block.
inline constexpr std::size_t cMaxHeaderLines = 256;
inline constexpr std::size_t cMaxLineLength = 16384;

class response_t;
struct background_data_t;

// Takes a reply's body piece by piece as it arrives, in place of the
// response holding it whole (a download of any size then needs only a
// piece's memory). Its calls run on the exchange's thread, one at a time,
// all before the exchange's callback. An exception from either call fails
// the exchange (status 0, the exception's text as reason phrase) and reads
// nothing further.
class body_sink_t {
public:
    virtual ~body_sink_t() = default;
    // Once the header block has been read, before any body byte, also for
    // a reply without a body: true takes the body (the response then has
    // none), false leaves it to the response as usual.
    virtual bool open(const response_t& response) = 0;
    // The next bytes of the body, in order, at least one.
    virtual void write(const char* bytes, std::size_t length) = 0;
};

class request_t {
public:
    static constexpr unsigned short cSecurePort = 443;
    static constexpr unsigned short cStandardPort = 80;
    // The default limit on one whole exchange.
    static constexpr std::chrono::milliseconds cDefaultTimeout{120000};
    // The default bound on a reply body held in memory: far above any API
    // reply, and a peer that sends without end cannot exhaust memory.
    static constexpr std::size_t cDefaultMaxBody = std::size_t(64) << 20;

    // The steps of a background exchange, for its trace.
    struct step {
        enum type_t : std::int32_t {
            init = 0,
            begin,
            connect,
            connect_ssl,
            preparehdr,
            sendhdr,
            sendbody,
            receivehdr,
            receivefirstline,
            receivenextlines,
            receivebody,
            receivebodyerrorcheck,
            disconnect,
            done,
        };
    };

    // Which step scheduled a step, and how often in a row it had done so.
    struct tracer_t {
        explicit tracer_t(step::type_t s) : mStep(s) {}
        tracer_t next(step::type_t s) const;
        step::type_t mStep;
        std::uint64_t mRepeat = 0;
    };

    using callback_t = std::function<void(response_t)>;

    // Scheme "https": secure; "http" or none: plain; any other throws
    // std::runtime_error "bad scheme for HTTP request: " and the scheme.
    // Without a connector the request has one of its own on a new service.
    request_t(const url_t& url, requesttype_t method);
    // An open `session` is written on without a new connection.
    request_t(const url_t& url, requesttype_t method, const connector_t& connector, session_ptr session = {});

    // Whole lines without line end. The std::string forms take the text as
    // UTF-8 and throw the conversion error on bytes that are not. A header
    // line holding CR or LF throws std::invalid_argument.
    void addHeaderLine(const velmora::u8string& line);
    void addHeaderLine(const std::string& line);
    void addHeaderLine(const char* line) { addHeaderLine(std::string(line)); }
    void addBodyLine(const velmora::u8string& line);
    void addBodyLine(const std::string& line);
    void addBodyLine(const char* line) { addBodyLine(std::string(line)); }
    // A query parameter of the request line, written percent-encoded.
    void addParam(const std::string& name, const std::string& value);

    // The URL's full text without user name and password.
    std::string url() const;
    const url_t& target() const { return mUrl; }
    requesttype_t reqtype() const { return mMethod; }
    bool secure() const { return mSecure; }
    const std::vector<std::string>& getHeaderLines() const { return mHeaderLines; }
    const std::vector<std::string>& getBodyLines() const { return mBodyLines; }

    // Appends the header block, one line each without line end: the request
    // line, the Host line (bare "Host:" for an IP literal; none for
    // CONNECT), the Cookie line of the jar's cookies for this URL, the
    // caller's header lines, Content-Length when there are body lines, and
    // the empty line.
    void prepareHeader(std::vector<std::string>& lines, const cookiejar_t& cookies) const;
    // The exact bytes on the wire: the header block, then the body lines,
    // each line followed by CR LF.
    std::string wireText(const cookiejar_t& cookies) const;

    const connector_t& connector() const { return mConnector; }
    const session_ptr& session() const { return mSession; }
    std::chrono::milliseconds timeout() const { return mTimeout; }
    // The limit on each whole exchange: connecting, TLS, writing and reading.
    void timeout(std::chrono::milliseconds limit) { mTimeout = limit; }
    // The longest reply body taken; a longer one fails the exchange without
    // being read further. Unset: cDefaultMaxBody for a body the response
    // holds, none for a body that goes to a sink (bounded by the time limit).
    const std::optional<std::size_t>& maxBody() const { return mMaxBody; }
    void maxBody(const std::optional<std::size_t>& limit) { mMaxBody = limit; }
    // The limit that applies to a body held in the response or, with
    // `streaming`, to one handed to the sink.
    std::optional<std::size_t> bodyLimit(bool streaming) const;
    // Where the reply's body goes instead of the response; none: the
    // response holds it. The same limits and checks apply either way.
    const std::shared_ptr<body_sink_t>& bodySink() const { return mSink; }
    void bodySink(std::shared_ptr<body_sink_t> sink) { mSink = std::move(sink); }

    // Synchronous exchange on the calling thread; the jar is sent and
    // updated. The connection stays in the request: open after a success,
    // closed after a failure. A second send reuses it only when the reply
    // said "Connection: keep-alive" (an HTTP/1.0 server closes otherwise).
    response_t send(cookiejar_t& cookies);
    // The same with a new, empty jar for this exchange only.
    response_t send();
    // Background exchange on the connector's service; returns at once. The
    // callback runs exactly once, on a thread of that service; an exception
    // it throws is caught and logged. `disconnect`: close the connection
    // before the callback on success too.
    void send(callback_t callback, bool disconnect) const;
    void send(callback_t callback, const std::shared_ptr<cookiejar_t>& cookies, bool disconnect) const;

    static void background_call(std::shared_ptr<background_data_t> data, step::type_t s, tracer_t trace,
                                boost::system::error_code error);
    static void background_connect(std::shared_ptr<background_data_t> data, step::type_t s, tracer_t trace,
                                   boost::system::error_code error, session_ptr session);
    static void background_err(const std::shared_ptr<background_data_t>& data, const tracer_t& trace,
                               const std::string& message);

    // One received header line: stored in headerLines (a folded line joins
    // the one before it); Content-Length read into contentLength (-1 while
    // none was seen); Set-Cookie applied to the jar for `origin`. Throws
    // std::runtime_error (std::overflow_error for a length beyond int) on a
    // line beyond the bounds, a bad or conflicting Content-Length, or a
    // Transfer-Encoding; the offending line is not stored.
    static void processReceiveHeaderLine(std::vector<std::string>& headerLines, const std::string& line,
                                         int& contentLength, cookiejar_t& cookies, const url_t& origin);
    // The text after the colon of a Set-Cookie line, for `origin`.
    static void updateCookieJar(cookiejar_t& cookies, const url_t& origin, const std::string& cookieText);
    static void updateCookieJar(const boost::shared_ptr<cookiejar_t>& cookies, const url_t& origin,
                                const std::string& cookieText);

private:
    static void _step(const std::shared_ptr<background_data_t>& data, step::type_t s, const tracer_t& trace);

    url_t mUrl;
    connector_t mConnector;
    requesttype_t mMethod;
    bool mSecure = false;
    std::vector<std::string> mHeaderLines;
    std::vector<std::string> mBodyLines;
    session_ptr mSession;
    std::chrono::milliseconds mTimeout = cDefaultTimeout;
    std::optional<std::size_t> mMaxBody;
    std::shared_ptr<body_sink_t> mSink;
    bool mReusable = true;  // the last reply let the connection persist
};

std::ostream& operator<<(std::ostream& out, request_t::step::type_t s);
std::ostream& operator<<(std::ostream& out, const request_t::tracer_t& trace);

class response_t {
public:
    using body_t = boost::shared_ptr<std::vector<char>>;

    // Status code 0, empty reason phrase, no lines, no body.
    response_t() = default;

    // 0 while no status line was read, and after any failure.
    std::uint64_t statuscode() const { return mStatusCode; }
    // The status line's text after the code, with the blank before it; after
    // a failure, the failure's text.
    const std::string& reasonphrase() const { return mReasonPhrase; }
    const std::vector<std::string>& headerLines() const { return mHeaderLines; }
    std::vector<std::string>& headerLines() { return mHeaderLines; }
    // The body split at LF, every CR dropped; made on first call.
    const std::vector<std::string>& bodyLines() const;
    std::size_t bodyLength() const { return mBody ? mBody->size() : 0; }
    // Null without a body.
    const char* bodyBytes() const { return mBody && !mBody->empty() ? mBody->data() : nullptr; }
    const body_t& body() const { return mBody; }
    void body(const body_t& bytes);

    // The trimmed value of the first header line of that name (ASCII case
    // ignored); `name` itself is not trimmed.
    boost::optional<std::string> findHeader(const std::string& name) const;

    // Reads the status line into the status code (0 when unreadable) and the
    // reason phrase; true when the reply carries no body (1xx, 204, 304, and
    // 2xx to CONNECT). Never throws.
    bool _parseFirstHeaderLine(const std::string& line, requesttype_t method);
    // The body's failure text, none when sound. expectedLength < 0: the body
    // ran to the end of the stream, which must have ended cleanly.
    boost::optional<std::string> _checkForBodyErrors(bool cleanEnd, int expectedLength) const;
    // The same check for a body of `received` bytes that went to a sink.
    static boost::optional<std::string> _checkBodyLength(std::size_t received, bool cleanEnd, int expectedLength);
    void _parseBodyLines() const;
    // Marks the exchange failed: status 0, the failure's text as reason.
    void _fail(const std::string& text);

private:
    std::uint64_t mStatusCode = 0;
    std::string mReasonPhrase;
    std::vector<std::string> mHeaderLines;
    mutable std::vector<std::string> mBodyLines;
    body_t mBody;
};

// Reads a whole received reply as the exchange does: the status line, the
// header lines up to the empty one, the body by Content-Length or to the
// end (`cleanEnd`: whether the stream ended cleanly). Lines end at LF and
// lose every CR. Never throws: a failure gives status code 0 and its text
// as reason phrase, keeping what was read before it; the jar keeps the
// cookies applied before it.
response_t readResponse(const std::string& reply, requesttype_t method, const url_t& origin, cookiejar_t& cookies,
                        bool cleanEnd = true);

}  // namespace velmora::comms::http
