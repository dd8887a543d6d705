// Base92: the library's own binary-to-text form for raw data inside JSON
// text. Printable ASCII without '"' and '\\'; 13 bits per symbol pair, long
// stretches of equal bits collapse into one pair, and the end of the data is
// marked inside the bit stream. Decoding never fails: every text yields bytes.
// Thread-safety: both directions keep their state in the call; any number of
// threads may encode and decode at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::base92 {

// The 92 symbols in value order.
extern const char symbols[];

std::string encode(const void* data, std::size_t length);
std::string encode(const std::vector<char>& data);

// Characters outside the alphabet are skipped wherever they stand.
std::vector<char> decode(const std::string& text);

}  // namespace velmora::base92
