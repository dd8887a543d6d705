/*
 * Computes SHA-1 and SHA-0 digests over data that arrives in pieces of whatever size. _add
 * compresses each full 64-byte block into _state and holds the rest in _pending, which stays
 * shorter than a block between calls. result pads a copy of that remainder and returns the state
 * as hex text. Blocks must be compressed in input order, since each one starts from the state the
 * last one left.
 */
#include "velmora/sha1.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "velmora/toss.h"

namespace velmora::hash {

namespace {

constexpr unsigned int cStart[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
constexpr std::size_t cBlock = 64;

// n must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit value.
constexpr unsigned int _rotl(unsigned int x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void _compress(unsigned int state[5], const unsigned char* block, bool sha0)
{
    unsigned int w[80];
    // Words are read high byte first whatever the machine's byte order: 61 62 63 80 becomes
    // 0x61626380. The casts come before the shifts because a byte of 0x80 or more, shifted by 24
    // as a signed int, would not fit.
    for (int t = 0; t < 16; ++t)
        w[t] = (static_cast<unsigned int>(block[4 * t]) << 24) | (static_cast<unsigned int>(block[4 * t + 1]) << 16) |
               (static_cast<unsigned int>(block[4 * t + 2]) << 8) | static_cast<unsigned int>(block[4 * t + 3]);
    for (int t = 16; t < 80; ++t) {
        const unsigned int x = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
        // This rotation is the only difference between SHA-1 and SHA-0.
        w[t] = sha0 ? x : _rotl(x, 1);
    }
    unsigned int a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        unsigned int f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const unsigned int temp = _rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = _rotl(b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

int _hexdigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string to_string(const unsigned int* words, int count, bool swap, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // A negative count converted to size_t would ask for an enormous reserve; as it is, it yields
    // an empty text.
    text.reserve(count > 0 ? static_cast<std::size_t>(count) * 8 : 0);
    for (int i = 0; i < count; ++i) {
        const unsigned int w = swap ? endian_swap(words[i]) : words[i];
        // Goes from the highest four bits to the lowest and keeps leading zeros, so a word always
        // takes 8 digits: 10 gives 0000000a.
        for (int shift = 28; shift >= 0; shift -= 4)
            text.push_back(digits[(w >> shift) & 0xFu]);
    }
    return text;
}

// Reads 8 hex digits per word, in either case. An incomplete group or another character is an
// error, while a text that ends early leaves the remaining words 0. Reading stops once count words
// are filled, so further text is not even checked.
void to_binary(std::string text, unsigned int* words, int count, bool swap)
{
    int filled = 0;
    for (std::size_t at = 0; at < text.size() && filled < count; at += 8) {
        if (text.size() - at < 8)
            velmora::toss(std::runtime_error("bad format in velmora::hash::hashbase_t::to_binary"));
        unsigned int w = 0;
        for (std::size_t i = at; i < at + 8; ++i) {
            const int v = _hexdigit(text[i]);
            if (v < 0)
                velmora::toss(std::runtime_error("bad format in velmora::hash::hashbase_t::to_binary"));
            w = (w << 4) | static_cast<unsigned int>(v);
        }
        words[filled++] = swap ? endian_swap(w) : w;
    }
    for (; filled < count; ++filled)
        words[filled] = 0;
}

sha1::sha1(std::string start) : hashbase_t("SHA1", 160, 512, false, false, fair), _sha0(false)
{
    _pending.reserve(cBlock);
    sha1::_initialize(std::move(start));
}

sha1::sha1(std::string start, howsecure_t rating)
    : hashbase_t("SHA0", 160, 512, false, false, rating), _sha0(true)
{
    _pending.reserve(cBlock);
    sha1::_initialize(std::move(start));
}

void sha1::_initialize(std::string start)
{
    // A start text holds the state as hex words, the same form that result returns.
    if (start.empty())
        std::memcpy(_state, cStart, sizeof _state);
    else
        to_binary(std::move(start), _state, 5);
    _pending.clear();
}

void sha1::transformblock(const void* block)
{
    _compress(_state, static_cast<const unsigned char*>(block), _sha0);
}

void sha1::_add(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Tops up a started block first, or stores input too short for one. With 60 bytes pending and
    // 100 more coming, 4 complete the block, 64 are compressed directly and 32 become the new
    // remainder.
    if (!_pending.empty() || _pending.size() + length < cBlock) {
        const std::size_t n = std::min(cBlock - _pending.size(), length);
        _pending.insert(_pending.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
        if (_pending.size() == cBlock) {
            transformblock(_pending.data());
            _pending.clear();
        }
    }
    // Whole blocks straight from the caller's memory.
    for (; length >= cBlock; bytes += cBlock, length -= cBlock)
        transformblock(bytes);
    _pending.insert(_pending.end(), bytes, bytes + length);
}

// Works on copies of the state and the remainder, so more data can be added afterwards.
std::string sha1::result() const
{
    unsigned char tail[2 * cBlock] = {};
    if (!_pending.empty())
        std::memcpy(tail, _pending.data(), _pending.size());
    tail[_pending.size()] = 0x80;
    const std::size_t n = _pending.size() + 1;
    const std::uint64_t bits = bytesprocessed() * 8;
    unsigned int state[5];
    std::memcpy(state, _state, sizeof state);
    // The 0x80 byte and the 8-byte bit count must both fit behind the data. With 55 bytes pending
    // n is 56 and one block is enough; with 56 the count moves to the end of a second block.
    if (n > 56) {
        insert_highfirst(tail + 120, bits);
        _compress(state, tail, _sha0);
        _compress(state, tail + cBlock, _sha0);
    } else {
        insert_highfirst(tail + 56, bits);
        _compress(state, tail, _sha0);
    }
    return to_string(state, 5);
}

}  // namespace velmora::hash
