// zuzedozav::typedata::basedata_t: the root of the typed data records that
// item-type objects keep their item's properties in, and extradata_t, the
// opaque extra data an opener passes through to a panel's fill.
//
// A record's equality casts the other operand to its own class with a
// reference cast, so comparing records of two classes throws std::bad_cast.
// Compare through basedata_t references.
// Thread-safety: plain values without locks (GUI thread).
#pragma once

namespace zuzedozav::typedata {

class basedata_t {
public:
    virtual ~basedata_t() = default;
    virtual bool operator==(basedata_t const& other) const = 0;
    bool operator!=(basedata_t const& other) const { return !(*this == other); }
};

class extradata_t {
public:
    virtual ~extradata_t() = default;
};

}  // namespace zuzedozav::typedata
