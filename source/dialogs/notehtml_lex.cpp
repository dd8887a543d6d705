/*
 * Takes note HTML apart one tag at a time and never fails on malformed input: what a tag's grammar
 * does not cover stays unread for the caller. Building a tag moves the caller's iterator and calls
 * parseAttrib until it refuses; a style attribute's value goes through style, which calls
 * parseItem the same way and has align judge the alignment. The entity map stands apart and needs
 * init before its first use.
 */
#include "dialogs/notehtml_lex.h"

namespace notehtml_lex {

using namespace notehtml_chars;

// -- the entity maps

std::unordered_map<wchar_t, std::string> x1;  // code point -> "&name;"

void init()
{
    if (!x1.empty())
        return;
    for (const notehtml_entities::entity_t* e = notehtml_entities::rawdata; e->codepoint != 0; ++e) {
        // Where several names share a code point, the first in the table stays, since emplace does
        // not overwrite.
        x1.emplace(e->codepoint, e->name);
    }
}

// -- alignment names

namespace {

// Only `value` is lowered, so `name` must be lower case already; the final length check turns down
// "centered" for "center".
bool _same(const std::string& value, const char* name)
{
    std::size_t i = 0;
    for (; name[i]; ++i)
        if (i >= value.size() || lower(value[i]) != name[i])
            return false;
    return i == value.size();
}

}  // namespace

std::optional<wxTextAttrAlignment> align(const std::string& value)
{
    if (_same(value, "center"))
        return wxTEXT_ALIGNMENT_CENTRE;
    if (_same(value, "right"))
        return wxTEXT_ALIGNMENT_RIGHT;
    if (_same(value, "justify"))
        return wxTEXT_ALIGNMENT_JUSTIFIED;
    if (_same(value, "left"))
        return wxTEXT_ALIGNMENT_LEFT;
    return std::nullopt;
}

// -- one parsed tag

void skipSpaces(iterator& it, iterator end)
{
    while (it != end && *it == ' ')
        ++it;
}

tag::tag(iterator& it, iterator end)
{
    const iterator start = it;
    // The caller must stand at "<", which is skipped unchecked, so every tag consumes at least one
    // character. Names are letters only: "<h1>" gives name "h" and text "<h", not ended, and "1>"
    // is left as text.
    ++it;
    if (it != end && *it == '/') {
        closing = true;
        ++it;
    }
    while (it != end && letter(*it))
        name += lower(*it++);
    while (parseAttrib(it, end)) {
    }
    skipSpaces(it, end);
    if (it != end && *it == '/')
        ++it;
    if (it != end && *it == '>') {
        ++it;
        ended = true;
    }
    text.assign(start, it);
}

bool tag::parseAttrib(iterator& it, iterator end)
{
    const iterator mark = it;
    skipSpaces(it, end);
    if (it == end || !letter(*it))
        return false;
    std::string key;
    while (it != end && letter(*it))
        key += lower(*it++);
    skipSpaces(it, end);
    if (it == end || *it != '=') {
        // Going back to the mark leaves an attribute without "=" or a usable value to be read as
        // text.
        it = mark;
        return false;
    }
    ++it;
    skipSpaces(it, end);
    std::string value, raw;
    if (it != end && *it == '"') {
        const iterator from = it++;
        const iterator first = it;
        while (it != end && *it != '"')
            ++it;
        value.assign(first, it);
        if (it != end)
            ++it;
        // Keeps the quotes, so that the viewers' form can write the value back as it stood.
        raw.assign(from, it);
    } else if (it != end && digit(*it)) {
        const iterator first = it;
        while (it != end && digit(*it))
            ++it;
        value.assign(first, it);
        raw = value;
    } else {
        it = mark;
        return false;
    }
    // Of repeated attributes the first counts, in both maps alike.
    attribs.emplace(key, value);
    rawAttribs.emplace(key, raw);
    return true;
}

// -- the value of a style attribute

style::style(const std::string& value)
{
    iterator it = value.begin();
    while (parseItem(it, value.end())) {
    }
}

bool style::parseItem(iterator& it, iterator end)
{
    skipSpaces(it, end);
    std::string property;
    while (it != end && (letter(*it) || *it == '-'))
        property += lower(*it++);
    skipSpaces(it, end);
    if (it != end && *it == ':')
        ++it;
    skipSpaces(it, end);
    if (it == end)
        return false;
    // At least one character is consumed from here, a bare ";" included, so the constructor's loop
    // ends.
    const iterator first = it;
    while (it != end && *it != ';')
        ++it;
    std::string item(first, it);
    if (it != end)
        ++it;
    if (property == "text-align") {
        // Must come before the move empties `item`. A later text-align replaces an earlier one.
        alignment = align(item);
        textAlign = std::move(item);
    }
    return true;
}

void appendHex(std::string& out, unsigned long v)
{
    // Sixteen digits hold a 64-bit value. They are gathered lowest first and written backwards:
    // 0x1d is stored as "d", "1".
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    while (n)
        out += digits[--n];
}

}  // namespace notehtml_lex
