// The machine's local time zone as a Boost.Date_Time zone, and the local
// offset as text. Sources, in turn: the TZ variable (a POSIX rule such as
// CET-1CEST,M3.5.0,M10.5.0/3, or a region name), the region named in
// "/etc/timezone" looked up in the program's zone database (the resources
// folder's "date_time_zonespec.csv"), and a rule made from the C library's
// current offset. Boost zones count offsets east of UTC, the opposite of
// POSIX TZ texts; TZ rules are converted so that the zone found is the zone
// meant.
// Thread-safety: both results are found once, under a lock, and kept for the
// life of the program; any thread may call.
#pragma once

#include <optional>
#include <string>

// The zone base's own typedefs come from its time type, so ptime must be
// complete wherever a zone is used through timezone_ptr.
#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/date_time/time_zone_base.hpp>
#include <boost/shared_ptr.hpp>

namespace velmora {
namespace datetime {

using timezone_t = boost::date_time::time_zone_base<boost::posix_time::ptime, char>;
using timezone_ptr = boost::shared_ptr<timezone_t>;

// Never empty after a successful call; the fallback's Boost errors pass.
timezone_ptr local_timezone();
// Such as +0100 or -0500: the offset in force when first asked.
std::string local_timezone_offset_string();

namespace detail {

// The daylight rules given to a daylight zone that names none.
extern const std::string us_timezone_rules;

// Where the sources are read; the defaults are the real ones.
struct timezone_sources_t {
    std::optional<std::string> tz;             // the TZ value; none when unset
    std::string etc_timezone = "/etc/timezone";  // first line: a region name
    std::string zonespec;                        // the zone database file
};

// The real sources: TZ from the environment, the zone database in the
// resources folder (empty when that folder cannot be found).
timezone_sources_t _system_sources();
std::string _zonespec_path();

// A POSIX TZ rule in Boost's form (offsets east, daylight offset as the
// adjustment, the US rules added when a daylight zone names none); nothing
// when the text is not such a rule.
std::optional<std::string> _posix_to_boost(const std::string& tz);

timezone_ptr _from_tz(const std::optional<std::string>& tz, const std::string& zonespec);
timezone_ptr _from_system(const std::string& etc_timezone, const std::string& zonespec);
timezone_ptr _from_region(const std::string& region, const std::string& zonespec);
timezone_ptr _fallback();
// The fallback's Boost text for a standard offset in minutes east of UTC.
std::string _fallback_text(long offset_minutes, bool dst_now);
std::string _fallback_text();

// The three sources in turn, nothing cached.
timezone_ptr _find(const timezone_sources_t& sources);
// The zone's offset in force at `utc` as sign, hours and minutes (+0100).
std::string _offset_string(const timezone_ptr& zone, const boost::posix_time::ptime& utc);

}  // namespace detail
}  // namespace datetime
}  // namespace velmora
