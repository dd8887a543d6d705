/*
 * Wraps one Boost.Asio io_context, held through a shared pointer, and passes run, stop and
 * dispatch calls on to it.
 */
#include "velmora/comms/io.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>

namespace velmora {
namespace comms {

struct io_t::data_t {
    // Starts stopped, so run() and run_one() return 0 at once until reset() is called.
    explicit data_t(bool background) : mBackground(background) { mIoService.stop(); }
    data_t(const data_t&) = delete;
    data_t& operator=(const data_t&) = delete;

    bool mBackground;
    boost::asio::io_context mIoService;
};

io_t::io_t() : io_t(false) {}
io_t::io_t(bool background) : mData(std::make_shared<data_t>(background)) {}

bool io_t::is_background() const {
    return mData->mBackground;
}
boost::asio::io_context& io_t::ios() const {
    return mData->mIoService;
}
bool io_t::stopped() const {
    return mData->mIoService.stopped();
}
void io_t::reset() {
    mData->mIoService.restart();
}
void io_t::stop() {
    mData->mIoService.stop();
}
std::size_t io_t::run_one() {
    return mData->mIoService.run_one();
}
std::size_t io_t::run() {
    return mData->mIoService.run();
}

void io_t::dispatch(std::function<void()> handler) {
    // Runs the handler before returning when the calling thread is already running this context,
    // else queues it.
    boost::asio::dispatch(mData->mIoService, std::move(handler));
}

}  // namespace comms
}  // namespace velmora
