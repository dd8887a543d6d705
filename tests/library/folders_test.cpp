/*
 * Tests how the library picks the home, desktop, program data, resource and temporary folders, and
 * how it reads environment variables, the program name and thread ids. The folder tests point HOME
 * or TMPDIR into the fixture's directory and compare the answers with paths built from it.
 * Environment and program name belong to the whole process, so scope guards and the fixture put
 * the old values back, and these tests must not run beside threads that use them at the same time.
 */
#include "velmora/folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include "testsupport.h"
#include "velmora/thread_id.h"

namespace {

namespace fs = boost::filesystem;
namespace path = velmora::os::path;

const char cNoName[] =
    "program name not found; use velmora::os::path::setProgramName or pass a program name string";

// Sets or unsets one variable for a scope.
class env_guard_t {
public:
    env_guard_t(const char* name, const char* value) : _name(name) {
        // The old value is copied before the change because setenv may invalidate the pointer that
        // getenv returned. _had tells a variable that was unset from one that was set to an empty
        // text.
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~env_guard_t() {
        if (_had)
            ::setenv(_name.c_str(), _old.c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }

private:
    std::string _name, _old;
    bool _had = false;
};

class Folders : public testsupport::temp_dir_test {
protected:
    void SetUp() override { _saved = velmora::os::getProgramName(); }
    // Runs after a failed assertion too, so the empty name some tests set does not reach the next
    // test.
    void TearDown() override { velmora::os::setProgramName(_saved); }

    fs::path base() const { return fs::path(dir.path().string()); }
    fs::path at(const std::string& name) const { return base() / name; }

    // Passes if f throws a std::runtime_error with exactly this text. An exception of an unrelated
    // type leaves the helper and fails the test through GoogleTest.
    template <class F>
    void expect_runtime_error(F f, const std::string& message) {
        try {
            f();
            ADD_FAILURE() << "no exception, expected: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }

private:
    velmora::u8string _saved;
};

TEST_F(Folders, ProgramNameAndEnv) {
    velmora::os::setProgramName("brindle-vl");
    EXPECT_EQ(velmora::os::getProgramName().native(), "brindle-vl");

    env_guard_t empty("VELMORA_TEST_EMPTY", "");
    env_guard_t unset("VELMORA_TEST_UNSET", nullptr);
    env_guard_t text("VELMORA_TEST_TEXT", "caf\xc3\xa9");
    // The byte E9 opens a multi-byte UTF-8 sequence that has no continuation here, so the value
    // cannot be converted. The text above it is five bytes but four characters, hence the length
    // of 4.
    env_guard_t bad("VELMORA_TEST_BAD", "caf\xe9");
    auto e = velmora::os::env("VELMORA_TEST_EMPTY");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->empty());
    EXPECT_FALSE(velmora::os::env("VELMORA_TEST_UNSET"));
    EXPECT_EQ(velmora::os::env("VELMORA_TEST_TEXT")->length(), 4u);
    EXPECT_THROW(velmora::os::env("VELMORA_TEST_BAD"), velmora::unicode::conversion_error);
}

TEST_F(Folders, Home) {
    {
        env_guard_t home("HOME", nullptr);
        expect_runtime_error([] { path::home(); }, "failed to retrieve home directory");
    }
    {
        // The folder does not exist yet, and home() has to create it. The temporary path may die
        // with this declaration because setenv copies the value.
        env_guard_t home("HOME", at("new-home").c_str());
        EXPECT_EQ(path::home(), at("new-home"));
        EXPECT_TRUE(fs::is_directory(at("new-home")));
        EXPECT_EQ(path::home(), at("new-home"));  // existing: unchanged
    }
    {
        // Only one level is made; a missing parent is Boost.Filesystem's error.
        env_guard_t home("HOME", at("missing/home").c_str());
        EXPECT_THROW(path::home(), fs::filesystem_error);
    }
}

// The steps build on each other: with neither entry present the home folder itself is the answer,
// then desktop is taken, then Desktop wins over it. Needs a file system that tells case apart.
TEST_F(Folders, Desktop) {
    env_guard_t home("HOME", dir.path().c_str());
    EXPECT_EQ(path::desktop(), base());
    testsupport::write_file(dir / "desktop", "");  // a file counts as well
    EXPECT_EQ(path::desktop(), at("desktop"));
    fs::create_directory(at("Desktop"));
    EXPECT_EQ(path::desktop(), at("Desktop"));
}

TEST_F(Folders, ProgramData) {
    env_guard_t home("HOME", dir.path().c_str());
    velmora::os::setProgramName("");
    expect_runtime_error([] { path::programdata(); }, cNoName);
    EXPECT_EQ(path::programdata("y"), at(".y"));
    velmora::os::setProgramName("x");
    EXPECT_EQ(path::programdata(), at(".x"));
    EXPECT_EQ(path::programdata(""), at(".x"));
    EXPECT_EQ(path::programdata("y"), at(".y"));
    // The calls above work out a path and do not create the folder.
    EXPECT_FALSE(fs::exists(at(".x")));
}

TEST_F(Folders, ResourceData) {
    // The program file itself is not created: the Contents/Resources folder decides, and no
    // program name is needed.
    const fs::path bundle = at("App/Contents/MacOS/prog");
    fs::create_directories(at("App/Contents/Resources"));
    velmora::os::setProgramName("");
    EXPECT_EQ(path::detail::_resources_for(bundle, velmora::u8string()), at("App/Contents/Resources"));

    const fs::path loose = at("bin/sub/prog");
    // No Resources folder lies near this path, so the answer needs a name: the argument if given,
    // else the stored one.
    expect_runtime_error([&] { path::detail::_resources_for(loose, velmora::u8string()); }, cNoName);
    EXPECT_EQ(path::detail::_resources_for(loose, velmora::u8string("other")), fs::path("/usr/share/other"));
    velmora::os::setProgramName("stored");
    EXPECT_EQ(path::detail::_resources_for(loose, velmora::u8string()), fs::path("/usr/share/stored"));

    // The built program lies in stage/bin, its resources in stage/Resources.
    const fs::path stage(BRINDLE_STAGE_DIR);
    EXPECT_EQ(path::detail::_resources_for(stage / "bin" / "brindle", velmora::u8string()),
              stage / "Resources");

    // Test programs lie in tests/bin, with the build's test-only tests/Resources beside it.
    const fs::path tests_resources = stage.parent_path() / "tests" / "Resources";
    ASSERT_TRUE(fs::is_directory(tests_resources));
    EXPECT_EQ(path::resourcedata(), tests_resources);
    // A Resources folder that is found takes precedence over the name.
    EXPECT_EQ(path::resourcedata("named"), tests_resources);
}

TEST_F(Folders, Temp) {
    testsupport::write_file(dir / "a-file", "");
    struct row_t {
        const char* label;
        fs::path tmpdir;  // empty: unset
        fs::path expected;
    };
    // An existing file and a missing path are both passed over in favour of /tmp.
    const row_t rows[] = {
        {"folder", base(), base()},
        {"file", at("a-file"), fs::path("/tmp")},
        {"missing", at("nothing-here"), fs::path("/tmp")},
        {"unset", fs::path(), fs::path("/tmp")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        env_guard_t tmp("TMPDIR", r.tmpdir.empty() ? nullptr : r.tmpdir.c_str());
        EXPECT_EQ(path::temp(), r.expected);
    }
}

TEST_F(Folders, TempSubfolders) {
    env_guard_t tmp("TMPDIR", dir.path().c_str());
    EXPECT_EQ(path::temp("one/two"), at("one/two"));
    EXPECT_TRUE(fs::is_directory(at("one/two")));
    testsupport::write_file(dir / "one/two/keep", "x");
    EXPECT_EQ(path::temp("one/two"), at("one/two"));
    EXPECT_TRUE(fs::exists(at("one/two/keep")));

    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Odd rounds ask for a unique folder directly in TMPDIR, even rounds for one inside its
        // subfolder, ten of each.
        const fs::path made = i % 2 ? path::temp(true) : path::temp("one", true);
        SCOPED_TRACE(made.string());
        EXPECT_EQ(made.parent_path(), i % 2 ? base() : at("one"));
        const std::string name = made.filename().string();
        ASSERT_EQ(name.size(), 8u);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                  std::string::npos);
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_TRUE(fs::is_empty(made));
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        // The mask drops the file type bits; the folder must be open to its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
}

TEST(FoldersThread, GetId) {
    const auto here = velmora::thread::get_id();
    EXPECT_EQ(here, velmora::thread::get_id());
    boost::thread::id there;
    std::thread([&there] { there = velmora::thread::get_id(); }).join();
    EXPECT_NE(here, there);
}

}  // namespace
