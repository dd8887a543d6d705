/*
 * Drives a logger with one stream per level and checks which whole lines reach a caller-supplied
 * sink. Text inserted into a stream gathers per thread until a line feed, then goes to the sink
 * with its level and without the line feed; a flush alone delivers nothing. All tests but the
 * throwing-sink one record through collector_t, whose sink captures the collector by pointer, so
 * the collector is declared ahead of the log and outlives it. Later tests add threads, which are
 * joined before the final results are read.
 */
#include "velmora/log.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using velmora::log_t;
namespace loglevel = velmora::loglevel;

// Casts without a range check, so a test can set levels by plain number, such as the 0 and 7 in
// LevelsSelectStreams.
loglevel::type_t level_of(int n) {
    return static_cast<loglevel::type_t>(n);
}

// The conditional operator converts its operand contextually, so this compiles even if the log's
// conversion to bool is explicit; a plain return of the log would not.
bool tests_true(const log_t& log) {
    return log ? true : false;
}

// Collects what reaches the sink, and notices overlapping sink calls.
struct collector_t {
    // Guards lines in the sink and in texts(). Tests that touch lines directly do so only while no
    // other thread is writing.
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};

    log_t::sink_t sink() {
        return [this](loglevel::type_t level, const velmora::u8string& line) {
            // fetch_add returns the count before the increment, so anything but 0 means another
            // call is still in progress. This has to come before the mutex is taken: inside the
            // lock, callers would be serialised here and an overlap could not show.
            if (inside.fetch_add(1) != 0) overlapped = true;
            {
                std::lock_guard<std::mutex> lock(mutex);
                lines.emplace_back(level, line.native());
            }
            inside.fetch_sub(1);
        };
    }
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (auto& l : lines) out.push_back(l.second);
        return out;
    }
};

using lines_t = std::vector<std::string>;

TEST(Log, OffLogDeliversNothing) {
    collector_t seen;
    log_t log;
    EXPECT_FALSE(log.enabled(loglevel::fatal));
    EXPECT_FALSE(tests_true(log));
    log.fatal << "lost" << std::endl;
    // Without a sink the level stays at 0 whatever is asked for, both here and when reset is
    // handed an empty sink with the debug level below.
    log.level(loglevel::info);
    EXPECT_EQ(log.level(), 0);

    log.reset(log_t::sink_t(), loglevel::debug);
    EXPECT_EQ(log.level(), 0);
    log.reset(seen.sink(), loglevel::info);
    EXPECT_TRUE(tests_true(log));
    log.debug << "dropped" << std::endl;
    log.info << "kept" << std::endl;
    log.fatal << "also" << std::endl;
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], std::make_pair(int(loglevel::info), std::string("kept")));
    EXPECT_EQ(seen.lines[1], std::make_pair(int(loglevel::fatal), std::string("also")));

    log.reset(log_t::sink_t(), loglevel::debug);
    EXPECT_EQ(log.level(), 0);
    log.info << "after" << std::endl;
    EXPECT_EQ(seen.lines.size(), 2u);
}

TEST(Log, CutsTextIntoLines) {
    struct row_t {
        std::vector<std::string> writes;  // each followed by a flush
        lines_t expected;
    };
    // The literal holding \xff is split before the b because a hex escape takes every hex digit
    // that follows, b included. In the row after it, \xc3 starts a two-byte sequence that the line
    // feed cuts short: one U+FFFD results and the line still ends.
    const row_t rows[] = {
        {{"a\nb\n"}, {"a", "b"}},
        {{"\n"}, {""}},
        {{"x\r\n"}, {"x\r"}},
        {{"abc", "def\n"}, {"abcdef"}},
        {{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\n"}, {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac"}},
        // Ill-formed bytes still make a line, with U+FFFD in their place.
        {{"a\xff"
          "b\n"},
         {"a\xef\xbf\xbd"
          "b"}},
        {{"\xc3\n", "ok\n"}, {"\xef\xbf\xbd", "ok"}},
        {{"no end"}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.writes));
        collector_t seen;
        log_t log(seen.sink(), loglevel::debug);
        for (const auto& w : r.writes) log.warning << w << std::flush;
        // Read while the log is still alive, since destroying it would deliver the unfinished "no
        // end" and that row expects nothing.
        EXPECT_EQ(seen.texts(), r.expected);
        for (auto& l : seen.lines) EXPECT_EQ(l.first, loglevel::warning);
    }
}

TEST(Log, FormattedInsertsAndOstreamUse) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    log.info << "n=" << 42 << ' ' << std::hex << 255 << std::dec << " " << 1.5 << std::endl;
    log.info << velmora::u8string("\xc3\xa9") << std::string(" std") << std::endl;
    // The parameter is a plain std::ostream, so the log's stream has to convert to one. The text
    // ends in a line feed with no flush after it, and the line is still delivered.
    auto write_to = [](std::ostream& os) { os << "through a reference\n"; };
    write_to(log.error);
    EXPECT_EQ(seen.texts(), (lines_t{"n=42 ff 1.5", "\xc3\xa9 std", "through a reference"}));
}

TEST(Log, LevelsSelectStreams) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::warning);
    auto all = [&log] {
        log.debug << "5" << std::endl;
        log.info << "4" << std::endl;
        log.warning << "3" << std::endl;
        log.error << "2" << std::endl;
        log.fatal << "1" << std::endl;
    };
    all();
    EXPECT_EQ(seen.texts(), (lines_t{"3", "2", "1"}));
    EXPECT_TRUE(log.enabled(loglevel::warning));
    EXPECT_FALSE(log.enabled(loglevel::info));

    seen.lines.clear();
    // Level 0 silences all five streams but keeps the sink: raising the level below brings the
    // lines back without another reset.
    log.level(level_of(0));
    EXPECT_FALSE(tests_true(log));
    all();
    EXPECT_TRUE(seen.lines.empty());

    // A level of 7 is stored as given rather than clamped, and it enables every stream.
    log.level(level_of(7));
    EXPECT_EQ(log.level(), 7);
    all();
    EXPECT_EQ(seen.texts(), (lines_t{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(seen.lines[0].first, loglevel::debug);
    EXPECT_EQ(seen.lines[4].first, loglevel::fatal);
}

// A partial line whose level went off before its line feed is dropped, not
// glued to the next line.
TEST(Log, PartialLineDroppedWhenLevelGoesOff) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    log.info << "stale ";
    log.level(loglevel::warning);
    log.info << "during" << std::endl;
    log.level(loglevel::debug);
    log.info << "fresh" << std::endl;

    // Off and on again with no write in between: the line lost nothing, yet
    // it was begun before the switch, so all of it goes.
    log.info << "stale again ";
    log.level(loglevel::warning);
    log.level(loglevel::debug);
    log.info << "tail" << std::endl;
    log.info << "second" << std::endl;

    // Bytes dropped mid-line take the rest of their line with them.
    log.info << "head ";
    log.level(loglevel::warning);
    log.info << "lost ";
    log.level(loglevel::debug);
    // The discard begun by "head " ends at the first line feed, so "rest" goes with it and "third"
    // is delivered.
    log.info << "rest" << std::endl << "third" << std::endl;

    // Partial lines belong to one stream each: switching debug off discards this text, while
    // info's own partial line survives the same kind of switch below.
    log.debug << "kept ";
    log.level(loglevel::info);  // debug off; info untouched
    log.level(loglevel::debug);
    log.info << "info";
    log.level(loglevel::info);  // debug off again: info's partial stays
    log.info << " whole" << std::endl;
    EXPECT_EQ(seen.texts(), (lines_t{"fresh", "second", "third", "info whole"}));
}

TEST(Log, ThrowingSinkSilencesNothing) {
    std::vector<std::string> got;
    log_t log(
        [&got](loglevel::type_t, const velmora::u8string& line) {
            // Throws before the push_back, so got holds only lines whose delivery succeeded.
            if (line.native() == "boom") throw std::runtime_error("sink failed");
            got.push_back(line.native());
        },
        loglevel::debug);
    log.error << "boom" << std::endl;
    log.error << "after" << std::endl;
    // Both lines are in one statement, so the exception raised for the first must not stop the
    // rest of the chain from being delivered.
    log.info << "boom"
             << "\n"
             << "other" << std::endl;
    EXPECT_EQ(got, (lines_t{"after", "other"}));
    EXPECT_TRUE(log.error.stream().good());
    EXPECT_TRUE(log.info.stream().good());
}

// A failed insert sets the stream's bad bit; the next statement starts on a
// good stream and a fresh line.
TEST(Log, BadInsertSilencesNothing) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    const char* volatile none = nullptr;
    // The "a" was accepted before the failure, yet it is missing from the expected lines too: the
    // whole statement's line is lost, not just what follows the bad insert.
    log.info << "a" << static_cast<const char*>(none) << "lost" << std::endl;
    EXPECT_TRUE(log.info.stream().good());
    log.info << "next" << std::endl;
    log.warning << "head ";
    log.warning.stream().setstate(std::ios_base::badbit);
    log.warning << "tail" << std::endl;
    EXPECT_EQ(seen.texts(), (lines_t{"next", "tail"}));
}

TEST(Log, ThreadsKeepTheirPartsApart) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    log.info << "abc" << std::flush;
    std::thread([&log] { log.info << "def" << std::endl; }).join();
    // The bare line feed completes this thread's "abc". Lines arrive in the order they are
    // finished, not begun, hence "def" first.
    log.info << std::endl;
    // A thread that ends with an unfinished line delivers it then.
    std::thread([&log] { log.info << "tail" << std::flush; }).join();
    EXPECT_EQ(seen.texts(), (lines_t{"def", "abc", "tail"}));
}

TEST(Log, DestructionDeliversOwnThreadOnly) {
    collector_t seen;
    // Orders the two threads: 1 means the other thread has buffered its text, 2 means the log is
    // gone and that thread may end.
    std::atomic<int> step{0};
    std::thread other;
    {
        log_t log(seen.sink(), loglevel::debug);
        other = std::thread([&log, &step] {
            log.info << "other unfinished";
            step = 1;
            while (step != 2) std::this_thread::yield();
        });
        while (step != 1) std::this_thread::yield();
        log.info << "mine unfinished";
    }
    EXPECT_EQ(seen.texts(), (lines_t{"mine unfinished"}));
    step = 2;
    other.join();  // its line buffer outlives the log: nothing delivered, nothing touched
    EXPECT_EQ(seen.texts(), (lines_t{"mine unfinished"}));
}

// Each line whole and once, per-thread order kept, sink calls never overlap,
// and a thread's unfinished last line delivered when it ends.
TEST(ThreadsLog, ManyWritersStayWhole) {
    const int cThreads = 8, cLines = 10000;
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
        threads.emplace_back([&log, t] {
            // Gives the threads' lines different lengths: t = 5 pads with 15 letters, t = 6 with
            // 18 % 17 = 1, and t = 0 with none, which leaves a trailing space that the expected
            // text has as well.
            const std::string pad(t * 3 % 17, static_cast<char>('a' + t));
            // Odd threads share info and even ones debug, so four threads compete on each stream.
            const velmora::logstream_t& out = t % 2 ? log.info : log.debug;
            for (int i = 0; i < cLines; ++i) out << "t" << t << " line " << i << ' ' << pad << std::endl;
            out << "t" << t << " last" << std::flush;
        });
    }
    // Joining also makes sure each unfinished "last" line has been delivered, as that happens when
    // its thread ends.
    for (auto& th : threads) th.join();
    EXPECT_FALSE(seen.overlapped);

    std::set<std::string> expected;
    for (int t = 0; t < cThreads; ++t) {
        const std::string pad(t * 3 % 17, static_cast<char>('a' + t));
        for (int i = 0; i < cLines; ++i)
            expected.insert("t" + std::to_string(t) + " line " + std::to_string(i) + " " + pad);
        expected.insert("t" + std::to_string(t) + " last");
    }
    const lines_t got = seen.texts();
    ASSERT_EQ(got.size(), expected.size());
    std::set<std::string> unique(got.begin(), got.end());
    EXPECT_EQ(unique.size(), got.size()) << "a line arrived twice";
    EXPECT_TRUE(unique == expected) << "a line was torn or lost";

    // next[t] is the line number due from thread t; it reaches cLines only after all numbered
    // lines came in order, which is what the "last" line checks.
    std::vector<int> next(cThreads, 0);
    for (const auto& line : got) {
        // Reads a single digit, so cThreads must not exceed 10.
        int t = line[1] - '0';
        if (line.find(" last") != std::string::npos) {
            EXPECT_EQ(next[t], cLines) << "last line early for thread " << t;
            continue;
        }
        int i = std::stoi(line.substr(line.find("line ") + 5));
        EXPECT_EQ(i, next[t]) << line;
        next[t] = i + 1;
    }
}

// Level changes and resets while writers run: no line is ever torn.
TEST(ThreadsLog, ChangesWhileWriting) {
    collector_t seen;
    log_t log(seen.sink(), loglevel::debug);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 3000; ++i) log.info << "w" << t << "-" << i << "-end" << std::endl;
        });
    for (int i = 0; i < 200; ++i) {
        log.level(i % 2 ? loglevel::warning : loglevel::debug);
        // Runs at i = 0, 50, 100 and 150, each time installing a new sink function that feeds the
        // same collector.
        if (i % 50 == 0) log.reset(seen.sink(), loglevel::debug);
        std::this_thread::yield();
    }
    for (auto& w : writers) w.join();
    // Lines are dropped whenever the level is at warning, so their number is unpredictable and
    // only their shape is checked.
    for (const auto& line : seen.texts()) {
        ASSERT_EQ(line[0], 'w') << line;
        ASSERT_EQ(line.substr(line.size() - 4), "-end") << line;
        // Catches two lines run together: "w1-5w2-7-end" passes the start and end checks but holds
        // two w's.
        ASSERT_EQ(std::count(line.begin(), line.end(), 'w'), 1) << line;
    }
}

}  // namespace
