// Readable gtest failure messages for the date and time types.
#pragma once

#include <ostream>

#include "velmora/datetime.h"

namespace velmora::datetime {
// gtest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of the types they print.
inline void PrintTo(const dateparts_t& p, std::ostream* os) { *os << p.year << "-" << p.month << "-" << p.day; }
inline void PrintTo(const duration_t& v, std::ostream* os) {
    *os << v._days() << "d " << v._seconds() << "s " << v._usecs() << "us";
}
inline void PrintTo(const datetimeparts_t& p, std::ostream* os) {
    *os << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute << ":" << p.second << "."
        << p.microsecond << " offset " << p.offset;
}
// Prints the calendar parts at offset 0, then the stored day and second they were derived from.
inline void PrintTo(const basedatetime_t& v, std::ostream* os) {
    PrintTo(datetime_t(v).datetimeparts(0), os);
    *os << " (day " << v._rawday() << ", second " << v._rawtime() << ")";
}
// The cast selects the basedatetime_t overload. Without it this function would be the best match
// for its own call and would recurse without end.
inline void PrintTo(const datetime_t& v, std::ostream* os) { PrintTo(static_cast<const basedatetime_t&>(v), os); }
inline void PrintTo(const date_t& v, std::ostream* os) {
    PrintTo(v.dateparts(), os);
    *os << " (day " << v._rawdate() << ")";
}
}  // namespace velmora::datetime
