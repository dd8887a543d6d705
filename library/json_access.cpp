// Element access and mutation of JSON values (lookups by key and position,
// position keys, push_back, erase, purge, conversion into containers) and
// the conversions to text, Boolean and integers.
#include <velmora/json.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <velmora/toss.h>

namespace velmora {

namespace kind = json::detail::type;

namespace {

// Read-only lookups that find nothing answer this.
json_t const sNoValue(json::NoValue);

constexpr char cGenerated[] = "\xF4\x8F\xBF\xBF";  // U+10FFFF, first of every push_back key

bool is_generated(std::string const& k) { return k.size() >= 4 && k.compare(0, 4, cGenerated) == 0; }

// Writes one code point as one to four UTF-8 bytes; U+0080, for example, becomes C2 80. Surrogates
// and values above U+10FFFF are not filtered, so the caller must not pass them.
void append_utf8(std::string& s, std::uint32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// The key after a generated key: its last code point raised by one while it
// is below U+D7FF (so never a surrogate), otherwise U+0000 appended.
u8string raise_key(u8string const& key) {
    std::string b = key.native();
    // The key must not be empty, or this index would wrap. The loop then steps back over
    // continuation bytes to the lead byte of the last code point.
    std::size_t start = b.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(b[start]) & 0xC0) == 0x80) --start;
    std::size_t const n = b.size() - start;
    auto const* p = reinterpret_cast<unsigned char const*>(b.data() + start);
    std::uint32_t c = n == 1 ? p[0]
                    : n == 2 ? ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu)
                    : n == 3 ? ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu)
                             : ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    // The length counts code points, not bytes. Raising U+007F to U+0080 adds a byte but leaves
    // the length as it is; only the appended U+0000 adds one.
    std::size_t length = key.length();
    if (c < 0xD7FF) {
        b.erase(start);
        append_utf8(b, c + 1);
    } else {
        b += '\0';
        ++length;
    }
    return u8string(length, std::move(b));
}

// ASCII text needs no counting.
u8string ascii(std::string s) {
    std::size_t const len = s.size();
    return u8string(len, std::move(s));
}

}  // namespace

// --- position keys ---

u8string json_t::_key(size_type position) {
    // Position 12 becomes "#12#", the form the other _key overload reads back.
    std::string s(1, '#');
    s += std::to_string(position);
    s += '#';
    std::size_t const len = s.size();
    return u8string(len, std::move(s));
}

// Reads "#12#" as 12 and answers -1 for a key that is not a position. Leading zeros are accepted,
// so "#007#" also means 7, and "##" is too short.
std::int64_t json_t::_key(u8string const& key) {
    std::string const& b = key.native();
    if (b.size() < 3 || b.front() != '#' || b.back() != '#') return -1;
    std::uint64_t n = 0;
    for (std::size_t i = 1; i + 1 < b.size(); ++i) {
        char const c = b[i];
        if (c < '0' || c > '9') return -1;
        // Positions beyond 63 bits are ordinary keys.
        if (n > (9223372036854775807ULL - std::uint64_t(c - '0')) / 10) return -1;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return std::int64_t(n);
}

u8string json_t::_nextObjectKey() const {
    // After the greatest generated key, so that pushed values keep the order
    // in which they came. Generated keys sort before every key that begins
    // with a digit, and all of those sort at or after "0".
    object_map_t const& m = mData.o->tree();
    static u8string const zero("0");
    // Everything before this point sorts below "0", so the entry just before it is the greatest
    // generated key, if there is one. A null node means that no key reaches "0".
    auto* at_zero = m._tree()._lower_bound(zero);
    auto it = at_zero ? object_map_t::const_iterator(&m._tree(), at_zero) : m.end();
    // The first pushed key is U+10FFFF followed by U+0000, and the next one ends in U+0001. The
    // test against begin() must come first, since --it may not step before the first entry.
    if (it == m.begin() || !is_generated((--it)->first.native())) return u8string(2, std::string(cGenerated, 4) + '\0');
    u8string const& top = it->first;
    u8string key = raise_key(top);
    // Raising a trailing '9' gives ':', which sorts before the digits.
    if (!json::detail::key_less()(top, key)) key = u8string(top.length() + 1, top.native() + '\0');
    return key;
}

// --- lookup by key ---

json_t& json_t::operator[](anystring_t const& key) {
    // Writable lookup, which may change the value: a missing key is added, and a value that is not
    // an object is converted into one. Position keys go to the positional lookup instead, which
    // never adds an entry.
    u8string const& k = *key;
    // The empty key means element 0 of an array and the value itself for a scalar. In an object it
    // is an ordinary key and falls through to the search below.
    if (k.empty()) {
        if (mType == kind::array) {
            make_unique(true);
            return _arr().at(0);
        }
        if (mType != kind::object) return *this;
    } else {
        std::int64_t const pos = _key(k);
        if (pos >= 0) return (*this)[size_type(pos)];
    }
    // A converted value's body is new and unique; unsharing it would drop
    // the array it was made from too early (see ObjectWithCount::mFormer).
    if (mType == kind::object) make_unique(true);
    else _toObject();
    object_map_t& m = _obj();
    auto it = m.find(k);
    if (it != m.end()) return it->second;
    // The new member starts as NoValue, so a lookup without an assignment leaves an entry that
    // exists() treats as absent and purge() removes.
    return m.insert(object_map_t::value_type(k, json_t(json::NoValue))).first->second;
}

// Unlike the writable form, this adds nothing: a miss gives the shared sNoValue.
json_t const& json_t::operator[](anystring_t const& key) const {
    boost::optional<json_t const&> r = exists(key);
    return r ? *r : sNoValue;
}

boost::optional<json_t&> json_t::exists(anystring_t const& key) { return _existsKey(*key); }

// A lookup builds a flat body's map first, reading included: the reference
// it hands out then points where any later change leaves the member, as a
// reference from a writable lookup does.
boost::optional<json_t const&> json_t::exists(anystring_t const& key) const {
    boost::optional<json_t&> r = const_cast<json_t*>(this)->_existsKey(*key);
    if (!r) return boost::none;
    return boost::optional<json_t const&>(*r);
}

// Common ground of both keyed exists() forms. A member holding NoValue is reported as missing,
// although it still takes up a position in its container.
boost::optional<json_t&> json_t::_existsKey(u8string const& k) {
    switch (mType) {
    case kind::object: {
        // Done for reading too, because the caller receives a writable reference into the body and
        // must not reach one shared with another value.
        make_unique(true);
        std::int64_t const pos = _key(k);
        if (pos >= 0) return exists(size_type(pos));
        object_map_t& m = _obj();
        auto it = m.find(k);
        if (it == m.end() || it->second.isNoValue()) return boost::none;
        return it->second;
    }
    case kind::array: {
        make_unique(true);
        // The empty key stands for the first element, as in operator[]. Keys that are not
        // positions find nothing in an array.
        if (k.empty()) return exists(size_type(0));
        std::int64_t const pos = _key(k);
        if (pos < 0) return boost::none;
        return exists(size_type(pos));
    }
    default:
        // A scalar behaves like a container of one entry, found under the empty key.
        if (k.empty() && !isNoValue()) return *this;
        return boost::none;
    }
}

// Looks without changing anything: it neither unshares the body nor builds the map of a flat one.
// The key is taken literally, so "#0#" is not a position here, and a value that is not an object
// gives null.
json_t const* json_t::peek(std::string_view key) const {
    if (mType != kind::object) return nullptr;
    json::detail::ObjectWithCount const& body = *mData.o;
    json_t const* found = nullptr;
    if (body.mFlat) {
        for (std::uint64_t i = 0; i < body.mFlatSize && !found; ++i)
            if (body.mFlat[i].key_bytes() == key) found = &body.mFlat[i].value;
    } else {
        // Compares raw bytes with the stored keys in map order, so no u8string has to be made for
        // the search.
        auto const it = body.mValue.find_ordered(
            [key](u8string const& k) { return json::detail::key_compare(key, std::string_view(k.native())); });
        if (it != body.mValue.end()) found = &it->second;
    }
    return found && !found->isNoValue() ? found : nullptr;
}

// May return the fallback by reference, so a temporary passed as fallback must not be used after
// the full expression ends.
json_t const& json_t::get(anystring_t const& key, json_t const& fallback) const {
    boost::optional<json_t const&> r = exists(key);
    return r ? *r : fallback;
}

// --- lookup by position ---

json_t& json_t::_index(size_type n) {
    // Shared by both positional operators. Out of range is an exception, not a new entry, and an
    // entry holding NoValue is returned like any other.
    switch (mType) {
    case kind::array:
        make_unique(true);
        return _arr().at(n);
    case kind::object:
        make_unique(true);
        if (n >= _obj().size()) toss(std::out_of_range("invalid json::Object index"));
        return _obj().index(n)->second;
    default:
        // A scalar is its own element 0, so v[0] works whether v holds one value or a list.
        if (n == 0 && !isNoValue()) return *this;
        toss(std::out_of_range("invalid json_t index"));
    }
}

json_t& json_t::operator[](size_type n) { return _index(n); }

json_t const& json_t::operator[](size_type n) const {
    // The const form takes the same path, so even a read may unshare the body.
    return const_cast<json_t*>(this)->_index(n);
}

boost::optional<json_t&> json_t::exists(size_type n) {
    switch (mType) {
    case kind::object:
        // The range is tested before make_unique, so a position beyond the end costs no copy. The
        // entry is fetched again afterwards, because unsharing may have replaced the body.
        if (n < _obj().size()) {
            make_unique(true);
            json_t& v = _obj().index(n)->second;
            if (!v.isNoValue()) return v;
        }
        return boost::none;
    case kind::array:
        if (n < _arr().size() && !_arr()[n].isNoValue()) {
            make_unique(true);
            return _arr()[n];
        }
        return boost::none;
    default:
        if (n == 0 && !isNoValue()) return *this;
        return boost::none;
    }
}

// Casting const away reuses the writable form; the result is handed out as const again.
boost::optional<json_t const&> json_t::exists(size_type n) const {
    boost::optional<json_t&> r = const_cast<json_t*>(this)->exists(n);
    if (!r) return boost::none;
    return boost::optional<json_t const&>(*r);
}

json_t const& json_t::get(size_type n, json_t const& fallback) const {
    boost::optional<json_t const&> r = exists(n);
    return r ? *r : fallback;
}

// --- adding and erasing ---

void json_t::push_back(json_t const& v) {
    // Asked before copying, while the bodies on the way down are unique.
    bool const inside = json::detail::holds(v, this);
    // Copy first: `v` may live inside this value's body.
    json_t item(v);
    // This value inside `v` (a[0].push_back(a)): sharing v's body would make
    // it contain itself.
    if (inside) item.make_unique(false);
    // What happens depends on the present type: an array grows, an object gets a generated key,
    // NoValue becomes the item itself, and the rest turn into arrays first.
    switch (mType) {
    case kind::array:
        break;
    case kind::object: {
        make_unique(true);
        // Chosen after unsharing, from the map that receives the item, and it sorts after the
        // earlier generated keys.
        u8string key = _nextObjectKey();
        _obj().insert(object_map_t::value_type(std::move(key), std::move(item)));
        return;
    }
    case kind::novalue:
        // Pushing 5 onto NoValue gives plain 5, not a list; a second push of 6 then goes through
        // _toArray and gives [5, 6].
        swap(item);
        return;
    default:
        // A scalar becomes the first element of the new array, while null becomes an empty array,
        // so pushing onto null gives one element.
        _toArray();
        break;
    }
    make_unique(true);
    _arr().push_back(std::move(item));
}

// Accepts the same keys as the lookups: position keys, and the empty key for an array's first
// element or for a scalar itself. An unknown key is ignored.
void json_t::erase(anystring_t const& key) {
    u8string const& k = *key;
    switch (mType) {
    case kind::object: {
        make_unique(true);
        std::int64_t const pos = _key(k);
        if (pos >= 0) erase(size_type(pos));
        else _obj().erase(k);
        break;
    }
    case kind::array: {
        make_unique(true);
        std::int64_t const pos = k.empty() ? 0 : _key(k);
        if (pos >= 0) erase(size_type(pos));
        break;
    }
    default:
        if (k.empty()) *this = json::NoValue;
        break;
    }
}

void json_t::erase(size_type n) {
    switch (mType) {
    case kind::object:
        make_unique(true);
        // Removing a member moves every later one down by a position, so code that erases by
        // ascending position must allow for the shift.
        if (n < _obj().size()) _obj().erase(_obj().index(n));
        break;
    case kind::array:
        if (n < _arr().size()) {
            make_unique(true);
            // An array slot is emptied, not removed, so the other elements keep their positions.
            // purge() closes such gaps.
            _arr()[n] = json::NoValue;
        }
        break;
    default:
        if (n == 0) *this = json::NoValue;
        break;
    }
}

void json_t::purge() {
    if (mType == kind::object) {
        make_unique(true);
        object_map_t& m = _obj();
        for (auto it = m.begin(); it != m.end();) {
            // The iterator moves on before the erase, which makes the one to the removed entry
            // invalid.
            auto here = it++;
            if (here->second.isNoValue()) m.erase(here);
        }
    } else if (mType == kind::array) {
        make_unique(true);
        array_t& a = _arr();
        // Later elements move down, so positions noted before a purge may no longer fit.
        std::erase_if(a, [](json_t const& e) { return e.isNoValue(); });
    }
}

// --- whole-value conversion into containers ---

json_t::object_map_t json_t::asObjectCopy() const {
    switch (mType) {
    case kind::null:
    case kind::novalue:
        return object_map_t();
    case kind::object:
        return mData.o->copy();
    case kind::array: {
        object_map_t m;
        std::span<json_t const> const a = mData.a->items();
        // Position keys come in key order: each is appended after the last.
        for (size_type i = 0; i < a.size(); ++i) m.insert(m.end(), object_map_t::value_type(_key(i), a[i]));
        return m;
    }
    default: {
        object_map_t m;
        // A scalar goes under the empty key, so looking up "" in the new object still finds the
        // old value.
        m.insert(object_map_t::value_type(u8string(), *this));
        return m;
    }
    }
}

json_t::array_t json_t::asArrayCopy() const {
    switch (mType) {
    case kind::null:
    case kind::novalue:
        return array_t();
    case kind::array: {
        std::span<json_t const> const a = mData.a->items();
        return array_t(a.begin(), a.end());
    }
    case kind::object: {
        json::detail::ObjectWithCount const& o = *mData.o;
        array_t a;
        a.reserve(o.size());
        // Only the values are kept; the keys are lost.
        o.each_value([&a](json_t const& e) { a.push_back(e); });
        return a;
    }
    default:
        return array_t(1, *this);
    }
}

void json_t::_toObject() {
    if (mType == kind::object) return;
    object_map_t m = asObjectCopy();
    json_t t(json::EmptyObject, m);
    if (mType == kind::array && mData.a->is_unique()) {
        // The old elements outlive the conversion for a moment: the caller
        // may hold a reference to one of them as the value to assign.
        t.mData.o->mFormer.reset(mData.a);
        // The array now belongs to mFormer, so this value must forget it. Otherwise the swap would
        // put it into t, whose destructor would release it a second time.
        mType = kind::null;
        mData.i = 0;
    }
    swap(t);
}

void json_t::_toArray() {
    if (mType == kind::array) return;
    array_t a = asArrayCopy();
    // The new array is built in full before the swap, so an exception while copying leaves this
    // value as it was.
    json_t t(json::EmptyArray, a);
    swap(t);
}

// --- conversions ---

u8string json_t::_real_to_string(double x) {
    std::ostringstream os;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the global
    // locale is.
    os.imbue(std::locale::classic());
    // Sixteen significant digits hide most rounding noise, so 0.1 + 0.2 prints as 0.3. Two doubles
    // that differ only in the last bits can therefore give the same text.
    os.precision(16);
    os << x;
    std::string s = os.str();
    std::size_t const len = s.size();
    return u8string(len, std::move(s));
}

namespace {

// The first entry of a non-empty container; null for an empty one.
json_t const* first_entry(json_t const& v) {
    // Callers must have checked that v is an array or an object, since everything else is read as
    // an object here.
    if (v.isArray()) return v._array().empty() ? nullptr : v._array().data();
    return v._object().first();
}

}  // namespace

// Containers answer with the text of their first entry, level by level, so [[7], 8] gives "7". An
// empty container, null and NoValue give empty text.
u8string json_t::asString() const {
    switch (mType) {
    case kind::boolean:
        return ascii(mData.i ? "1" : "0");
    case kind::integer:
        return ascii(std::to_string(mData.i));
    case kind::huge:
    case kind::string:
        return mData.s->to_u8string();
    case kind::real:
        return _real_to_string(mData.r);
    case kind::array:
    case kind::object: {
        json_t const* f = first_entry(*this);
        return f ? f->asString() : u8string();
    }
    case kind::raw:
        return ascii(mData.p->data ? "1" : "0");
    default:
        return u8string();
    }
}

// The fallback replaces NoValue only; null still gives empty text.
u8string json_t::asString(anystring_t const& fallback) const { return isNoValue() ? *fallback : asString(); }

// The fallback counts for NoValue only; null is false even when the fallback is true.
bool json_t::asBool(bool fallback) const {
    switch (mType) {
    case kind::novalue:
        return fallback;
    case kind::boolean:
    case kind::integer:
        return mData.i != 0;
    case kind::huge:
        return true;
    case kind::real:
        return mData.r != 0.0;  // a NaN is true
    case kind::string: {
        // Only the empty text and "0" are false.
        std::string_view const b = mData.s->native();
        return !(b.empty() || b == "0");
    }
    case kind::array:
    case kind::object: {
        json_t const* f = first_entry(*this);
        // Passes false, not the caller's fallback, so a container whose first entry is NoValue is
        // false.
        return f ? f->asBool(false) : false;
    }
    case kind::raw:
        return mData.p->data != nullptr;
    default:
        return false;
    }
}

namespace json::detail {

namespace {

boost::optional<long long> bytes_to_int(std::string_view b, bool negative) {
    auto first = b.begin();
    // A leading minus is consumed only if the caller has not already asked for a negative number.
    // With negative set, "-5" reaches the parser with its sign.
    if (!negative && first != b.end() && *first == '-') {
        negative = true;
        ++first;
    }
    // Nothing is left to parse, as with "" or a lone "-".
    if (first == b.end()) return boost::none;
    return string_to_int<long long>(first, b.end(), negative);
}

}  // namespace

boost::optional<long long> string_to_int(u8string const& s, bool negative) { return bytes_to_int(s.native(), negative); }

}  // namespace json::detail

// None means that there is no fitting number. Null is 0, and text is parsed, so the string "-5"
// goes to the parser as 5 with the negative flag.
boost::optional<std::int64_t> json_t::_asSigned() const {
    switch (mType) {
    case kind::novalue:
        return boost::none;
    case kind::null:
        return std::int64_t(0);
    case kind::boolean:
    case kind::integer:
        return mData.i;
    case kind::huge:
    case kind::string: {
        boost::optional<long long> r = json::detail::bytes_to_int(mData.s->native(), false);
        if (!r) return boost::none;
        return std::int64_t(*r);
    }
    case kind::real: {
        double const x = mData.r;
        // The upper limit, 2 to the power 63, is excluded because it is one more than the largest
        // std::int64_t. The negated form also turns away a NaN, for which every comparison is
        // false; converting such values would be undefined.
        if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return boost::none;
        return std::int64_t(x);  // truncates toward zero
    }
    case kind::array:
    case kind::object: {
        json_t const* f = first_entry(*this);
        // An empty container counts as 0, and so does one whose first entry is NoValue, although
        // NoValue on its own gives none.
        if (!f || f->isNoValue()) return std::int64_t(0);
        return f->_asSigned();
    }
    case kind::raw:
        return std::int64_t(mData.p->data != nullptr);
    }
    return boost::none;
}

// Follows _asSigned, but with the range of an unsigned number: negative input gives none and does
// not wrap round.
boost::optional<std::uint64_t> json_t::_asUnsigned() const {
    switch (mType) {
    case kind::novalue:
        return boost::none;
    case kind::null:
        return std::uint64_t(0);
    case kind::boolean:
    case kind::integer:
        if (mData.i < 0) return boost::none;
        return std::uint64_t(mData.i);
    case kind::huge:
    case kind::string: {
        std::string_view const b = mData.s->native();
        auto first = b.begin();
        // Any leading minus is refused, so even "-0" gives none.
        if (first != b.end() && *first == '-') return boost::none;
        if (first != b.end() && *first == '+') ++first;
        // Catches empty text and a lone "+" before the parser sees them.
        if (first == b.end()) return boost::none;
        boost::optional<unsigned long long> r = json::detail::string_to_int<unsigned long long>(first, b.end(), false);
        if (!r) return boost::none;
        return std::uint64_t(*r);
    }
    case kind::real: {
        double const x = mData.r;
        // Tested before truncation, so -0.5 gives none even though it would be cut to 0, while 0.5
        // gives 0. The limit, 2 to the power 64, is itself excluded, and a NaN fails the test.
        if (!(x >= 0.0 && x < 18446744073709551616.0)) return boost::none;
        return std::uint64_t(x);
    }
    case kind::array:
    case kind::object: {
        json_t const* f = first_entry(*this);
        if (!f || f->isNoValue()) return std::uint64_t(0);
        // The first entry decides under the same rules, so [-1, 5] gives none and not 5.
        return f->_asUnsigned();
    }
    case kind::raw:
        return std::uint64_t(mData.p->data != nullptr);
    }
    return boost::none;
}

}  // namespace velmora
