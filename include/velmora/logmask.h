// Credentials out of logged traffic: one function that every writer of
// network lines into a log passes each line through. It blanks the values of
// the header lines Authorization, Proxy-Authorization, Cookie and Set-Cookie
// (names compared without regard to ASCII case), and the values of the OAuth
// parameters oauth_token, oauth_token_secret, oauth_signature and
// oauth_consumer_key (a setting of the build, kept out of logs) wherever
// they stand in a line: query strings, form bodies, request lines, quoted
// header parameters and JSON members alike.
// Thread-safety: a pure function; any thread.
#pragma once

#include <string>

namespace velmora {

// What stands in place of a hidden value.
inline constexpr const char* logmask_text = "[hidden]";

// The line with every credential value replaced by logmask_text; a header
// line of the four names keeps only its name and colon.
std::string mask_credentials(const std::string& line);

}  // namespace velmora
