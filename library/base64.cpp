/*
 * Stores bytes in a chain of fixed-capacity pieces and runs streaming Base64 in both directions.
 * Callers feed an encoder or decoder through add(), which queues the input and lets process(false)
 * convert the whole groups that are ready; process(true) converts the remainder and closes the
 * object to further input. The two alphabet tables are built on first use, the decoding one by
 * inverting the encoding one.
 */
#include "velmora/base64.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace detail {

// Must stay defined before sInvalidIterator: objects of one source file are initialised in order
// of definition, and begin() needs a constructed vector.
const std::vector<char> block_internal_t::sGarbagePiece;
const std::vector<char>::const_iterator block_internal_t::sInvalidIterator =
    block_internal_t::sGarbagePiece.begin();

// Starts with one empty piece, so that back() in append() and front() in begin() have something to
// refer to before data arrives.
block_internal_t::block_internal_t()
{
    pieces.push_back(new_piece(0));
}

block_internal_t::piece_t block_internal_t::new_piece(std::size_t offset)
{
    piece_t piece(offset, std::vector<char>());
    piece.second.reserve(piece_size);
    return piece;
}

// Tops up the last piece, then opens new ones, each with the total size so far as its offset. If
// piece_size were 10 and the last piece held 8, then 15 new bytes would go in as 2, 10 and 3.
void block_internal_t::append(const void* data, std::size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    std::vector<char>& last = pieces.back().second;
    if (last.size() < piece_size) {
        const std::size_t n = std::min(length, piece_size - last.size());
        last.insert(last.end(), bytes, bytes + n);
        size += n;
        bytes += n;
        length -= n;
    }
    while (length > 0) {
        const std::size_t n = std::min(length, piece_size);
        piece_t piece = new_piece(size);
        piece.second.insert(piece.second.end(), bytes, bytes + n);
        pieces.push_back(std::move(piece));
        size += n;
        bytes += n;
        length -= n;
    }
}

}  // namespace detail

block_t::block_t() : _internal(std::make_shared<detail::block_internal_t>()) {}

std::string block_t::str() const
{
    std::string text;
    text.reserve(_internal->size);
    for (const auto& piece : _internal->pieces)
        text.append(piece.second.data(), piece.second.size());
    return text;
}

block_t::const_iterator block_t::begin() const
{
    return const_iterator(_internal.get(), 0, _internal->pieces.front().second.begin());
}

block_t::const_iterator block_t::end() const
{
    const std::size_t last = _internal->pieces.size() - 1;
    return const_iterator(_internal.get(), last, _internal->pieces.back().second.end());
}

block_t::const_iterator& block_t::const_iterator::operator++()
{
    ++_pos;
    // At the end of a piece the iterator hops to the start of the next; at the end of the last
    // piece it stays, which is the position end() returns.
    if (_block && _piece + 1 < _block->pieces.size() && _pos == _block->pieces[_piece].second.end()) {
        ++_piece;
        _pos = _block->pieces[_piece].second.begin();
    }
    return *this;
}

namespace base64 {

const std::vector<unsigned char>& encoding_alphabet()
{
    static const std::vector<unsigned char> table = [] {
        static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<unsigned char> t(256, 0);
        for (int i = 0; i < 64; ++i)
            t[i] = static_cast<unsigned char>(symbols[i]);
        return t;
    }();
    return table;
}

const std::vector<unsigned char>& decoding_alphabet()
{
    static const std::vector<unsigned char> table = [] {
        const std::vector<unsigned char>& symbols = encoding_alphabet();
        // 255 marks a byte that is no Base64 symbol; real values stop at 63.
        std::vector<unsigned char> t(256, 255);
        for (int i = 0; i < 64; ++i)
            t[symbols[i]] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

encoder_t::encoder_t(std::size_t line_width, std::string line_end)
    : _lineWidth(line_width), _lineEnd(std::move(line_end))
{
}

void encoder_t::add(const void* data, std::size_t length)
{
    if (_finalized)
        velmora::toss(already_finalized());
    _pendingInput.append(static_cast<const char*>(data), length);
    process(false);
}

void encoder_t::process(bool final)
{
    if (_finalized)
        return;
    if (final)
        _finalized = true;
    std::size_t n = _pendingInput.size();
    if (!final) {
        if (n < 3)
            return;
        // A short group would end the text early, so the remainder waits: of 7 bytes, 6 are
        // encoded and 1 is kept.
        n -= n % 3;
    }
    const auto first = _pendingInput.begin();
    if (_lineWidth == 0) {
        encode(first, first + static_cast<std::ptrdiff_t>(n), std::back_inserter(_output));
    } else {
        encode(first, first + static_cast<std::ptrdiff_t>(n), std::back_inserter(_pendingOutput));
        std::size_t done = 0;
        // Cuts off full lines, each followed by the line end. With width 76 and 100 symbols
        // waiting, one line goes out and 24 stay; a final call writes such a rest without a line
        // end.
        while (_pendingOutput.size() - done >= _lineWidth) {
            _output.append(_pendingOutput.data() + done, _lineWidth);
            _output.append(_lineEnd.data(), _lineEnd.size());
            done += _lineWidth;
        }
        _pendingOutput.erase(0, done);
        if (final && !_pendingOutput.empty()) {
            _output.append(_pendingOutput.data(), _pendingOutput.size());
            _pendingOutput.clear();
        }
    }
    _pendingInput.erase(0, n);
}

void decoder_t::add(const void* data, std::size_t length)
{
    if (_finalized)
        velmora::toss(already_finalized());
    const char* text = static_cast<const char*>(data);
    // Line breaks are removed before queuing, so that process() counts groups of 4 in symbols
    // alone.
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] != '\r' && text[i] != '\n')
            _pendingInput.push_back(text[i]);
    process(false);
}

void decoder_t::process(bool final)
{
    if (_finalized)
        return;
    if (final)
        _finalized = true;
    std::size_t n = _pendingInput.size();
    if (!final) {
        if (n < 4)
            return;
        n -= n % 4;
    }
    const auto first = _pendingInput.begin();
    decode(first, first + static_cast<std::ptrdiff_t>(n), std::back_inserter(_output));
    // Dropped only after a successful decoding.
    _pendingInput.erase(0, n);
}

}  // namespace base64
}  // namespace velmora
