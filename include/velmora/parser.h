// velmora::parser: a rule-combinator parser. A grammar is a tree of rules
// built at run time from handles joined with operators, and run top-down
// against a text in memory: greedy, with local backtracking only (a failing
// rule puts the position back; an alternative or repetition that matched is
// never undone). Every match yields a value text, by default the consumed
// input. Texts are bytes; a character is one char.
//
//   handle word = +(cset(range('a', 'z')));
//   source_t in(text);
//   if (auto v = (word >> ',' >> word).parse(in)) ...
//
// Character sets are in parser_cset.h, string sets in parser_sset.h, the
// RFC 5234 core rules in parser_core.h.
//
// Thread-safety: rules never change once built, so one grammar may be run by
// several threads at once (string sets excepted, see parser_sset.h); a
// source and a results map belong to one parse at a time. Named-rule tables
// are defined before they are shared.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/optional.h"

namespace velmora {

// The general library's ordered map: the standard one.
template <class K, class V, class Compare = std::less<K>, class Alloc = std::allocator<std::pair<const K, V>>>
using map = std::map<K, V, Compare, Alloc>;

namespace parser {

// Where named captures are recorded; a parse only adds or overwrites.
using results_t = velmora::map<std::string, std::string>;

// The text being parsed and the position reached in it. The caller keeps the
// string alive and unchanged while the source is in use.
struct source_t {
    source_t() = default;
    explicit source_t(const std::string& text) : begin(text.begin()), current(text.begin()), end(text.end()) {}
    // A source over a temporary would dangle at once.
    explicit source_t(std::string&&) = delete;

    std::string::const_iterator begin{};
    std::string::const_iterator current{};
    std::string::const_iterator end{};
};

namespace detail {

class rule_t;
class char_;
class cset_;
class eol_;
class alt_;
class chain_;

using rule_ptr = boost::shared_ptr<rule_t>;

// Membership of the 256 byte values; a char counts by its unsigned value.
struct cset_internals {
    std::uint32_t words[8];

    cset_internals() { init(); }
    explicit cset_internals(char c)
    {
        init();
        add(c);
    }

    void init()
    {
        for (auto& w : words) w = 0;
    }
    static std::pair<int, unsigned int> index_mask(char c)
    {
        unsigned b = static_cast<unsigned char>(c);
        return {static_cast<int>(b >> 5), 1u << (b & 31)};
    }
    void add(char c)
    {
        auto [i, m] = index_mask(c);
        words[i] |= m;
    }
    void remove(char c)
    {
        auto [i, m] = index_mask(c);
        words[i] &= ~m;
    }
    bool is_member(char c) const
    {
        auto [i, m] = index_mask(c);
        return (words[i] & m) != 0;
    }
    void add(const cset_internals& other)
    {
        for (int i = 0; i < 8; ++i) words[i] |= other.words[i];
    }
    void remove(const cset_internals& other)
    {
        for (int i = 0; i < 8; ++i) words[i] &= ~other.words[i];
    }
};

// What a rule hands down to its sub-rules.
struct options {
    explicit options(results_t* r) : nocase(false), results(r) {}
    bool nocase;
    results_t* results;
    // Guarded matches the current one runs inside; past cMaxDepth the whole
    // parse fails (rules that recur through names would exhaust the stack).
    int depth = 0;
};

constexpr int cMaxDepth = 2000;

// The abstract rule. Rule classes live in the library; the queries after
// dup serve the combining operators.
class rule_t {
public:
    rule_t() = default;
    rule_t(const rule_t&) = default;
    rule_t& operator=(const rule_t&) = delete;
    virtual ~rule_t();

    virtual boost::optional<std::string> subparse(source_t& src, options opt) const = 0;
    virtual std::string subtypeinfo() const = 0;
    virtual rule_ptr dup() const = 0;
    virtual bool nocombine() const;
    virtual boost::optional<std::string> is_stringable() const;
    virtual velmora::optional<cset_internals> is_mergeable() const;
    virtual char_* is_char();
    virtual cset_* is_cset();
    virtual eol_* is_eol();
    virtual alt_* is_alternate();
    virtual chain_* is_chain();

    // The guarded match: on failure the source is put back as it was. The
    // two forms without options start a parse, which fails as a whole, the
    // source put back, when its matches nest deeper than cMaxDepth.
    boost::optional<std::string> parse(source_t& src, options opt) const;
    boost::optional<std::string> parse(source_t& src, results_t& results) const;
    boost::optional<std::string> parse(source_t& src) const;
    std::string typeinfo() const { return subtypeinfo(); }
};

std::ostream& operator<<(std::ostream& os, const rule_t* rule);
std::ostream& operator<<(std::ostream& os, const rule_ptr& rule);

}  // namespace detail

// What a match callback receives: the source before and after its rule ran
// and the rule's value. The callback may change the value, empty it (the
// rule then fails) or move `after`.
struct found_t {
    source_t before;
    source_t after;
    boost::optional<std::string> result;
};

using callback_t = boost::function<void(found_t&)>;

// A shared reference to a rule. Operators never change their operands.
// Building a rule from an empty handle throws std::logic_error.
class handle {
public:
    handle() = default;
    explicit handle(detail::rule_t* rule);
    explicit handle(boost::shared_ptr<detail::rule_t> rule) : _rule(std::move(rule)) {}

    boost::shared_ptr<detail::rule_t> getrule() const { return _rule; }

    // The value of a match at the source's position, or nothing (the source
    // then unchanged). Matches a prefix; end the grammar with make_eoi() to
    // require the whole text. Matches nested deeper than detail::cMaxDepth
    // (named rules recurring once per level of a deeply nested text) fail
    // the whole parse.
    boost::optional<std::string> parse(source_t& src) const;
    boost::optional<std::string> parse(source_t& src, results_t& results) const;

    // The rule's description, "<uninitialized parser>" when empty.
    std::string debug() const;

    handle operator>>(const handle& next) const;  // sequence
    handle operator>>(char next) const;           // followed by that character
    handle operator|(const handle& other) const;  // first alternative that matches
    handle operator-() const;                     // optional: rep(0, 1)
    handle operator+() const;                     // one or more
    handle operator*() const;                     // zero or more
    // Set difference: this handle must be a character set; `other` a set, a
    // single character or make_eol() (CR and LF).
    handle operator-(const handle& other) const;
    handle operator-(char c) const;

    // Hands every match to `callback`.
    handle fn(callback_t callback) const;
    // Records the value of every match in the results map under `name`.
    handle capture(const std::string& name) const;

protected:
    boost::shared_ptr<detail::rule_t> _rule;
};

// The bound that stands for "no upper limit" in a repetition.
constexpr int cRepInfinite = 2147483646;

handle str(const std::string& text);      // that literal text
handle emit(const std::string& text);     // matches everywhere, consumes nothing, yields text
handle emit(char c);
handle omit(const handle& h);             // h, yielding the empty text
handle no_case(const handle& h);          // h, letters compared without case
handle peek(const handle& h);             // look-ahead: h must match; consumes nothing
handle rep(int min, int max, const handle& h);
handle rep(int n, const handle& h);
handle always_match(const std::string& result);  // matches everywhere, consumes nothing
handle never_match();

// Shared rules, built once.
handle make_boi();  // beginning of input
handle make_bol();  // beginning of a line (after CR or LF, or at the start)
handle make_eoi();  // end of input
handle make_eol();  // a line end: CR, LF, CR LF, LF CR, or the end of input
handle make_any();  // any one byte

// Rules referred to by name: defined in any order, recursive, looked up at
// parse time. Using a name that has no definition throws std::logic_error.
// Recursion is bounded: see handle::parse.
//
//   named_rules g;
//   auto expr = g["expr"];
//   expr = cset('(') >> -expr >> ')';
//
// A definition that refers back into its own table keeps the table alive;
// clear() drops the definitions and so releases such grammars.
class named_rules {
public:
    using table_t = std::map<std::string, boost::shared_ptr<detail::rule_t>>;

    // The handle of one name in one table; assigning a handle defines it.
    class obj : public handle {
    public:
        obj(const std::string& name, const boost::shared_ptr<table_t>& table);
        obj(const obj&) = default;
        obj& operator=(const handle& h);
        // Defines this name as a reference to the other name.
        obj& operator=(const obj& other) { return *this = static_cast<const handle&>(other); }

        const std::string& name() const { return _name; }

    private:
        std::string _name;
        boost::shared_ptr<table_t> _table;
    };

    named_rules();
    obj operator[](const std::string& name) const { return obj(name, _table); }
    const boost::shared_ptr<table_t>& table() const { return _table; }
    void clear();

private:
    boost::shared_ptr<table_t> _table;
};

}  // namespace parser
}  // namespace velmora
