// String sets of the parser library: the strings grouped by length, each
// group searched with one key by binary search over a list sorted once.
#include <algorithm>
#include <limits>
#include <locale>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/compare.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include "parser_rules.h"
#include "velmora/parser_sset.h"

namespace velmora {
namespace parser {
namespace detail {

// ------------------------------------------------------------ sset_collect1

void sset_collect1::add(const std::string& s)
{
    strings.push_back(s);
    // An added string makes the lists built earlier stale, so the flags are cleared and the next
    // lookup rebuilds what it needs. A single string is in order by itself.
    lowered = false;
    iordered = false;
    sorted = strings.size() == 1;
}

// Sorts on demand: the first lookup after an add pays for it and later ones reuse the list, so the
// lists change although the method is const. Lowered copies are kept apart because the other
// lookups still need the spelling in strings.
const std::vector<std::string>& sset_collect1::fetch(bool lowered_list) const
{
    if (lowered_list) {
        if (!lowered) {
            lowers.clear();
            const std::locale loc;
            for (const auto& s : strings) lowers.push_back(boost::algorithm::to_lower_copy(s, loc));
            std::sort(lowers.begin(), lowers.end());
            lowered = true;
        }
        return lowers;
    }
    if (!sorted) {
        std::sort(strings.begin(), strings.end());
        sorted = true;
    }
    return strings;
}

// Orders without regard to case, so that abc and ABC are neither below the other. The comparator
// is built once, with the global locale of the first call.
bool sset_collect1::icompare(const std::string& a, const std::string& b)
{
    static const boost::algorithm::is_iless less{std::locale()};
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
}

// The text must hold at least length characters, which find_longest_match checks, and must already
// be lowered when as_read is given, since it is then compared with the lowered list.
boost::optional<std::string> sset_collect1::find(const std::string& text,
                                                 const boost::optional<std::string>& as_read) const
{
    const std::string key = text.substr(0, length);
    const std::vector<std::string>& list = fetch(static_cast<bool>(as_read));
    auto it = std::lower_bound(list.begin(), list.end(), key);
    // lower_bound gives the first entry not below the key: with bar and foo in the list, cat lands
    // on foo, so equality has to be tested too.
    if (it == list.end() || *it != key) return boost::none;
    // A match that ignores case returns the input's own spelling, not the lowered key.
    if (as_read) return as_read->substr(0, length);
    return key;
}

boost::optional<std::string> sset_collect1::find_normalized(const std::string& text) const
{
    if (!iordered) {
        istrings = strings;
        // Spellings that differ only in case tie under icompare and are then put in plain order.
        // The search below uses icompare alone and lands on the first of them, so Abc and aBC in
        // the set give Abc, whichever was added first.
        std::sort(istrings.begin(), istrings.end(), [](const std::string& a, const std::string& b) {
            return icompare(a, b) || (!icompare(b, a) && a < b);
        });
        iordered = true;
    }
    const std::string key = text.substr(0, length);
    auto it = std::lower_bound(istrings.begin(), istrings.end(), key, &sset_collect1::icompare);
    if (it == istrings.end() || !boost::algorithm::iequals(*it, key, std::locale())) return boost::none;
    // The result has the set's spelling: SELECT in the set and select in the text give SELECT.
    return *it;
}

// ------------------------------------------------------------- sset_collect

void sset_collect::add(const std::string& s)
{
    // findsize gives a null pointer for a length not seen before, and only then is a new group
    // made.
    if (auto group = findsize(s.size()))
        group->add(s);
    else
        groups.emplace(s.size(), boost::make_shared<sset_collect1>(s));
}

boost::shared_ptr<sset_collect1> sset_collect::findsize(std::size_t length) const
{
    auto it = groups.find(length);
    return it == groups.end() ? boost::shared_ptr<sset_collect1>() : it->second;
}

boost::optional<std::string> sset_collect::find_longest_match(std::string text, bool nocase, bool normalize) const
{
    const std::string as_read = text;
    if (nocase) boost::algorithm::to_lower(text, std::locale());
    // Walks from the greatest length down, so the first hit is the longest. With in, int and
    // integer in the set, the text "into" skips the group of 7 and matches int.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (it->first > text.size()) continue;
        // normalize is tested first because find_normalized ignores case by itself, with or
        // without nocase.
        boost::optional<std::string> r = normalize ? it->second->find_normalized(text)
                                         : nocase  ? it->second->find(text, as_read)
                                                   : it->second->find(text, boost::none);
        if (r) return r;
    }
    return boost::none;
}

// -------------------------------------------------------------------- sset_

sset_::sset_(const std::string& first, bool norm)
    : shortest(std::numeric_limits<std::size_t>::max()), longest(0), normalize(norm)
{
    // shortest starts at the largest size and longest at 0, so this first add sets both to the
    // size of the string.
    add(first);
}

sset_::~sset_() = default;

void sset_::add(const std::string& s)
{
    shortest = std::min(shortest, s.size());
    longest = std::max(longest, s.size());
    strings.add(s);
}

// Reads at most longest characters ahead and moves src.current only on a match, by the matched
// size. An empty string in the set matches when nothing longer does, and consumes nothing.
result_t sset_::subparse(source_t& src, options opt) const
{
    const auto available = static_cast<std::size_t>(src.end - src.current);
    const std::string text(src.current, src.current + static_cast<std::ptrdiff_t>(std::min(available, longest)));
    if (text.size() < shortest) return boost::none;
    boost::optional<std::string> r = strings.find_longest_match(text, opt.nocase, normalize);
    if (r) src.current += static_cast<std::ptrdiff_t>(r->size());
    return r;
}

namespace {

handle _sset(bool normalize, const boost::optional<std::string> (&s)[12])
{
    std::vector<std::string> v;
    for (const auto& one : s)
        if (one) v.push_back(*one);
    return sset(v, normalize);
}

handle _sset(bool normalize, const char* const (&s)[12])
{
    std::vector<std::string> v;
    for (const char* one : s)
        if (one) v.emplace_back(one);
    return sset(v, normalize);
}

}  // namespace
}  // namespace detail

handle sset(const std::vector<std::string>& strings, bool normalize)
{
    if (strings.empty()) return never_match();
    // A lone string needs a set only when normalizing, where the set's spelling has to be
    // returned.
    if (strings.size() == 1 && !normalize) return str(strings.front());
    auto* set = new detail::sset_(strings.front(), normalize);
    handle result(set);
    // The constructor has already added the first string, so the loop starts at 1.
    for (std::size_t i = 1; i < strings.size(); ++i) set->add(strings[i]);
    return result;
}

handle sset(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
            const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
            const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12)
{
    const boost::optional<std::string> s[12] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    return detail::_sset(false, s);
}

handle sset_norm(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                 const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
                 const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12)
{
    const boost::optional<std::string> s[12] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    return detail::_sset(true, s);
}

handle sset(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
            const char* s7, const char* s8, const char* s9, const char* s10, const char* s11, const char* s12)
{
    const char* const s[12] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    return detail::_sset(false, s);
}

handle sset_norm(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                 const char* s7, const char* s8, const char* s9, const char* s10, const char* s11, const char* s12)
{
    const char* const s[12] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    return detail::_sset(true, s);
}

}  // namespace parser
}  // namespace velmora
