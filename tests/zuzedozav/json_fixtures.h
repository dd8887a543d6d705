// JSON helpers for the item-model tests: compact text of a value, and a
// value read from test text (malformed test text fails the current test).
#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "velmora/json.h"

namespace zuzedozavtest {

inline std::string text(velmora::json_t const& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

inline velmora::json_t parse(std::string const& s) {
    std::istringstream is(s);
    velmora::json_t v(velmora::json::NoValue);
    is >> v;
    EXPECT_FALSE(is.fail()) << "bad JSON in test: " << s;
    return v;
}

}  // namespace zuzedozavtest
