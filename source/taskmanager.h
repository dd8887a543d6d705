// comms::taskmanager_t: the pool of worker threads for background work, the
// global `taskmanager`. Its tasks and threads come with the background
// downloads; until then it holds nothing and starts no thread.
#pragma once

namespace comms {

class taskmanager_t {
public:
    taskmanager_t() = default;
    taskmanager_t(taskmanager_t const&) = delete;
    taskmanager_t& operator=(taskmanager_t const&) = delete;
};

}  // namespace comms
