// velmora::comms::io_t: the copyable handle on one I/O service (an Asio
// io_context). Copies share the service; the last copy destroys it. A new
// service is stopped: nothing runs until somebody resets and runs it. A
// synchronous network operation resets and runs its session's service on the
// calling thread; background work runs it on worker threads.
// Thread-safety: copies may be used on any thread; the service itself is
// Asio's (run, stop and dispatch may be called concurrently).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace boost {
namespace asio {
class io_context;
}
}  // namespace boost

namespace velmora {
namespace comms {

class io_t {
public:
    io_t();
    // A background service is never run by a synchronous call: operations
    // on it always report through their callbacks.
    explicit io_t(bool background);

    bool is_background() const;
    boost::asio::io_context& ios() const;
    operator boost::asio::io_context&() const { return ios(); }

    bool stopped() const;
    // Lets a stopped service run again.
    void reset();
    // Running run() calls return as soon as they can.
    void stop();
    // Runs at most one handler, blocking until one is ready; 0 when stopped
    // or out of work.
    std::size_t run_one();
    // Runs handlers until no work is left or the service is stopped.
    std::size_t run();
    // Runs `handler` at once when called on a thread running this service,
    // otherwise queues it.
    void dispatch(std::function<void()> handler);

    bool operator==(const io_t& other) const { return mData == other.mData; }

private:
    struct data_t;
    std::shared_ptr<data_t> mData;
};

}  // namespace comms
}  // namespace velmora
