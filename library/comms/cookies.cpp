/*
 * Stores the cookies that servers set and selects those that belong to a request. update parses
 * one cookie text, fills in domain and path from the URL it came from, and then adds, replaces or
 * deletes an entry. matching filters the same list by host, path and scheme and returns sorted
 * copies. A cookie is identified by name, domain and path together, with the case of the name
 * ignored.
 */
#include "velmora/comms/cookies.h"

#include <algorithm>

#include "velmora/comms/log.h"
#include "velmora/comms/url.h"
#include "velmora/textutil.h"

namespace velmora::comms::http {

namespace {

// The directory of the request path (RFC 6265 5.1.4).
std::string _defaultPath(const std::string& requestPath)
{
    if (requestPath.empty() || requestPath[0] != '/')
        return "/";
    // "/a/b" gives "/a", "/a/" gives "/a", and "/a" gives "/".
    const std::size_t last = requestPath.rfind('/');
    return last == 0 ? "/" : requestPath.substr(0, last);
}

bool _pathMatch(const std::string& requestPath, const std::string& cookiePath)
{
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    // A prefix must end at a path boundary: "/foo" covers "/foo" and "/foo/bar" but not "/foobar".
    // Stored paths begin with a slash, so back() has a character to read.
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

bool _domainMatch(const std::string& host, const std::string& domain, bool hostIsIp)
{
    if (host == domain)
        return true;
    return !hostIsIp && host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0;
}

std::string _requestPath(const url_t& url)
{
    return url.path().empty() ? "/" : url.path();
}

}  // namespace

void cookiejar_t::update(const url_t& origin, const std::string& text)
{
    const std::string pair = text.substr(0, text.find(';'));
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos)
        return;
    cookie_t cookie;
    cookie.name = velmora::trim(pair.substr(0, eq));
    // The split is at the first equals sign, so "a=b=c" has the value "b=c".
    cookie.value = velmora::trim(pair.substr(eq + 1));
    if (cookie.name.empty())
        return;

    const std::string host = origin.host(false);
    const bool hostIsIp = bool(origin.hostAsIp());
    cookie.domain = host;
    cookie.path = _defaultPath(_requestPath(origin));
    // pos rests on a semicolon, and each turn reads up to the next one or the end of the text. It
    // is advanced before the attribute is examined, so continue cannot loop forever.
    for (std::size_t pos = pair.size(); pos < text.size();) {
        const std::size_t end = std::min(text.find(';', pos + 1), text.size());
        const std::string attribute = text.substr(pos + 1, end - pos - 1);
        pos = end;
        const std::size_t aeq = attribute.find('=');
        const std::string name = velmora::trim(attribute.substr(0, aeq));
        const std::string value = aeq == std::string::npos ? std::string() : velmora::trim(attribute.substr(aeq + 1));
        if (velmora::iequals(name, "Domain")) {
            // _domainMatch compares exact characters, so the case is settled here.
            std::string domain = velmora::tolower(value);
            if (!domain.empty() && domain[0] == '.')
                domain.erase(0, 1);
            if (domain.empty())
                continue;
            // A Domain must cover the host that sets it, and a single label
            // (a top-level domain) may only name that host itself.
            if (!_domainMatch(host, domain, hostIsIp) || (domain.find('.') == std::string::npos && domain != host))
                return;
            cookie.domain = domain;
            // An address names one host, never a family of sub-domains.
            cookie.hostOnly = hostIsIp;
        } else if (velmora::iequals(name, "Path")) {
            // A path that does not start with a slash falls back to the default. If Path is
            // repeated, the last one wins.
            cookie.path = !value.empty() && value[0] == '/' ? value : _defaultPath(_requestPath(origin));
        } else if (velmora::iequals(name, "Secure")) {
            cookie.secure = true;
        }
    }

    log().debug << "  Cookie: " << cookie.name << std::endl;
    log().debug << "    label = " << cookie.name << std::endl;
    const auto same = std::find_if(mCookies.begin(), mCookies.end(), [&](const cookie_t& c) {
        return velmora::iequals(c.name, cookie.name) && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (same == mCookies.end()) {
        log().debug << "    is new, adding" << std::endl;
        mCookies.push_back(cookie);
    } else if (cookie.value.empty()) {
        log().debug << "    exists, deleting" << std::endl;
        mCookies.erase(same);
    } else {
        // The spelling of the name first stored is kept, while the other fields come from the new
        // cookie.
        cookie.name = same->name;
        *same = cookie;
    }
}

std::vector<cookie_t> cookiejar_t::matching(const url_t& target) const
{
    const std::string host = target.host(false);
    const bool hostIsIp = bool(target.hostAsIp());
    const std::string path = _requestPath(target);
    const bool secure = target.scheme() == "https";
    std::vector<cookie_t> out;
    for (const auto& c : mCookies) {
        // A host-only cookie needs the exact host; others also reach sub-domains.
        const bool domainOk = c.hostOnly ? host == c.domain : _domainMatch(host, c.domain, hostIsIp);
        if (domainOk && _pathMatch(path, c.path) && (secure || !c.secure))
            out.push_back(c);
    }
    // Cookies of the same name go from longest path to shortest, so "/a/b" comes before "/a"; ties
    // keep the order in which they were stored.
    std::stable_sort(out.begin(), out.end(), [](const cookie_t& a, const cookie_t& b) {
        const int order = velmora::icompare(a.name, b.name);
        return order != 0 ? order < 0 : a.path.size() > b.path.size();
    });
    return out;
}

}  // namespace velmora::comms::http
