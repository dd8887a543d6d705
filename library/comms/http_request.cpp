/*
 * Builds the text of an HTTP/1.0 request and judges the header lines of the reply. The constructor
 * settles from the URL whether the request is secure, the add methods collect parameters and
 * lines, and prepareHeader joins them only when asked, so additions count until then. For the
 * reply, processReceiveHeaderLine takes one line at a time, stores it and turns lengths and
 * cookies into state that the caller holds. Lines that would leave the body's extent in doubt are
 * refused by an exception.
 */
#include <stdexcept>

#include "velmora/comms/http.h"
#include "velmora/comms/log.h"
#include "velmora/number.h"
#include "velmora/textutil.h"
#include "velmora/toss.h"

namespace velmora::comms::http {

namespace {

bool _isFold(const std::string& line)
{
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Header names whose meaning the reader acts on.
bool _interpreted(const std::string& name)
{
    return velmora::iequals(name, "Content-Length") || velmora::iequals(name, "Set-Cookie") ||
           velmora::iequals(name, "Transfer-Encoding");
}

// Server text inside an error message stays short.
std::string _excerpt(const std::string& text)
{
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

}  // namespace

std::string str(requesttype_t method)
{
    switch (method) {
    case get:
        return "GET";
    case post:
        return "POST";
    case connect:
        return "CONNECT";
    }
    return "???";
}

request_t::request_t(const url_t& url, requesttype_t method) : request_t(url, method, connector_t(io_t())) {}

request_t::request_t(const url_t& url, requesttype_t method, const connector_t& connector, session_ptr session)
    : mUrl(url), mConnector(connector), mMethod(method), mSession(std::move(session))
{
    // The comparison is exact, so the scheme has to arrive in lower case. An empty one counts as
    // plain http.
    if (mUrl.scheme() == "https")
        mSecure = true;
    else if (!mUrl.scheme().empty() && mUrl.scheme() != "http")
        velmora::toss(std::runtime_error("bad scheme for HTTP request: " + mUrl.scheme()));
}

void request_t::addHeaderLine(const velmora::u8string& line)
{
    // A line break would end the line early and start one the caller did
    // not mean: a header of the text's choosing, or the end of the header.
    if (line.string().find_first_of("\r\n") != std::string::npos)
        velmora::toss(std::invalid_argument("header line holds a line break"));
    mHeaderLines.push_back(line.string());
}

void request_t::addHeaderLine(const std::string& line)
{
    // Goes through the other overload, so the check for line breaks holds for both.
    addHeaderLine(velmora::u8string(line));
}

void request_t::addBodyLine(const velmora::u8string& line)
{
    mBodyLines.push_back(line.string());
}

void request_t::addBodyLine(const std::string& line)
{
    addBodyLine(velmora::u8string(line));
}

std::optional<std::size_t> request_t::bodyLimit(bool streaming) const
{
    // When streaming, an unset limit is returned as none at all, since the body isn't held in
    // memory; a body held whole falls back to cDefaultMaxBody.
    if (mMaxBody || streaming)
        return mMaxBody;
    return cDefaultMaxBody;
}

void request_t::addParam(const std::string& name, const std::string& value)
{
    mUrl.addParam(name, value);
}

std::string request_t::url() const
{
    return mUrl.full(false);
}

void request_t::prepareHeader(std::vector<std::string>& lines, const cookiejar_t& cookies) const
{
    if (mMethod == connect) {
        lines.push_back("CONNECT " + mUrl.host(false) + ":" + std::to_string(mUrl.port().value_or(80)) +
                        " HTTP/1.0");
    } else {
        lines.push_back(str(mMethod) + " " + mUrl.path() + mUrl.parameters() + " HTTP/1.0");
        // The name, or the literal as written in a URL (IPv6 in brackets),
        // with the port unless it is the scheme's own.
        std::string host = mUrl.host(false);
        // Without brackets, ::1 with port 8080 would read ::1:8080, and the port could not be told
        // from the address.
        if (mUrl.hostAsIp().version() == 6 && (host.empty() || host.front() != '['))
            host = "[" + host + "]";
        const unsigned short usual = mSecure ? cSecurePort : cStandardPort;
        if (mUrl.port() && *mUrl.port() != usual)
            host += ":" + std::to_string(*mUrl.port());
        lines.push_back("Host: " + host);
    }

    const std::vector<cookie_t> sent = cookies.matching(mUrl);
    if (!sent.empty()) {
        std::string line = "Cookie: ", names;
        for (const auto& c : sent) {
            // An empty names marks the first cookie, which gets no separator: a=1 and b=2 give
            // "Cookie: a=1; b=2". The log is given names alone, without the values.
            if (!names.empty()) {
                line += "; ";
                names += "; ";
            }
            line += c.name + "=" + c.value;
            names += c.name;
        }
        lines.push_back(line);
        log().debug << "Sent cookies: " << names << std::endl;
    }

    lines.insert(lines.end(), mHeaderLines.begin(), mHeaderLines.end());

    if (!mBodyLines.empty()) {
        std::size_t length = 0;
        // The 2 counts the CR and LF that follow each body line on the wire: "ab" and "cde" give 4
        // + 5 = 9.
        for (const auto& b : mBodyLines)
            length += b.size() + 2;
        lines.push_back("Content-Length: " + std::to_string(length));
    }
    // The empty line ends the header; sent without it, the body would be read as more header
    // lines.
    lines.emplace_back();
}

std::string request_t::wireText(const cookiejar_t& cookies) const
{
    std::vector<std::string> lines;
    prepareHeader(lines, cookies);
    // The body can follow directly, as prepareHeader has already added the empty line between the
    // two.
    lines.insert(lines.end(), mBodyLines.begin(), mBodyLines.end());
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

void request_t::processReceiveHeaderLine(std::vector<std::string>& headerLines, const std::string& line,
                                         int& contentLength, cookiejar_t& cookies, const url_t& origin)
{
    if (line.size() > cMaxLineLength)
        velmora::toss(std::runtime_error("reply header line longer than " + std::to_string(cMaxLineLength) +
                                         " bytes"));

    // An obsolete folded line continues the one before it (RFC 7230 3.2.4).
    if (_isFold(line)) {
        if (headerLines.empty())
            velmora::toss(std::runtime_error("reply header begins with a continuation line"));
        std::string& previous = headerLines.back();
        const std::string name = velmora::trim(previous.substr(0, previous.find(':')));
        // These headers were acted on when their first line arrived. Joining more text to one now
        // would leave the stored line and the length or cookie taken from it in disagreement.
        if (previous.find(':') != std::string::npos && _interpreted(name))
            velmora::toss(std::runtime_error("folded " + name + " header line in reply"));
        // Tests the sum, so that many short continuation lines can't grow one stored line past the
        // limit. The space added below is made up for by the leading blank that trim removes.
        if (previous.size() + line.size() > cMaxLineLength)
            velmora::toss(std::runtime_error("reply header line longer than " + std::to_string(cMaxLineLength) +
                                             " bytes"));
        previous += ' ';
        previous += velmora::trim(line);
        return;
    }

    if (headerLines.size() >= cMaxHeaderLines)
        velmora::toss(std::runtime_error("reply has more than " + std::to_string(cMaxHeaderLines) +
                                         " header lines"));

    const std::size_t colon = line.find(':');
    // A line without a colon is stored like the others but not interpreted.
    if (colon != std::string::npos) {
        const std::string name = velmora::trim(line.substr(0, colon));
        const std::string rest = line.substr(colon + 1);
        if (velmora::iequals(name, "Content-Length")) {
            // Plain digits only: a sign, a list or a second, different value
            // would leave the body's end to guesswork.
            const std::string value = velmora::trim(rest);
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
                velmora::toss(std::runtime_error("invalid Content-Length in reply: " + _excerpt(value)));
            const int length = velmora::val<int>(value);
            // contentLength starts below zero, so the first value passes; after that 10 followed
            // by 10 is accepted, and 10 followed by 12 is refused.
            if (contentLength >= 0 && contentLength != length)
                velmora::toss(std::runtime_error("conflicting Content-Length values in reply"));
            contentLength = length;
        } else if (velmora::iequals(name, "Transfer-Encoding")) {
            const std::string value = velmora::trim(rest);
            // Any coding but identity would mix framing into the body, which the reading steps
            // take byte for byte.
            if (!velmora::iequals(value, "identity"))
                velmora::toss(std::runtime_error("reply uses Transfer-Encoding " + _excerpt(value) +
                                                 ", which an HTTP/1.0 client does not read"));
        } else if (velmora::iequals(name, "Set-Cookie")) {
            updateCookieJar(cookies, origin, rest);
        }
    }
    headerLines.push_back(line);
}

void request_t::updateCookieJar(cookiejar_t& cookies, const url_t& origin, const std::string& cookieText)
{
    cookies.update(origin, cookieText);
}

void request_t::updateCookieJar(const boost::shared_ptr<cookiejar_t>& cookies, const url_t& origin,
                                const std::string& cookieText)
{
    // A null jar is allowed here and means that the cookie is dropped.
    if (cookies)
        cookies->update(origin, cookieText);
}

}  // namespace velmora::comms::http
