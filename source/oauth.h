// OAuth 1.0 with HMAC-SHA1 as the service speaks it: oauth_t signs requests
// (GET: protocol parameters in the query; POST: an Authorization header
// line), runs signed exchanges, and obtains the access token in three steps
// (temporary token, the user's approval in the browser, access token).
// oauth::token_t is a key and secret pair; its text form "{key,secret}"
// (both percent-encoded) is how the access token is stored.
//
// The service's form of the protocol: the parameters are sorted as whole
// "name=value" texts, body parameters count only for GET, a port written in
// the URL stays in the signed URL, and the token requests carry neither a
// callback nor a verifier.
//
// No secret is ever logged: neither the consumer secret, the token texts,
// nor any oauth_token, oauth_token_secret or oauth_signature value.
//
// Thread-safety: no locks. The program's one signer lives in the service
// client's guarded value and is used only under its lock; the token text
// functions keep no state.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <utility>

#include <boost/optional.hpp>

namespace velmora::comms {
class url_t;
namespace http {
class request_t;
class response_t;
class cookiejar_t;
}  // namespace http
}  // namespace velmora::comms

namespace oauth {

// A token or credential pair. `key` is sent (as oauth_token, or for the
// consumer pair as oauth_consumer_key); `secret` only enters the signing key.
struct token_t {
    token_t() = default;
    token_t(std::string key, std::string secret) : key(std::move(key)), secret(std::move(secret)) {}

    // "{" urlEncode(key) "," urlEncode(secret) "}". Throws the text
    // library's conversion error when either is not valid UTF-8.
    std::string str() const;

    bool operator==(const token_t&) const = default;

    std::string key;
    std::string secret;
};

// The consumer's account with the service, fixed for a build.
struct accountinfo_t {
    accountinfo_t() = default;
    accountinfo_t(std::string consumerKey, std::string consumerSecret, std::string requestTokenUrl,
                  std::string authorizeUrl, std::string accessTokenUrl);

    token_t consumer;
    std::string requestTokenUrl;
    std::string authorizeUrl;
    std::string accessTokenUrl;
};

enum signaturemethod_t : int { hmac_sha1 = 0 };

// "HMAC-SHA1"; "???" for any other value.
std::string str(signaturemethod_t method);

// Reads a token text. On failure (no "{", no "," or "}" before the end, a
// malformed percent escape) the stream fails and `token` is unchanged.
// Nothing after the closing brace is read.
std::istream& operator>>(std::istream& in, token_t& token);
boost::optional<token_t> readToken(std::istream& in);
boost::optional<token_t> readToken(const std::string& text);

}  // namespace oauth

class oauth_t {
public:
    using optional_token_t = boost::optional<oauth::token_t>;

    explicit oauth_t(const oauth::accountinfo_t& account, const optional_token_t& accessToken = {});

    const oauth::accountinfo_t& account() const { return mAccount; }
    oauth::signaturemethod_t method() const { return mMethod; }

    // Whether an access token is held.
    bool authorized() const { return bool(mAccessToken); }
    const optional_token_t& authorizationKeys() const { return mAccessToken; }
    // Replaces the access token; an empty optional removes it.
    void authorizationKeys(const optional_token_t& token) { mAccessToken = token; }
    // The temporary token between the first and the last authorisation step.
    const optional_token_t& temporaryToken() const { return mTemporaryToken; }
    // The limit on each token request as a whole; a silent service fails it.
    void timeout(std::chrono::milliseconds limit) { mTimeout = limit; }
    std::chrono::milliseconds timeout() const { return mTimeout; }

    // Signs a GET (parameters appended to the query) or POST (one
    // Authorization header line added) with `token` (none: no oauth_token
    // parameter at all); any other method is left unchanged. Throws the
    // conversion error when a name, value, URL or secret is not valid UTF-8,
    // and std::runtime_error when no random nonce can be drawn.
    void signRequest(velmora::comms::http::request_t& request, const optional_token_t& token) const;

    // The base64 HMAC-SHA1 of a base string, keyed with the consumer secret
    // and the secret of `token`, else of the temporary token, else of the
    // access token, else an empty one. Empty when HMAC fails.
    std::string signature(const std::string& baseString, const optional_token_t& token) const;

    // The signed exchange: without an access token nothing is sent and the
    // response is empty (status 0); otherwise a copy of the request, signed
    // with the access token, is sent synchronously with `cookies`.
    // Transport failures come back as status 0 with the reason.
    velmora::comms::http::response_t operator()(velmora::comms::http::request_t request,
                                                velmora::comms::http::cookiejar_t& cookies) const;
    velmora::comms::http::response_t operator()(velmora::comms::http::request_t request) const;
    // A GET of `url` on a fresh I/O service and connector.
    velmora::comms::http::response_t operator()(const velmora::comms::url_t& url,
                                                velmora::comms::http::cookiejar_t& cookies) const;
    velmora::comms::http::response_t operator()(const velmora::comms::url_t& url) const;

    // One POST to a token endpoint signed with `token`; the reply's token
    // (oauth_token, oauth_token_secret) for a 2xx status, else nothing.
    optional_token_t requestToken(const velmora::comms::url_t& url, const oauth::token_t& token) const;
    // Step 1: asks for a temporary token and keeps the result (a failure
    // leaves none); true when one is held.
    bool requestTemporaryToken();
    // Step 2: the authorisation page's address with the temporary token as
    // its only query parameter; empty without an authorize address.
    std::string buildAuthenticationUrl() const;
    // Step 3: trades the temporary token for the access token (a failure
    // changes nothing); true when an access token is held afterwards.
    bool requestPermanentToken();

private:
    oauth::accountinfo_t mAccount;
    oauth::signaturemethod_t mMethod = oauth::hmac_sha1;
    optional_token_t mAccessToken;
    optional_token_t mTemporaryToken;
    std::chrono::milliseconds mTimeout{60000};
};
