/*
 * Turns a command line, given as one string or as argc and argv, into an ordered list of option
 * and value pairs checked against a table of declared options. Each parsing constructor first
 * reduces its input to a vector of strings; _parse walks it and hands _parseItem one argument
 * together with its successor, and _parseItem reports how many of the two it used. Accepted items
 * are appended to _items, which the duplicate and required checks search by long name. An empty
 * long name is the key of the unnamed argument. Rejected input leaves the constructor as a
 * std::runtime_error with a readable text.
 */
#include "utility/commandline.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "velmora/number.h"

namespace commandline {

namespace {

using velmora::u8string;

bool allowMulti(type_t type) { return type == arg_numbers || type == arg_texts; }
bool isNumeric(type_t type) { return type == arg_number || type == arg_numbers; }
bool isOptional(type_t type) { return type == arg_optionaltext; }

u8string u8(wchar_t c) { return u8string(c); }

// Gives what follows the two dashes. A bare "--" gives an empty string, which is not the same as
// none: the caller reads it as the end of the options.
boost::optional<u8string> isLongPrefix(const u8string& s)
{
    if (s.length() >= 2 && s[0] == L'-' && s[1] == L'-') return s.substr(2);
    return boost::none;
}

// Likewise for one dash: "-" gives an empty string, "-ab" gives "ab", and "--ab" gives none, so
// the two prefix tests never both match.
boost::optional<u8string> isShortPrefix(const u8string& s)
{
    if (s.length() == 1 && s[0] == L'-') return u8string();
    if (s.length() >= 2 && s[0] == L'-' && s[1] != L'-') return s.substr(1);
    return boost::none;
}

u8string dequote(const u8string& s)
{
    // Only a complete pair is removed. The length test keeps a lone quote from counting as both
    // the opening and the closing one.
    const std::size_t n = s.length();
    if (n >= 2 && s[0] == L'"' && s[n - 1] == L'"') return s.substr(1, n - 2);
    return s;
}

// Splits at the first '=' only: "a=b=c" gives "a" and "b=c". "a=" gives a value that is present
// but empty, while "a" gives none, so the caller can tell whether a value was written.
std::pair<u8string, boost::optional<u8string>> spliteq(const u8string& s)
{
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (*it == L'=') {
            auto after = it;
            ++after;
            return {u8string(s.begin(), it), dequote(u8string(after, s.end()))};
        }
    }
    return {s, boost::none};
}

// Blanks (U+0020 only) separate arguments; a double-quoted group is one
// argument that keeps its quotes and ends at the closing quote. No escapes.
u8string token(u8string::const_iterator& it, u8string::const_iterator end)
{
    while (it != end && *it == L' ') ++it;
    // An empty result means the end of the line and nothing else, since a quoted empty group still
    // returns its two quotes. The constructor's loop relies on this to stop.
    if (it == end) return u8string();
    const auto start = it;
    if (*it == L'"') {
        ++it;
        while (it != end && *it != L'"') ++it;
        // Steps over the closing quote. An unclosed group runs to the end of the line, and dequote
        // then leaves its opening quote in place.
        if (it != end) ++it;
    } else {
        while (it != end && *it != L' ') ++it;
    }
    return u8string(start, it);
}

namespace x {

// The [[noreturn]] here and on the helpers below matters: callers dereference an optional right
// after calling one of them for the empty case, so none of them may return.
[[noreturn]] void raise(const u8string& text) { throw std::runtime_error(text.string()); }

[[noreturn]] void required(const u8string& name)
{
    if (name.empty()) raise("argument required, not provided");
    raise(u8string("option '") + name + "' required, not provided");
}

[[noreturn]] void noarg(const u8string& name)
{
    raise(u8string("argument provided on option '") + name + "' that takes no argument");
}

[[noreturn]] void reqarg(const u8string& name)
{
    raise(u8string("argument required for option '") + name + "', none provided");
}

[[noreturn]] void unknown(const u8string& name)
{
    u8string text("unrecognized argument");
    if (!name.empty()) text += u8string(" '") + name + "'";
    raise(text);
}

[[noreturn]] void dup(const u8string& name)
{
    if (name.empty()) raise("only one unnamed option allowed");
    raise(u8string("multiple '") + name + "' options, only one allowed");
}

// The name and the offending text are each left out when empty. With both, it reads: numeric
// argument required for option 'n', "abc" found.
[[noreturn]] void num(const u8string& name, const u8string& found)
{
    u8string text("numeric argument required");
    if (!name.empty()) text += u8string(" for option '") + name + "'";
    if (!found.empty()) text += u8string(", \"") + found + "\" found";
    raise(text);
}

[[noreturn]] void num(const u8string& name) { num(name, u8string()); }

}  // namespace x

template <typename Char>
std::vector<u8string> argumentsOf(int argc, Char** argv)
{
    std::vector<u8string> args;
    if (argv == nullptr) return args;
    // Starts at 1 to skip the program's name, and stops at a null entry even when argc promises
    // more.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace

option::option(char shortname_, const velmora::u8string& longname_, type_t type_, bool required_)
    : shortname(shortname_), longname(longname_), type(type_), required(required_)
{
}

// A short name of 0 means that the option has no short form.
option::option(const velmora::u8string& longname_, type_t type_, bool required_)
    : option(0, longname_, type_, required_)
{
}

value::value(const velmora::u8string& text_, int number_) : text(text_), number(number_) {}

values::values(const std::vector<option>& options, const velmora::u8string& line)
{
    std::vector<u8string> args;
    auto it = line.begin();
    const auto end = line.end();
    for (u8string t = token(it, end); !t.empty(); t = token(it, end)) args.push_back(std::move(t));
    _parse(options, args);
}

values::values(const std::vector<option>& options, int argc, wchar_t** argv)
{
    _parse(options, argumentsOf(argc, argv));
}

values::values(const std::vector<option>& options, int argc, const wchar_t** argv)
{
    _parse(options, argumentsOf(argc, argv));
}

values::values(const std::vector<option>& options, int argc, char** argv)
{
    _parse(options, argumentsOf(argc, argv));
}

values::values(const std::vector<option>& options, int argc, const char** argv)
{
    _parse(options, argumentsOf(argc, argv));
}

values::const_iterator values::find(const velmora::u8string& longname) const { return find(longname, begin()); }

// Searches from `from` onwards, so passing the position after a hit walks through the repeats of
// an option that may occur several times.
values::const_iterator values::find(const velmora::u8string& longname, const_iterator from) const
{
    for (; from != end(); ++from)
        if (from->opt.longname == longname) return from;
    return end();
}

values::const_iterator values::find(char shortname, const_iterator from) const
{
    for (; from != end(); ++from)
        if (from->opt.shortname == shortname) return from;
    return end();
}

boost::optional<option> values::find(const std::vector<option>& options, char shortname)
{
    // 0 marks an option without a short form; it must not match a NUL in a cluster.
    if (shortname == 0) return boost::none;
    for (const option& o : options)
        if (o.shortname == shortname) return o;
    return boost::none;
}

// The first declaration wins when a long name is listed twice. An empty name finds the option that
// receives unnamed arguments.
boost::optional<option> values::find(const std::vector<option>& options, const velmora::u8string& longname)
{
    for (const option& o : options)
        if (o.longname == longname) return o;
    return boost::none;
}

void values::_parse(const std::vector<option>& options, const std::vector<velmora::u8string>& args)
{
    bool endOfOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        boost::optional<u8string> next;
        if (i + 1 < args.size()) next = args[i + 1];
        // 2 means that the next argument was used up as this one's value, so it must not be parsed
        // again as an item of its own.
        if (_parseItem(options, args[i], next, endOfOptions) == 2) ++i;
    }
    // Runs after the whole line is read, so required options may stand anywhere in it.
    _checkRequiredFilled(options);
}

// Tries a long option, then a cluster of short ones, then the unnamed argument. Returns 1, or 2
// when a long option also took `next` as its value; `endOfOptions` carries over to the following
// calls.
int values::_parseItem(const std::vector<option>& options, const velmora::u8string& arg,
                       boost::optional<velmora::u8string> next, bool& endOfOptions)
{
    // An argument that looks like an option (negative numbers included) is
    // never taken as the value of the one before it.
    if (next && (isLongPrefix(*next) || isShortPrefix(*next))) next = boost::none;

    if (!endOfOptions) {
        if (auto t = isLongPrefix(arg)) {
            if (t->empty()) {
                // The marker itself is not stored. From here on arguments that start with a dash
                // are unnamed ones too, so "-- -x" passes "-x" as plain text.
                endOfOptions = true;
                return 1;
            }
            auto [name, eqvalue] = spliteq(*t);
            const boost::optional<option> opt = find(options, name);
            if (!opt) x::unknown(name);
            const u8string& longname = opt->longname;

            int consumed = 1;
            u8string text;
            // A value after '=' goes first and leaves the next argument alone: "--n=5" uses one
            // argument, "--n 5" two. It is also the way to give a long option a value that starts
            // with a dash.
            if (eqvalue) {
                if (opt->type == arg_none) x::noarg(longname);
                text = *eqvalue;
            } else if (opt->type != arg_none) {
                if (next) {
                    text = *next;
                    // Without a value an optional text stays empty, so "--name" and "--name="
                    // store the same thing.
                    consumed = 2;
                } else if (!isOptional(opt->type)) {
                    x::reqarg(longname);
                }
            }
            // Compared by long name, so the short and the long form of one option count as the
            // same option.
            if (!allowMulti(opt->type) && find(longname) != end()) x::dup(longname);

            if (opt->type == arg_none) {
                _add(*opt, value(u8string(), 0));
            } else if (isNumeric(opt->type)) {
                try {
                    const int number = velmora::val<int>(text);
                    _add(*opt, value(text, number));
                } catch (const std::exception&) {
                    // Raised from the handler, outside the try, so this error is not caught here
                    // and reaches the caller with the option's name.
                    x::num(longname, text);
                }
            } else {
                _add(*opt, value(text, 0));
            }
            return consumed;
        }

        if (auto t = isShortPrefix(arg)) {
            if (t->empty()) {
                endOfOptions = true;
                return 1;
            }
            auto it = t->begin();
            const auto e = t->end();
            // One argument may hold several letters. With v and q taking no value and n a number,
            // "-vn12q" stores v, then n as 12, then q. The next argument is never used as a value
            // here.
            while (it != e) {
                const wchar_t c = *it;
                ++it;
                // Must come before the narrowing to char: a character such as U+0161 could
                // otherwise turn into 0x61 and match the option 'a'.
                if (c < 0 || c > 127) x::unknown(u8(c));
                const boost::optional<option> opt = find(options, static_cast<char>(c));
                if (!opt) x::unknown(u8(c));
                const u8string letter = u8(static_cast<wchar_t>(opt->shortname));
                if (!allowMulti(opt->type) && find(opt->longname) != end()) x::dup(letter);

                if (opt->type == arg_none) {
                    if (it != e && *it == L'=') x::noarg(letter);
                    _add(*opt, value(u8string(), 0));
                    continue;
                }
                if (isNumeric(opt->type)) {
                    // The '=' is optional, so "-n12" and "-n=12" mean the same.
                    if (it != e && *it == L'=') ++it;
                    u8string digits;
                    // Stops at the first character that is not a digit, which the loop then reads
                    // as the next option letter. A sign is no digit, so "-n-5" fails as having no
                    // number.
                    while (it != e && *it >= L'0' && *it <= L'9') {
                        digits.push_back(*it);
                        ++it;
                    }
                    if (digits.empty()) x::num(letter);
                    // Digits only, but a run beyond int is no value either.
                    int number = 0;
                    try {
                        number = velmora::val<int>(digits);
                    } catch (const std::exception&) {
                        x::num(letter, digits);
                    }
                    _add(*opt, value(digits, number));
                    continue;
                }
                if (it == e && !isOptional(opt->type)) x::reqarg(letter);
                // A text option takes the rest of the cluster unparsed and ends it: in "-ofile"
                // the letters of "file" are not looked up as options.
                _add(*opt, value(u8string(it, e), 0));
                break;
            }
            return 1;
        }
    }

    // Unnamed arguments go to the option declared with an empty long name. Without one, or when it
    // takes no value, the argument is rejected as unrecognized.
    const boost::optional<option> opt = find(options, u8string());
    if (!opt || opt->type == arg_none) x::unknown(arg);
    if (!allowMulti(opt->type) && find(u8string()) != end()) x::dup(u8string());
    if (isNumeric(opt->type)) {
        try {
            const int number = velmora::val<int>(arg);
            _add(*opt, value(arg, number));
        } catch (const std::exception&) {
            x::num(u8string(), arg);
        }
    } else {
        // The quotes kept by token come off here. Because they were still on during the prefix
        // tests, a quoted "-x" is not taken for an option and is stored as -x.
        _add(*opt, value(dequote(arg), 0));
    }
    return 1;
}

// Appending keeps the order of the command line, which the searches through _items follow.
void values::_add(const option& opt, const value& val) { _items.push_back(dataitem_t{opt, val}); }

void values::_checkRequiredFilled(const std::vector<option>& options) const
{
    for (const option& o : options)
        if (o.required && find(o.longname) == end()) x::required(o.longname);
}

}  // namespace commandline
