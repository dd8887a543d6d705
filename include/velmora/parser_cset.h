// Character sets of the parser library: a rule that matches one byte when
// that byte belongs to a fixed set of the 256 byte values.
//   cset('a')                          a single-character rule
//   cset("+-"), cset(range('0', '9'))  sets; up to nine items are joined
//   crange(0, 255)                     a set, even of one value
// Subtract from a set with handle::operator- (parser.h).
// Thread-safety: a built set is only read; one set may serve several threads.
#pragma once

#include <string>
#include <utility>

#include <boost/none.hpp>
#include <boost/variant/variant.hpp>

#include "velmora/parser.h"

namespace velmora {
namespace parser {

// Nothing, one character, an inclusive range of byte values (from range()),
// or every character of a text.
using cset_item = boost::variant<boost::none_t, char, std::pair<int, int>, std::string>;

// Bounds outside 0..255 wrap modulo 256; lo above hi is empty.
inline std::pair<int, int> range(int lo, int hi) { return {lo, hi}; }

// One char alone gives the single-character rule; anything else a set.
handle cset(const cset_item& a, const cset_item& b = boost::none, const cset_item& c = boost::none,
            const cset_item& d = boost::none, const cset_item& e = boost::none, const cset_item& f = boost::none,
            const cset_item& g = boost::none, const cset_item& h = boost::none, const cset_item& i = boost::none);

handle crange(int lo, int hi);

}  // namespace parser
}  // namespace velmora
