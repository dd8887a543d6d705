// Punycode: decoding any text throws the documented errors or gives a text
// that encodes to a Punycode string decoding back to it; any well-formed
// UTF-8 text encodes and decodes back to itself.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "velmora/punycode.h"
#include "velmora/u8string.h"
#include "velmora/unicode.h"

using velmora::u8string;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    try {
        const u8string text = velmora::punycode::decode(input);
        const std::string again = velmora::punycode::encode(text);
        FUZZ_CHECK(velmora::punycode::decode(again).native() == text.native());
    } catch (const velmora::unicode::conversion_error&) {
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        FUZZ_CHECK(what.rfind("bad punycode input", 0) == 0 || what.rfind("punycode overflow", 0) == 0);
    }

    u8string text;
    try {
        text = u8string(input);
    } catch (const velmora::unicode::conversion_error&) {
        return 0;
    }
    std::string encoded;
    try {
        encoded = velmora::punycode::encode(text);
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(std::string(e.what()).rfind("punycode overflow", 0) == 0);
        return 0;
    }
    for (char c : encoded)
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    FUZZ_CHECK(velmora::punycode::decode(encoded).native() == text.native());
    FUZZ_CHECK(velmora::punycode::needed(text) == (text.length() != text.native().size()));
    return 0;
}
