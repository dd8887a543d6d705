#include "dialogs/notehtml.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dialogs/notehtml_lex.h"

namespace {

using namespace notehtml_chars;
using namespace notehtml_lex;

// -- the toolkit's tags, for the bound on nesting

// A tag as the toolkit's HTML window finds it: from "<" to the next ">",
// named by what follows the "<" up to a blank or the ">" (255 characters at
// most, upper case, up to a NUL as its comparison reads it); an end tag's
// name leaves out its "/". A comment is a tag of neither kind.
struct wxtag_t {
    std::size_t begin, end;
    bool closing;
    bool comment;
    std::wstring name;
};

// The code point at `at` (a stray byte stands for itself) and its length.
std::pair<wchar_t, std::size_t> _codepoint(const std::string& s, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n <= 1 || at + n > s.size())
        return {wchar_t(c), 1};
    std::uint32_t v = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char k = static_cast<unsigned char>(s[at + i]);
        if ((k & 0xC0) != 0x80)
            return {wchar_t(c), 1};
        v = (v << 6) | (k & 0x3F);
    }
    return {wchar_t(v), n};
}

// At "<": the end of a comment begun there, "--", blanks and ">" closing it;
// one never closed hides only its "<!--". Zero when no comment begins.
std::size_t _commentEnd(const std::string& s, std::size_t at)
{
    if (s.compare(at, 4, "<!--") != 0)
        return 0;
    int dashes = 0;
    for (std::size_t p = at + 4; p < s.size(); ++p) {
        const char c = s[p];
        if ((c == ' ' || c == '\n' || c == '\r' || c == '\t') && dashes >= 2)
            continue;
        if (c == '>' && dashes >= 2)
            return p + 1;
        dashes = c == '-' ? dashes + 1 : 0;
    }
    return at + 4;
}

// The tags and comments of `s` in order.
std::vector<wxtag_t> _wxtags(const std::string& s)
{
    std::vector<wxtag_t> tags;
    const std::size_t n = s.size();
    for (std::size_t p = 0; p < n; ++p) {
        if (s[p] != '<')
            continue;
        if (const std::size_t end = _commentEnd(s, p)) {
            tags.push_back({p, end, false, true, {}});
            p = end - 1;
            continue;
        }
        wxtag_t t{p, 0, p + 1 < n && s[p + 1] == '/', false, {}};
        std::size_t q = p + 1;
        bool cut = false;
        for (int count = 0; q < n && count < 255; ++count) {
            const auto [c, length] = _codepoint(s, q);
            if (c == L'>' || std::iswspace(wint_t(c)))
                break;
            if (c == 0)
                cut = true;
            if (!cut)
                t.name += wchar_t(std::towupper(wint_t(c)));
            q += length;
        }
        while (q < n && s[q] != '>')
            ++q;
        // Without its ">" it is text, and so is all that follows.
        if (q == n)
            break;
        if (t.closing)
            t.name.erase(0, 1);
        t.end = q + 1;
        p = q;
        tags.push_back(std::move(t));
    }
    return tags;
}

bool _rawContent(const wxtag_t& t) { return t.name == L"SCRIPT" || t.name == L"STYLE"; }

// Start tags whose handlers in the HTML window parse what follows them as
// their content even when no end tag comes: such a tag holds the rest of
// the page, and each one left open parses the rest one level deeper (a
// table's cells too). Measured against the window's own parser; tags not
// named here hold nothing unless paired.
bool _holdsRest(const wxtag_t& t)
{
    static const std::unordered_set<std::wstring> names{
        L"ADDRESS", L"B", L"BIG", L"BLOCKQUOTE", L"CITE", L"CODE", L"DEL", L"DL", L"EM", L"FONT",
        L"H1", L"H2", L"H3", L"H4", L"H5", L"H6", L"I", L"KBD", L"MAP", L"OL", L"PRE", L"SAMP",
        L"SMALL", L"SPAN", L"STRIKE", L"STRONG", L"SUB", L"SUP", L"TABLE", L"TD", L"TH", L"TT", L"U",
        L"UL"};
    return !t.closing && !t.comment && names.contains(t.name);
}

// A list item's start tag.
bool _openItem(const wxtag_t& t) { return !t.closing && !t.comment && t.name == L"LI"; }

// A tag whose reading the window's parts might not agree on: a name other
// than letters and digits, a "<" inside, or a quote left open.
bool _odd(const std::string& s, const wxtag_t& t)
{
    if (t.name.empty())
        return true;
    for (wchar_t c : t.name)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return true;
    std::size_t quotes = 0, apostrophes = 0;
    for (std::size_t p = t.begin + 1; p < t.end; ++p) {
        if (s[p] == '<')
            return true;
        quotes += s[p] == '"';
        apostrophes += s[p] == '\'';
    }
    return quotes % 2 != 0 || apostrophes % 2 != 0;
}

// -- the viewers' form

std::string _simplified(const std::string& html)
{
    std::string out;
    out.reserve(html.size());
    const iterator end = html.end();
    iterator it = html.begin();
    while (it != end) {
        if (*it == '&' && it + 1 != end && it[1] == '#') {
            // The HTML window reads "&#" digits as decimal; note HTML's are
            // hexadecimal.
            const wchar_t c = reference(it, end);  // at "&#": the numeric road
            out += "&#x";
            appendHex(out, static_cast<unsigned long>(c));
            out += ';';
            continue;
        }
        if (*it != '<') {
            out += *it++;
            continue;
        }
        const tag t(it, end);
        const auto found = t.attribs.find("style");
        if (found == t.attribs.end() || !(t.name == "br" || t.name == "div" || t.name == "p")) {
            out += t.text;
            continue;
        }
        out += '<';
        if (t.closing)
            out += '/';
        out += t.name;
        if (auto textAlign = style(found->second).textAlign)
            out += " ALIGN=\"" + *textAlign + "\"";
        for (const auto& [name, raw] : t.rawAttribs)
            if (name != "style")
                out += ' ' + name + '=' + raw;
        out += '>';
    }
    return out;
}

}  // namespace

std::string simplifyHtml(const std::string& html) { return boundNesting(_simplified(html)); }

velmora::u8string simplifyHtml(const velmora::u8string& html) { return velmora::u8string(simplifyHtml(html.string())); }

std::string boundNesting(const std::string& html)
{
    const std::vector<wxtag_t> tags = _wxtags(html);
    constexpr std::size_t none = std::size_t(-1);
    // Pairs first: whether a start tag opens a level depends on an end tag
    // that may come much later.
    std::vector<std::size_t> pair(tags.size(), none);
    std::unordered_map<std::wstring, std::vector<std::size_t>> unclosed;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const wxtag_t& t = tags[i];
        if (t.comment || _rawContent(t))
            continue;
        std::vector<std::size_t>& open = unclosed[t.name];
        if (!t.closing) {
            open.push_back(i);
        } else if (!open.empty()) {
            pair[i] = open.back();
            pair[open.back()] = i;
            open.pop_back();
        }
    }
    // How deep the window goes: each paired start tag parses what lies
    // before its end tag one level deeper, and a level ends once the parse
    // has passed its end, though the level around it may have ended before.
    std::vector<bool> dropped(tags.size(), false);
    bool changed = false;
    std::size_t deepest = 0;
    {
        std::vector<std::size_t> levels;  // where each open level ends
        std::vector<bool> items;          // whether it is an item left open
        std::size_t unended = 0;          // levels that end with the page
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const wxtag_t& t = tags[i];
            while (!levels.empty() && levels.back() <= t.begin) {
                levels.pop_back();
                items.pop_back();
            }
            if (t.comment || _rawContent(t)) {
                dropped[i] = changed = true;
            } else if (!t.closing && pair[i] != none) {
                levels.push_back(tags[pair[i]].begin);
                items.push_back(false);
                deepest = std::max(deepest, levels.size() + unended);
            } else if (_openItem(t)) {
                // The window lays an item out inside its list until the
                // next item or the list's end.
                if (items.empty() || !items.back()) {
                    levels.push_back(levels.empty() ? html.size() : levels.back());
                    items.push_back(true);
                    deepest = std::max(deepest, levels.size() + unended);
                }
            } else if (_holdsRest(t)) {
                // Its level ends with the page; the counted depth may only
                // exceed the window's, never fall short of it.
                ++unended;
                deepest = std::max(deepest, levels.size() + unended);
            }
        }
    }
    // A deep page is flattened. Pairs that cross (an end tag coming while
    // a pair begun inside its pair is still open) lose their tags there
    // first: the window follows such pages by rules of its own, and what is
    // left nests so plainly that its depth is the depth counted here. Past
    // the limit a pair loses its tags. Dropping a pair leaves every other
    // pair as it was: no end tag between its two tags could pair with its
    // start tag, and none after them did.
    if (deepest > cNestingLimit / 2) {
        std::vector<std::size_t> open;    // kept levels, the innermost last
        std::vector<std::size_t> beyond;  // ends of pairs dropped past the limit
        bool beyondRest = false;          // one holding the rest was dropped so
        auto drop = [&](std::size_t i) {
            dropped[i] = changed = true;
            if (pair[i] != none)
                dropped[pair[i]] = true;
        };
        auto item = [&](std::size_t i) { return pair[i] == none && _openItem(tags[i]); };
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const wxtag_t& t = tags[i];
            while (!beyond.empty() && beyond.back() <= t.begin)
                beyond.pop_back();
            if (!dropped[i] && (_odd(html, t) || (t.closing && pair[i] == none))) {
                if (pair[i] != none)
                    drop(i);
                dropped[i] = changed = true;
            }
            if (dropped[i])
                continue;
            // What the window would nest past the limit keeps no tag left
            // open: list items, paragraphs and rows there cost the window's
            // layout once for every level around them.
            if (pair[i] == none && (beyondRest || !beyond.empty())) {
                drop(i);
                continue;
            }
            // One left open holds the rest of the page, an item left open
            // the rest of its list: kept within the limit (the next item
            // takes its place), lost at the first end tag of a pair around
            // it that the window would not end it by.
            if (pair[i] == none && (_holdsRest(t) || item(i))) {
                if (item(i) && !open.empty() && item(open.back())) {
                    open.back() = i;
                } else if (open.size() < cNestingLimit) {
                    open.push_back(i);
                } else {
                    drop(i);
                    beyondRest = beyondRest || _holdsRest(t);
                }
                continue;
            }
            if (pair[i] == none)
                continue;
            if (!t.closing) {
                if (open.size() < cNestingLimit) {
                    open.push_back(i);
                } else {
                    drop(i);
                    beyond.push_back(tags[pair[i]].begin);
                }
                continue;
            }
            while (open.back() != pair[i]) {
                if (!item(open.back()))
                    drop(open.back());
                open.pop_back();
            }
            open.pop_back();
        }
    }
    if (!changed)
        return html;
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!dropped[i])
            continue;
        out.append(html, from, tags[i].begin - from);
        from = tags[i].end;
    }
    out.append(html, from, std::string::npos);
    return out;
}

std::string toHtmlViewable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
