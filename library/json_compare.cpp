// One total, loose comparison of JSON values of any kinds (1, 1.0, true, "1"
// and [1] are equal), with the arithmetic of huge integers.
#include <velmora/json.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

namespace kind = json::detail::type;

namespace {

int sign(int v) noexcept { return (v > 0) - (v < 0); }

// The bytes and code points of a huge integer's text.
struct digits_t {
    digits_t(u8string const& s) : bytes(s.native()), length(s.length()) {}
    digits_t(json::detail::text_t const& t) noexcept : bytes(t.native()), length(t.length()) {}
    digits_t(char const* s) noexcept : bytes(s), length(bytes.size()) {}  // ASCII
    std::string_view bytes;
    std::size_t length;
};

// Two non-negative decimal texts without leading zeros: the longer is
// greater, equal lengths compare code point by code point.
int compare_unsigned_huge(digits_t const& a, digits_t const& b) {
    std::size_t const la = a.length, lb = b.length;
    if (la != lb) return la < lb ? -1 : 1;
    // UTF-8 byte order is code-point order.
    return sign(a.bytes.compare(b.bytes));
}

int compare_signed_huge(digits_t const& a, digits_t const& b) {
    bool const na = !a.bytes.empty() && a.bytes[0] == '-';
    bool const nb = !b.bytes.empty() && b.bytes[0] == '-';
    if (na != nb) return na ? -1 : 1;
    return na ? compare_unsigned_huge(b, a) : compare_unsigned_huge(a, b);
}

digits_t bstr(long long n) { return digits_t(n ? "1" : "0"); }

int compare_reals(double a, double b) noexcept {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    // A NaN is unequal to everything; it sorts above.
    return std::isnan(a) ? 1 : -1;
}

int compare_bytes(std::string_view a, std::string_view b) noexcept { return sign(a.compare(b)); }

// The double nearest to the first 15 significant digits (see huge_to_real).
double digits_to_real(std::string_view d) {
    std::string s;
    std::size_t i = 0;
    if (!d.empty() && d[0] == '-') {
        s += '-';
        i = 1;
    }
    std::size_t const keep = std::min<std::size_t>(15, d.size() - i);
    s.append(d, i, keep);
    if (std::size_t const dropped = d.size() - i - keep) s += "e+" + std::to_string(dropped);
    double x = 0.0;
    // Beyond the double range (over 308 digits): the largest double of that
    // sign, as a stream reads an overflowing number; from_chars leaves x alone.
    if (std::from_chars(s.data(), s.data() + s.size(), x).ec == std::errc::result_out_of_range)
        x = i ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return x;
}

}  // namespace

// --- huge integers and generic numbers as reals ---

double json::detail::genericnumber_t::huge_to_real(u8string const& digits) { return digits_to_real(digits.native()); }

double json::detail::genericnumber_t::toReal() const {
    if (real) return *real;
    if (integer) return double(*integer);
    return huge_to_real(text);
}

double json_t::_huge_to_real() const { return digits_to_real(mData.s->native()); }

// --- the comparison ---

namespace {

// Text form of a scalar for the string rule.
u8string scalar_text(json_t const& v) {
    switch (v.type()) {
    case kind::null:
        return u8string();
    case kind::real:
        return json_t::_real_to_string(v._real());
    default:
        return v.asString();
    }
}

double scalar_real(json_t const& v) {
    switch (v.type()) {
    case kind::boolean:
    case kind::integer:
        return double(v._int());
    case kind::huge:
        return v._huge_to_real();
    case kind::real:
        return v._real();
    default:
        return 0.0;
    }
}

// A scalar against a text: a string by its bytes, anything else by its text form.
int compare_to_text(json_t const& v, std::string_view text) {
    if (v.type() == kind::string) return compare_bytes(v._text().native(), text);
    return compare_bytes(scalar_text(v).native(), text);
}

// Object members that are NoValue take no part in a comparison: the object
// is what its writers put out, and they leave those members out. The cursor
// walks the others in key order, in either form of the body.
class member_cursor_t {
public:
    explicit member_cursor_t(json::detail::ObjectWithCount const& o) : _flat(o.flat()) {
        if (_flat) {
            _f = o.mFlat;
            _fend = o.mFlat + o.mFlatSize;
        } else {
            _i = o.mValue.begin();
            _end = o.mValue.end();
        }
        _skip();
    }
    bool done() const noexcept { return _flat ? _f == _fend : _i == _end; }
    std::string_view key() const { return _flat ? _f->key_bytes() : std::string_view(_i->first.native()); }
    json_t const& value() const { return _flat ? _f->value : _i->second; }
    void next() {
        _step();
        _skip();
    }

private:
    void _step() {
        if (_flat) ++_f;
        else ++_i;
    }
    void _skip() {
        while (!done() && value().isNoValue()) _step();
    }

    bool _flat;
    json::detail::flat_member_t const* _f = nullptr;
    json::detail::flat_member_t const* _fend = nullptr;
    json_t::object_map_t::const_iterator _i{}, _end{};
};

// A container's entries as a comparison sees them: the first one (null when
// there is none) and whether there is more than one.
struct entries_t {
    json_t const* first = nullptr;
    bool more = false;
};

entries_t entries(json_t const& c) {
    entries_t r;
    if (c.isArray()) {
        std::span<json_t const> const a = c._array().items();
        if (!a.empty()) r.first = &a.front();
        r.more = a.size() > 1;
        return r;
    }
    member_cursor_t i(c._object());
    if (i.done()) return r;
    r.first = &i.value();
    i.next();
    r.more = !i.done();
    return r;
}

// A non-empty container against a scalar: its first entry decides, and a
// tie goes to the container when it has more entries.
int container_vs_scalar(json_t const& c, json_t const& s) {
    entries_t const e = entries(c);
    if (s.type() == kind::null) return e.first ? 1 : 0;
    if (!e.first) return -1;
    if (int r = e.first->compare(s)) return r;
    return e.more ? 1 : 0;
}

}  // namespace

int json_t::compare(json_t const& b) const {
    type_t const ta = mType, tb = b.mType;
    if (tb == kind::novalue) return ta == kind::novalue ? 0 : 1;
    if (ta == kind::novalue) return -1;

    if (ta == kind::raw || tb == kind::raw) {
        if (ta == kind::raw && tb == kind::raw) {
            auto const pa = reinterpret_cast<std::uintptr_t>(mData.p->data);
            auto const pb = reinterpret_cast<std::uintptr_t>(b.mData.p->data);
            return pa < pb ? -1 : pa > pb ? 1 : 0;
        }
        if (ta == kind::raw) return json_t(mData.p->data != nullptr).compare(b);
        return -b.compare(*this);
    }

    bool const ca = ta == kind::array || ta == kind::object;
    bool const cb = tb == kind::array || tb == kind::object;
    if (ca && cb) {
        if (ta == kind::array && tb == kind::array) return _compare_array(b.mData.a);
        if (ta == kind::object && tb == kind::object) return _compare_object(b.mData.o);
        if (ta == kind::object) return _compare_object(b.mData.a);
        return -b._compare_object(mData.a);
    }
    if (ca) return container_vs_scalar(*this, b);
    if (cb) return -container_vs_scalar(b, *this);

    // Two scalars.
    if (tb == kind::string) return compare_to_text(*this, b.mData.s->native());
    if (ta == kind::string) return -compare_to_text(b, mData.s->native());
    if (ta == kind::huge && tb == kind::huge) return compare_signed_huge(*mData.s, *b.mData.s);
    if (ta == kind::huge) {
        if (tb == kind::real) return _compare_real(b.mData.r);
        // Outside the 64-bit range: the sign alone decides.
        return compare_signed_huge(*mData.s, tb == kind::boolean ? bstr(b.mData.i) : digits_t("0"));
    }
    if (tb == kind::huge) return -b.compare(*this);
    if (tb == kind::real) return _compare_real(b.mData.r);
    if (ta == kind::real) return -b._compare_real(mData.r);
    return _compare_integer(tb == kind::null ? 0 : b.mData.i);
}

int json_t::_compare_integer(std::int64_t n) const {
    std::int64_t const a = mType == kind::null ? 0 : mData.i;
    return a < n ? -1 : a > n ? 1 : 0;
}

int json_t::_compare_real(double x) const { return compare_reals(scalar_real(*this), x); }

int json_t::_compare_huge(u8string const& digits) const { return compare_signed_huge(*mData.s, digits); }

int json_t::_compare_string(u8string const& text) const { return compare_to_text(*this, text.native()); }

int json_t::_compare_array(json::detail::ArrayWithCount const* body) const {
    if (body == mData.a) return 0;
    std::span<json_t const> const x = mData.a->items();
    std::span<json_t const> const y = body->items();
    std::size_t const n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i)
        if (int r = x[i].compare(y[i])) return r;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

int json_t::_compare_object(json::detail::ArrayWithCount const* body) const {
    std::span<json_t const> const y = body->items();
    member_cursor_t it(*mData.o);
    std::size_t i = 0;
    for (; i < y.size() && !it.done(); ++i, it.next())
        if (int r = it.value().compare(y[i])) return r;
    bool const xmore = !it.done(), ymore = i < y.size();
    return xmore ? 1 : ymore ? -1 : 0;
}

int json_t::_compare_object(json::detail::ObjectWithCount const* body) const {
    if (body == mData.o) return 0;
    member_cursor_t i(*mData.o);
    member_cursor_t j(*body);
    for (; !i.done() && !j.done(); i.next(), j.next()) {
        if (int r = json::detail::key_compare(i.key(), j.key())) return sign(r);
        if (int r = i.value().compare(j.value())) return r;
    }
    return !i.done() ? 1 : !j.done() ? -1 : 0;
}

}  // namespace velmora
