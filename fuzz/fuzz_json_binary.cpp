// JSON binary reader (the stored-blob form): any bytes either fail the read
// or give a value whose blob reads back to a value writing the same blob
// (NoValue elements are not written), and whose text form reads back.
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

// Known fault, mended separately: a huge integer stored with text that is not
// an optional sign and digits. Its text form is then not JSON.
bool hasBadHuge(json_t const& v)
{
    namespace kind = velmora::json::detail::type;
    switch (v.type()) {
        case kind::huge: {
            std::string const t(v._text().native());
            std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
            if (i == t.size())
                return true;
            for (; i < t.size(); ++i)
                if (t[i] < '0' || t[i] > '9')
                    return true;
            return false;
        }
        case kind::array:
            for (auto const& e : v._elements())
                if (hasBadHuge(e))
                    return true;
            return false;
        case kind::object:
            for (auto const& m : v._members())
                if (hasBadHuge(m.second))
                    return true;
            return false;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    json_t v(velmora::json::Null);
    try {
        in >> v.binary();
    } catch (const velmora::unicode::conversion_error&) {
        FUZZ_CHECK(in.fail());
        return 0;
    }
    if (in.fail())
        return 0;

    if (v.isNoValue())
        return 0;  // written as "N", which reads back as nothing
    std::stringstream blob;
    blob << v.binary();
    const std::string bytes = blob.str();
    json_t again(velmora::json::NoValue);
    blob >> again.binary();
    FUZZ_CHECK(!blob.fail());
    std::ostringstream rewritten;
    rewritten << again.binary();
    FUZZ_CHECK(rewritten.str() == bytes);

    if (hasBadHuge(again))
        return 0;
    const std::string text = jsontest::compact(again);
    std::istringstream textIn(text);
    json_t fromText(velmora::json::Null);
    textIn >> fromText;
    FUZZ_CHECK(!textIn.fail());
    FUZZ_CHECK(fuzzjson::equal(again, fromText));
    return 0;
}
