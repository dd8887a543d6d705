// Weekdays and sets of weekdays, with the steps from a weekday to the next or
// previous one of a set. Thread-safety: plain values; one object, one thread.
#pragma once

#include "velmora/datetime.h"

namespace velmora {
namespace datetime {

class multidayofweek_t;

// 0 Sunday, 1 Monday, ... 6 Saturday.
class dayofweek_t {
public:
    // Any number, wrapped into 0..6 (7 is Sunday, -1 Saturday).
    constexpr explicit dayofweek_t(long n) : number(n >= 0 && n <= 6 ? n : (n % 7 < 0 ? n % 7 + 7 : n % 7)) {}

    constexpr long value() const { return number; }
    friend constexpr bool operator==(const dayofweek_t&, const dayofweek_t&) = default;

    // Days forward to d: 0..6; to the next d after this day: 1..7.
    long toNearest(const dayofweek_t& d) const { return (d.number - number + 7) % 7; }
    long toNext(const dayofweek_t& d) const {
        long k = toNearest(d);
        return k == 0 ? 7 : k;
    }
    // Days back to the previous d, as a positive count: 1..7.
    long toPrev(const dayofweek_t& d) const { return 7 - toNearest(d); }

    // The same against a set; throw std::runtime_error for an empty set.
    // toPrev gives a negative offset here: -1..-7.
    long toNearest(const multidayofweek_t& s) const;
    long toNext(const multidayofweek_t& s) const;
    long toPrev(const multidayofweek_t& s) const;

    multidayofweek_t operator+(const dayofweek_t& other) const;

private:
    long number;
};

// Own copies in every source file, constant-initialised.
constexpr dayofweek_t Sun(0);
constexpr dayofweek_t Mon(1);
constexpr dayofweek_t Tue(2);
constexpr dayofweek_t Wed(3);
constexpr dayofweek_t Thu(4);
constexpr dayofweek_t Fri(5);
constexpr dayofweek_t Sat(6);

// A set of weekdays: bit n for weekday n.
class multidayofweek_t {
public:
    constexpr multidayofweek_t() = default;
    constexpr multidayofweek_t(const dayofweek_t& d) : bits(static_cast<unsigned char>(1u << d.value())) {}

    bool empty() const { return bits == 0; }
    int size() const;
    bool contains(const dayofweek_t& d) const { return (bits >> d.value()) & 1u; }
    friend constexpr bool operator==(const multidayofweek_t&, const multidayofweek_t&) = default;

    multidayofweek_t& operator+=(const multidayofweek_t& s) {
        bits |= s.bits;
        return *this;
    }
    multidayofweek_t& operator-=(const multidayofweek_t& s) {
        bits &= static_cast<unsigned char>(~s.bits);
        return *this;
    }
    multidayofweek_t operator+(const multidayofweek_t& s) const { return multidayofweek_t(*this) += s; }
    multidayofweek_t operator-(const multidayofweek_t& s) const { return multidayofweek_t(*this) -= s; }

    // This set, or today's weekday when the set is empty.
    multidayofweek_t todayIfNone() const;

private:
    unsigned char bits = 0;
};

inline multidayofweek_t dayofweek_t::operator+(const dayofweek_t& other) const {
    return multidayofweek_t(*this) + other;
}

namespace detail {

// 1970-01-01 (day 0) is a Thursday.
constexpr dayofweek_t dayofweek(long day) {
    long r = day % 7;
    return dayofweek_t((r < 0 ? r + 7 : r) + Thu.value());
}

}  // namespace detail

}  // namespace datetime
}  // namespace velmora
