#include "credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include <boost/filesystem/operations.hpp>

// libsecret's header pulls in GLib; it stays in this file. Only its types
// and declarations are used: the library is opened at the first call.
#include <libsecret/secret.h>

#include "globals.h"
#include "savefile.h"
#include "velmora/dynlib.h"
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

// libsecret's entry points, from the library opened at the first call (it
// pulls in a D-Bus client that start-up need not load).
struct secretapi_t {
    decltype(&secret_password_lookup_sync) lookup;
    decltype(&secret_password_store_sync) store;
    decltype(&secret_password_clear_sync) clear;
    decltype(&secret_password_free) free;
    decltype(&g_error_free) freeError;
};

velmora::os::dynlib_t& secretLibrary() {
    static velmora::os::dynlib_t library("libsecret-1.so.0");
    return library;
}

// Nothing when the library or one of its functions is missing.
const secretapi_t* _api() {
    static secretapi_t api;
    static const bool complete = [] {
        velmora::os::dynlib_t& library = secretLibrary();
        return library.bind(api.lookup, "secret_password_lookup_sync") &&
               library.bind(api.store, "secret_password_store_sync") &&
               library.bind(api.clear, "secret_password_clear_sync") &&
               library.bind(api.free, "secret_password_free") && library.bind(api.freeError, "g_error_free");
    }();
    return complete ? &api : nullptr;
}

// Why no store can answer when the library is missing.
std::string _missingReason() {
    const std::string& why = secretLibrary().error();
    return why.empty() ? std::string("libsecret-1.so.0 lacks a function this program calls") : why;
}

// Guards the fallback files of all profiles.
std::mutex fileMutex;
std::atomic<bool> warned{false};

std::string key(const boost::filesystem::path& profile) {
    return boost::filesystem::absolute(profile).lexically_normal().string();
}

// Once per process: why the token is not in the Secret Service. The GLib
// message names the bus, never the token.
void _warnFallback(const std::string& reason, const boost::filesystem::path& profile) {
    if (warned.exchange(true)) return;
    mainlog.warning << "No Secret Service answers (" << reason << "); the access token is kept in '"
                    << fallbackFile(profile).string() << "', readable only by you" << std::endl;
}

void _warnFallback(GError* error, const boost::filesystem::path& profile) {
    _warnFallback(error && error->message ? error->message : "unknown error", profile);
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
    const secretapi_t* api = _api();
    if (!api) {
        _warnFallback(_missingReason(), profile);
        return _readFile(profile);
    }
    GError* error = nullptr;
    gchar* secret = api->lookup(schema(), nullptr, &error, "profile", key(profile).c_str(), nullptr);
    if (error) {
        _warnFallback(error, profile);
        api->freeError(error);
        return _readFile(profile);
    }
    if (secret) {
        std::string token(secret);
        api->free(secret);
        return token;
    }
    // Left in the file while no service answered: the service takes it now.
    boost::optional<std::string> token = _readFile(profile);
    if (token && store(profile, *token)) return token;
    return token;
}

bool store(const boost::filesystem::path& profile, const std::string& token) {
    const secretapi_t* api = _api();
    if (!api) {
        _warnFallback(_missingReason(), profile);
        return _writeFile(profile, token);
    }
    GError* error = nullptr;
    const std::string label = "Brindle access token (" + profile.filename().string() + ")";
    const gboolean ok = api->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), token.c_str(), nullptr, &error,
                                   "profile", key(profile).c_str(), nullptr);
    if (error || !ok) {
        _warnFallback(error, profile);
        if (error) api->freeError(error);
        return _writeFile(profile, token);
    }
    _removeFile(profile);
    return true;
}

bool remove(const boost::filesystem::path& profile) {
    const secretapi_t* api = _api();
    if (!api) {
        _warnFallback(_missingReason(), profile);
        return _removeFile(profile);
    }
    GError* error = nullptr;
    api->clear(schema(), nullptr, &error, "profile", key(profile).c_str(), nullptr);
    const bool serviceOk = !error;
    if (error) {
        _warnFallback(error, profile);
        api->freeError(error);
    }
    const bool fileOk = _removeFile(profile);
    // Without a service there is nothing left there to forget.
    (void)serviceOk;
    return fileOk;
}

}  // namespace credentials
