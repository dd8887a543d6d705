#include "credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include <boost/filesystem/operations.hpp>

// libsecret's header pulls in GLib; it stays in this file.
#include <libsecret/secret.h>

#include "globals.h"
#include "savefile.h"
#include "velmora/log.h"

namespace credentials {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"org.velmora.brindle.AccessToken",
                                   SECRET_SCHEMA_NONE,
                                   {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Guards the fallback files of all profiles.
std::mutex fileMutex;
std::atomic<bool> warned{false};

std::string key(const boost::filesystem::path& profile) {
    return boost::filesystem::absolute(profile).lexically_normal().string();
}

// Once per process: why the token is not in the Secret Service. The GLib
// message names the bus, never the token.
void _warnFallback(GError* error, const boost::filesystem::path& profile) {
    if (warned.exchange(true)) return;
    mainlog.warning << "No Secret Service answers (" << (error && error->message ? error->message : "unknown error")
                    << "); the access token is kept in '" << fallbackFile(profile).string()
                    << "', readable only by you" << std::endl;
}

boost::optional<std::string> _readFile(const boost::filesystem::path& profile) {
    std::lock_guard<std::mutex> lock(fileMutex);
    std::ifstream in(fallbackFile(profile).string(), std::ios::binary);
    if (!in) return boost::none;
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) return boost::none;
    return text.str();
}

bool _writeFile(const boost::filesystem::path& profile, const std::string& token) {
    std::lock_guard<std::mutex> lock(fileMutex);
    boost::system::error_code ec;
    boost::filesystem::create_directories(profile, ec);
    if (::chmod(profile.c_str(), 0700) != 0) return false;
    return savefile::replace(fallbackFile(profile), token, 0600);
}

bool _removeFile(const boost::filesystem::path& profile) {
    std::lock_guard<std::mutex> lock(fileMutex);
    boost::system::error_code ec;
    boost::filesystem::remove(fallbackFile(profile), ec);
    return !ec;
}

}  // namespace

boost::filesystem::path fallbackFile(const boost::filesystem::path& profile) { return profile / "accesstoken"; }

boost::optional<std::string> load(const boost::filesystem::path& profile) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "profile", key(profile).c_str(), nullptr);
    if (error) {
        _warnFallback(error, profile);
        g_error_free(error);
        return _readFile(profile);
    }
    if (secret) {
        std::string token(secret);
        secret_password_free(secret);
        return token;
    }
    // Left in the file while no service answered: the service takes it now.
    boost::optional<std::string> token = _readFile(profile);
    if (token && store(profile, *token)) return token;
    return token;
}

bool store(const boost::filesystem::path& profile, const std::string& token) {
    GError* error = nullptr;
    const std::string label = "Brindle access token (" + profile.filename().string() + ")";
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), token.c_str(),
                                                   nullptr, &error, "profile", key(profile).c_str(), nullptr);
    if (error || !ok) {
        _warnFallback(error, profile);
        if (error) g_error_free(error);
        return _writeFile(profile, token);
    }
    _removeFile(profile);
    return true;
}

bool remove(const boost::filesystem::path& profile) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "profile", key(profile).c_str(), nullptr);
    const bool serviceOk = !error;
    if (error) {
        _warnFallback(error, profile);
        g_error_free(error);
    }
    const bool fileOk = _removeFile(profile);
    // Without a service there is nothing left there to forget.
    (void)serviceOk;
    return fileOk;
}

}  // namespace credentials
