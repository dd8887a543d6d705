// Members gathered by the JSON readers before they become an object's map.
#pragma once

#include <utility>
#include <vector>

#include <velmora/json.h>

namespace velmora::json::detail {

// Members in the order they were read.
using member_run_t = std::vector<std::pair<u8string, json_t>>;

// Puts the run in key order, a repeated key keeping its first place and
// taking its last value, and fills the empty map with it in one go (its
// nodes from `arena` when one is given). The run is left with moved-from
// members.
void build_members(member_run_t& run, object_map_t& members, velmora::detail::shared_arena_t* arena = nullptr);

}  // namespace velmora::json::detail
