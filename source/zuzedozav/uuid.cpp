#include "zuzedozav/uuid.h"

#include <mutex>

#include "velmora/random.h"
#include "velmora/textutil.h"

namespace zuzedozav {

namespace detail {
namespace {

std::mutex& _shardMutex() {
    static std::mutex m;
    return m;
}

// Guarded by _shardMutex().
uuid_t::shard_source_t& _shardSource() {
    static uuid_t::shard_source_t source;
    return source;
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
        text = from.substr(6, n - 8);
    } else {
        text = from;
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
    std::lock_guard<std::mutex> lock(detail::_shardMutex());
    detail::_shardSource() = std::move(source);
}

uuid_t uuid_t::generate() {
    shard_source_t source;
    {
        std::lock_guard<std::mutex> lock(detail::_shardMutex());
        source = detail::_shardSource();
    }
    // Called outside the lock: the source reads the database.
    const std::string shard = source ? source() : std::string();
    if (shard.size() < 2) return uuid_t();
    std::string text = velmora::uuid();
    text[0] = shard[0];
    text[1] = shard[1];
    text[2] = '3';
    return uuid_t(text);
}

bool uuid_t::isCanonicalText(std::string const& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !detail::_isHex(text[i])) return false;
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

bool operator<(uuid_t const& a, uuid_t const& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (detail::_byText(a.kind)) return a.text < b.text;
    return false;
}

}  // namespace zuzedozav
