// velmora::comms::log(): the networking library's log channel. Debug: traffic
// (">> " sent, "<< " received, credentials masked) and progress; warning:
// incomplete reads; error: recorded failures and refused certificates. The
// program's logging set-up connects it to a sink and sets its level.
// Thread-safety: as velmora::log_t; made once on first use.
#pragma once

#include "velmora/log.h"

namespace velmora {
namespace comms {

velmora::log_t& log();

}  // namespace comms
}  // namespace velmora
