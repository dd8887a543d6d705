#include "velmora/punycode.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "velmora/toss.h"
#include "velmora/u16string.h"

namespace velmora::punycode {

namespace {

constexpr std::int32_t cBase = 36;
constexpr std::int32_t cTmin = 1;
constexpr std::int32_t cTmax = 26;
constexpr std::int32_t cSkew = 38;
constexpr std::int32_t cDamp = 700;
constexpr std::int32_t cInitialBias = 72;
constexpr std::int32_t cInitialN = 0x80;
constexpr char cDelimiter = '-';
// The largest value of a signed 32-bit wide character.
constexpr std::int32_t cMaxint = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void _fail(const char* message)
{
    velmora::toss(std::runtime_error(message));
}

std::int32_t adapt(std::int32_t delta, std::int32_t numpoints, bool firsttime)
{
    delta = firsttime ? delta / cDamp : delta / 2;
    delta += delta / numpoints;
    std::int32_t k = 0;
    while (delta > ((cBase - cTmin) * cTmax) / 2) {
        delta /= cBase - cTmin;
        k += cBase;
    }
    return k + (cBase - cTmin + 1) * delta / (delta + cSkew);
}

std::int32_t _threshold(std::int32_t k, std::int32_t bias)
{
    if (k <= bias + cTmin)
        return cTmin;
    if (k >= bias + cTmax)
        return cTmax;
    return k - bias;
}

char encodeDigit(std::int32_t d)
{
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::int32_t decodeDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0' + 26;
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    return -1;
}

// The decoder adds a delta to its insertion index (oldi) and multiplies its
// digit weights within maxint: a delta the encoder can hold may still pass
// those limits there. Refuse it here, with the same arithmetic, so that
// whatever encode writes, decode reads.
void _checkDecodable(std::int32_t oldi, std::int32_t delta, std::int32_t bias)
{
    std::int32_t i = oldi, q = delta, w = 1;
    for (std::int32_t k = cBase;; k += cBase) {
        const std::int32_t t = _threshold(k, bias);
        const std::int32_t digit = q < t ? q : t + (q - t) % (cBase - t);
        if (digit > (cMaxint - i) / w)
            _fail("punycode overflow F");
        i += digit * w;
        if (digit < t)
            return;
        if (w > cMaxint / (cBase - t))
            _fail("punycode overflow F");
        w *= cBase - t;
        q = (q - t) / (cBase - t);
    }
}

}  // namespace

bool needed(const velmora::u8string& text)
{
    for (unsigned char c : text.native())
        if (c >= 0x80)
            return true;
    return false;
}

std::string encode(const velmora::u8string& text)
{
    const std::wstring points = velmora::u32string(text).native();
    // Host names reach this from outside: every counter is checked instead of
    // letting a long text overflow it.
    if (points.size() >= static_cast<std::size_t>(cMaxint))
        _fail("punycode overflow D");
    const auto count = static_cast<std::int32_t>(points.size());

    std::string out;
    for (wchar_t c : points)
        if (c < cInitialN)
            out.push_back(static_cast<char>(c));
    const auto b = static_cast<std::int32_t>(out.size());
    std::int32_t h = b;
    if (b > 0)
        out.push_back(cDelimiter);

    std::int32_t n = cInitialN, delta = 0, bias = cInitialBias;
    // Where the decoder's insertion index stands before it reads the next
    // delta: one past the code point inserted last.
    std::int32_t nextPosition = 0;
    while (h < count) {
        // Code points of this pass already in the decoder's output, that is
        // the ones below n and the ones equal to n written so far.
        std::int32_t seen = 0;
        std::int32_t m = cMaxint;
        for (wchar_t c : points)
            if (c >= n && c < m)
                m = c;
        if (m - n > (cMaxint - delta) / (h + 1))
            _fail("punycode overflow D");
        delta += (m - n) * (h + 1);
        n = m;
        for (wchar_t c : points) {
            if (c < n) {
                if (delta == cMaxint)
                    _fail("punycode overflow E");
                ++delta;
            }
            if (c == n) {
                _checkDecodable(nextPosition, delta, bias);
                std::int32_t q = delta;
                for (std::int32_t k = cBase;; k += cBase) {
                    const std::int32_t t = _threshold(k, bias);
                    if (q < t)
                        break;
                    out.push_back(encodeDigit(t + (q - t) % (cBase - t)));
                    q = (q - t) / (cBase - t);
                }
                out.push_back(encodeDigit(q));
                bias = adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
                nextPosition = seen + 1;
            }
            if (c <= n)
                ++seen;
        }
        if (delta == cMaxint)
            _fail("punycode overflow E");
        ++delta;
        ++n;
    }
    return out;
}

velmora::u8string decode(const std::string& text)
{
    const std::size_t last = text.rfind(cDelimiter);
    const std::size_t b = last == std::string::npos ? 0 : last;

    std::wstring out;
    for (std::size_t j = 0; j < b; ++j) {
        const auto c = static_cast<unsigned char>(text[j]);
        if (c >= 0x80)
            _fail("bad punycode input A");
        out.push_back(static_cast<wchar_t>(c));
    }

    // A "-" only at position 0 is read as a digit, and rejected.
    std::size_t in = b > 0 ? b + 1 : 0;
    std::int32_t n = cInitialN, i = 0, bias = cInitialBias;
    while (in < text.size()) {
        const std::int32_t oldi = i;
        std::int32_t w = 1;
        for (std::int32_t k = cBase;; k += cBase) {
            if (in >= text.size())
                _fail("bad punycode input B");
            const std::int32_t digit = decodeDigit(static_cast<unsigned char>(text[in++]));
            if (digit < 0)
                _fail("bad punycode input B");
            if (digit > (cMaxint - i) / w)
                _fail("punycode overflow A");
            i += digit * w;
            const std::int32_t t = _threshold(k, bias);
            if (digit < t)
                break;
            if (w > cMaxint / (cBase - t))
                _fail("punycode overflow B");
            w *= cBase - t;
        }
        const auto points = static_cast<std::int32_t>(out.size()) + 1;
        bias = adapt(i - oldi, points, oldi == 0);
        if (i / points > cMaxint - n)
            _fail("punycode overflow C");
        n += i / points;
        i %= points;
        out.insert(out.begin() + i, static_cast<wchar_t>(n));
        ++i;
    }
    return velmora::u8string(velmora::u32string(out));
}

}  // namespace velmora::punycode
