#include "velmora/comms/log.h"

namespace velmora::comms {

velmora::log_t& log()
{
    static velmora::log_t channel;
    return channel;
}

}  // namespace velmora::comms
