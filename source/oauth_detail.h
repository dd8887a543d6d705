// The steps of OAuth signing, private to oauth.cpp and its tests: the
// timestamp and nonce with their test seams, the Authorization line reader,
// the signature base string and HMAC-SHA1.
// Thread-safety: the seams are set by tests while nothing signs; the other
// functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/optional.hpp>

#include "velmora/comms/url.h"

namespace velmora::comms::http {
class request_t;
}

namespace oauth::detail {

// Whole seconds since 1970 in decimal, from the C library clock (or the seam).
std::string getTimestamp();
// 30 lower-case hex digits from four 32-bit numbers drawn from OpenSSL's
// CSPRNG (or the seam). Throws std::runtime_error when none can be drawn.
std::string getNonce();
// The nonce's form: each number as eight hex digits, lowest four bits first,
// in order; the first 30 digits.
std::string nonceText(const std::array<std::uint32_t, 4>& numbers);

// Test seams; an empty function restores the real source.
void setClock(std::function<long long()> seconds);
void setNonceSource(std::function<std::string()> nonce);

// The next token of an Authorization line from `position` (spaces skipped):
// "," or "=", a quoted text up to its closing quote (a lone quote when none
// follows), a run of letters, digits and "_", or else one character. None at
// the end; `position` moves behind the token.
boost::optional<std::string> parseAuthorizationToken(const std::string& line, std::size_t& position);
// The protocol parameters of an "Authorization: OAuth ..." line, values
// percent-decoded, in line order; none for any other line or shape. With
// `skipRealmAndSignature`, "realm" and "oauth_signature" are left out.
boost::optional<velmora::comms::paramlist_t> parseAuthorizationLine(const std::string& line,
                                                                    bool skipRealmAndSignature);

// Method "&" encoded URL "&" encoded parameter text. The parameters are the
// query's, those of `headerText` (or, when it is empty, of the request's
// first OAuth Authorization line) and, for GET only, the form pairs of the
// body lines; each "name=value" encoded and the texts sorted whole.
std::string buildSignatureBaseString(const velmora::comms::http::request_t& request,
                                     const std::string& headerText);

// The raw 20-byte HMAC-SHA1 of `data` keyed with `key`; none on failure.
boost::optional<std::string> hmac_sha1(const std::string& key, const std::string& data);

}  // namespace oauth::detail
