/*
 * Gives HTTP status codes and SOCKS reply codes their texts through two Boost.System error
 * categories. Both message() methods look the code up in a table built on first use and, when it
 * has no entry, return a fallback text that still holds the number. The two get functions hand out
 * one shared object per category, so that codes made in different places compare equal.
 */
#include "velmora/comms/http_error.h"

#include <map>

namespace velmora::http::error {

namespace detail {

const char* http_category::name() const noexcept
{
    return "velmora.http";
}

std::string http_category::message(int code) const
{
    // The texts as the log and the reason phrases have always shown them.
    static const std::map<int, const char*> cTexts = {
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
    };
    // Codes with an entry return here, so the ranges below see only the rest: 404 gets its own
    // text, while 418 goes on to the 'client error' prefix.
    if (const auto it = cTexts.find(code); it != cTexts.end())
        return it->second;
    // The tests run in ascending order, so each needs only its upper bound: 299 fails code < 200
    // and stops at code < 300, giving "unrecognized HTTP 'successful' status code 299". Zero and
    // negative codes take the first branch, 600 to 9999 the class branch, and 10000 upward the
    // library branch.
    const char* prefix = code <= 99    ? "invalid HTTP status code "
                         : code < 200  ? "unrecognized HTTP 'informational' status code "
                         : code < 300  ? "unrecognized HTTP 'successful' status code "
                         : code < 400  ? "unrecognized HTTP 'redirection' status code "
                         : code < 500  ? "unrecognized HTTP 'client error' status code "
                         : code < 600  ? "unrecognized HTTP 'server error' status code "
                         : code < 10000 ? "unrecognized HTTP status code class, code "
                                        : "unrecognized HTTP library error code ";
    // The prefixes end in a space, so the number can follow directly; the std::string operand is
    // what makes + join text here.
    return prefix + std::to_string(code);
}

}  // namespace detail

const boost::system::error_category& get_http_category()
{
    static const detail::http_category cCategory;
    return cCategory;
}

}  // namespace velmora::http::error

namespace velmora::socks::error {

namespace detail {

const char* socks_category::name() const noexcept
{
    return "velmora.socks";
}

std::string socks_category::message(int code) const
{
    // One table serves both protocol versions because their keys don't overlap: 1 to 8 are SOCKS5
    // and 91 to 93 SOCKS4. The entries from 256 up lie beyond what a one-byte reply code can hold,
    // so no proxy's reply can be mistaken for them.
    static const std::map<int, const char*> cTexts = {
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
    };
    if (const auto it = cTexts.find(code); it != cTexts.end())
        return it->second;
    // Zero has no entry either, so a code without an error reads "unknown velmora.socks error 0".
    return "unknown velmora.socks error " + std::to_string(code);
}

}  // namespace detail

const boost::system::error_category& get_socks_category()
{
    static const detail::socks_category cCategory;
    return cCategory;
}

}  // namespace velmora::socks::error
