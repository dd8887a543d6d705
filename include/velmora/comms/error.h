// The networking library's own error codes: the "velmora.comms" category of
// Boost.System for the failures the library detects itself (certificate
// checks, the offline switch, time limits). Operating-system and Asio
// failures keep their own categories.
// Thread-safety: the category is made once on first use and only read.
#pragma once

#include <boost/system/error_code.hpp>

namespace velmora {
namespace comms {
namespace error {

enum errors {
    ssl_no_certificate = 1,        // "no ssl certificate"
    ssl_hostname_mismatch = 2,     // "ssl hostname mismatch"
    ssl_verification_failure = 3,  // "ssl general verification failure"
    comms_offline = 4,             // "comms set to offline"
    proxy_auth_without_password = 5,  // a proxy URL with a user name but no password
    proxy_field_too_long = 6,         // a SOCKS field beyond its 255-byte length
    attempt_failed = 7,               // a step of a connection attempt failed unexpectedly
};

namespace detail {
class comms_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int value) const override;
};
}  // namespace detail

// The one "velmora.comms" category object.
const boost::system::error_category& get_comms_category();

// Taken at static initialisation in every unit that includes this header.
static const boost::system::error_category& comms_category [[maybe_unused]] = get_comms_category();

boost::system::error_code make_error_code(errors e);

}  // namespace error
}  // namespace comms
}  // namespace velmora

namespace boost {
namespace system {
template <>
struct is_error_code_enum<velmora::comms::error::errors> {
    static const bool value = true;
};
}  // namespace system
}  // namespace boost
