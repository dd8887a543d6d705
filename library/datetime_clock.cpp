// The current time and the stopwatch.
#include <sys/time.h>

#include <ctime>

#include "velmora/datetime.h"

namespace velmora {

datetime::datetime_t now() {
    struct timeval tv;
    if (::gettimeofday(&tv, nullptr) != 0) return datetime::datetime_t();
    // The same instant as POSIX seconds plus the microseconds added leap-aware,
    // built directly: the microseconds never carry and a POSIX second of the
    // day never reaches a leap second. Every log line pays for this call.
    long secs = static_cast<long>(tv.tv_sec);
    long day = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    return datetime::datetime_t(day, secs - day * 86400L, tv.tv_usec);
}

datetime::date_t today() { return datetime::date_t(static_cast<long>(::time(nullptr))); }

stopwatch_t::stopwatch_t(datetime::duration_t offset) : offset(offset) {}

void stopwatch_t::restart(datetime::duration_t offset) {
    this->offset = offset;
    start = now();
}

bool stopwatch_t::running() const { return start != datetime::datetime_t(); }

datetime::duration_t stopwatch_t::_thisLap() const { return running() ? now() - start : datetime::duration_t(); }

datetime::duration_t stopwatch_t::elapsed() const { return offset + _thisLap(); }

}  // namespace velmora
