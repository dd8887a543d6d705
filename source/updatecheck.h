// The update check's parts outside the settings object: where the version
// file is (a setting of the build, https only), the request for it, and the
// seams the check reaches the world through (the clock, the online switch,
// the message boxes, through globals::ask), which tests replace.
// config_t::checkForNewVersion (config.h) is the check itself. It ends in
// one of three ways: an update known (the caller offers it), none ("Sorry!"),
// or a check that could not check: logged, and for a manual check a box
// naming the reason; the automatic check shows nothing for it.
// Thread-safety: GUI thread only, as the check.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace updatecheck {

// The whole request, connecting included, never takes longer.
inline constexpr std::chrono::seconds cTimeLimit{10};
// A version file is one short line; a longer reply is refused unread.
inline constexpr std::size_t cMaxBody = 4096;
// Automatic checks ask at most once in this many seconds (7 days).
inline constexpr long long cInterval = 604800;

struct hooks_t {
    std::function<long long()> now;         // seconds since the epoch
    std::function<bool()> online;           // the program is online
    std::function<void()> goOnline;         // switch the program online
    std::function<bool()> confirmGoOnline;  // the "Confirm" box; true for OK
    std::function<void()> noUpdates;        // the "Sorry!" box
    // The box of a manual check that could not check, naming the reason.
    std::function<void(const std::string& reason)> couldNotCheck;
};

// The program's own: the system clock, the networking library's switch
// (going online logs the switch and fires onlineChanged), message boxes.
hooks_t defaultHooks();
// Replaces the hooks; an empty member keeps the default one.
void setHooks(const hooks_t& hooks);
const hooks_t& hooks();

// The version file's address: the build's setting unless replaced.
std::string versionUrl();
void setVersionUrl(const std::optional<std::string>& url);

// What asking the site gave: the build number it names, when its reply was
// a 2xx whose first line is 1 to 9 decimal digits (one trailing CR
// dropped); otherwise why the check could not check (no answer, a status,
// a redirect, which is never followed, an unusable body), also logged.
struct answer_t {
    std::optional<unsigned long long> build;
    std::string failure;  // empty exactly when `build` is set
};
answer_t fetchLatestBuild(const std::string& url, unsigned long long ourBuild,
                          std::chrono::milliseconds limit = cTimeLimit);

}  // namespace updatecheck
