#include "savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace savefile {

namespace {

bool write_all(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The writer's process id when `name` is a temporary of `file` (".<file>.<pid>.tmp"), else 0.
pid_t temporaryOf(const std::string& name, const std::string& file) {
    const std::string head = "." + file + ".";
    const std::string tail = ".tmp";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
}

// Temporaries of `file` left by writers that were killed before their
// rename. One of a process that still runs may be in use, and ours is
// rewritten anyway; only regular files are touched.
void removeLeftovers(const boost::filesystem::path& folder, const std::string& file) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = temporaryOf(entry->d_name, file);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        gone.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : gone) {
        const boost::filesystem::path leftover = folder / name;
        struct stat st {};
        if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(leftover.c_str());
    }
}

}  // namespace

bool replace(const boost::filesystem::path& file, const std::string& bytes, mode_t mode) {
    const boost::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // A name of its own per writer, so two processes never share a temporary.
    const boost::filesystem::path temp =
        folder / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
    removeLeftovers(folder, file.filename().string());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace savefile
