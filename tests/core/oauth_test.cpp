// OAuth signing and the token text: the signed request's shape, the base
// string's departures from RFC 5849 (whole-text sort, the written port, GET
// bodies only), the Authorization line reader, nonces and the stored token.
#include "oauth.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

#include "oauth_detail.h"
#include "velmora/base64.h"
#include "velmora/comms/http.h"
#include "velmora/comms/url.h"

namespace coretest {
namespace {

using velmora::comms::paramlist_t;
using velmora::comms::url_t;
using velmora::comms::http::request_t;
namespace http = velmora::comms::http;

const oauth::accountinfo_t account("9f86d081884c7d659a2feaa0c55ad015", "a3e941f5ab3af146d01530b6d2893f80",
                                   "https://zuzedozav.example/api/oauth-request-token",
                                   "https://zuzedozav.example/api/oauth-authorize",
                                   "https://zuzedozav.example/api/oauth-access-token");
// The secret holds "%", "," and "}", which must be escaped when it enters the signing key: it
// becomes s3cr%25t%2C%7D there.
const oauth::token_t access("ac2e55", "s3cr%t,}");

// Fixed clock and nonce for the tests of one fixture.
class OAuthSigning : public ::testing::Test {
protected:
    // With the clock and the nonce fixed, the signature depends on the request and the keys alone,
    // so tests can compare whole lines and signatures.
    void SetUp() override {
        oauth::detail::setClock([] { return 1700000000LL; });
        oauth::detail::setNonceSource([] { return std::string("0123456789abcdef0123456789abcd"); });
    }
    // Both replacements belong to the process. The nonce and timestamp tests outside this fixture
    // need the real sources back.
    void TearDown() override {
        oauth::detail::setClock({});
        oauth::detail::setNonceSource({});
    }

    static request_t request(const std::string& url, http::requesttype_t method) {
        return request_t(url_t(url, ""), method);
    }
    // The parameter text of a base string, decoded once.
    static std::string parameterText(const std::string& base) {
        // A base string is three encoded parts joined by "&", and any "&" inside a part is written
        // %26, so the last plain "&" starts the parameters. From
        // "GET&https%3A%2F%2Fh.example%2Fp&a%3D1%26b%3D2" this gives "a=1&b=2".
        return velmora::comms::urlDecode(base.substr(base.rfind('&') + 1));
    }
    // Keeps order and duplicates, so a test can check the sequence in which parameters were added.
    static std::vector<std::string> names(const paramlist_t& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.first);
        return out;
    }
};

// The header lists the parameters in the order they are added, while the base string has them
// sorted; the test checks both orders on the same request.
TEST_F(OAuthSigning, PostGainsOneHeaderLineWithTheParametersInOrder) {
    oauth_t signer(account, access);
    for (bool withToken : {true, false}) {
        SCOPED_TRACE(withToken ? "with a token" : "without a token");
        request_t r = request("https://zuzedozav.example/api/users/me/commands", http::post);
        r.addHeaderLine("X-Zuzedozav-Api-Version: 7");
        r.addBodyLine("[[\"create\",{\"a\":1}]]");
        signer.signRequest(r, withToken ? oauth_t::optional_token_t(access) : boost::none);

        // An ASSERT, because the lines below index into the list.
        ASSERT_EQ(r.getHeaderLines().size(), 2u);
        EXPECT_EQ(r.getHeaderLines()[0], "X-Zuzedozav-Api-Version: 7");
        const std::string& line = r.getHeaderLines()[1];
        // rfind with position 0 can match at the start alone, so this is a prefix test.
        EXPECT_EQ(line.rfind("Authorization: OAuth ", 0), 0u) << line;
        // Passing false keeps the signature in the list, where it is the last entry and can be
        // compared below.
        const auto params = oauth::detail::parseAuthorizationLine(line, false);
        ASSERT_TRUE(params) << line;
        std::vector<std::string> expected{"oauth_version",          "oauth_consumer_key", "oauth_token",
                                          "oauth_signature_method", "oauth_timestamp",    "oauth_nonce",
                                          "oauth_signature"};
        // oauth_token is at index 2 of the full list; the other names keep their order without it.
        if (!withToken) expected.erase(expected.begin() + 2);
        EXPECT_EQ(names(*params), expected);
        EXPECT_EQ(r.url(), "https://zuzedozav.example/api/users/me/commands") << "the URL is unchanged";

        // The signature is that of the base string of what was sent.
        const std::string base = oauth::detail::buildSignatureBaseString(r, "");
        // In the second round no oauth_token is sent, yet this signer holds an access token, and
        // signature() falls back to that token's secret when it is given none. Signing and
        // recomputing must agree on this.
        EXPECT_EQ(params->back().second, signer.signature(base, withToken ? oauth_t::optional_token_t(access)
                                                                          : oauth_t::optional_token_t()));
        EXPECT_EQ(parameterText(base),
                  std::string("oauth_consumer_key=") + account.consumer.key +
                      "&oauth_nonce=0123456789abcdef0123456789abcd&oauth_signature_method=HMAC-SHA1"
                      "&oauth_timestamp=1700000000" +
                      (withToken ? "&oauth_token=ac2e55" : "") + "&oauth_version=1.0");
    }
}

// Signs three POSTs that differ in their bodies alone and collects the Authorization lines in a
// set, where equal lines fall together. This relies on the fixed clock and nonce: a changing nonce
// would give three lines.
TEST_F(OAuthSigning, APostBodyNeverEntersTheBaseString) {
    oauth_t signer(account);
    std::set<std::string> lines;
    for (const char* body : {"", "{\"name\":\"x\"}", "b=2&a=1"}) {
        request_t r = request("https://zuzedozav.example/api/users/me/commands", http::post);
        // The empty text stands for a request with no body line at all, not for one with an empty
        // line.
        if (*body) r.addBodyLine(body);
        signer.signRequest(r, access);
        lines.insert(r.getHeaderLines().back());
    }
    EXPECT_EQ(lines.size(), 1u) << "one signature for every body";
}

// The request's own parameters stay in front in their original order, and the signing ones follow
// with the signature last. Code that cuts the signature off the end of the URL relies on that.
TEST_F(OAuthSigning, GetKeepsItsQueryAndGainsSevenParameters) {
    oauth_t signer(account, access);
    request_t r = request("https://zuzedozav.example/api/users/me/sync?limit=25&createdAfter=0", http::get);
    signer.signRequest(r, access);
    const url_t sent(r.url(), "");
    EXPECT_EQ(names(sent.params()),
              (std::vector<std::string>{"limit", "createdAfter", "oauth_version", "oauth_consumer_key",
                                        "oauth_token", "oauth_signature_method", "oauth_timestamp",
                                        "oauth_nonce", "oauth_signature"}));
    EXPECT_TRUE(r.getHeaderLines().empty());

    // The base string of the request without its signature, sorted as whole texts.
    const std::string unsigned_ = r.url().substr(0, r.url().rfind("&oauth_signature="));
    // Rebuilt from the URL without the signature, since a signature cannot be part of the text it
    // signs.
    const std::string base = oauth::detail::buildSignatureBaseString(request(unsigned_, http::get), "");
    EXPECT_EQ(parameterText(base), std::string("createdAfter=0&limit=25&oauth_consumer_key=") +
                                       account.consumer.key +
                                       "&oauth_nonce=0123456789abcdef0123456789abcd"
                                       "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1700000000"
                                       "&oauth_token=ac2e55&oauth_version=1.0");
    // params() gives decoded values, so the base64 text is compared directly, without the escapes
    // the URL needs for "+", "/" and "=".
    EXPECT_EQ(sent.params().back().second, signer.signature(base, access));
}

TEST_F(OAuthSigning, BaseStringCases) {
    struct case_t {
        const char* name;
        const char* url;
        http::requesttype_t method;
        std::vector<std::string> body;
        // Passed as the second argument of buildSignatureBaseString. When it is empty, the
        // request's own Authorization line is looked for instead.
        const char* header;  // header text argument
        const char* expected;
    };
    // Pairs are sorted as whole texts, so "a1=y" comes before "a=x": "1" (0x31) is less than "="
    // (0x3D). Values are decoded, encoded and then encoded again with the whole list: "a+b"
    // becomes "a b", then a%20b, then a%2520b. The host is put in lower case, and realm and
    // oauth_signature are left out. An empty parameter list still leaves the final "&".
    const case_t cases[] = {
        {"no port",
         "https://Zuzedozav.EXAMPLE/api/x",
         http::get,
         {},
         "",
         "GET&https%3A%2F%2Fzuzedozav.example%2Fapi%2Fx&"},
        {"the written default port stays",
         "https://zuzedozav.example:443/api/x",
         http::get,
         {},
         "",
         "GET&https%3A%2F%2Fzuzedozav.example%3A443%2Fapi%2Fx&"},
        {"GET body pairs count, sorted",
         "https://h.example/p",
         http::get,
         {"b=2&a=1"},
         "",
         "GET&https%3A%2F%2Fh.example%2Fp&a%3D1%26b%3D2"},
        {"a POST body never counts",
         "https://h.example/p",
         http::post,
         {"b=2&a=1"},
         "",
         "POST&https%3A%2F%2Fh.example%2Fp&"},
        {"a1 sorts before a",
         "https://h.example/p?a=x&a1=y",
         http::get,
         {},
         "",
         "GET&https%3A%2F%2Fh.example%2Fp&a1%3Dy%26a%3Dx"},
        {"equal texts stay twice",
         "https://h.example/p?a=1&a=1",
         http::get,
         {},
         "",
         "GET&https%3A%2F%2Fh.example%2Fp&a%3D1%26a%3D1"},
        {"query values are encoded again",
         "https://h.example/p?q=a+b%2Fc%C3%BC",
         http::get,
         {},
         "",
         "GET&https%3A%2F%2Fh.example%2Fp&q%3Da%2520b%252Fc%25C3%25BC"},
        {"header values decoded and encoded",
         "https://h.example/p",
         http::post,
         {},
         "Authorization: OAuth x=\"a%20b\", realm=\"r\", oauth_signature=\"s\"",
         "POST&https%3A%2F%2Fh.example%2Fp&x%3Da%2520b"},
        {"a header text that is no OAuth line adds nothing",
         "https://h.example/p",
         http::post,
         {},
         "Authorization: Basic x=\"1\"",
         "POST&https%3A%2F%2Fh.example%2Fp&"},
        {"empty token key",
         "https://h.example/p",
         http::post,
         {},
         "Authorization: OAuth oauth_token=\"\"",
         "POST&https%3A%2F%2Fh.example%2Fp&oauth_token%3D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        request_t r = request(c.url, c.method);
        for (const auto& line : c.body) r.addBodyLine(line);
        EXPECT_EQ(oauth::detail::buildSignatureBaseString(r, c.header), c.expected);
    }
}

// The header name is matched without regard to case and the first OAuth line found is used, so a=1
// enters the base string and the later b=2 does not.
TEST_F(OAuthSigning, TheRequestsOwnAuthorizationLineCountsWhenNoTextIsGiven) {
    request_t r = request("https://h.example/p", http::post);
    r.addHeaderLine("Accept: */*");
    r.addHeaderLine("authorization: OAuth a=\"1\"");
    r.addHeaderLine("Authorization: OAuth b=\"2\"");
    EXPECT_EQ(oauth::detail::buildSignatureBaseString(r, ""), "POST&https%3A%2F%2Fh.example%2Fp&a%3D1");
}

TEST_F(OAuthSigning, RfcExampleSignature) {
    // RFC 5849 section 1.2's signed request, with its own timestamp and nonce.
    oauth::detail::setClock([] { return 1191242096LL; });
    oauth::detail::setNonceSource([] { return std::string("kllo9940pd9333jh"); });
    // The addresses can stay empty, because signing works from the request and the keys.
    oauth_t signer(oauth::accountinfo_t("dpf43f3p2l4k3l03", "kd24iq12o263ja94", "", "", ""));
    request_t r = request("http://photos.example.net/photos?file=vacation.jpg&size=original", http::get);
    signer.signRequest(r, oauth::token_t("nnch734d00sl2jdk", "pfsferu6ol9j7j98"));
    // The signature is the last parameter and is compared in its decoded form.
    EXPECT_EQ(url_t(r.url(), "").params().back(),
              (velmora::comms::param_t{"oauth_signature", "tR3+Ty81lMeYAr/Fid0kMTYa/WM="}));
}

// The key is the encoded consumer secret, "&" and the encoded token secret. The "&" stays when
// there is no token secret.
TEST_F(OAuthSigning, TheSigningKeyTakesTheTokenSecretOrNothing) {
    oauth_t signer(account, access);
    const std::string base = "GET&x&y";
    // Computes the expected value from a key written out by hand, so the test checks how
    // signature() puts its key together and not the hash itself.
    auto expected = [&](const std::string& key) {
        std::string text;
        const auto digest = oauth::detail::hmac_sha1(key, base);
        velmora::base64::encode(digest->begin(), digest->end(), std::back_inserter(text));
        return text;
    };
    // A token that is given but empty is used as it is; it does not fall back to the access
    // token's secret.
    EXPECT_EQ(signer.signature(base, oauth::token_t("", "")), expected(account.consumer.secret + "&"));
    // The space must become %20. A "+" would give another key and so another signature.
    EXPECT_EQ(signer.signature(base, oauth::token_t("k", "t s")),
              expected(account.consumer.secret + "&t%20s"));
    EXPECT_EQ(signer.signature(base, boost::none), expected(account.consumer.secret + "&s3cr%25t%2C%7D"))
        << "no token given: the access token's secret";
    EXPECT_EQ(oauth_t(account).signature(base, boost::none), expected(account.consumer.secret + "&"));
    // A 20-byte digest takes 7 groups of base64, and 7 * 4 = 28 characters, padding included.
    EXPECT_EQ(signer.signature(base, boost::none).size(), 28u);
}

// An empty token is not the same as none: boost::none leaves oauth_token out, while a default
// token_t sends it with an empty value.
TEST_F(OAuthSigning, AnEmptyTokenIsStillSent) {
    oauth_t signer(account);
    request_t r = request("https://zuzedozav.example/api/oauth-request-token", http::post);
    signer.signRequest(r, oauth::token_t());
    // The commas on both sides are part of the search, so the parameter has to stand between two
    // others.
    EXPECT_NE(r.getHeaderLines().back().find(", oauth_token=\"\", "), std::string::npos)
        << r.getHeaderLines().back();
}

TEST_F(OAuthSigning, OtherMethodsAndBadTextAreLeftAlone) {
    oauth_t signer(account, access);
    request_t connect = request("https://h.example:443", http::connect);
    signer.signRequest(connect, access);
    EXPECT_TRUE(connect.getHeaderLines().empty());
    // Compared with a fresh request rather than a literal, so the test does not depend on how
    // url() writes a CONNECT target.
    EXPECT_EQ(connect.url(), request("https://h.example:443", http::connect).url());

    request_t bad = request("https://h.example/p", http::post);
    // The byte 0xFF does not occur in valid UTF-8, so encoding the key throws. The header must be
    // added after all encoding has succeeded, or a failed call would leave the request half
    // signed.
    EXPECT_ANY_THROW(signer.signRequest(bad, oauth::token_t(std::string("\xff", 1), "")));
    EXPECT_TRUE(bad.getHeaderLines().empty()) << "nothing added";
}

// Reading is all or nothing: a line either gives its full parameter list or no result.
TEST(OAuthAuthorizationLine, Shapes) {
    struct case_t {
        const char* line;
        bool read;
        paramlist_t params;
    };
    // The header name and the scheme match in any case, and spaces around names and separators are
    // allowed. At least one parameter is required, values must be quoted, and a comma must stand
    // between parameters but not after the last. Values are decoded, so "%41+c" reads as "A c",
    // and one bad escape refuses the whole line.
    const case_t cases[] = {
        {"AUTHORIZATION: oauth x=\"1\"", true, {{"x", "1"}}},
        {"  Authorization :OAuth  a=\"1\",b=\"%41+c\" , c=\"\"", true, {{"a", "1"}, {"b", "A c"}, {"c", ""}}},
        {"Authorization: OAuth x=\"1\",", false, {}},
        {"Authorization: OAuth x=1", false, {}},
        {"Authorization: OAuth x=\"1\" y=\"2\"", false, {}},
        {"Authorization: OAuth x=\"1", false, {}},
        {"Authorization: OAuth", false, {}},
        {"Authorization: OAuth =\"1\"", false, {}},
        {"Authorization: Basic x=\"1\"", false, {}},
        {"Proxy-Authorization: OAuth x=\"1\"", false, {}},
        {"Authorization OAuth x=\"1\"", false, {}},
        {"Authorization: OAuth x=\"%zz\"", false, {}},
        {"Authorization: OAuth realm=\"r\", oauth_signature=\"s\", y=\"2\"",
         true,
         {{"realm", "r"}, {"oauth_signature", "s"}, {"y", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = oauth::detail::parseAuthorizationLine(c.line, false);
        ASSERT_EQ(bool(got), c.read);
        // Refused lines have no list to compare, and dereferencing the empty optional would be
        // undefined.
        if (got) {
            EXPECT_EQ(*got, c.params);
        }
    }
    // With true, realm and oauth_signature are dropped. These are the two names the base string
    // must not contain.
    EXPECT_EQ(*oauth::detail::parseAuthorizationLine(
                  "Authorization: OAuth realm=\"r\", oauth_signature=\"s\", y=\"2\"", true),
              (paramlist_t{{"y", "2"}}));
}

// The reader moves pos forward on each call and returns nothing at the end of the line, which is
// what ends the loop.
TEST(OAuthAuthorizationLine, Tokens) {
    const std::string line = "  ab_1,=\"q u\"\"x-";
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (auto t = oauth::detail::parseAuthorizationToken(line, pos)) tokens.push_back(*t);
    // Spaces outside quotes are skipped and a quoted text keeps its quotes. The second opening
    // quote has no partner, so it comes out as a single character and reading goes on with "x".
    EXPECT_EQ(tokens, (std::vector<std::string>{"ab_1", ",", "=", "\"q u\"", "\"", "x", "-"}));
    EXPECT_EQ(pos, line.size());
}

TEST(OAuthNonce, FormAndDistinctness) {
    // Each number is written in hex with its lowest digit first and padded to eight: 0x12345678
    // gives 87654321 and 0 gives 00000000. Four numbers make 32 digits, and the text is cut to 30,
    // so the last one adds six.
    EXPECT_EQ(oauth::detail::nonceText({0x12345678u, 0x9abcdef0u, 0x0u, 0xffffffffu}),
              "876543210fedcba900000000ffffff");
    std::set<std::string> seen;
    for (int i = 0; i < 100000; ++i) {
        const std::string n = oauth::detail::getNonce();
        // ASSERT rather than EXPECT, so a wrong form stops the loop at once and does not report up
        // to 100000 failures.
        ASSERT_EQ(n.size(), 30u) << n;
        ASSERT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos) << n;
        seen.insert(n);
    }
    // The set drops duplicates, so a full count means that no nonce came up twice.
    EXPECT_EQ(seen.size(), 100000u);
}

TEST(OAuthNonce, TimestampIsPlainSeconds) {
    const std::string t = oauth::detail::getTimestamp();
    EXPECT_EQ(t.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(t[0], '0');
    // The two clock readings happen one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_NEAR(std::stoll(t), static_cast<long long>(std::time(nullptr)), 5);
}

TEST(OAuthTokenText, Cases) {
    struct case_t {
        const char* text;
        // When false, key and secret below are not used, and the token is expected to keep its old
        // value.
        bool read;
        const char* key;
        const char* secret;
    };
    // The text needs both braces and a comma, though either part may be empty. Parts are decoded:
    // "k%20+x" gives two spaces, one from %20 and one from "+". What follows the closing brace
    // does not matter, but a bad escape in either part refuses the text.
    const case_t cases[] = {
        {"{a,b}", true, "a", "b"},     {"{,}", true, "", ""},
        {"{%2C%7D,}", true, ",}", ""}, {"{k%20+x,s}trailing", true, "k  x", "s"},
        {"", false, "", ""},           {"a,b}", false, "", ""},
        {"{a,b", false, "", ""},       {"{ab}", false, "", ""},
        {"{%zz,b}", false, "", ""},    {"{a,%g0}", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        // Starts with known contents, so a failed read that had already stored the key would show
        // up.
        oauth::token_t token("old", "kept");
        in >> token;
        EXPECT_EQ(!in.fail(), c.read);
        EXPECT_EQ(token, c.read ? oauth::token_t(c.key, c.secret) : oauth::token_t("old", "kept"));
        EXPECT_EQ(bool(oauth::readToken(std::string(c.text))), c.read);
    }
    std::istringstream rest("{a,b}xyz");
    // The stream must stop right after the closing brace, so a caller can go on reading whatever
    // follows the token.
    oauth::readToken(rest);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rest), {}), "xyz")
        << "text after the brace is not read";
    // A comma or brace inside a part is escaped, since a plain one would end that part early when
    // read back.
    EXPECT_EQ(oauth::token_t(",}", "").str(), "{%2C%7D,}");
    // 0xC3 starts a two-byte UTF-8 sequence and the second byte is missing, so writing the token
    // throws.
    EXPECT_ANY_THROW(oauth::token_t(std::string("\xc3", 1), "").str());
}

// Writes random tokens with str() and reads them back with readToken(), using pieces that could be
// mistaken for the form's own signs or escapes.
TEST(OAuthTokenText, RandomKeysAndSecretsRoundTrip) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Characters outside ASCII are whole UTF-8 sequences, since str() throws on a broken one. The
    // piece "%2C" checks that text which already looks escaped is escaped again.
    const std::vector<std::string> pieces{",",
                                          "}",
                                          "{",
                                          "%",
                                          "%2C",
                                          "+",
                                          " ",
                                          "=",
                                          "&",
                                          "a",
                                          "Z",
                                          "9",
                                          "\xc3\xbc",
                                          "\xe6\x97\xa5",
                                          "\xf0\x9f\x98\x80",
                                          "\"",
                                          "\n"};
    auto text = [&] {
        std::string s;
        // Takes 0 to 11 pieces, so empty keys and secrets occur as well.
        for (int n = rng() % 12; n > 0; --n) s += pieces[rng() % pieces.size()];
        return s;
    };
    for (int i = 0; i < 500; ++i) {
        // The language does not fix which text() call runs first, so the same seed may give key
        // and secret swapped under another compiler.
        const oauth::token_t token(text(), text());
        const std::string stored = token.str();
        const auto read = oauth::readToken(stored);
        ASSERT_TRUE(read && *read == token) << stored;
        // The search starts at 1 to pass the opening brace. The first "," or "}" after it must be
        // the separating comma, so no plain brace may come from the key.
        ASSERT_EQ(stored.find_first_of(",}", 1), stored.find(',')) << "one comma, then the closing brace";
    }
}

}  // namespace
}  // namespace coretest
