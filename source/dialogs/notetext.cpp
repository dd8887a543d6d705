/*
 * Pulls the first visible line out of note HTML in one pass, without building a document. The scan
 * splits the input at '<' and '&': a tag is dropped or ends the line, a reference is decoded, and
 * the text between is converted from UTF-8 and its blanks are run together. Text and references
 * add to the same line through one helper, so spacing carries across tags.
 */
#include "dialogs/notetext.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

#include "dialogs/notehtml_chars.h"
#include "gui/wxstring.h"

namespace {

using namespace notehtml_chars;

// Tags after which a reader sees a new line.
bool _endsLine(const std::string& name) {
    static const std::unordered_set<std::string> ends{"br", "p",  "div", "li", "ul", "ol", "dl",
                                                       "dt", "dd", "h1",  "h2", "h3", "h4", "h5",
                                                       "h6", "tr", "table", "blockquote", "pre", "hr"};
    return ends.count(name) != 0;
}

bool _blank(wchar_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string firstLine(const std::string& html) {
    std::wstring line;
    bool gap = false;  // blank space seen since the last character kept
    // The space is added only once another character follows, which trims both ends: "  a  b "
    // gives "a b". Decoded references come here directly, so a blank written as a reference is
    // kept.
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
            while (name != end && letter(*name)) tagName += lower(*name++);
            it = html.begin() + std::ptrdiff_t(close + 1);
            // With nothing kept yet the scan goes on, so empty lines at the start are skipped.
            if (_endsLine(tagName) && !line.empty()) break;
            continue;
        }
        if (*it == '&') {
            const wchar_t c = reference(it, end);
            if (c != linebreak) {
                keep(c);
                continue;
            }
            if (!line.empty()) break;
            continue;
        }
        const iterator first = it;
        while (it != end && *it != '<' && *it != '&') ++it;
        // Both stop characters are ASCII, so a run never cuts a UTF-8 sequence in two.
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
