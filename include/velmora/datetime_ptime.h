// An instant of velmora::datetime as Boost.Date_Time's ptime, for code that
// waits on Boost's threading primitives. Thread-safety: stateless.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include "velmora/datetime.h"

namespace velmora {

// The same UTC date and time of day in whole seconds; a leap second becomes
// the first second of the next minute. Dates Boost cannot hold throw as
// Boost.Date_Time does.
boost::posix_time::ptime ptime(const datetime::datetime_t& at);

}  // namespace velmora
