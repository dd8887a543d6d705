// velmora::json_t: the JSON value used for items, settings, stored blobs and
// request and response bodies. Ten kinds: Null, Bool, integer, huge integer
// (decimal text beyond 64 bits), real, string, array, object, raw data and
// NoValue (absent; left out by the writers). Arrays, objects and raw data live
// in bodies that copies share and that are copied on the first write. Objects
// keep their members in natural key order (digit runs compare by value).
//
// Thread safety: share counts are plain integers and even const lookups and
// iteration may unshare a body, so a json_t and every value sharing a body
// with it are never used on two threads at once, reading included. Values
// cross threads only inside velmora::thread::dataobject_t.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

#include <velmora/anystring.h>
#include <velmora/indexed_map.h>
#include <velmora/iter.h>
#include <velmora/safe_bool.h>
#include <velmora/u8string.h>

namespace velmora {

class json_t;

namespace detail {
class shared_arena_t;
}

// A json_t is accepted wherever text is: it contributes its asString().
template <>
struct convertible_to_anystring<json_t> {
    typedef void type;
    static u8string convert(json_t const& v);
};

namespace json {

class escapedString;
struct Bool;
struct Pointer;

namespace detail {

namespace type {
enum type_t : std::int32_t {
    null = 0,
    boolean = 1,
    integer = 2,
    huge = 3,
    real = 4,
    string = 5,
    array = 6,
    object = 7,
    raw = 8,
    novalue = 9,
};
}  // namespace type

// Tags of the constants below; the pointer argument only keeps ordinary code
// from making tags instead of using the constants.
struct novalue_t {
    explicit constexpr novalue_t(void const*) noexcept {}
    static char const* const cStr;  // "novalue"
};
struct null_t {
    explicit constexpr null_t(void const*) noexcept {}
    static char const* const cStr;  // "null"
};
struct emptyarray_t {
    explicit constexpr emptyarray_t(void const*) noexcept {}
};
struct emptyobject_t {
    explicit constexpr emptyobject_t(void const*) noexcept {}
};

// Natural key order of object members: bytes compare as unsigned values,
// digit runs compare by numeric value and after every other byte; numerically
// equal keys are ordered by byte length and then by plain byte order, so two
// distinct keys never compare equal. Only the sign of the result counts.
int key_compare(std::string_view a, std::string_view b) noexcept;
int key_compare(u8string const& a, u8string const& b);

struct key_less {
    bool operator()(u8string const& a, u8string const& b) const { return key_compare(a, b) < 0; }
};

// Share count of array and object bodies; a plain integer (see the top).
struct WithCount {
    std::uint64_t mCount = 1;
    std::uint64_t attach() noexcept { return ++mCount; }
    // True when this was the last holder; the caller then deletes the body.
    bool detach() noexcept { return mCount-- <= 1; }
    bool is_unique() const noexcept { return mCount <= 1; }
};

struct ArrayWithCount;
struct ObjectWithCount;

// Raw-data body. A size of 0 makes a bare pointer, never read through,
// copied as bytes or freed.
struct raw_t {
    void* data;
    std::uint64_t size;
    bool owned;  // the body frees data with array delete
    std::uint64_t count;

    explicit raw_t(Pointer const& p);
    raw_t(raw_t const& o);  // count 1; own copy of the bytes when there are any
    raw_t& operator=(raw_t const&) = delete;
    ~raw_t();
};

// The integer kinds a json_t is built from.
template <class T>
struct fitsinint64 {};
template <> struct fitsinint64<signed char> { typedef void type; };
template <> struct fitsinint64<short> { typedef void type; };
template <> struct fitsinint64<int> { typedef void type; };
template <> struct fitsinint64<long> { typedef void type; };
template <> struct fitsinint64<long long> { typedef void type; };
template <> struct fitsinint64<unsigned char> { typedef void type; };
template <> struct fitsinint64<unsigned short> { typedef void type; };
template <> struct fitsinint64<unsigned int> { typedef void type; };
template <> struct fitsinint64<unsigned long> { typedef void type; };
template <> struct fitsinint64<unsigned long long> { typedef void type; };

// A number as read from JSON text: the integer part when it has neither
// fraction nor exponent and fits 64 bits, the real part when it has a
// fraction or exponent, and always the text as read (a huge integer when
// neither part is set).
class genericnumber_t {
public:
    genericnumber_t() = default;

    boost::optional<long long> const& isInteger() const noexcept { return integer; }
    boost::optional<double> const& isReal() const noexcept { return real; }
    u8string toHuge() const { return text; }
    double toReal() const;
    // Reads a number from the start of `s` (trailing characters are ignored);
    // true when the read reported no failure.
    bool set(u8string const& s);
    // The double nearest to the first 15 significant digits, scaled by the
    // number of dropped digits (which are truncated, not rounded).
    static double huge_to_real(u8string const& digits);

    // Filled by the number readers.
    boost::optional<long long> integer;
    boost::optional<double> real;
    u8string text;
};

// Scans decimal digits (code points) into T: any number of leading zeros,
// nothing but digits, none when outside T's range. `negative` is for signed T
// only; the minus sign itself is not part of the range.
template <class T, class It>
boost::optional<T> string_to_int(It first, It last, bool negative) {
    static_assert(std::is_integral_v<T>);
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    T const limit = negative ? T(lo / -10) : T(hi / 10);
    int const lastdigit = negative ? int(-(lo % 10)) : int(hi % 10);
    T v = 0;
    while (first != last && v < limit) {
        auto c = static_cast<std::uint32_t>(*first);
        if (c < '0' || c > '9') return boost::none;
        v = T(v * 10 + T(c - '0'));
        ++first;
    }
    if (first == last) return negative ? T(-v) : v;
    auto c = static_cast<std::uint32_t>(*first);
    if (c < '0' || c > '9') return boost::none;
    if (v > limit || (v == limit && int(c - '0') > lastdigit)) return boost::none;
    v = negative ? T(v * -10 - T(c - '0')) : T(v * 10 + T(c - '0'));
    if (++first != last) return boost::none;
    return v;
}

// Signed scan of a whole text; one leading "-" sets `negative`.
boost::optional<long long> string_to_int(u8string const& s, bool negative = false);

// Whether `p` is an element or member somewhere inside v's bodies. Only
// bodies that are not shared are searched: writable references are handed
// out only after the bodies above them were made unique.
bool holds(json_t const& v, json_t const* p);

// The per-stream JSON debug word: text reads report their errors on the
// standard error stream only on streams where it is set.
int debugjson_index();
void setDebugFlag(std::ios_base& s, bool on);
bool hasDebugFlag(std::ios_base& s);

class writehelper_t;
class binarywritehelper_t;
class binaryreadwritehelper_t;

// The payload of a string or huge integer: one allocation holding the byte
// count, the code-point count and the bytes, made by the library's storage
// helpers (from a parsed document's arena or the heap). It never changes
// once made; a new text replaces it whole.
class text_t {
public:
    text_t(text_t const&) = delete;
    text_t& operator=(text_t const&) = delete;

    // The UTF-8 bytes (kept as they came when a caller's text held
    // ill-formed ones under a replacing policy).
    std::string_view native() const noexcept {
        if (mSize != cWide) [[likely]]
            return {reinterpret_cast<char const*>(this + 1), mSize};
        return {reinterpret_cast<char const*>(_wide() + 2), std::size_t(_wide()[0])};
    }
    // Code points, counted when the text was made.
    std::size_t length() const noexcept { return mSize != cWide ? mLength : std::size_t(_wide()[1]); }
    bool empty() const noexcept { return mSize == 0; }
    // The text as the system's text type: the bytes copied once, the count
    // taken as it is.
    u8string to_u8string() const {
        std::string_view const b = native();
        return u8string(length(), std::string(b));
    }

    // The room a text of n bytes takes; _start writes the counts at `at`
    // (room of that size, aligned to 8) and the bytes then go to _bytes().
    static std::size_t _room(std::size_t n) noexcept { return sizeof(text_t) + (n < cWide ? n : 16 + n); }
    static text_t* _start(void* at, std::size_t n, std::size_t count) noexcept {
        auto* t = ::new (at) text_t;
        if (n < cWide) {
            t->mSize = std::uint32_t(n);
            t->mLength = std::uint32_t(count);
        } else {
            t->mSize = t->mLength = cWide;
            t->_wide()[0] = n;
            t->_wide()[1] = count;
        }
        return t;
    }
    char* _bytes() noexcept { return const_cast<char*>(native().data()); }

private:
    text_t() = default;

    // Texts of 4 GiB and more keep both counts in 64 bits after the header.
    static constexpr std::uint32_t cWide = 0xFFFFFFFFu;
    std::uint64_t const* _wide() const noexcept { return reinterpret_cast<std::uint64_t const*>(this + 1); }
    std::uint64_t* _wide() noexcept { return reinterpret_cast<std::uint64_t*>(this + 1); }

    std::uint32_t mSize;
    std::uint32_t mLength;
};

}  // namespace detail

struct Bool {
    template <class B>
        requires std::is_same_v<B, bool>
    constexpr Bool(B b) noexcept : mValue(b) {}
    constexpr bool value() const noexcept { return mValue; }

    static char const* const cTrueStr;   // "true"
    static char const* const cFalseStr;  // "false"

    bool mValue;
};

// Raw data coming into a value. Pointer(data, size, owned): the caller's
// memory; owned data must come from array new and is freed by the value.
// Pointer(size): a fresh buffer of that many bytes. Size 0: a bare pointer.
struct Pointer {
    constexpr Pointer(void* d, std::uint64_t s, bool o) noexcept : data(d), size(s), owned(o) {}
    explicit constexpr Pointer(std::uint64_t s) noexcept : data(nullptr), size(s), owned(true) {}

    void* data;
    std::uint64_t size;
    bool owned;
};

// The constants from which values start; one copy per source file.
constexpr detail::novalue_t NoValue{nullptr};
constexpr detail::null_t Null{nullptr};
constexpr detail::emptyarray_t EmptyArray{nullptr};
constexpr detail::emptyobject_t EmptyObject{nullptr};
constexpr Bool True{true};
constexpr Bool False{false};

// Extracting debug(true) from an input stream makes later JSON reads from it
// report their errors on the standard error stream; debug(false) stops that.
struct debug {
    explicit constexpr debug(bool on) noexcept : mOn(on) {}
    bool mOn;
};

// The object member map.
using object_map_t = indexed_map<u8string, json_t, detail::key_less,
                                 std::allocator<std::pair<const u8string, json_t>>, std::uint64_t>;

}  // namespace json

// One JSON value: a 32-bit kind and a 64-bit payload. No default
// constructor: a value starts from one of the constants or a plain value.
// A json_t is never used on two threads at once, reading included: its
// share counts are plain integers and const lookups may unshare bodies.
class json_t {
public:
    using type_t = json::detail::type::type_t;
    using object_map_t = json::object_map_t;
    using array_t = std::vector<json_t>;
    using value_type = json_t;
    using size_type = std::uint64_t;

    union data_t {
        std::int64_t i;  // Bool (0 or 1) and integer
        double r;
        json::detail::text_t* s;  // string and huge integer
        json::detail::ArrayWithCount* a;
        json::detail::ObjectWithCount* o;
        json::detail::raw_t* p;
    };

    class _base_iterator;
    class iterator;
    class const_iterator;

    // --- construction; every one-argument form has a matching assignment ---
    constexpr json_t(json::detail::novalue_t const&) noexcept : mType(json::detail::type::novalue), mData{0} {}
    constexpr json_t(json::detail::null_t const&) noexcept : mType(json::detail::type::null), mData{0} {}
    constexpr json_t(json::Bool b) noexcept : mType(json::detail::type::boolean), mData{b.mValue ? 1 : 0} {}
    json_t(json::detail::emptyarray_t const&);
    json_t(json::detail::emptyobject_t const&);
    template <class B>
        requires std::is_same_v<B, bool>
    constexpr json_t(B b) noexcept : mType(json::detail::type::boolean), mData{b ? 1 : 0} {}
    // Integers; unsigned values above 2^63-1 become huge integers.
    template <class T, typename json::detail::fitsinint64<T>::type* = nullptr>
    json_t(T v) : mType(json::detail::type::integer), mData{0} {
        if constexpr (std::is_signed_v<T>) mData.i = std::int64_t(v);
        else _setUnsigned(static_cast<unsigned long long>(v));
    }
    // Whole numbers in the 64-bit range become integers, the rest reals.
    template <class F>
        requires(std::is_same_v<F, double> || std::is_same_v<F, float>)
    json_t(F x) noexcept : mType(json::detail::type::real), mData{0} { _setReal(double(x)); }
    // Text, converted to UTF-8 under the default (throwing) policy.
    json_t(char const* s);
    json_t(std::string const& s);
    json_t(std::wstring const& s);
    json_t(u8string const& s);
    json_t(u8string&& s);
    json_t(std::nullptr_t) = delete;
    json_t(array_t const& elements);
    // Take over the elements or members by swapping; the argument is left empty.
    json_t(json::detail::emptyarray_t const&, array_t& elements);
    json_t(json::detail::emptyobject_t const&, object_map_t& members);
    json_t(json::Pointer const& p);
    json_t(json::detail::genericnumber_t const& n);

    json_t(json_t const& o);
    json_t(json_t&& o) noexcept : mType(o.mType), mData(o.mData) { o.mType = json::detail::type::null; }
    ~json_t() { _release(); }

    // Safe when `o` lives inside this value's own body, and when this value
    // lives inside `o` (o["self"] = o): it then holds a copy of what `o`
    // held before, as push_back does.
    json_t& operator=(json_t const& o);
    // Exchanges the two values. Moving from inside the value's own body
    // (v = std::move(v["k"])) would leave the old body holding itself: copy
    // in that case.
    json_t& operator=(json_t&& o) noexcept {
        swap(o);
        return *this;
    }
    json_t& operator=(json::detail::novalue_t const&) noexcept;
    json_t& operator=(json::detail::null_t const&) noexcept;
    json_t& operator=(json::Bool b) noexcept;
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, json_t> && std::is_constructible_v<json_t, T &&>)
    json_t& operator=(T&& v) {
        json_t t(std::forward<T>(v));
        swap(t);
        return *this;
    }

    void swap(json_t& o) noexcept {
        std::swap(mType, o.mType);
        std::swap(mData, o.mData);
    }
    void clear() noexcept { _release(); }
    void _setHuge(u8string const& digits);
    // A value over a payload the library's readers made with its storage
    // helpers; the value owns it from here on.
    static json_t _adopt(type_t kind, data_t payload) noexcept {
        json_t v(json::Null);
        v.mType = kind;
        v.mData = payload;
        return v;
    }

    // --- kind and size ---
    type_t type() const noexcept { return mType; }
    bool isNull() const noexcept { return mType == json::detail::type::null || mType == json::detail::type::novalue; }
    bool isNoValue() const noexcept { return mType == json::detail::type::novalue; }
    bool isBool() const noexcept { return mType == json::detail::type::boolean; }
    bool isInteger() const noexcept { return mType == json::detail::type::integer; }
    bool isHuge() const noexcept { return mType == json::detail::type::huge; }
    bool isReal() const noexcept { return mType == json::detail::type::real; }
    bool isString() const noexcept { return mType == json::detail::type::string; }
    bool isArray() const noexcept { return mType == json::detail::type::array; }
    bool isObject() const noexcept { return mType == json::detail::type::object; }
    bool isRaw() const noexcept { return mType == json::detail::type::raw; }
    bool empty() const noexcept;
    bool operator!() const noexcept { return empty(); }
    size_type size() const noexcept;
    size_type sizeWithoutNoValues() const noexcept;
    size_type psize() const noexcept;
    bool is_unique() const noexcept;
    // Gives the value bodies of its own (shallow: this level only); true when
    // anything was copied.
    bool make_unique(bool shallow);
    template <class T>
    T* asPointer() {
        if (mType != json::detail::type::raw) return nullptr;
        make_unique(true);
        return static_cast<T*>(_rawData());
    }

    // --- element access (lookups by key never throw) ---
    json_t& operator[](anystring_t const& key);
    json_t const& operator[](anystring_t const& key) const;
    json_t& operator[](size_type n);
    json_t const& operator[](size_type n) const;
    boost::optional<json_t&> exists(anystring_t const& key);
    boost::optional<json_t const&> exists(anystring_t const& key) const;
    boost::optional<json_t&> exists(size_type n);
    boost::optional<json_t const&> exists(size_type n) const;
    json_t const& get(anystring_t const& key, json_t const& fallback) const;
    json_t const& get(size_type n, json_t const& fallback) const;
    // The member named `key` (a name, never a position), found without
    // unsharing the body or building its map: for walks that only read a
    // value shared with others. Null when there is none; valid while the
    // value is unchanged.
    json_t const* peek(std::string_view key) const;

    void push_back(json_t const& v);
    void erase(anystring_t const& key);
    void erase(size_type n);
    void erase(iterator const& it);
    void erase(const_iterator const& it);
    void purge();

    object_map_t asObjectCopy() const;
    array_t asArrayCopy() const;
    void _toObject();
    void _toArray();
    // "#n#" for position n; the position a position key spells, or -1.
    static u8string _key(size_type position);
    static std::int64_t _key(u8string const& key);

    // --- conversions; none throws but asRealOrThrow ---
    u8string asString() const;
    u8string asString(anystring_t const& fallback) const;
    bool asBool(bool fallback = false) const;
    template <class T>
    boost::optional<T> asIntOrNone() const;
    template <class T>
    T asIntOr(T fallback) const {
        boost::optional<T> r = asIntOrNone<T>();
        return r ? *r : fallback;
    }
    long long asInteger(long long fallback = 0) const { return asIntOr<long long>(fallback); }
    boost::optional<double> asRealOrNone() const;
    double asReal(double fallback = 0.0) const;
    double asRealOrThrow() const;  // std::bad_cast when there is no real
    double _huge_to_real() const;
    static u8string _real_to_string(double x);  // 16 significant digits

    // --- comparison: loose across kinds; 0 means equal ---
    int compare(json_t const& other) const;
    int _compare_integer(std::int64_t n) const;
    int _compare_real(double x) const;
    int _compare_huge(u8string const& digits) const;
    int _compare_string(u8string const& text) const;
    int _compare_array(json::detail::ArrayWithCount const* body) const;
    int _compare_object(json::detail::ArrayWithCount const* body) const;
    int _compare_object(json::detail::ObjectWithCount const* body) const;

    // --- iteration: object members in key order, array elements, a scalar
    // once, nothing for Null and NoValue. Containers are made unique first.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // --- text form; defined with the text writer and reader ---
    // The readable layout: one entry per line, two spaces per level.
    json::detail::writehelper_t readable() const;

    // --- binary form; defined in velmora/json_binary.h ---
    json::detail::binarywritehelper_t binary() const;
    json::detail::binaryreadwritehelper_t binary();

    // --- direct reads for the writers, without unsharing; the kind must match ---
    std::int64_t _int() const noexcept { return mData.i; }
    double _real() const noexcept { return mData.r; }
    json::detail::text_t const& _text() const noexcept { return *mData.s; }  // string and huge
    // The elements as a vector; a parsed array fills it here on first use.
    array_t const& _elements() const;
    // The array body in whichever form it is (see ArrayWithCount).
    json::detail::ArrayWithCount const& _array() const noexcept { return *mData.a; }
    // The members as a map; a parsed object builds it here on first use.
    object_map_t const& _members() const;
    // The object body in whichever form it is (see ObjectWithCount).
    json::detail::ObjectWithCount const& _object() const noexcept { return *mData.o; }
    json::detail::raw_t const& _rawbody() const noexcept { return *mData.p; }
    // The payload's pointer, whatever the kind (a hint for memory walks).
    void const* _payload() const noexcept { return mData.s; }

private:
    friend class _base_iterator;

    void _release() noexcept;
    void _setUnsigned(unsigned long long v);
    void _setReal(double x) noexcept;
    void* _rawData() const noexcept;
    array_t& _arr();
    object_map_t& _obj();
    u8string _nextObjectKey() const;
    boost::optional<std::int64_t> _asSigned() const;
    boost::optional<std::uint64_t> _asUnsigned() const;
    boost::optional<json_t&> _existsKey(u8string const& key);
    json_t& _index(size_type n);

    type_t mType;
    data_t mData;
};

namespace json::detail {

// Bodies take their room through the library's piece allocator: from the
// heap, or (readers only) from the arena a parsed document shares, so that
// freeing a document is a few large frees. `delete` finds the way back.
struct body_storage {
    static void* operator new(std::size_t n);
    static void* operator new(std::size_t n, velmora::detail::shared_arena_t* a);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, velmora::detail::shared_arena_t* a) noexcept;

    // Tells the arena this body lives in, if any, that the body is held from
    // outside its document too.
    void _share() const noexcept;
};

// The form a reader gives a body: its n entries in a run right behind it, in
// the same allocation from the document's arena.
template <class Entry>
struct flat_form {
    bool flat() const noexcept { return mFlat != nullptr; }
    // Takes over a run of n entries that lies right behind the body; the
    // body's other form must be empty.
    void _adopt_run(Entry* run, std::uint64_t n) noexcept {
        mFlat = n ? run : nullptr;
        mFlatSize = n;
    }
    // Once the other form holds the entries (what is left of the run goes
    // with the body).
    void _drop_run() noexcept {
        mFlat = nullptr;
        mFlatSize = 0;
    }

    // The run while the body is flat; null once the other form is built.
    Entry* mFlat = nullptr;
    std::uint64_t mFlatSize = 0;
    // While flat: the arena pieces of the body and all below it.
    std::uint64_t mPieces = 1;
};

// An array body has two forms. Made by a reader, its elements are a run
// right behind the body in the document's arena (mFlat) and the vector is
// empty; the vector is filled from the run, once, when something looks up or
// changes an element (vec()). Sizes, comparison, the writers, copies and the
// release read the run directly.
//
// A run is never changed in place: while a body is flat, all below it is as
// the reader made it. Unless a piece of the document is also held from
// outside it, such a body goes back as the count of the pieces it holds.
struct ArrayWithCount : WithCount, body_storage, flat_form<json_t> {
    ArrayWithCount() = default;
    explicit ArrayWithCount(std::span<json_t const> v) : mValue(v.begin(), v.end()) {}
    ArrayWithCount(ArrayWithCount const&) = delete;
    ArrayWithCount& operator=(ArrayWithCount const&) = delete;
    ~ArrayWithCount();

    std::uint64_t size() const noexcept { return mFlat ? mFlatSize : mValue.size(); }
    bool empty() const noexcept { return size() == 0; }
    json_t const* data() const noexcept { return mFlat ? mFlat : mValue.data(); }
    // The elements, whichever the form.
    std::span<json_t const> items() const noexcept { return {data(), std::size_t(size())}; }
    // The elements in place, for walks that change no element's kind or
    // place (unsharing, releasing).
    std::span<json_t> _items() noexcept { return {mFlat ? mFlat : mValue.data(), std::size_t(size())}; }
    // The vector, filled from the run first when the body is flat.
    std::vector<json_t>& vec() {
        if (mFlat) _open();
        return mValue;
    }
    void _open();

    std::vector<json_t> mValue;
};

// One member of a parsed object's flat run: the key's bytes, which live in
// the arena of the document the run belongs to, and the value.
struct flat_member_t {
    static constexpr std::uint32_t cUncounted = 0xFFFFFFFFu;

    char const* key;
    std::uint32_t bytes;
    std::uint32_t points;  // code points, or cUncounted
    json_t value;

    std::string_view key_bytes() const noexcept { return std::string_view(key, bytes); }
};

// An object body has one of two forms. Made by a reader, it is a flat run
// of members in key order (mFlat) and its map is empty; the map is built
// from the run, once, when something needs it (tree()). Sizes, comparison,
// the writers, copies and the release read the run directly; every lookup,
// reading ones included, builds the map first, so every reference handed out
// points into the map and stays valid through later changes as before.
struct ObjectWithCount : WithCount, body_storage, flat_form<flat_member_t> {
    ObjectWithCount() = default;
    explicit ObjectWithCount(object_map_t const& m) : mValue(m) {}
    explicit ObjectWithCount(object_map_t&& m) noexcept : mValue(std::move(m)) {}
    ObjectWithCount(ObjectWithCount const&) = delete;
    ObjectWithCount& operator=(ObjectWithCount const&) = delete;
    ~ObjectWithCount();

    std::uint64_t size() const noexcept { return mFlat ? mFlatSize : mValue.size(); }
    bool empty() const noexcept { return size() == 0; }
    // The map, built from the run first when the body is flat.
    object_map_t& tree() {
        if (mFlat) _open();
        return mValue;
    }
    // A map holding copies of the members, whichever the form.
    object_map_t copy() const;
    // The first member's value in key order; null when there is none.
    json_t const* first() const noexcept {
        if (mFlat) return &mFlat[0].value;
        return mValue.empty() ? nullptr : &mValue.begin()->second;
    }
    // f(value) for every member in key order, whichever the form.
    template <class F>
    void each_value(F&& f) const {
        if (mFlat) {
            for (std::uint64_t i = 0; i < mFlatSize; ++i) f(std::as_const(mFlat[i].value));
        } else {
            for (auto const& m : mValue) f(m.second);
        }
    }
    template <class F>
    void each_value(F&& f) {
        if (mFlat) {
            for (std::uint64_t i = 0; i < mFlatSize; ++i) f(mFlat[i].value);
        } else {
            for (auto& m : mValue) f(m.second);
        }
    }
    // Builds the map from the run.
    void _open();

    object_map_t mValue;
    // The array body this object was made from, kept until the object is
    // next looked into: a reference taken into the array just before the
    // lookup that converted it (a["x"] = a[0]) still reads the old element.
    std::unique_ptr<ArrayWithCount> mFormer;
};

}  // namespace json::detail

namespace detail {
// A string, huge integer or body is fetched ahead of its release, then the
// word before a text (its arena) or a parsed body's run, which lies right
// behind it: found without reading the body, which may not have arrived.
template <>
struct member_prefetch<json_t> {
    static void run(json_t const& v) noexcept {
        if (v.type() >= json::detail::type::huge && v.type() != json::detail::type::real && v.type() <= json::detail::type::object)
            __builtin_prefetch(v._payload());
    }
    static void next(json_t const& v) noexcept {
        auto const* const at = static_cast<char const*>(v._payload());
        if (v.type() == json::detail::type::string || v.type() == json::detail::type::huge) {
            // The word before the text, naming where its room came from.
            __builtin_prefetch(at - sizeof(void*));
        } else if (v.type() == json::detail::type::object) {
            for (int line = 0; line < 4; ++line) velmora::detail::prefetch_line(at + sizeof(json::detail::ObjectWithCount) + 64 * line);
        } else if (v.type() == json::detail::type::array) {
            for (int line = 0; line < 4; ++line) velmora::detail::prefetch_line(at + sizeof(json::detail::ArrayWithCount) + 64 * line);
        }
    }
};
// Probe members of the object map carry Null.
template <>
struct probe_value<json_t> {
    static json_t make() noexcept { return json_t(json::Null); }
};
}  // namespace detail

inline json_t::array_t const& json_t::_elements() const { return mData.a->vec(); }
inline json_t::object_map_t const& json_t::_members() const { return mData.o->tree(); }
inline json_t::array_t& json_t::_arr() { return mData.a->vec(); }
inline json_t::object_map_t& json_t::_obj() { return mData.o->tree(); }
template <class T>
boost::optional<T> json_t::asIntOrNone() const {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_signed_v<T>) {
        boost::optional<std::int64_t> r = _asSigned();
        if (!r || *r < std::int64_t(std::numeric_limits<T>::min()) || *r > std::int64_t(std::numeric_limits<T>::max()))
            return boost::none;
        return T(*r);
    } else {
        boost::optional<std::uint64_t> r = _asUnsigned();
        if (!r || *r > std::uint64_t(std::numeric_limits<T>::max())) return boost::none;
        return T(*r);
    }
}

inline u8string convertible_to_anystring<json_t>::convert(json_t const& v) { return v.asString(); }

// --- iterators over a value ---

class json_t::_base_iterator {
public:
    using difference_type = std::int64_t;

    _base_iterator() = default;
    _base_iterator(json_t* v, bool at_begin);

    // The member key; for a generated key, and for an array element, the
    // position key "#n#"; the empty text for a scalar.
    u8string key() const;

    json_t* _value() const noexcept { return mValue; }
    // Position among the entries (the end: the number of entries).
    difference_type _position() const;

    friend bool operator==(_base_iterator const& a, _base_iterator const& b) noexcept {
        return a.mMember == b.mMember && a.mElement == b.mElement && a.mAtEnd == b.mAtEnd;
    }
    friend bool operator!=(_base_iterator const& a, _base_iterator const& b) noexcept { return !(a == b); }
    friend bool operator<(_base_iterator const& a, _base_iterator const& b) { return a._position() < b._position(); }
    friend bool operator>(_base_iterator const& a, _base_iterator const& b) { return a._position() > b._position(); }

protected:
    friend class json_t;

    json_t& _deref() const;
    void _inc();
    void _add(difference_type n);
    void _sub(difference_type n);
    difference_type _distance(_base_iterator const& from) const;
    // Moves the position into the value's own body when the value became
    // shared, or was unshared by another holder, since the position was taken.
    void _reseat() const;

    json_t* mValue = nullptr;
    mutable object_map_t::iterator mMember{};
    // An index rather than a vector iterator: stays meaningful in a new body.
    std::uint64_t mElement = 0;
    bool mAtEnd = true;
    // The object body mMember belongs to.
    mutable void const* mBody = nullptr;
};

class json_t::iterator : public json_t::_base_iterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = json_t;
    using difference_type = std::int64_t;
    using pointer = json_t*;
    using reference = json_t&;

    iterator() = default;
    iterator(json_t* v, bool at_begin) : _base_iterator(v, at_begin) {}

    json_t& operator*() const { return _deref(); }
    json_t* operator->() const { return &_deref(); }
    iterator& operator++() { _inc(); return *this; }
    iterator operator++(int) { iterator t(*this); _inc(); return t; }
    iterator& operator--() { _sub(1); return *this; }
    iterator operator--(int) { iterator t(*this); _sub(1); return t; }
    iterator& operator+=(difference_type n) { _add(n); return *this; }
    iterator& operator-=(difference_type n) { _sub(n); return *this; }
    iterator operator+(difference_type n) const { iterator t(*this); t._add(n); return t; }
    iterator operator-(difference_type n) const { iterator t(*this); t._sub(n); return t; }
    difference_type operator-(iterator const& o) const { return _distance(o); }
};

class json_t::const_iterator : public json_t::_base_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = json_t;
    using difference_type = std::int64_t;
    using pointer = json_t const*;
    using reference = json_t const&;

    const_iterator() = default;
    const_iterator(json_t const* v, bool at_begin) : _base_iterator(const_cast<json_t*>(v), at_begin) {}
    const_iterator(iterator const& i) : _base_iterator(i) {}

    json_t const& operator*() const { return _deref(); }
    json_t const* operator->() const { return &_deref(); }
    const_iterator& operator++() { _inc(); return *this; }
    const_iterator operator++(int) { const_iterator t(*this); _inc(); return t; }
};

// --- range iterators over a value: velmora::iter and velmora::citer (from
// makeiter) walk it as its own iterators do and also answer key(). Declared
// here so that every use of iter<json_t> sees the same class.

namespace detail {

template <class C>
struct iterkey;

template <>
struct iterkey<json_t> {
    u8string operator()(json_t::_base_iterator const& i) const { return i.key(); }
};

template <class Self, class C, class It>
class json_iter_base : public safe_bool<Self> {
public:
    using container_type = C;
    using iterator = It;

    explicit json_iter_base(C& c) : _cur(c.begin()), _end(c.end()) {}

    bool safe_bool() const { return _cur != _end; }
    Self& operator++() {
        ++_cur;
        return static_cast<Self&>(*this);
    }
    decltype(auto) operator*() const { return *_cur; }
    auto operator->() const { return std::addressof(*_cur); }
    // The key of the current position (see json_t::_base_iterator::key).
    u8string key() const { return mIterKey(_cur); }

    It const& position() const { return _cur; }
    It const& end_position() const { return _end; }

    static constexpr iterkey<json_t> mIterKey{};

protected:
    mutable It _cur;
    It _end;
};

}  // namespace detail

template <class It, class V>
class iter<json_t, It, V> : public detail::json_iter_base<iter<json_t, It, V>, json_t, It> {
public:
    using value_type = V;
    explicit iter(json_t& c) : detail::json_iter_base<iter, json_t, It>(c) {}
};

template <class It, class V>
class iter<const json_t, It, V> : public detail::json_iter_base<iter<const json_t, It, V>, const json_t, It> {
public:
    using value_type = V;
    explicit iter(json_t const& c) : detail::json_iter_base<iter, const json_t, It>(c) {}
};

// --- free operations ---

inline void swap(json_t& a, json_t& b) noexcept { a.swap(b); }
inline bool operator==(json_t const& a, json_t const& b) { return a.compare(b) == 0; }
inline bool operator!=(json_t const& a, json_t const& b) { return a.compare(b) != 0; }

// Defined with the text writer and reader, as are the escapedString members,
// the writehelper_t writer and indent(), the output operators of the kind
// constants and the two number readers below.

// Compact JSON text; the readable layout through json_t::readable().
std::ostream& operator<<(std::ostream& os, json_t const& v);
// Reads one value; malformed text sets the fail bit and leaves the value as
// it was. Never throws for bad input.
std::istream& operator>>(std::istream& is, json_t& v);

// The value's text; the separator between the texts of a range of values.
template <class Value>
u8string stringify(Value const& v) {
    return v.asString();
}
template <class It>
u8string join(u8string const& separator, It first, It last) {
    u8string r;
    for (bool head = true; first != last; ++first, head = false) {
        if (!head) r += separator;
        r += stringify(*first);
    }
    return r;
}
template <class Value>
u8string join(u8string const& separator, std::vector<Value> const& values) {
    return join(separator, values.begin(), values.end());
}

namespace json {

// Text read into by the string reader and written with JSON escapes.
class escapedString : public u8string {
public:
    escapedString();
    escapedString(escapedString const&) = default;
    escapedString& operator=(escapedString const&) = default;
    explicit escapedString(u8string const& s);

    // The letter written after a backslash for c, or 0 when c goes out as it is.
    template <class C>
    static char escape(C c) {
        auto u = static_cast<std::make_unsigned_t<C>>(c);
        return (u > 127 || u == '/') ? 0 : sEscapedChars[u];
    }
    static void init();
    static char sEscapedChars[128];
};

std::ostream& operator<<(std::ostream& os, escapedString const& s);
// Reads the rest of a string whose opening double quote is consumed.
std::istream& operator>>(std::istream& is, escapedString& s);
std::ostream& operator<<(std::ostream& os, Bool const& b);

std::istream& operator>>(std::istream& is, debug const& d);
std::wistream& operator>>(std::wistream& is, debug const& d);

namespace detail {

std::ostream& operator<<(std::ostream& os, null_t const&);
std::ostream& operator<<(std::ostream& os, novalue_t const&);

// One write: the value, the layout, the nesting level and the member key.
class writehelper_t {
public:
    explicit writehelper_t(json_t const& v) : mValue(v), mReadable(false), mLevel(0) {}
    writehelper_t(json_t const& v, std::uint32_t level) : mValue(v), mReadable(true), mLevel(level) {}
    writehelper_t(json_t const& v, std::uint32_t level, escapedString const& key)
        : mValue(v), mReadable(true), mLevel(level), mKey(key) {}

    // 2 x level spaces in the readable layout.
    void indent(std::ostream& os) const;

    json_t const& mValue;
    bool mReadable;
    std::uint32_t mLevel;
    escapedString mKey;
};

std::ostream& operator<<(std::ostream& os, writehelper_t const& w);

// Number readers: one JSON number from the stream's current character.
std::istream& operator>>(std::istream& is, genericnumber_t& n);
std::wistream& operator>>(std::wistream& is, genericnumber_t& n);

}  // namespace detail

// Builds values in one expression: initObject("a", 1)("b", 2),
// initArray(x)(y), or fill(v)("k", 3) on a value of the caller's.
class fill {
public:
    fill(json_t& target, bool = true) : mTarget(&target) {}
    fill() : mHeld(std::make_shared<json_t>(Null)), mTarget(mHeld.get()) {}
    explicit fill(detail::emptyobject_t const& e) : mHeld(std::make_shared<json_t>(e)), mTarget(mHeld.get()) {}
    explicit fill(detail::emptyarray_t const& e) : mHeld(std::make_shared<json_t>(e)), mTarget(mHeld.get()) {}

    fill& operator()(json_t const& v) {
        mTarget->push_back(v);
        return *this;
    }
    fill& operator()(anystring_t const& key, json_t const& v) {
        // Copied first: the lookup may replace the body `v` lives in.
        json_t copy(v);
        (*mTarget)[key] = copy;
        return *this;
    }
    operator json_t const&() const noexcept { return *mTarget; }
    json_t const& value() const noexcept { return *mTarget; }

private:
    std::shared_ptr<json_t> mHeld;
    json_t* mTarget;
};

inline fill initObject(json_t const& v) { return fill(EmptyObject)(v); }
inline fill initObject(anystring_t const& key, json_t const& v) { return fill(EmptyObject)(key, v); }
inline fill initArray(json_t const& v) { return fill(EmptyArray)(v); }

}  // namespace json

inline json::detail::writehelper_t json_t::readable() const { return json::detail::writehelper_t(*this, 0u); }

}  // namespace velmora
