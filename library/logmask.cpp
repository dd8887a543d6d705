#include "velmora/logmask.h"

#include <cctype>
#include <cstring>

namespace velmora {

namespace {

bool same_name(const std::string& line, std::size_t length, const char* name) {
    if (length != std::strlen(name)) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// A parameter name only counts where it is not the tail of a longer name
// ("xoauth_token=" is another parameter).
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// Where the value beginning at `at` ends: at a closing quote when it is
// quoted, else at the first separator of query strings, header parameters
// and JSON.
std::size_t value_end(const std::string& s, std::size_t at, bool quoted, char quote) {
    if (quoted) {
        std::size_t end = s.find(quote, at);
        return end == std::string::npos ? s.size() : end;
    }
    std::size_t end = at;
    while (end < s.size() && !std::strchr("&;, \t\"'}]\r\n", s[end])) ++end;
    return end;
}

// The end of the value at `at`; a value encoded once more ends at an encoded
// ampersand too.
std::size_t _end(const std::string& s, std::size_t at, bool quoted, char quote, bool encoded) {
    std::size_t end = value_end(s, at, quoted, quote);
    if (encoded) {
        const std::size_t amp = s.find("%26", at);
        if (amp != std::string::npos && amp < end) end = amp;
    }
    return end;
}

}  // namespace

std::string mask_credentials(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        // Header names stand at the start of the line; a folded line or a
        // line with spaces before the colon is no header of interest.
        for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"})
            if (same_name(line, colon, name)) return line.substr(0, colon + 1) + " " + logmask_text;
    }
    std::string out = line;
    // Longest names first is not needed: each match ends at its own '=' or
    // quote, so "oauth_token" never swallows "oauth_token_secret".
    for (const std::string name : {"oauth_token", "oauth_token_secret", "oauth_signature", "oauth_consumer_key"}) {
        std::size_t at = 0;
        while ((at = out.find(name, at)) != std::string::npos) {
            const std::size_t begin = at;
            at += name.size();
            // The name itself may be quoted, as a JSON member is.
            std::size_t after = at;
            if (begin > 0 && (out[begin - 1] == '"' || out[begin - 1] == '\'') && after < out.size() &&
                out[after] == out[begin - 1])
                ++after;
            else if (begin > 0 && is_name_char(out[begin - 1]))
                continue;
            if (after < out.size() && is_name_char(out[after])) continue;
            while (after < out.size() && (out[after] == ' ' || out[after] == '\t')) ++after;
            // URL-encoded once more, as inside a signature base string.
            bool encoded = false;
            if (after + 3 <= out.size() && out[after] == '%' && out[after + 1] == '3' &&
                (out[after + 2] == 'D' || out[after + 2] == 'd')) {
                encoded = true;
                after += 3;
            } else if (after < out.size() && (out[after] == '=' || out[after] == ':')) {
                ++after;
            } else {
                continue;
            }
            while (after < out.size() && (out[after] == ' ' || out[after] == '\t')) ++after;
            bool quoted = false;
            char quote = 0;
            if (!encoded && after < out.size() && (out[after] == '"' || out[after] == '\'')) {
                quoted = true;
                quote = out[after];
                ++after;
            }
            const std::size_t mask = std::strlen(logmask_text);
            // A value masked already (a line that passes two writers) stays
            // as it is; the mask's closing bracket would end an unquoted value.
            if (out.compare(after, mask, logmask_text) == 0 &&
                _end(out, after + mask, quoted, quote, encoded) == after + mask) {
                at = after + mask;
                continue;
            }
            const std::size_t end = _end(out, after, quoted, quote, encoded);
            if (end > after) out.replace(after, end - after, logmask_text);
            at = after + mask;
        }
    }
    return out;
}

}  // namespace velmora
