// JSON text in and out for the service tests: a reply body read (NoValue
// when it is no JSON) and a value written compactly.
#pragma once

#include <sstream>
#include <string>

#include "velmora/json.h"

namespace coretest {

inline velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    velmora::json_t value = velmora::json::NoValue;
    in >> value;
    return value;
}

inline std::string text(const velmora::json_t& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace coretest
