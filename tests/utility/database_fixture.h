// Shared by the SQLite layer's tests: a fresh database file per test and
// Debian's python3 sqlite3 module as the independent reader and writer.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include "testsupport.h"
#include "utility/database.h"
#include "velmora/log.h"

namespace dbtest {

// Runs /usr/bin/python3 with `script` and `args`; fails the test unless it exits 0.
inline std::string python(const std::string& script, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::process_result_t r = testsupport::run_process(argv, {}, std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// The message of what `f` throws as E; fails the test when nothing or something else is thrown.
template <class E, class F>
std::string thrown(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

// The error texts begin with the raising file's path; the tests check the rest.
inline const char* errorPattern = "database error at .*source/utility/database_[a-z]+\\.cpp [0-9]+: ";
inline const char* transactionPattern = "database transaction error at .*source/utility/database_[a-z]+\\.cpp [0-9]+, error code ";

// The layer's log (database::setLog) from its making to its removal (at
// the latest its end), keeping each line with its level. Lines may come
// from any thread.
class kept_log_t {
public:
    kept_log_t()
        : _log(
              [this](velmora::loglevel::type_t level, const velmora::u8string& line) {
                  std::lock_guard<std::mutex> lock(_m);
                  _lines.emplace_back(level, line.native());
              },
              velmora::loglevel::debug)
    {
        database::setLog(&_log);
    }
    ~kept_log_t() { remove(); }

    void remove() { database::setLog(nullptr); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_m);
        _lines.clear();
    }
    // Each line as "<level> <text>".
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(_m);
        std::vector<std::string> out;
        for (const auto& [level, text] : _lines)
            out.push_back(std::to_string(level) + " " + text);
        return out;
    }
    // Each line's text alone.
    std::vector<std::string> texts() const
    {
        std::lock_guard<std::mutex> lock(_m);
        std::vector<std::string> out;
        for (const auto& line : _lines)
            out.push_back(line.second);
        return out;
    }

private:
    mutable std::mutex _m;
    std::vector<std::pair<velmora::loglevel::type_t, std::string>> _lines;
    velmora::log_t _log;
};

class database_test : public testsupport::temp_dir_test {
protected:
    std::string file = (dir / "test.sqlite").string();
    boost::shared_ptr<database::base_connection_t> conn = database::open(file);
};

}  // namespace dbtest
