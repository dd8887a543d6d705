// The update check: config_t::checkForNewVersion and the request for the
// version file. Nothing is downloaded beyond one short text and nothing
// from it is run: the reply only ever yields a number.
#include "updatecheck.h"

#include <ctime>
#include <string>

#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/string.h>

#include "buildinfo.h"
#include "config.h"
#include "constants.h"
#include "globals.h"
#include "signals.h"
#include "warning.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/http.h"
#include "velmora/log.h"
#include "velmora/number.h"


namespace updatecheck {

namespace {

// The one hooks object that setHooks writes and hooks() reads. As a function-local static it is
// built from the defaults on first use, so it is ready however early the first call comes.
hooks_t& installed() {
    static hooks_t current = defaultHooks();
    return current;
}

// Empty means that versionUrl falls back to the build's own address; setVersionUrl(std::nullopt)
// brings that back.
std::optional<std::string>& urlOverride() {
    static std::optional<std::string> url;
    return url;
}

// 1 to 9 ASCII digits: a build number, and nothing a reply could smuggle in.
std::optional<unsigned long long> _buildNumber(std::string line) {
    // The caller cuts the line at '\n', so a CRLF reply still ends in one CR: "1234\r" gives 1234.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The digits test comes first because std::stoull would also accept leading blanks, a sign and
    // trailing text. With at most nine digits the value stays at or below 999999999, so the
    // conversion cannot overflow and throw.
    if (line.empty() || line.size() > 9 || line.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(line);
}

}  // namespace

hooks_t defaultHooks() {
    hooks_t h;
    h.now = [] { return static_cast<long long>(std::time(nullptr)); };
    h.online = [] { return velmora::comms::is_online(); };
    h.goOnline = [] {
        mainlog.info << "Switching to online mode" << std::endl;
        velmora::comms::set_online(true);
        // Fired after the switch is set, so that a slot asking for the state sees the new one.
        onlineChanged();
    };
    h.confirmGoOnline = [] {
        return globals::ask(_("Confirm"),
                            _("Brindle is currently set to offline. It will switch to online to check for an "
                              "update; you will have to manually change it back to offline afterward."),
                            wxOK | wxCANCEL, wxICON_INFORMATION) == wxOK;
    };
    h.noUpdates = [] {
        globals::ask(_("Sorry!"), _("No updates are presently available."), wxOK, wxICON_INFORMATION);
    };
    h.couldNotCheck = [](const std::string& reason) {
        // The reason as logged, made a sentence of its own.
        const wxString text = wxString::FromUTF8(reason.c_str());
        // Capitalises the first letter and adds the full stop: "the site answered 404" is shown as
        // "The site answered 404."
        globals::ask(_("Update Check Failed"),
                     _("Brindle could not check for updates.") + "\n\n" + text.Left(1).Upper() + text.Mid(1) + ".",
                     wxOK, wxICON_WARNING);
    };
    return h;
}

void setHooks(const hooks_t& replacement) {
    // Starts from the defaults, not from what is installed now, so a hook set by an earlier call
    // does not linger and an empty hooks_t restores every default.
    hooks_t h = defaultHooks();
    if (replacement.now) h.now = replacement.now;
    if (replacement.online) h.online = replacement.online;
    if (replacement.goOnline) h.goOnline = replacement.goOnline;
    if (replacement.confirmGoOnline) h.confirmGoOnline = replacement.confirmGoOnline;
    if (replacement.noUpdates) h.noUpdates = replacement.noUpdates;
    if (replacement.couldNotCheck) h.couldNotCheck = replacement.couldNotCheck;
    // Assigned in place: a reference obtained earlier from hooks() shows the new hooks too.
    installed() = h;
}

const hooks_t& hooks() {
    return installed();
}

std::string versionUrl() {
    return urlOverride().value_or(constants::updateCheckUrl);
}

void setVersionUrl(const std::optional<std::string>& url) {
    urlOverride() = url;
}

answer_t fetchLatestBuild(const std::string& address, unsigned long long ourBuild,
                          std::chrono::milliseconds limit) {
    using namespace velmora::comms;
    // Each failure below returns through this, which logs the reason once and leaves `build`
    // empty.
    const auto failed = [](const std::string& reason) {
        mainlog.error << "update check: could not check: " << reason << std::endl;
        return answer_t{std::nullopt, reason};
    };
    // Optional because the constructor may throw: the object has to be built inside the try and
    // used after it.
    std::optional<url_t> url;
    try {
        url.emplace(address, std::string());
    } catch (const std::exception& e) {
        return failed(std::string("the version file's address is unreadable: ") + e.what());
    }
    // The certificate check is what makes the answer the maker's.
    if (url->scheme() != "https") return failed("the version file's address is not https, not asking");
    http::request_t request(*url, http::get, connector_t(io_t()));
    request.addParam("v", velmora::str(ourBuild));
    request.timeout(limit);
    request.maxBody(cMaxBody);
    const http::response_t response = request.send();
    const std::uint64_t status = response.statuscode();
    std::string reason = response.reasonphrase();
    if (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
    // Status 0 is taken as no HTTP answer at all; the reason phrase then supplies the cause.
    if (status == 0) return failed("no answer from " + url->host(false) + ": " + reason);
    // The status as the site gave it: the code, and its reason phrase when it had one.
    const std::string answered = std::to_string(status) + (reason.empty() ? "" : " " + reason);
    // Tested before the general non-2xx case, so that the reason can name the target.
    if (status >= 300 && status <= 399) {
        // Never followed: the version file is asked for at its one address.
        const boost::optional<std::string> to = response.findHeader("Location");
        if (!to) return failed("the site answered " + answered + " without an address");
        // This affects just the wording, since both kinds of target end as a failure. A Location
        // shorter than eight characters simply compares unequal.
        const bool https = to->compare(0, 8, "https://") == 0;
        return failed("the site redirected (" + std::to_string(status) + ") to " + *to +
                      (https ? ", not followed" : ", which is not https, refused"));
    }
    if (status < 200 || status > 299) return failed("the site answered " + answered);
    // These lines serve the emptiness test and the log; the number itself is taken from the raw
    // bytes further down.
    const std::vector<std::string>& lines = response.bodyLines();
    if (lines.empty()) return failed("the site's answer (" + std::to_string(status) + ") is empty");
    if (lines.size() == 1) {
        mainlog.info << "good response code, data is " << lines.front() << std::endl;
    } else {
        mainlog.warning << "good response code, multiline response!?" << std::endl;
        for (const auto& line : lines) mainlog.debug << line << std::endl;
    }
    // The first line as it came (bodyLines drops every CR).
    const std::string body(response.bodyBytes(), response.bodyLength());
    // Without a newline, find gives npos and substr takes the whole body. "1234\r\nnotes" yields
    // 1234, while "12\r34" is refused, although with its CR dropped it would read 1234.
    const std::optional<unsigned long long> build = _buildNumber(body.substr(0, body.find('\n')));
    if (!build) return failed("the first line of the site's answer is not a build number");
    return answer_t{build, std::string()};
}

}  // namespace updatecheck

bool config_t::checkForNewVersion(bool manual) {
    const updatecheck::hooks_t& h = updatecheck::hooks();
    // Both limits must hold: with build 100 running and 120 known, an ignore limit of 120 still
    // reports the update and one of 121 hides it.
    const auto updateKnown = [this] {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        return mLatestVersion > constants::buildNumber && mLatestVersion >= mIgnoreBelowVersion;
    };
    if (updateKnown()) return true;

    if (!h.online()) {
        // An automatic check ends here before the time is noted, so being offline does not use up
        // the interval.
        if (!manual) return false;
        if (!h.confirmGoOnline()) return false;
        h.goOnline();
    }
    {
        // The lock covers just the interval test and the time stamp; the request, which may last
        // ten seconds, runs without it.
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        const long long now = h.now();
        if (!manual && now - mLastVersionCheck < updatecheck::cInterval) return false;
        // Noted before the request, so a failed or declined check counts too, and a manual one
        // also puts off the next automatic check by seven days.
        mLastVersionCheck = now;
    }
    if (!manual && !warnCheckForUpdates()) return false;

    const updatecheck::answer_t answer =
        updatecheck::fetchLatestBuild(updatecheck::versionUrl(), constants::buildNumber);
    if (!answer.build) {
        // Not "no updates": nothing was learned. The automatic check keeps quiet (it is logged).
        if (manual) h.couldNotCheck(answer.failure);
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // 0 is never stored, and an unchanged number causes no write. Any other number replaces
        // the stored one, a lower one included.
        if (*answer.build != 0 && *answer.build != mLatestVersion) {
            mLatestVersion = *answer.build;
            _write();
        }
    }

    // Evaluated again because the fetched number may be no higher than our own, or fall under the
    // ignore limit.
    const bool known = updateKnown();
    if (!known && (manual || !warning::updateCheck()->disabled)) h.noUpdates();
    return known;
}
