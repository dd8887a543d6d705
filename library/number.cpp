/*
 * Turns integers and doubles into text, and text into reals. Integers are split digit by digit,
 * least significant first, while doubles go through string streams with the classic locale, so the
 * decimal point stays a dot whatever the global locale is. The formatter for doubles handles whole
 * part and fraction separately and borrows the integer routine for the fraction's digits.
 */
#include "velmora/number.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <locale>
#include <sstream>

namespace velmora {

namespace {

const char cLowerDigits[] = "0123456789abcdef";
const char cUpperDigits[] = "0123456789ABCDEF";

// Digits least significant first, padded, signed, then reversed once.
std::string _ustr(unsigned long value, unsigned long min_digits, bool negative) {
    // Zero yields no digits, so with min_digits 0 the result is an empty string.
    std::string out;
    while (value != 0) {
        out.push_back(cLowerDigits[value % 10]);
        value /= 10;
    }
    // Padding precedes the sign, so the sign does not count as a digit: 7 with three digits,
    // negative, goes "7", "700", "700-", "-007".
    if (out.size() < min_digits) out.append(min_digits - out.size(), '0');
    if (negative) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

// The stream's fixed notation: the rounding printf("%.*f") gives.
std::string _fixed(double value, int precision) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios_base::fixed, std::ios_base::floatfield);
    out.precision(precision);
    out << value;
    return out.str();
}

// Decimal digits of a non-negative integral double, exactly.
std::string _whole_digits(double whole) {
    // 1e19 lies below 2^64, so the cast fits a 64-bit unsigned long.
    if (whole < 1e19) return _ustr(static_cast<unsigned long>(whole), 0, false);
    return _fixed(whole, 0);
}

template <typename T>
T _read_real(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in.unsetf(std::ios_base::skipws);
    // Text that does not start with a number, a leading space included, throws from the
    // extraction; "1.5x" is read as 1.5 and fails at the check for leftovers.
    in.exceptions(std::ios_base::failbit | std::ios_base::badbit);
    T value{};
    in >> value;
    // Characters left after the number.
    if (!in.eof() && in.rdbuf()->sgetc() != std::char_traits<char>::eof()) velmora::toss(std::bad_cast());
    return value;
}

}  // namespace

std::string _ustr(unsigned long value, unsigned long min_digits) {
    return _ustr(value, min_digits, false);
}

std::string _sstr(long value, unsigned long min_digits) {
    // Negating in unsigned arithmetic also works for the smallest long, whose positive counterpart
    // does not fit a long.
    if (value < 0) return _ustr(0ul - static_cast<unsigned long>(value), min_digits, true);
    return _ustr(static_cast<unsigned long>(value), min_digits, false);
}

std::string hexstr(unsigned long value, unsigned long min_digits, bool upper) {
    const char* digits = upper ? cUpperDigits : cLowerDigits;
    std::string out;
    while (value != 0) {
        out.push_back(digits[value & 0xF]);
        value >>= 4;
    }
    std::reverse(out.begin(), out.end());
    if (out.size() < min_digits) out.insert(0, min_digits - out.size(), '0');
    return out;
}

std::string _fstr(double value, unsigned long min_fraction, unsigned long max_fraction) {
    if (min_fraction == unset_digits && max_fraction == unset_digits) {
        min_fraction = 0;
        max_fraction = 15;
    } else if (max_fraction == unset_digits) {
        max_fraction = min_fraction;
    }
    // Equal limits leave no zeros to trim, and infinities and NaN have no digits to split.
    if (min_fraction == max_fraction || !std::isfinite(value))
        return _fixed(value, static_cast<int>(max_fraction));

    double whole = 0;
    double fraction = std::modf(value, &whole);
    double limit = std::pow(10.0, static_cast<int>(max_fraction));
    double scaled = std::fabs(fraction) * limit;
    double rounded = std::floor(scaled);
    if (scaled - rounded >= 0.5) rounded += 1;
    // The fraction rounded up to a whole unit: 1.999 with at most 2 digits scales to 99.9, rounds
    // to 100 and carries, giving "2". The sign comes from value because whole may be zero.
    if (rounded >= limit) {
        rounded = 0;
        whole += std::signbit(value) ? -1 : 1;
    }

    std::string digits = _whole_digits(rounded);
    if (digits.size() < max_fraction) digits.insert(0, max_fraction - digits.size(), '0');
    while (digits.size() > min_fraction && digits.back() == '0') digits.pop_back();

    // modf keeps the sign on a zero whole part, so -0.25 still prints its minus.
    std::string out = _fixed(whole, 0);
    if (!digits.empty()) {
        out.push_back('.');
        out += digits;
    }
    return out;
}

unsigned char hexdigitvalue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
    velmora::toss(std::bad_cast());
}

namespace detail {

float _parse_real(const std::string& text, float*) {
    return _read_real<float>(text);
}

double _parse_real(const std::string& text, double*) {
    return _read_real<double>(text);
}

}  // namespace detail

}  // namespace velmora
