// database::value_t: one SQL parameter of five kinds (none, text, 32-bit
// integer, 64-bit integer, blob), bound by position into a statement.
// A blob value holds only the caller's address and byte count: the bytes
// belong to the caller and must stay alive until the statement that takes the
// value has been made (binding copies them into SQLite).
// Thread-safety: a value; copies share nothing but a blob's address.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/none.hpp>

#include "velmora/u8string.h"

struct sqlite3_stmt;

namespace database {

// The row id of a table's 64-bit integer key.
using recordid_t = long long;

class value_t {
public:
    enum kind_t { none = 0, text = 1, integer = 2, integer64 = 3, blob = 4 };
    using blob_t = std::pair<const void*, std::size_t>;

    value_t() = default;  // none
    value_t(boost::none_t) {}
    value_t(const velmora::u8string& s) : _v(std::in_place_index<text>, s) {}
    // UTF-8, validated: ill-formed bytes throw velmora::unicode::conversion_error.
    value_t(const std::string& s) : _v(std::in_place_index<text>, s) {}
    value_t(const char* s) : _v(std::in_place_index<text>, s) {}
    value_t(int i) : _v(std::in_place_index<integer>, i) {}
    value_t(long long i) : _v(std::in_place_index<integer64>, i) {}
    // The same 64 bits, read back as signed.
    value_t(unsigned long long i) : _v(std::in_place_index<integer64>, static_cast<long long>(i)) {}
    // Any other integer type (size_t, unsigned, long, bool...) as a 64-bit integer.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, int> && !std::is_same_v<T, long long> &&
                 !std::is_same_v<T, unsigned long long>)
    value_t(T i) : _v(std::in_place_index<integer64>, static_cast<long long>(i))
    {
    }
    // The caller's bytes, not copied (see above).
    value_t(const blob_t& b) : _v(std::in_place_index<blob>, b) {}

    kind_t kind() const { return static_cast<kind_t>(_v.index()); }

    // For logs: "<null>", the text unquoted, the number in decimal, "<blob>".
    velmora::u8string str() const;

    // Binds into a compiled statement at a 1-based index; database_error "error in bind" on failure.
    void bind(sqlite3_stmt* statement, int index) const;

private:
    std::variant<std::monostate, velmora::u8string, int, long long, blob_t> _v;
};

// The same as value.str().
velmora::u8string print(const value_t& value);

}  // namespace database
