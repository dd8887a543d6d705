// The update check's parts outside the settings object: where the version
// file is (a setting of the build, https only), the request for it, and the
// seams the check reaches the world through (the clock, the online switch,
// the two message boxes, through globals::ask), which tests replace.
// config_t::checkForNewVersion (config.h) is the check itself.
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

// What the site answered: the build number it names, when its reply was a
// good one whose first line is 1 to 9 decimal digits (one trailing CR
// dropped). Every other outcome learns nothing and is logged.
std::optional<unsigned long long> fetchLatestBuild(const std::string& url, unsigned long long ourBuild,
                                                   std::chrono::milliseconds limit = cTimeLimit);

}  // namespace updatecheck
