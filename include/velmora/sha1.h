// Message digests: hashbase_t buffers input into blocks, counts the bytes and
// turns result words into hexadecimal text and back; sha1 is SHA-1 of
// FIPS 180-1, with the SHA-0 of FIPS 180 as a variant.
// Thread-safety: a hash object has no lock; one thread at a time uses it.
// result() only reads the object.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

// The value with its bytes in reverse order.
template <class T>
constexpr T endian_swap(T value)
{
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U v = static_cast<U>(value);
    U r = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        r = static_cast<U>((r << 8) | (v & 0xFFu));
        v = static_cast<U>(v >> 8);
    }
    return static_cast<T>(r);
}

// Writes the value's bytes to `out`, most significant first.
template <class T>
void insert_highfirst(void* out, T value)
{
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    auto* bytes = static_cast<unsigned char*>(out);
    const U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(v >> (CHAR_BIT * (sizeof(T) - 1 - i)));
}

namespace hash {

// Each word as 8 hexadecimal digits, byte-reversed first when `swap`.
std::string to_string(const unsigned int* words, int count, bool swap, bool upper);
// Parses pieces of exactly 8 hexadecimal digits into up to `count` words;
// words the text does not reach become 0. Throws std::runtime_error for a
// short or malformed piece.
void to_binary(std::string text, unsigned int* words, int count, bool swap);

class hashbase_t {
public:
    enum howsecure_t : std::int32_t {
        broken = 0,
        weak = 1,
        fair = 2,
        strong = 3,
    };

    virtual ~hashbase_t() = default;

    virtual std::string result() const = 0;

    void add(const void* data, std::size_t length)
    {
        _bytesProcessed += length;
        _add(data, length);
    }

    const std::string& name() const { return _name; }
    howsecure_t rating() const { return _rating; }
    std::size_t blocksize() const { return _blockSize; }
    std::uint64_t bytesprocessed() const { return _bytesProcessed; }
    std::size_t uint16_result_size() const { return (_resultBits + 15) / 16; }
    std::size_t uint32_result_size() const { return (_resultBits + 31) / 32; }
    std::size_t uint64_result_size() const { return (_resultBits + 63) / 64; }

    std::string to_string(const unsigned int* words, int count) const
    {
        return hash::to_string(words, count, _swap, _upper);
    }
    void to_binary(std::string text, unsigned int* words, int count) const
    {
        hash::to_binary(std::move(text), words, count, _swap);
    }

protected:
    hashbase_t(std::string name, std::size_t result_bits, std::size_t block_bits, bool swap, bool upper,
               howsecure_t rating)
        : _name(std::move(name)), _resultBits(result_bits), _blockSize(block_bits / 8), _swap(swap),
          _upper(upper), _rating(rating)
    {
    }
    hashbase_t(const hashbase_t&) = default;
    hashbase_t& operator=(const hashbase_t&) = default;

    virtual void _initialize(std::string start) = 0;
    virtual void _add(const void* data, std::size_t length) = 0;

private:
    std::string _name;
    std::size_t _resultBits;
    std::size_t _blockSize;
    bool _swap;
    bool _upper;
    howsecure_t _rating;
    std::uint64_t _bytesProcessed = 0;
};

class sha1 : public hashbase_t {
public:
    // SHA-1. An empty start text gives the standard start state; otherwise
    // the text holds the five state words in hexadecimal.
    explicit sha1(std::string start = std::string());
    // The SHA-0 variant, with the same start rule; the rating is recorded.
    sha1(std::string start, howsecure_t rating);

    // The 40-digit lower-case digest of everything added so far; more bytes
    // may follow.
    std::string result() const override;

    // Compresses one 64-byte block into the state.
    void transformblock(const void* block);

protected:
    void _initialize(std::string start) override;
    void _add(const void* data, std::size_t length) override;

private:
    bool _sha0;
    unsigned int _state[5];  // h0 to h4
    std::vector<unsigned char> _pending;
};

}  // namespace hash
}  // namespace velmora
