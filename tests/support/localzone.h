// The process's time zone for one scope, and local wall-clock times in it:
// for tests of what the clock shows across the zones' changes.
#pragma once

#include <cstdlib>
#include <ctime>

namespace testsupport {

// Sets TZ for the scope; the test mains pin UTC, which comes back after it.
class zone_t {
public:
    explicit zone_t(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~zone_t() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    zone_t(const zone_t&) = delete;
    zone_t& operator=(const zone_t&) = delete;
};

// Milliseconds of a local wall-clock time in the process's zone.
inline long long local(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm)) * 1000;
}

}  // namespace testsupport
