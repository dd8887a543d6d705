// Small text helpers: case-insensitive comparison, ASCII lower-casing,
// trimming and reading one line from a stream. No state; safe on any thread
// (the code-point comparison reads the process's C locale).
#pragma once

#include <istream>
#include <string>

#include <boost/optional.hpp>

#include "velmora/u8string.h"

namespace velmora {

// -1, 0 or 1. The u8string form folds code points with the C library's
// wide-character lower-casing; the byte form folds only 'A'-'Z' and orders
// bytes as signed values, so bytes 0x80 and above sort before ASCII.
int icompare(const u8string& a, const u8string& b);
int icompare(const std::string& a, const std::string& b);
int icompare(const std::string& a, const char* b);

inline bool iequals(const u8string& a, const u8string& b) {
    return icompare(a, b) == 0;
}
inline bool iequals(const std::string& a, const std::string& b) {
    return icompare(a, b) == 0;
}
inline bool iequals(const std::string& a, const char* b) {
    return icompare(a, b) == 0;
}
inline bool iless(const u8string& a, const u8string& b) {
    return icompare(a, b) < 0;
}
inline bool iless(const std::string& a, const std::string& b) {
    return icompare(a, b) < 0;
}

namespace functors {
// Ordering for standard containers keyed case-insensitively.
struct iless {
    bool operator()(const std::string& a, const std::string& b) const { return velmora::iless(a, b); }
};
}  // namespace functors

// 'A'-'Z' become lower case; every other value comes back unchanged.
char tolower(const char& c);
std::string tolower(const std::string& s);
std::wstring tolower(const std::wstring& s);

// Without leading and trailing space, CR, LF and tab.
std::string trim(const std::string& s);

// The next line without its line end, the ignored character dropped wherever
// it stands; nothing at the end of input. Defaults: LF ends, CR is ignored;
// with a line end alone nothing is ignored.
boost::optional<std::string> getline(std::istream& in);
boost::optional<std::string> getline(std::istream& in, char eol);
boost::optional<std::string> getline(std::istream& in, char eol, char ignore);
// Wide forms: the line's code points as UTF-8 text; a value that is no code
// point throws the default policy's conversion error.
boost::optional<u8string> getline(std::wistream& in);
boost::optional<u8string> getline(std::wistream& in, wchar_t eol);
boost::optional<u8string> getline(std::wistream& in, wchar_t eol, wchar_t ignore);

}  // namespace velmora
