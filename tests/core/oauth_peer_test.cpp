// Signing against independent peers: python3-oauthlib recomputes the base
// string and signature of random signed requests from their wire form, and
// the openssl command computes HMAC-SHA1.
#include "oauth.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "oauth_detail.h"
#include "testsupport.h"
#include "velmora/comms/http.h"
#include "velmora/comms/url.h"
#include "velmora/json.h"

namespace coretest {
namespace {

using velmora::comms::url_t;
using velmora::comms::http::request_t;
namespace http = velmora::comms::http;

// Built from the source directory, so the script is found whatever the working directory is.
std::filesystem::path peer() {
    return testsupport::source_dir() / "tests" / "core" / "oauth_peer.py";
}

class OAuthPeer : public ::testing::Test {
protected:
    // The nonce source belongs to the process, not to the fixture. An empty function removes the
    // replacement, so later tests do not sign with the last fixed nonce.
    void TearDown() override { oauth::detail::setNonceSource({}); }
};

TEST_F(OAuthPeer, BaseStringsAndSignaturesEqualOauthlibs) {
    // The inputs differ from run to run. The seed is in the failure trace, and putting it here by
    // hand repeats the same generator sequence.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
    const std::vector<std::string> bases{"https://zuzedozav.example/api", "https://Zuzedozav.Example/api",
                                         "https://localhost:8443/api"};
    const std::vector<std::string> paths{"/users/me",         "/users/me/sync",       "/users/me/commands",
                                         "/themes/notebooks", "/oauth-request-token", "/oauth-access-token"};
    const std::vector<std::string> names{"limit", "createdAfter", "modifiedAfter"};
    const std::vector<std::string> values{
        "",     "25",  "1700000000000",    "a b",   "&=?/#%+", "\xc3\xbc", "\xe6\x97\xa5\xe6\x9c\xac",
        "~-._", "%20", "\xf0\x9f\x98\x80", "\"'<>", "a,b;c"};
    // Joins one to three pieces: rng() % 3 gives 0 to 2, and the loop runs once more than that.
    // With percent off, pieces holding "%" are skipped, so the result can be shorter or empty.
    auto value = [&](bool percent = true) {
        std::string v;
        for (int n = rng() % 3; n >= 0; --n) {
            std::string piece = pick(values);
            if (percent || piece.find('%') == std::string::npos) v += piece;
        }
        return v;
    };

    // oauthlib decodes the oauth_ parameters of a query twice, so the keys
    // that go there hold no "%"; the header form takes any key.
    const oauth::accountinfo_t account(value(false) + "key", value() + "secret", "", "", "");
    std::vector<request_t> requests;
    std::vector<std::string> tokenSecrets;
    velmora::json_t cases = velmora::json::EmptyArray;
    for (int i = 0; i < 150; ++i) {
        const bool get = rng() % 2;
        url_t url(pick(bases) + pick(paths), "");
        request_t r(url, get ? http::get : http::post);
        // Adds up to three parameters from three names, so repeated names occur and the sorting of
        // equal names is tested too.
        for (int n = rng() % 4; n > 0; --n) r.addParam(pick(names), value());
        // One GET in four, on average, also carries a pair in its body, because GET bodies take
        // part in the base string. The POST body below is JSON and must not.
        if (get && rng() % 4 == 0) r.addBodyLine(pick(names) + "=" + velmora::comms::urlEncode(value()));
        if (!get) r.addBodyLine("[[\"create\",{\"name\":\"x\"}]]");
        const bool withToken = rng() % 4 != 0;
        // A GET carries the token key in its query, so "%" is kept out of it there. The secret is
        // not sent and may hold anything.
        const oauth::token_t token(value(!get), value());
        const std::string nonce = std::to_string(rng());
        // Captures the nonce by value, because the stored function lives on after this round's
        // local variable is gone.
        oauth::detail::setNonceSource([nonce] { return nonce; });
        oauth_t(account).signRequest(r, withToken ? oauth_t::optional_token_t(token) : boost::none);

        velmora::json_t c = velmora::json::EmptyObject;
        c["method"] = get ? "GET" : "POST";
        c["url"] = r.url();
        // signRequest appends its Authorization line last, so back() finds it for a POST. A GET
        // has its parameters in the URL and passes an empty header.
        c["header"] =
            get ? std::string() : r.getHeaderLines().back().substr(std::string("Authorization: ").size());
        velmora::json_t body = velmora::json::EmptyArray;
        for (const auto& line : r.getBodyLines()) body.push_back(line);
        c["body"] = body;
        c["token_secret"] = withToken ? token.secret : std::string();
        cases.push_back(c);
        // Kept in the same order as the cases, so that reply line i belongs to request i.
        requests.push_back(r);
    }
    std::ostringstream input;
    input << cases;
    // One process checks all 150 cases: the cases go in on standard input and one JSON reply per
    // line comes back.
    const auto result = testsupport::run_process(
        {"/usr/bin/python3", peer().string(), "check", account.consumer.secret}, input.str());
    ASSERT_EQ(result.exit_code, 0) << result.err;

    std::istringstream lines(result.out);
    std::string line;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << "reply " << i << " missing";
        std::istringstream in(line);
        velmora::json_t reply = velmora::json::NoValue;
        in >> reply;
        const request_t& r = requests[i];
        SCOPED_TRACE(cases[i]["url"].asString().string());
        // Our base string of the request as sent, its own signature left out.
        std::string base;
        if (r.reqtype() == http::get) {
            // The signature is the last query parameter, so cutting there gives back the URL as it
            // was when signed. rfind is enough, since an "&" inside a value is percent-encoded.
            const std::string text = r.url().substr(0, r.url().rfind("&oauth_signature="));
            request_t unsigned_(url_t(text, ""), http::get);
            // The body pairs have to be copied, as they are part of a GET's base string.
            for (const auto& b : r.getBodyLines()) unsigned_.addBodyLine(b);
            base = oauth::detail::buildSignatureBaseString(unsigned_, "");
        } else {
            // With an empty header text, the request's own Authorization line is read and its
            // signature left out, so nothing needs cutting for a POST.
            base = oauth::detail::buildSignatureBaseString(r, "");
        }
        EXPECT_EQ(base, reply["base"].asString().string());
        EXPECT_EQ(reply["carried"].asString().string(), reply["signature"].asString().string())
            << "the request carries oauthlib's signature";
    }
}

TEST_F(OAuthPeer, HmacSha1EqualsOpenssl) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Random bytes include zeros, so the key is passed to openssl in hex and the data through
    // standard input.
    auto bytes = [&](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    // Key lengths around the hash's block size (64), where HMAC hashes the key first.
    for (std::size_t keyLength : {1u, 20u, 63u, 64u, 65u, 200u}) {
        // 55 bytes is the most that fits in one SHA-1 block with its padding: 55 + 1 + 8 = 64.
        for (std::size_t dataLength : {0u, 1u, 55u, 1000u}) {
            const std::string key = bytes(keyLength), data = bytes(dataLength);
            SCOPED_TRACE(std::to_string(keyLength) + " key bytes, " + std::to_string(dataLength) +
                         " data bytes");
            const auto result = testsupport::run_process(
                {"openssl", "dgst", "-sha1", "-mac", "HMAC", "-macopt", "hexkey:" + testsupport::hex(key)},
                data);
            ASSERT_EQ(result.exit_code, 0) << result.err;
            // The digest follows the last space of the output. A SHA-1 digest is 20 bytes, so 40
            // hex digits are taken and the line break after them is dropped.
            const std::string printed = result.out.substr(result.out.rfind(' ') + 1, 40);
            const auto ours = oauth::detail::hmac_sha1(key, data);
            ASSERT_TRUE(ours);
            EXPECT_EQ(testsupport::hex(*ours), printed);
        }
    }
    // The plain-text key form as well.
    const auto result =
        testsupport::run_process({"openssl", "dgst", "-sha1", "-hmac", "consumer&token"}, "GET&x&y");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // This key is readable text, so a difference here but not above would point to the hex
    // conversion or the key form.
    EXPECT_EQ(testsupport::hex(*oauth::detail::hmac_sha1("consumer&token", "GET&x&y")),
              result.out.substr(result.out.rfind(' ') + 1, 40));
}

}  // namespace
}  // namespace coretest
