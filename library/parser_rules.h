// The rule classes of the parser library, private to the library's sources.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "velmora/parser.h"
#include "velmora/parser_cset.h"

namespace velmora {
namespace parser {
namespace detail {

using result_t = boost::optional<std::string>;

// How a character code is written in descriptions: \t \n \r, 'c' for the
// printable ones, the decimal number otherwise.
std::string display(int code);

// The rule of a handle that is about to become part of a grammar.
rule_ptr _use(const handle& h);

// Matches one given byte. It can merge both ways: with a literal in a sequence and with a set in
// an alternation.
class char_ : public rule_t {
public:
    explicit char_(char c) : ch(c) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    // Copies the rule itself. In the classes that hold sub-rules the copy shares them, since only
    // the pointers are copied.
    rule_ptr dup() const override { return boost::make_shared<char_>(*this); }
    boost::optional<std::string> is_stringable() const override;
    velmora::optional<cset_internals> is_mergeable() const override;
    char_* is_char() override { return this; }
    char character() const { return ch; }

private:
    char ch;
};

// Matches a fixed text; an empty text matches without consuming. It can be joined with literals
// beside it, but not merged into a set, even when it is one character long.
class str_ : public rule_t {
public:
    explicit str_(std::string s) : text(std::move(s)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "str(" + text + ")"; }
    rule_ptr dup() const override { return boost::make_shared<str_>(*this); }
    boost::optional<std::string> is_stringable() const override;

private:
    std::string text;
};

// Adds text to the result without reading input. It does not report itself as stringable, because
// joined into a literal the text would have to appear in the input.
class emit_ : public rule_t {
public:
    explicit emit_(std::string s) : text(std::move(s)) {}
    result_t subparse(source_t&, options) const override { return text; }
    std::string subtypeinfo() const override { return "emit(" + text + ")"; }
    rule_ptr dup() const override { return boost::make_shared<emit_>(*this); }

private:
    std::string text;
};

// Repeats a rule between two inclusive limits, with cRepInfinite as the open upper one. The values
// of the repetitions are concatenated.
class rep_ : public rule_t {
public:
    rep_(int lo, int hi, rule_ptr r) : min(lo), max(hi), rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<rep_>(*this); }

private:
    std::int32_t min;
    std::int32_t max;
    rule_ptr rule;
};

// Rules that wrap one sub-rule.
class nocase_ : public rule_t {
public:
    explicit nocase_(rule_ptr r) : rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<nocase_>(*this); }

private:
    rule_ptr rule;
};

// Consumes what the wrapped rule matches but contributes an empty value, for example to leave
// separators out of a result.
class omit_ : public rule_t {
public:
    explicit omit_(rule_ptr r) : rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<omit_>(*this); }

private:
    rule_ptr rule;
};

// Tests what comes next without consuming it. Its value is empty, whatever the wrapped rule
// matched.
class peek_ : public rule_t {
public:
    explicit peek_(rule_ptr r) : rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<peek_>(*this); }

private:
    rule_ptr rule;
};

// Matches its rules one after the other and concatenates their values; one failure fails the whole
// chain.
class chain_ : public rule_t {
public:
    chain_(rule_ptr first, rule_ptr second) : rules{std::move(first), std::move(second)} {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<chain_>(*this); }
    // A chain that must not be combined hides itself here, so operator>> nests it as one unit in
    // place of extending a copy.
    chain_* is_chain() override { return nocombine() ? nullptr : this; }
    // Changes the rule in place. operator>> calls it on a fresh copy, before any other handle can
    // hold that copy.
    void add(rule_ptr r) { rules.push_back(std::move(r)); }

private:
    std::vector<rule_ptr> rules;
};

// Ordered choice: the position in rules is the priority, so a longer literal must stand before one
// that is its prefix.
class alt_ : public rule_t {
public:
    alt_(rule_ptr first, rule_ptr second) : rules{std::move(first), std::move(second)} {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<alt_>(*this); }
    alt_* is_alternate() override { return this; }
    void add(rule_ptr r) { rules.push_back(std::move(r)); }

private:
    std::vector<rule_ptr> rules;
};

// Matches with an empty value at the beginning of the source, and nowhere else.
class boi_ : public rule_t {
public:
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "boi"; }
    rule_ptr dup() const override { return boost::make_shared<boi_>(*this); }
};

// Matches with an empty value at the beginning of the source or right after a CR or LF.
class bol_ : public rule_t {
public:
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "bol"; }
    rule_ptr dup() const override { return boost::make_shared<bol_>(*this); }
};

// Matches with an empty value once all input is consumed, so ending a grammar with it rejects
// trailing text.
class eoi_ : public rule_t {
public:
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "eoi"; }
    rule_ptr dup() const override { return boost::make_shared<eoi_>(*this); }
};

// Matches one line end and returns the characters read, or an empty value at the end of input.
class eol_ : public rule_t {
public:
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "eol"; }
    rule_ptr dup() const override { return boost::make_shared<eol_>(*this); }
    // Lets the binary operator- recognise this rule and take CR and LF out of a set.
    eol_* is_eol() override { return this; }
};

// Gives a fixed outcome without looking at the input. The outcome is optional so that never_ can
// reuse the class with boost::none, which is a mismatch.
class always_ : public rule_t {
public:
    explicit always_(boost::optional<std::string> r) : result(std::move(r)) {}
    result_t subparse(source_t&, options) const override { return result; }
    std::string subtypeinfo() const override { return "always_match()"; }
    rule_ptr dup() const override { return boost::make_shared<always_>(*this); }

private:
    boost::optional<std::string> result;
};

class never_ : public always_ {
public:
    never_() : always_(boost::none) {}
    std::string subtypeinfo() const override { return "never_match()"; }
    // Overridden again so that a copy stays a never_ and keeps its own description.
    rule_ptr dup() const override { return boost::make_shared<never_>(*this); }
};

// ------------------------------------------------------------ character sets

class cset_translator;

// Matches one byte that belongs to a set. The add and remove methods change the rule in place, so
// they belong to the time before it is shared; the operators work on a copy or build a new rule.
class cset_ : public rule_t {
public:
    cset_() = default;
    explicit cset_(char c) : set(c) {}
    cset_(int lo, int hi) { add(lo, hi); }
    explicit cset_(const std::string& s) { add(s); }
    explicit cset_(const cset_item& item) { add(item); }
    // The union of two sets, as operator| needs it.
    cset_(const cset_internals& a, const cset_internals& b) : set(a) { set.add(b); }
    cset_(const cset_&) = default;

    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<cset_>(*this); }
    velmora::optional<cset_internals> is_mergeable() const override;
    cset_* is_cset() override { return this; }

    void add(char c) { set.add(c); }
    void add(int lo, int hi);
    void add(const std::string& s);
    void add(const cset_item& item);
    // Also the last step of adding a cset_item, which is turned into a temporary set first.
    void add(const cset_& other) { set.add(other.set); }
    void remove(char c) { set.remove(c); }
    void remove(const cset_& other) { set.remove(other.set); }

    const cset_internals& members() const { return set; }

    static const cset_translator xlate;

private:
    cset_internals set;
};

// ------------------------------------------------------------- string sets

class sset_collect1 {
public:
    // The first string fixes the length recorded for the group.
    explicit sset_collect1(const std::string& first) : length(first.size()) { add(first); }
    void add(const std::string& s);
    const std::vector<std::string>& fetch(bool lowered_list) const;
    boost::optional<std::string> find(const std::string& text, const boost::optional<std::string>& as_read) const;
    boost::optional<std::string> find_normalized(const std::string& text) const;
    static bool icompare(const std::string& a, const std::string& b);

private:
    // Mutable, as are the lists below, so that the const lookup methods are able to change them.
    mutable bool sorted = false;
    mutable bool lowered = false;
    mutable std::vector<std::string> strings;
    mutable std::vector<std::string> lowers;
    std::size_t length;
    // The members in icompare order (ties in byte order), for normalising.
    mutable bool iordered = false;
    mutable std::vector<std::string> istrings;
};

class sset_collect {
public:
    void add(const std::string& s);
    boost::shared_ptr<sset_collect1> findsize(std::size_t length) const;
    // text is taken by value, so the method has its own copy to work on.
    boost::optional<std::string> find_longest_match(std::string text, bool nocase, bool normalize) const;

private:
    // Copying the map copies the pointers, so a rule made by dup() shares the existing groups with
    // its source.
    std::map<std::size_t, boost::shared_ptr<sset_collect1>> groups;
};

// Reports itself neither as stringable nor as mergeable, so the operators keep it as a separate
// unit in chains and alternations.
class sset_ : public rule_t {
public:
    sset_(const std::string& first, bool normalize);
    sset_(const sset_&) = default;
    ~sset_() override;
    void add(const std::string& s);
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "sset()"; }
    rule_ptr dup() const override { return boost::make_shared<sset_>(*this); }

private:
    sset_collect strings;
    std::size_t shortest;
    std::size_t longest;
    bool normalize;
};

// ------------------------------------------- named rules, captures, callbacks

class namedrule_ : public rule_t {
public:
    namedrule_(std::string n, boost::shared_ptr<named_rules::table_t> t) : name(std::move(n)), table(std::move(t)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override { return "named_rule(" + name + ")"; }
    rule_ptr dup() const override { return boost::make_shared<namedrule_>(*this); }

private:
    std::string name;
    // A recursive grammar forms a cycle: the table owns a rule that, through this pointer, owns
    // the table. named_rules::clear() empties the table and so breaks it.
    boost::shared_ptr<named_rules::table_t> table;
};

// Stores the matched text under a name and passes the value on unchanged. A later match under the
// same name overwrites the earlier one, and an entry stays in the map even if an enclosing rule
// fails afterwards.
class namedresult_ : public rule_t {
public:
    namedresult_(std::string n, rule_ptr r) : name(std::move(n)), rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<namedresult_>(*this); }
    // Folding this rule into a neighbour would lose the name to store under.
    bool nocombine() const override { return true; }

private:
    std::string name;
    rule_ptr rule;
};

// Runs a callback after the wrapped rule has matched, with the positions before and after and the
// matched text. The new position and the result are read from that record once the callback
// returns. It runs at once, so it has already happened if an enclosing rule then fails.
class fn_ : public rule_t {
public:
    fn_(callback_t cb, rule_ptr r) : callback(std::move(cb)), rule(std::move(r)) {}
    result_t subparse(source_t& src, options opt) const override;
    std::string subtypeinfo() const override;
    rule_ptr dup() const override { return boost::make_shared<fn_>(*this); }
    // Merged into another rule, the match would no longer reach the callback.
    bool nocombine() const override { return true; }

private:
    callback_t callback;
    rule_ptr rule;
};

}  // namespace detail
}  // namespace parser
}  // namespace velmora
