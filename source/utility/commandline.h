// Command-line parsing: a table of declared options and the process
// arguments (or one command-line string) become an ordered list of
// (option, value) items, or one std::runtime_error whose text is written for
// the user. Long options (--name, --name=value, --name value), clusters of
// one-letter options (-abc, -pvalue, -c5), "--" and a lone "-" ending the
// options, one option that collects the unnamed arguments, numeric,
// optional and repeatable values. Lengths and indexes count code points.
// Thread-safety: no shared state; a finished `values` is immutable and may
// be read from any thread.
#pragma once

#include <vector>

#include <boost/optional.hpp>

#include "velmora/u8string.h"

namespace commandline {

// The argument kind of an option; the numbers are fixed.
enum type_t {
    arg_none = 0,          // a flag
    arg_number = 1,        // one decimal int, required
    arg_text = 2,          // one text, required
    arg_optionaltext = 3,  // one text, may be absent (then empty)
    arg_numbers = 4,       // as arg_number, repeatable
    arg_texts = 5,         // as arg_text, repeatable
};

// One declared option. The first option of a table whose long name is empty
// receives the arguments that are not options.
struct option {
    option(char shortname, const velmora::u8string& longname, type_t type, bool required);
    option(const velmora::u8string& longname, type_t type, bool required);

    char shortname;  // 0: no one-letter form
    velmora::u8string longname;
    type_t type;
    bool required;
};

// What one occurrence carried.
struct value {
    value(const velmora::u8string& text, int number);

    velmora::u8string text;  // empty for a flag and an absent optional text
    int number;              // the numeric kinds' value, else 0
};

// The parsed arguments, complete when the constructor returns.
class values {
public:
    struct dataitem_t {
        option opt;
        value val;
    };
    using const_iterator = std::vector<dataitem_t>::const_iterator;

    // Every token of the line is an argument (no program name is skipped).
    values(const std::vector<option>& options, const velmora::u8string& line);
    // argv[0] (the program) is skipped. Arguments that are not valid text
    // throw the library's conversion error.
    values(const std::vector<option>& options, int argc, wchar_t** argv);
    values(const std::vector<option>& options, int argc, const wchar_t** argv);
    values(const std::vector<option>& options, int argc, char** argv);
    values(const std::vector<option>& options, int argc, const char** argv);

    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

    // The first item at or after `from` whose option has this long name
    // (exact comparison) or short letter; end() when there is none. Called
    // again from the item after a match, it walks a repeatable option.
    const_iterator find(const velmora::u8string& longname) const;
    const_iterator find(const velmora::u8string& longname, const_iterator from) const;
    const_iterator find(char shortname, const_iterator from) const;

    // A copy of the first option of the table with that letter or long name.
    // The letter 0 means "no short form" and never matches.
    static boost::optional<option> find(const std::vector<option>& options, char shortname);
    static boost::optional<option> find(const std::vector<option>& options, const velmora::u8string& longname);

private:
    void _parse(const std::vector<option>& options, const std::vector<velmora::u8string>& args);
    int _parseItem(const std::vector<option>& options, const velmora::u8string& arg,
                   boost::optional<velmora::u8string> next, bool& endOfOptions);
    void _add(const option& opt, const value& val);
    void _checkRequiredFilled(const std::vector<option>& options) const;

    std::vector<dataitem_t> _items;
};

}  // namespace commandline
