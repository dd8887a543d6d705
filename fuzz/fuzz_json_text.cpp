// JSON text reader: any bytes either fail the read or give a value whose
// compact and readable texts read back to the same compact text, and whose
// binary form reads back to an equal value (a whole real comes back as an
// integer; raw data compares by its bytes).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "fuzz_json_equal.h"
#include "json_fixtures.h"
#include "velmora/json.h"
#include "velmora/json_binary.h"
#include "velmora/unicode.h"

using velmora::json_t;

namespace {

bool readText(std::string const& text, json_t& v)
{
    std::istringstream is(text);
    is >> v;
    return !is.fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    json_t v(velmora::json::Null);
    try {
        if (!readText(text, v))
            return 0;
    } catch (const velmora::unicode::conversion_error&) {
        return 0;  // ill-formed UTF-8 inside a string
    }

    const std::string compact = jsontest::compact(v);
    json_t again(velmora::json::Null);
    FUZZ_CHECK(readText(compact, again));
    FUZZ_CHECK(jsontest::compact(again) == compact);

    json_t fromReadable(velmora::json::Null);
    FUZZ_CHECK(readText(jsontest::readable(v), fromReadable));
    FUZZ_CHECK(jsontest::compact(fromReadable) == compact);

    std::stringstream blob;
    blob << v.binary();
    FUZZ_CHECK(!blob.fail());
    json_t fromBinary(velmora::json::Null);
    blob >> fromBinary.binary();
    FUZZ_CHECK(!blob.fail());
    FUZZ_CHECK(fuzzjson::equal(v, fromBinary));
    return 0;
}
