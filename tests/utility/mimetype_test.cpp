/*
 * Checks how a MIME type is chosen from a path's extension, and how a file is handed to a desktop
 * program. For the second part makeLauncher() writes shell scripts that note their process id,
 * argument count and arguments in one shared record file. expectOpened() makes the opening call,
 * waits in record() for that file, compares the argument and then watches /proc until the
 * launcher's process is gone. The source given to setLauncherSource() lasts beyond a single call,
 * so the fixture clears it after each test. The process checks rely on Linux's /proc.
 */
#include "utility/mimetype.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "testsupport.h"

namespace {

TEST(Mimetype, ByLastExtension)
{
    struct mime_case_t {
        const char* path;
        const char* type;
    };
    // Only the last extension of the last path component counts, in any letter case:
    // "photo.jpg.exe" is judged by ".exe" and "dir.txt/README" has none. A bare ".txt" still
    // counts as text. The name with the byte \xef is not valid UTF-8 and must still be matched by
    // its ending.
    const mime_case_t cases[] = {
        {"notes.txt", "text/plain"},        {"a/b/anim.gif", "image/gif"},
        {"PHOTO.JPG", "image/jpeg"},        {"photo.JPEG", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},       {"shot.Png", "image/png"},
        {"doc.pdf", "application/pdf"},     {"pack.ZIP", "application/zip"},
        {"song.mp3", "application/mp3"},    {"SONG.MPEG3", "application/mp3"},
        {".txt", "text/plain"},             {"dir.d/file.txt", "text/plain"},
        {"archive.tar.gz", "fallback"},     {"README", "fallback"},
        {"dir.txt/README", "fallback"},     {"trailing.", "fallback"},
        {"", "fallback"},                   {"..", "fallback"},
        {"photo.jpg.exe", "fallback"},      {"na\xefve.pdf", "application/pdf"},
    };
    for (const mime_case_t& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mimetype(boost::filesystem::path(c.path), "fallback"), c.type);
    }
    EXPECT_EQ(default_mimetype(), "application/octet-stream");
    // The fallback comes back unchanged for an unknown extension, so passing default_mimetype()
    // yields the general binary type.
    EXPECT_EQ(mimetype("x.unknown", default_mimetype()), "application/octet-stream");
}

// pid -> state letter of every child of this process that is a zombie.
std::vector<std::string> zombieChildren()
{
    // Only the process ids are returned, as text; the state letter serves as the filter.
    std::vector<std::string> zombies;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Entries of /proc that are not all digits, such as "self" or "meminfo", are no processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // A process can end between the directory listing and this read, so a failed read is
        // skipped and not reported.
        if (!std::getline(in, stat)) continue;
        // The second field is the program name in parentheses and may itself hold spaces or ")".
        // Cutting after the last ")" keeps the split right: "42 (a) b) Z 7" leaves " Z 7", state Z
        // and parent 7.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == self && state == "Z") zombies.push_back(name);
    }
    return zombies;
}

// True once the process is gone entirely (reaped), within the bound.
bool reapedWithin(const std::string& pid, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    // A zombie keeps its /proc entry until its parent waits for it, so the entry's disappearance
    // shows reaping and not merely exit.
    while (std::filesystem::exists("/proc/" + pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Sets an environment variable for one scope.
class scoped_env_t {
public:
    // The name is kept as a bare pointer, so it must outlive the object; the callers pass
    // literals.
    scoped_env_t(const char* name, const std::string& value) : _name(name)
    {
        // The old value is copied before setenv(), which may invalidate the pointer from getenv().
        // An unset variable leaves _old empty, and the destructor then unsets it again instead of
        // setting it to "".
        if (const char* old = std::getenv(name)) _old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~scoped_env_t()
    {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

// A launcher script that records its process id and its arguments, one a
// line, then exits with the given status.
class OpenInDefaultProgram : public testsupport::temp_dir_test {
protected:
    void TearDown() override { setLauncherSource({}); }

    std::filesystem::path makeLauncher(const std::string& name, int status = 0)
    {
        const std::filesystem::path script = dir / "bin" / name;
        const std::string record = (dir / "record").string();
        // The script writes to a ".tmp" file and renames it once complete, so a reader that sees
        // "record" never finds it half written. $$ is the script's own process id and $# its
        // argument count.
        testsupport::write_file(script, "#!/bin/sh\n"
                                        "{ echo \"$$\"; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                                            record + ".tmp'\n"
                                            "mv '" + record + ".tmp' '" + record + "'\n"
                                            "exit " + std::to_string(status) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    // The recorded lines (pid, count, arguments...), waited for within a bound.
    std::vector<std::string> record()
    {
        // The opening call does not wait for the launcher to write, hence the polling. After ten
        // seconds an empty list is returned, which fails the caller's size check.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const std::filesystem::path file = dir / "record";
        while (!std::filesystem::exists(file)) {
            if (std::chrono::steady_clock::now() > until) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> lines;
        std::istringstream in(testsupport::read_file(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Removing the file makes the next record() wait for a new launch instead of reading this
        // one again.
        std::filesystem::remove(file);
        return lines;
    }

    // Opens `path`, checks the launcher saw exactly `expected` and was reaped.
    void expectOpened(const std::function<bool()>& open, const std::string& expected)
    {
        ASSERT_TRUE(open());
        const std::vector<std::string> lines = record();
        // One argument gives three lines: process id, count, argument. The check must stop here on
        // failure, since the lines below index into the list.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], "1");
        EXPECT_EQ(lines[2], expected);
        // The record is written before the script exits, so the process may still be running at
        // this point and gets its own time limit.
        EXPECT_TRUE(reapedWithin(lines[0], std::chrono::seconds(10))) << "launcher " << lines[0] << " left behind";
    }
};

TEST_F(OpenInDefaultProgram, HandsOverOneAbsolutePath)
{
    const std::string launcher = makeLauncher("recorder").string();
    const std::string cwd = std::filesystem::current_path().string();
    struct path_case_t {
        std::string path;
        std::string seen;
    };
    // An absolute path passes unchanged, while a relative one gets the working directory in front.
    // That keeps "-rf" from looking like an option to the launcher. The last case shows that no
    // shell expands the name on the way.
    const path_case_t cases[] = {
        {"/tmp/some file.pdf", "/tmp/some file.pdf"},
        {"-rf", cwd + "/-rf"},
        {"--help.txt", cwd + "/--help.txt"},
        {"sub/photo \xc3\xa9.jpg", cwd + "/sub/photo \xc3\xa9.jpg"},
        {"$(touch x); `y`", cwd + "/$(touch x); `y`"},
    };
    for (const path_case_t& c : cases) {
        SCOPED_TRACE(c.path);
        expectOpened([&] { return openInDefaultProgram(velmora::u8string(c.path), velmora::u8string(launcher)); },
                     c.seen);
    }
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(OpenInDefaultProgram, LauncherFromSourceOrDefault)
{
    makeLauncher("xdg-open");
    makeLauncher("other-opener");
    // The test's directory comes first, so its xdg-open wins over an installed one. The system
    // directories stay because the scripts call mv.
    scoped_env_t path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    EXPECT_EQ(defaultLauncher(), velmora::u8string("xdg-open"));

    // Unwired, the desktop's opener is found on the search path.
    setLauncherSource({});
    expectOpened([] { return openInDefaultProgram(velmora::u8string("/tmp/a.txt")); }, "/tmp/a.txt");

    // Wired to a settings value naming another program.
    setLauncherSource([] { return velmora::u8string("other-opener"); });
    expectOpened([] { return openInDefaultProgram(velmora::u8string("/tmp/b.txt")); }, "/tmp/b.txt");
    // Both scripts write the same record, so the launch above cannot tell which one ran. With this
    // xdg-open gone, a record can come only from other-opener.
    std::filesystem::remove(dir / "bin" / "xdg-open");
    expectOpened([] { return openInDefaultProgram(velmora::u8string("/tmp/c.txt")); }, "/tmp/c.txt");

    // An empty setting means the default.
    makeLauncher("xdg-open");
    setLauncherSource([] { return velmora::u8string(); });
    expectOpened([] { return openInDefaultProgram(velmora::u8string("/tmp/d.txt")); }, "/tmp/d.txt");
}

TEST_F(OpenInDefaultProgram, LauncherThatFailsLaterStillStarted)
{
    // The result tells whether the launcher started, not how it ended: exit status 1 still counts
    // as opened, and the process must be reaped as usual.
    const std::string launcher = makeLauncher("failing", 1).string();
    expectOpened([&] { return openInDefaultProgram(velmora::u8string("/tmp/x"), velmora::u8string(launcher)); },
                 "/tmp/x");
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(OpenInDefaultProgram, FailedStartIsFalse)
{
    testsupport::write_file(dir / "bin" / "not-executable", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(dir / "bin" / "not-executable", std::filesystem::perms::owner_read);
    // Without the system directories an installed xdg-open cannot be found, which the last default
    // case below depends on.
    scoped_env_t path("PATH", (dir / "bin").string());
    // Five ways to fail: a missing absolute path, a name not on the search path, a name found
    // there without execute permission, that same file by full path, and a directory.
    const std::string launchers[] = {"/nonexistent/opener", "brindle-no-such-opener", "not-executable",
                                     (dir / "bin" / "not-executable").string(), (dir / "bin").string()};
    for (const std::string& launcher : launchers) {
        SCOPED_TRACE(launcher);
        EXPECT_FALSE(openInDefaultProgram(velmora::u8string("/tmp/file.txt"), velmora::u8string(launcher)));
    }
    setLauncherSource([] { return velmora::u8string("brindle-no-such-opener"); });
    EXPECT_FALSE(openInDefaultProgram(velmora::u8string("/tmp/file.txt")));
    // With no xdg-open on the search path, the default fails the same way.
    setLauncherSource({});
    EXPECT_FALSE(openInDefaultProgram(velmora::u8string("/tmp/file.txt")));

    // This launcher can start, so the refusal has to come from the empty path.
    EXPECT_FALSE(openInDefaultProgram(velmora::u8string(""), velmora::u8string("/bin/true")));
    EXPECT_FALSE(std::filesystem::exists(dir / "record"));
    // A start that fails after a child process was created must not leave that child unreaped.
    EXPECT_TRUE(zombieChildren().empty());
}

}  // namespace
