// The binary form of json_t: writer and reader.
//
// The writer gathers the whole value and hands it to the stream at once; the
// reader works on the stream buffer directly, single bytes with sbumpc and
// blocks with sgetn, so it never reads past the value and bytes after it stay
// in the stream.
#include <velmora/json_binary.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <velmora/toss.h>

#include "json_members.h"
#include "json_walk.h"
#include "json_storage.h"

namespace velmora {
namespace json {
namespace detail {

namespace {

namespace kind = type;

// The same limit as the text reader: deeper nesting fails the read instead
// of exhausting the call stack on a damaged blob.
constexpr int cMaxDepth = 512;

constexpr std::uint64_t cMaxLongSize = 0xFFFFFFFFu;
constexpr std::uint64_t cMaxShortSize = 254;
constexpr unsigned cOpenEnded = 255;
// Blocks up to this size are read at once whatever their declared size.
constexpr std::uint64_t cSmallBlock = 256;

// Reals are stored least significant byte first, as x86-64 holds them.
inline void _realBytes(double x, char* out) noexcept {
    std::memcpy(out, &x, 8);
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + 8);
}

template <class F>
inline F _realFrom(char* in) noexcept {
    if constexpr (std::endian::native == std::endian::big) std::reverse(in, in + sizeof(F));
    F x;
    std::memcpy(&x, in, sizeof(F));
    return x;
}

// The whole value is gathered first and handed to the stream in one piece:
// counts of arrays and objects are then patched in after their entries, so
// entries are visited once, and a value that cannot be stored writes nothing.
class writer_t {
public:
    writer_t() noexcept = default;
    writer_t(writer_t const&) = delete;
    writer_t& operator=(writer_t const&) = delete;
    ~writer_t() {
        if (mBuf != mLocal) delete[] mBuf;
    }

    char const* data() const noexcept { return mBuf; }
    std::size_t size() const noexcept { return mN; }

    void value(json_t const& v) {
        switch (v.type()) {
            case kind::novalue:
                writeMarker(marker::novalue);
                break;
            case kind::null:
                writeMarker(marker::null);
                break;
            case kind::boolean:
                writeMarker(v._int() ? marker::yes : marker::no);
                break;
            case kind::integer:
                writeInteger(v._int());
                break;
            case kind::real: {
                double const x = v._real();
                if (!std::isfinite(x)) {
                    writeMarker(marker::null);
                    break;
                }
                char* p = _room(9);
                p[0] = marker::real64;
                _realBytes(x, p + 1);
                mN += 9;
                break;
            }
            case kind::huge:
                writeText(marker::huge, marker::hugelong, v._text().native());
                break;
            case kind::string:
                writeText(marker::string, marker::stringlong, v._text().native());
                break;
            case kind::array:
                _array(v._array().items());
                break;
            case kind::object:
                _object(v._object());
                break;
            case kind::raw: {
                raw_t const& r = v._rawbody();
                if (r.size == 0) {
                    // A bare pointer: only whether it is set can be stored.
                    writeMarker(r.data ? marker::yes : marker::no);
                    break;
                }
                writeMarkerAndSize(marker::raw, marker::rawlong, r.size);
                _bytes(r.data, r.size);
                break;
            }
        }
    }

    void writeMarker(marker::type_t tag) { *_room(1) = tag, ++mN; }

    void writeMarkerAndSize(marker::type_t shortTag, marker::type_t longTag, std::uint64_t size) {
        _checkSize(size);
        mN = std::size_t(_sizeField(_room(5), shortTag, longTag, size) - mBuf);
    }

    void writeInteger(std::int64_t v) {
        char* p = _room(9);
        if (v >= -128 && v <= 127) {
            p[0] = marker::int8;
            p[1] = char(v);
            mN += 2;
        } else if (v >= -32768 && v <= 32767) {
            p[0] = marker::int16;
            writeBinaryInt(p + 1, std::uint16_t(v));
            mN += 3;
        } else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            p[0] = marker::int32;
            writeBinaryInt(p + 1, std::uint32_t(v));
            mN += 5;
        } else {
            p[0] = marker::int64;
            writeBinaryInt(p + 1, std::uint64_t(v));
            mN += 9;
        }
    }

    // The tag, the size and the bytes, with one check for room.
    void writeText(marker::type_t shortTag, marker::type_t longTag, std::string_view bytes) {
        std::size_t const n = bytes.size();
        _checkSize(n);
        char* const p = _sizeField(_room(5 + n), shortTag, longTag, n);
        copy_bytes(p, bytes.data(), n);
        mN = std::size_t(p + n - mBuf);
    }

    // Most significant byte first.
    template <class U>
    static void writeBinaryInt(char* p, U v) noexcept {
        for (std::size_t k = sizeof(U); k-- > 0;) {
            p[k] = char(v & 0xFF);
            if constexpr (sizeof(U) > 1) v = U(v >> 8);
        }
    }

private:
    static void _checkSize(std::uint64_t size) {
        if (size > cMaxLongSize) toss(std::length_error("json binary form: size or count above 4294967295"));
    }

    // The tag and size at p; returns where the payload goes.
    static char* _sizeField(char* p, marker::type_t shortTag, marker::type_t longTag, std::uint64_t size) noexcept {
        if (size <= cMaxShortSize) {
            p[0] = shortTag;
            p[1] = char(size);
            return p + 2;
        }
        p[0] = longTag;
        writeBinaryInt(p + 1, std::uint32_t(size));
        return p + 5;
    }

    // NoValue entries are left out, so the count is known only afterwards.
    // With at most 254 entries the count fits the one-byte form whatever it
    // is: that byte is patched. Larger containers are counted first.
    template <class C, class Get>
    void _entries(marker::type_t shortTag, marker::type_t longTag, C const& c, Get get) {
        if (c.size() <= cMaxShortSize) {
            writeMarkerAndSize(shortTag, longTag, 0);
            std::size_t const at = mN - 1;
            unsigned n = 0;
            _each(c, [&](auto const& e) { n += _entry(e, get); });
            mBuf[at] = char(n);
            return;
        }
        std::uint64_t n = 0;
        _each(c, [&](auto const& e) { n += !get(e).isNoValue(); });
        writeMarkerAndSize(shortTag, longTag, n);
        _each(c, [&](auto const& e) { _entry(e, get); });
    }

    template <class F>
    static void _each(std::span<json_t const> a, F&& f) {
        each_element(a, f);
    }
    template <class F>
    static void _each(ObjectWithCount const& o, F&& f) {
        if (o.flat()) return each_member(o, f);
        _each_node(o.mValue, f);
    }

    // Cache lines of a map's nodes asked for at once, and the most members
    // gathered for a walk in key order.
    static constexpr std::size_t cNodeLines = 32;
    static constexpr std::size_t cGathered = 32;

    static void _nodes(json_t const& v) noexcept {
        if (v.type() != kind::object) return;
        ObjectWithCount const& o = v._object();
        if (!o.flat()) o.mValue._tree()._hint_nodes(cNodeLines);
    }

    // A map built member by member holds its nodes in a few blocks, in the
    // order they came rather than in key order, and a walk through its tree
    // waits on one node after another. All the nodes are asked for at once
    // and gathered in key order first; the members are then written while
    // the next ones' payloads and the nodes of objects among them arrive.
    template <class F>
    static void _each_node(object_map_t const& m, F&& f) {
        using member_t = object_map_t::value_type;
        std::size_t const n = std::size_t(m.size());
        if (n > cGathered) return each_member(m, f);
        auto const& t = m._tree();
        t._hint_nodes(cNodeLines);
        member_t const* list[cGathered];
        std::size_t k = 0;
        t._for_each([&](member_t const& e) { list[k++] = &e; });
        for (std::size_t i = 0; i < n; ++i) prefetch_payload(list[i]->second);
        for (std::size_t i = 0; i < n; ++i) prefetch_contents(list[i]->second);
        for (std::size_t i = 0; i < n; ++i) _nodes(list[i]->second);
        for (std::size_t i = 0; i < n; ++i) f(*list[i]);
    }

    template <class E, class Get>
    bool _entry(E const& e, Get get) {
        json_t const& v = get(e);
        if (v.isNoValue()) return false;
        if constexpr (!std::is_same_v<E, json_t>) writeText(marker::string, marker::stringlong, e.first.string());
        value(v);
        return true;
    }

    void _array(std::span<json_t const> a) {
        _entries(marker::array, marker::arraylong, a, [](json_t const& e) -> json_t const& { return e; });
    }
    void _object(ObjectWithCount const& m) {
        _entries(marker::object, marker::objectlong, m, [](auto const& e) -> json_t const& { return e.second; });
    }

    // Room for k more bytes.
    char* _room(std::size_t k) {
        if (mCap - mN < k) _grow(k);
        return mBuf + mN;
    }

    void _grow(std::size_t k) {
        std::size_t cap = mCap * 2;
        while (cap - mN < k) cap *= 2;
        char* b = new char[cap];
        std::memcpy(b, mBuf, mN);
        if (mBuf != mLocal) delete[] mBuf;
        mBuf = b;
        mCap = cap;
    }

    void _bytes(void const* p, std::uint64_t len) {
        std::memcpy(_room(std::size_t(len)), p, std::size_t(len));
        mN += std::size_t(len);
    }

    char mLocal[4096];
    char* mBuf = mLocal;
    std::size_t mCap = sizeof(mLocal);
    std::size_t mN = 0;
};

class reader_t {
public:
    explicit reader_t(std::streambuf* sb) noexcept : mSb(sb) {}
    ~reader_t() {
        if (mArena) mArena->finish();
    }
    reader_t(reader_t const&) = delete;
    reader_t& operator=(reader_t const&) = delete;

    std::ios_base::iostate state() const noexcept { return mState; }
    bool good() const noexcept { return mState == std::ios_base::goodbit; }

    // Reads one value into `target`; on failure the target keeps what it held.
    void value(json_t& target) {
        if (!good()) return;
        int c;
        do {
            c = mSb->sbumpc();
            if (c == eof()) return _ended();
        } while (c == marker::novalue);

        switch (c) {
            case marker::null:
                target = Null;
                break;
            case marker::yes:
                target = True;
                break;
            case marker::no:
                target = False;
                break;
            case marker::end:
                target = NoValue;
                break;
            // Integers are stored even when cut short (missing bytes read as 0);
            // the stream reports the failure.
            case marker::int8:
                _set(target, json_t(readBinaryInt<signed char>()));
                break;
            case marker::int16:
                _set(target, json_t(readBinaryInt<short>()));
                break;
            case marker::int32:
                _set(target, json_t(readBinaryInt<int>()));
                break;
            case marker::int64:
                _set(target, json_t(readBinaryInt<long long>()));
                break;
            case marker::real64: {
                char b[8];
                if (!_block(b, 8)) break;
                _set(target, json_t(_realFrom<double>(b)));
                break;
            }
            case marker::real32: {
                char b[4];
                if (!_block(b, 4)) break;
                _set(target, json_t(double(_realFrom<float>(b))));
                break;
            }
            case marker::huge:
            case marker::hugelong: {
                std::uint64_t const n = c == marker::huge ? readShortSize() : readSize();
                readText(n, type::huge, target);
                break;
            }
            case marker::string:
            case marker::stringlong: {
                std::uint64_t const n = c == marker::string ? readShortSize() : readSize();
                readText(n, type::string, target);
                break;
            }
            case marker::array:
            case marker::arraylong: {
                bool const shortForm = c == marker::array;
                std::uint64_t const n = shortForm ? readShortSize() : readSize();
                if (!_enter()) break;
                // Elements gather per level and become the body in one go.
                if (mElements.size() < std::size_t(mDepth)) mElements.resize(std::size_t(mDepth));
                std::vector<json_t>& gathered = mElements[std::size_t(mDepth - 1)];
                gathered.clear();
                readBinaryArray(n, shortForm, gathered);
                --mDepth;
                json_t::data_t d;
                d.a = build_array(gathered, mArena);
                json_t t = json_t::_adopt(type::array, d);
                gathered.clear();
                target.swap(t);
                break;
            }
            case marker::object:
            case marker::objectlong: {
                bool const shortForm = c == marker::object;
                std::uint64_t const n = shortForm ? readShortSize() : readSize();
                if (!_enter()) break;
                // Members gather per level and become the map in one go.
                if (mMembers.size() < std::size_t(mDepth)) mMembers.resize(std::size_t(mDepth));
                flat_run_t& run = mMembers[std::size_t(mDepth - 1)];
                run.clear();
                readBinaryObject(n, shortForm, run);
                --mDepth;
                json_t::data_t d;
                d.o = build_flat(run, mArena, &mShapes);
                json_t t = json_t::_adopt(type::object, d);
                run.clear();
                target.swap(t);
                break;
            }
            case marker::raw:
            case marker::rawlong: {
                std::uint64_t const n = c == marker::raw ? readShortSize() : readSize();
                if (!good()) break;
                _raw(target, n);
                break;
            }
            default:
                mState |= std::ios_base::failbit;
                break;
        }
    }

    // Most significant byte first; a missing byte counts as 0.
    template <class T>
    T readBinaryInt() {
        using U = std::make_unsigned_t<T>;
        U v = 0;
        for (std::size_t k = 0; k < sizeof(T); ++k) {
            int c = mSb->sbumpc();
            if (c == eof()) {
                _ended();
                c = 0;
            }
            v = U((unsigned long long)(v) << 8 | unsigned(c & 0xFF));
        }
        return T(v);
    }

    std::uint64_t readShortSize() { return readBinaryInt<unsigned char>(); }
    std::uint64_t readSize() { return readBinaryInt<unsigned int>(); }

    // The text of a string, key or huge integer; false (nothing made) when
    // the input ends first. Ill-formed UTF-8 throws the conversion error.
    bool readBinaryString(std::uint64_t n, u8string& out) {
        if (!good()) return false;
        std::string bytes;
        if (!_bytes(bytes, n)) return false;
        out = u8string(std::move(bytes));
        return true;
    }

    // A string's or huge integer's n bytes, read into the text that becomes
    // the target's payload (from the blob's arena, the heap for a lone text);
    // the target keeps what it held when the input ends first or the text
    // is no huge integer. Ill-formed UTF-8 throws the conversion error.
    void readText(std::uint64_t n, type::type_t kind, json_t& target) {
        if (!good()) return;
        // Beyond what is buffered, the bytes are gathered as they arrive
        // (room for a claimed size is not taken before the bytes are there).
        bool const buffered = n <= cSmallBlock || std::streamsize(n) <= mSb->in_avail();
        std::string gathered;
        if (!buffered && !_bytes(gathered, n)) return;
        json_t::data_t d;
        d.s = start_text(mArena, std::size_t(n), 0);
        json_t t = json_t::_adopt(kind, d);
        if (!buffered) std::memcpy(d.s->_bytes(), gathered.data(), std::size_t(n));
        else if (!_block(d.s->_bytes(), std::size_t(n))) return;
        if (!_text(d.s, kind)) return;
        target.swap(t);
    }

    void readBinaryArray(std::uint64_t n, bool shortForm, json_t::array_t& elements) {
        if (shortForm && n == cOpenEnded) {
            while (good()) {
                elements.emplace_back(Null);
                value(elements.back());
                if (elements.back().isNoValue()) {
                    elements.pop_back();
                    break;
                }
            }
            return;
        }
        // Every element takes at least one byte: reserve no more than is buffered.
        std::streamsize const avail = mSb->in_avail();
        if (avail > 0) elements.reserve(std::size_t(std::min<std::uint64_t>(n, std::uint64_t(avail))));
        for (std::uint64_t i = 0; i < n && good(); ++i) {
            elements.emplace_back(Null);
            value(elements.back());
        }
    }

    void readBinaryObject(std::uint64_t n, bool shortForm, flat_run_t& members) {
        bool const open = shortForm && n == cOpenEnded;
        for (std::uint64_t i = 0; good() && (open || i < n); ++i) {
            int const k = _keyTag(open);
            if (k == 0) break;
            // Read and checked in place: only the interned copy is kept.
            std::string& b = mKeyBytes;
            b.clear();
            std::uint64_t const size = k == marker::string ? readShortSize() : readSize();
            if (!good() || !_bytes(b, size)) break;
            std::size_t const points = u8string::validate(b, unicode::policy());
            // A repeated key keeps its first place and takes the last value.
            key_ref_t const ref = mKeys.intern(mArena, b.data(), b.size(), points);
            members.push_back(flat_member_t{ref.bytes, ref.size, ref.points, json_t(Null)});
            value(members.back().value);
        }
    }

private:
    static constexpr int eof() noexcept { return std::char_traits<char>::eof(); }

    void _ended() noexcept { mState |= std::ios_base::eofbit | std::ios_base::failbit; }

    // Counts the code points of a text read into t and writes them into
    // it: false (failed) for a huge integer that is not one.
    bool _text(text_t* t, type::type_t kind) {
        std::string_view const b = t->native();
        std::size_t const count = count_text(b.data(), b.size());
        // Only a sign and digits are a huge integer: anything else is a
        // damaged blob, whose text form would not even be JSON.
        if (kind == type::huge && !_hugeText(b)) {
            mState |= std::ios_base::failbit;
            return false;
        }
        text_t::_start(t, b.size(), count);
        return true;
    }

    // An optional "-" and one or more decimal digits.
    static bool _hugeText(std::string_view t) noexcept {
        std::size_t const from = !t.empty() && t[0] == '-';
        if (t.size() == from) return false;
        return std::all_of(t.begin() + std::ptrdiff_t(from), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    static void _set(json_t& target, json_t&& v) noexcept { target.swap(v); }

    // Also makes the room for the blob's pieces with its first container.
    bool _enter() {
        if (mDepth >= cMaxDepth) {
            mState |= std::ios_base::failbit;
            return false;
        }
        if (!mArena) mArena = velmora::detail::shared_arena_t::make();
        ++mDepth;
        return true;
    }

    // The tag of a member key ("s" or "S"), skipping "N" bytes; 0 when the
    // object ends ("E" in an open-ended object) or the key is no string.
    int _keyTag(bool open) {
        int c;
        do {
            c = mSb->sbumpc();
            if (c == eof()) {
                _ended();
                return 0;
            }
        } while (c == marker::novalue);
        if (c == marker::string || c == marker::stringlong) return c;
        if (!(c == marker::end && open)) mState |= std::ios_base::failbit;
        return 0;
    }

    bool _block(char* p, std::size_t n) {
        if (std::size_t(mSb->sgetn(p, std::streamsize(n))) == n) return true;
        _ended();
        return false;
    }

    // n bytes into `out`. A size beyond what the stream has buffered is read
    // in pieces that grow with what has arrived, so a damaged size costs no
    // more memory than the input really holds.
    bool _bytes(std::string& out, std::uint64_t n) {
        if (n <= cSmallBlock || std::streamsize(n) <= mSb->in_avail()) {
            out.resize(std::size_t(n));
            return _block(out.data(), std::size_t(n));
        }
        std::uint64_t got = 0;
        while (got < n) {
            std::uint64_t const piece = std::min<std::uint64_t>(n - got, std::max<std::uint64_t>(got, cSmallBlock));
            out.resize(std::size_t(got + piece));
            if (!_block(out.data() + got, std::size_t(piece))) {
                out.clear();
                return false;
            }
            got += piece;
        }
        return true;
    }

    void _raw(json_t& target, std::uint64_t n) {
        // Its bytes are on the heap: the document goes back piece by piece.
        if (mArena) mArena->share();
        if (n <= cSmallBlock || std::streamsize(n) <= mSb->in_avail()) {
            json_t t{Pointer(n)};
            if (n && !_block(t.asPointer<char>(), std::size_t(n))) return;
            target.swap(t);
            return;
        }
        std::string bytes;
        if (!_bytes(bytes, n)) return;
        json_t t{Pointer(n)};
        std::memcpy(t.asPointer<char>(), bytes.data(), bytes.size());
        target.swap(t);
    }

    std::streambuf* mSb;
    velmora::detail::shared_arena_t* mArena = nullptr;
    std::ios_base::iostate mState = std::ios_base::goodbit;
    int mDepth = 0;
    // Deques: growing one leaves the outer levels' buffers where they are.
    std::deque<flat_run_t> mMembers;
    std::deque<std::vector<json_t>> mElements;
    key_interner_t mKeys;
    std::string mKeyBytes;
    shape_cache_t mShapes;
};

void _write(std::ostream& os, json_t const* v) {
    if (!v) return;
    prefetch_region(*v);
    writer_t w;
    w.value(*v);
    os.write(w.data(), std::streamsize(w.size()));
}

}  // namespace

std::ostream& operator<<(std::ostream& os, binarywritehelper_t const& w) {
    _write(os, w.mValue);
    return os;
}

std::ostream& operator<<(std::ostream& os, binaryreadwritehelper_t const& w) {
    _write(os, w.mValue);
    return os;
}

std::istream& operator>>(std::istream& is, binaryreadwritehelper_t r) {
    if (!is.rdbuf() || !r.mValue) {
        is.setstate(std::ios_base::failbit);
        return is;
    }
    // A stream that is not good (already at its end, say) is not read and
    // keeps its state as it is; the target keeps its value.
    if (!is.good()) return is;
    reader_t rd(is.rdbuf());
    try {
        rd.value(*r.mValue);
    } catch (...) {
        // Ill-formed text in the blob: the read has failed, and says so twice.
        std::ios_base::iostate const st = rd.state() | std::ios_base::failbit;
        if ((is.exceptions() & st) == 0) is.setstate(st);
        throw;
    }
    if (rd.state() != std::ios_base::goodbit) is.setstate(rd.state());
    return is;
}

}  // namespace detail
}  // namespace json
}  // namespace velmora
