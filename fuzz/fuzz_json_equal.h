// Equality of two JSON values for the fuzz targets: the values' own loose
// comparison, except that raw data compares by its bytes (the comparison
// orders raw data by address), containers compare element by element, and a
// huge integer whose digits fit 64 bits (only a blob holds one) equals the
// integer its text reads as.
#pragma once

#include <cstring>
#include <string>

#include "velmora/json.h"

namespace fuzzjson {

// Sign and digits without leading zeros.
inline std::string number(velmora::json_t const& v)
{
    if (v.isInteger())
        return std::to_string(v._int());
    std::string const t(v._text().native());
    std::size_t i = 0;
    std::string sign;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        sign = t[i++] == '-' ? "-" : "";
    while (i + 1 < t.size() && t[i] == '0')
        ++i;
    std::string digits = t.substr(i);
    return digits == "0" ? digits : sign + digits;
}

inline bool equal(velmora::json_t const& a, velmora::json_t const& b)
{
    namespace kind = velmora::json::detail::type;
    if ((a.isHuge() && (b.isHuge() || b.isInteger())) || (b.isHuge() && a.isInteger()))
        return number(a) == number(b);
    if (a.type() == kind::raw && b.type() == kind::raw) {
        auto const &x = a._rawbody(), &y = b._rawbody();
        if (x.size != y.size)
            return false;
        return x.size == 0 ? bool(x.data) == bool(y.data) : std::memcmp(x.data, y.data, x.size) == 0;
    }
    if (a.type() == kind::array && b.type() == kind::array) {
        auto const &x = a._elements(), &y = b._elements();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!equal(x[i], y[i]))
                return false;
        return true;
    }
    if (a.type() == kind::object && b.type() == kind::object) {
        auto const &x = a._members(), &y = b._members();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first.native() != j->first.native() || !equal(i->second, j->second))
                return false;
        return true;
    }
    return a.compare(b) == 0;
}

}  // namespace fuzzjson
