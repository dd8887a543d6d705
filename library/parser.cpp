// The parser library: rules, handles, the elementary rules and combinators.
#include <cctype>
#include <ostream>
#include <stdexcept>

#include "parser_rules.h"
#include "velmora/toss.h"

namespace velmora {
namespace parser {
namespace detail {

// ------------------------------------------------------------------ rule_t

rule_t::~rule_t() = default;

// The defaults from here on describe a rule that cannot be merged with its neighbours; the
// operators of handle then wrap it as it is. Rule classes override just the answers that differ.
bool rule_t::nocombine() const { return false; }
boost::optional<std::string> rule_t::is_stringable() const { return boost::none; }
velmora::optional<cset_internals> rule_t::is_mergeable() const { return boost::none; }
// These queries stand in for a cast: a null result means the rule is of another kind.
char_* rule_t::is_char() { return nullptr; }
cset_* rule_t::is_cset() { return nullptr; }
eol_* rule_t::is_eol() { return nullptr; }
alt_* rule_t::is_alternate() { return nullptr; }
chain_* rule_t::is_chain() { return nullptr; }

namespace {

// Leaves a parse whose matches nest too deeply; caught where the parse began.
struct too_deep_t {};

// Where a parse from outside enters the grammar. Nested rules call rule_t::parse with options
// directly, so the depth exception unwinds through all of them to this point and becomes an
// ordinary mismatch.
result_t _start(const rule_t& rule, source_t& src, options opt)
{
    const source_t saved = src;
    try {
        return rule.parse(src, opt);
    } catch (const too_deep_t&) {
        // The exception skips the rewinding in rule_t::parse, so the position is put back here.
        src = saved;
        return boost::none;
    }
}

}  // namespace

boost::optional<std::string> rule_t::parse(source_t& src, options opt) const
{
    // opt is passed by value, so the depth grows along one path of nested calls and needs no
    // decrement; sibling rules start from the same depth.
    if (++opt.depth > cMaxDepth) toss(too_deep_t());
    // Rewinding happens here for all rules, so a subparse may fail after consuming input: "abc"
    // tried on "abd" has moved two characters when it gives up.
    const source_t saved = src;
    boost::optional<std::string> r = subparse(src, opt);
    if (!r) src = saved;
    return r;
}

boost::optional<std::string> rule_t::parse(source_t& src, results_t& results) const
{
    return _start(*this, src, options(&results));
}

// Without a results map, named captures still match but store nothing.
boost::optional<std::string> rule_t::parse(source_t& src) const { return _start(*this, src, options(nullptr)); }

std::ostream& operator<<(std::ostream& os, const rule_t* rule)
{
    return os << (rule ? rule->typeinfo() : std::string("<uninitialized parser>"));
}
std::ostream& operator<<(std::ostream& os, const rule_ptr& rule) { return os << rule.get(); }

std::string display(int code)
{
    switch (code) {
    case 9: return "\\t";
    case 10: return "\\n";
    case 13: return "\\r";
    default: break;
    }
    if (code < 32 || code > 126) return std::to_string(code);
    return std::string{'\'', static_cast<char>(code), '\''};
}

// Rejects an empty handle while the grammar is being built, so the rules can use their sub-rule
// pointers without a null check at each parse.
rule_ptr _use(const handle& h)
{
    rule_ptr r = h.getrule();
    if (!r) toss(std::logic_error("<uninitialized parser> used to build a rule"));
    return r;
}

namespace {

// The cast matters for bytes above 127: where char is signed they would reach the ctype functions
// as negative values, which is undefined.
int _upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }
int _lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }
int _byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

// ---------------------------------------------------------- elementary rules

result_t char_::subparse(source_t& src, options opt) const
{
    if (src.current == src.end) return boost::none;
    const char in = *src.current;
    const bool ok = opt.nocase ? (_byte(in) == _upper(ch) || _byte(in) == _lower(ch)) : in == ch;
    if (!ok) return boost::none;
    ++src.current;
    // The result is the character as read, so a case-insensitive match keeps the input's case.
    return std::string(1, in);
}

std::string char_::subtypeinfo() const { return "char(" + display(ch) + ")"; }

boost::optional<std::string> char_::is_stringable() const
{
    if (nocombine()) return boost::none;
    return std::string(1, ch);
}

velmora::optional<cset_internals> char_::is_mergeable() const
{
    if (nocombine()) return boost::none;
    return cset_internals(ch);
}

result_t str_::subparse(source_t& src, options opt) const
{
    std::string value;
    for (char want : text) {
        if (src.current == src.end) return boost::none;
        const char in = *src.current;
        if (opt.nocase ? _lower(in) != _lower(want) : in != want) return boost::none;
        value += in;
        ++src.current;
    }
    return value;
}

boost::optional<std::string> str_::is_stringable() const
{
    if (nocombine()) return boost::none;
    return text;
}

// ------------------------------------------------------------ wrapping rules

result_t rep_::subparse(source_t& src, options opt) const
{
    // Greedy, and nothing is given back: *DIGIT >> DIGIT fails on "12", because the repetition
    // takes both digits.
    std::string value;
    int count = 0;
    while (count < max && src.current != src.end) {
        const auto before = src.current;
        result_t r = rule->parse(src, opt);
        if (!r) break;
        value += *r;
        ++count;
        // A rule that matched without consuming would only ever match that
        // way again, whatever the maximum: stop once the minimum is met.
        if (src.current == before && count >= min) break;
    }
    // rep(2, 4, DIGIT) fails on "1x" with a count of 1, and on "12345" takes four digits and
    // leaves the 5.
    if (count < min) return boost::none;
    return value;
}

std::string rep_::subtypeinfo() const
{
    std::string s = "rep(" + std::to_string(min) + ",";
    s += max == cRepInfinite ? std::string("inf, ") : std::to_string(max) + ", ";
    return s + rule->typeinfo() + ")";
}

result_t nocase_::subparse(source_t& src, options opt) const
{
    // Set on this call's own copy of opt, so it reaches the wrapped rule and what lies below it,
    // but not the rules that follow.
    opt.nocase = true;
    return rule->parse(src, opt);
}

std::string nocase_::subtypeinfo() const { return "nocase(" + rule->typeinfo() + ")"; }

result_t omit_::subparse(source_t& src, options opt) const
{
    // Input is consumed, yet the value is empty. An empty string is a match; only boost::none
    // means failure.
    if (!rule->parse(src, opt)) return boost::none;
    return std::string();
}

std::string omit_::subtypeinfo() const { return "omit(" + rule->typeinfo() + ")"; }

result_t peek_::subparse(source_t& src, options opt) const
{
    // The wrapped rule moves a copy, so src stays where it was. Captures and callbacks inside it
    // still take effect, since opt is handed on unchanged.
    source_t copy = src;
    if (!rule->parse(copy, opt)) return boost::none;
    return std::string();
}

std::string peek_::subtypeinfo() const { return "peek(" + rule->typeinfo() + ")"; }

result_t chain_::subparse(source_t& src, options opt) const
{
    std::string value;
    for (const auto& r : rules) {
        result_t v = r->parse(src, opt);
        if (!v) return boost::none;
        value += *v;
    }
    return value;
}

std::string chain_::subtypeinfo() const
{
    std::string s = "(";
    for (std::size_t i = 0; i < rules.size(); ++i) s += (i ? " >> " : "") + rules[i]->typeinfo();
    return s + ")";
}

result_t alt_::subparse(source_t& src, options opt) const
{
    // The first match wins and later alternatives are not tried again if a following rule fails:
    // str("a") | str("ab") takes just "a" from "ab". A failed alternative has already rewound src.
    for (const auto& r : rules)
        if (result_t v = r->parse(src, opt)) return v;
    return boost::none;
}

std::string alt_::subtypeinfo() const
{
    std::string s = "(";
    for (std::size_t i = 0; i < rules.size(); ++i) s += (i ? " | " : "") + rules[i]->typeinfo();
    return s + ")";
}

// ------------------------------------------------------------------ anchors

result_t boi_::subparse(source_t& src, options) const
{
    if (src.current != src.begin) return boost::none;
    return std::string();
}

result_t bol_::subparse(source_t& src, options) const
{
    // At the beginning there is no previous character to look at, so that case is settled before
    // stepping back.
    if (src.current != src.begin) {
        const char prev = *(src.current - 1);
        if (prev != '\r' && prev != '\n') return boost::none;
    }
    return std::string();
}

result_t eoi_::subparse(source_t& src, options) const
{
    if (src.current != src.end) return boost::none;
    return std::string();
}

result_t eol_::subparse(source_t& src, options) const
{
    // The end of input counts as a line end with an empty value, so a last line needs no
    // terminator.
    if (src.current == src.end) return std::string();
    const char first = *src.current;
    if (first != '\r' && first != '\n') return boost::none;
    std::string value(1, first);
    ++src.current;
    // Either order of the two characters is one line end, while "\n\n" is two, and only the first
    // is taken here.
    const char pair = first == '\r' ? '\n' : '\r';
    if (src.current != src.end && *src.current == pair) {
        value += pair;
        ++src.current;
    }
    return value;
}

}  // namespace detail

// ------------------------------------------------------------------ handle

using detail::_use;
using detail::rule_ptr;

// Takes ownership of a rule fresh from new; the same raw pointer must not be given to a second
// handle.
handle::handle(detail::rule_t* rule) : _rule(rule) {}

boost::optional<std::string> handle::parse(source_t& src) const
{
    // Parsing with an empty handle is a plain mismatch, whereas building a rule from one throws.
    if (!_rule) return boost::none;
    return _rule->parse(src);
}

boost::optional<std::string> handle::parse(source_t& src, results_t& results) const
{
    if (!_rule) return boost::none;
    return _rule->parse(src, results);
}

std::string handle::debug() const { return _rule ? _rule->typeinfo() : std::string("<uninitialized parser>"); }

// Two literals are joined into one str_, so str("ab") >> str("c") becomes str("abc"). Otherwise a
// chain on the left is extended, and anything else starts a new chain.
handle handle::operator>>(const handle& next) const
{
    rule_ptr a = _use(*this), b = _use(next);
    if (auto left = a->is_stringable())
        if (auto right = b->is_stringable()) return str(*left + *right);
    if (a->is_chain()) {
        // Other handles may share this chain, so a copy is extended: after y = x >> c, x still
        // matches what it did before.
        rule_ptr copy = a->dup();
        copy->is_chain()->add(b);
        return handle(copy);
    }
    return handle(new detail::chain_(a, b));
}

// cset of one character is a char_, which can be joined to a literal before it.
handle handle::operator>>(char next) const { return *this >> cset(next); }

handle handle::operator|(const handle& other) const
{
    rule_ptr a = _use(*this), b = _use(other);
    // Two sets become their union, tested in one step. Order does not matter here, as each side
    // would take exactly one character.
    if (auto left = a->is_mergeable())
        if (auto right = b->is_mergeable()) return handle(new detail::cset_(*left, *right));
    // Appending at the end keeps the earlier alternatives first in priority; the copy leaves other
    // owners of the rule untouched.
    if (a->is_alternate()) {
        rule_ptr copy = a->dup();
        copy->is_alternate()->add(b);
        return handle(copy);
    }
    return handle(new detail::alt_(a, b));
}

handle handle::operator-() const { return rep(0, 1, *this); }
handle handle::operator+() const { return rep(1, cRepInfinite, *this); }
handle handle::operator*() const { return rep(0, cRepInfinite, *this); }

// ---------------------------------------------------------------- builders

handle str(const std::string& text) { return handle(new detail::str_(text)); }
handle emit(const std::string& text) { return handle(new detail::emit_(text)); }
handle emit(char c) { return emit(std::string(1, c)); }
handle omit(const handle& h) { return handle(new detail::omit_(_use(h))); }
handle no_case(const handle& h) { return handle(new detail::nocase_(_use(h))); }
handle peek(const handle& h) { return handle(new detail::peek_(_use(h))); }
handle rep(int min, int max, const handle& h) { return handle(new detail::rep_(min, max, _use(h))); }
handle rep(int n, const handle& h) { return rep(n, n, h); }
handle always_match(const std::string& result) { return handle(new detail::always_(result)); }
handle never_match() { return handle(new detail::never_()); }

// The anchor rules hold no state, so one instance serves all callers.
handle make_boi()
{
    static const handle h(new detail::boi_());
    return h;
}

handle make_bol()
{
    static const handle h(new detail::bol_());
    return h;
}

handle make_eoi()
{
    static const handle h(new detail::eoi_());
    return h;
}

handle make_eol()
{
    static const handle h(new detail::eol_());
    return h;
}

handle make_any()
{
    // Matches one byte of any value, but not the end of input. Being a set, it can stand on the
    // left of the binary operator-.
    static const handle h = crange(0, 255);
    return h;
}

}  // namespace parser
}  // namespace velmora
