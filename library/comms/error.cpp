/*
 * Turns the comms error values into Boost.System error codes with readable texts. make_error_code
 * pairs a value with the one category object, and asking that code for its message leads back to
 * the switch here.
 */
#include "velmora/comms/error.h"

#include "velmora/number.h"

namespace velmora {
namespace comms {
namespace error {

const char* detail::comms_category::name() const noexcept {
    return "velmora.comms";
}

std::string detail::comms_category::message(int value) const {
    switch (value) {
        case ssl_no_certificate:
            return "no ssl certificate";
        case ssl_hostname_mismatch:
            return "ssl hostname mismatch";
        case ssl_verification_failure:
            return "ssl general verification failure";
        case comms_offline:
            return "comms set to offline";
        case proxy_auth_without_password:
            return "attempted http proxy authentication without password";
        case proxy_field_too_long:
            return "proxy request field longer than 255 bytes";
        case attempt_failed:
            return "connection attempt failed";
        default:
            return "generic velmora.comms error";
    }
}

const boost::system::error_category& get_comms_category() {
    // Categories compare by identity, so the codes have to share this one object. A function-local
    // static is built on first use, and C++ makes that construction thread-safe.
    static const detail::comms_category category;
    return category;
}

boost::system::error_code make_error_code(errors e) {
    return boost::system::error_code(static_cast<int>(e), get_comms_category());
}

}  // namespace error
}  // namespace comms
}  // namespace velmora
