// The binary form of json_t: writer and reader.
//
// Both work on the stream buffer directly: the writer gathers bytes in a
// block of its own and hands them over in large pieces; the reader takes
// single bytes with sbumpc and blocks with sgetn, so it never reads past the
// value and bytes after it stay in the stream.
#include <velmora/json_binary.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <velmora/toss.h>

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

class writer_t {
public:
    explicit writer_t(std::streambuf* sb) noexcept : mSb(sb) {}

    void flush() {
        if (mN) {
            if (mSb->sputn(mBuf, std::streamsize(mN)) != std::streamsize(mN)) mBad = true;
            mN = 0;
        }
    }
    bool bad() const noexcept { return mBad; }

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
                writeText(marker::huge, marker::hugelong, v._text().string());
                break;
            case kind::string:
                writeText(marker::string, marker::stringlong, v._text().string());
                break;
            case kind::array: {
                json_t::array_t const& e = v._elements();
                std::uint64_t n = 0;
                for (json_t const& x : e) n += !x.isNoValue();
                writeMarkerAndSize(marker::array, marker::arraylong, n);
                for (json_t const& x : e)
                    if (!x.isNoValue()) value(x);
                break;
            }
            case kind::object: {
                json_t::object_map_t const& m = v._members();
                std::uint64_t n = 0;
                for (auto const& x : m) n += !x.second.isNoValue();
                writeMarkerAndSize(marker::object, marker::objectlong, n);
                for (auto const& x : m) {
                    if (x.second.isNoValue()) continue;
                    writeText(marker::string, marker::stringlong, x.first.string());
                    value(x.second);
                }
                break;
            }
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

    void writeMarker(marker::type_t tag) {
        if (mN == cSize) flush();
        mBuf[mN++] = tag;
    }

    void writeMarkerAndSize(marker::type_t shortTag, marker::type_t longTag, std::uint64_t size) {
        char* p = _room(5);
        if (size <= cMaxShortSize) {
            p[0] = shortTag;
            p[1] = char(size);
            mN += 2;
            return;
        }
        if (size > cMaxLongSize)
            toss(std::length_error("json binary form: size or count above 4294967295"));
        p[0] = longTag;
        _be(p + 1, std::uint32_t(size));
        mN += 5;
    }

    void writeInteger(std::int64_t v) {
        char* p = _room(9);
        if (v >= -128 && v <= 127) {
            p[0] = marker::int8;
            p[1] = char(v);
            mN += 2;
        } else if (v >= -32768 && v <= 32767) {
            p[0] = marker::int16;
            _be(p + 1, std::uint16_t(v));
            mN += 3;
        } else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            p[0] = marker::int32;
            _be(p + 1, std::uint32_t(v));
            mN += 5;
        } else {
            p[0] = marker::int64;
            _be(p + 1, std::uint64_t(v));
            mN += 9;
        }
    }

    void writeText(marker::type_t shortTag, marker::type_t longTag, std::string const& bytes) {
        writeMarkerAndSize(shortTag, longTag, bytes.size());
        _bytes(bytes.data(), bytes.size());
    }

private:
    static constexpr std::size_t cSize = 8192;

    // Room for k (small) bytes at the end of the block.
    char* _room(std::size_t k) {
        if (cSize - mN < k) flush();
        return mBuf + mN;
    }

    void _bytes(void const* p, std::uint64_t len) {
        if (len > cSize - mN) {
            flush();
            if (len >= cSize) {
                if (mSb->sputn(static_cast<char const*>(p), std::streamsize(len)) != std::streamsize(len)) mBad = true;
                return;
            }
        }
        std::memcpy(mBuf + mN, p, len);
        mN += len;
    }

    // writeBinaryInt: most significant byte first.
    template <class U>
    static void _be(char* p, U v) noexcept {
        for (std::size_t k = sizeof(U); k-- > 0;) {
            p[k] = char(v & 0xFF);
            if constexpr (sizeof(U) > 1) v = U(v >> 8);
        }
    }

    std::streambuf* mSb;
    std::size_t mN = 0;
    bool mBad = false;
    char mBuf[cSize];
};

class reader_t {
public:
    explicit reader_t(std::streambuf* sb) noexcept : mSb(sb) {}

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
                u8string digits;
                if (!readBinaryString(n, digits)) break;
                target._setHuge(digits);
                break;
            }
            case marker::string:
            case marker::stringlong: {
                std::uint64_t const n = c == marker::string ? readShortSize() : readSize();
                u8string text;
                if (!readBinaryString(n, text)) break;
                _set(target, json_t(std::move(text)));
                break;
            }
            case marker::array:
            case marker::arraylong: {
                bool const shortForm = c == marker::array;
                std::uint64_t const n = shortForm ? readShortSize() : readSize();
                if (!_enter()) break;
                json_t::array_t elements;
                readBinaryArray(n, shortForm, elements);
                --mDepth;
                json_t t(EmptyArray, elements);
                target.swap(t);
                break;
            }
            case marker::object:
            case marker::objectlong: {
                bool const shortForm = c == marker::object;
                std::uint64_t const n = shortForm ? readShortSize() : readSize();
                if (!_enter()) break;
                json_t::object_map_t members{key_less()};
                readBinaryObject(n, shortForm, members);
                --mDepth;
                json_t t(EmptyObject, members);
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

    void readBinaryObject(std::uint64_t n, bool shortForm, json_t::object_map_t& members) {
        bool const open = shortForm && n == cOpenEnded;
        for (std::uint64_t i = 0; good() && (open || i < n); ++i) {
            u8string key;
            int const k = _keyTag(open);
            if (k == 0) break;
            if (!readBinaryString(k == marker::string ? readShortSize() : readSize(), key)) break;
            // Members were written in key order, so the end is the usual place;
            // a repeated key keeps its first place and takes the last value.
            auto m = members.insert(members.end(), json_t::object_map_t::value_type(std::move(key), json_t(Null)));
            value(m->second);
        }
    }

private:
    static constexpr int eof() noexcept { return std::char_traits<char>::eof(); }

    void _ended() noexcept { mState |= std::ios_base::eofbit | std::ios_base::failbit; }

    static void _set(json_t& target, json_t&& v) noexcept { target.swap(v); }

    bool _enter() {
        if (mDepth >= cMaxDepth) {
            mState |= std::ios_base::failbit;
            return false;
        }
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
    std::ios_base::iostate mState = std::ios_base::goodbit;
    int mDepth = 0;
};

void _write(std::ostream& os, json_t const* v) {
    std::ostream::sentry s(os);
    if (!s || !v) return;
    writer_t w(os.rdbuf());
    try {
        w.value(*v);
    } catch (...) {
        w.flush();
        throw;
    }
    w.flush();
    if (w.bad()) os.setstate(std::ios_base::badbit);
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
    if (!is.good() || !is.rdbuf() || !r.mValue) {
        is.setstate(std::ios_base::failbit);
        return is;
    }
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
