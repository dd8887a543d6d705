// velmora::comms::http::cookiejar_t: the cookies an HTTP client keeps for
// its owner, matched as RFC 6265 says: a cookie goes only to the host that
// set it (or, with a Domain attribute, to that domain and its sub-domains),
// only under its path, and a Secure cookie only over https. Names compare
// with ASCII case ignored; a stored name keeps the case it first came with.
// An empty value removes the cookie of that name, domain and path; dates
// (Expires, Max-Age) are not kept.
// Thread-safety: no lock; one jar serves one exchange at a time.
#pragma once

#include <string>
#include <vector>

namespace velmora::comms {
class url_t;
}

namespace velmora::comms::http {

struct cookie_t {
    std::string name;
    std::string value;
    std::string domain;     // lower case, no leading dot
    bool hostOnly = true;   // no Domain attribute: only the host that set it
    std::string path;       // begins with "/"
    bool secure = false;    // only over https
};

class cookiejar_t {
public:
    // Applies the text after the colon of a Set-Cookie line received in
    // reply to a request for `origin`. A text without "=", with an empty
    // name, or with a Domain that does not cover the origin's host changes
    // nothing. Logs the change (never the value) on the comms channel.
    void update(const url_t& origin, const std::string& setCookieText);

    // The cookies to send with a request for `target`: names ascending with
    // ASCII case ignored, a longer path first among equal names.
    std::vector<cookie_t> matching(const url_t& target) const;

    const std::vector<cookie_t>& cookies() const { return mCookies; }
    bool empty() const { return mCookies.empty(); }
    void clear() { mCookies.clear(); }

private:
    std::vector<cookie_t> mCookies;
};

}  // namespace velmora::comms::http
