// The profile's OAuth access token in the desktop's secure credential store:
// the Secret Service (through libsecret), one entry per profile, found by the
// profile folder's path. Where no Secret Service answers, the token is kept
// in the file "accesstoken" in the profile folder instead, readable only by
// the user (file 0600, folder 0700), and one warning is logged for the
// process. The token itself is never logged.
// Thread-safety: every function may be called from any thread; the fallback
// file is guarded by a mutex of this component.
#pragma once

#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

namespace credentials {

// The fallback file of a profile folder.
boost::filesystem::path fallbackFile(const boost::filesystem::path& profile);

// The stored token, or nothing. A token found in the fallback file while the
// service answers is moved into the service.
boost::optional<std::string> load(const boost::filesystem::path& profile);
// Keeps the token (replacing an earlier one); false when neither the service
// nor the fallback file took it.
bool store(const boost::filesystem::path& profile, const std::string& token);
// Forgets the profile's token everywhere; false when some copy stayed.
bool remove(const boost::filesystem::path& profile);

}  // namespace credentials
