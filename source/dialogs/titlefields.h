// What the movie and TV show panels show and edit: the fields the two records
// share, copied out of either record and back. The one field that differs (a
// movie's release date, a show's season) stands in `first`.
// GUI thread only, as the panels.
#pragma once

#include <vector>

#include "velmora/json.h"
#include "velmora/u8string.h"

namespace zuzedozav::typedata {
class basedata_t;
}  // namespace zuzedozav::typedata

struct titlefields_t {
    velmora::u8string first;
    velmora::u8string plot;
    velmora::u8string rating;
    std::vector<velmora::json_t> awards, cast, directors, producers, writers;

    // How one record class maps onto these fields; both throw std::bad_cast
    // on another class's record.
    struct access_t {
        titlefields_t (*read)(zuzedozav::typedata::basedata_t const& data);
        void (*write)(titlefields_t const& fields, zuzedozav::typedata::basedata_t& data);
    };

    // `First` is the record's member that stands in `first`.
    template <class Record, velmora::u8string Record::*First>
    static constexpr access_t accessOf() {
        return {[](zuzedozav::typedata::basedata_t const& data) {
                    auto const& d = dynamic_cast<Record const&>(data);
                    return titlefields_t{d.*First, d.plot,      d.rating,    d.awards,
                                         d.cast,   d.directors, d.producers, d.writers};
                },
                [](titlefields_t const& f, zuzedozav::typedata::basedata_t& data) {
                    auto& d = dynamic_cast<Record&>(data);
                    d.*First = f.first;
                    d.plot = f.plot;
                    d.rating = f.rating;
                    d.awards = f.awards;
                    d.cast = f.cast;
                    d.directors = f.directors;
                    d.producers = f.producers;
                    d.writers = f.writers;
                }};
    }
};
