/*
 * Builds the session exceptions and lets each be copied to a shared pointer or thrown again as its
 * own type. The constructors put the prefix before the message, and the macro adds the same
 * make_shared() and throwme() to every class here.
 */
#include "velmora/comms/session_error.h"

#include <boost/make_shared.hpp>

namespace velmora {
namespace comms {

// The copy made by make_shared carries the whole text as its message and an
// empty prefix, so its what() equals the original's.
#define VELMORA_COMMS_ERROR_COPY(cls)                                       \
    boost::shared_ptr<base_error> cls::make_shared() const {                \
        return boost::make_shared<cls>(std::string(what()), std::string()); \
    }                                                                       \
    void cls::throwme() const {                                             \
        throw cls(*this);                                                   \
    }

// The message "closed" with the prefix "fatal_session_error: " gives a what() of
// "fatal_session_error: closed".
session_error::session_error(const std::string& message, const std::string& prefix)
    : std::runtime_error(prefix + message) {}
VELMORA_COMMS_ERROR_COPY(session_error)

fatal_session_error::fatal_session_error(const std::string& message, const std::string& prefix)
    : session_error(message, prefix) {}
VELMORA_COMMS_ERROR_COPY(fatal_session_error)

transient_session_error::transient_session_error(const std::string& message, const std::string& prefix)
    : session_error(message, prefix) {}
VELMORA_COMMS_ERROR_COPY(transient_session_error)

overridable_ssl_error::overridable_ssl_error(const std::string& message, const std::string& prefix)
    : std::runtime_error(prefix + message) {}
// Built directly on std::runtime_error, not through the session_error constructor as the two
// classes above are.
VELMORA_COMMS_ERROR_COPY(overridable_ssl_error)

no_ssl_certificate::no_ssl_certificate(const std::string& message, const std::string& prefix)
    : std::logic_error(prefix + message) {}
// This one is a std::logic_error, unlike the others.
VELMORA_COMMS_ERROR_COPY(no_ssl_certificate)

#undef VELMORA_COMMS_ERROR_COPY

}  // namespace comms
}  // namespace velmora
