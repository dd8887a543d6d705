// database::change_mark_t: a point in a connection's writes, taken before a
// read, to ask the connection later what changed since (see
// base_connection_t::change_mark). A plain value.
#pragma once

#include <cstdint>

namespace database {

struct change_mark_t {
    std::uint64_t sequence = 0;
    long long data_version = -1;  // -1: no journal was kept then
    long long schema_version = -1;
    bool valid() const { return data_version >= 0; }
};

}  // namespace database
