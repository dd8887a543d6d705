// Host-name helpers of the session module. Private to library/comms.
#pragma once

#include <string>

#include <boost/asio/ip/address.hpp>

namespace velmora {
namespace comms {
namespace detail {

// A bracketed IPv6 literal ("[::1]") as the bare address.
inline std::string strip_brackets(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

inline bool is_ip_literal(const std::string& host) {
    boost::system::error_code not_ip;
    boost::asio::ip::make_address(strip_brackets(host), not_ip);
    return !not_ip;
}

}  // namespace detail
}  // namespace comms
}  // namespace velmora
