// Random numbers and UUIDs: _random_t seeds a Boost.Random engine from the
// operating system's random device and draws uniform numbers from it;
// uuid() returns a new random version-4 UUID as text.
// Thread-safety: a _random_t object has no lock (copies share one engine):
// one thread at a time per engine. uuid() may be called from any number of
// threads at once; its process-wide generator is built once and locked.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <boost/random/discard_block.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/subtract_with_carry.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include "velmora/toss.h"

namespace velmora {

// The 32-bit Mersenne twister, for temporary names and nonces.
using mt19937_engine_t = boost::random::mt19937;
// RANLUX over the 24-bit subtract-with-carry engine, 24 of every 223 values
// used; behind uuid().
using ranlux24_engine_t =
    boost::random::discard_block_engine<boost::random::subtract_with_carry_engine<std::uint32_t, 24, 10, 24>, 223,
                                        24>;

namespace detail {

// |v| mod n; the most negative v counts as its true magnitude (2^31 for int).
template <class T>
T _below(T v, T n)
{
    using U = std::make_unsigned_t<T>;
    const U magnitude = v < 0 ? static_cast<U>(U(0) - static_cast<U>(v)) : static_cast<U>(v);
    return static_cast<T>(magnitude % static_cast<U>(n));
}

}  // namespace detail

// Instantiated for mt19937_engine_t and ranlux24_engine_t.
template <class Engine>
class _random_t {
public:
    // The seed source: fresh words from the random device (built in the
    // library so that the device stays out of this header).
    class init_t;

    _random_t();

    // A number drawn uniformly from the whole range of T.
    template <class T>
    T next()
    {
        boost::random::uniform_int_distribution<T> dist(std::numeric_limits<T>::min(),
                                                        std::numeric_limits<T>::max());
        return dist(*_engine);
    }

    unsigned int operator()() { return next<unsigned int>(); }

    // A number from 0 to n - 1; |v| mod n of a draw over the whole range of T.
    template <class T>
    T operator()(T n)
    {
        static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
        if (n < 1)
            velmora::toss(std::logic_error("_random_t::operator()(T): parameter too small, must be > 0"));
        return detail::_below(next<T>(), n);
    }

private:
    std::shared_ptr<Engine> _engine;
};

using random_t = _random_t<mt19937_engine_t>;

// A new random UUID: 36 lower-case characters, 8-4-4-4-12, version 4 and the
// RFC 4122 variant.
std::string uuid();

}  // namespace velmora
