/*
 * Turns URL text into scheme, service, user info, host, port, path and parameters, and builds
 * request text from those parts again. The text constructors widen their input and hand it to
 * _parse, which cuts pieces off the text step by step, so the order of its steps decides what each
 * delimiter means. User info and parameters are held decoded and are encoded again on output,
 * while the path is escaped once during parsing and then written out as stored. The free functions
 * for encoding, parameter lists and service ports do the shared work and can be used without a
 * url_t.
 */
#include "velmora/comms/url.h"

#include <array>
#include <stdexcept>
#include <typeinfo>

#include "velmora/number.h"
#include "velmora/punycode.h"
#include "velmora/textutil.h"
#include "velmora/toss.h"
#include "velmora/u16string.h"

namespace velmora::comms {

namespace detail {
// Declared ahead because _parse needs the variant that leaves "+" alone, while the public
// urlDecode turns it into a space.
std::string _percentDecode(const std::string& text, bool plusIsSpace);
}

namespace {

// "[host]" for an IPv6 literal, built by appends: GCC 12 warns falsely of
// overlapping copies for a literal added to a temporary string.
std::string _bracketed(const std::string& host)
{
    std::string text;
    text.reserve(host.size() + 2);
    text += '[';
    text += host;
    text += ']';
    return text;
}

std::string _utf8(const std::wstring& text)
{
    return velmora::u8string(text).string();
}

// ASCII letters only, whatever the locale, so a service prefix cannot contain digits, hyphens or
// accented letters.
bool _isletter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// RFC 3986 unreserved characters; a constant table needs no start-up guard.
constexpr std::array<bool, 128> cUnreserved = [] {
    // The table has 128 entries, so callers must rule out bytes from 128 up before indexing it.
    std::array<bool, 128> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    table['-'] = table['.'] = table['_'] = table['~'] = true;
    return table;
}();

struct service_port_t {
    const char* name;
    unsigned short port;
};

// Searched from the top by serviceToPort without regard to case. The order of the rows does not
// matter as long as names stay unique.
constexpr service_port_t cServicePorts[] = {
    {"scp", 22},     {"ssh", 22},     {"irc", 194},    {"ftp", 21},         {"ftps", 990},   {"http", 80},
    {"imap", 143},   {"ldap", 389},   {"pop3", 110},   {"smtp", 25},        {"time", 37},    {"https", 443},
    {"imap3", 220},  {"imaps", 993},  {"ldaps", 636},  {"pop3s", 995},      {"socks", 1080}, {"socks4", 1080},
    {"socks5", 1080}, {"telnet", 23}, {"submission", 587},
};

// Digits only, at least one, at most 65535.
port_t _decimalPort(const std::wstring& text)
{
    // Five digits cap the value at 99999, so the sum below cannot overflow before the range test.
    // "00080" gives 80, but "000080" is refused for its length.
    if (text.empty() || text.size() > 5)
        return boost::none;
    unsigned long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return boost::none;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (value > 65535)
        return boost::none;
    return static_cast<unsigned short>(value);
}

// Blanks and control bytes percent-encoded: the path goes into the request
// line as it stands, so it must hold no line break and no word break.
std::string _escapeUnsafe(const std::string& path)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // would pass the test for control bytes. A blank, 0x20, becomes "%20"; an existing "%" is
        // left alone, so text already encoded is not encoded twice.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7F) {
            out.push_back('%');
            out.push_back(cHex[c >> 4]);
            out.push_back(cHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Only "*" is special. Matching "a.b.com" against "*.com", the star first takes "a"; the "." then
// matches but "b" fails against "c", so the star is widened to "a.b" and the rest matches.
bool _globMatch(const std::wstring& text, std::size_t t, const std::wstring& pattern, std::size_t p)
{
    // Iterative matching with one remembered star: linear in practice and
    // never recursive, whatever the pattern.
    std::size_t star = std::wstring::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            // The star starts out matching nothing: mark holds the text position where its match
            // currently ends.
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::wstring::npos) {
            // On a mismatch the latest star takes one more character and the pattern resumes just
            // after it. Earlier stars never need another try, since the latest one can absorb
            // whatever they would have.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, each matching
    // nothing.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

url_t::url_t(const std::string& text, const std::string& service)
{
    _parse(velmora::u8string(text).wstring(), service);
}

// Null pointers count as empty strings, which must be settled before a std::string is built from
// them. Empty text parses to an empty host and the path "/".
url_t::url_t(const char* text, const char* service)
{
    _parse(velmora::u8string(text ? text : "").wstring(), service ? service : "");
}

url_t::url_t(const velmora::u32string& text, const std::string& service)
{
    _parse(text.wstring(), service);
}

// Sets the members directly without _parse. The brackets keep the colons of the address apart from
// the one that fullNoParameters puts before the port.
url_t::url_t(const ipaddress_t& address, port_t port)
    : mScheme(defaultScheme), mHost(_bracketed(address.string(addressform::compressed, 0))), mPort(port)
{
}

void url_t::_parse(const std::wstring& text, const std::string& service)
{
    std::wstring rest = text;

    // A leading run of letters closed by "=" names a service.
    std::size_t i = 0;
    while (i < rest.size() && _isletter(rest[i]))
        ++i;
    // For "smtp=mail.example.com" the service becomes "smtp" and parsing goes on with
    // "mail.example.com". In "host/?a=b" the letters stop at "/", so nothing is taken.
    if (i < rest.size() && rest[i] == L'=') {
        mService = velmora::tolower(_utf8(rest.substr(0, i)));
        rest.erase(0, i + 1);
    }

    // The scheme is what stands before "://", unless a path, query or
    // fragment has begun by then.
    const std::size_t colon = rest.find(L':');
    if (colon != std::wstring::npos && rest.compare(colon + 1, 2, L"//") == 0 &&
        rest.find_first_of(L"/?#") > colon) {
        mScheme = velmora::tolower(_utf8(rest.substr(0, colon)));
        rest.erase(0, colon + 3);
    } else {
        mScheme = defaultScheme;
    }

    // The host part ends where the path, the query or the fragment begins.
    std::wstring hostPart;
    const std::size_t end = rest.find_first_of(L"/?#");
    if (end == std::wstring::npos) {
        hostPart = rest;
        rest = L"/";
    } else {
        hostPart = rest.substr(0, end);
        rest.erase(0, end);
        // A query or fragment may follow the host directly: "host?x=1" leaves "?x=1", which
        // becomes "/?x=1", so the path always starts with a slash.
        if (rest[0] != L'/')
            rest.insert(0, 1, L'/');
    }

    // User info has to go before the port is looked for, or the colon in "user:secret@host" would
    // be taken for a port separator. Splitting before decoding lets an encoded "%3A" or "%40"
    // stand inside a name or password.
    const std::size_t at = hostPart.find(L'@');
    if (at != std::wstring::npos) {
        const std::wstring info = hostPart.substr(0, at);
        hostPart.erase(0, at + 1);
        const std::size_t sep = info.find(L':');
        // "+" is a plain character here; only forms write it for a space.
        mUser = detail::_percentDecode(_utf8(info.substr(0, sep)), false);
        mPassword = sep == std::wstring::npos ? std::string() : detail::_percentDecode(_utf8(info.substr(sep + 1)), false);
    }

    // A port text that is no number stays in the host: that keeps the last
    // group of a bracketed IPv6 literal such as [::1].
    const std::size_t last = hostPart.rfind(L':');
    if (last != std::wstring::npos) {
        // A bare trailing colon, as in "host:", is dropped and leaves the port unset.
        if (last + 1 == hostPart.size()) {
            // The condition tests whether a port was read, not its value, so ":0" sets port 0
            // rather than leaving the text in the host.
            hostPart.erase(last);
        } else if (const port_t p = _decimalPort(hostPart.substr(last + 1))) {
            mPort = p;
            hostPart.erase(last);
        }
    }
    // A host goes into the request text and the Host line: a line break
    // or a blank there would let the text write lines of its own.
    for (wchar_t c : hostPart)
        if (c <= L' ' || c == 0x7F)
            velmora::toss(std::invalid_argument("URL host holds a blank or a control character"));
    mHost = velmora::u8string(hostPart);

    // The caller's service takes precedence over the scheme. The result is kept apart from mPort,
    // so fullNoParameters writes only a port that was given explicitly.
    mDefaultPort = serviceToPort(service, boost::none);
    if (!mDefaultPort)
        mDefaultPort = serviceToPort(mScheme, boost::none);

    // The fragment is the client's own and never sent.
    const std::size_t hash = rest.find(L'#');
    // The fragment must go before the query is looked for, otherwise a "?" inside the fragment
    // would start one.
    if (hash != std::wstring::npos)
        rest.erase(hash);
    const std::size_t query = rest.find(L'?');
    mPath = _escapeUnsafe(_utf8(rest.substr(0, query)));
    if (query != std::wstring::npos)
        parseUrlParams(_utf8(rest.substr(query + 1)), mParams);
}

void url_t::addParam(const std::string& name, const std::string& value)
{
    mParams.emplace_back(name, value);
}

// The host is stored as parsed; IDNA encoding and lower-casing happen here on each call. Labels
// that need no encoding are copied, and empty labels keep their dots.
std::string url_t::host(bool withUser) const
{
    // International names go out label by label in their IDNA form; a
    // whole-name encoding would reach no server.
    std::string out;
    const std::wstring text = mHost.wstring();
    std::size_t pos = 0;
    while (true) {
        const std::size_t dot = text.find(L'.', pos);
        const velmora::u8string label(text.substr(pos, dot == std::wstring::npos ? std::wstring::npos : dot - pos));
        if (velmora::punycode::needed(label))
            out += "xn--" + velmora::punycode::encode(label);
        else
            out += label.string();
        if (dot == std::wstring::npos)
            break;
        out += '.';
        pos = dot + 1;
    }
    out = velmora::tolower(out);
    // User info goes in after the lower-casing, because names and passwords must keep their case.
    // A password without a user is not written.
    if (withUser && mUser) {
        std::string info = urlEncode(*mUser);
        if (mPassword) {
            info += ':';
            info += urlEncode(*mPassword);
        }
        info += '@';
        out.insert(0, info);
    }
    return out;
}

// Parameters keep their order and duplicates. One parsed without "=" comes back with it: "?a" is
// written as "?a=".
std::string url_t::parameters() const
{
    std::string out;
    for (const auto& [name, value] : mParams) {
        out += out.empty() ? "?" : "&";
        out += urlEncode(name) + "=" + urlEncode(value);
    }
    return out;
}

std::string url_t::fullNoParameters(bool withUser) const
{
    std::string out;
    if (!mScheme.empty())
        out = mScheme + "://";
    out += host(withUser);
    if (mPort) {
        out += ':';
        out += std::to_string(*mPort);
    }
    out += mPath;
    return out;
}

std::string url_t::full(bool withUser) const
{
    return fullNoParameters(withUser) + parameters();
}

ipaddress_t url_t::hostAsIp() const
{
    return ipaddress_t(mHost.string(), port());
}

// Compares with the stored host, neither lower-cased nor IDNA-encoded, and the pattern has to
// cover all of it.
bool url_t::wildcardMatch(const velmora::u8string& pattern) const
{
    return _globMatch(mHost.wstring(), 0, pattern.wstring(), 0);
}

std::string urlEncode(const velmora::u8string& text)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text.string()) {
        const auto c = static_cast<unsigned char>(ch);
        // The range test must come first, as it guards the table index. A blank becomes "%20", not
        // "+", and a two-byte character such as C3 A9 becomes "%C3%A9".
        if (c < 128 && cUnreserved[c]) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(cHex[c >> 4]);
            out.push_back(cHex[c & 0xF]);
        }
    }
    return out;
}

std::string urlEncode(const std::string& text)
{
    return urlEncode(velmora::u8string(text));
}

std::string urlDecode(const std::string& text)
{
    return detail::_percentDecode(text, true);
}

std::string detail::_percentDecode(const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else if (c == '%') {
            // Takes up to two digits, fewer at the end of the text: a final "%4" decodes to the
            // byte 4, and a lone final "%" is dropped.
            const std::size_t n = std::min<std::size_t>(2, text.size() - i - 1);
            if (n == 0)
                continue;
            unsigned value = 0;
            for (std::size_t k = 1; k <= n; ++k)
                value = value * 16 + velmora::hexdigitvalue(text[i + k]);
            out.push_back(static_cast<char>(value));
            i += n;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Appends to the list without clearing it. Splitting comes before decoding, so "%26" and "%3D"
// stay part of a name or value. "a=b=c" gives "a" the value "b=c", and "a&&b" adds an entry with
// an empty name, while a trailing "&" adds nothing.
void parseUrlParams(const std::string& text, paramlist_t& list)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string::npos)
            amp = text.size();
        const std::string piece = text.substr(pos, amp - pos);
        pos = amp + 1;
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos)
            list.emplace_back(urlDecode(piece), std::string());
        else
            list.emplace_back(urlDecode(piece.substr(0, eq)), urlDecode(piece.substr(eq + 1)));
    }
}

paramlist_t parseUrlParams(const std::string& text)
{
    paramlist_t list;
    parseUrlParams(text, list);
    return list;
}

boost::optional<std::string> findParam(const paramlist_t& list, const std::string& name)
{
    // Names are compared without regard to case and the first match wins, so later duplicates are
    // not seen.
    for (const auto& [n, v] : list)
        if (velmora::iequals(n, name))
            return v;
    return boost::none;
}

std::pair<std::string, std::string> parseBodyParam(const std::string& line)
{
    // Splits at the first colon only, so "Host: a:80" gives "Host" and "a:80". A line without a
    // colon gives two empty strings.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    return {velmora::trim(line.substr(0, colon)), velmora::trim(line.substr(colon + 1))};
}

port_t serviceToPort(const std::string& name, port_t fallback)
{
    if (name.empty())
        return fallback;
    // A name that starts with a digit is read as a port number and never looked up: "8080" gives
    // 8080, "99999" and "80x" give the fallback.
    if (name[0] >= '0' && name[0] <= '9') {
        const port_t p = _decimalPort(std::wstring(name.begin(), name.end()));
        return p ? p : fallback;
    }
    for (const auto& row : cServicePorts)
        if (velmora::iequals(name, row.name))
            return row.port;
    return fallback;
}

}  // namespace velmora::comms
