// Small builders and comparisons shared by the JSON tests.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/json.h"
#include "velmora/json_binary.h"

namespace jsontest {

using velmora::json_t;

inline json_t arr(std::vector<json_t> v) { return json_t(v); }

inline json_t huge(std::string const& digits) {
    json_t v(velmora::json::Null);
    v._setHuge(velmora::u8string(digits));
    return v;
}

// A real kind even for whole numbers (plain construction makes those integers).
inline json_t real(double x) {
    velmora::json::detail::genericnumber_t n;
    n.real = x;
    return json_t(n);
}

// The value read from JSON text; a failed read fails the test.
inline json_t read_text(std::string const& text) {
    json_t v(velmora::json::NoValue);
    std::istringstream is(text);
    is >> v;
    EXPECT_FALSE(is.fail()) << text;
    return v;
}

inline std::string binary_of(json_t const& v) {
    std::ostringstream os;
    os << v.binary();
    return os.str();
}

// The value read from its binary form; a failed read fails the test.
inline json_t read_binary(std::string const& bytes) {
    json_t v(velmora::json::NoValue);
    std::istringstream is(bytes);
    is >> v.binary();
    EXPECT_FALSE(is.fail());
    return v;
}

inline std::string compact(json_t const& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

inline std::string readable(json_t const& v) {
    std::ostringstream os;
    os << v.readable();
    return os.str();
}

// Equal in kind and content, member order included; reals bit for bit.
inline bool same(json_t const& a, json_t const& b) {
    namespace kind = velmora::json::detail::type;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case kind::boolean:
        case kind::integer:
            return a._int() == b._int();
        case kind::real: {
            double x = a._real(), y = b._real();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case kind::huge:
        case kind::string:
            return a._text().native() == b._text().native();
        case kind::array: {
            auto const &x = a._elements(), &y = b._elements();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i])) return false;
            return true;
        }
        case kind::object: {
            auto const &x = a._members(), &y = b._members();
            if (x.size() != y.size()) return false;
            for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
                if (i->first.native() != j->first.native() || !same(i->second, j->second)) return false;
            return true;
        }
        case kind::raw: {
            auto const &x = a._rawbody(), &y = b._rawbody();
            if (x.size != y.size) return false;
            return x.size == 0 ? bool(x.data) == bool(y.data) : std::memcmp(x.data, y.data, x.size) == 0;
        }
        default:
            return true;
    }
}

}  // namespace jsontest
