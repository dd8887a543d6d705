// velmora::log_t: a levelled logger with one output stream per level. Text
// written to a stream is cut into lines; each whole line goes, with its
// level, to the one sink function the owner supplies. The log itself writes
// nothing anywhere.
// Thread-safety: any thread may write to any stream and change the log at
// any time. Each thread writes through its own stream per level, so lines
// never tear; sink calls never overlap. A sink must not complete a line on
// the log that calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <ios>
#include <memory>
#include <ostream>

#include "velmora/safe_bool.h"
#include "velmora/u8string.h"

namespace velmora {

namespace loglevel {
// A lower value is more severe; a log at level L delivers the levels 1 to L.
enum type_t : std::int32_t { fatal = 1, error = 2, warning = 3, info = 4, debug = 5 };
}  // namespace loglevel

class log_t;

namespace detail {
class logcore_t;
}

// One level of a log. `log.info << "text" << n << std::endl;` writes through
// the calling thread's own std::ostream for this level; a line ends at its
// line feed. Text written while the level is off is dropped.
class logstream_t {
public:
    logstream_t(const logstream_t&) = delete;
    logstream_t& operator=(const logstream_t&) = delete;

    template <class T>
    std::ostream& operator<<(const T& value) const {
        return stream() << value;
    }
    std::ostream& operator<<(std::ostream& (*manip)(std::ostream&)) const { return stream() << manip; }
    std::ostream& operator<<(std::ios_base& (*manip)(std::ios_base&)) const { return stream() << manip; }
    std::ostream& operator<<(std::basic_ios<char>& (*manip)(std::basic_ios<char>&)) const {
        return stream() << manip;
    }

    // The calling thread's stream for this level.
    std::ostream& stream() const;
    operator std::ostream&() const { return stream(); }

    loglevel::type_t level() const { return mLevel; }

private:
    friend class log_t;
    logstream_t(log_t& log, loglevel::type_t level) : mLog(log), mLevel(level) {}

    log_t& mLog;
    loglevel::type_t mLevel;
};

class log_t : public velmora::safe_bool<log_t> {
public:
    using sink_t = std::function<void(loglevel::type_t, const u8string&)>;

    // Off: no sink, level 0; the streams take text and deliver nothing.
    log_t();
    // On at `level` when `sink` is not empty, else off.
    log_t(const sink_t& sink, loglevel::type_t level);
    // Delivers the calling thread's unfinished lines, then turns the log off;
    // other threads' unfinished lines are dropped.
    ~log_t();
    log_t(const log_t&) = delete;
    log_t& operator=(const log_t&) = delete;

    logstream_t debug;
    logstream_t info;
    logstream_t warning;
    logstream_t error;
    logstream_t fatal;

    // Replaces the sink; the level becomes `level` with a sink, else 0.
    void reset(const sink_t& sink, loglevel::type_t level);
    // Lock-free.
    loglevel::type_t level() const;
    // Changes the level only while a sink is present.
    void level(loglevel::type_t level);
    // Lock-free: whether lines of `level` are delivered; test it before
    // building a costly message.
    bool enabled(loglevel::type_t level) const;
    bool safe_bool() const { return enabled(loglevel::fatal); }

    // Hands one line to the sink under the lock when `level` is delivered;
    // what the sink throws passes through.
    void _send(loglevel::type_t level, const u8string& line);

private:
    friend class logstream_t;
    std::shared_ptr<detail::logcore_t> mCore;
};

}  // namespace velmora
