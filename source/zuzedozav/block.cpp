// Item blocks: construction, sharing, text form and the property accessors.
#include "zuzedozav/block.h"

#include <sstream>
#include <utility>

namespace zuzedozav {

using velmora::json_t;
namespace json = velmora::json;

namespace detail {
namespace {

// json() returns a reference, so the null it hands out must outlive the call.
json_t const& _sharedNull() {
    static json_t const sNull(json::Null);
    return sNull;
}

}  // namespace
}  // namespace detail

// --- construction

block_t::block_t(json_t const& json, bool track) : mJson(std::make_shared<json_t>(json)) {
    if (track) startTracking();
}

block_t::block_t(type_t const& type, uuid_t const& uuid, bool track)
    : mJson(std::make_shared<json_t>(json::EmptyObject)), mNew(true) {
    (*mJson)["type"] = type.str();
    (*mJson)["uuid"] = uuid.str();
    // Tracking starts after "type" and "uuid" are written, so that they are already in the JSON by
    // then.
    if (track) startTracking();
}

block_t::block_t(type::type_t const& code, bool track) : block_t(type_t(code), uuid_t::generateForNewItem(), track) {}

block_t::block_t(type_t const& type, bool track) : block_t(type, uuid_t::generateForNewItem(), track) {}

block_t::block_t(uuid_t const& uuid, override::type_t mode) : mJson(std::make_shared<json_t>(json::Null)) {
    // Without a database service the block stays null.
    if (services::database_ref_t db = services::database()) *this = db->getData(uuid, nullptr, mode);
    // Must follow the assignment, which empties the caches. The hint lives only in the cache: the
    // JSON is not changed, and name(text) or a later assignment drops it.
    if (!uuid.alertMessage.empty()) mName = uuid.alertMessage;
}

// The caches are copied by value while the JSON stays shared, so a setter resets them only on the
// handle it is called on.
block_t::block_t(block_t const& other) = default;

block_t& block_t::operator=(block_t const& other) {
    // Runs before the self-assignment test, so assigning a block to itself still empties its
    // caches.
    _clearAllCachedItems();
    if (this == &other) return *this;
    // Leaving a tracking group hands on what this handle did; as its last
    // handle, it records what released copies left.
    if (mSnapshot != other.mSnapshot) _leaveTracking(true);
    // The members are replaced only after _leaveTracking, which hands on this handle's old state.
    mJson = other.mJson;
    mSnapshot = other.mSnapshot;
    mTracking = other.mTracking;
    mNew = other.mNew;
    mErased = other.mErased;
    mDirty = other.mDirty;
    return *this;
}

// Goes through json(), so an object without members is copied as Null; dupeAndTrack copies the
// value as it stands.
block_t block_t::dupe() const {
    return block_t(json(), false);
}

boost::shared_ptr<block_t> block_t::dupeAndTrack() const {
    return boost::shared_ptr<block_t>(new block_t(*mJson, true));
}

bool block_t::isNull() const {
    if (mJson->isNull()) return true;
    return mJson->isObject() && mJson->size() == 0;
}

json_t const& block_t::json() const {
    return isNull() ? detail::_sharedNull() : *mJson;
}

// Prints the block's own value, not json(), so an empty object is not turned into Null here.
std::string block_t::str(bool readable) const {
    std::ostringstream os;
    if (readable) os << mJson->readable();
    else os << *mJson;
    return os.str();
}

void block_t::_resetUuid() {
    _resetUuid(uuid_t::generateForNewItem());
}

// Must name every cache member: assignment relies on it, and a cache left out would go on showing
// the previous item's value.
void block_t::_clearAllCachedItems() const {
    mType.reset();
    mUuid.reset();
    mCreated.reset();
    mModified.reset();
    mDeleted.reset();
    mIsAttachment.reset();
    mName.reset();
    mTheme.reset();
    mAttachments.reset();
    mDateObj.reset();
    mToDateObj.reset();
    mNextFireTimeObj.reset();
    mLastFireTimeObj.reset();
    mFrequencyObj.reset();
}

// --- top-level members; the getters read through the writable lookup

uuid_t block_t::uuid() const {
    if (!mUuid) mUuid = uuid_t((*mJson)["uuid"].asString().native(), 0, false, velmora::u8string());
    return *mUuid;
}

type_t block_t::type() const {
    if (!mType) mType = type_t((*mJson)["type"].asString().native());
    return *mType;
}

velmora::u8string block_t::name() const {
    if (!mName) mName = (*mJson)["name"].asString();
    return *mName;
}

void block_t::name(velmora::u8string const& text) {
    (*mJson)["name"] = text;
    // The next name() reads the new text from the JSON. The dirty flag is set by hand because
    // "name" lies outside "properties", where props() would set it.
    mName.reset();
    mDirty = true;
}

date_t block_t::created() const {
    if (!mCreated) mCreated = date_t((*mJson)["created"].asString().native());
    return *mCreated;
}

date_t block_t::modified() const {
    if (!mModified) mModified = date_t((*mJson)["modified"].asString().native());
    return *mModified;
}

void block_t::modified(date_t const& when) {
    mModified.reset();
    std::string const text = when.str();
    (*mJson)["modified"] = text;
    if (created().value() == 0) {
        (*mJson)["created"] = text;
        // The created() test above has just cached the empty date, so the cache must be dropped
        // for the new one to be seen.
        mCreated.reset();
    }
}

bool block_t::isDeleted() const {
    if (!mDeleted) mDeleted = (*mJson)["deleted"].asBool(false);
    return *mDeleted;
}

// --- properties. The member is looked up afresh on every call rather than
// held by reference: a reference into the object would write past the
// copy-on-write of values that share its body (dupe(), json() copies).

json_t& block_t::props() {
    mDirty = true;
    return (*mJson)["properties"];
}

// Can set the flag although const, since mDirty is mutable. Getters with a cache, such as theme()
// and isAttachment(), come here only while that cache is empty.
json_t const& block_t::props() const {
    mDirty = true;
    return (*mJson)["properties"];
}

// Writing through the result resets no cache. For a key whose value is cached, such as "theme",
// use its own setter, or this handle may keep returning the old value.
json_t& block_t::prop(velmora::anystring_t const& key) {
    return props()[key];
}

json_t const& block_t::prop(velmora::anystring_t const& key) const {
    json_t const& p = props();
    return p[key];
}

void block_t::eraseProp(velmora::anystring_t const& key) {
    props().erase(key);
    mDirty = true;
}

json_t& block_t::tags() {
    return prop("tags");
}

json_t const& block_t::tags() const {
    return const_cast<block_t*>(this)->prop("tags");
}

json_t const& block_t::workbooks() const {
    return const_cast<block_t*>(this)->prop("workbooks");
}

void block_t::workbooks(json_t const& value) {
    if (value.isArray()) {
        prop("workbooks") = value;
    } else if (value.type() == json::detail::type::null) {
        prop("workbooks") = json::NoValue;
    } else {
        json_t one(json::EmptyArray);
        one.push_back(value);
        prop("workbooks") = one;
    }
}

velmora::u8string block_t::theme() const {
    if (!mTheme) mTheme = prop("theme").asString();
    return *mTheme;
}

void block_t::theme(velmora::u8string const& text) {
    prop("theme") = text;
    mTheme.reset();
    mDirty = true;
}

velmora::u8string block_t::alarmMessage() const {
    return prop("notes").asString();
}

bool block_t::isAttachment() const {
    if (!mIsAttachment) mIsAttachment = prop("isAttachment").asBool(false);
    return *mIsAttachment;
}

bool block_t::isFlagged() const {
    return prop("flagged").asBool(false);
}

bool block_t::isComplete() const {
    return prop("complete").asBool(false);
}

// A missing "enabled" counts as on, as in alarmtime::occurrenceFrom; types other than alarms have
// no switch and are always enabled.
bool block_t::isEnabled() const {
    if (type() == type::alrm) return prop("enabled").asBool(true);
    return true;
}

bool block_t::isAlertType() const {
    type_t const t = type();
    return t == type::alrm || t == type::evnt;
}

// Files, photos, links, notes and videos depend on a parent only as attachments. An alarm does so
// only when its searchable mark is false; without the mark it stands alone. Other types are
// decided by the type itself.
bool block_t::isDependentItem() const {
    type_t const t = type();
    switch (t.code) {
    case type::file:
    case type::foto:
    case type::link:
    case type::note:
    case type::vdeo:
        return isAttachment();
    case type::alrm:
        return !prop("/meta/searchable").asBool(true);
    default:
        return t.isDependent();
    }
}

// Alarms, events and reminders count as due by type alone, so one whose date is missing still
// gives a value rather than none. A task needs "hasDueDate" set to true.
boost::optional<long long> block_t::due() const {
    bool hasDue = false;
    switch (type().code) {
    case type::alrm:
    case type::evnt:
    case type::rmnd:
        hasDue = true;
        break;
    case type::task:
        hasDue = prop("hasDueDate").asBool(false);
        break;
    default:
        break;
    }
    if (!hasDue) return boost::none;
    // A temporary block, so that json() turns an empty date object into Null before it is parsed;
    // the cache behind dateObj() is not used.
    block_t const date(prop("date"), false);
    return date_t::fromSubitem(date.json()).value();
}

// Reads the stored property and works nothing out. The sub-item is cached, and
// nextFireTimeObj(block) resets that cache when it stores a new one.
date_t block_t::nextFireTime() const {
    return date_t::fromSubitem(nextFireTimeObj().json());
}

}  // namespace zuzedozav
