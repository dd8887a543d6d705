// The JSON text writer: compact and readable layouts, plus the library's
// extensions (the word novalue, raw data as &"base92", huge integers as their
// digits). Output is gathered in a local buffer and handed to the stream's
// buffer in blocks; the readable layout still ends every line with a flush.
#include <velmora/json.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <locale>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <velmora/base92.h>
#include <velmora/codepage.h>

#include "json_walk.h"

namespace velmora {

namespace json {

// Built at compile time, so every thread sees it complete; init() has
// nothing left to do.
char escapedString::sEscapedChars[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, 0,   0,   0, 0,  //
    0, 0, '"', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,            //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,            //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\\', 0, 0, 0,         //
};

void escapedString::init() {}

escapedString::escapedString() { init(); }

escapedString::escapedString(u8string const& s) : u8string(s) { init(); }

namespace {

// For each byte: 0 when it goes out unchanged, else the letter after the
// backslash; 'u' for the control characters without a letter of their own.
struct escape_table_t {
    char t[256];
    constexpr escape_table_t() : t() {
        for (int c = 0; c < 0x20; ++c) t[c] = 'u';
        t[0x08] = 'b';
        t[0x09] = 't';
        t[0x0A] = 'n';
        t[0x0C] = 'f';
        t[0x0D] = 'r';
        t[static_cast<unsigned char>('"')] = '"';
        t[static_cast<unsigned char>('\\')] = '\\';
    }
};
constexpr escape_table_t cEscapes;

constexpr char cHex[] = "0123456789abcdef";

// The put area of a stream buffer, read and moved on from outside it.
struct put_area_t : std::streambuf {
    static char* base(std::streambuf* sb) noexcept { return (sb->*&put_area_t::pbase)(); }
    static char* next(std::streambuf* sb) noexcept { return (sb->*&put_area_t::pptr)(); }
    static char* end(std::streambuf* sb) noexcept { return (sb->*&put_area_t::epptr)(); }
    static char* read_start(std::streambuf* sb) noexcept { return (sb->*&put_area_t::eback)(); }
    static char* read_next(std::streambuf* sb) noexcept { return (sb->*&put_area_t::gptr)(); }
    static char* read_end(std::streambuf* sb) noexcept { return (sb->*&put_area_t::egptr)(); }
    static void advance(std::streambuf* sb, int n) { (sb->*&put_area_t::pbump)(n); }
    static void read_advance(std::streambuf* sb, int n) { (sb->*&put_area_t::gbump)(n); }
};

// The shortest text that reads back to the same double, into tmp (room for
// 40); always with a fraction or an exponent, so it reads back as a real and
// not as an integer. The caller handles infinities and NaN.
std::size_t format_real(double x, char* tmp) noexcept {
    auto r = std::to_chars(tmp, tmp + 38, x);
    std::size_t n = std::size_t(r.ptr - tmp);
    if (!std::memchr(tmp, '.', n) && !std::memchr(tmp, 'e', n)) {
        tmp[n++] = '.';
        tmp[n++] = '0';
    }
    return n;
}

// The bytes a text takes between its quotes once escaped.
std::size_t escaped_size(std::string_view s) noexcept {
    std::size_t n = s.size();
    char const* p = s.data();
    char const* const e = p + s.size();
    auto const add = [&n](char const* q, char const* end) {
        for (; q != end; ++q)
            if (char const c = cEscapes.t[static_cast<unsigned char>(*q)]) n += c == 'u' ? 5 : 1;
    };
    // Eight bytes at a time past those with nothing to escape; a word that
    // may hold one is looked at byte by byte.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; e - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        auto const equal = [w](unsigned char b) {
            std::uint64_t const x = w ^ (ones * b);
            return (x - ones) & ~x & highs;
        };
        if (((w - ones * 0x20) & ~w & highs) | equal('"') | equal('\\')) add(p, p + 8);
    }
    add(p, e);
    return n;
}

// The length of the compact text of v as the writer makes it (UTF-8
// output, plain integers; raw data counted at its longest). It only sizes
// the room output is given.
std::size_t compact_size(json_t const& v);

// Collects output and hands it to the stream buffer in blocks. Writes
// nothing once the stream has gone bad. What is still collected goes out
// only through flush(): a destructor must not meet a stream buffer that
// throws.
//
// A std::stringbuf (what a std::ostringstream writes to) is written in
// place: while its put area has room, output goes straight there and is
// counted in at the next flush, as its own sputn would copy it in. When the
// area runs short, output goes through the local buffer once more, and the
// sputn of that block makes the string grow. Only room past everything the
// string holds is used so, so a write cut short leaves the string as the
// local buffer would.
class sink_t {
    // How far ahead of the scan a long text is fetched.
    static constexpr std::ptrdiff_t cAhead = 1024;

public:
    explicit sink_t(std::ostream& os) : _os(os), _sb(os.rdbuf()) {
        // Text goes out as UTF-8 bytes unless another code page is selected;
        // then unescaped runs take the text output, which converts them.
        codepage::system cp;
        _utf8 = cp.valid() && cp.is_utf8();
        // Integers go out through to_chars only when the stream would print
        // them the same way: decimal, no plus sign, no digit grouping.
        std::ios_base::fmtflags const f = _os.flags();
        std::ios_base::fmtflags const base = f & std::ios_base::basefield;
        _plain_ints = (base == std::ios_base::dec || base == std::ios_base::fmtflags(0)) &&
                      !(f & std::ios_base::showpos) &&
                      std::use_facet<std::numpunct<char>>(_os.getloc()).grouping().empty();
        _in_place = _sb && typeid(*_sb) == typeid(std::stringbuf);
        if (_in_place && put_area_t::base(_sb))
            _origin = std::size_t(put_area_t::next(_sb) - put_area_t::base(_sb));
    }

    // The whole compact output is `root` (plus `extra` bytes): once it has
    // proved large, the string written in place is given room for all of it
    // in one step. Grown by doubling, a large string is copied into each
    // larger block, every page of which is touched for the first time, and
    // ends in a block too large for the C library to keep for the next one.
    void size_for(json_t const& root, std::size_t extra) {
        if (_in_place && _utf8 && _plain_ints) {
            _root = &root;
            _extra = extra;
        }
    }
    sink_t(sink_t const&) = delete;
    sink_t& operator=(sink_t const&) = delete;

    void put(char c) {
        if (_cur == _lim) _refill(1);
        *_cur++ = c;
    }
    void put(char const* p, std::size_t n) {
        if (n > std::size_t(_lim - _cur)) {
            if (n > sizeof(_buf)) {
                flush();
                _raw(p, n);
                return;
            }
            _refill(n);
        }
        detail::copy_bytes(_cur, p, n);
        _cur += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(char const* s) { put(s, std::strlen(s)); }

    // The stream's end of line with flush.
    void endline() {
        put('\n');
        flush();
        if (_ok && _sb->pubsync() == -1) _fail();
    }

    void integer(std::int64_t v) {
        if (_plain_ints) {
            char tmp[24];
            auto r = std::to_chars(tmp, tmp + sizeof(tmp), v);
            put(tmp, std::size_t(r.ptr - tmp));
        } else {
            flush();
            if (_ok) _os << static_cast<long long>(v);
        }
    }

    // The shortest text that reads back to the same double. Infinities and
    // NaN have no JSON form: null.
    void real(double x) {
        if (!std::isfinite(x)) {
            put("null", 4);
            return;
        }
        char tmp[40];
        put(tmp, format_real(x, tmp));
    }

    // Text between the quotes of a string or key. As UTF-8, the bytes are
    // copied while they are scanned, sixteen at a time, and the copy then
    // resumes after the first byte that needs an escape.
    void escaped(std::string_view s) {
        char const* p = s.data();
        char const* const e = p + s.size();
        if (!_utf8) return _escaped_runs(p, e);
        // A long text is cold in memory: its lines are asked for well before
        // the scan reaches them, not one after the other.
        char const* ahead = p + 64;
        if (e - p > cAhead) {
            for (; ahead < p + cAhead; ahead += 64) velmora::detail::prefetch_line(ahead);
        } else {
            ahead = e;
        }
        while (p != e) {
            if (ahead < e) {
                __builtin_prefetch(ahead);
                ahead += 64;
            }
            if (_lim - _cur < 16 + 6) _refill(16 + 6);
            char* const d = _cur;
            std::size_t const left = std::size_t(e - p);
            std::size_t step;  // bytes looked at
            std::size_t k;     // of those, the ones before the first escape
            if (left >= 16) {
                step = 16;
                k = _copy16(d, p);
            } else {
                step = left;
                detail::copy_bytes(d, p, left);
                k = _scan_short(p, left);
            }
            _cur += k;
            p += k;
            if (k < step) _escape(static_cast<unsigned char>(*p++));
        }
    }

    // Hands over what is collected; the next output takes a fresh window,
    // so the stream may be written to directly in between.
    void flush() {
        std::size_t const n = std::size_t(_cur - _start);
        if (n) {
            if (_start == _buf) _raw(_buf, n);
            else put_area_t::advance(_sb, int(n));
        }
        _start = _cur = _lim = _buf;
    }

private:
    // Escapes between runs that go out through the text output (another code
    // page than UTF-8).
    void _escaped_runs(char const* p, char const* const e) {
        char const* run = p;
        while ((p = _find_escape(p, e)) != e) {
            _text(run, p);
            _escape(static_cast<unsigned char>(*p));
            run = ++p;
        }
        _text(run, e);
    }

    void _escape(unsigned char c) {
        char const esc = cEscapes.t[c];
        if (esc == 'u') {
            char u[6] = {'\\', 'u', '0', '0', cHex[c >> 4], cHex[c & 15]};
            put(u, 6);
        } else {
            char b[2] = {'\\', esc};
            put(b, 2);
        }
    }

    // Copies the sixteen bytes at p to d; returns how many of them come
    // before the first that needs an escape (16 when none does).
    static std::size_t _copy16(char* d, char const* p) noexcept {
#if defined(__SSE2__)
        __m128i const x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x);
        unsigned const m = unsigned(_mm_movemask_epi8(_escape_hits(x)));
        return m ? std::size_t(std::countr_zero(m)) : 16;
#else
        std::size_t const k = _copy8(d, p);
        return k < 8 ? k : 8 + _copy8(d + 8, p + 8);
#endif
    }

    // The same for eight bytes.
    static std::size_t _copy8(char* d, char const* p) noexcept {
        std::memcpy(d, p, 8);
        std::uint64_t const m = _escape_mask(p);
        return m ? std::size_t(std::countr_zero(m)) / 8 : 8;
    }

#if defined(__SSE2__)
    // 0xFF in each byte that needs an escape (a control character, a quote
    // or a backslash).
    static __m128i _escape_hits(__m128i x) noexcept {
        __m128i const quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                            _mm_cmpeq_epi8(_mm_max_epu8(x, control), control));
    }
#endif

    // The first byte in [p, e) that needs an escape, or e.
    static char const* _find_escape(char const* p, char const* const e) noexcept {
#if defined(__SSE2__)
        for (; e - p >= 16; p += 16) {
            __m128i const x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
            if (int const m = _mm_movemask_epi8(_escape_hits(x))) return p + std::countr_zero(unsigned(m));
        }
#endif
        for (; e - p >= 8; p += 8) {
            if (std::uint64_t const m = _escape_mask(p)) return p + std::countr_zero(m) / 8;
        }
        while (p != e && !cEscapes.t[static_cast<unsigned char>(*p)]) ++p;
        return p;
    }

    // Of the n (below 16) bytes at p, how many come before the first that
    // needs an escape (n when none does). Reads only those bytes: two
    // overlapping windows, the second looked at only when the first is clean.
    static std::size_t _scan_short(char const* p, std::size_t n) noexcept {
        if (n >= 8) {
            if (std::uint64_t const m = _escape_mask(p)) return std::size_t(std::countr_zero(m)) / 8;
            std::uint64_t const m = _escape_mask(p + n - 8);
            return m ? n - 8 + std::size_t(std::countr_zero(m)) / 8 : n;
        }
        if (n >= 4) {
            std::uint32_t lo, hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            if constexpr (std::endian::native == std::endian::big) {
                lo = __builtin_bswap32(lo);
                hi = __builtin_bswap32(hi);
            }
            std::uint64_t const m = _escape_mask_word(std::uint64_t(hi) << 32 | lo);
            if (!m) return n;
            std::size_t const b = std::size_t(std::countr_zero(m)) / 8;
            return b < 4 ? b : n - 8 + b;
        }
        std::size_t k = 0;
        while (k < n && !cEscapes.t[static_cast<unsigned char>(p[k])]) ++k;
        return k;
    }

    // The high bit of each of the eight bytes at p that needs an escape; a
    // byte above a marked one may be marked as well, never one below.
    static std::uint64_t _escape_mask(char const* p) noexcept {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        return _escape_mask_word(w);
    }

    // The same for eight bytes held in a word, the first in its low byte.
    static std::uint64_t _escape_mask_word(std::uint64_t w) noexcept {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        auto const equal = [w](unsigned char b) {
            std::uint64_t const x = w ^ (ones * b);
            return (x - ones) & ~x & highs;
        };
        std::uint64_t const below_space = (w - ones * 0x20) & ~w & highs;
        return below_space | equal('"') | equal('\\');
    }

    // Room for k (at most the local buffer's size) more bytes: the stream
    // buffer's put area when it is written in place and has room enough,
    // else the local buffer.
    void _refill(std::size_t k) {
        flush();
        if (_in_place && _ok) {
            if (_take_in_place(k)) return;
            if (_root && _written() >= cSizeAfter) {
                std::size_t const total = compact_size(*_root) + _extra;
                _root = nullptr;
                std::size_t const done = _written();
                if (total > done && _grow_in_place(total - done + k) && _take_in_place(k)) return;
            }
        }
        _lim = _buf + sizeof(_buf);
    }

    // The put area as the window for at least k bytes, when it has the room.
    bool _take_in_place(std::size_t k) {
        char* const p = put_area_t::next(_sb);
        std::size_t const room = p ? std::size_t(put_area_t::end(_sb) - p) : 0;
        bool const past_text = !std::greater<char const*>()(put_area_t::read_end(_sb), p);
        if (room < k || room < cInPlaceRoom || !past_text) return false;
        _start = _cur = p;
        _lim = p + (room < cInPlaceMost ? room : cInPlaceMost);
        return true;
    }

    // Bytes this sink has put into the string (nothing moves the put
    // position back while it writes).
    std::size_t _written() const {
        char* const b = put_area_t::base(_sb);
        std::size_t const at = b ? std::size_t(put_area_t::next(_sb) - b) : 0;
        return at > _origin ? at - _origin : 0;
    }

    // Room for `more` bytes past the string's text: the string taken out,
    // reserved and put back, with the put and read positions where they
    // were. Only while the put position is past the whole text.
    bool _grow_in_place(std::size_t more) {
        auto& sb = static_cast<std::stringbuf&>(*_sb);
        char* const base = put_area_t::base(_sb);
        char* const p = put_area_t::next(_sb);
        if (!base || std::greater<char const*>()(put_area_t::read_end(_sb), p)) return false;
        std::size_t const at = std::size_t(p - base);
        if (at + more > cInPlaceMost) return false;
        // A read area (a stream open for input too) starts at the same text.
        std::size_t const read = put_area_t::read_start(_sb) == base
                                     ? std::size_t(put_area_t::read_next(_sb) - base)
                                     : 0;
        std::string text = std::move(sb).str();
        // The text is everything before the put position, so it ends there.
        std::size_t const size = text.size();
        text.reserve(size + more);
        sb.str(std::move(text));
        char* const nb = put_area_t::base(_sb);
        put_area_t::advance(_sb, int(size - std::size_t(put_area_t::next(_sb) - nb)));
        if (read && read <= size && put_area_t::read_start(_sb) == nb) put_area_t::read_advance(_sb, int(read));
        return size == at;
    }

    void _raw(char const* p, std::size_t n) {
        if (!_ok) return;
        if (_sb->sputn(p, std::streamsize(n)) != std::streamsize(n)) _fail();
    }
    void _fail() {
        _ok = false;
        _os.setstate(std::ios_base::badbit);
    }
    void _text(char const* first, char const* last) {
        if (first == last) return;
        if (_utf8) {
            put(first, std::size_t(last - first));
        } else {
            // The run is whole code points of validated text.
            flush();
            if (_ok) _os << u8string(std::string(first, last));
        }
    }

    std::ostream& _os;
    std::streambuf* _sb;
    bool _ok = true;
    bool _utf8 = true;
    bool _plain_ints = true;
    bool _in_place = false;
    // What size_for names, until the string is sized for it.
    json_t const* _root = nullptr;
    std::size_t _extra = 0;
    // The put position when this sink began.
    std::size_t _origin = 0;
    // Output below this goes on growing the string the stream's way.
    static constexpr std::size_t cSizeAfter = 64 * 1024;
    // Smaller room is not worth the switch; counts move on as int.
    static constexpr std::size_t cInPlaceRoom = 256;
    static constexpr std::size_t cInPlaceMost = std::size_t(1) << 30;
    // The current window: collected output in [_start, _cur), room up to _lim.
    char* _start = _buf;
    char* _cur = _buf;
    char* _lim = _buf;
    char _buf[16384];
};

namespace kind = detail::type;

class writer_t {
public:
    writer_t(sink_t& out, bool readable) : _out(out), _readable(readable) {}

    // The whole value to write: its storage is asked for before the walk.
    void root(json_t const& v) {
        _root = &v;
        detail::prefetch_region(v);
    }

    void value(json_t const& v, std::uint32_t level) {
        switch (v.type()) {
        case kind::null:
            _out.put("null", 4);
            break;
        case kind::boolean:
            if (v._int()) _out.put("true", 4);
            else _out.put("false", 5);
            break;
        case kind::integer:
            _out.integer(v._int());
            break;
        case kind::huge:
            _out.put(v._text().native());
            break;
        case kind::real:
            _out.real(v._real());
            break;
        case kind::string:
            _out.put('"');
            _out.escaped(v._text().native());
            _out.put('"');
            break;
        case kind::raw: {
            detail::raw_t const& r = v._rawbody();
            if (r.size == 0) {
                if (r.data) _out.put("true", 4);
                else _out.put("false", 5);
            } else {
                _out.put("&\"", 2);
                _out.put(base92::encode(r.data, std::size_t(r.size)));
                _out.put('"');
            }
            break;
        }
        case kind::novalue:
            _out.put("novalue", 7);
            break;
        case kind::array:
            _readable ? _readable_array(v, level) : _compact_array(v);
            break;
        case kind::object:
            _readable ? _readable_object(v, level) : _compact_object(v);
            break;
        }
    }

    void indent(std::uint32_t level) {
        if (!_readable) return;
        for (std::uint32_t i = 0; i < level; ++i) _out.put("  ", 2);
    }

    void key(std::string_view k) {
        _out.put('"');
        _out.escaped(k);
        _out.put("\":", 2);
        if (_readable) _out.put(' ');
    }

private:
    void _compact_array(json_t const& v) {
        _out.put('[');
        bool first = true;
        // The entries of an array written as the whole value (a document's
        // items) are large: the next one's storage is asked for while one is
        // written.
        std::span<json_t const> const a = v._array().items();
        json_t const* const end = a.data() + a.size();
        bool const outer = &v == _root;
        detail::each_element(a, [&](json_t const& e) {
            if (outer && &e + 1 != end)
                detail::prefetch_region(*(&e + 1), e.isArray() || e.isObject() ? e._payload() : nullptr);
            if (e.isNoValue()) return;
            if (!first) _out.put(',');
            first = false;
            value(e, 0);
        });
        _out.put(']');
    }
    void _compact_object(json_t const& v) {
        _out.put('{');
        bool first = true;
        detail::each_member(v._object(), [&](auto const& m) {
            if (m.second.isNoValue()) return;
            if (!first) _out.put(',');
            first = false;
            key(m.first.native());
            value(m.second, 0);
        });
        _out.put('}');
    }
    void _readable_array(json_t const& v, std::uint32_t level) {
        _out.put('[');
        _out.endline();
        bool first = true;
        detail::each_element(v._array().items(), [&](json_t const& e) {
            if (e.isNoValue()) return;
            if (!first) {
                _out.put(',');
                _out.endline();
            }
            first = false;
            indent(level + 1);
            value(e, level + 1);
        });
        if (!first) _out.endline();
        indent(level);
        _out.put(']');
    }
    void _readable_object(json_t const& v, std::uint32_t level) {
        _out.put('{');
        _out.endline();
        bool first = true;
        detail::each_member(v._object(), [&](auto const& m) {
            if (m.second.isNoValue()) return;
            if (!first) {
                _out.put(',');
                _out.endline();
            }
            first = false;
            indent(level + 1);
            key(m.first.native());
            value(m.second, level + 1);
        });
        if (!first) _out.endline();
        indent(level);
        _out.put('}');
    }

    sink_t& _out;
    bool _readable;
    json_t const* _root = nullptr;
};

std::size_t compact_size(json_t const& v) {
    switch (v.type()) {
    case kind::null:
    case kind::boolean:
        return v.type() == kind::boolean && !v._int() ? 5 : 4;
    case kind::integer: {
        char tmp[24];
        return std::size_t(std::to_chars(tmp, tmp + sizeof(tmp), v._int()).ptr - tmp);
    }
    case kind::huge:
        return v._text().native().size();
    case kind::real: {
        if (!std::isfinite(v._real())) return 4;
        char tmp[40];
        return format_real(v._real(), tmp);
    }
    case kind::string:
        return 2 + escaped_size(v._text().native());
    case kind::raw: {
        detail::raw_t const& r = v._rawbody();
        // Thirteen bits in two characters, rounded up.
        return r.size == 0 ? 5 : 3 + 2 * ((std::size_t(r.size) * 8 + 12) / 13) + 1;
    }
    case kind::novalue:
        return 7;
    case kind::array: {
        std::size_t n = 2, count = 0;
        detail::each_element(v._array().items(), [&](json_t const& e) {
            if (e.isNoValue()) return;
            n += compact_size(e);
            ++count;
        });
        return n + (count ? count - 1 : 0);
    }
    case kind::object: {
        std::size_t n = 2, count = 0;
        detail::each_member(v._object(), [&](auto const& m) {
            if (m.second.isNoValue()) return;
            n += 3 + escaped_size(m.first.native()) + compact_size(m.second);
            ++count;
        });
        return n + (count ? count - 1 : 0);
    }
    }
    return 0;
}

// Runs one write on a stream that passed its sentry. An exception on the
// way (a stream buffer that throws, exhausted memory) marks the stream bad
// and goes on to the caller only when the stream asks for exceptions on
// badbit, as the standard inserters do.
template <class Write>
void guarded(std::ostream& os, Write write) {
    try {
        sink_t out(os);
        write(out);
        out.flush();
    } catch (...) {
        bool const rethrow = (os.exceptions() & std::ios_base::badbit) != 0;
        try {
            os.setstate(std::ios_base::badbit);
        } catch (std::ios_base::failure const&) {
            // The caller gets the exception that made the stream bad.
        }
        if (rethrow) throw;
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, escapedString const& s) {
    std::ostream::sentry guard(os);
    if (guard) guarded(os, [&](sink_t& out) { out.escaped(s.native()); });
    return os;
}

std::ostream& operator<<(std::ostream& os, Bool const& b) { return os << (b.mValue ? Bool::cTrueStr : Bool::cFalseStr); }

namespace detail {

std::ostream& operator<<(std::ostream& os, null_t const&) { return os << null_t::cStr; }

std::ostream& operator<<(std::ostream& os, novalue_t const&) { return os << novalue_t::cStr; }

void writehelper_t::indent(std::ostream& os) const {
    if (!mReadable || mLevel == 0) return;
    std::ostream::sentry guard(os);
    if (!guard) return;
    guarded(os, [&](sink_t& out) {
        for (std::uint32_t i = 0; i < mLevel; ++i) out.put("  ", 2);
    });
}

std::ostream& operator<<(std::ostream& os, writehelper_t const& w) {
    std::ostream::sentry guard(os);
    if (!guard) return os;
    guarded(os, [&](sink_t& out) {
        writer_t writer(out, w.mReadable);
        if (!w.mReadable) out.size_for(w.mValue, w.mKey.native().size() * 6 + 4);
        if (w.mReadable) writer.indent(w.mLevel);
        if (!w.mKey.empty()) writer.key(w.mKey.native());
        writer.root(w.mValue);
        writer.value(w.mValue, w.mLevel);
    });
    return os;
}

}  // namespace detail
}  // namespace json

std::ostream& operator<<(std::ostream& os, json_t const& v) { return os << json::detail::writehelper_t(v); }

}  // namespace velmora
