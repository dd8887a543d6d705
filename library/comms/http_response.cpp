/*
 * Turns the full text of an HTTP reply into a response_t and then serves its headers and body. In
 * readResponse one reader position moves through the status line, the header lines up to the blank
 * one, and last the body, so the order of the reads matters. The status line can rule a body out;
 * otherwise the header lines settle its length. An exception on the way ends up as status code 0
 * with the error text as reason phrase, so callers test the code instead of catching.
 */
#include <cctype>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "velmora/comms/http.h"
#include "velmora/comms/log.h"
#include "velmora/textutil.h"
#include "velmora/toss.h"

namespace velmora::comms::http {

namespace {

bool _isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits only, within 64 bits; anything else gives 0.
std::uint64_t _statusCode(const std::string& word)
{
    if (word.empty())
        return 0;
    std::uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. With 1844674407370955161 so far, a
        // next digit 5 still fits and gives the 64-bit maximum, while 6 lowers the limit to
        // 1844674407370955160 and gives 0.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

// Hands out the reply's lines as a connection does: a line ends at LF and
// loses every CR; a last line without LF counts too.
class reply_reader_t {
public:
    explicit reply_reader_t(const std::string& reply) : mReply(reply) {}

    // None means the reply is used up, while an empty string is a blank line: "a\r\n\r\nb" gives
    // "a", "", "b" and then none.
    boost::optional<std::string> line()
    {
        if (mPos >= mReply.size())
            return boost::none;
        std::size_t end = mReply.find('\n', mPos);
        if (end == std::string::npos)
            end = mReply.size();
        if (end - mPos > cMaxLineLength)
            velmora::toss(std::runtime_error("reply line longer than " + std::to_string(cMaxLineLength) + " bytes"));
        std::string out;
        for (std::size_t i = mPos; i < end; ++i)
            if (mReply[i] != '\r')
                out.push_back(mReply[i]);
        // Without a final LF this lands one past the end of the reply, which is why bytes() has to
        // clamp its start.
        mPos = end + 1;
        return out;
    }

    // Up to `count` bytes, fewer when the reply ends first.
    response_t::body_t bytes(std::size_t count)
    {
        const std::size_t start = std::min(mPos, mReply.size());
        // Limits by what is left before adding, so a count of the largest size_t means all the
        // rest, without overflow.
        const std::size_t n = std::min(count, mReply.size() - start);
        mPos = start + n;
        return response_t::body_t(new std::vector<char>(mReply.begin() + static_cast<long>(start),
                                                        mReply.begin() + static_cast<long>(start + n)));
    }

private:
    const std::string& mReply;
    std::size_t mPos = 0;
};

}  // namespace

const std::vector<std::string>& response_t::bodyLines() const
{
    _parseBodyLines();
    return mBodyLines;
}

void response_t::body(const body_t& bytes)
{
    mBody = bytes;
    // The lines belong to the old bytes; emptying them makes the next bodyLines() split the new
    // ones.
    mBodyLines.clear();
}

boost::optional<std::string> response_t::findHeader(const std::string& name) const
{
    for (const auto& line : mHeaderLines) {
        const auto [n, v] = parseBodyParam(line);
        // The first match wins, so later lines with the same name are not seen here.
        if (velmora::iequals(n, name))
            return v;
    }
    return boost::none;
}

bool response_t::_parseFirstHeaderLine(const std::string& line, requesttype_t method)
{
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < line.size() && _isBlank(line[pos]))
            ++pos;
    };
    auto word = [&] {
        const std::size_t start = pos;
        while (pos < line.size() && !_isBlank(line[pos]))
            ++pos;
        return line.substr(start, pos - start);
    };
    skipBlanks();
    word();  // the protocol version
    skipBlanks();
    // For "HTTP/1.1 404 Not Found" the second word gives 404; a missing or non-numeric one gives
    // 0, which readResponse rejects.
    mStatusCode = _statusCode(word());
    mReasonPhrase = line.substr(pos);

    const std::uint64_t c = mStatusCode;
    // HTTP gives these replies no body: 1xx, 204, 304 and a 2xx answer to CONNECT, after which the
    // connection is a tunnel.
    return (c >= 100 && c <= 199) || c == 204 || c == 304 || (c >= 200 && c <= 299 && method == connect);
}

boost::optional<std::string> response_t::_checkForBodyErrors(bool cleanEnd, int expectedLength) const
{
    if (expectedLength > 0 && !mBody)
        return "expected " + std::to_string(expectedLength) + " bytes, received null body instead";
    return _checkBodyLength(mBody ? mBody->size() : 0, cleanEnd, expectedLength);
}

// A positive length must match exactly, so 7 bytes for an expected 10 is a fault. A negative one
// means the end of the stream ends the body, so a clean shutdown is needed to know it is complete.
// Zero checks nothing.
boost::optional<std::string> response_t::_checkBodyLength(std::size_t received, bool cleanEnd, int expectedLength)
{
    if (expectedLength > 0) {
        if (received != static_cast<std::size_t>(expectedLength))
            return "expected " + std::to_string(expectedLength) + " bytes, received " + std::to_string(received) +
                   " instead";
    } else if (expectedLength < 0 && !cleanEnd) {
        return std::string("expected to read to clean shutdown, but never received it");
    }
    return boost::none;
}

void response_t::_parseBodyLines() const
{
    if (!mBodyLines.empty() || !mBody)
        return;
    std::istringstream in(std::string(mBody->begin(), mBody->end()));
    while (const auto line = velmora::getline(in))
        mBodyLines.push_back(*line);
}

void response_t::_fail(const std::string& text)
{
    // Header lines and body read so far stay in place; only code and reason change.
    mStatusCode = 0;
    mReasonPhrase = text;
}

response_t readResponse(const std::string& reply, requesttype_t method, const url_t& origin, cookiejar_t& cookies,
                        bool cleanEnd)
{
    response_t response;
    try {
        reply_reader_t reader(reply);
        const auto first = reader.line();
        if (!first)
            velmora::toss(std::runtime_error("error while waiting for first header line"));
        const bool noBody = response._parseFirstHeaderLine(*first, method);
        // A reply without a readable code would pass for a failure whose
        // reason the server wrote.
        if (response.statuscode() == 0)
            velmora::toss(std::runtime_error("no status code in the reply's first line"));

        int contentLength = -1;
        while (true) {
            const auto line = reader.line();
            if (!line)
                velmora::toss(std::runtime_error("error while waiting for header lines"));
            if (line->empty())
                break;
            request_t::processReceiveHeaderLine(response.headerLines(), *line, contentLength, cookies, origin);
        }
        // Such a reply may still carry a length header, a 304 for example; expecting those bytes
        // would make it fail.
        if (noBody)
            contentLength = 0;
        if (contentLength != 0) {
            // No length: the body runs to the end of the stream.
            response.body(reader.bytes(contentLength < 0 ? std::numeric_limits<std::size_t>::max()
                                                         : static_cast<std::size_t>(contentLength)));
            // bytes() returns fewer when the reply is short, so the shortfall shows here; bytes
            // beyond the length are left unread.
            if (const auto fault = response._checkForBodyErrors(cleanEnd, contentLength))
                velmora::toss(std::runtime_error("src/comms/http 308:" + *fault));
        }
    } catch (const std::exception& e) {
        log().debug << "exception in http: " << e.what() << std::endl;
        response._fail(e.what());
    }
    return response;
}

}  // namespace velmora::comms::http
