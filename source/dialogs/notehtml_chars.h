// The characters of note HTML as its reader and the title reader see them:
// ASCII classes (a tag's or a reference's name is ASCII whatever the
// locale) and character references. Header-only, because the reader lives
// in the rich-notes module and the title reader in the dialogs library.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "dialogs/notehtml_entities.h"

namespace notehtml_chars {

using iterator = std::string::const_iterator;

inline constexpr wchar_t replacement = 0xFFFD;
// The toolkit's line break inside a paragraph, as the reader writes &#1d;.
inline constexpr wchar_t linebreak = 0x1D;

inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool scalar(std::uint64_t v) { return v != 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

// "&name;" -> code point, from the entity table.
inline const std::unordered_map<std::string, wchar_t>& names() {
    static const std::unordered_map<std::string, wchar_t> table = [] {
        std::unordered_map<std::string, wchar_t> m;
        for (const notehtml_entities::entity_t* e = notehtml_entities::rawdata; e->codepoint != 0; ++e)
            m.emplace(e->name, e->codepoint);
        return m;
    }();
    return table;
}

// At "&": the character of a reference, or "&" itself (moving past it
// only). A numeric reference is hexadecimal digits and an optional ";"; its
// value is kept exact (saturated), so that a run that would wrap in 32 bits
// is no scalar value either.
inline wchar_t reference(iterator& it, iterator end) {
    if (it + 1 != end && it[1] == '#') {
        it += 2;
        std::uint64_t value = 0;
        for (int d; it != end && (d = hexdigit(*it)) >= 0; ++it)
            value = value > 0x10FFFF ? value : value * 16 + std::uint64_t(d);
        if (it != end && *it == ';') ++it;
        return scalar(value) ? wchar_t(value) : replacement;
    }
    iterator run = it + 1;
    while (run != end && (letter(*run) || digit(*run))) ++run;
    if (run == it + 1 || run == end || *run != ';') {
        ++it;
        return L'&';
    }
    auto found = names().find(std::string(it, run + 1));
    it = run + 1;
    return found == names().end() ? replacement : found->second;
}

}  // namespace notehtml_chars
