/*
 * Turns bytes into text over 92 symbols and back, 13 bits to a symbol pair, with long runs of
 * equal bits packed into one pair. Pair values up to 8191 are literal groups; those from 8192
 * stand for 13 bits equal to the last bit written, plus up to 271 more. encode_t puts a 1 bit and
 * zero padding after the data, and decode_t strips them. Both sides track _runbit and must change
 * it at the same points, or later runs decode with the wrong bits.
 */
#include "velmora/base92.h"

#include <array>
#include <cstdint>

namespace velmora::base92 {

const char symbols[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&'()*+,-./:;<=>?@[]^_`{|}~";

namespace detail {

constexpr int cBitsPerSymbolPair = 13;
constexpr std::uint32_t cGroupMask = (1u << cBitsPerSymbolPair) - 1;  // 8191
constexpr int cRunBase = 8192;
constexpr int cLongestRun = 271;  // 8192 + 271 is the largest pair value, "~~"
constexpr int cBase = 92;
constexpr unsigned char cNoSymbol = 127;

// Shifting a 32-bit value by 32 is undefined, hence the separate case.
constexpr std::uint32_t _mask(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
}

// Built at compile time, so no decoder can see it half-made.
constexpr std::array<unsigned char, 256> _make_reverse()
{
    std::array<unsigned char, 256> table{};
    for (auto& v : table)
        v = cNoSymbol;
    // Must match symbols character by character, or decoding assigns other values than encoding
    // used.
    constexpr char alphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&'()*+,-./:;<=>?@[]^_`{|}~";
    for (int i = 0; i < cBase; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    return table;
}

constexpr std::array<unsigned char, 256> sReverseSymbols = _make_reverse();

class encode_t {
public:
    encode_t(const unsigned char* first, const unsigned char* last, std::string& out)
        : _pos(first), _end(last), _out(out)
    {
    }

    void encodeAll()
    {
        if (_pos == _end)
            return;  // empty data is the empty text
        // Stop as soon as only padding is held: a last group made of padding
        // alone would be written as a run whose closing bit the decoder takes
        // for the end marker.
        while (!_eod || _bits > _padding) {
            const std::uint32_t group = pull();
            int pair;
            // A group of 13 bits all equal to _runbit opens a run. _runbit starts as 0, so ten
            // zero bytes are one run: 80 zero bits closed by the end marker give c = 67 and the
            // pair value 8259.
            if (group == (_runbit ? cGroupMask : 0u)) {
                const int c = countRun();
                pair = cRunBase + c;
                // The decoder ends a run below the limit with the opposite bit, which is then the
                // last bit written. At 271 no closing bit is taken, and the same bit may go on in
                // the next group.
                if (c != cLongestRun)
                    _runbit ^= 1u;
            } else {
                pair = static_cast<int>(group);
                _runbit = group & 1u;
            }
            _out.push_back(symbols[pair / cBase]);
            _out.push_back(symbols[pair % cBase]);
        }
        // Trailing "0" symbols only stand for zero bits, which the decoder
        // drops as padding anyway.
        const auto keep = _out.find_last_not_of('0');
        // This may take just the second symbol of a pair; decode_t pairs a lone last symbol with
        // "0" again.
        _out.erase(keep == std::string::npos ? 0 : keep + 1);
    }

private:
    void fetchMoreBits()
    {
        while (_bits < cBitsPerSymbolPair) {
            if (_pos != _end) {
                _acc = (_acc << 8) | *_pos++;
                _bits += 8;
                if (_pos == _end) {
                    // Shows the decoder where the data ends: a single zero byte becomes
                    // 0000000010000, value 16, text "0g".
                    _acc = (_acc << 1) | 1u;  // end marker
                    _bits += 1;
                    _eod = true;
                }
            } else {
                const int fill = cBitsPerSymbolPair - _bits;
                _acc <<= fill;
                _bits += fill;
                _padding += fill;
                _eod = true;
            }
        }
    }

    void _consumed()
    {
        _acc &= _mask(_bits);
        if (_padding > _bits)
            _padding = _bits;  // padding always sits in the lowest held bits
    }

    std::uint32_t pull()
    {
        fetchMoreBits();
        _bits -= cBitsPerSymbolPair;
        const std::uint32_t group = (_acc >> _bits) & cGroupMask;
        _consumed();
        return group;
    }

    // Counts the bits that continue the run after a matching group; consumes
    // the closing bit when one is met. Refills once per stretch of held bits.
    int countRun()
    {
        int c = 0;
        for (;;) {
            if (!_eod)
                fetchMoreBits();
            // Bits run out here in a run of 1s that has taken in the end marker; the closing 0
            // that the decoder then adds is stripped as padding.
            if (_bits == 0)
                return c;
            while (_bits > 0) {
                // Tested before a bit is taken, so that the bit after a longest run stays for the
                // next group.
                if (c == cLongestRun)
                    return c;
                const std::uint32_t bit = (_acc >> (_bits - 1)) & 1u;
                --_bits;
                _consumed();
                if (bit != _runbit)
                    return c;
                ++c;
            }
        }
    }

    std::uint32_t _acc = 0;
    std::int32_t _bits = 0;
    std::int32_t _padding = 0;  // how many of the held bits are padding
    std::uint32_t _runbit = 0;
    bool _eod = false;
    const unsigned char* _pos;
    const unsigned char* _end;
    std::string& _out;
};

// Keeps one symbol of lookahead in _next, -1 once the text is used up. That lets fetchMoreBits()
// notice that the last pair has been spread into bits and strip the marker before those bits are
// taken for data.
class decode_t {
public:
    decode_t(const std::string& text, std::vector<char>& out)
        : _pos(text.data()), _end(text.data() + text.size()), _out(out)
    {
    }

    void decodeAll()
    {
        _next = nextSymbolValue();
        for (;;) {
            if (_bits <= 7)
                fetchMoreBits();
            if (_bits < 8)
                break;
            _out.push_back(nextCharacter());
        }
    }

private:
    int nextSymbolValue()
    {
        while (_pos != _end) {
            const unsigned char v = sReverseSymbols[static_cast<unsigned char>(*_pos++)];
            if (v != cNoSymbol)
                return v;
        }
        return -1;
    }

    int _nextPair()
    {
        const int first = _next;
        int second = nextSymbolValue();
        if (second < 0)
            second = 0;  // an odd last symbol pairs with "0"
        _next = nextSymbolValue();
        return first * cBase + second;
    }

    void insertBits(std::uint32_t bit, int count)
    {
        _acc = (_acc << count) | (bit ? _mask(count) : 0u);
        _bits += count;
    }

    void _refill()
    {
        if (_bits > 8)
            return;
        if (_pending > 0) {
            // Runs enter in portions, as _acc has 32 bits: with at most 8 held, 13 more and a
            // closing bit make 22.
            const int n = _pending < cBitsPerSymbolPair ? _pending : cBitsPerSymbolPair;
            insertBits(_runbit, n);
            _pending -= n;
            if (_pending == 0 && _closing) {
                _runbit ^= 1u;
                insertBits(_runbit, 1);
                _closing = false;
            }
            if (_bits > 8)
                return;
        }
        if (_next < 0)
            return;
        const int pair = _nextPair();
        if (pair < cRunBase) {
            _acc = (_acc << cBitsPerSymbolPair) | static_cast<std::uint32_t>(pair);
            _bits += cBitsPerSymbolPair;
            _runbit = static_cast<std::uint32_t>(pair) & 1u;
        } else {
            const int c = pair - cRunBase;
            // 8463 is the longest run, 284 bits with no closing bit. A smaller value such as 8259
            // gives 80 equal bits and then the opposite one.
            _closing = c != cLongestRun;
            _pending = cBitsPerSymbolPair + c;
            _refill();
        }
    }

    void fetchMoreBits()
    {
        _refill();
        if (!_finished && _next < 0 && _pending == 0) {
            _finished = true;
            // Drops the zeros below the end marker, then the marker itself: 0000000010000 loses 5
            // bits and leaves one zero byte.
            while (_bits > 0 && (_acc & 1u) == 0) {  // padding
                _acc >>= 1;
                --_bits;
            }
            if (_bits > 0) {  // end marker
                _acc >>= 1;
                --_bits;
            }
        }
    }

    char nextCharacter()
    {
        _bits -= 8;
        const auto byte = static_cast<unsigned char>((_acc >> _bits) & 0xFFu);
        _acc &= _mask(_bits);
        return static_cast<char>(byte);
    }

    std::uint32_t _acc = 0;
    std::int32_t _bits = 0;
    std::int32_t _pending = 0;
    int _next = -1;
    std::uint32_t _runbit = 0;
    bool _closing = false;
    bool _finished = false;
    const char* _pos;
    const char* _end;
    std::vector<char>& _out;
};

}  // namespace detail

std::string encode(const void* data, std::size_t length)
{
    std::string out;
    // A pair carries 13 bits, about 1.23 symbols to a byte: 13 bytes and the marker take up to 9
    // pairs, the 18 symbols reserved here.
    out.reserve(length + length / 4 + 2);
    const auto* first = static_cast<const unsigned char*>(data);
    detail::encode_t(first, first + length, out).encodeAll();
    return out;
}

std::string encode(const std::vector<char>& data)
{
    return encode(data.data(), data.size());
}

std::vector<char> decode(const std::string& text)
{
    std::vector<char> out;
    // Fits literal pairs, at 13/16 of a byte per symbol; runs can yield more, and the vector then
    // grows.
    out.reserve(text.size() * 13 / 16 + 1);
    detail::decode_t(text, out).decodeAll();
    return out;
}

}  // namespace velmora::base92
