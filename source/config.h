// config_t: the settings object of one profile, the global `cfg`. Its
// settings and their stores are added with the settings code; until then it
// holds nothing.
#pragma once

class config_t {
public:
    config_t() = default;
    config_t(config_t const&) = delete;
    config_t& operator=(config_t const&) = delete;
};
