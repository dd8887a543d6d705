// Item blocks: attachments, the file behind an item and the dependent
// sub-item properties.
#include <cstdio>
#include <string>

#include "zuzedozav/block.h"

namespace zuzedozav {

namespace detail {
namespace {

// True when an element of "attachments" carries the identifier. One with no
// identifier text never matches, not even an empty identifier.
bool _isAttachment(velmora::json_t const& element, uuid_t const& uuid) {
    velmora::json_t const& id = element["uuid"];
    if (id.empty()) return false;
    std::string const text = id.asString().native();
    if (text.empty()) return false;
    return uuid_t(text, 0, false, velmora::u8string()) == uuid;
}

// The storage key as a URL path: every byte but the unreserved characters
// and "/" percent-encoded.
std::string _encodeKey(std::string const& key) {
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

// A key that would climb out of the storage or cut the address short.
bool _refusedKey(std::string const& key) {
    return key.find("..") != std::string::npos || key.find_first_of("?#") != std::string::npos;
}

}  // namespace
}  // namespace detail

std::string fileStorageUrl(std::string const& key) {
    std::string const base = services::fileStorageBase();
    // Without the storage base there is no address, only a bare key.
    if (key.empty() || base.empty() || detail::_refusedKey(key)) return std::string();
    return base + detail::_encodeKey(key);
}

block_t::attachments_t block_t::getAttachments() const {
    if (!mAttachments) {
        attachments_t list;
        velmora::json_t const all = prop("attachments");
        for (auto i = velmora::makeiter(all); i; ++i) list.push_back(boost::shared_ptr<block_t>(new block_t(*i, false)));
        mAttachments = std::move(list);
    }
    return *mAttachments;
}

std::size_t block_t::getAttachmentCount() const {
    return getAttachments().size();
}

block_t block_t::findAttachment(uuid_t const& uuid) const {
    for (auto const& a : getAttachments())
        if (a->uuid() == uuid) return *a;
    return block_t(velmora::json_t(velmora::json::EmptyObject), false);
}

void block_t::setAttachments(velmora::json_t const& value) {
    mAttachments.reset();
    prop("attachments") = value;
}

bool block_t::eraseAttachment(uuid_t const& uuid) {
    mAttachments.reset();
    velmora::json_t& all = prop("attachments");
    for (velmora::json_t::size_type n = 0; n < all.size(); ++n) {
        if (!detail::_isAttachment(all[n], uuid)) continue;
        all.erase(n);
        // Erasing leaves a NoValue in its place: drop it, or the count and
        // the parent links would still see the attachment.
        all.purge();
        return true;
    }
    return false;
}

bool block_t::updateAttachment(block_t const& block) {
    uuid_t const id = block.uuid();
    if (!id.isValid()) return false;
    mAttachments.reset();
    velmora::json_t& all = prop("attachments");
    for (velmora::json_t::size_type n = 0; n < all.size(); ++n) {
        if (!detail::_isAttachment(all[n], id)) continue;
        all[n] = block.json();
        return true;
    }
    // An absent list must become a list: appending to NoValue would make
    // "attachments" the attachment object itself.
    if (all.isNoValue()) all = velmora::json_t(velmora::json::EmptyArray);
    all.push_back(block.json());
    return true;
}

std::string block_t::attachedFile() const {
    if (isAttachment()) {
        std::string const key = prop("key").asString().native();
        std::string const url = fileStorageUrl(key);
        if (url.empty() && !key.empty() && !services::fileStorageBase().empty() && detail::_refusedKey(key))
            services::logLine("attachment " + uuid().value() + ": storage key refused: " + key, true);
        return url;
    }
    type_t const t = type();
    if (t == type::file || t == type::foto) return prop("url").asString().native();
    return std::string();
}

boost::filesystem::path block_t::attachedFileCached() const {
    std::string const url = attachedFile();
    if (url.empty()) return boost::filesystem::path();
    return services::localname(url);
}

// --- sub-item properties

block_t block_t::_subitem(char const* key, boost::shared_ptr<block_t>& cache) const {
    if (!cache) cache.reset(new block_t(prop(key), false));
    return *cache;
}

void block_t::_subitem(char const* key, boost::shared_ptr<block_t>& cache, block_t const& value) {
    cache.reset();
    prop(key) = value.json();
}

block_t block_t::dateObj() const { return _subitem("date", mDateObj); }
void block_t::dateObj(block_t const& block) { _subitem("date", mDateObj, block); }
block_t block_t::toDateObj() const { return _subitem("toDate", mToDateObj); }
void block_t::toDateObj(block_t const& block) { _subitem("toDate", mToDateObj, block); }
block_t block_t::nextFireTimeObj() const { return _subitem("nextFireTime", mNextFireTimeObj); }
void block_t::nextFireTimeObj(block_t const& block) { _subitem("nextFireTime", mNextFireTimeObj, block); }
block_t block_t::lastFireTimeObj() const { return _subitem("lastFireTime", mLastFireTimeObj); }
void block_t::lastFireTimeObj(block_t const& block) { _subitem("lastFireTime", mLastFireTimeObj, block); }
block_t block_t::frequencyObj() const { return _subitem("frequency", mFrequencyObj); }
void block_t::frequencyObj(block_t const& block) { _subitem("frequency", mFrequencyObj, block); }

}  // namespace zuzedozav
