/*
 * Finds a MIME type by file extension in a fixed table, and opens files by running a launcher as a
 * child process. The one-argument openInDefaultProgram asks the configured source for the launcher
 * and passes it to the two-argument form, which spawns it and leaves the waiting to a detached
 * thread.
 */
#include "utility/mimetype.h"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "velmora/textutil.h"

namespace {

struct mimetype_row_t {
    const char* extension;
    const char* type;
};

// Extensions must be written in lower case with their dot, because mimetype() lowers the name's
// extension before comparing.
const mimetype_row_t cMimeTypes[] = {
    {".txt", "text/plain"},       {".gif", "image/gif"},
    {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
    {".png", "image/png"},        {".pdf", "application/pdf"},
    {".zip", "application/zip"},  {".mp3", "application/mp3"},
    {".mpeg3", "application/mp3"},
};

// Guards gLauncherSource.
std::mutex gLauncherMutex;
launcher_source_t gLauncherSource;

velmora::u8string _configuredLauncher()
{
    // The source is copied under the lock and called after its release, so a source that itself
    // calls setLauncherSource cannot deadlock.
    launcher_source_t source;
    {
        std::lock_guard<std::mutex> lock(gLauncherMutex);
        source = gLauncherSource;
    }
    velmora::u8string launcher = source ? source() : velmora::u8string();
    return launcher.empty() ? defaultLauncher() : launcher;
}

void _waitFor(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; any other error ends it. The exit
    // status is dropped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The launcher may outlive the call by far (some stay until the opened
// program ends), so a small thread waits for it instead of the caller.
void _reapLater(pid_t pid)
{
    try {
        std::thread(_waitFor, pid).detach();
    } catch (const std::system_error&) {
        // With no thread available the caller waits itself, blocking until the launcher ends, so
        // that the child is still reaped.
        _waitFor(pid);
    }
}

}  // namespace

std::string mimetype(const boost::filesystem::path& path, const std::string& fallback)
{
    const std::string name = path.filename().string();
    if (name == "." || name == "..") return fallback;
    // The last dot counts: "photo.JPG" gives ".jpg" and so image/jpeg, while "a.tar.gz" gives
    // ".gz", which is not in the table and returns the fallback.
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) return fallback;
    const std::string extension = velmora::tolower(name.substr(dot));
    for (const mimetype_row_t& row : cMimeTypes)
        if (extension == row.extension) return row.type;
    return fallback;
}

std::string default_mimetype() { return "application/octet-stream"; }

velmora::u8string defaultLauncher() { return velmora::u8string("xdg-open"); }

void setLauncherSource(launcher_source_t source)
{
    std::lock_guard<std::mutex> lock(gLauncherMutex);
    gLauncherSource = std::move(source);
}

bool openInDefaultProgram(const velmora::u8string& path) { return openInDefaultProgram(path, _configuredLauncher()); }

bool openInDefaultProgram(const velmora::u8string& path, const velmora::u8string& launcher)
{
    if (path.empty() || launcher.empty()) return false;
    boost::system::error_code ec;
    const boost::filesystem::path absolute = boost::filesystem::absolute(boost::filesystem::path(path.string()), ec);
    if (ec) return false;

    // argv needs writable character arrays, hence the local copies. No shell is involved: spaces
    // in the path need no quoting, and the launcher must be a single program name without
    // arguments.
    std::string program = launcher.string();
    std::string file = absolute.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp reports a launcher that cannot be found or run as an error
    // (and reaps that child itself).
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    _reapLater(pid);
    return true;
}

void makeIndependentDialog(wxDialog*) {}
