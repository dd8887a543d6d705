// Base92: any text decodes without failing, and decoding is unchanged by
// characters outside the alphabet; the input taken as bytes encodes to text
// of the alphabet only that decodes back to it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "velmora/base92.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<char> decoded = velmora::base92::decode(input);

    std::string symbolsOnly;
    for (char c : input)
        if (c != '\0' && std::strchr(velmora::base92::symbols, c))
            symbolsOnly.push_back(c);
    FUZZ_CHECK(velmora::base92::decode(symbolsOnly) == decoded);

    const std::string text = velmora::base92::encode(input.data(), input.size());
    for (char c : text)
        FUZZ_CHECK(c != '\0' && std::strchr(velmora::base92::symbols, c) != nullptr);
    FUZZ_CHECK(velmora::base92::decode(text) == std::vector<char>(input.begin(), input.end()));
    return 0;
}
