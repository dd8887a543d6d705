#include "velmora/comms/url.h"

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "python_peer.h"
#include "velmora/textutil.h"
#include "velmora/u16string.h"
#include "velmora/unicode.h"

namespace {

using namespace velmora::comms;

std::string show(const port_t& p)
{
    return p ? std::to_string(*p) : "-";
}

std::string show(const paramlist_t& list)
{
    std::string out;
    for (const auto& [n, v] : list)
        out += "(" + n + "," + v + ")";
    return out;
}

// Each text: scheme, stored host, port to connect to, written port, path,
// parameters and the written-back URL.
TEST(Url, ParsesAndWritesBack) {
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        const char* port;
        const char* written;
        const char* path;
        const char* params;
        const char* full;
    } cases[] = {
        // Default ports are known but never written back.
        {"https://host/api/users/me", "https", "host", "443", "-", "/api/users/me", "", "https://host/api/users/me"},
        {"http://host/", "http", "host", "80", "-", "/", "", "http://host/"},
        {"HTTPS://HoSt:8443/a?b=1", "https", "HoSt", "8443", "8443", "/a", "(b,1)", "https://host:8443/a?b=1"},
        {"https://host:443/", "https", "host", "443", "443", "/", "", "https://host:443/"},
        {"host/x", "http", "host", "80", "-", "/x", "", "http://host/x"},
        {"host:8080/x", "http", "host", "8080", "8080", "/x", "", "http://host:8080/x"},
        {"http://host", "http", "host", "80", "-", "/", "", "http://host/"},
        {"http://host:/x", "http", "host", "80", "-", "/x", "", "http://host/x"},
        {"http://host:abc/x", "http", "host:abc", "80", "-", "/x", "", "http://host:abc/x"},
        {"http://host:70000/x", "http", "host:70000", "80", "-", "/x", "", "http://host:70000/x"},
        {"http://[::1]/x", "http", "[::1]", "80", "-", "/x", "", "http://[::1]/x"},
        {"http://[::1]:8080/x", "http", "[::1]", "8080", "8080", "/x", "", "http://[::1]:8080/x"},
        {"http://a@b@host/", "http", "b@host", "80", "-", "/", "", "http://b@host/"},
        // The host part ends at the query and the fragment; the fragment is dropped.
        {"http://host?x=1", "http", "host", "80", "-", "/", "(x,1)", "http://host/?x=1"},
        {"http://host#top", "http", "host", "80", "-", "/", "", "http://host/"},
        {"http://host/p?a=1#f?g", "http", "host", "80", "-", "/p", "(a,1)", "http://host/p?a=1"},
        {"http://host/a?u=http://x", "http", "host", "80", "-", "/a", "(u,http://x)", "http://host/a?u=http%3A%2F%2Fx"},
        {"host/a?u=http://x", "http", "host", "80", "-", "/a", "(u,http://x)", "http://host/a?u=http%3A%2F%2Fx"},
        // The path goes out as it came in; the query is re-encoded.
        {"http://h/a%2fb/%7e?k=%7e+1", "http", "h", "80", "-", "/a%2fb/%7e", "(k,~ 1)", "http://h/a%2fb/%7e?k=~%201"},
        {"http://h/?a=1&b&&c=x%20y+z&a=2", "http", "h", "80", "-", "/", "(a,1)(b,)(,)(c,x y z)(a,2)",
         "http://h/?a=1&b=&=&c=x%20y%20z&a=2"},
        // Blanks and control bytes of the path are percent-encoded, nothing else.
        {"http://h/a b\r\nX: 1\t%41", "http", "h", "80", "-", "/a%20b%0D%0AX:%201%09%41", "",
         "http://h/a%20b%0D%0AX:%201%09%41"},
        // Scheme ports by exact name.
        {"socks5://host", "socks5", "host", "1080", "-", "/", "", "socks5://host/"},
        {"socks4://host", "socks4", "host", "1080", "-", "/", "", "socks4://host/"},
        {"socks://host", "socks", "host", "1080", "-", "/", "", "socks://host/"},
        {"ftp://host", "ftp", "host", "21", "-", "/", "", "ftp://host/"},
        {"telnet://host", "telnet", "host", "23", "-", "/", "", "telnet://host/"},
        {"gopher://host", "gopher", "host", "-", "-", "/", "", "gopher://host/"},
        {"socks=http://h/", "http", "h", "80", "-", "/", "", "http://h/"},
        {"s5=http://h/", "s5=http", "h", "-", "-", "/", "", "s5=http://h/"},
        // International names go out label by label.
        {"http://Bücher.Example/", "http", "Bücher.Example", "80", "-", "/", "", "http://xn--bcher-kva.example/"},
        {"http://例え.テスト/", "http", "例え.テスト", "80", "-", "/", "", "http://xn--r8jz45g.xn--zckzah/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const url_t u(c.text, "");
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.hostText().string(), c.host);
        EXPECT_EQ(show(u.port()), c.port);
        EXPECT_EQ(show(u.writtenPort()), c.written);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(show(u.params()), c.params);
        EXPECT_EQ(u.full(false), c.full);
        const std::string f = c.full;
        EXPECT_EQ(u.fullNoParameters(false), f.substr(0, f.find('?')));
    }
}

TEST(Url, ServiceArgumentAndPrefix) {
    EXPECT_EQ(show(url_t("host/", "imaps").port()), "993");
    EXPECT_EQ(show(url_t("ftp://h/", "https").port()), "443");  // the service wins over the scheme
    EXPECT_EQ(show(url_t("ftp://h:99/", "https").port()), "99");
    EXPECT_EQ(url_t("ftp://h/", "https").full(false), "ftp://h/");
    EXPECT_EQ(url_t("socks=http://h/", "").service(), "socks");
    EXPECT_EQ(url_t("SOCKS=http://h/", "").service(), "socks");
    EXPECT_EQ(url_t("=http://h/", "").service(), "");
    EXPECT_EQ(url_t("s5=http://h/", "").service(), "");
    EXPECT_EQ(url_t("http://h/", nullptr).full(false), "http://h/");
    EXPECT_EQ(url_t(velmora::u32string(L"http://h\u00e9/x"), "").hostText().string(), "h\u00e9");
}

TEST(Url, AHostWithABlankOrAControlCharacterIsRefused) {
    for (const char* text : {"http://h\r\nX: 1/", "http://h\n/", "http://a b/", "http://h\x7f/", "h\t:80/x",
                             "http://u@h\x01:8080/", "socks5://p\r:1080"}) {
        SCOPED_TRACE(testsupport::hex(text));
        EXPECT_THROW(url_t(text, ""), std::invalid_argument);
    }
    // Escapes in the user information are decoded and written encoded again.
    EXPECT_EQ(url_t("http://a%0D%0Ab:c@h/", "").host(true), "a%0D%0Ab:c@h");
}

TEST(Url, UserInformation) {
    const url_t a("http://user:pa%40ss@host/", "");
    EXPECT_EQ(*a.user(), "user");
    EXPECT_EQ(*a.password(), "pa@ss");
    EXPECT_EQ(a.host(false), "host");
    EXPECT_EQ(a.host(true), "user:pa%40ss@host");
    EXPECT_EQ(a.full(false), "http://host/");
    EXPECT_EQ(a.full(true), "http://user:pa%40ss@host/");

    const url_t b("http://us%20er+1:pa:ss@h/", "");
    EXPECT_EQ(*b.user(), "us er+1");  // "+" is no space outside forms
    EXPECT_EQ(*b.password(), "pa:ss");
    EXPECT_EQ(b.host(true), "us%20er%2B1:pa%3Ass@h");

    const url_t c("http://name@h/", "");
    EXPECT_EQ(*c.user(), "name");
    EXPECT_EQ(*c.password(), "");
    EXPECT_EQ(c.host(true), "name:@h");

    const url_t d("http://a@b@host/", "");
    EXPECT_EQ(*d.user(), "a");
    EXPECT_FALSE(url_t("http://h/", "").user());
    EXPECT_FALSE(url_t("http://h/", "").password());
    EXPECT_EQ(url_t("http://h/", "").host(true), "h");
}

TEST(Url, BadInput) {
    EXPECT_THROW(url_t("http://h/?a=%zz", ""), std::bad_cast);
    EXPECT_THROW(url_t("http://u%g0@h/", ""), std::bad_cast);
    EXPECT_THROW(url_t("http://h/\xff", ""), velmora::unicode::conversion_error);
    // A value that is no UTF-8 after decoding cannot be written back.
    const url_t u("http://h/?a=%FF", "");
    EXPECT_EQ(u.params()[0].second, "\xff");
    EXPECT_THROW(u.full(false), velmora::unicode::conversion_error);
}

TEST(Url, FromAddressAndAsAddress) {
    const url_t v4(ipaddress_t("10.0.0.1"), 1080);
    EXPECT_EQ(v4.full(false), "http://[10.0.0.1]:1080");
    EXPECT_EQ(v4.path(), "");
    EXPECT_EQ(v4.hostAsIp().version(), 4);
    EXPECT_EQ(url_t(ipaddress_t("::ffff:1.2.3.4"), boost::none).full(false), "http://[::ffff:102:304]");

    const auto ip = url_t("http://[::1]:8080/x", "").hostAsIp();
    EXPECT_EQ(ip.version(), 6);
    EXPECT_EQ(*ip.port(), 8080);
    EXPECT_EQ(url_t("http://192.0.2.7/", "").hostAsIp().version(), 4);
    EXPECT_EQ(*url_t("http://192.0.2.7/", "").hostAsIp().port(), 80);
    EXPECT_FALSE(url_t("http://a1.b2.c3.d4/", "").hostAsIp());
    EXPECT_FALSE(url_t("http://host/", "").hostAsIp());
    EXPECT_FALSE(url_t().hostAsIp());
}

TEST(Url, DefaultAndCopies) {
    url_t empty;
    EXPECT_EQ(empty.scheme(), "");
    EXPECT_EQ(empty.full(false), "");
    EXPECT_FALSE(empty.port());

    url_t a("http://h/p?x=1", "");
    url_t b = a;
    b.addParam("x", "2 3");
    b.addParam("x", "1");
    EXPECT_EQ(a.parameters(), "?x=1");
    EXPECT_EQ(b.parameters(), "?x=1&x=2%203&x=1");
    a = b;
    EXPECT_EQ(a.full(false), "http://h/p?x=1&x=2%203&x=1");
}

TEST(Url, WildcardMatch) {
    const url_t u("http://api.Example.com/", "");
    EXPECT_TRUE(u.wildcardMatch("*"));
    EXPECT_TRUE(u.wildcardMatch("api.Example.com"));
    EXPECT_TRUE(u.wildcardMatch("*.com"));
    EXPECT_TRUE(u.wildcardMatch("a*E*e.c*m"));
    EXPECT_FALSE(u.wildcardMatch("*.example.com"));  // case counts
    EXPECT_FALSE(u.wildcardMatch("api"));
    EXPECT_FALSE(u.wildcardMatch(""));
    EXPECT_TRUE(url_t().wildcardMatch(""));
}

TEST(Url, ServiceToPort) {
    const struct {
        const char* name;
        int fallback;  // -1: none
        const char* port;
    } cases[] = {
        {"", 5, "5"},          {"", -1, "-"},         {"8080", -1, "8080"},   {"0", -1, "0"},
        {"65535", -1, "65535"}, {"65536", 5, "5"},    {"80a", 5, "5"},        {"https", -1, "443"},
        {"HTTPS", -1, "443"},   {"http", -1, "80"},   {"SSH", -1, "22"},      {"scp", -1, "22"},
        {"imaps", -1, "993"},   {"imap3", -1, "220"}, {"imap", -1, "143"},    {"ftp", -1, "21"},
        {"ftps", -1, "990"},    {"irc", -1, "194"},   {"ldap", -1, "389"},    {"ldaps", -1, "636"},
        {"pop3", -1, "110"},    {"pop3s", -1, "995"}, {"smtp", -1, "25"},     {"time", -1, "37"},
        {"socks", -1, "1080"},  {"socks4", -1, "1080"}, {"Socks5", -1, "1080"}, {"telnet", -1, "23"},
        {"submission", -1, "587"}, {"hxxp", 7, "7"},  {"ixxx", -1, "-"},      {"ssh2", -1, "-"},
        {"gopher", 70, "70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const port_t fallback = c.fallback < 0 ? port_t() : port_t(static_cast<unsigned short>(c.fallback));
        EXPECT_EQ(show(serviceToPort(c.name, fallback)), c.port);
    }
}

TEST(UrlText, EncodeDecodeSplit) {
    EXPECT_EQ(urlEncode(std::string("a b~c/\xc3\xbc")), "a%20b~c%2F%C3%BC");
    EXPECT_EQ(urlEncode(velmora::u8string("-._~AZaz09+")), "-._~AZaz09%2B");
    EXPECT_THROW(urlEncode(std::string("\xff")), velmora::unicode::conversion_error);

    const struct {
        const char* text;
        std::string decoded;
    } decodes[] = {
        {"%41%4", std::string("A\x04")},
        {"100%", "100"},
        {"a+b", "a b"},
        {"%c3%BC", "\xc3\xbc"},
        {"", ""},
    };
    for (const auto& c : decodes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(urlDecode(c.text), c.decoded);
    }
    EXPECT_THROW(urlDecode("%g1"), std::bad_cast);
    EXPECT_THROW(urlDecode("%1g"), std::bad_cast);
    EXPECT_THROW(urlDecode("%%41"), std::bad_cast);
    EXPECT_EQ(urlDecode("%FF"), "\xff");

    EXPECT_TRUE(parseUrlParams("").empty());
    EXPECT_EQ(show(parseUrlParams("a=1&")), "(a,1)");
    EXPECT_EQ(show(parseUrlParams("&")), "(,)");
    EXPECT_EQ(show(parseUrlParams("a=b=c")), "(a,b=c)");
    paramlist_t list{{"x", "y"}};
    parseUrlParams("z", list);
    EXPECT_EQ(show(list), "(x,y)(z,)");

    const paramlist_t pairs{{"OAuth_Token", "x"}, {"oauth_token", "y"}};
    EXPECT_EQ(*findParam(pairs, "oauth_token"), "x");
    EXPECT_FALSE(findParam(pairs, "oauth_verifier"));

    EXPECT_EQ(parseBodyParam("Content-Type:  text/plain \r"), std::make_pair(std::string("Content-Type"), std::string("text/plain")));
    EXPECT_EQ(parseBodyParam("a: b: c"), std::make_pair(std::string("a"), std::string("b: c")));
    EXPECT_EQ(parseBodyParam("no colon"), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(parseBodyParam(": v"), std::make_pair(std::string(), std::string("v")));
}

std::mt19937 gen(3986);

int pick(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(gen);
}

// Random text of code points from a mix of ASCII, Latin, CJK and astral ones.
std::wstring random_text(int maxLength)
{
    static const std::wstring extra = L"\u00e9\u00fc\u00df\u20ac\u6f22\u5b57\U0001F600\u0430\u03b1";
    std::wstring s;
    const int n = pick(maxLength + 1);
    for (int i = 0; i < n; ++i)
        s += pick(4) ? wchar_t(32 + pick(95)) : extra[pick(int(extra.size()))];
    return s;
}

// urlEncode against python's quote(s, safe='-._~'), and urlDecode of the
// result back to the text.
TEST(UrlText, EncodingAgreesWithPython) {
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i)
        texts.push_back(velmora::u8string(random_text(12)).string());
    const auto answers = commstest::python_answers(
        "from urllib.parse import quote\n"
        "for t in requests:\n"
        "    answers.append(quote(t, safe='-._~'))\n",
        texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text: " + texts[i]);
        const std::string encoded = urlEncode(texts[i]);
        EXPECT_EQ(encoded, answers[i]);
        EXPECT_EQ(urlDecode(encoded), texts[i]);
    }
}

std::string random_chars(const std::string& alphabet, int minLength, int maxLength)
{
    std::string s;
    const int n = minLength + pick(maxLength - minLength + 1);
    for (int i = 0; i < n; ++i)
        s += alphabet[pick(int(alphabet.size()))];
    return s;
}

// Escaped UTF-8 of a random text, or literal characters that need no escape.
std::string random_component(const std::string& literal)
{
    std::string out;
    const int n = pick(6);
    for (int i = 0; i < n; ++i) {
        if (pick(3) == 0)
            out += urlEncode(velmora::u8string(random_text(2)));
        else
            out += random_chars(literal, 1, 3);
    }
    return out;
}

struct random_url_t {
    std::string text;        // what we parse
    std::string peerText;    // what python parses: the same, with the scheme we default to
};

random_url_t random_url()
{
    static const char* schemes[] = {"http", "https", "HTTP", "ftp", "socks5", "telnet", ""};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string scheme = schemes[pick(7)];
    std::string rest;
    if (pick(5) == 0) {
        rest += random_component(letters + "-._~!$&'()*+,;=");
        if (pick(2))
            rest += ":" + random_component(letters + "-._~!$&'()*+,;=:");
        rest += "@";
    }
    switch (pick(4)) {
    case 0:
        rest += std::to_string(pick(256)) + "." + std::to_string(pick(256)) + "." + std::to_string(pick(256)) + "." +
                std::to_string(pick(256));
        break;
    case 1: {
        static const char* v6[] = {"::1", "fe80::1:2", "2001:DB8::", "::ffff:1.2.3.4", "1:2:3:4:5:6:7:8"};
        rest += std::string("[") + v6[pick(5)] + "]";
        break;
    }
    default: {
        const int labels = 1 + pick(3);
        for (int i = 0; i < labels; ++i)
            rest += (i ? "." : "") + random_chars(letters, 1, 8) + (pick(4) ? "" : "-x");
    }
    }
    if (pick(3) == 0)
        rest += ":" + std::to_string(pick(65536));
    const std::string pathChars = letters + "-._~!$&'()*+,;=:@";
    const int segments = pick(4);
    for (int i = 0; i < segments; ++i)
        rest += "/" + random_component(pathChars);
    if (pick(2)) {
        rest += "?";
        const int pairs = 1 + pick(4);
        for (int i = 0; i < pairs; ++i) {
            // No empty pieces: python's parse_qsl drops them, we keep them.
            rest += (i ? "&" : "") + random_chars(letters, 1, 3) + random_component(letters + "-._~!$'()*,;:@/?");
            if (pick(4))
                rest += "=" + random_component(letters + "-._~!$'()*+,;:@/?=");
        }
    }
    if (pick(4) == 0)
        rest += "#" + random_component(pathChars + "?/#");
    if (scheme.empty() && rest.find_first_not_of(letters.substr(0, 52)) < rest.size() &&
        rest[rest.find_first_not_of(letters.substr(0, 52))] == '=')
        return random_url();  // would name a service
    random_url_t u;
    u.text = scheme.empty() ? rest : scheme + "://" + rest;
    u.peerText = scheme.empty() ? "http://" + rest : u.text;
    return u;
}

// Our reading of a URL in the form the peer prints.
std::string describe(const url_t& u)
{
    std::string host = velmora::tolower(u.hostText().string());
    if (host.size() > 2 && host.front() == '[')
        host = host.substr(1, host.size() - 2);
    std::ostringstream out;
    out << u.scheme() << "|" << testsupport::hex(u.user().value_or("")) << "|"
        << testsupport::hex(u.password().value_or("")) << "|" << host << "|" << show(u.writtenPort()) << "|"
        << u.path() << "|";
    for (const auto& [n, v] : u.params())
        out << testsupport::hex(n) << "=" << testsupport::hex(v) << ";";
    out << "|" << u.full(false);
    return out.str();
}

// python's urlsplit, parse_qsl and quote as the peer on random URLs.
// Departures, kept out of the generator and shown in the tables above: a
// text without "://" takes the scheme "http" (python reads it as a path);
// the user information ends at the first "@" (python: the last); a port
// text that is no number stays in the host (python fails); empty query
// pieces give empty pairs (python drops them); the path "" is written "/".
TEST(Url, AgreesWithPythonOnRandomUrls) {
    std::vector<random_url_t> urls;
    std::vector<std::string> requests;
    for (int i = 0; i < 10000; ++i) {
        urls.push_back(random_url());
        requests.push_back(urls.back().peerText);
    }
    const auto answers = commstest::python_answers(
        "from urllib.parse import urlsplit, parse_qsl, unquote_to_bytes, quote\n"
        "def hx(s): return s.encode('utf-8', 'surrogatepass').hex()\n"
        "for t in requests:\n"
        "    u = urlsplit(t)\n"
        "    user = unquote_to_bytes(u.username).hex() if u.username is not None else ''\n"
        "    pw = unquote_to_bytes(u.password).hex() if u.password is not None else ''\n"
        "    port = '-' if u.port is None else str(u.port)\n"
        "    pairs = parse_qsl(u.query, keep_blank_values=True)\n"
        "    path = u.path or '/'\n"
        "    host = u.hostname\n"
        "    shown = '[' + host + ']' if ':' in host else host\n"
        "    full = u.scheme + '://' + shown + ('' if u.port is None else ':' + port) + path\n"
        "    if pairs:\n"
        "        full += '?' + '&'.join(quote(n, safe='-._~') + '=' + quote(v, safe='-._~') for n, v in pairs)\n"
        "    answers.append('|'.join([u.scheme, user, pw, host, port, path,\n"
        "        ''.join(hx(n) + '=' + hx(v) + ';' for n, v in pairs), full]))\n",
        requests);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE("url: " + urls[i].text);
        EXPECT_EQ(describe(url_t(urls[i].text, "")), answers[i]);
    }
}

// Host names beyond ASCII against python's idna codec (IDNA 2003, label by
// label). The labels use code points that nameprep leaves as they are,
// since we do not map or normalise; ASCII labels may be in any case.
TEST(Url, InternationalHostsAgreeWithPythonIdna) {
    static const std::wstring pool = L"abcxyzABC019-\u00e4\u00f6\u00fc\u00e9\u00e8\u00f1\u00e7\u00f8\u00e5\u00e6"
                                     L"\u6f22\u5b57\u65e5\u672c\u0430\u0431\u0432\u044f\u03b1\u03b2\u03c9\u4e2d";
    std::vector<std::string> hosts;
    for (int i = 0; i < 10000; ++i) {
        std::wstring host;
        const int labels = 1 + pick(3);
        for (int l = 0; l < labels; ++l) {
            std::wstring label;
            const int n = 1 + pick(10);
            for (int k = 0; k < n; ++k)
                label += pool[pick(int(pool.size()))];
            if (label.front() == L'-' || label.back() == L'-')
                label = L"q" + label + L"q";
            host += (l ? L"." : L"") + label;
        }
        hosts.push_back(velmora::u8string(host).string());
    }
    const auto answers = commstest::python_answers(
        "for t in requests:\n"
        "    answers.append(t.encode('idna').decode('ascii').lower())\n",
        hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE("host: " + hosts[i]);
        EXPECT_EQ(url_t("http://" + hosts[i] + "/", "").host(false), answers[i]);
    }
}

// Any text either reads as a URL or fails with the errors the header names.
TEST(Url, ArbitraryTextsReadOrFailCleanly) {
    const std::string alphabet = "htps:/@?#&=%+[]:.-_~aZ09 \xc3\xbc\xff";
    for (int i = 0; i < 10000; ++i) {
        const std::string text = random_chars(alphabet, 0, 24);
        SCOPED_TRACE(testsupport::hex(text));
        try {
            const url_t u(text, "");
            EXPECT_FALSE(u.scheme().empty());
            EXPECT_EQ(u.path().substr(0, 1), "/");
            u.full(true);
            u.hostAsIp();
        } catch (const std::bad_cast&) {
        } catch (const velmora::unicode::conversion_error&) {
        } catch (const std::invalid_argument&) {
            EXPECT_NE(text.find(' '), std::string::npos);  // only a blank in the host
        }
    }
}

}  // namespace

