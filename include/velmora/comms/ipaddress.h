// IPv4 and IPv6 addresses with an optional port, read from text or network
// bytes and written as text or bytes. IPv4 text is the strict dotted quad
// (four decimal numbers 0-255 without leading zeros); IPv6 text follows
// RFC 4291, with an optional embedded dotted quad at the end. Zone suffixes
// ("%eth0") are not read. Reading never throws: text that is no address
// gives an invalid address, whose boolean test is false.
// Thread-safety: no locks. Const operations may run on one value from many
// threads; copies of an ipaddress_t share the held address, so a port set
// through one copy is seen by all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/optional.hpp>

#include "velmora/safe_bool.h"

namespace velmora::comms {

namespace addressform {
// Text form of an IPv6 address; other values behave as compressed.
enum type_t : int {
    compressed = 0,  // longest run of two or more zero groups as "::" (RFC 5952)
    expanded = 1,    // all eight groups, no "::"
    mixed = 2,       // six groups, then the last 32 bits as a dotted quad
};
}  // namespace addressform

using port_t = boost::optional<unsigned short>;

// A text literal with a number would silently pick the byte constructor
// (pointer and count); write the text as std::string or the port as port_t.
#define VELMORA_COMMS_NO_LITERAL_WITH_NUMBER(cls)            \
    template <std::size_t N, class P>                          \
        requires std::is_integral_v<P>                         \
    cls(const char (&)[N], P) = delete

// The version argument of valid() and string() asks for a view: 0 the
// address as stored, 4 as IPv4, 6 as IPv6.
class base_ipaddress_t : public velmora::safe_bool<base_ipaddress_t> {
public:
    virtual ~base_ipaddress_t() = default;

    virtual bool valid(int version = 0) const = 0;
    // Never writes the port.
    virtual std::string string(addressform::type_t form = addressform::compressed, int version = 0) const = 0;
    virtual int version() const = 0;
    // A new address of the same type, same bytes and port.
    virtual std::unique_ptr<base_ipaddress_t> dupe() const = 0;
    // The address in network order, without the port; empty when invalid.
    virtual std::string binary() const = 0;
    // Valid, all zero, and the port absent or zero.
    virtual bool isZero() const = 0;
    virtual port_t port() const { return mPort; }
    virtual void port(port_t p) { mPort = p; }
    // The port as two bytes, high byte first; empty without a port.
    virtual std::string binaryPort() const;

    bool safe_bool() const { return valid(0); }

protected:
    base_ipaddress_t() = default;
    base_ipaddress_t(const base_ipaddress_t&) = default;
    base_ipaddress_t& operator=(const base_ipaddress_t&) = default;

    port_t mPort;
};

class ipv4address_t : public base_ipaddress_t {
public:
    ipv4address_t() = default;
    // "a.b.c.d", optionally with ":port" and optionally in brackets; a port
    // in the text wins over `port`.
    explicit ipv4address_t(const std::string& text, port_t port = boost::none);
    // 4 bytes (address) or 6 (address, then port high byte first); any other
    // size gives an invalid address without port.
    ipv4address_t(const void* data, std::size_t size);
    VELMORA_COMMS_NO_LITERAL_WITH_NUMBER(ipv4address_t);

    // Clears, then reads; returns whether the address is now valid.
    bool reset(const std::string& text, port_t port = boost::none);

    bool valid(int version = 0) const override;
    std::string string(addressform::type_t form = addressform::compressed, int version = 0) const override;
    int version() const override { return 4; }
    std::unique_ptr<base_ipaddress_t> dupe() const override;
    std::string binary() const override;
    bool isZero() const override;

    const std::vector<std::uint8_t>& bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

class ipv6address_t : public base_ipaddress_t {
public:
    ipv6address_t() = default;
    // RFC 4291 text, optionally "[text]" or "[text]:port"; a port in the
    // text wins over `port`.
    explicit ipv6address_t(const std::string& text, port_t port = boost::none);
    // 16 bytes (address) or 18 (address, then port); other sizes: invalid.
    ipv6address_t(const void* data, std::size_t size);
    VELMORA_COMMS_NO_LITERAL_WITH_NUMBER(ipv6address_t);

    bool reset(const std::string& text, port_t port = boost::none);

    // valid(4): eight groups of which the first five are zero and the sixth
    // 0 or FFFF (IPv4-compatible or IPv4-mapped).
    bool valid(int version = 0) const override;
    // With version 4: the last 32 bits as a dotted quad when valid(4).
    std::string string(addressform::type_t form = addressform::compressed, int version = 0) const override;
    int version() const override { return 6; }
    std::unique_ptr<base_ipaddress_t> dupe() const override;
    std::string binary() const override;
    bool isZero() const override;

    const std::vector<std::uint16_t>& groups() const { return mGroups; }

private:
    std::vector<std::uint16_t> mGroups;
};

// Either kind, or nothing. Every operation goes to the held address; with
// nothing held: invalid, empty texts, version 0, no port.
class ipaddress_t : public base_ipaddress_t {
public:
    ipaddress_t() = default;
    explicit ipaddress_t(const std::string& text, port_t port = boost::none);
    ipaddress_t(const void* data, std::size_t size);
    VELMORA_COMMS_NO_LITERAL_WITH_NUMBER(ipaddress_t);

    // Reads IPv4, else IPv6; when neither reads, what was held stays.
    bool reset(const std::string& text, port_t port = boost::none);
    void reset(const ipv4address_t& address);
    void reset(const ipv6address_t& address);

    bool valid(int version = 0) const override;
    std::string string(addressform::type_t form = addressform::compressed, int version = 0) const override;
    int version() const override;
    // Nothing held: a new invalid ipv4address_t.
    std::unique_ptr<base_ipaddress_t> dupe() const override;
    std::string binary() const override;
    bool isZero() const override;
    port_t port() const override;
    void port(port_t p) override;
    std::string binaryPort() const override;

private:
    std::shared_ptr<base_ipaddress_t> mHeld;
};

}  // namespace velmora::comms

#undef VELMORA_COMMS_NO_LITERAL_WITH_NUMBER
