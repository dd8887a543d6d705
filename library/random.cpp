/*
 * Seeds random engines from the system's random device and builds random UUID text. An engine
 * under construction draws its seed words from init_t, which asks the device for each one. uuid
 * keeps one engine for all its callers and draws from it under a mutex.
 */
#include "velmora/random.h"

#include <mutex>

#include <boost/random/random_device.hpp>
#include <boost/random/variate_generator.hpp>

#include "velmora/number.h"

namespace velmora {

template <class Engine>
class _random_t<Engine>::init_t {
public:
    using result_type = std::uint32_t;

    init_t()
        : _device(std::make_shared<boost::random::random_device>()), _range(0, 0xFFFFFFFFu),
          _generator(*_device, _range)
    {
    }

    result_type operator()() { return _generator(); }

    // The engine's seeding asks for as many words as its state needs.
    template <class It>
    void generate(It first, It last)
    {
        for (; first != last; ++first)
            *first = (*this)();
    }

private:
    // The generator holds a reference to the device, so the device must be declared, and thus
    // built, before it. Shared ownership keeps that reference valid in copies of init_t.
    std::shared_ptr<boost::random::random_device> _device;
    boost::random::uniform_int_distribution<std::uint32_t> _range;
    boost::random::variate_generator<boost::random::random_device&,
                                     boost::random::uniform_int_distribution<std::uint32_t>>
        _generator;
};

template <class Engine>
_random_t<Engine>::_random_t()
{
    init_t seed;
    _engine = std::make_shared<Engine>(seed);
}

// The constructor is defined in this source file, so an engine used elsewhere needs its
// instantiation here.
template class _random_t<mt19937_engine_t>;
template class _random_t<ranlux24_engine_t>;

std::string uuid()
{
    static _random_t<ranlux24_engine_t> generator;
    static std::mutex lock;
    unsigned int a, f;
    unsigned short b, c, d, e;
    {
        std::lock_guard<std::mutex> hold(lock);
        a = generator.next<unsigned int>();
        b = generator.next<unsigned short>();
        c = generator.next<unsigned short>();
        d = generator.next<unsigned short>();
        e = generator.next<unsigned short>();
        f = generator.next<unsigned int>();
    }
    // The top four bits are replaced: 0xABCD becomes 0x4BCD.
    c = static_cast<unsigned short>((c & 0x0FFF) | 0x4000);  // version 4
    // The top two bits become 10, so this group starts with 8, 9, a or b.
    d = static_cast<unsigned short>((d & 0x3FFF) | 0x8000);  // RFC 4122 variant
    std::string text;
    text.reserve(36);
    text += hexstr(a, 8);
    text += '-';
    text += hexstr(b, 4);
    text += '-';
    text += hexstr(c, 4);
    text += '-';
    text += hexstr(d, 4);
    text += '-';
    text += hexstr(e, 4);
    text += hexstr(f, 8);
    return text;
}

}  // namespace velmora
