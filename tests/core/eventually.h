// A bounded wait for a condition that another thread makes true, checked
// every few milliseconds: for states that have no notification of their own.
#pragma once

#include <chrono>
#include <thread>

namespace coretest {

template <class F>
bool eventually(F f, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace coretest
