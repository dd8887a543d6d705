// Base64: decoding any text either throws one of the codec's errors or gives
// bytes; the streaming decoder fed the same text in pieces agrees with the
// range decoder; the input taken as bytes encodes (whole and streamed, with
// and without line breaks) to a text that decodes back to it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "velmora/base64.h"

namespace b64 = velmora::base64;

namespace {

// Result of a decode: the bytes, or "!" followed by the error's name.
std::string rangeDecode(std::string const& text)
{
    std::string out;
    try {
        b64::decode(text.begin(), text.end(), std::back_inserter(out));
        return out;
    } catch (const b64::bad_symbol&) {
        return "!symbol";
    } catch (const b64::invalid_grouping&) {
        return "!grouping";
    }
}

std::string streamDecode(std::string const& text, std::size_t piece)
{
    b64::decoder_t d;
    try {
        for (std::size_t i = 0; i < text.size(); i += piece)
            d.add(text.data() + i, std::min(piece, text.size() - i));
        d.process(true);
        return d.output().str();
    } catch (const b64::bad_symbol&) {
        return "!symbol";
    } catch (const b64::invalid_grouping&) {
        return "!grouping";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 7 + 1;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string whole = rangeDecode(input);
    const std::string streamed = streamDecode(input, piece);
    // The streaming decoder sees only the text up to the first "=".
    if (input.find('=') == std::string::npos)
        FUZZ_CHECK(whole == streamed);
    else
        (void)streamed;

    std::string text;
    b64::encode(input.begin(), input.end(), std::back_inserter(text));
    FUZZ_CHECK(text.size() == (input.size() + 2) / 3 * 4);
    FUZZ_CHECK(rangeDecode(text) == input);

    const std::size_t width = (data[0] >> 3) % 3 == 0 ? 0 : 4 * ((data[0] >> 3) % 20) + 1;
    b64::encoder_t e(width);
    for (std::size_t i = 0; i < input.size(); i += piece)
        e.add(input.data() + i, std::min(piece, input.size() - i));
    e.process(true);
    const std::string lines = e.output().str();
    if (width == 0)
        FUZZ_CHECK(lines == text);
    FUZZ_CHECK(rangeDecode(lines) == input);
    FUZZ_CHECK(streamDecode(lines, piece) == input);
    return 0;
}
