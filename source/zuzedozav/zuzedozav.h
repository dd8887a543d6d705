// zuzedozav_t: the service client, the global `svc`. Its requests come with
// the service-client code; until then it holds nothing.
#pragma once

class zuzedozav_t {
public:
    zuzedozav_t() = default;
    zuzedozav_t(zuzedozav_t const&) = delete;
    zuzedozav_t& operator=(zuzedozav_t const&) = delete;
};
