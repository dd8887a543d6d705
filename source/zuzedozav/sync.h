// zuzedozav::thread::sync: the sync thread object, the global `svcsync`. Its
// thread and rounds come with the synchronisation code; until then it holds
// nothing and starts no thread.
#pragma once

namespace zuzedozav {
namespace thread {

class sync {
public:
    sync() = default;
    sync(sync const&) = delete;
    sync& operator=(sync const&) = delete;
};

}  // namespace thread
}  // namespace zuzedozav
