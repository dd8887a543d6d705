/*
 * Checks the message texts of two Boost error categories, one for HTTP status codes and one for
 * SOCKS replies. Each table pairs a number with its expected text, and a loop builds an error_code
 * from the number and the category and compares the message. The tables cover codes with a text of
 * their own and the fallback texts on either side of them. A last test checks that each category
 * is a single object, which comparing error codes relies on.
 */
#include "velmora/comms/http_error.h"

#include <string>

#include <boost/system/error_code.hpp>
#include <gtest/gtest.h>

namespace {

// Both references are bound once through the getter functions; the last test compares their
// addresses with the objects that the headers name directly.
const boost::system::error_category& http = velmora::http::error::get_http_category();
const boost::system::error_category& socks = velmora::socks::error::get_socks_category();

TEST(HttpCategory, EveryCodeText) {
    // The fallback depends on the range. Below 100 a code is invalid, from 100 to 599 the hundreds
    // digit picks the class (418 is a 'client error'), 600 and 9999 have no class, and from 10000
    // on the text speaks of library errors. The rows 10000 and 10004 sit just outside the known
    // library codes 10001 to 10003.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {100, "info: continue"},
        {101, "info: switching protocols"},
        {200, "ok: request succeeded"},
        {201, "ok: created"},
        {202, "ok: accepted"},
        {203, "ok: Non-Authoritative Information"},
        {204, "ok: No Content"},
        {205, "ok: Reset Content"},
        {206, "ok: Partial Content"},
        {300, "redirect: Multiple Choices"},
        {301, "redirect: Moved Permenantly"},
        {302, "redirect: Found"},
        {303, "redirect: See Other"},
        {304, "redirect: Not Modified"},
        {305, "redirect: Use Proxy"},
        {306, "redirect: (Unused and Reserved, should never see this)"},
        {307, "redirect: Temporary Redirect"},
        {400, "client error: Bad Request"},
        {401, "client error: Unauthorized"},
        {402, "client error: Payment Required"},
        {403, "client error: Forbidden"},
        {404, "client error: Not Found"},
        {405, "client error: Method Not Allowed"},
        {406, "client error: Not Acceptable"},
        {407, "client error: Proxy Authentication Required"},
        {408, "client error: Request Timeout"},
        {409, "client error: Conflict"},
        {410, "client error: Gone"},
        {411, "client error: Length Required"},
        {412, "client error: Precondition Failed"},
        {413, "client error: Request Entity Too Large"},
        {414, "client error: Request URI Too Long"},
        {415, "client error: Unsupported Media Type"},
        {416, "client error: Requested Range Not Satisfiable"},
        {417, "client error: Expectation Failed"},
        {500, "server error: Internal Server Error"},
        {501, "server error: Not Implemented"},
        {502, "server error: Bad Gateway"},
        {503, "server error: Service Unavailable"},
        {504, "server error: Gateway Timeout"},
        {505, "server error: HTTP version not supported"},
        {10001, "library error: background download cancelled"},
        {10002, "library error: could not initiate connection"},
        {10003, "library error: error writing file"},
        // Codes without their own text: the class, then the number.
        {-1, "invalid HTTP status code -1"},
        {0, "invalid HTTP status code 0"},
        {99, "invalid HTTP status code 99"},
        {102, "unrecognized HTTP 'informational' status code 102"},
        {199, "unrecognized HTTP 'informational' status code 199"},
        {207, "unrecognized HTTP 'successful' status code 207"},
        {308, "unrecognized HTTP 'redirection' status code 308"},
        {418, "unrecognized HTTP 'client error' status code 418"},
        {599, "unrecognized HTTP 'server error' status code 599"},
        {600, "unrecognized HTTP status code class, code 600"},
        {9999, "unrecognized HTTP status code class, code 9999"},
        {10000, "unrecognized HTTP library error code 10000"},
        {10004, "unrecognized HTTP library error code 10004"},
    };
    EXPECT_STREQ(http.name(), "velmora.http");
    for (const auto& c : cases) {
        // Names the code in a failure report, since the loop runs the same assertion for each row.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(boost::system::error_code(c.code, http).message(), c.text);
    }
}

TEST(SocksCategory, EveryCodeText) {
    // The values 1 to 8 are SOCKS5 replies and 91 to 93 are SOCKS4 replies. Those from 256 up do
    // not fit in a reply byte, so they cannot collide with a code a proxy sends. The success
    // replies of the two protocols, 0 and 90, have no error text and come out as unknown.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "SOCKS5: general server failure"},
        {2, "SOCKS5: connection not allowed by ruleset"},
        {3, "SOCKS5: network unreachable"},
        {4, "SOCKS5: host unreachable"},
        {5, "SOCKS5: connection refused"},
        {6, "SOCKS5: TTL expired"},
        {7, "SOCKS5: command not supported"},
        {8, "SOCKS5: address type not supported"},
        {91, "SOCKS4: request rejected or failed"},
        {92, "SOCKS4: request failed because client is not running identd (or not reachable from the server)"},
        {93, "SOCKS4: request failed because client's identd could not confirm the user ID string in the request"},
        {256, "SOCKS: cannot contact proxy"},
        {257, "SOCKS: invalid response header"},
        {258, "SOCKS5: no acceptable methods"},
        {259, "SOCKS5: username/password rejected"},
        {260, "SOCKS5: returned address type not supported"},
        {261, "SOCKS5: cannot connect to proxied host"},
        {0, "unknown velmora.socks error 0"},
        {-3, "unknown velmora.socks error -3"},
        {9, "unknown velmora.socks error 9"},
        {90, "unknown velmora.socks error 90"},
        {262, "unknown velmora.socks error 262"},
    };
    EXPECT_STREQ(socks.name(), "velmora.socks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The fallback prints the number with its sign, so -3 reads "unknown velmora.socks error
        // -3".
        EXPECT_EQ(boost::system::error_code(c.code, socks).message(), c.text);
    }
}

TEST(HttpCategory, OneObjectEach) {
    // A second category object with the same name could make equal codes compare as different, so
    // identity is checked and not just the name.
    EXPECT_EQ(&velmora::http::error::http_category, &http);
    EXPECT_EQ(&velmora::socks::error::socks_category, &socks);
    // The number alone does not identify an error: 4 in one category is not 4 in the other.
    EXPECT_NE(boost::system::error_code(4, http), boost::system::error_code(4, socks));
}

}  // namespace
