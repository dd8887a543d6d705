/*
 * Builds the set of web and service addresses from the build's settings and can move the whole set
 * to another origin. One static object holds the set, and the exported references are bound to its
 * fields. useServiceOrigin checks its text, builds a new set and assigns it into that same object,
 * so the references show the new values without being rebound. The assignment takes no lock, so it
 * has to come before other threads read the addresses.
 */
#include "constants.h"

#include <regex>
#include <stdexcept>

#include "service_settings.h"

namespace constants {

namespace {

// The shared addresses; changed only by useServiceOrigin before threads start.
struct addresses_t {
    std::string baseUpdateCheckUrl;
    std::string updateCheckUrl;
    std::string makerWebBase;
    std::string productPageUrl;
    std::string releaseHistoryUrl;
    std::string downloadPageUrl;
    std::string baseurl;
    std::string baseimageurl;
    std::string baseiconurl;
    std::string baseuserfiles;
    oauth::accountinfo_t oauthInfo;
};

addresses_t built(const std::string& origin) {
    // Each built address, moved to `origin` when one is given.
    auto at = [&](const std::string& address) {
        if (origin.empty()) return address;
        // The search starts at index 8, past the scheme's own slashes, so the first slash found
        // begins the path. An address without a path becomes the bare origin.
        const std::size_t path = address.find('/', std::string("https://").size());
        return origin + (path == std::string::npos ? std::string() : address.substr(path));
    };
    addresses_t a;
    a.baseUpdateCheckUrl = at(BRINDLE_UPDATE_CHECK_BASE);
    // Derived from a base that at() has already moved, so it must not go through at() again.
    a.updateCheckUrl = a.baseUpdateCheckUrl + "latest-mac64.txt";
    a.makerWebBase = at(BRINDLE_MAKER_WEB_BASE);
    a.productPageUrl = a.makerWebBase + "/brindle/";
    a.releaseHistoryUrl = a.makerWebBase + "/brindle/history/";
    a.downloadPageUrl = a.makerWebBase + "/brindle/download/";
    a.baseurl = at(BRINDLE_SERVICE_API_BASE);
    a.baseimageurl = at(BRINDLE_SERVICE_WEB_BASE);
    a.baseiconurl = a.baseimageurl + "/zuzedozav/images/icons/";
    a.baseuserfiles = at(BRINDLE_SERVICE_FILES_BASE);
    // The consumer pair does not depend on the origin; the three endpoints follow the moved API
    // base.
    a.oauthInfo = oauth::accountinfo_t(BRINDLE_OAUTH_CONSUMER_KEY, BRINDLE_OAUTH_CONSUMER_SECRET,
                                       a.baseurl + "/oauth-request-token", a.baseurl + "/oauth-authorize",
                                       a.baseurl + "/oauth-access-token");
    return a;
}

addresses_t addresses = built("");

}  // namespace

// Text copied from these references before useServiceOrigin runs keeps the old origin.
const std::string& baseUpdateCheckUrl = addresses.baseUpdateCheckUrl;
const std::string& updateCheckUrl = addresses.updateCheckUrl;
const std::string& makerWebBase = addresses.makerWebBase;
const std::string& productPageUrl = addresses.productPageUrl;
const std::string& releaseHistoryUrl = addresses.releaseHistoryUrl;
const std::string& downloadPageUrl = addresses.downloadPageUrl;
const std::string& baseurl = addresses.baseurl;
const std::string& baseimageurl = addresses.baseimageurl;
const std::string& baseiconurl = addresses.baseiconurl;
const std::string& baseuserfiles = addresses.baseuserfiles;
const oauth::accountinfo_t& oauthInfo = addresses.oauthInfo;

void useServiceOrigin(const std::string& origin) {
    std::string o = origin;
    // The paths appended in built() bring their own leading slash, so keeping this one would
    // double it.
    if (!o.empty() && o.back() == '/') o.pop_back();
    if (!o.empty()) {
        // The whole text has to match, so a path, a query or a user name is refused. Brackets
        // admit an IPv6 host. Group 3 holds the port's digits, at most five, which std::stol can
        // always convert.
        static const std::regex shape(R"(https://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:([0-9]{1,5}))?)");
        std::smatch m;
        if (o.compare(0, 8, "https://") != 0)
            throw std::invalid_argument("the service origin must be an https address: \"" + origin + "\"");
        if (!std::regex_match(o, m, shape))
            throw std::invalid_argument("the service origin must be https://HOST or https://HOST:PORT: \"" +
                                        origin + "\"");
        // The pattern alone would let 0 and 65536 to 99999 through.
        if (m[3].matched) {
            const long port = std::stol(m[3].str());
            if (port < 1 || port > 65535)
                throw std::invalid_argument("the service origin's port must lie from 1 to 65535: \"" +
                                            origin + "\"");
        }
    }
    addresses = built(o);
}

}  // namespace constants
