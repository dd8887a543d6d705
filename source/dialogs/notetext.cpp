#include "dialogs/notetext.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

#include "dialogs/notehtml_entities.h"
#include "gui/wxstring.h"

namespace {

using iterator = std::string::const_iterator;

constexpr wchar_t replacement = 0xFFFD;
// The toolkit's line break inside a paragraph, as the reader writes &#1d;.
constexpr wchar_t linebreak = 0x1D;

bool _letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool _digit(char c) { return c >= '0' && c <= '9'; }
char _lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

int _hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::unordered_map<std::string, wchar_t> const& _names() {
    static const std::unordered_map<std::string, wchar_t> names = [] {
        std::unordered_map<std::string, wchar_t> m;
        for (const notehtml_entities::entity_t* e = notehtml_entities::rawdata; e->codepoint != 0; ++e)
            m.emplace(e->name, e->codepoint);
        return m;
    }();
    return names;
}

// At "&": the character of a reference, or "&" itself (moving past it only).
wchar_t _reference(iterator& it, iterator end) {
    if (it + 1 != end && it[1] == '#') {
        it += 2;
        std::uint64_t value = 0;
        for (int d; it != end && (d = _hexdigit(*it)) >= 0; ++it)
            value = value > 0x10FFFF ? value : value * 16 + std::uint64_t(d);
        if (it != end && *it == ';') ++it;
        const bool scalar = value != 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        return scalar ? wchar_t(value) : replacement;
    }
    iterator run = it + 1;
    while (run != end && (_letter(*run) || _digit(*run))) ++run;
    if (run == it + 1 || run == end || *run != ';') {
        ++it;
        return L'&';
    }
    auto found = _names().find(std::string(it, run + 1));
    it = run + 1;
    return found == _names().end() ? replacement : found->second;
}

// Tags after which a reader sees a new line.
bool _endsLine(const std::string& name) {
    static const std::unordered_set<std::string> names{"br", "p",  "div", "li", "ul", "ol", "dl",
                                                       "dt", "dd", "h1",  "h2", "h3", "h4", "h5",
                                                       "h6", "tr", "table", "blockquote", "pre", "hr"};
    return names.count(name) != 0;
}

bool _blank(wchar_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string firstLine(const std::string& html) {
    std::wstring line;
    bool gap = false;  // blank space seen since the last character kept
    const auto keep = [&](wchar_t c) {
        if (gap && !line.empty()) line += L' ';
        gap = false;
        line += c;
    };
    const iterator end = html.end();
    iterator it = html.begin();
    while (it != end) {
        if (*it == '<') {
            const std::size_t close = html.find('>', std::size_t(it - html.begin()));
            if (close == std::string::npos) break;
            iterator name = it + 1;
            if (name != end && *name == '/') ++name;
            std::string tagName;
            while (name != end && _letter(*name)) tagName += _lower(*name++);
            it = html.begin() + std::ptrdiff_t(close + 1);
            if (_endsLine(tagName) && !line.empty()) break;
            continue;
        }
        if (*it == '&') {
            const wchar_t c = _reference(it, end);
            if (c != linebreak) {
                keep(c);
                continue;
            }
            if (!line.empty()) break;
            continue;
        }
        const iterator first = it;
        while (it != end && *it != '<' && *it != '&') ++it;
        const std::wstring run = gui::wx(std::string(first, it)).ToStdWstring();
        for (wchar_t c : run) {
            if (_blank(c))
                gap = true;
            else
                keep(c);
        }
    }
    return wxString(line).utf8_string();
}
