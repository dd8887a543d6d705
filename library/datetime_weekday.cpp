// Weekdays: steps to the members of a weekday set, and the weekday of a date.
#include "velmora/weekday.h"

#include <bit>
#include <stdexcept>

#include "velmora/toss.h"

namespace velmora {
namespace datetime {

namespace {

// The step searches below rely on this: with no member to find, their loops would never end.
void _checkNotEmpty(const multidayofweek_t& s) {
    if (s.empty()) toss(std::runtime_error("empty multidayofweek_t"));
}

}  // namespace

// Counts forward from this day itself, so a member gives 0 at once and the result is never
// negative.
long dayofweek_t::toNearest(const multidayofweek_t& s) const {
    _checkNotEmpty(s);
    long k = 0;
    while (!s.contains(dayofweek_t(number + k))) ++k;
    return k;
}

// Starts at 1, so this day itself does not match at distance 0.
long dayofweek_t::toNext(const multidayofweek_t& s) const {
    _checkNotEmpty(s);
    long k = 1;
    while (!s.contains(dayofweek_t(number + k))) ++k;
    return k;
}

// Walks backwards, so the result is -1 or less.
long dayofweek_t::toPrev(const multidayofweek_t& s) const {
    _checkNotEmpty(s);
    long k = -1;
    while (!s.contains(dayofweek_t(number + k))) --k;
    return k;
}

int multidayofweek_t::size() const { return std::popcount(bits); }

multidayofweek_t multidayofweek_t::todayIfNone() const {
    return empty() ? multidayofweek_t(today().dayofweek()) : *this;
}

dayofweek_t date_t::dayofweek() const { return detail::dayofweek(day); }

}  // namespace datetime
}  // namespace velmora
