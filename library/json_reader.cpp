// The JSON text reader. Lenient where the library's own writer and older
// files need it (letter case and blanks inside the literal words, novalue,
// raw data as &"base92", huge integers, any character after a backslash);
// an unterminated string, a lone surrogate escape and nesting beyond 512
// levels fail. Escaped surrogate pairs make one code point. Malformed text
// sets the stream's fail bit; messages go to standard error only on streams
// carrying the JSON debug flag.
//
// The reader works on the stream buffer's get area directly instead of
// extracting one character at a time through the stream: strings and numbers
// are scanned in place and whole runs copied.
#include <velmora/json.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <iostream>
#include <istream>
#include <iterator>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include <velmora/base92.h>
#include <velmora/toss.h>
#include <velmora/utf8.h>

#include "json_members.h"
#include "json_storage.h"

namespace velmora {
namespace json {
namespace detail {
namespace {

constexpr int cEof = -1;

// Nesting deeper than this fails instead of exhausting the call stack;
// service replies are outside input.
constexpr int cMaxDepth = 512;

// The get area is protected; member pointers formed inside a derived class
// reach it on any stream buffer.
struct getarea_access_t : std::streambuf {
    static constexpr char* (std::streambuf::*cGptr)() const = &getarea_access_t::gptr;
    static constexpr char* (std::streambuf::*cEgptr)() const = &getarea_access_t::egptr;
    static constexpr void (std::streambuf::*cGbump)(int) = &getarea_access_t::gbump;
};

// Characters from a narrow stream buffer. What has been taken is handed
// back to the buffer (gbump) before it refills and when the reader ends.
// A buffer that throws (a read error: a folder opened as a file) ends the
// input there; broken() tells the reader to fail the stream.
class input_t {
public:
    explicit input_t(std::streambuf* sb) : _sb(sb) { _load(); }
    ~input_t() { commit(); }
    input_t(input_t const&) = delete;
    input_t& operator=(input_t const&) = delete;

    // The next character without taking it; cEof at the end of input.
    int peek() {
        if (_cur < _end) return static_cast<unsigned char>(*_cur);
        return _refill();
    }
    // Takes the character that peek() returned.
    void advance() {
        if (_cur < _end) ++_cur;
        else _bump();  // a buffer without a get area
    }
    int get() {
        if (_cur < _end) return static_cast<unsigned char>(*_cur++);
        int const c = _refill();
        if (c != cEof) advance();
        return c;
    }

    // Steps back over the character just taken.
    void unget(char c) {
        if (_cur > _base) {
            --_cur;
        } else {
            commit();
            if (_broken) return;
            try {
                _sb->sputbackc(c);
            } catch (...) {
                _break();
                return;
            }
            _load();
        }
    }

    // The buffer threw; nothing more is read from it.
    bool broken() const { return _broken; }

    // The buffered characters from the current one on.
    char const* cur() const { return _cur; }
    char const* end() const { return _end; }
    void skip_to(char const* p) { _cur = p; }

    void commit() {
        std::ptrdiff_t n = _cur - _base;
        while (n > 0) {
            int const step = n > INT_MAX ? INT_MAX : int(n);
            (_sb->*getarea_access_t::cGbump)(step);
            n -= step;
        }
        _base = _cur;
    }

private:
    void _load() {
        _base = _cur = (_sb->*getarea_access_t::cGptr)();
        _end = (_sb->*getarea_access_t::cEgptr)();
        if (!_cur) _end = _cur;
    }
    int _refill() {
        commit();
        if (_broken) return cEof;
        int c;
        try {
            c = _sb->sgetc();
        } catch (...) {
            _break();
            return cEof;
        }
        _load();
        return c == std::char_traits<char>::eof() ? cEof : static_cast<unsigned char>(c);
    }
    void _bump() {
        if (_broken) return;
        try {
            _sb->sbumpc();
        } catch (...) {
            _break();
        }
    }
    // The get area is no longer trusted: nothing is handed back from it.
    void _break() {
        _broken = true;
        _base = _cur = _end = nullptr;
    }

    std::streambuf* _sb;
    char const* _base = nullptr;
    char const* _cur = nullptr;
    char const* _end = nullptr;
    bool _broken = false;
};

// The same protocol over a wide stream buffer, one character at a time; it
// only serves numbers held in text values.
class winput_t {
public:
    explicit winput_t(std::wstreambuf* sb) : _sb(sb) {}
    int peek() {
        if (_broken) return cEof;
        std::wstreambuf::int_type c;
        try {
            c = _sb->sgetc();
        } catch (...) {
            _broken = true;
            return cEof;
        }
        if (c == std::char_traits<wchar_t>::eof()) return cEof;
        // Anything outside ASCII ends a number; fold it onto one value.
        wchar_t const w = std::char_traits<wchar_t>::to_char_type(c);
        return (w < 0 || w > 0x7F) ? 0x80 : int(w);
    }
    void advance() {
        if (_broken) return;
        try {
            _sb->sbumpc();
        } catch (...) {
            _broken = true;
        }
    }
    bool broken() const { return _broken; }

private:
    std::wstreambuf* _sb;
    bool _broken = false;
};

void _report(bool debug, char const* msg) {
    if (debug) std::cerr << msg << std::endl;
}
void _report(bool debug, std::string const& msg) {
    if (debug) std::cerr << msg << std::endl;
}

inline bool _digit(int c) { return c >= '0' && c <= '9'; }

// A number read from text.
struct number_t {
    std::string text;
    bool real = false;
    bool has_int = false;
    long long integer = 0;
    double value = 0.0;
};

// Decimal position of the first significant digit of a real's text, relative
// to the decimal point: > 0 when the magnitude is at least 1. Only used to
// tell overflow from underflow, so the exponent saturates.
long long _magnitude(std::string const& t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    long long pos = 0;
    bool seen = false;
    for (; i < t.size() && _digit(t[i]); ++i) {
        if (t[i] != '0') seen = true;
        if (seen) ++pos;
    }
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && _digit(t[i]); ++i) {
            if (seen) continue;
            if (t[i] != '0') seen = true;
            else --pos;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
        long long e = 0;
        for (; i < t.size() && _digit(t[i]); ++i)
            if (e < 100000000) e = e * 10 + (t[i] - '0');
        pos += neg ? -e : e;
    }
    return pos;
}

// Reads one number at the input's current character, nothing skipped before
// or inside it. Returns false after a report; `state` gets the stream bits.
// The character that ends a good number stays in the input.
template <class In>
bool _scan_number(In& in, number_t& n, std::ios_base::iostate& state, bool debug) {
    n.text.clear();
    n.real = n.has_int = false;
    int c = in.peek();
    auto take = [&] {
        n.text.push_back(char(c));
        in.advance();
        c = in.peek();
    };
    if (c == '-' || c == '+') take();
    std::size_t const first_digit = n.text.size();
    std::size_t digits = 0;
    while (_digit(c)) {
        take();
        ++digits;
    }
    std::size_t const int_digits = digits;
    bool ok = true;
    if (c == '.') {
        n.real = true;
        take();
        while (_digit(c)) {
            take();
            ++digits;
        }
    }
    if (c == 'e' || c == 'E') {
        n.real = true;
        take();
        if (c == '-' || c == '+') take();
        if (!_digit(c)) ok = false;
        while (_digit(c)) take();
    }
    if (!ok || digits == 0) {
        // The character that stopped the number is taken, as a failed read takes it.
        if (c == cEof) state |= std::ios_base::eofbit;
        else in.advance();
        _report(debug, "error while reading generic number: no digits");
        state |= std::ios_base::failbit;
        return false;
    }
    // A number that ends the input leaves the stream at its end, not failed.
    if (c == cEof) state |= std::ios_base::eofbit;

    if (n.real) {
        char const* b = n.text.data();
        char const* e = b + n.text.size();
        if (*b == '+') ++b;
        auto r = std::from_chars(b, e, n.value);
        if (r.ec == std::errc::result_out_of_range && _magnitude(n.text) <= 0) {
            // Below the smallest subnormal: zero, as the C library reads it.
            n.value = n.text[0] == '-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != e) {
            _report(debug, "error while reading generic number: couldn't read real");
            state |= std::ios_base::failbit;
            return false;
        }
        return true;
    }
    // Integer: up to 18 digits cannot overflow; longer ones take the exact scan.
    bool const negative = n.text[0] == '-';
    if (int_digits <= 18) {
        long long v = 0;
        for (std::size_t i = first_digit; i < n.text.size(); ++i) v = v * 10 + (n.text[i] - '0');
        n.integer = negative ? -v : v;
        n.has_int = true;
    } else if (auto v = string_to_int<long long>(n.text.begin() + std::ptrdiff_t(first_digit), n.text.end(), negative)) {
        n.integer = *v;
        n.has_int = true;
    }
    return true;
}

// Appends code point cp (at most U+10FFFF, no surrogate) as UTF-8.
void _append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The length of the well-formed multi-byte sequence at p (lead byte 0x80 or
// above: no overlong form, no surrogate, nothing above U+10FFFF), or 0.
inline std::ptrdiff_t _utf8_sequence(unsigned char const* p, unsigned char const* e) {
    unsigned const b = *p;
    std::ptrdiff_t len;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b < 0xC2) return 0;
    else if (b < 0xE0) len = 2;
    else if (b < 0xF0) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        else if (b == 0xED) hi = 0x9F;
    } else if (b < 0xF5) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        else if (b == 0xF4) hi = 0x8F;
    } else return 0;
    if (e - p < len || p[1] < lo || p[1] > hi) return 0;
    for (std::ptrdiff_t i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return len;
}

// Counts the code points of well-formed UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF); false at the first fault.
bool _utf8_count(char const* first, char const* last, std::size_t& count) {
    auto const* p = reinterpret_cast<unsigned char const*>(first);
    auto const* const e = reinterpret_cast<unsigned char const*>(last);
    std::size_t n = 0;
    while (p < e) {
        if (e - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (!(w & 0x8080808080808080ull)) {
                p += 8;
                n += 8;
                continue;
            }
        }
        unsigned const b = *p;
        ++n;
        if (b < 0x80) {
            ++p;
            continue;
        }
        std::ptrdiff_t const len = _utf8_sequence(p, e);
        if (!len) return false;
        p += len;
    }
    count = n;
    return true;
}

// Whether any byte of w equals b.
inline std::uint64_t _has_byte(std::uint64_t w, unsigned char b) {
    std::uint64_t const x = w ^ (0x0101010101010101ull * b);
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// Scans string bytes from p up to the first double quote or backslash (or
// e), checking UTF-8 on the way: one pass both finds the end and validates.
// Returns where it stopped; `extra` grows by the bytes beyond the first of
// each multi-byte sequence (bytes minus code points). Stops early, at the lead
// byte, on a sequence that is ill-formed or cut off by e.
inline char const* _scan_text(char const* first, char const* last, std::size_t& extra) {
    auto const* p = reinterpret_cast<unsigned char const*>(first);
    auto const* const e = reinterpret_cast<unsigned char const*>(last);
#if defined(__SSE2__)
    // Sixteen bytes at a time to the next quote, backslash or byte above
    // 0x7F; a multi-byte sequence is checked where it starts.
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    while (e - p >= 16) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        __m128i const stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), v);
        unsigned const mask = unsigned(_mm_movemask_epi8(stop));
        if (!mask) {
            p += 16;
            continue;
        }
        p += __builtin_ctz(mask);
        if (*p < 0x80) return reinterpret_cast<char const*>(p);
        std::ptrdiff_t const len = _utf8_sequence(p, e);
        if (!len) return reinterpret_cast<char const*>(p);
        p += len;
        extra += std::size_t(len - 1);
    }
#endif
    while (p < e) {
        if (e - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (!((_has_byte(w, '"') | _has_byte(w, '\\')) | (w & 0x8080808080808080ull))) {
                p += 8;
                continue;
            }
        }
        unsigned const b = *p;
        if (b < 0x80) {
            if (b == '"' || b == '\\') break;
            ++p;
            continue;
        }
        std::ptrdiff_t const len = _utf8_sequence(p, e);
        if (!len) break;
        p += len;
        extra += std::size_t(len - 1);
    }
    return reinterpret_cast<char const*>(p);
}

// Stops the fast copy loop of the string reader.
struct stop_table_t {
    bool t[256];
    constexpr stop_table_t() : t() {
        t[static_cast<unsigned char>('"')] = true;
        t[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr stop_table_t cStops;

// A string as read: its bytes, where the reader left them (the input's
// buffer or the reader's own), good until the next read from the input.
struct read_text_t {
    char const* data = nullptr;
    std::size_t size = 0;
    std::size_t count = 0;  // code points
    std::string_view bytes() const noexcept { return {data, size}; }
};

// Reads the rest of a string after its opening double quote, up to and
// including the closing one, resolving escapes. Returns false when the input
// ends first. Throws std::logic_error for a malformed escape and the text
// type's conversion error for bytes that are not UTF-8 or a lone surrogate.
class string_reader_t {
public:
    explicit string_reader_t(input_t& in) : _in(in) {}

    bool read(u8string& result) {
        read_text_t t;
        if (!read(t)) return false;
        result = u8string(t.count, std::string(t.data, t.size));
        return true;
    }

    bool read(read_text_t& result) {
        if (_plain(result)) return true;
        return _escaped(result);
    }

    // Reads an object key as read() does, handing back its interned copy
    // instead of a text of its own.
    bool read_key(key_interner_t& keys, velmora::detail::shared_arena_t* arena, key_ref_t& out) {
        read_text_t k;
        if (!read(k)) return false;
        out = keys.intern(arena, k.data, k.size, k.count);
        return true;
    }

private:
    // The general case of read(): escapes, or text beyond the buffer.
    bool _escaped(read_text_t& result) {
        _bytes.clear();
        // Code points are counted while the bytes are checked. A byte the
        // check could not place (ill-formed, or a sequence split by the end of
        // the buffer or by an escape) leaves the whole text to the text type.
        bool unchecked = false;
        std::size_t extra = 0;  // bytes minus code points, of what was checked
        for (;;) {
            char const* const s = _in.cur();
            char const* const e = _in.end();
            char const* p = _scan_text(s, e, extra);
            if (p < e && !cStops.t[static_cast<unsigned char>(*p)]) {
                unchecked = true;
                while (p < e && !cStops.t[static_cast<unsigned char>(*p)]) ++p;
            }
            _bytes.append(s, std::size_t(p - s));
            _in.skip_to(p);
            int const q = _in.get();
            if (q == cEof) return false;
            if (q == '"') break;
            if (q != '\\') {
                // Only when the buffer ran out or has no get area.
                _bytes.push_back(char(q));
                unchecked |= q >= 0x80;
                continue;
            }
            int const c = _in.get();
            switch (c) {
            case cEof:
                toss(std::logic_error("unterminated escape sequence while parsing JSON string"));
            case 'b': _bytes.push_back('\b'); break;
            case 'f': _bytes.push_back('\f'); break;
            case 'n': _bytes.push_back('\n'); break;
            case 'r': _bytes.push_back('\r'); break;
            case 't': _bytes.push_back('\t'); break;
            case 'u': {
                unsigned cp = _hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A high surrogate counts only with a low one right after it.
                    if (_in.peek() != '\\') _lone_surrogate();
                    _in.advance();
                    if (_in.get() != 'u') _lone_surrogate();
                    unsigned const low = _hex4();
                    if (low < 0xDC00 || low > 0xDFFF) _lone_surrogate();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    _lone_surrogate();
                }
                _append_utf8(_bytes, cp);
                extra += cp < 0x80 ? 0 : cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
                break;
            }
            default:
                // Any other character stands for itself.
                _bytes.push_back(char(c));
                unchecked |= c >= 0x80;
                break;
            }
        }
        // Left in the scratch buffer, which keeps its capacity for the next
        // string; the caller copies the bytes out.
        std::size_t count = _bytes.size() - extra;
        // The text type names the fault of ill-formed bytes.
        if (unchecked && !_utf8_count(_bytes.data(), _bytes.data() + _bytes.size(), count))
            count = u8string::validate(_bytes, unicode::policy());
        result.data = _bytes.data();
        result.size = _bytes.size();
        result.count = count;
        return true;
    }

    // The usual string: no escape, closing quote in the buffer. Checked,
    // counted and its end found in one pass where it lies, and left there
    // for the caller's one copy; false (nothing taken) otherwise.
    bool _plain(read_text_t& result) {
        char const* const s = _in.cur();
        char const* const e = _in.end();
        std::size_t extra = 0;
        char const* const p = _scan_text(s, e, extra);
        if (p == e || *p != '"') return false;
        result.data = s;
        result.size = std::size_t(p - s);
        result.count = result.size - extra;
        _in.skip_to(p + 1);
        return true;
    }

    unsigned _hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            int const c = _in.get();
            if (c == cEof || c == '"')
                toss(std::logic_error("premature end of \\u code while parsing JSON string"));
            unsigned d;
            if (c >= '0' && c <= '9') d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
            else toss(std::logic_error("invalid character while parsing JSON string"));
            v = v * 16 + d;
        }
        return v;
    }
    [[noreturn]] void _lone_surrogate() {
        toss(utf8::disallowed_surrogate_pair_byte(_bytes.size()));
    }

    input_t& _in;
    std::string _bytes;
};

class reader_t {
public:
    reader_t(std::istream& is, input_t& in)
        : _in(in), _ct(std::use_facet<std::ctype<char>>(is.getloc())), _debug(hasDebugFlag(is)), _strings(in) {}
    ~reader_t() {
        if (_arena) _arena->finish();
    }
    reader_t(reader_t const&) = delete;
    reader_t& operator=(reader_t const&) = delete;

    std::ios_base::iostate state() const { return _state; }

    void value(json_t& target) {
        if (!_good()) return;
        char c = 0;
        _extract(c);
        switch (c) {
        case 0:
            if (!(_state & std::ios_base::eofbit)) _fail("error while reading JSON: found null character?!");
            return;
        case '"': {
            read_text_t s;
            try {
                if (!_strings.read(s)) {
                    _unterminated();
                    return;
                }
            } catch (std::exception const& e) {
                _fail(std::string("error while reading JSON: exception reading escaped string, ") + e.what());
                return;
            }
            // Straight from where the reader left the bytes into the
            // document's arena (the heap for a lone string).
            json_t::data_t d;
            d.s = new_text(_arena, s.bytes(), s.count);
            json_t v = json_t::_adopt(type::string, d);
            target.swap(v);
            return;
        }
        case '&':
            _raw(target);
            return;
        case '+':
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            _number(c, target);
            return;
        case '[':
            _array(target);
            return;
        case '{':
            _object(target);
            return;
        case 'n':
        case 'N':
            _null(target);
            return;
        case 't':
        case 'T': {
            char l[3] = {0, 0, 0};
            for (char& x : l) _extract(x);
            if (_is(l[0], 'r') && _is(l[1], 'u') && _is(l[2], 'e')) target = json::True;
            else _fail("error while reading JSON: incomplete True");
            return;
        }
        case 'f':
        case 'F': {
            char l[4] = {0, 0, 0, 0};
            for (char& x : l) _extract(x);
            if (_is(l[0], 'a') && _is(l[1], 'l') && _is(l[2], 's') && _is(l[3], 'e')) target = json::False;
            else _fail("error while reading JSON: incomplete False");
            return;
        }
        default:
            _fail(std::string("error while reading JSON: unrecognized leading character '") + c + "'");
            return;
        }
    }

private:
    bool _good() const { return _state == std::ios_base::goodbit; }

    void _fail(char const* msg) {
        _report(_debug, msg);
        _state |= std::ios_base::failbit;
    }
    void _fail(std::string const& msg) {
        _report(_debug, msg);
        _state |= std::ios_base::failbit;
    }
    void _unterminated() {
        _state |= std::ios_base::eofbit;
        _fail("error while reading JSON: unterminated string");
    }

    // One character with white space skipped before it, as `is >> c` does:
    // on a stream that is not good, or at the end of input, it fails and
    // leaves c as it was.
    bool _extract(char& c) {
        if (!_good()) {
            _state |= std::ios_base::failbit;
            return false;
        }
        for (;;) {
            char const* p = _in.cur();
            char const* const e = _in.end();
            while (p < e && _ct.is(std::ctype_base::space, *p)) ++p;
            _in.skip_to(p);
            if (p < e) {
                c = *p;
                _in.skip_to(p + 1);
                return true;
            }
            int const ch = _in.peek();
            if (ch == cEof) {
                _state |= std::ios_base::eofbit | std::ios_base::failbit;
                return false;
            }
            if (_in.cur() == _in.end()) {
                // A buffer without a get area: one character at a time.
                _in.advance();
                if (!_ct.is(std::ctype_base::space, char(ch))) {
                    c = char(ch);
                    return true;
                }
            }
        }
    }

    static bool _is(char c, char lower) { return c == lower || c == lower - ('a' - 'A'); }

    void _null(json_t& target) {
        char c1 = 0;
        _extract(c1);
        if (c1 == 'u' || c1 == 'U') {
            char l[2] = {0, 0};
            for (char& x : l) _extract(x);
            if (_is(l[0], 'l') && _is(l[1], 'l')) target = json::Null;
            else _fail("error while reading JSON: incomplete Null");
        } else if (c1 == 'o') {
            char l[5] = {0, 0, 0, 0, 0};
            for (char& x : l) _extract(x);
            if (_is(l[0], 'v') && _is(l[1], 'a') && _is(l[2], 'l') && _is(l[3], 'u') && _is(l[4], 'e'))
                target = json::NoValue;
            else _fail("error while reading JSON: incomplete NoValue");
        } else {
            _fail("error while reading JSON: incomplete Null/NoValue");
        }
    }

    void _raw(json_t& target) {
        char c = 0;
        _extract(c);
        if (c != '"') {
            _fail("error while reading JSON: escaped string not started properly");
            return;
        }
        try {
            u8string text;
            if (!_strings.read(text)) {
                _unterminated();
                return;
            }
            std::vector<char> const bytes = base92::decode(text.native());
            json_t v(json::Pointer(bytes.size()));
            if (!bytes.empty()) std::memcpy(v.asPointer<char>(), bytes.data(), bytes.size());
            // Its bytes are on the heap: the document goes back piece by piece.
            if (_arena) _arena->share();
            target.swap(v);
        } catch (std::exception const& e) {
            _fail(std::string("error while reading JSON: exception reading raw-data escaped string, ") + e.what());
        }
    }

    void _number(char first, json_t& target) {
        // The sign or first digit is already taken: step back onto it when
        // the buffer still holds it, else scan it in again by hand.
        _num.text.clear();
        std::ios_base::iostate st = std::ios_base::goodbit;
        bool ok;
        {
            prefixed_t in(_in, first);
            ok = _scan_number(in, _num, st, _debug);
        }
        _state |= st;
        if (!ok || (_state & (std::ios_base::failbit | std::ios_base::badbit))) return;
        if (_num.real) {
            genericnumber_t g;
            g.real = _num.value;
            target = json_t(g);
        } else if (_num.has_int) {
            target = json_t(_num.integer);
        } else {
            // Beyond 64 bits: the digits as text, without a plus sign.
            std::string_view t = _num.text;
            if (t[0] == '+') t.remove_prefix(1);
            target.clear();
            json_t::data_t d;
            d.s = new_text(_arena, t, t.size());
            json_t v = json_t::_adopt(type::huge, d);
            target.swap(v);
        }
    }

    // The input with one character pushed in front of it.
    class prefixed_t {
    public:
        prefixed_t(input_t& in, char first) : _in(in), _first(static_cast<unsigned char>(first)) {}
        int peek() { return _first >= 0 ? _first : _in.peek(); }
        void advance() {
            if (_first >= 0) _first = -1;
            else _in.advance();
        }

    private:
        input_t& _in;
        int _first;
    };

    void _array(json_t& target) {
        _need_arena();
        if (++_depth > cMaxDepth) {
            --_depth;
            _fail("error while reading JSON: nesting deeper than 512 levels");
            return;
        }
        // Elements gather in a buffer kept per level and move into a vector
        // of the exact size at the end: no growth steps per array.
        if (_scratch.size() < std::size_t(_depth)) _scratch.resize(std::size_t(_depth));
        std::vector<json_t>& gathered = _scratch[std::size_t(_depth - 1)];
        gathered.clear();
        char c = 0;
        _extract(c);
        if (c != ']') {
            _unget(c);
            while (_good()) {
                gathered.emplace_back(json::Null);
                value(gathered.back());
                _extract(c);
                if (c == ']') break;
                if (c == ',') continue;
                _fail(std::string("error while reading JSON: no comma between object items, got '") + c + "' instead");
            }
        }
        --_depth;
        if (_good()) {
            json_t::data_t d;
            d.a = build_array(gathered, _arena);
            json_t v = json_t::_adopt(type::array, d);
            gathered.clear();
            target.swap(v);
        } else {
            gathered.clear();
            _fail("error while reading JSON: stream not good while reading array");
        }
    }

    void _object(json_t& target) {
        _need_arena();
        if (++_depth > cMaxDepth) {
            --_depth;
            _fail("error while reading JSON: nesting deeper than 512 levels");
            return;
        }
        // Members gather per level in text order and become the flat run in one go.
        if (_member_scratch.size() < std::size_t(_depth)) _member_scratch.resize(std::size_t(_depth));
        flat_run_t& gathered = _member_scratch[std::size_t(_depth - 1)];
        gathered.clear();
        char c = 0;
        _extract(c);
        if (c != '}') {
            _unget(c);
            while (_good()) {
                _extract(c);
                if (c != '"') {
                    _fail("error while reading JSON: object label doesn't start with double-quote");
                    break;
                }
                key_ref_t key;
                try {
                    if (!_strings.read_key(_keys, _arena, key)) _unterminated();
                } catch (std::exception const& e) {
                    _fail(std::string("error while reading JSON: exception reading object label string: ") + e.what());
                }
                _extract(c);
                if (c != ':') {
                    _fail("error while reading JSON: no colon between object label and item");
                    break;
                }
                gathered.push_back(flat_member_t{key.bytes, key.size, key.points, json_t(json::Null)});
                value(gathered.back().value);
                _extract(c);
                if (c == '}') break;
                if (c == ',') continue;
                _fail(std::string("error while reading JSON: no comma between object items, got '") + c + "' instead");
            }
        }
        --_depth;
        if (_good()) {
            json_t::data_t d;
            d.o = build_flat(gathered, _arena, &_shapes);
            json_t v = json_t::_adopt(type::object, d);
            gathered.clear();
            target.swap(v);
        } else {
            gathered.clear();
            _fail("error while reading JSON: stream not good while reading object");
        }
    }

    // Puts back the character just extracted (it is the one before the
    // current position in the buffer). At the end of input nothing was taken.
    void _unget(char c) {
        if (_good()) _in.unget(c);
    }

    // Room for the document's pieces, made with its first container.
    void _need_arena() {
        if (!_arena) _arena = velmora::detail::shared_arena_t::make();
    }

    input_t& _in;
    velmora::detail::shared_arena_t* _arena = nullptr;
    std::ctype<char> const& _ct;
    bool const _debug;
    std::ios_base::iostate _state = std::ios_base::goodbit;
    int _depth = 0;
    string_reader_t _strings;
    number_t _num;
    // Deques: growing one leaves the outer levels' buffers where they are.
    std::deque<std::vector<json_t>> _scratch;
    std::deque<flat_run_t> _member_scratch;
    key_interner_t _keys;
    shape_cache_t _shapes;
};

// Saves the stream's format flags and gives them back on every way out.
template <class Stream>
class flags_guard_t {
public:
    explicit flags_guard_t(Stream& s) : _s(s), _flags(s.flags()) {}
    ~flags_guard_t() { _s.flags(_flags); }
    flags_guard_t(flags_guard_t const&) = delete;
    flags_guard_t& operator=(flags_guard_t const&) = delete;

private:
    Stream& _s;
    std::ios_base::fmtflags _flags;
};

}  // namespace

std::istream& operator>>(std::istream& is, genericnumber_t& n) {
    if (!is.good()) return is;
    std::istream::sentry guard(is, true);
    if (!guard) return is;
    flags_guard_t<std::istream> flags(is);
    is.unsetf(std::ios_base::skipws);
    std::ios_base::iostate st = std::ios_base::goodbit;
    number_t num;
    bool ok;
    {
        input_t in(is.rdbuf());
        ok = _scan_number(in, num, st, hasDebugFlag(is));
        if (in.broken()) {
            ok = false;
            st |= std::ios_base::badbit | std::ios_base::failbit;
        }
    }
    if (ok) {
        n.text = u8string(num.text.size(), std::string(num.text));
        if (num.real) n.real = num.value;
        else if (num.has_int) n.integer = num.integer;
    }
    if (st) is.setstate(st);
    return is;
}

std::wistream& operator>>(std::wistream& is, genericnumber_t& n) {
    if (!is.good()) return is;
    std::wistream::sentry guard(is, true);
    if (!guard) return is;
    flags_guard_t<std::wistream> flags(is);
    is.unsetf(std::ios_base::skipws);
    std::ios_base::iostate st = std::ios_base::goodbit;
    number_t num;
    winput_t in(is.rdbuf());
    bool const ok = _scan_number(in, num, st, hasDebugFlag(is));
    if (in.broken()) st |= std::ios_base::badbit | std::ios_base::failbit;
    else if (ok) {
        n.text = u8string(num.text.size(), std::string(num.text));
        if (num.real) n.real = num.value;
        else if (num.has_int) n.integer = num.integer;
    }
    if (st) is.setstate(st);
    return is;
}

}  // namespace detail

std::istream& operator>>(std::istream& is, escapedString& s) {
    std::istream::sentry guard(is, true);
    if (!guard) return is;
    detail::flags_guard_t<std::istream> flags(is);
    bool done;
    bool broken;
    u8string text;
    {
        detail::input_t in(is.rdbuf());
        detail::string_reader_t reader(in);
        done = reader.read(text);
        broken = in.broken();
    }
    if (broken) {
        is.setstate(std::ios_base::badbit | std::ios_base::failbit);
        return is;
    }
    if (!done) {
        is.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        return is;
    }
    static_cast<u8string&>(s) = std::move(text);
    return is;
}

}  // namespace json

std::istream& operator>>(std::istream& is, json_t& v) {
    if (!is.good()) return is;
    std::istream::sentry guard(is, true);
    if (!guard) return is;
    json::detail::flags_guard_t<std::istream> flags(is);
    is.setf(std::ios_base::skipws);
    std::ios_base::iostate st;
    {
        json::detail::input_t in(is.rdbuf());
        json::detail::reader_t reader(is, in);
        reader.value(v);
        st = reader.state();
        // What came before a read error is no whole value.
        if (in.broken()) st |= std::ios_base::badbit | std::ios_base::failbit;
    }
    if (st) is.setstate(st);
    return is;
}

}  // namespace velmora
