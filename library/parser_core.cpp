// The core rules of RFC 5234, Appendix B.1.
#include "velmora/parser_core.h"

#include "velmora/parser_cset.h"

namespace velmora {
namespace parser {
namespace core_rules {

// Each rule is built once and shared by every caller.
#define VELMORA_CORE_RULE(name, ...) \
    handle make_##name()             \
    {                                \
        static const handle h = __VA_ARGS__; \
        return h;                    \
    }

// Rules made of others call the make_ functions, so each part is built on first use, whatever the
// order here. The operators simplify some of them: CR and LF are single characters, so CRLF
// becomes the two-character literal, and SP | HTAB becomes one set. LWSP is a repetition from
// zero, so it also matches where there is no white space.
VELMORA_CORE_RULE(ALPHA, cset(range(0x41, 0x5A), range(0x61, 0x7A)))
VELMORA_CORE_RULE(BIT, cset(std::string("01")))
VELMORA_CORE_RULE(CHAR, cset(range(0x01, 0x7F)))
VELMORA_CORE_RULE(CR, cset('\x0D'))
VELMORA_CORE_RULE(CRLF, make_CR() >> make_LF())
VELMORA_CORE_RULE(CTL, cset(range(0x00, 0x1F), '\x7F'))
VELMORA_CORE_RULE(DIGIT, cset(range(0x30, 0x39)))
VELMORA_CORE_RULE(DQUOTE, cset('\x22'))
VELMORA_CORE_RULE(HEXDIG, cset(range('A', 'F'), range('a', 'f'), range('0', '9')))
VELMORA_CORE_RULE(HTAB, cset('\x09'))
VELMORA_CORE_RULE(LF, cset('\x0A'))
VELMORA_CORE_RULE(LWSP, *(make_WSP() | (make_CRLF() >> make_WSP())))
VELMORA_CORE_RULE(OCTET, cset(range(0x00, 0xFF)))
VELMORA_CORE_RULE(SP, cset('\x20'))
VELMORA_CORE_RULE(VCHAR, cset(range(0x21, 0x7E)))
VELMORA_CORE_RULE(WSP, make_SP() | make_HTAB())

#undef VELMORA_CORE_RULE

}  // namespace core_rules
}  // namespace parser
}  // namespace velmora
