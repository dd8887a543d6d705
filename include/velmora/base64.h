// Base64 of RFC 4648 section 4 (standard alphabet, "=" padding): whole
// ranges through the encode/decode templates, or piece by piece through the
// streaming encoder_t/decoder_t, which collect their output in a block_t, the
// growable byte buffer kept in pieces of at most 1024 bytes.
// Thread-safety: the alphabet tables are built once (safe against concurrent
// first use) and then only read. Encoders, decoders and blocks have no lock:
// one thread at a time per object; copies of a block share their bytes.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "velmora/toss.h"

namespace velmora {

namespace detail {

struct block_internal_t {
    using piece_t = std::pair<std::size_t, std::vector<char>>;  // (offset, bytes)

    static constexpr std::size_t piece_size = 1024;

    std::deque<piece_t> pieces;
    std::size_t size = 0;

    block_internal_t();

    // A new empty piece starting at `offset`; its capacity is reserved whole,
    // so bytes once written never move.
    static piece_t new_piece(std::size_t offset);
    void append(const void* data, std::size_t length);

    // A position that points into no real piece.
    static const std::vector<char> sGarbagePiece;
    static const std::vector<char>::const_iterator sInvalidIterator;
};

}  // namespace detail

// A handle: copies refer to the same bytes.
class block_t {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        const_iterator() : _pos(detail::block_internal_t::sInvalidIterator) {}

        reference operator*() const { return *_pos; }
        pointer operator->() const { return &*_pos; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        // Positions of different pieces are never compared as iterators.
        bool operator==(const const_iterator& other) const
        {
            return _block == other._block && _piece == other._piece && _pos == other._pos;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class block_t;
        const_iterator(const detail::block_internal_t* block, std::size_t piece,
                       std::vector<char>::const_iterator pos)
            : _block(block), _piece(piece), _pos(pos)
        {
        }

        const detail::block_internal_t* _block = nullptr;
        std::size_t _piece = 0;
        std::vector<char>::const_iterator _pos;
    };

    using value_type = char;  // lets std::back_inserter write into a block

    block_t();

    void append(const void* data, std::size_t length) { _internal->append(data, length); }
    void push_back(char c) { _internal->append(&c, 1); }

    std::size_t size() const { return _internal->size; }
    bool empty() const { return _internal->size == 0; }
    // The bytes as one string (a copy).
    std::string str() const;

    const_iterator begin() const;
    const_iterator end() const;

    // The piece list, for callers that read piece by piece.
    const std::deque<detail::block_internal_t::piece_t>& pieces() const { return _internal->pieces; }

private:
    std::shared_ptr<detail::block_internal_t> _internal;
};

namespace base64 {

class bad_symbol : public std::runtime_error {
public:
    bad_symbol() : std::runtime_error("bad base64 symbol") {}
};

class invalid_grouping : public std::runtime_error {
public:
    invalid_grouping() : std::runtime_error("invalid base64 grouping") {}
};

class already_finalized : public std::runtime_error {
public:
    already_finalized() : std::runtime_error("base64 encoding already finalized") {}
};

// 256 entries; the first 64 hold the alphabet in value order.
const std::vector<unsigned char>& encoding_alphabet();
// 256 entries indexed by byte: the symbol's value, or 255 for a non-symbol.
const std::vector<unsigned char>& decoding_alphabet();

// Writes the padded Base64 text of the bytes [first, last), without line
// breaks.
template <class InputIt, class OutputIt>
OutputIt encode(InputIt first, InputIt last, OutputIt out)
{
    const std::vector<unsigned char>& alphabet = encoding_alphabet();
    while (first != last) {
        unsigned long v = static_cast<unsigned char>(*first++) << 16;
        int count = 1;
        if (first != last) {
            v |= static_cast<unsigned long>(static_cast<unsigned char>(*first++)) << 8;
            ++count;
            if (first != last) {
                v |= static_cast<unsigned char>(*first++);
                ++count;
            }
        }
        *out++ = static_cast<char>(alphabet[(v >> 18) & 0x3F]);
        *out++ = static_cast<char>(alphabet[(v >> 12) & 0x3F]);
        *out++ = count > 1 ? static_cast<char>(alphabet[(v >> 6) & 0x3F]) : '=';
        *out++ = count > 2 ? static_cast<char>(alphabet[v & 0x3F]) : '=';
    }
    return out;
}

// Writes the bytes that the Base64 text [first, last) stands for. Carriage
// returns and line feeds are skipped; the first "=" ends the decoding. Throws
// bad_symbol for any other non-alphabet character and invalid_grouping for a
// group of one symbol; bytes of the groups before stay written.
template <class InputIt, class OutputIt>
OutputIt decode(InputIt first, InputIt last, OutputIt out)
{
    const std::vector<unsigned char>& values = decoding_alphabet();
    bool done = false;
    while (first != last && !done) {
        unsigned char s[4] = {0, 0, 0, 0};
        int count = 0;
        while (count < 4 && first != last) {
            const auto c = static_cast<unsigned char>(*first++);
            if (c == '\r' || c == '\n')
                continue;
            if (c == '=') {
                done = true;
                break;
            }
            const unsigned char v = values[c];
            if (v == 255)
                velmora::toss(bad_symbol());
            s[count++] = v;
        }
        if (count == 1)
            velmora::toss(invalid_grouping());
        // A group of no symbols (a "=" where a group would start, or only line
        // ends left) gives no bytes.
        if (count >= 2)
            *out++ = static_cast<char>((s[0] << 2) | (s[1] >> 4));
        if (count >= 3)
            *out++ = static_cast<char>(((s[1] & 0x0F) << 4) | (s[2] >> 2));
        if (count == 4)
            *out++ = static_cast<char>(((s[2] & 3) << 6) | s[3]);
    }
    return out;
}

class encoder_t {
public:
    // A line width of 0 writes one line without breaks.
    explicit encoder_t(std::size_t line_width = 0, std::string line_end = "\r\n");

    void add(const void* data, std::size_t length);
    void process(bool final);

    bool finalized() const { return _finalized; }
    // The encoded text so far (a handle on the encoder's own block).
    const block_t& output() const { return _output; }

private:
    std::size_t _lineWidth;
    std::string _lineEnd;
    std::string _pendingInput;
    std::string _pendingOutput;
    block_t _output;
    bool _finalized = false;
};

class decoder_t {
public:
    decoder_t() = default;

    void add(const void* data, std::size_t length);
    void process(bool final);

    bool finalized() const { return _finalized; }
    const block_t& output() const { return _output; }

private:
    std::string _pendingInput;
    block_t _output;
    bool _finalized = false;
};

}  // namespace base64
}  // namespace velmora
