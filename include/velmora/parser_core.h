// The core rules of ABNF (RFC 5234, Appendix B.1) as ready-made parser rules,
// so that grammars written after an RFC can use them by name.
// Thread-safety: each rule is built once, on its first call, under guarded
// static initialisation; the shared rules may be used from any thread.
#pragma once

#include "velmora/parser.h"

namespace velmora {
namespace parser {
namespace core_rules {

handle make_ALPHA();   // %x41-5A / %x61-7A
handle make_BIT();     // "0" / "1"
handle make_CHAR();    // %x01-7F
handle make_CR();      // %x0D
handle make_CRLF();    // CR LF
handle make_CTL();     // %x00-1F / %x7F
handle make_DIGIT();   // %x30-39
handle make_DQUOTE();  // %x22
handle make_HEXDIG();  // DIGIT / "A"-"F", lower case included
handle make_HTAB();    // %x09
handle make_LF();      // %x0A
handle make_LWSP();    // *(WSP / CRLF WSP)
handle make_OCTET();   // %x00-FF
handle make_SP();      // %x20
handle make_VCHAR();   // %x21-7E
handle make_WSP();     // SP / HTAB

}  // namespace core_rules
}  // namespace parser
}  // namespace velmora
