/*
 * Finds the folders a program works with: home, desktop, its own data, its resources and temporary
 * space. The lookups start from environment variables or from the running executable's path, and
 * some create the folder they return. A program name, passed in or set once for the process,
 * completes the data and resource paths. Most failures end in an exception, but an unreadable
 * executable path gives an empty result.
 */
#include "velmora/folders.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include "velmora/random.h"
#include "velmora/thread_id.h"
#include "velmora/toss.h"

namespace fs = boost::filesystem;

namespace velmora {

namespace os {

namespace {

u8string programName;

// A name passed by the caller wins over the one set for the process; with neither, this throws.
u8string getProgramNameOrThrow(const u8string& name) {
    if (!name.empty()) return name;
    if (!programName.empty()) return programName;
    velmora::toss(std::runtime_error(
        "program name not found; use velmora::os::path::setProgramName or pass a program name string"));
}

fs::path _path_of(const u8string& text) {
    return fs::path(text.native());
}

// The running program's path as the kernel reports it; empty on failure.
fs::path _executable() {
    // readlink does not report a cut-off path, so a result that fills the buffer is distrusted. A
    // count of 256 leads to the second try, which accepts up to 4096 bytes.
    for (std::size_t size : {std::size_t(256), std::size_t(4097)}) {
        std::vector<char> buf(size);
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return fs::path();
        if (static_cast<std::size_t>(n) < buf.size())
            return fs::path(std::string(buf.data(), static_cast<std::size_t>(n)));
    }
    return fs::path();
}

std::string random_directory_name() {
    static const char cAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static random_t rnd;
    // The engine has no lock of its own; temporary folders may be asked for
    // from worker threads.
    static std::mutex rndLock;
    std::lock_guard<std::mutex> lock(rndLock);
    std::string name;
    // 62 is 26 + 26 + 10 characters; the closing null of cAlphabet at index 62 is left out.
    for (int i = 0; i < 8; ++i) name.push_back(cAlphabet[rnd(62)]);
    return name;
}

// The folder is private to its maker from the moment it exists: mkdir with
// mode 0700, not a later chmod.
fs::path new_random_subdirectory(const fs::path& base) {
    for (int attempt = 0; attempt < 100000; ++attempt) {
        fs::path candidate = base / random_directory_name();
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        // Saved at once, because the is_directory call below may change errno.
        const int err = errno;
        boost::system::error_code ec;
        // Only a name already taken by a directory is worth another draw. A missing or unwritable
        // base would fail the same way each time, so it is thrown straight away.
        if (err == EEXIST && fs::is_directory(candidate, ec)) continue;
        throw fs::filesystem_error("boost::filesystem::create_directory", candidate,
                                   boost::system::error_code(err, boost::system::system_category()));
    }
    velmora::toss(std::runtime_error("exhausted temp subdir search"));
}

}  // namespace

void setProgramName(const u8string::autoconverter_t& name) {
    programName = *name;
}

u8string getProgramName() {
    return programName;
}

boost::optional<u8string> env(const u8string::autoconverter_t& name) {
    const char* value = std::getenv(name->native().c_str());
    if (!value) return boost::none;
    return u8string(value);
}

namespace path {

// Needs HOME to be set. A folder that does not exist yet is created, but only its last level, as
// create_directory makes no parents.
fs::path home() {
    boost::optional<u8string> value = env("HOME");
    if (!value) velmora::toss(std::runtime_error("failed to retrieve home directory"));
    fs::path p = _path_of(*value);
    if (!fs::is_directory(p)) {
        if (!fs::create_directory(p)) velmora::toss(std::runtime_error("failed to create home directory"));
    }
    return p;
}

fs::path desktop() {
    fs::path h = home();
    if (fs::exists(h / "Desktop")) return h / "Desktop";
    if (fs::exists(h / "desktop")) return h / "desktop";
    return h;
}

fs::path programdata(const u8string::autoconverter_t& name) {
    return home() / ("." + getProgramNameOrThrow(*name).native());
}

// The name matters only when there is no Resources folder beside the executable's directory, so it
// may stay unset until then.
fs::path resourcedata(const u8string::autoconverter_t& name) {
    fs::path exe = _executable();
    if (exe.empty()) return exe;
    return detail::_resources_for(exe, *name);
}

// A TMPDIR that is unset or does not name a directory is passed over in favour of /tmp. With
// random set, a new private folder is made inside whichever was chosen.
fs::path temp(bool random) {
    if (random) return new_random_subdirectory(temp(false));
    if (boost::optional<u8string> dir = env("TMPDIR")) {
        fs::path p = _path_of(*dir);
        boost::system::error_code ec;
        if (fs::is_directory(p, ec)) return p;
    }
    boost::system::error_code ec;
    if (fs::is_directory("/tmp", ec)) return fs::path("/tmp");
    velmora::toss(std::runtime_error("can't locate temp directory"));
}

fs::path temp(const fs::path& sub, bool random) {
    fs::path p = temp(false) / sub;
    fs::create_directories(p);
    if (random) return new_random_subdirectory(p);
    return p;
}

// A string literal converts to bool more readily than to fs::path, so without this overload a call
// with a literal alone could pick temp(bool).
fs::path temp(const char* sub, bool random) {
    return temp(fs::path(sub), random);
}

namespace detail {

// Goes up two levels: /opt/app/bin/prog looks for /opt/app/Resources. If that does not exist, the
// answer is /usr/share/ plus the program name, and this path is not checked for existence.
fs::path _resources_for(const fs::path& executable, const u8string& name) {
    fs::path resources = executable.parent_path().parent_path() / "Resources";
    if (fs::exists(resources)) return resources;
    return fs::path("/usr/share/" + getProgramNameOrThrow(name).native());
}

}  // namespace detail

}  // namespace path
}  // namespace os

namespace thread {

boost::thread::id get_id() {
    return boost::this_thread::get_id();
}

}  // namespace thread

}  // namespace velmora
