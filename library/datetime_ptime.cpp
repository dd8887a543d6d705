// velmora::ptime: an instant as boost::posix_time::ptime.
#include "velmora/datetime_ptime.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_duration.hpp>

#include "velmora/toss.h"

namespace velmora {

// Splits the instant with datetimeparts(0) and puts it together again as a Boost date plus a time
// of day. Nothing below a second is passed on.
boost::posix_time::ptime ptime(const datetime::datetime_t& at) {
    datetime::datetimeparts_t p = at.datetimeparts(0);
    // Years beyond 16 bits would wrap into Boost's range unnoticed.
    if (p.year < 1 || p.year > 65535) toss(boost::gregorian::bad_year());
    // Without the check above, year 67560 would be cast to 67560 - 65536 = 2024 and accepted.
    boost::gregorian::date date(static_cast<unsigned short>(p.year), static_cast<unsigned short>(p.month),
                                static_cast<unsigned short>(p.day));
    return boost::posix_time::ptime(date, boost::posix_time::hours(p.hour) + boost::posix_time::minutes(p.minute) +
                                              boost::posix_time::seconds(p.second));
}

}  // namespace velmora
