// Note HTML's lexer, shared by its reader, its writer and the viewers' form
// (notehtml_read.cpp, notehtml_write.cpp, notehtml_form.cpp) and by nothing
// else: one tag as the reader takes it apart, the value of a style
// attribute, alignment names, and the entity names the writer uses.
// GUI thread only, as note HTML is (notehtml.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include <wx/textctrl.h>

#include "dialogs/notehtml_chars.h"

namespace notehtml_lex {

using notehtml_chars::iterator;

// Code point -> "&name;", filled by init; empty before it.
extern std::unordered_map<wchar_t, std::string> x1;
void init();

// The alignment an "align" or "text-align" value names, in any case.
std::optional<wxTextAttrAlignment> align(const std::string& value);

void skipSpaces(iterator& it, iterator end);

// Lower-case hexadecimal digits of `v`, at least one.
void appendHex(std::string& out, unsigned long v);

// -- one parsed tag

struct tag {
    std::string name;
    std::string text;
    bool closing = false;
    // The parser reached the tag's ">".
    bool ended = false;
    std::map<std::string, std::string> attribs;
    std::map<std::string, std::string> rawAttribs;

    tag(iterator& it, iterator end);
    bool parseAttrib(iterator& it, iterator end);
    std::string attrib(const std::string& key) const
    {
        auto found = attribs.find(key);
        return found == attribs.end() ? std::string() : found->second;
    }
};

// -- the value of a style attribute

struct style {
    std::optional<wxTextAttrAlignment> alignment;
    std::optional<std::string> textAlign;

    explicit style(const std::string& value);
    bool parseItem(iterator& it, iterator end);
};

}  // namespace notehtml_lex
