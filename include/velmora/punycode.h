// Punycode (RFC 3492 Bootstring with its Punycode parameters) between
// Unicode text and ASCII, on one whole text: no splitting at dots, no ACE
// prefix, no case flags (digits are written in lower case, read in either).
// Thread-safety: stateless functions; callable from any thread.
#pragma once

#include <string>

#include "velmora/u8string.h"

namespace velmora::punycode {

// True when any code point of the text is 0x80 or above.
bool needed(const velmora::u8string& text);

// The Punycode form of the whole text; a text of basic code points only gets
// a trailing "-". Throws std::runtime_error "punycode overflow ..." when the
// text is too long for the 31-bit counters.
std::string encode(const velmora::u8string& text);

// The text that a Punycode string stands for. Throws std::runtime_error
// ("bad punycode input ...", "punycode overflow ...") on bad input, and the
// default policy's conversion error for a value that is no code point.
velmora::u8string decode(const std::string& text);

}  // namespace velmora::punycode
