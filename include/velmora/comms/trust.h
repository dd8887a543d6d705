// Certificate authorities trusted for chosen hosts only, beside the
// program's CA file: a test or demonstration service with its own CA is
// reached without that CA vouching for any other host.
// Thread-safety: set before sessions start (or while none starts a TLS
// handshake); sessions on any thread read the table under its lock.
#pragma once

#include <string>

namespace velmora::comms::ssl {

// Trusts the CA certificates of the PEM file `caFile`, together with those
// of the program's CA file, for TLS connections to `host` (the name or IP
// literal the connection is made for; ASCII case ignored). Throws
// std::runtime_error naming the file when it holds no certificate.
void trustForHost(const std::string& host, const std::string& caFile);
// Forgets every host's extra trust.
void clearHostTrust();

}  // namespace velmora::comms::ssl
