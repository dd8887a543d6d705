// velmora::comms::ssl::certificate: a handle on the X.509 certificate a TLS
// peer presented. Host names are matched by OpenSSL's own rules: every
// subjectAltName DNS entry (the common name only without one), without
// regard to case, a wildcard only as the whole leftmost label; an IP-literal
// host against the certificate's IP-address entries.
// Thread-safety: no lock; copies share one read-only X509 object and may be
// used on different threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velmora/safe_bool.h"

struct x509_st;  // OpenSSL's X509

namespace velmora {
namespace comms {
namespace ssl {

class certificate : public velmora::safe_bool<certificate> {
public:
    certificate() = default;
    // Takes ownership: freed with X509_free when the last copy goes.
    explicit certificate(x509_st* cert);

    void reset() { mCert.reset(); }
    void reset(x509_st* cert);
    bool safe_bool() const { return static_cast<bool>(mCert); }

    // The name the certificate is issued for: its first subjectAltName DNS
    // entry, else its common name (at most 255 bytes; may be empty). Throws
    // no_ssl_certificate on an empty certificate.
    std::string fully_qualified_domain_name() const;
    // Whether `host` (a DNS name or an IP literal) is one the certificate is
    // issued for. An empty certificate or a name with a NUL byte: false.
    bool domain_name_match(std::string host) const;
    // SHA-1 fingerprint of the DER form: 40 lower-case hexadecimal digits.
    // Throws no_ssl_certificate on an empty certificate.
    std::string id() const;
    // OpenSSL's printable dump, one element per line. Throws
    // no_ssl_certificate on an empty certificate.
    std::vector<std::string> view() const;

    // The held object, not owned by the caller; null when empty.
    x509_st* native() const { return mCert.get(); }

private:
    std::shared_ptr<x509_st> mCert;
};

}  // namespace ssl
}  // namespace comms
}  // namespace velmora
