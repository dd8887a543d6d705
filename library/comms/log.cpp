#include "velmora/comms/log.h"

namespace velmora {
namespace comms {

velmora::log_t& log() {
    static velmora::log_t channel;
    return channel;
}

}  // namespace comms
}  // namespace velmora
