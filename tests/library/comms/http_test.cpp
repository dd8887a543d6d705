/*
 * Tests the HTTP/1.0 client code on strings, with no network involved. Requests are built from a
 * URL, parameters, header lines and body lines, and wireText() turns them into the bytes to
 * compare. Replies go the other way: single lines are fed to the status and header parsers, then
 * whole replies to readResponse, which yields a response_t and puts cookies into a jar. That jar
 * links the two directions, since wireText() takes its Cookie line from it. The last test feeds
 * randomly damaged replies.
 */
#include "velmora/comms/http.h"

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commstest.h"
#include "velmora/unicode.h"

namespace {

using namespace velmora::comms;
using namespace velmora::comms::http;

url_t U(const std::string& text)
{
    return url_t(text, "");
}

// Fills a jar as if one origin had sent the given Set-Cookie values in this order. The entries are
// values without the header name, because they go straight to update() and skip the header line
// parser.
cookiejar_t jar_of(const std::string& origin, const std::vector<std::string>& setCookies)
{
    cookiejar_t jar;
    for (const auto& s : setCookies)
        jar.update(U(origin), s);
    return jar;
}

TEST(HttpRequest, ExactBytes) {
    // An empty jar gives no Cookie line at all, so the expected texts below show the rest of the
    // request alone.
    const cookiejar_t none;

    request_t get(U("http://h/users/me"), http::get);
    get.addParam("a", "1");
    EXPECT_EQ(get.wireText(none), "GET /users/me?a=1 HTTP/1.0\r\nHost: h\r\n\r\n");
    // url() includes the parameter added after construction, not just the URL passed in.
    EXPECT_EQ(get.url(), "http://h/users/me?a=1");

    // Given as B then a, but sent as a=1; B=2: the order ignores case. A plain byte sort would put
    // B (66) before a (97).
    const cookiejar_t jar = jar_of("http://h/", {"B=2", "a=1"});
    EXPECT_EQ(get.wireText(jar), "GET /users/me?a=1 HTTP/1.0\r\nHost: h\r\nCookie: a=1; B=2\r\n\r\n");

    // This URL needs normalizing: the host becomes lower case, %7e becomes ~, and port 8443 stays
    // because it is not the https default. The parameter then joins the existing query with &, and
    // its blank and ampersand are escaped as %20 and %26.
    request_t post(U("https://API.Example.com:8443/users/me/commands?x=%7e"), http::post);
    post.addParam("q", "a b&c");
    post.addHeaderLine("Content-Type: application/x-www-form-urlencoded");
    post.addHeaderLine(std::string("X-Zuzedozav-Api-Version: 2"));
    // Each body line gets a CRLF on the wire and Content-Length counts it: a=1 takes 5 bytes and
    // b=22 takes 6, together 11.
    post.addBodyLine("a=1");
    post.addBodyLine(velmora::u8string("b=22"));
    EXPECT_TRUE(post.secure());
    EXPECT_EQ(post.wireText(none),
              "POST /users/me/commands?x=~&q=a%20b%26c HTTP/1.0\r\n"
              "Host: api.example.com:8443\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "X-Zuzedozav-Api-Version: 2\r\n"
              "Content-Length: 11\r\n"
              "\r\n"
              "a=1\r\n"
              "b=22\r\n");
    // Just the two added lines. Host and Content-Length appear in the wire text but are not stored
    // with the request.
    EXPECT_EQ(post.getHeaderLines().size(), 2u);
    EXPECT_EQ(post.getBodyLines().size(), 2u);
    EXPECT_EQ(post.reqtype(), http::post);

    // No body lines, no Content-Length, POST included.
    EXPECT_EQ(request_t(U("http://h/p"), http::post).wireText(none), "POST /p HTTP/1.0\r\nHost: h\r\n\r\n");
    // A body line of UTF-8 counts its bytes.
    request_t utf(U("http://h/"), http::post);
    // The letter takes 2 bytes and the CRLF 2 more, hence a length of 4; counting characters would
    // give 3.
    utf.addBodyLine("\xc3\xbc");
    EXPECT_EQ(utf.wireText(none), "POST / HTTP/1.0\r\nHost: h\r\nContent-Length: 4\r\n\r\n\xc3\xbc\r\n");
}

TEST(HttpRequest, HostAndRequestLines) {
    const cookiejar_t none;
    // A port is dropped from Host only when it is the default of the URL's own scheme: https with
    // 443 loses it, https with 80 keeps it. CONNECT names the port even when it is the default, as
    // "H" becoming h:80 shows, and sends no Host line. IPv6 addresses keep their brackets in both
    // forms.
    const struct {
        const char* url;
        requesttype_t method;
        const char* text;
    } cases[] = {
        {"http://192.0.2.7/x", http::get, "GET /x HTTP/1.0\r\nHost: 192.0.2.7\r\n\r\n"},
        {"http://[2001:db8::7]:8080/x", http::get, "GET /x HTTP/1.0\r\nHost: [2001:db8::7]:8080\r\n\r\n"},
        {"http://[::1]/x", http::get, "GET /x HTTP/1.0\r\nHost: [::1]\r\n\r\n"},
        {"http://h:80/x", http::get, "GET /x HTTP/1.0\r\nHost: h\r\n\r\n"},
        {"https://h:443/x", http::get, "GET /x HTTP/1.0\r\nHost: h\r\n\r\n"},
        {"https://h:80/x", http::get, "GET /x HTTP/1.0\r\nHost: h:80\r\n\r\n"},
        {"http://a1.b2.c3.d4/", http::get, "GET / HTTP/1.0\r\nHost: a1.b2.c3.d4\r\n\r\n"},
        {"http://h:8080/a%20b", http::get, "GET /a%20b HTTP/1.0\r\nHost: h:8080\r\n\r\n"},
        {"http://Bücher.example/", http::get, "GET / HTTP/1.0\r\nHost: xn--bcher-kva.example\r\n\r\n"},
        {"http://h:443", http::connect, "CONNECT h:443 HTTP/1.0\r\n\r\n"},
        {"H", http::connect, "CONNECT h:80 HTTP/1.0\r\n\r\n"},
        {"http://[::1]:8443/", http::connect, "CONNECT [::1]:8443 HTTP/1.0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(request_t(U(c.url), c.method).wireText(none), c.text);
    }
    request_t proxy(U("http://h:443"), http::connect);
    // A CONNECT request still carries header lines added by hand, though it writes none of its
    // own.
    proxy.addHeaderLine("Proxy-Authorization: Basic dTpw");
    EXPECT_EQ(proxy.wireText(none), "CONNECT h:443 HTTP/1.0\r\nProxy-Authorization: Basic dTpw\r\n\r\n");
}

TEST(HttpRequest, SchemesMethodsAndText) {
    EXPECT_FALSE(request_t(U("h/x"), http::get).secure());
    // A default-constructed URL is accepted and counts as not secure; a missing scheme is no
    // error, unlike the wrong one below.
    EXPECT_FALSE(request_t(url_t(), http::get).secure());
    EXPECT_TRUE(request_t(U("HTTPS://h/"), http::get).secure());
    try {
        // The constructor itself throws, so a request with an unusable scheme never exists.
        request_t(U("ftp://h/"), http::get);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad scheme for HTTP request: ftp");
    }
    EXPECT_EQ(str(http::get), "GET");
    EXPECT_EQ(str(http::post), "POST");
    EXPECT_EQ(str(http::connect), "CONNECT");
    EXPECT_EQ(str(static_cast<requesttype_t>(7)), "???");

    request_t r(U("http://h/"), http::get);
    // The byte 0xFF cannot occur in UTF-8, and the 0xC3 on the next line starts a two-byte
    // sequence that never ends. Both are refused when added, not later when the request is
    // written.
    EXPECT_THROW(r.addHeaderLine(std::string("X: \xff")), velmora::unicode::conversion_error);
    EXPECT_THROW(r.addBodyLine(std::string("\xc3")), velmora::unicode::conversion_error);
    // The conversion fails before anything is stored, so a refused line leaves the request as it
    // was.
    EXPECT_TRUE(r.getHeaderLines().empty());
    EXPECT_TRUE(r.getBodyLines().empty());
}

TEST(HttpResponse, StatusLines) {
    const struct {
        const char* line;
        requesttype_t method;
        // Held in 64 bits: 18446744073709551615 is the largest value that fits, and one more reads
        // as 0. A code with a stray letter, such as 2x0, or a missing one also gives 0.
        std::uint64_t code;
        // Everything after the code, leading blank included and nothing trimmed, so "200  Two
        // blanks" keeps both double blanks. It is filled in even when the code is unreadable.
        const char* reason;
        // What the parser returns: true when the reply cannot have a body. That holds for 1xx, 204
        // and 304 under any method in the table, and for 2xx when the request was CONNECT. So 299
        // is true for connect and false for get, while 300 after connect is false.
        bool noBody;
    } cases[] = {
        {"HTTP/1.0 200 OK", http::get, 200, " OK", false},
        {"HTTP/1.1 404", http::get, 404, "", false},
        {"HTTP/1.0 2x0 Odd", http::get, 0, " Odd", false},
        {"HTTP/1.0 200  Two  blanks", http::get, 200, "  Two  blanks", false},
        {"  HTTP/1.0\t301\tMoved", http::get, 301, "\tMoved", false},
        {"HTTP/1.0 18446744073709551615 Max", http::get, 18446744073709551615ull, " Max", false},
        {"HTTP/1.0 18446744073709551616 Over", http::get, 0, " Over", false},
        {"HTTP/1.0", http::get, 0, "", false},
        {"", http::get, 0, "", false},
        {"HTTP/1.0 100 Continue", http::get, 100, " Continue", true},
        {"HTTP/1.0 199 X", http::post, 199, " X", true},
        {"HTTP/1.0 204 No Content", http::get, 204, " No Content", true},
        {"HTTP/1.0 304 Not Modified", http::post, 304, " Not Modified", true},
        {"HTTP/1.0 200 Connection established", http::connect, 200, " Connection established", true},
        {"HTTP/1.0 299 X", http::connect, 299, " X", true},
        {"HTTP/1.0 299 X", http::get, 299, " X", false},
        {"HTTP/1.0 205 Reset", http::get, 205, " Reset", false},
        {"HTTP/1.0 300 Choices", http::connect, 300, " Choices", false},
        {"HTTP/1.0 0 Zero", http::get, 0, " Zero", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        response_t r;
        EXPECT_EQ(r._parseFirstHeaderLine(c.line, c.method), c.noBody);
        EXPECT_EQ(r.statuscode(), c.code);
        EXPECT_EQ(r.reasonphrase(), c.reason);
    }
}

// One header line at a time: what is stored, the content length after it,
// or the error it raises (the line then is not stored).
TEST(HttpResponse, HeaderLines) {
    const struct {
        // Fed in order into the same state, so a row can test how a line acts on the ones before
        // it. Folding is one case: a line that starts with a blank or tab is joined with a single
        // space, giving "X-Long: one two three".
        std::vector<std::string> lines;
        std::vector<std::string> stored;
        // Stays at -1 until a Content-Length has been read, which keeps a missing length apart
        // from a length of 0.
        int length;
        const char* error;
    } cases[] = {
        {{"content-length:  42 "}, {"content-length:  42 "}, 42, nullptr},
        {{"Content-Length: 007"}, {"Content-Length: 007"}, 7, nullptr},
        {{"Content-Length: 0"}, {"Content-Length: 0"}, 0, nullptr},
        {{"Content-Length: 5", "Content-Length: 5"}, {"Content-Length: 5", "Content-Length: 5"}, 5, nullptr},
        {{"Content-Length: 5", "Content-Length: 6"}, {"Content-Length: 5"}, 5,
         "conflicting Content-Length values in reply"},
        {{"Content-Length: +7"}, {}, -1, "invalid Content-Length in reply: +7"},
        {{"Content-Length: -5"}, {}, -1, "invalid Content-Length in reply: -5"},
        {{"Content-Length: abc"}, {}, -1, "invalid Content-Length in reply: abc"},
        {{"Content-Length:"}, {}, -1, "invalid Content-Length in reply: "},
        {{"Content-Length: 5, 5"}, {}, -1, "invalid Content-Length in reply: 5, 5"},
        {{"Content-Length: 4294967296"}, {}, -1, "value too big for requested type"},
        {{"Transfer-Encoding: chunked"}, {}, -1,
         "reply uses Transfer-Encoding chunked, which an HTTP/1.0 client does not read"},
        {{"transfer-encoding: gzip, chunked"}, {}, -1,
         "reply uses Transfer-Encoding gzip, chunked, which an HTTP/1.0 client does not read"},
        {{"Transfer-Encoding: identity"}, {"Transfer-Encoding: identity"}, -1, nullptr},
        // Odd lines are kept as they came.
        {{"no colon here", ": v", "X-A:b"}, {"no colon here", ": v", "X-A:b"}, -1, nullptr},
        // Folded lines join the line before them.
        {{"X-Long: one", "  two", "\tthree"}, {"X-Long: one two three"}, -1, nullptr},
        {{" leading"}, {}, -1, "reply header begins with a continuation line"},
        {{"Content-Length: 1", " 2"}, {"Content-Length: 1"}, 1, "folded Content-Length header line in reply"},
        {{"Set-Cookie: a=1", " ; Path=/"}, {"Set-Cookie: a=1"}, -1, "folded Set-Cookie header line in reply"},
        {{std::string(cMaxLineLength, 'x')}, {std::string(cMaxLineLength, 'x')}, -1, nullptr},
        {{std::string(cMaxLineLength + 1, 'x')}, {}, -1, "reply header line longer than 16384 bytes"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because two rows hold lines of 16384 bytes and more.
        SCOPED_TRACE(c.lines.front().substr(0, 40));
        std::vector<std::string> stored;
        int length = -1;
        cookiejar_t jar;
        std::string error;
        // The first line that throws ends the row. The checks below then see the state left at
        // that point, for example one stored line and a length of 5 after a conflicting 6.
        try {
            for (const auto& l : c.lines)
                request_t::processReceiveHeaderLine(stored, l, length, jar, U("http://h/"));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(stored, c.stored);
        // A failing line must not change the length either. In the folded Content-Length row it is
        // already 1 when the continuation arrives, and it stays 1.
        EXPECT_EQ(length, c.length);
    }

    std::vector<std::string> stored;
    int length = -1;
    cookiejar_t jar;
    // Fills the reply exactly to its limit. The lines are identical on purpose: repeated headers
    // are stored separately and each one counts.
    for (std::size_t i = 0; i < cMaxHeaderLines; ++i)
        request_t::processReceiveHeaderLine(stored, "X: y", length, jar, U("http://h/"));
    try {
        request_t::processReceiveHeaderLine(stored, "X: y", length, jar, U("http://h/"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "reply has more than 256 header lines");
    }
    // The refused line was not added, so the count stops at the limit and does not pass it.
    EXPECT_EQ(stored.size(), cMaxHeaderLines);
}

// Joins the cookies the way a Cookie header does, such as "a=1; B=2", and gives an empty text for
// none. Domain, path and flags are left out, so tests that need them look at the cookie itself.
std::string names_and_values(const std::vector<cookie_t>& cookies)
{
    std::string out;
    for (const auto& c : cookies)
        out += (out.empty() ? "" : "; ") + c.name + "=" + c.value;
    return out;
}

TEST(HttpCookies, UpdateByName) {
    cookiejar_t jar;
    const url_t origin = U("http://h/");
    // Sends a whole header line through the reply parser, not just the value to the jar. The
    // stored lines and the length are thrown away after each call, so the jar is all that carries
    // over.
    auto apply = [&](const std::string& line) {
        std::vector<std::string> stored;
        int length = -1;
        request_t::processReceiveHeaderLine(stored, line, length, jar, origin);
    };
    apply("Set-Cookie: colour=blue; Path=/; HttpOnly");
    EXPECT_EQ(names_and_values(jar.matching(origin)), "colour=blue");
    // Both the header name and the cookie name match without regard to case. The old cookie gets
    // the new value but keeps its first spelling, colour.
    apply("set-cookie: COLOUR=red");
    EXPECT_EQ(names_and_values(jar.matching(origin)), "colour=red");
    // An empty value removes a cookie that the jar already holds.
    apply("Set-Cookie: colour=; Max-Age=0");
    EXPECT_TRUE(jar.empty());
    // Without an equals sign, or without a name before it, the line is ignored and raises no
    // error.
    apply("Set-Cookie: flag");
    apply("Set-Cookie: =nameless");
    EXPECT_TRUE(jar.empty());
    // The name ends at the first equals sign, so the value here is b=c.
    apply("Set-Cookie: a=b=c");
    // With no such cookie to remove, an empty value is stored like any other.
    apply("Set-Cookie: new=");
    // Blanks around the name and the value are trimmed, while the one inside "v w" stays.
    apply("Set-Cookie:  spaced  =  v w ;Secure");
    // Asks for cookies() and not matching(origin), because the Secure cookie would not be sent to
    // this http origin.
    EXPECT_EQ(names_and_values(jar.cookies()), "a=b=c; new=; spaced=v w");
    EXPECT_TRUE(jar.cookies()[2].secure);

    auto shared = boost::shared_ptr<cookiejar_t>(new cookiejar_t);
    request_t::updateCookieJar(shared, origin, "x=1");
    // A null jar is allowed and the call does nothing.
    request_t::updateCookieJar(boost::shared_ptr<cookiejar_t>(), origin, "x=1");
    EXPECT_EQ(names_and_values(shared->cookies()), "x=1");
}

// Which requests a cookie goes to, by the host, path and scheme that set it
// and its Domain, Path and Secure attributes.
TEST(HttpCookies, DomainPathAndSecureMatching) {
    // Without a Domain the cookie goes back to its exact host only. Without a usable Path it gets
    // the directory of the origin's path: /users/me gives /users, which covers /users/x but
    // neither /usersx nor /. A Domain covers the host itself and names ending in a dot plus the
    // domain, so badexample.com is outside example.com; its leading dot and its case do not
    // matter.
    const struct {
        const char* origin;
        const char* setCookie;
        std::vector<const char*> sentTo;
        // Where a cookie must be refused outright, sentTo is empty and this list usually names the
        // origin itself, which shows that the jar kept nothing for it.
        std::vector<const char*> notSentTo;
    } cases[] = {
        {"http://api.example.com/users/me", "s=1",
         {"http://api.example.com/users/x", "http://API.example.com/users", "https://api.example.com/users/me/a"},
         {"http://example.com/users/me", "http://www.api.example.com/users/me", "http://api.example.com/",
          "http://api.example.com/usersx"}},
        {"http://api.example.com/a/b", "s=1; Path=/", {"http://api.example.com/", "http://api.example.com/z"}, {}},
        {"http://api.example.com/", "s=1; Domain=.Example.COM",
         {"http://example.com/", "http://www.example.com/x", "http://a.b.example.com/"},
         {"http://badexample.com/", "http://example.org/"}},
        {"http://api.example.com/", "s=1; domain=example.com; path=/docs",
         {"http://www.example.com/docs", "http://www.example.com/docs/x"},
         {"http://www.example.com/", "http://www.example.com/docsx"}},
        {"http://api.example.com/", "s=1; Path=/docs/", {"http://api.example.com/docs/x"},
         {"http://api.example.com/docs"}},
        {"http://api.example.com/", "s=1; Path=relative", {"http://api.example.com/"}, {}},
        {"https://api.example.com/", "s=1; Secure", {"https://api.example.com/"}, {"http://api.example.com/"}},
        // Domains that do not cover the host, and top-level domains, set nothing.
        {"http://api.example.com/", "s=1; Domain=other.com", {}, {"http://api.example.com/", "http://other.com/"}},
        {"http://api.example.com/", "s=1; Domain=www.api.example.com", {},
         {"http://www.api.example.com/", "http://api.example.com/"}},
        {"http://api.example.com/", "s=1; Domain=com", {}, {"http://api.example.com/", "http://x.com/"}},
        // An IP literal only ever matches itself.
        {"http://10.0.0.1/", "s=1", {"http://10.0.0.1/"}, {"http://10.0.0.2/"}},
        {"http://10.0.0.1/", "s=1; Domain=0.0.1", {}, {"http://10.0.0.1/"}},
        {"http://10.0.0.1/", "s=1; Domain=10.0.0.1", {"http://10.0.0.1/"}, {"http://x.10.0.0.1/"}},
        // International hosts compare in their IDNA form.
        {"http://Bücher.example/", "s=1", {"http://xn--bcher-kva.example/", "http://bücher.example/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + c.setCookie);
        // A new jar per row, so a cookie from an earlier row cannot satisfy a later one.
        const cookiejar_t jar = jar_of(c.origin, {c.setCookie});
        for (const char* to : c.sentTo)
            EXPECT_EQ(names_and_values(jar.matching(U(to))), "s=1") << to;
        for (const char* to : c.notSentTo)
            EXPECT_EQ(names_and_values(jar.matching(U(to))), "") << to;
    }
}

TEST(HttpCookies, SameNameOnTwoPaths) {
    cookiejar_t jar = jar_of("http://h/", {"id=root", "b=1"});
    // The default path here is /a, so this is a second cookie beside id=root, although the names
    // differ only in case. An update replaces a cookie only when the path agrees as well.
    jar.update(U("http://h/a/x"), "ID=deep");
    jar.update(U("http://h/"), "A=first");
    // Sorted by name without case, and for the two cookies of the same name the one with the
    // deeper path comes first.
    EXPECT_EQ(names_and_values(jar.matching(U("http://h/a/y"))), "A=first; b=1; ID=deep; id=root");
    EXPECT_EQ(names_and_values(jar.matching(U("http://h/"))), "A=first; b=1; id=root");
    // Deletes the cookie of path /a alone; id=root belongs to path / and is still sent.
    jar.update(U("http://h/a/x"), "id=");
    EXPECT_EQ(names_and_values(jar.matching(U("http://h/a/y"))), "A=first; b=1; id=root");

    request_t r(U("http://h/a/y"), http::get);
    EXPECT_EQ(r.wireText(jar), "GET /a/y HTTP/1.0\r\nHost: h\r\nCookie: A=first; b=1; id=root\r\n\r\n");
    // Cookies of one host never go to another.
    EXPECT_EQ(request_t(U("http://other/"), http::get).wireText(jar), "GET / HTTP/1.0\r\nHost: other\r\n\r\n");
}

TEST(HttpCookies, LoggedWithoutValues) {
    // Must exist before the jar is used, or the first messages would be missed.
    commstest::log_capture_t capture;
    cookiejar_t jar;
    jar.update(U("http://h/"), "B=secret2");
    jar.update(U("http://h/"), "a=secret1");
    // A changed value for a known cookie logs the name and label but neither "is new" nor
    // "exists".
    jar.update(U("http://h/"), "a=secret3");
    // The returned text is not needed; the call is made for its "Sent cookies" message, which
    // lists the names in sending order.
    request_t(U("http://h/"), http::get).wireText(jar);
    jar.update(U("http://h/"), "B=");
    // Comparing the full list, and not searching for single texts, makes any extra line fail too,
    // including one that shows a value.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "dbg:   Cookie: B", "dbg:     label = B", "dbg:     is new, adding",
                                   "dbg:   Cookie: a", "dbg:     label = a", "dbg:     is new, adding",
                                   "dbg:   Cookie: a", "dbg:     label = a",
                                   "dbg: Sent cookies: a; B",
                                   "dbg:   Cookie: B", "dbg:     label = B", "dbg:     exists, deleting",
                               }));
}

TEST(HttpResponse, BodyLinesAndHeaders) {
    const struct {
        std::string body;
        // False leaves the response without a body object, which is different from a body of no
        // bytes.
        bool present;
        // Lines end at LF and a CR is dropped wherever it stands, so "x\ry\n" gives xy. A last
        // line without LF still counts, while a final LF does not add an empty line.
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", true, {"a", "b"}},
        {"a\n\nb", true, {"a", "", "b"}},
        {"a\r", true, {"a"}},
        {"a\r\n", true, {"a"}},
        {"x\ry\n", true, {"xy"}},
        {"", true, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        response_t r;
        if (c.present)
            r.body(response_t::body_t(new std::vector<char>(c.body.begin(), c.body.end())));
        EXPECT_EQ(r.bodyLines(), c.lines);
        EXPECT_EQ(r.bodyLength(), c.body.size());
        // An empty body gives a null pointer even when the body object exists, so callers have to
        // test the pointer before reading.
        EXPECT_EQ(r.bodyBytes() != nullptr, !c.body.empty());
    }

    response_t r;
    // headerLines() gives access to the stored lines themselves, so they can be set here without
    // parsing a reply.
    r.headerLines() = {"X-Zuzedozav-Sync-Time: 123", ": v", "X-Zuzedozav-Sync-Time: 456", "odd"};
    // The first of two headers with the same name wins, the name is matched without case, and the
    // blank after the colon is not part of the value.
    EXPECT_EQ(*r.findHeader("x-zuzedozav-sync-time"), "123");
    EXPECT_EQ(*r.findHeader(""), "v");
    EXPECT_FALSE(r.findHeader("X-Missing"));
    // The name asked for is not trimmed, so a leading blank finds nothing.
    EXPECT_FALSE(r.findHeader(" X-Zuzedozav-Sync-Time"));

    // Copies share the body bytes.
    r.body(response_t::body_t(new std::vector<char>{'a'}));
    const response_t copy = r;
    // Equal pointers mean one shared buffer; equal contents alone would not prove that.
    EXPECT_EQ(copy.bodyBytes(), r.bodyBytes());
    EXPECT_EQ(copy.headerLines(), r.headerLines());
}

TEST(HttpResponse, BodyCheck) {
    response_t none;
    response_t seven;
    seven.body(response_t::body_t(new std::vector<char>(7, 'x')));
    const struct {
        const response_t* r;
        bool cleanEnd;
        // Any negative number, -1 and -5 alike, means the body runs until the connection closes,
        // so a clean end is required. A positive number must equal the bytes received, and then
        // the kind of end does not matter: 7 of 7 passes without a clean one. With 0 nothing is
        // compared, even if 7 bytes are there.
        int expected;
        const char* text;
    } cases[] = {
        {&none, false, -1, "expected to read to clean shutdown, but never received it"},
        {&seven, false, -5, "expected to read to clean shutdown, but never received it"},
        {&none, true, -1, nullptr},
        {&seven, false, 0, nullptr},
        {&none, false, 0, nullptr},
        {&seven, false, 7, nullptr},
        {&seven, true, 10, "expected 10 bytes, received 7 instead"},
        {&none, true, 10, "expected 10 bytes, received null body instead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto text = c.r->_checkForBodyErrors(c.cleanEnd, c.expected);
        // Puts "-" in place of "no error" on both sides, so that an absent message and an expected
        // one can be compared as plain text.
        EXPECT_EQ(text.value_or("-"), c.text ? c.text : "-");
    }
}

// Whole replies as a server sends them.
TEST(HttpResponse, CannedReplies) {
    const struct {
        const char* name;
        std::string reply;
        requesttype_t method;
        bool cleanEnd;
        // 0 marks a failed read, and the reason then holds the error message in place of the
        // server's phrase.
        std::uint64_t code;
        std::string reason;
        // Counts the lines stored before the reply ended or failed. Folded lines count once: the
        // row with X-Long has five header lines on the wire and 4 here.
        std::size_t headers;
        // A Content-Length of 0 leaves no body object, but reading to the end of an empty reply
        // leaves an empty one. A body cut short is kept beside the error: 7 of 10 bytes arrive and
        // all 7 can be read. Bytes beyond the stated length are dropped.
        std::string body;  // "<none>": no body
    } cases[] = {
        {"plain", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello", http::get, true,
         200, " OK", 2, "hello"},
        {"bare LF", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", http::get, true, 200, " OK", 1, "hi"},
        {"extra bytes after the length", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi there", http::get, true,
         200, " OK", 1, "hi"},
        {"to the end", "HTTP/1.0 200 OK\r\n\r\nall\r\nof it", http::get, true, 200, " OK", 0, "all\r\nof it"},
        {"to the end, empty", "HTTP/1.0 200 OK\r\n\r\n", http::get, true, 200, " OK", 0, ""},
        {"to an unclean end", "HTTP/1.0 200 OK\r\n\r\npart", http::get, false, 0,
         "src/comms/http 308:expected to read to clean shutdown, but never received it", 0, "part"},
        {"missing reason", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", http::get, true, 404, "", 1, "<none>"},
        {"no content", "HTTP/1.0 204 No Content\r\nContent-Length: 10\r\n\r\nignored", http::get, true, 204,
         " No Content", 1, "<none>"},
        {"not modified", "HTTP/1.0 304 Not Modified\r\n\r\n", http::get, true, 304, " Not Modified", 0, "<none>"},
        {"connect", "HTTP/1.0 200 Connection established\r\n\r\n\x16\x03", http::connect, true, 200,
         " Connection established", 0, "<none>"},
        {"redirect kept", "HTTP/1.0 301 Moved\r\nLocation: http://x/\r\nContent-Length: 0\r\n\r\n", http::get, true,
         301, " Moved", 2, "<none>"},
        {"server error", "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 3\r\n\r\nbad", http::post, true, 500,
         " Internal Server Error", 1, "bad"},
        {"folded and odd headers",
         "HTTP/1.0 200 OK\r\nX-Long: a\r\n\tb\r\nno colon\r\nX-Empty:\r\nContent-Length: 1\r\n\r\n!", http::get, true,
         200, " OK", 4, "!"},
        {"short body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n1234567", http::get, true, 0,
         "src/comms/http 308:expected 10 bytes, received 7 instead", 1, "1234567"},
        {"empty body under a length", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n", http::get, true, 0,
         "src/comms/http 308:expected 3 bytes, received 0 instead", 1, ""},
        {"nothing", "", http::get, true, 0, "error while waiting for first header line", 0, "<none>"},
        {"status line only", "HTTP/1.0 200 OK\r\n", http::get, true, 0, "error while waiting for header lines", 0,
         "<none>"},
        {"cut inside the header", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n", http::get, true, 0,
         "error while waiting for header lines", 1, "<none>"},
        {"garbage", "\x01\x02garbage\xff\r\n\r\n", http::get, true, 0, "no status code in the reply's first line", 0,
         "<none>"},
        {"odd code", "HTTP/1.0 2x0 Odd\r\n\r\n", http::get, true, 0, "no status code in the reply's first line", 0,
         "<none>"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", http::get, true,
         0, "reply uses Transfer-Encoding chunked, which an HTTP/1.0 client does not read", 0, "<none>"},
        {"bad length", "HTTP/1.0 200 OK\r\nA: 1\r\nContent-Length: -5\r\n\r\nabc", http::get, true, 0,
         "invalid Content-Length in reply: -5", 1, "<none>"},
        {"two lengths", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", http::get, true, 0,
         "conflicting Content-Length values in reply", 1, "<none>"},
        {"endless line", "HTTP/1.0 200 OK\r\nX: " + std::string(cMaxLineLength, 'y') + "\r\n\r\n", http::get, true,
         0, "reply line longer than 16384 bytes", 0, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cookiejar_t jar;
        // Broken replies do not throw out of this call; they come back as a response with code 0,
        // so good and bad rows share the same checks.
        const response_t r = readResponse(c.reply, c.method, U("http://h/"), jar, c.cleanEnd);
        EXPECT_EQ(r.statuscode(), c.code);
        EXPECT_EQ(r.reasonphrase(), c.reason);
        EXPECT_EQ(r.headerLines().size(), c.headers);
        EXPECT_EQ(r.body() ? std::string(r.body()->begin(), r.body()->end()) : "<none>", c.body);
    }
}

TEST(HttpResponse, CannedReplyCookiesAndLines) {
    // Used for both replies below, so the second one adds to the cookies of the first.
    cookiejar_t jar;
    const response_t ok = readResponse(
        "HTTP/1.0 200 OK\r\nSet-Cookie: sid=abc; Path=/\r\nX-Zuzedozav-Sync-Time: 99\r\n\r\nline 1\r\nline 2\r\n",
        http::get, U("https://api.h/users/me"), jar);
    EXPECT_EQ(ok.statuscode(), 200u);
    EXPECT_EQ(*ok.findHeader("x-zuzedozav-sync-time"), "99");
    EXPECT_EQ(ok.bodyLines(), (std::vector<std::string>{"line 1", "line 2"}));
    // Path=/ widens the cookie beyond /users, the directory it was set from, which is why /other
    // gets it.
    EXPECT_EQ(names_and_values(jar.matching(U("https://api.h/other"))), "sid=abc");

    // A failure keeps the cookies applied before it.
    const response_t failed = readResponse("HTTP/1.0 200 OK\r\nSet-Cookie: t=1\r\nContent-Length: x\r\n\r\n",
                                           http::get, U("http://api.h/"), jar);
    EXPECT_EQ(failed.statuscode(), 0u);
    // The bad Content-Length came after the Set-Cookie line, which had already taken effect. sid
    // was set over https but lacks Secure, so the http URL of the same host receives it too.
    EXPECT_EQ(names_and_values(jar.matching(U("http://api.h/"))), "sid=abc; t=1");
}

// Damaged replies: every one reads to a response, and a failed one always
// says why.
TEST(HttpResponse, DamagedRepliesFailWithAReason) {
    // One sample for each way a body can end: by its stated length, at the end of the connection,
    // and not present at all because of the status.
    const std::string samples[] = {
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nSet-Cookie: a=1; Path=/\r\n\r\nhello",
        "HTTP/1.1 404\r\nX-Long: a\r\n\tb\r\n\r\nbody to the end",
        "HTTP/1.0 204 No Content\r\nContent-Length: 10\r\n\r\n",
    };
    const std::string noise = "\r\n \t:;=0123456789-+HTTP/.\x00\xff";
    // The fixed seed repeats the same damage on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 gen(7230);
    // Gives an index from 0 to n - 1. n must not be 0, since n - 1 would wrap around to the
    // largest size_t and the index would lie far outside.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen); };
    for (int i = 0; i < 10000; ++i) {
        std::string reply = samples[pick(3)];
        const std::size_t edits = 1 + pick(6);
        // Makes one to six edits but stops once the reply is empty, because pick() has no valid
        // index for it.
        for (std::size_t e = 0; e < edits && !reply.empty(); ++e) {
            const std::size_t at = pick(reply.size());
            switch (pick(3)) {
            case 0:
                reply[at] = noise[pick(noise.size())];
                break;
            case 1:
                reply.insert(at, 1, noise[pick(noise.size())]);
                break;
            default:
                // Removes one to four bytes; near the end erase() takes just what is left.
                reply.erase(at, 1 + pick(4));
            }
        }
        // Shown in hex because the damaged text may hold control characters and line ends that a
        // report would hide.
        SCOPED_TRACE(testsupport::hex(reply));
        cookiejar_t jar;
        // The kind of end is chosen at random as well, so replies that read to the end are tried
        // with and without a clean one.
        const response_t r = readResponse(reply, http::get, U("http://h/"), jar, pick(2) == 0);
        if (r.statuscode() == 0) {
            EXPECT_FALSE(r.reasonphrase().empty());
        }
        // The result is ignored; the call checks that splitting whatever body came out neither
        // throws nor crashes.
        r.bodyLines();
    }
}

}  // namespace
