/*
 * Parses, makes, checks and compares identifiers, each a kind plus a text. Parsing settles the
 * kind, and comparison later branches on it. New identifiers begin with characters from a shard
 * source shared by all threads, so setShardSource() has to come before generate() can return a
 * valid one; generateForNewItem() turns the empty result into an exception.
 */
#include "zuzedozav/uuid.h"

#include <stdexcept>

#include "velmora/random.h"
#include "velmora/textutil.h"
#include "zuzedozav/seam.h"

namespace zuzedozav {

namespace detail {
namespace {

// Never destroyed: identifiers may be made by other statics' destructors.
seam_t<uuid_t::shard_source_t>& _shardSource() {
    static auto* source = new seam_t<uuid_t::shard_source_t>;
    return *source;
}

// Normal and invalid identifiers compare by text; special ones by kind.
bool _byText(uuid_t::t::type_t k) {
    return k == uuid_t::t::normal || k == uuid_t::t::invalid;
}

bool _isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace
}  // namespace detail

uuid_t::uuid_t(std::string const& from, long long key, bool isNew, velmora::u8string const& message)
    : alertKey(key), alertIsNew(isNew), alertMessage(message), kind(t::normal) {
    const std::size_t n = from.size();
    // The suffix is matched exactly; only the prefix ignores case.
    const bool wrapped = n >= 7 && velmora::iequals(from.substr(0, 6), "/uuid(") && from.compare(n - 2, 2, ")/") == 0;
    if (wrapped) {
        // For "/UUID(abc)/" n is 11, so three characters from offset 6 are kept. n - 8 cannot wrap
        // around: in seven bytes the '(' of the prefix would also have to be the ')' of the
        // suffix, so a match has at least eight.
        text = from.substr(6, n - 8);
    } else {
        text = from;
        // Only the length counts here, so isValid() does not promise what isCanonical() checks.
        if (n != 36) kind = t::invalid;
    }
}

uuid_t::uuid_t(t::type_t k, std::string const& value) : kind(k), text(value) {}

uuid_t const& uuid_t::all() {
    static const uuid_t id(t::all, std::string());
    return id;
}

uuid_t const& uuid_t::addNotebook() {
    static const uuid_t id(t::addNotebook, std::string());
    return id;
}

uuid_t const& uuid_t::unfiled() {
    static const uuid_t id(t::unfiled, constants::unfiledUuid);
    return id;
}

uuid_t const& uuid_t::ellipses() {
    static const uuid_t id(t::ellipses, std::string());
    return id;
}

void uuid_t::setShardSource(shard_source_t source) {
    detail::_shardSource().replace(std::move(source));
}

uuid_t uuid_t::generate() {
    try {
        std::string shard;
        {
            detail::seam_t<shard_source_t>::use_t source(detail::_shardSource());
            if (source) shard = source.get()();
        }
        if (shard.size() < 2) return uuid_t();
        std::string text = velmora::uuid();
        // With shard "s1", a text starting "9f4c2a7e" becomes "s13c2a7e". Overwriting in place
        // keeps the length, by which the constructor decides the kind.
        text[0] = shard[0];
        text[1] = shard[1];
        text[2] = '3';
        return uuid_t(text);
    } catch (...) {
        // A shard that cannot be read is no shard.
        return uuid_t();
    }
}

uuid_t uuid_t::generateForNewItem() {
    uuid_t id = generate();
    if (!id.isValid())
        throw std::runtime_error(
            "cannot create a new item: no identifier can be generated before the account's shard is known");
    return id;
}

bool uuid_t::isCanonicalText(std::string const& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8-4-4-4-12 put the hyphens at 8, 8+5=13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen) {
            if (text[i] != '-') return false;
        } else if (i < 2) {
            // Identifiers made here begin with the account's shard ("s1").
            const char c = text[i];
            if (!detail::_isHex(c) && !((c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z'))) return false;
        } else if (!detail::_isHex(text[i])) {
            return false;
        }
    }
    return true;
}

void uuid_t::clear() {
    text.clear();
    kind = t::invalid;
    alertKey = 0;
    alertIsNew = false;
    alertMessage.clear();
}

bool operator==(uuid_t const& a, uuid_t const& b) {
    if (detail::_byText(a.kind) && detail::_byText(b.kind)) return a.text == b.text;
    return a.kind == b.kind;
}

// Not consistent with ==: "/UUID(abc)/" parses as normal and "abc" as invalid, so they are equal,
// yet an ordered set keeps both.
bool operator<(uuid_t const& a, uuid_t const& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (detail::_byText(a.kind)) return a.text < b.text;
    return false;
}

}  // namespace zuzedozav
