// The networking library's exceptions. Each text is a prefix naming the kind
// of failure followed by the message. Synchronous operations throw
// transient_session_error (worth retrying) or fatal_session_error (not);
// certificate checks a caller could have accepted throw
// overridable_ssl_error, which is deliberately not a session_error.
// base_error lets an error caught on one thread be stored and thrown again,
// as its own class, on another.
// Thread-safety: values; copies may be used on any thread.
#pragma once

#include <stdexcept>
#include <string>

#include <boost/shared_ptr.hpp>

namespace velmora {
namespace comms {

class base_error {
public:
    virtual ~base_error() = default;
    // A new object of the same most-derived class with the same what() text.
    virtual boost::shared_ptr<base_error> make_shared() const = 0;
    // Throws a copy of this object as its most-derived class.
    [[noreturn]] virtual void throwme() const = 0;
};

class session_error : public std::runtime_error, public base_error {
public:
    session_error(const std::string& message, const std::string& prefix);
    boost::shared_ptr<base_error> make_shared() const override;
    [[noreturn]] void throwme() const override;
};

class fatal_session_error : public session_error {
public:
    fatal_session_error(const std::string& message, const std::string& prefix = "fatal_session_error: ");
    boost::shared_ptr<base_error> make_shared() const override;
    [[noreturn]] void throwme() const override;
};

class transient_session_error : public session_error {
public:
    transient_session_error(const std::string& message,
                            const std::string& prefix = "transient_session_error: ");
    boost::shared_ptr<base_error> make_shared() const override;
    [[noreturn]] void throwme() const override;
};

class overridable_ssl_error : public std::runtime_error, public base_error {
public:
    overridable_ssl_error(const std::string& message, const std::string& prefix = "overridable_ssl_error: ");
    boost::shared_ptr<base_error> make_shared() const override;
    [[noreturn]] void throwme() const override;
};

class no_ssl_certificate : public std::logic_error, public base_error {
public:
    no_ssl_certificate(const std::string& message, const std::string& prefix = "no_ssl_certificate: ");
    boost::shared_ptr<base_error> make_shared() const override;
    [[noreturn]] void throwme() const override;
};

}  // namespace comms
}  // namespace velmora
