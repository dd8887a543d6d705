// Generated note HTML that has hurt the viewers and the editor: elements
// nested 20,000 deep (about 140 KB of bold tags), by their end tags or by
// tags left open, and one list closed 5,000 times, each with the words it
// must still show, in order.
#pragma once

#include <string>
#include <vector>

namespace deepnotes {

struct note_t {
    std::string what;
    std::string html;
    std::vector<std::string> words;
};

// `levels` levels of `open`, a word every 1,000 levels on the way in and
// out and one at the core, then as many of `close`.
inline note_t nested(const std::string& what, const std::string& open, const std::string& close,
                     int levels = 20000)
{
    note_t n{what, {}, {}};
    for (int i = 0; i < levels; ++i) {
        n.html += open;
        if (i % 1000 == 999) {
            n.words.push_back("in" + std::to_string(i + 1) + ".");
            n.html += n.words.back() + " ";
        }
    }
    n.words.push_back("core");
    n.html += "core ";
    for (int i = 0; i < levels; ++i) {
        n.html += close;
        if (i % 1000 == 999) {
            n.words.push_back("out" + std::to_string(i + 1) + ".");
            n.html += n.words.back() + " ";
        }
    }
    return n;
}

// One list item, then `count` closing tags of that list.
inline note_t closings(int count = 5000)
{
    note_t n{"closings", "<ul><li>first</li>", {"first"}};
    for (int i = 0; i < count; ++i) {
        n.html += "</ul>";
        if (i % 1000 == 999) {
            n.words.push_back("after" + std::to_string(i + 1) + ".");
            n.html += n.words.back();
        }
    }
    return n;
}

inline std::vector<note_t> deep()
{
    return {
        nested("bold", "<b>", "</b>"),
        nested("font", "<font color=\"#800000\">", "</font>"),
        nested("list", "<ul><li>", "</li></ul>"),
        nested("table", "<table><tr><td>", "</td></tr></table>"),
        // Tags the toolkit's parser holds open up to an end around them.
        nested("table closed only by its end", "<table><tr><td>", "</table>"),
        nested("list closed only by its end", "<ul><li>", "</ul>"),
        nested("bold in paragraphs", "<p><b>", "</p>"),
        nested("mixed, half closed", "<ul><li><b><table><tr><td><font color=\"#800000\"><i>", "</td></table></ul>"),
        nested("never closed", "<p><b><ul><li><table><tr><td><dl><dt><h2><span><u>", ""),
    };
}

// The first of `words` that `text` lacks in that order, or "" when it has all.
inline std::string missing(const std::string& text, const std::vector<std::string>& words)
{
    std::size_t at = 0;
    for (const std::string& w : words) {
        const std::size_t found = text.find(w, at);
        if (found == std::string::npos)
            return w;
        at = found + w.size();
    }
    return "";
}

}  // namespace deepnotes
