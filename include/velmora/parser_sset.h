// String sets of the parser library: a rule that matches the longest of a
// fixed collection of strings at the position. The normalising form
// (sset_norm, or the flag) compares without case and yields the member as
// stored, so later steps see one spelling whatever the input's case.
// Thread-safety: a set sorts its members on first use from const calls; one
// set, with the copies that share it, is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "velmora/parser.h"

namespace velmora {
namespace parser {

// No strings give never_match(); one string without normalising the literal
// str(); otherwise a string set.
handle sset(const std::vector<std::string>& strings, bool normalize = false);

// Every parameter is a member, empty strings included, so these take all
// twelve (give fewer texts through the pointer forms below).
handle sset(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
            const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
            const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12);
handle sset_norm(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                 const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
                 const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12);

// Null pointers are absent members.
handle sset(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr, const char* s4 = nullptr,
            const char* s5 = nullptr, const char* s6 = nullptr, const char* s7 = nullptr, const char* s8 = nullptr,
            const char* s9 = nullptr, const char* s10 = nullptr, const char* s11 = nullptr,
            const char* s12 = nullptr);
handle sset_norm(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr, const char* s4 = nullptr,
                 const char* s5 = nullptr, const char* s6 = nullptr, const char* s7 = nullptr,
                 const char* s8 = nullptr, const char* s9 = nullptr, const char* s10 = nullptr,
                 const char* s11 = nullptr, const char* s12 = nullptr);

}  // namespace parser
}  // namespace velmora
