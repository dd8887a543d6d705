/*
 * Signs HTTP requests in the OAuth 1.0 manner with HMAC-SHA1 and obtains the tokens this needs. To
 * sign, the protocol parameters are gathered, joined with the request's own into a base string,
 * and hashed with a key made of the consumer's and the token's secrets; a POST carries the result
 * in an Authorization header, a GET as request parameters. Authorization runs in a fixed order:
 * requestTemporaryToken, then the user's visit to the address from buildAuthenticationUrl, then
 * requestPermanentToken. The call operators send nothing until an access token is held.
 */
#include "oauth.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "oauth_detail.h"
#include "velmora/base64.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/comms/io.h"
#include "velmora/comms/url.h"
#include "velmora/textutil.h"

using velmora::comms::paramlist_t;
using velmora::comms::urlDecode;
using velmora::comms::urlEncode;
using velmora::comms::http::request_t;

namespace oauth {

namespace detail {

namespace {

std::mutex seamLock;
// Guarded by seamLock: the test seams, empty for the real sources.
std::function<long long()> clockSeam;
std::function<std::string()> nonceSeam;

// Copies the seam under the lock and lets the caller run the copy after the lock is released, so a
// seam may itself call setClock or setNonceSource without a deadlock.
template <class F>
F current(const F& seam) {
    std::lock_guard<std::mutex> guard(seamLock);
    return seam;
}

// Bytes from 0x80 up are refused first, so the locale cannot turn them into letters. The cast
// matters because std::isalnum is undefined for negative values.
bool isWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '_');
}

}  // namespace

// An empty function brings back the system clock.
void setClock(std::function<long long()> seconds) {
    std::lock_guard<std::mutex> guard(seamLock);
    clockSeam = std::move(seconds);
}

void setNonceSource(std::function<std::string()> nonce) {
    std::lock_guard<std::mutex> guard(seamLock);
    nonceSeam = std::move(nonce);
}

std::string getTimestamp() {
    const auto seam = current(clockSeam);
    const long long now = seam ? seam() : static_cast<long long>(std::time(nullptr));
    // A clock before the epoch gives "0", so the text never carries a minus sign.
    return std::to_string(now < 0 ? 0 : now);
}

// Writes each number's lowest four bits first: 0x12345678 becomes "87654321". Four numbers make 32
// digits, of which the last two are cut.
std::string nonceText(const std::array<std::uint32_t, 4>& numbers) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint32_t n : numbers)
        for (int i = 0; i < 8; ++i, n >>= 4) text += digits[n & 15];
    text.resize(30);
    return text;
}

std::string getNonce() {
    if (const auto seam = current(nonceSeam)) return seam();
    // A nonce only has to be unpredictable and unique; the CSPRNG gives both.
    std::array<std::uint32_t, 4> numbers{};
    // RAND_bytes reports success with 1 only; on failure the request is given up rather than sent
    // with a predictable nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(numbers.data()), sizeof numbers) != 1)
        throw std::runtime_error("OAuth: no random bytes for a nonce");
    return nonceText(numbers);
}

// Skips blanks, then takes a quoted text with its quotes, a run of word characters, or one single
// other character, and leaves position just behind it. Repeated calls split a="1", b into five
// tokens: a, =, "1", the comma and b. A returned token is never empty; nothing is returned only at
// the end of the line.
boost::optional<std::string> parseAuthorizationToken(const std::string& line, std::size_t& position) {
    while (position < line.size() && line[position] == ' ') ++position;
    if (position >= line.size()) return boost::none;
    const std::size_t start = position;
    const char c = line[start];
    if (c == '"') {
        const std::size_t close = line.find('"', start + 1);
        // A quote that is never closed comes back as a lone quote character, which
        // parseAuthorizationLine then refuses as a value.
        position = close == std::string::npos ? start + 1 : close + 1;
    } else if (isWordChar(c)) {
        while (position < line.size() && isWordChar(line[position])) ++position;
    } else {
        position = start + 1;
    }
    return line.substr(start, position - start);
}

// Reads a line such as Authorization: OAuth a="1", b="2" into the pairs (a, 1) and (b, 2). It is
// all or nothing: one bad token, a missing value or a trailing comma voids the whole line, and at
// least one pair is required. Values are decoded, names are taken as written.
boost::optional<paramlist_t> parseAuthorizationLine(const std::string& line, bool skipRealmAndSignature) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return boost::none;
    if (velmora::tolower(velmora::trim(line.substr(0, colon))) != "authorization") return boost::none;
    std::size_t pos = colon + 1;
    const auto scheme = parseAuthorizationToken(line, pos);
    if (!scheme || velmora::tolower(*scheme) != "oauth") return boost::none;

    paramlist_t params;
    for (;;) {
        const auto name = parseAuthorizationToken(line, pos);
        if (!name || !isWordChar((*name)[0])) return boost::none;
        const auto equals = parseAuthorizationToken(line, pos);
        if (!equals || *equals != "=") return boost::none;
        const auto value = parseAuthorizationToken(line, pos);
        if (!value || value->size() < 2 || value->front() != '"' || value->back() != '"') return boost::none;
        std::string decoded;
        try {
            decoded = urlDecode(value->substr(1, value->size() - 2));
        } catch (const std::bad_cast&) {
            // A malformed escape makes the line unreadable, like any other bad shape.
            return boost::none;
        }
        // These two are not part of the signed text, yet they still have to be well formed.
        if (!skipRealmAndSignature || (*name != "realm" && *name != "oauth_signature"))
            params.emplace_back(*name, decoded);
        const auto next = parseAuthorizationToken(line, pos);
        // The only successful way out: the line ends right after a value.
        if (!next) return params;
        if (*next != ",") return boost::none;
    }
}

// Joins the method, the address without its parameters and the parameter list with "&". The list
// is encoded twice, each name and value first and then the joined text as a whole, so a=1 and b=2
// end up as a%3D1%26b%3D2 in the third part.
std::string buildSignatureBaseString(const request_t& request, const std::string& headerText) {
    const velmora::comms::url_t url(request.url(), "");
    std::vector<std::string> texts;
    auto add = [&](const paramlist_t& list) {
        for (const auto& [name, value] : list) texts.push_back(urlEncode(name) + "=" + urlEncode(value));
    };
    add(url.params());
    // A given headerText stands for a header not yet added to the request, as when signRequest
    // signs a POST. Without one, the request's own header lines are searched and the first
    // readable Authorization line counts.
    if (!headerText.empty()) {
        if (const auto header = parseAuthorizationLine(headerText, true)) add(*header);
    } else {
        for (const std::string& line : request.getHeaderLines()) {
            if (const auto header = parseAuthorizationLine(line, true)) {
                add(*header);
                break;
            }
        }
    }
    // A POST body is the service's JSON and never signed.
    if (request.reqtype() == velmora::comms::http::get)
        for (const std::string& line : request.getBodyLines()) add(velmora::comms::parseUrlParams(line));
    std::sort(texts.begin(), texts.end());

    std::string parameters;
    for (const std::string& text : texts) {
        if (!parameters.empty()) parameters += '&';
        parameters += text;
    }
    return velmora::comms::http::str(request.reqtype()) + "&" + urlEncode(url.fullNoParameters(false)) + "&" +
           urlEncode(parameters);
}

boost::optional<std::string> hmac_sha1(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length))
        return boost::none;
    // The digest is raw bytes and may contain zeros, so the string is built from its length, 20
    // for SHA-1.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace detail

// -- tokens and their text

std::string token_t::str() const {
    std::string text(1, '{');
    // Encoding keeps a comma or brace inside the key or secret from being taken for a separator
    // when the text is read back: the key "a,b" with the secret "c" gives {a%2Cb,c}.
    text += urlEncode(key);
    text += ',';
    text += urlEncode(secret);
    text += '}';
    return text;
}

accountinfo_t::accountinfo_t(std::string consumerKey, std::string consumerSecret, std::string requestTokenUrl,
                             std::string authorizeUrl, std::string accessTokenUrl)
    : consumer(std::move(consumerKey), std::move(consumerSecret)),
      requestTokenUrl(std::move(requestTokenUrl)),
      authorizeUrl(std::move(authorizeUrl)),
      accessTokenUrl(std::move(accessTokenUrl)) {}

std::string str(signaturemethod_t method) {
    return method == hmac_sha1 ? "HMAC-SHA1" : "???";
}

// Reads the form that token_t::str writes. The caller's token changes only when the whole text was
// read and decoded; otherwise the stream's failbit is set and the token stays as it was.
std::istream& operator>>(std::istream& in, token_t& token) {
    // get() skips no white space, so a blank before the brace is a failure.
    if (in.get() != '{') {
        in.setstate(std::ios::failbit);
        return in;
    }
    std::string key, secret;
    std::getline(in, key, ',');
    std::getline(in, secret, '}');
    // getline reaches the end of the input when its separator is missing, which makes good()
    // false: "{a,b" fails here, while "{a,b}" stops at the brace and passes. Empty parts are
    // accepted, so "{,}" gives an empty token.
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return in;
    }
    try {
        token_t read(urlDecode(key), urlDecode(secret));
        token = std::move(read);
    } catch (const std::bad_cast&) {
        in.setstate(std::ios::failbit);
    }
    return in;
}

boost::optional<token_t> readToken(std::istream& in) {
    token_t token;
    if (in >> token) return token;
    return boost::none;
}

// Whatever follows the closing brace is ignored.
boost::optional<token_t> readToken(const std::string& text) {
    std::istringstream in(text);
    return readToken(in);
}

}  // namespace oauth

// -- the signer

oauth_t::oauth_t(const oauth::accountinfo_t& account, const optional_token_t& accessToken)
    : mAccount(account), mAccessToken(accessToken) {}

std::string oauth_t::signature(const std::string& baseString, const optional_token_t& token) const {
    // The first token present wins: the argument, then the temporary one, then the access token. A
    // token_t with empty texts counts as present, so the request for a temporary token is signed
    // with an empty token secret even while an access token is held.
    const optional_token_t& signing = token ? token : mTemporaryToken ? mTemporaryToken : mAccessToken;
    // The "&" stays in the key even when there is no token secret.
    const std::string key =
        urlEncode(mAccount.consumer.secret) + "&" + (signing ? urlEncode(signing->secret) : std::string());
    const auto digest = oauth::detail::hmac_sha1(key, baseString);
    if (!digest) return {};
    std::string text;
    velmora::base64::encode(digest->begin(), digest->end(), std::back_inserter(text));
    return text;
}

void oauth_t::signRequest(request_t& request, const optional_token_t& token) const {
    using namespace oauth::detail;
    const auto method = request.reqtype();
    // A request with another method goes back unchanged and unsigned, without an error.
    if (method != velmora::comms::http::get && method != velmora::comms::http::post) return;

    std::vector<std::pair<std::string, std::string>> protocol{{"oauth_version", "1.0"},
                                                              {"oauth_consumer_key", mAccount.consumer.key}};
    if (token) protocol.emplace_back("oauth_token", token->key);
    protocol.emplace_back("oauth_signature_method", oauth::str(mMethod));
    protocol.emplace_back("oauth_timestamp", getTimestamp());
    protocol.emplace_back("oauth_nonce", getNonce());

    if (method == velmora::comms::http::post) {
        // The values are encoded here, decoded again when buildSignatureBaseString parses the
        // line, and encoded anew for the base string, so what is signed matches what is sent.
        std::string line = "Authorization: OAuth ";
        for (std::size_t i = 0; i < protocol.size(); ++i)
            line += (i ? ", " : "") + protocol[i].first + "=\"" + urlEncode(protocol[i].second) + "\"";
        // The line is signed before it holds oauth_signature, since a signature cannot cover
        // itself; it is then completed and added to the request.
        const std::string signed_ = signature(buildSignatureBaseString(request, line), token);
        line += ", oauth_signature=\"" + urlEncode(signed_) + "\"";
        request.addHeaderLine(line);
        return;
    }
    // The base string is read from the request itself, so every protocol parameter has to be added
    // before the signature is computed. The signature goes in last.
    for (const auto& [name, value] : protocol) request.addParam(name, value);
    request.addParam("oauth_signature", signature(buildSignatureBaseString(request, ""), token));
}

// -- the signed exchange

namespace http = velmora::comms::http;

http::response_t oauth_t::operator()(request_t request, http::cookiejar_t& cookies) const {
    if (!mAccessToken) return http::response_t();
    // The access token is named explicitly, because signature() would otherwise prefer a temporary
    // token still waiting for the user. The request is the operator's own copy, so the caller's
    // stays unsigned and a repeat gets a fresh timestamp and nonce.
    signRequest(request, mAccessToken);
    return request.send(cookies);
}

http::response_t oauth_t::operator()(request_t request) const {
    // This jar lives for one exchange; a caller that needs the cookies again passes its own.
    http::cookiejar_t cookies;
    return (*this)(std::move(request), cookies);
}

http::response_t oauth_t::operator()(const velmora::comms::url_t& url, http::cookiejar_t& cookies) const {
    const velmora::comms::connector_t connector{velmora::comms::io_t()};
    return (*this)(request_t(velmora::comms::url_t(url.full(false), ""), http::get, connector), cookies);
}

http::response_t oauth_t::operator()(const velmora::comms::url_t& url) const {
    http::cookiejar_t cookies;
    return (*this)(url, cookies);
}

// -- the token requests

oauth_t::optional_token_t oauth_t::requestToken(const velmora::comms::url_t& url,
                                                const oauth::token_t& token) const {
    const velmora::comms::connector_t connector{velmora::comms::io_t()};
    request_t request(velmora::comms::url_t(url.full(false), ""), http::post, connector);
    request.timeout(mTimeout);
    signRequest(request, token);
    http::cookiejar_t cookies;
    const http::response_t response = request.send(cookies);

    paramlist_t pairs;
    try {
        // The answer is form text such as oauth_token=k&oauth_token_secret=s; the pairs of all its
        // lines are gathered into one list. A malformed escape counts as no token.
        for (const std::string& line : response.bodyLines()) velmora::comms::parseUrlParams(line, pairs);
    } catch (const std::bad_cast&) {
        return boost::none;
    }
    if (response.statuscode() < 200 || response.statuscode() > 299) return boost::none;
    const auto key = velmora::comms::findParam(pairs, "oauth_token");
    if (!key) return boost::none;
    // A missing secret is read as empty, whereas a missing key above means failure.
    return oauth::token_t(*key, velmora::comms::findParam(pairs, "oauth_token_secret").value_or(""));
}

bool oauth_t::requestTemporaryToken() {
    if (mAccount.requestTokenUrl.empty()) return false;
    // An earlier temporary token is replaced whatever happens: after a failed request none is
    // held. The empty token passed here makes the request carry an empty oauth_token.
    mTemporaryToken = requestToken(velmora::comms::url_t(mAccount.requestTokenUrl, ""), oauth::token_t());
    return bool(mTemporaryToken);
}

std::string oauth_t::buildAuthenticationUrl() const {
    if (mAccount.authorizeUrl.empty()) return {};
    velmora::comms::url_t url(mAccount.authorizeUrl, "");
    if (mTemporaryToken) {
        // The address is rebuilt without the parameters of the configured one, so oauth_token is
        // the only one added. Without a temporary token the configured address is returned with
        // its own parameters.
        velmora::comms::url_t bare(url.fullNoParameters(true), "");
        bare.addParam("oauth_token", mTemporaryToken->key);
        url = bare;
    }
    return url.full(false);
}

// Trades the temporary token for the access token, which works only after requestTemporaryToken
// has succeeded. A failed request leaves both tokens as they were, so it can be tried again.
bool oauth_t::requestPermanentToken() {
    if (mAccount.accessTokenUrl.empty() || !mTemporaryToken) return false;
    if (auto token = requestToken(velmora::comms::url_t(mAccount.accessTokenUrl, ""), *mTemporaryToken)) {
        mAccessToken = std::move(token);
        // Dropped once it is used up, as signature() would put it before the new access token
        // whenever no token is passed.
        mTemporaryToken.reset();
    }
    return authorized();
}
