// The token flow and signed exchanges over the real wire against the stand-in
// service: temporary token, the authorise page, access token; what each
// failed step leaves behind; token replies in their forms; and a debug log
// that holds no secret.
#include "oauth.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>

#include "globals.h"
#include "standin.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/comms/log.h"
#include "velmora/comms/url.h"
#include "velmora/json.h"
#include "velmora/log.h"

namespace coretest {
namespace {

using testsupport::standin_t;
using velmora::comms::url_t;
using velmora::comms::http::request_t;
namespace http = velmora::comms::http;

// Reads one JSON value from the text. The stream state is not handed back, so callers notice
// unreadable text through the fields they look up in the result.
velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    velmora::json_t value = velmora::json::NoValue;
    in >> value;
    return value;
}

// A response without a body may give a null pointer, and building a std::string from null is
// undefined, so that case becomes an empty string. Passing the length keeps zero bytes inside the
// body.
std::string bodyText(const http::response_t& r) {
    return r.bodyBytes() ? std::string(r.bodyBytes(), r.bodyLength()) : std::string();
}

// Every line of the networking and main logs at debug level while it lives.
class log_capture_t {
public:
    // Both sinks hold a pointer to this object, so it must stay in place while they are installed.
    // The mutex member already rules out copying it. The lock is there because lines may be logged
    // from more than one thread.
    log_capture_t() {
        auto sink = [this](velmora::loglevel::type_t, const velmora::u8string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mText += line.string() + "\n";
        };
        velmora::comms::log().reset(sink, velmora::loglevel::debug);
        mainlog.reset(sink, velmora::loglevel::debug);
    }
    // Replaces the two sinks before the members they write to are destroyed. Without this, the
    // next logged line would go through a dangling pointer.
    ~log_capture_t() {
        velmora::comms::log().reset({}, velmora::loglevel::debug);
        mainlog.reset({}, velmora::loglevel::debug);
    }
    // Returns a copy taken under the lock, so a test can search the text while further lines
    // arrive.
    std::string text() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }

private:
    // Mutable because text() is const and still has to lock.
    mutable std::mutex mMutex;
    std::string mText;  // guarded by mMutex
};

// GoogleTest builds a new fixture object for each test, so every test talks to its own service
// object and starts from a freshly built account.
class NetOAuthFlow : public ::testing::Test {
protected:
    NetOAuthFlow() { testsupport::test_ca(); }
    // The online switch is set through a free function and outlasts the fixture object. Setting it
    // here means a test does not depend on how the one before it ended.
    void SetUp() override { velmora::comms::set_online(true); }

    // Must be declared before account: members are initialised in declaration order, and account's
    // addresses are built from service.origin().
    standin_t service;
    const oauth::accountinfo_t account{
        standin_t::consumerKey(), standin_t::consumerSecret(), service.origin() + "/api/oauth-request-token",
        service.origin() + "/api/oauth-authorize", service.origin() + "/api/oauth-access-token"};

    // The user's browser opening the authorisation page.
    http::response_t browse(const std::string& url) const {
        // A plain GET without a signature: the page learns which token is meant from the
        // oauth_token parameter in the URL alone.
        return request_t(url_t(url, ""), http::get).send();
    }
    // Tests compare this count before and after a step to show that nothing was sent. That works
    // as long as the control query itself does not appear in the list it asks for.
    std::size_t recorded() const { return parse(service.control("GET", "requests"))["requests"].size(); }
    // A signed GET through the signer's call operator. The version header is needed for a 200: the
    // same address without it is expected to give 400 below.
    http::response_t me(const oauth_t& signer) const {
        request_t r(url_t(service.origin() + "/api/users/me", ""), http::get);
        r.addHeaderLine(std::string("X-Zuzedozav-Api-Version: 7"));
        return signer(r);
    }
};

// The order of the steps matters: the page has to be visited between the two token requests, since
// that visit is what approves the temporary token under the service's default settings.
TEST_F(NetOAuthFlow, TemporaryTokenAuthorisePageAccessToken) {
    log_capture_t log;
    oauth_t signer(account);
    ASSERT_TRUE(signer.requestTemporaryToken());
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(signer.temporaryToken());
    const oauth::token_t temporary = *signer.temporaryToken();
    EXPECT_EQ(temporary.key.size(), 32u);
    EXPECT_FALSE(signer.authorized());

    const std::string page = signer.buildAuthenticationUrl();
    EXPECT_EQ(page, service.origin() + "/api/oauth-authorize?oauth_token=" + temporary.key);
    EXPECT_EQ(browse(page).statuscode(), 200u);

    ASSERT_TRUE(signer.requestPermanentToken());
    EXPECT_TRUE(signer.authorized());
    EXPECT_FALSE(signer.temporaryToken()) << "dropped once traded";
    const oauth::token_t access = *signer.authorizationKeys();
    EXPECT_NE(access.key, temporary.key);

    // Signed GET and POST through the exchange.
    const http::response_t got = me(signer);
    EXPECT_EQ(got.statuscode(), 200u) << got.reasonphrase() << bodyText(got);
    EXPECT_EQ(parse(bodyText(got))["username"].asString().string(), "standin");
    request_t post(url_t(service.origin() + "/api/users/me/commands", ""), http::post);
    post.addHeaderLine(std::string("X-Zuzedozav-Api-Version: 7"));
    post.addBodyLine(std::string("[[\"create\"]]"));
    EXPECT_EQ(signer(post).statuscode(), 400u) << "signature accepted; a create naming no item is refused";
    EXPECT_EQ(signer(url_t(service.origin() + "/api/users/me", "")).statuscode(), 400u)
        << "signed, but the URL form carries no API version";

    // The same temporary token gives no second access token.
    oauth_t again(account);
    // Passes the traded token in directly. A new signer holds no temporary token, so
    // requestPermanentToken() would stop before asking the service and prove nothing about reuse.
    EXPECT_FALSE(again.requestToken(url_t(account.accessTokenUrl, ""), temporary));

    // The stored text reads back to a signer that is let in.
    const auto stored = oauth::readToken(access.str());
    ASSERT_TRUE(stored);
    EXPECT_EQ(me(oauth_t(account, stored)).statuscode(), 200u);

    // Nothing secret in the traffic log (which did log the exchanges).
    const std::string text = log.text();
    // Shows that the capture worked. With an empty log, the searches for secrets below would all
    // succeed without testing anything.
    EXPECT_NE(text.find(">> POST /api/oauth-request-token"), std::string::npos) << text;
    // The stored form access.str() is searched for as well as its parts, since its braces and
    // escapes make it a different text.
    for (const std::string& secret : {account.consumer.key, account.consumer.secret, temporary.key,
                                      temporary.secret, access.key, access.secret, access.str()})
        EXPECT_EQ(text.find(secret), std::string::npos) << "logged: " << secret << "\n" << text;
    // The test does not know the signatures, so it takes them from the headers the service
    // recorded. Requests without an Authorization header are passed over; signRequest puts a GET's
    // signature in the URL instead.
    for (const auto& record : parse(service.control("GET", "requests"))["requests"].asArrayCopy()) {
        for (const auto& header : record["headers"].asArrayCopy()) {
            if (header[0].asString().string() != "Authorization") continue;
            const std::string value = header[1].asString().string();
            const std::size_t at = value.find("oauth_signature=\"");
            ASSERT_NE(at, std::string::npos);
            // The marker oauth_signature=" is 17 characters long. With the marker at 100, the
            // value starts at 117; a closing quote at 147 gives a length of 30. The text stays
            // percent-encoded, as it was sent.
            const std::string signature = value.substr(at + 17, value.find('"', at + 17) - at - 17);
            EXPECT_EQ(text.find(signature), std::string::npos) << "logged signature " << signature;
        }
    }
}

// One signer goes through a series of failed trades with the same temporary token, and a last good
// trade shows that the token survived them all. A second signer then covers the first step, where
// a failure does drop the held token.
TEST_F(NetOAuthFlow, WhatEachFailedStepLeaves) {
    // Without automatic approval, visiting the page returns a form and approves nothing, so the
    // trade after it must fail.
    service.control("POST", "settings", "{\"auto_approve\": false}");
    oauth_t signer(account);
    ASSERT_TRUE(signer.requestTemporaryToken());
    const oauth::token_t temporary = *signer.temporaryToken();

    // Not approved yet: no access token, the temporary one kept.
    const http::response_t page = browse(signer.buildAuthenticationUrl());
    EXPECT_NE(bodyText(page).find("<form"), std::string::npos);
    EXPECT_FALSE(signer.requestPermanentToken());
    EXPECT_FALSE(signer.authorized());
    // Comparing the optional with a token checks two things at once: a token is still held, and it
    // is the same one. An empty optional compares unequal.
    EXPECT_TRUE(signer.temporaryToken() == temporary);

    // A cut-off or garbled reply, or a refusal, changes nothing either.
    for (const char* kind : {"garbage", "close"}) {
        SCOPED_TRACE(kind);
        // A fault is set for each round's request. The successful trade further down also shows
        // that none of them is left over.
        service.fault("/api/oauth-access-token", kind);
        EXPECT_FALSE(signer.requestPermanentToken());
        EXPECT_TRUE(signer.temporaryToken() == temporary);
    }
    // Approval is given before the 401 fault is set, so the refusal can come from the fault alone.
    // The second attempt then succeeds with the same token.
    service.control("POST", "approve", "{\"token\": \"" + temporary.key + "\"}");
    service.fault("/api/oauth-access-token", "status", 1, "\"status\": 401");
    EXPECT_FALSE(signer.requestPermanentToken());
    EXPECT_TRUE(signer.temporaryToken() == temporary);
    EXPECT_TRUE(signer.requestPermanentToken()) << "approved, and the earlier failures spent no token";
    EXPECT_FALSE(signer.temporaryToken());

    // A failed step 1 leaves no temporary token, also where one was held.
    oauth_t fresh(account);
    for (const char* kind : {"short", "status", "stall"}) {
        SCOPED_TRACE(kind);
        // Gets a good token first in every round, so the failing request after it has something to
        // drop.
        ASSERT_TRUE(fresh.requestTemporaryToken());
        service.fault("/api/oauth-request-token", kind, 1, "\"status\": 401, \"seconds\": 2");
        EXPECT_FALSE(fresh.requestTemporaryToken());
        EXPECT_FALSE(fresh.temporaryToken());
    }

    // Steps without their address or token send nothing.
    const std::size_t before = recorded();
    EXPECT_FALSE(fresh.requestPermanentToken()) << "no temporary token";
    EXPECT_FALSE(oauth_t(oauth::accountinfo_t(account.consumer.key, account.consumer.secret, "", "", ""))
                     .requestTemporaryToken());
    // Without an authorise address the result is an empty string, not a URL that starts with the
    // query.
    EXPECT_EQ(oauth_t(oauth::accountinfo_t()).buildAuthenticationUrl(), "");
    const http::response_t unsent = me(fresh);
    EXPECT_EQ(unsent.statuscode(), 0u) << "no access token: nothing sent";
    EXPECT_EQ(recorded(), before);

    // Offline: the exchange fails before the network.
    velmora::comms::set_online(false);
    // This account is complete and the same call worked in the loop above, so the online switch is
    // what makes it fail.
    EXPECT_FALSE(fresh.requestTemporaryToken());
    // Switched back before recorded() asks the service, so the count does not depend on whether
    // that call obeys the switch.
    velmora::comms::set_online(true);
    EXPECT_EQ(recorded(), before);
}

// The same signer is used for every case, so a refused reply must also clear the token left by an
// accepted one: "no token" follows "no secret", which leaves k1 held.
TEST_F(NetOAuthFlow, TokenRepliesInTheirForms) {
    struct case_t {
        const char* name;
        int status;
        // Pasted into the fault request as it stands, so it needs JSON escapes. The \\n in the
        // source reaches JSON as \n and becomes a line break in the reply.
        const char* body;  // JSON string text
        boost::optional<oauth::token_t> token;
    };
    // Names match in any case, unknown names are skipped and the first oauth_token wins, decoded:
    // k%2C1 becomes "k,1". A missing secret reads as empty, but a missing token or one bad escape
    // refuses the whole reply. The status counts too: 401 is refused although its body is well
    // formed.
    const case_t cases[] = {
        {"one line", 201, "oauth_token=k1&oauth_token_secret=s1", oauth::token_t("k1", "s1")},
        {"two lines", 200, "oauth_token=k1\\noauth_token_secret=s1", oauth::token_t("k1", "s1")},
        {"names in capitals", 200, "OAUTH_TOKEN=k1&OAUTH_TOKEN_SECRET=s1", oauth::token_t("k1", "s1")},
        {"first occurrence counts", 200, "x=1&oauth_token=k%2C1&oauth_token=k2", oauth::token_t("k,1", "")},
        {"no secret", 200, "oauth_token=k1", oauth::token_t("k1", "")},
        {"no token", 200, "oauth_token_secret=s1", boost::none},
        {"malformed escape", 200, "oauth_token=k1&oauth_token_secret=s%zz", boost::none},
        {"refused", 401, "oauth_token=k1&oauth_token_secret=s1", boost::none},
        {"server error", 503, "oauth_token=k1", boost::none},
    };
    oauth_t signer(account);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.control(
            "POST", "fault",
            std::string("{\"path\": \"/api/oauth-request-token\", \"kind\": \"body\", \"status\": ") +
                std::to_string(c.status) + ", \"body\": \"" + c.body + "\"}");
        EXPECT_EQ(signer.requestTemporaryToken(), bool(c.token));
        // Two empty optionals compare equal, so this line covers the refused cases as well.
        EXPECT_TRUE(signer.temporaryToken() == c.token);
    }
}

}  // namespace
}  // namespace coretest
