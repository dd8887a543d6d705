// zuzedozav::block_t: one item or sub-item of the service as a JSON object
// ("uuid", "type", "name", "created", "modified", "deleted", "properties"),
// with lazily filled caches of the values read most often, its attachments
// and dependent sub-items, and change tracking: a tracked block keeps a
// snapshot of its JSON and, when the last tracked handle on that snapshot is
// released, turns the difference into one change record, stamps and stores
// the item and fires dataChanged.
//
// Copies share one JSON value (an edit through one is seen through all) and
// one snapshot; dupe() gives an independent block. Every access to
// "properties", reading included, marks the block dirty.
//
// Thread-safety: no locks. A block and every copy sharing its JSON belong to
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "velmora/anystring.h"
#include "velmora/json.h"
#include "velmora/u8string.h"
#include "zuzedozav/date.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace zuzedozav {

namespace detail {
// What the tracked copies of one block share: the snapshot, and what the
// handles released before the last one left (the item as the latest of
// them saw it, erasure, dirtying), so that the last one records the edit
// once for all of them, or records what they left when it stops tracking
// without recording.
struct tracking_t {
    explicit tracking_t(velmora::json_t const& json) : snapshot(json) {}
    void fold(velmora::json_t const& current, bool erased_, bool dirty_) {
        released = current;
        erased = erased || erased_;
        dirty = dirty || dirty_;
    }

    velmora::json_t snapshot;
    velmora::json_t released{velmora::json::NoValue};  // NoValue until a handle is released
    bool erased = false;
    bool dirty = false;
};
}  // namespace detail

// The file-storage address of an attachment's storage key: the key
// percent-encoded onto services::fileStorageBase(). Empty for an empty key,
// without a base, and for a key that would leave the storage ("..", "?" or
// "#").
std::string fileStorageUrl(std::string const& key);

class block_t {
public:
    using attachments_t = std::vector<boost::shared_ptr<block_t>>;

    // --- construction ---

    // A block around a copy of any JSON value.
    explicit block_t(velmora::json_t const& json, bool track = false);
    // A new item: only "type" and "uuid" are written.
    block_t(type_t const& type, uuid_t const& uuid, bool track = false);
    // A new item with a freshly generated identifier. Throws
    // std::runtime_error, before anything exists, when no identifier can be
    // generated yet (the account's shard is not known).
    explicit block_t(zuzedozav::type::type_t const& code, bool track = false);
    explicit block_t(type_t const& type, bool track = false);
    // The item as the local database holds it (a null block when it is not
    // stored); a name hint carried by the identifier becomes name().
    block_t(uuid_t const& uuid, override::type_t mode);

    // Shares the JSON and the snapshot and copies flags and caches.
    block_t(block_t const& other);
    // Shares the JSON and the snapshot, copies the flags, drops every cache.
    block_t& operator=(block_t const& other);
    // Tracked: records, stamps and stores the change when this is the last
    // tracked handle on its snapshot. Never throws: failures are logged.
    ~block_t();

    // An untracked block around its own copy of the JSON; never new.
    block_t dupe() const;
    // A new block around a copy of the JSON, tracked, with every flag clear.
    boost::shared_ptr<block_t> dupeAndTrack() const;

    // Null, NoValue, or an object without members.
    bool isNull() const;
    // The item object; one shared Null for a null block.
    velmora::json_t const& json() const;
    // The block's own JSON as text, readable (indented) or compact.
    std::string str(bool readable = false) const;

    // --- top-level members ---

    uuid_t uuid() const;
    type_t type() const;
    velmora::u8string name() const;
    void name(velmora::u8string const& text);
    date_t created() const;
    date_t modified() const;
    // Writes "modified" (and "created" when the item has none); not dirtying.
    void modified(date_t const& when);
    bool isDeleted() const;

    // --- properties ---

    velmora::json_t& props();
    velmora::json_t const& props() const;
    velmora::json_t& prop(velmora::anystring_t const& key);
    // An absent property reads as NoValue.
    velmora::json_t const& prop(velmora::anystring_t const& key) const;
    void eraseProp(velmora::anystring_t const& key);

    velmora::json_t& tags();
    velmora::json_t const& tags() const;
    // The notebooks that hold the item (bare identifier texts).
    velmora::json_t const& workbooks() const;
    // An array is stored as it is, Null removes the property, anything else
    // becomes a one-element array.
    void workbooks(velmora::json_t const& value);
    velmora::u8string theme() const;
    void theme(velmora::u8string const& text);
    velmora::u8string alarmMessage() const;

    bool isAttachment() const;
    bool isFlagged() const;
    bool isComplete() const;
    bool isEnabled() const;
    bool isAlertType() const;
    bool isDependentItem() const;
    // Milliseconds; empty for items without a due date.
    boost::optional<long long> due() const;
    date_t nextFireTime() const;

    // --- attachments and sub-items ---

    attachments_t getAttachments() const;
    std::size_t getAttachmentCount() const;
    // A null block when no attachment has the identifier.
    block_t findAttachment(uuid_t const& uuid) const;
    void setAttachments(velmora::json_t const& value);
    bool eraseAttachment(uuid_t const& uuid);
    // Replaces the attachment with the block's identifier or appends it;
    // false when that identifier is not valid.
    bool updateAttachment(block_t const& block);
    // The URL of the file behind the item; empty when there is none. An
    // attachment's storage key is percent-encoded onto the file-storage
    // base; a key holding "..", "?" or "#" is refused (empty, and logged).
    std::string attachedFile() const;
    // The download cache's path for attachedFile(); empty without a URL.
    boost::filesystem::path attachedFileCached() const;

    block_t dateObj() const;
    void dateObj(block_t const& block);
    block_t toDateObj() const;
    void toDateObj(block_t const& block);
    block_t nextFireTimeObj() const;
    void nextFireTimeObj(block_t const& block);
    block_t lastFireTimeObj() const;
    void lastFireTimeObj(block_t const& block);
    block_t frequencyObj() const;
    void frequencyObj(block_t const& block);

    // --- tracking and storing ---

    // Both end this handle's tracking first. When it is the last tracked
    // handle and copies released before it left an edit, that edit is
    // recorded then, as the copies would have recorded it.
    void startTracking();
    void cancelTracking();
    bool isTracking() const { return mTracking; }
    // The destruction of a tracked block then records a deletion.
    void eraseItem() { mErased = true; }
    bool isNew() const { return mNew; }
    bool isErased() const { return mErased; }
    bool isDirty() const { return mDirty; }

    // Stores (or, when erased, erases) the item; nothing when clean and the
    // mode is server. A store the database refuses is logged and leaves the
    // block dirty; what the database throws passes through, leaving it dirty.
    void writeChanges(override::type_t mode) const;
    // The parent links of the sub-items and attachments.
    void recordChildItems() const;
    // Puts a changed sub-item or attachment back in place; true when found.
    bool updateChildItem(block_t const& child);
    static bool _updateChildItem(uuid_t const& id, block_t const& child, velmora::json_t& container);

    void _clearAllCachedItems() const;
    void _resetUuid(uuid_t const& id);
    void _resetUuid();

private:
    // Builds the diff, then stamps, stores and announces it.
    void _recordChange();
    // Ends this handle's tracking: handed on to the group's other handles
    // (`asReleased`: with its flags, as its release would), or, as the last
    // one, recording what released handles left.
    void _leaveTracking(bool asReleased);
    void _recordReleased(detail::tracking_t const& tracking) const;
    // writeChanges; false when the database refused.
    bool _write(override::type_t mode) const;
    block_t _subitem(char const* key, boost::shared_ptr<block_t>& cache) const;
    void _subitem(char const* key, boost::shared_ptr<block_t>& cache, block_t const& value);

    std::shared_ptr<velmora::json_t> mJson;
    // The snapshot and what tracked copies that went first left behind.
    std::shared_ptr<detail::tracking_t> mSnapshot;
    bool mTracking = false;
    bool mNew = false;
    bool mErased = false;
    mutable bool mDirty = false;

    mutable std::optional<type_t> mType;
    mutable std::optional<uuid_t> mUuid;
    mutable std::optional<date_t> mCreated;
    mutable std::optional<date_t> mModified;
    mutable std::optional<bool> mDeleted;
    mutable std::optional<bool> mIsAttachment;
    mutable std::optional<velmora::u8string> mName;
    mutable std::optional<velmora::u8string> mTheme;
    mutable std::optional<attachments_t> mAttachments;
    mutable boost::shared_ptr<block_t> mDateObj;
    mutable boost::shared_ptr<block_t> mToDateObj;
    mutable boost::shared_ptr<block_t> mNextFireTimeObj;
    mutable boost::shared_ptr<block_t> mLastFireTimeObj;
    mutable boost::shared_ptr<block_t> mFrequencyObj;
};

}  // namespace zuzedozav
