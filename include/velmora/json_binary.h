// The binary form of a velmora::json_t, the form of the local database's
// blobs: one tag byte (an ASCII letter) per value, then its payload; integers
// in the smallest of four widths, big-endian; sizes and counts of up to 254 in
// one byte, otherwise in four. Written with `os << value.binary()` and read
// with `is >> value.binary()`; a blob holds exactly one value.
//
// Reading never throws for a malformed encoding: it sets the stream's fail
// bit, and a declared size larger than what the input still holds fails the
// read without allocating for it. A stored text (string, key or huge integer)
// whose bytes are not UTF-8 raises velmora::unicode::conversion_error, and
// the stream is left failed as well.
//
// Thread-safety: a read or write works on one value and one stream and takes
// no lock; the value is not changed meanwhile by anyone else (see json.h).
#pragma once

#include <iosfwd>

#include <velmora/json.h>

namespace velmora {
namespace json {
namespace detail {

namespace marker {
// Tag bytes. Lower-case sized tags carry a one-byte size, upper-case ones a
// four-byte size; the one-byte size 255 marks an open-ended array or object.
enum type_t : char {
    null = 'Z',
    yes = 'T',
    no = 'F',
    int8 = 'B',
    int16 = 'i',
    int32 = 'I',
    int64 = 'L',
    real64 = 'D',
    real32 = 'd',
    huge = 'h',
    hugelong = 'H',
    string = 's',
    stringlong = 'S',
    array = 'a',
    arraylong = 'A',
    object = 'o',
    objectlong = 'O',
    raw = 'r',
    rawlong = 'R',
    novalue = 'N',
    end = 'E',
};
}  // namespace marker

// What json_t::binary() const returns: the value to write.
class binarywritehelper_t {
public:
    explicit binarywritehelper_t(json_t const* v) noexcept : mValue(v) {}
    json_t const* mValue;
};

// What json_t::binary() returns: the value to read into (or to write).
class binaryreadwritehelper_t {
public:
    explicit binaryreadwritehelper_t(json_t* v) noexcept : mValue(v) {}
    operator binarywritehelper_t() const noexcept { return binarywritehelper_t(mValue); }
    json_t* mValue;
};

// Writes the value. A size or count above 4294967295 cannot be stored:
// std::length_error, and nothing is written.
std::ostream& operator<<(std::ostream& os, binarywritehelper_t const& w);
std::ostream& operator<<(std::ostream& os, binaryreadwritehelper_t const& w);
// Reads one value into the helper's target; bytes after it stay unread.
// With nothing to read (end of input, or only "N" bytes) the target keeps
// what it held and the stream fails.
std::istream& operator>>(std::istream& is, binaryreadwritehelper_t r);

}  // namespace detail
}  // namespace json

inline json::detail::binarywritehelper_t json_t::binary() const { return json::detail::binarywritehelper_t(this); }
inline json::detail::binaryreadwritehelper_t json_t::binary() { return json::detail::binaryreadwritehelper_t(this); }

}  // namespace velmora
