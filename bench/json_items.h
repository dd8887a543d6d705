// The JSON benchmarks' documents: one sync page of 25 items and a document
// of 10^4 items (about 20 MB), shaped like the service's items.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace json_bench {

// Item text built by hand, so no parser under test makes its own input.
class item_maker_t {
public:
    explicit item_maker_t(unsigned seed) : _gen(seed) {}

    // Appends each item to one string, with a comma before all but the first: a count of 0 gives
    // [] and 2 gives [{...},{...}].
    std::string items(int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i) {
            if (i) s += ',';
            _item(s);
        }
        s += ']';
        return s;
    }

private:
    unsigned _n(unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(_gen); }

    // The result carries its own quotes, so callers put it straight after a colon or bracket;
    // _date() does the same, while _words() leaves the quotes to its caller.
    std::string _uuid() {
        static char const hex[] = "0123456789abcdef";
        std::string u = "\"/UUID(";
        for (int i = 0; i < 36; ++i) u += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[_n(0, 15)];
        return u + ")/\"";
    }
    std::string _date() { return "\"/Date(" + std::to_string(1500000000000ull + _n(0, 1u << 30) * 100ull) + ")/\""; }
    // The escapes are already in JSON form, a backslash and its letter as two characters, because
    // the words go into the text as they are. A plain quote or newline added here would break the
    // document.
    std::string _words(unsigned count) {
        static char const* const words[] = {
            "note", "recipe", "garlic", "caf\xC3\xA9", "na\xC3\xAFve", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
            "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "tomorrow", "meeting", "\\\"quoted\\\"", "line\\nbreak",
            "2024-06-13", "bookmark", "\\u00e9t\\u00e9", "list", "the", "and", "a",
        };
        std::string s;
        for (unsigned i = 0; i < count; ++i) {
            if (i) s += ' ';
            s += words[_n(0, sizeof(words) / sizeof(*words) - 1)];
        }
        return s;
    }
    // The longest result, such as -179.999999, has 11 characters and fits the buffer. The decimal
    // point follows the C locale, so a locale with a comma would make the output invalid JSON.
    std::string _real() {
        char b[32];
        std::snprintf(b, sizeof b, "%.6f", std::uniform_real_distribution<double>(-180, 180)(_gen));
        return b;
    }
    // props is finished member text without the outer braces. The order of draws within one such
    // expression is left to the compiler, so the text for a seed can differ between builds.
    void _subitem(std::string& s, char const* type, std::string const& props) {
        s += "{\"uuid\":" + _uuid() + ",\"type\":\"/Type(" + type + ")/\",\"name\":\"" + _words(_n(0, 3)) +
             "\",\"properties\":{" + props + "}}";
    }
    void _item(std::string& s) {
        // deleted is true only for a draw of 0, about one item in ten. The properties object is
        // left open here, and the last append of this function closes it.
        s += "{\"uuid\":" + _uuid() + ",\"type\":\"/Type(Note)/\",\"name\":\"" + _words(_n(2, 8)) +
             "\",\"created\":" + _date() + ",\"modified\":" + _date() + ",\"deleted\":" +
             (_n(0, 9) ? "false" : "true") + ",\"properties\":{";
        s += "\"text\":\"<div><p>" + _words(_n(100, 180)) + "</p><ul><li>" + _words(_n(5, 20)) + "</li></ul></div>\"";
        s += ",\"workbooks\":[" + _uuid() + "]";
        s += ",\"tags\":[\"" + _words(1) + "\",\"" + _words(1) + "\"]";
        s += ",\"rating\":" + std::to_string(_n(0, 5));
        s += ",\"price\":" + _real();
        s += ",\"location\":{\"lat\":" + _real() + ",\"lng\":" + _real() + "}";
        // The ull factor widens the product to 64 bits; the largest draw gives 2147490090450944.
        s += ",\"size\":" + std::to_string(_n(0, 1u << 31) * 1000003ull);
        s += ",\"date\":";
        _subitem(s, "DateObj", "\"date\":" + _date() + ",\"allDay\":true,\"timeZone\":\"Europe/Paris\"");
        s += ",\"attachments\":[";
        for (unsigned i = 0, n = _n(0, 2); i < n; ++i) {
            if (i) s += ',';
            // substr(7, 32) skips the opening quote and /UUID(, then takes the first 32 characters
            // of the id, four hyphens among them. The closing quote is cut off too, so both are
            // added again.
            _subitem(s, "File", "\"size\":" + std::to_string(_n(1000, 9000000)) +
                                    ",\"mime\":\"application/pdf\",\"hash\":\"" + _uuid().substr(7, 32) + "\"");
        }
        s += "],\"checklist\":[";
        for (unsigned i = 0, n = _n(0, 4); i < n; ++i) {
            if (i) s += ',';
            _subitem(s, "ChecklistEntry", std::string("\"checked\":") + (_n(0, 1) ? "true" : "false") +
                                              ",\"position\":" + std::to_string(i));
        }
        s += "]}}";
    }

    std::mt19937 _gen;
};

// Built at the first call and shared by all source files that include this header, since an inline
// function's static is a single object.
inline std::string const& page() {
    static std::string const s = item_maker_t(1).items(25);
    return s;
}
// The first call builds the whole text, so a benchmark should make it before its clock starts.
inline std::string const& big() {
    static std::string const s = item_maker_t(2).items(10000);
    return s;
}

}  // namespace json_bench
