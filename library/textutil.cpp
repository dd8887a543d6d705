/*
 * Folds, compares, trims and reads text held as bytes, wide characters or u8string. The getline
 * overloads share one template, which takes the line end and optionally one character to drop; the
 * wide overloads then turn the finished line into a u8string. The comparisons give -1, 0 or 1,
 * folding whole code points for u8string but just A to Z for std::string.
 */
#include "velmora/textutil.h"

#include <cwctype>

namespace velmora {

namespace {

// C tolower is undefined for negative bytes; folding by hand gives the same
// answer for 'A'-'Z' in every locale and leaves the rest alone.
inline signed char _fold(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Bytes are ordered as signed values on every platform, so non-ASCII bytes sort before ASCII:
    // 0xC3 becomes -61, below 'a' at 97.
    return static_cast<signed char>(c);
}

template <typename C>
inline C _fold_ascii(C c) {
    return (c >= C('A') && c <= C('Z')) ? static_cast<C>(c - C('A') + C('a')) : c;
}

inline long _fold_codepoint(wchar_t c) {
    // towlower follows the C library's current locale, so the order of non-ASCII text can change
    // with setlocale.
    return static_cast<long>(std::towlower(static_cast<std::wint_t>(c)));
}

template <typename String, typename Stream, typename C>
boost::optional<String> _getline(Stream& in, C eol, C ignore, bool ignoring) {
    if (!in.good()) return boost::none;
    String line;
    for (;;) {
        auto got = in.get();
        // Reading past the end also clears good(), so a last line without a line end is still
        // returned, while "a\n" gives "a" and then none, not an extra empty line.
        if (!in.good()) {
            if (line.empty()) return boost::none;
            return line;
        }
        C c = static_cast<C>(got);
        // Tested before the ignored character: if both are the same, the line ends there.
        if (c == eol) return line;
        if (ignoring && c == ignore) continue;
        line.push_back(c);
    }
}

boost::optional<u8string> _to_u8(boost::optional<std::wstring> line) {
    if (!line) return boost::none;
    return u8string(*line);
}

}  // namespace

int icompare(const u8string& a, const u8string& b) {
    auto ia = a.begin(), ea = a.end();
    auto ib = b.begin(), eb = b.end();
    for (; ia != ea && ib != eb; ++ia, ++ib) {
        long ca = _fold_codepoint(*ia);
        long cb = _fold_codepoint(*ib);
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
    if (ia == ea && ib == eb) return 0;
    // The text that ran out first is a prefix of the other and sorts first.
    return ia == ea ? -1 : 1;
}

int icompare(const std::string& a, const std::string& b) {
    std::string::size_type n = a.size() < b.size() ? a.size() : b.size();
    for (std::string::size_type i = 0; i < n; ++i) {
        signed char ca = _fold(a[i]);
        signed char cb = _fold(b[i]);
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int icompare(const std::string& a, const char* b) {
    return icompare(a, std::string(b));
}

char tolower(const char& c) {
    return static_cast<char>(_fold(c));
}

std::string tolower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = _fold_ascii(c);
    return out;
}

std::wstring tolower(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = _fold_ascii(c);
    return out;
}

std::string trim(const std::string& s) {
    auto space = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    std::string::size_type front = 0, back = s.size();
    while (front < back && space(s[front])) ++front;
    while (back > front && space(s[back - 1])) --back;
    return s.substr(front, back - front);
}

boost::optional<std::string> getline(std::istream& in) {
    return _getline<std::string>(in, '\n', '\r', true);
}

boost::optional<std::string> getline(std::istream& in, char eol) {
    // The '\0' is just a filler, as ignoring is off: null bytes in a line are kept.
    return _getline<std::string>(in, eol, '\0', false);
}

boost::optional<std::string> getline(std::istream& in, char eol, char ignore) {
    return _getline<std::string>(in, eol, ignore, true);
}

boost::optional<u8string> getline(std::wistream& in) {
    return _to_u8(_getline<std::wstring>(in, L'\n', L'\r', true));
}

boost::optional<u8string> getline(std::wistream& in, wchar_t eol) {
    return _to_u8(_getline<std::wstring>(in, eol, L'\0', false));
}

boost::optional<u8string> getline(std::wistream& in, wchar_t eol, wchar_t ignore) {
    return _to_u8(_getline<std::wstring>(in, eol, ignore, true));
}

}  // namespace velmora
