// The program's fixed identity and the addresses of everything it talks to:
// version texts, the maker's update-check address and web site, the service's API base
// and API version, the web, icon and file-storage bases, the unfiled
// notebook's identifier and the service's OAuth account record.
//
// The addresses are settings of the build (cmake/service.cmake), all https.
// For tests and demonstrations the start-up may move every one of them to
// another origin (useServiceOrigin), each keeping its path; that happens once
// before any thread starts. The texts and version constants are copied into
// every source file; the addresses are one shared set, read through
// references.
// Thread-safety: read-only after start-up, from any thread without locking.
#pragma once

#include <string>

#include "buildinfo.h"
#include "oauth.h"
#include "velmora/u8string.h"
#include "zuzedozav/uuid.h"

namespace constants {

const velmora::u8string baseversion("0.99c");
const velmora::u8string version(baseversion + "-Mac");
const velmora::u8string name("Brindle");
const velmora::u8string nameAndVersion(name + " " + version);

// The maker's folder of version files (ends with a slash) and this
// platform's file in it.
extern const std::string& baseUpdateCheckUrl;
extern const std::string& updateCheckUrl;
// The maker's web site (host only, no trailing slash) and the product's
// pages on it: the product page, the release history, the download page.
extern const std::string& makerWebBase;
extern const std::string& productPageUrl;
extern const std::string& releaseHistoryUrl;
extern const std::string& downloadPageUrl;
// The API base, path "/api" without a trailing slash; API paths begin with "/".
extern const std::string& baseurl;
// The "X-Zuzedozav-Api-Version" of every API call.
inline constexpr char apiver[] = "7";
// The service's web site, host only, no trailing slash.
extern const std::string& baseimageurl;
// The web site followed by "/zuzedozav/images/icons/".
extern const std::string& baseiconurl;
// The file storage, host only, ending with a slash.
extern const std::string& baseuserfiles;
using zuzedozav::constants::unfiledUuid;
// The consumer pair and the three token endpoints under the API base.
extern const oauth::accountinfo_t& oauthInfo;

// Moves every address to `origin` ("https://host" or "https://host:port",
// optionally with one trailing slash), keeping each address's path; the empty
// text restores the built ones. Throws std::invalid_argument, naming the
// fault, for anything else; the addresses are then unchanged. Call only
// while no other thread runs.
void useServiceOrigin(const std::string& origin);

}  // namespace constants
