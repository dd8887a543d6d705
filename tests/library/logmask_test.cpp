/*
 * Feeds velmora::mask_credentials a table of log lines and compares each result with the expected
 * text. Every result then goes through the function again and must come back unchanged.
 * Authorization and cookie header lines lose their whole value, while parameters and JSON members
 * lose just the value and keep their name, quotes and separators.
 */
#include "velmora/logmask.h"

#include <gtest/gtest.h>

namespace {

struct mask_case_t {
    const char* line;
    const char* masked;
};

TEST(LogMask, CredentialsHiddenWhereverTheyStand) {
    // The rows pin where a match starts and ends. A header name matches in any of the tested
    // spellings and is kept as written. A value stops at &, a space or a closing quote, or at %26
    // when the pair itself is encoded. oauth_version and oauth_nonce stay readable, and an empty
    // value gains no marker.
    const mask_case_t cases[] = {
        {"Authorization: OAuth oauth_token=\"t1\", oauth_signature=\"s1\"", "Authorization: [hidden]"},
        {"authorization: Basic dXNlcjpwdw==", "authorization: [hidden]"},
        {"Proxy-Authorization: Basic dXNlcjpwdw==", "Proxy-Authorization: [hidden]"},
        {"Cookie: a=1; b=2", "Cookie: [hidden]"},
        {"SET-COOKIE: sid=abc; Path=/", "SET-COOKIE: [hidden]"},
        {"Host: api.example.test", "Host: api.example.test"},
        // request lines and bodies
        {"GET /users/me?oauth_token=T&oauth_signature=S%3D&x=1 HTTP/1.0",
         "GET /users/me?oauth_token=[hidden]&oauth_signature=[hidden]&x=1 HTTP/1.0"},
        {"oauth_token=T&oauth_token_secret=SECRET", "oauth_token=[hidden]&oauth_token_secret=[hidden]"},
        {"GET /api/users/me?oauth_version=1.0&oauth_consumer_key=9f86d0&oauth_nonce=4a HTTP/1.0",
         "GET /api/users/me?oauth_version=1.0&oauth_consumer_key=[hidden]&oauth_nonce=4a HTTP/1.0"},
        {"X-Debug: OAuth oauth_token=\"T\", oauth_signature=\"a%2Bb\"",
         "X-Debug: OAuth oauth_token=\"[hidden]\", oauth_signature=\"[hidden]\""},
        // JSON members, with and without spaces
        {"{\"oauth_token\":\"T\",\"oauth_token_secret\" : \"S\"}",
         "{\"oauth_token\":\"[hidden]\",\"oauth_token_secret\" : \"[hidden]\"}"},
        // encoded once more, as in a signature base string
        {"GET&http%3A%2F%2Fh%2F&oauth_token%3DTT%26oauth_version%3D1.0",
         "GET&http%3A%2F%2Fh%2F&oauth_token%3D[hidden]%26oauth_version%3D1.0"},
        // other names that merely contain the words stay
        {"xoauth_token=keep&oauth_tokens=keep", "xoauth_token=keep&oauth_tokens=keep"},
        {"oauth_token mentioned in text", "oauth_token mentioned in text"},
        {"oauth_token=", "oauth_token="},
        {"", ""},
        // masked already: a line that passes two writers
        {"GET /users/me?oauth_token=[hidden]&oauth_signature=[hidden] HTTP/1.0",
         "GET /users/me?oauth_token=[hidden]&oauth_signature=[hidden] HTTP/1.0"},
        {"oauth_token=[hidden]", "oauth_token=[hidden]"},
        {"Authorization: [hidden]", "Authorization: [hidden]"},
    };
    for (const auto& c : cases) {
        const std::string once = velmora::mask_credentials(c.line);
        // The input line is streamed so that a failure names its row; EXPECT lets the remaining
        // rows run.
        EXPECT_EQ(once, c.masked) << c.line;
        // Masking is idempotent: a masked line passes through unchanged.
        EXPECT_EQ(velmora::mask_credentials(once), once) << c.line;
    }
}

}  // namespace
