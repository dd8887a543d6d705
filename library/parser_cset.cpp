// Character sets of the parser library and the set difference.
#include <cctype>
#include <stdexcept>

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

#include "parser_rules.h"
#include "velmora/toss.h"

namespace velmora {
namespace parser {
namespace detail {

// Turns a set item into a set.
class cset_translator : public boost::static_visitor<cset_> {
public:
    // A blank item gives an empty set, so the trailing arguments a caller of cset() leaves out add
    // nothing.
    cset_ operator()(boost::none_t) const { return cset_(); }
    cset_ operator()(char c) const { return cset_(c); }
    cset_ operator()(const std::pair<int, int>& r) const { return cset_(r.first, r.second); }
    cset_ operator()(const std::string& s) const { return cset_(s); }
};

// Defined here because the header only declares the visitor's type.
const cset_translator cset_::xlate;

void cset_::add(int lo, int hi)
{
    if (lo > hi) return;
    // Bounds wrap modulo 256, so a span of 256 or more is every byte; the
    // count is kept in 64 bits so that hi may be INT_MAX.
    const long long span = static_cast<long long>(hi) - lo;
    // Both ends are included, and 256 steps already cover every byte. A range of 250 to 260 adds
    // 250 to 255 and then 0 to 4.
    const long long last = span >= 255 ? static_cast<long long>(lo) + 255 : hi;
    for (long long i = lo; i <= last; ++i) set.add(static_cast<char>(static_cast<unsigned char>(i & 0xFF)));
}

void cset_::add(const std::string& s)
{
    for (char c : s) set.add(c);
}

// The visitor builds a temporary set from the item, which is then merged into this one.
void cset_::add(const cset_item& item) { add(boost::apply_visitor(xlate, item)); }

result_t cset_::subparse(source_t& src, options opt) const
{
    if (src.current == src.end) return boost::none;
    const char in = *src.current;
    bool ok = set.is_member(in);
    // The set is left as written and the input is tried in both cases, so a set holding just 'A'
    // accepts 'a', and the reverse.
    if (opt.nocase && !ok) {
        const unsigned char b = static_cast<unsigned char>(in);
        ok = set.is_member(static_cast<char>(std::tolower(b))) || set.is_member(static_cast<char>(std::toupper(b)));
    }
    if (!ok) return boost::none;
    ++src.current;
    return std::string(1, in);
}

std::string cset_::subtypeinfo() const
{
    std::string s = "cset(";
    bool first = true;
    // Writes runs of neighbouring members as ranges: the ten digits and an underscore give
    // cset('0'-'9','_').
    for (int b = 0; b < 256;) {
        if (!set.is_member(static_cast<char>(b))) {
            ++b;
            continue;
        }
        int end = b;
        while (end + 1 < 256 && set.is_member(static_cast<char>(end + 1))) ++end;
        if (!first) s += ',';
        first = false;
        s += display(b);
        if (end > b) {
            s += '-';
            s += display(end);
        }
        b = end + 1;
    }
    return s + ")";
}

velmora::optional<cset_internals> cset_::is_mergeable() const
{
    if (nocombine()) return boost::none;
    return set;
}

}  // namespace detail

handle cset(const cset_item& a, const cset_item& b, const cset_item& c, const cset_item& d, const cset_item& e,
            const cset_item& f, const cset_item& g, const cset_item& h, const cset_item& i)
{
    // A lone character becomes a char_, which operator>> can join into a literal. It is not a
    // cset_, so it cannot stand on the left of the binary operator-.
    if (a.which() == 1 && b.which() == 0) return handle(new detail::char_(boost::get<char>(a)));
    auto* set = new detail::cset_(a);
    // The handle owns the set before the other items are added, so an exception on the way does
    // not leak it.
    handle result(set);
    for (const cset_item* item : {&b, &c, &d, &e, &f, &g, &h, &i}) set->add(*item);
    return result;
}

handle crange(int lo, int hi) { return cset(range(lo, hi)); }

handle handle::operator-(const handle& other) const
{
    // The left side must be a cset_; the right side may also be a single character or the line end
    // rule.
    detail::rule_ptr a = detail::_use(*this), b = detail::_use(other);
    if (!a->is_cset()) toss(std::logic_error("previous parser must be a cset for binary operator-"));
    if (!b->is_eol() && !b->is_cset() && !b->is_char())
        toss(std::logic_error("subtracted parser must be a cset for binary operator-, is " + b->typeinfo() +
                              " instead"));
    // Works on a copy, because the left rule may be a shared one such as that of make_any().
    detail::rule_ptr copy = a->dup();
    detail::cset_* set = copy->is_cset();
    // Subtracting the line end removes both of its characters, though the rule itself can match
    // them as a pair.
    if (b->is_eol()) {
        set->remove('\r');
        set->remove('\n');
    } else if (detail::char_* ch = b->is_char()) {
        set->remove(ch->character());
    } else {
        set->remove(*b->is_cset());
    }
    return handle(copy);
}

handle handle::operator-(char c) const { return *this - cset(c); }

}  // namespace parser
}  // namespace velmora
