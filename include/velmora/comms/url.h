// velmora::comms::url_t, the networking library's parsed URL, and the free
// functions for URL text: percent-encoding, query and header-line splitting,
// and the well-known service ports.
//
// Parsing: [service=][scheme://][user[:password]@]host[:port][/path][?query][#fragment]
// The scheme defaults to "http". The host part ends at the first "/", "?"
// or "#"; the fragment is dropped (it never goes on the wire). The query is
// percent-decoded into the parameter list at parsing and re-encoded with
// urlEncode at writing; the path goes out byte for byte as it came in, but
// for blanks and control bytes, which are percent-encoded. A host holding a
// blank or a control character is refused (std::invalid_argument): nothing
// of a URL can break the request text into lines of its own.
// A URL keeps the port its text wrote apart from the default port of its
// service or scheme: port() answers either, the written forms (full(),
// fullNoParameters()) carry only the written one.
// Thread-safety: no locks; const operations may run on one value from many
// threads. The free functions keep no state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

#include "velmora/comms/ipaddress.h"
#include "velmora/u8string.h"

namespace velmora {
class u32string;
}

namespace velmora::comms {

// The scheme of a URL text that names none.
inline constexpr char defaultScheme[] = "http";

using param_t = std::pair<std::string, std::string>;
using paramlist_t = std::vector<param_t>;

class url_t {
public:
    // Every member empty: empty scheme, no port, empty path.
    url_t() = default;
    // Parse `text` (UTF-8; invalid bytes throw the conversion error).
    // `service` names a service whose port applies when the text gives none.
    // A bad percent escape in the user information or the query throws
    // std::bad_cast; a blank or control character in the host
    // std::invalid_argument.
    url_t(const std::string& text, const std::string& service);
    url_t(const char* text, const char* service);  // null service: none
    url_t(const velmora::u32string& text, const std::string& service);
    // "http://[address]:port" with an empty path; the brackets also enclose
    // an IPv4 address.
    url_t(const ipaddress_t& address, port_t port);

    const std::string& scheme() const { return mScheme; }
    const std::string& service() const { return mService; }
    const boost::optional<std::string>& user() const { return mUser; }
    const boost::optional<std::string>& password() const { return mPassword; }
    // The host as written: case as written, IPv6 brackets included.
    const velmora::u8string& hostText() const { return mHost; }
    // The port to connect to: the written one, else the default of the
    // service, else the default of the scheme.
    port_t port() const { return mPort ? mPort : mDefaultPort; }
    // Only the port that the URL text wrote.
    port_t writtenPort() const { return mPort; }
    const std::string& path() const { return mPath; }
    const paramlist_t& params() const { return mParams; }

    // Appends the pair unchanged (no merging, no reordering, no encoding).
    void addParam(const std::string& name, const std::string& value);

    // The host for the wire, lower-cased (ASCII letters), each label beyond
    // ASCII in its IDNA form ("xn--" and punycode); with `withUser` and a
    // user set, "user[:password]@" in front, percent-encoded.
    std::string host(bool withUser) const;
    // Empty, or "?" and the encoded pairs joined by "&".
    std::string parameters() const;
    // scheme "://" host [":" written port] path.
    std::string fullNoParameters(bool withUser) const;
    std::string full(bool withUser) const;
    // The host text read as an IP address with port(); invalid for a name.
    ipaddress_t hostAsIp() const;
    // "*" stands for any run of characters; everything else must be equal.
    bool wildcardMatch(const velmora::u8string& pattern) const;

private:
    void _parse(const std::wstring& text, const std::string& service);

    std::string mScheme;
    std::string mService;
    boost::optional<std::string> mUser;
    boost::optional<std::string> mPassword;
    velmora::u8string mHost;
    port_t mPort;
    port_t mDefaultPort;
    std::string mPath;
    paramlist_t mParams;
};

// Percent-encoding of the UTF-8 bytes: the RFC 3986 unreserved characters
// stay, every other byte becomes "%" and two upper-case hex digits. The
// std::string form takes its argument as UTF-8 (invalid bytes throw).
std::string urlEncode(const velmora::u8string& text);
std::string urlEncode(const std::string& text);

// "+" gives a space, "%hh" a byte ("%h" at the very end gives the byte of
// one digit; a final "%" is dropped); a non-hex digit after "%" throws
// std::bad_cast. The result is bytes, not checked as UTF-8.
std::string urlDecode(const std::string& text);

// Appends the pairs of a query or form text ("a=1&b&c=x%20y"), decoded;
// every piece, the empty one included, gives a pair; a final "&" none.
void parseUrlParams(const std::string& text, paramlist_t& list);
paramlist_t parseUrlParams(const std::string& text);

// The value of the first pair whose name equals `name`, ASCII case ignored.
boost::optional<std::string> findParam(const paramlist_t& list, const std::string& name);

// "name: value" split at the first colon, both sides trimmed; a line
// without a colon gives two empty texts.
std::pair<std::string, std::string> parseBodyParam(const std::string& line);

// The well-known port of a service name (exact, ASCII case ignored: "https"
// 443, "imaps" 993, "socks5" 1080), or the number a decimal name spells
// (at most 65535); `fallback` for the empty name and every other name.
port_t serviceToPort(const std::string& name, port_t fallback);

}  // namespace velmora::comms
