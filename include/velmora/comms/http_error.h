// The networking library's error categories for its proxy steps:
// "velmora.http", whose codes are HTTP status codes (a proxy refusing a
// CONNECT request) and a few library codes from 10001, and "velmora.socks",
// the SOCKS servers' reply codes (1-8 SOCKS5, 91-93 SOCKS4) and the
// library's own SOCKS failures from 256.
// Thread-safety: each category object is made once on first use (safe when
// first uses race) and only read afterwards.
#pragma once

#include <string>

#include <boost/system/error_category.hpp>

namespace velmora::http::error {

namespace detail {
class http_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
};
}  // namespace detail

const boost::system::error_category& get_http_category();

// Every unit that includes this header holds the category from start-up.
[[maybe_unused]] static const boost::system::error_category& http_category = get_http_category();

}  // namespace velmora::http::error

namespace velmora::socks::error {

namespace detail {
class socks_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
};
}  // namespace detail

const boost::system::error_category& get_socks_category();

[[maybe_unused]] static const boost::system::error_category& socks_category = get_socks_category();

}  // namespace velmora::socks::error
