/*
 * Gives item objects their shared life cycle: binding to a stored block, following changes to it,
 * and writing edits back. The stored block stays in mBlock, while the first store makes a working
 * copy that then stands for the item. A change signal may arrive on any thread; it is filtered
 * against locked copies of the ids and handed to the GUI thread, which drops a vanished item's
 * blocks and tells the watchers. The free functions answer what a type can do from cached
 * prototype objects, load items by id and convert lists to and from JSON.
 */
#include "zuzedozav/typedata/basetype.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "globals.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "localdb.h"
#include "signals.h"
#include "velmora/iter.h"
#include "zuzedozav/typedata/parts.h"

namespace zuzedozav::typedata {

basetype_t::basetype_t() : mBlock(velmora::json_t(velmora::json::EmptyObject), false) {}

basetype_t::~basetype_t() {
    mChangeConnection.disconnect();
}

// Keeps two pairs of ids in step: the plain ones are read without the lock, the watched ones are
// what _watches compares on the signalling thread. Changing an id anywhere else would leave the
// change filter looking for the old one.
void basetype_t::_setIds(uuid_t const& id, uuid_t const& parent) {
    mUuid = id;
    mParentId = parent;
    std::lock_guard<std::mutex> hold(mIdsLock);
    mWatchedUuid = id;
    mWatchedParentId = parent;
}

void basetype_t::_init(block_t const& block, uuid_t const& parent) {
    mBlock = block;
    _setIds(mBlock.uuid(), parent);
    readblock(mBlock);
    // Connected only now that an owner exists: the slot tracks the object,
    // so a firing on another thread never meets a dying one.
    boost::weak_ptr<basetype_t> self = weak_from_this();
    // An object without a shared owner has nothing to track and stays unconnected. The second test
    // keeps a repeated _init from connecting twice, which would run the slot twice for each
    // change.
    if (self.expired() || mChangeConnection.connected()) return;
    using slot_t = decltype(itemChanged)::slot_type;
    mChangeConnection =
        itemChanged.connect(slot_t(&basetype_t::_itemChangedSlot, self, boost::placeholders::_1).track(self));
}

bool basetype_t::_watches(uuid_t const& uuid) const {
    // After a removal the watched id is an empty uuid_t, which an invalid incoming id must not
    // match.
    if (!uuid.isValid()) return false;
    std::lock_guard<std::mutex> hold(mIdsLock);
    return uuid == mWatchedUuid || uuid == mWatchedParentId;
}

void basetype_t::_itemChangedSlot(boost::weak_ptr<basetype_t> const& object, uuid_t const& uuid) {
    boost::shared_ptr<basetype_t> self = object.lock();
    if (!self || !self->_watches(uuid)) return;
    wxAppConsole* app = wxAppConsole::GetInstance();
    // Without an application there is no GUI thread to hand over to.
    if (gui::isGuiThread() || !app) {
        self->_onItemChanged(uuid);
        return;
    }
    // The captured shared pointer keeps the object alive until the queued call has run.
    app->CallAfter([self, uuid] { self->_onItemChanged(uuid); });
}

void basetype_t::_onItemChanged(uuid_t const& uuid) {
    // Checked again because the ids may have changed between queueing the call and running it.
    if (!uuid.isValid() || (uuid != mUuid && uuid != mParentId)) return;
    bool gone = false;
    if (db) {
        // An attachment has no row of its own: it is gone with its parent.
        if (mParentId.isValid())
            gone = db->index(mParentId) == 0;
        else
            gone = db->index(mUuid) == 0;
    }
    if (gone) {
        // With its own id cleared the object counts as new, so a later _storeWorkingCopy makes a
        // fresh block with a fresh id. The parent id is kept.
        _setIds(uuid_t(), mParentId);
        mBlock = block_t(velmora::json_t(velmora::json::Null), false);
        if (mWorkingCopy) {
            mWorkingCopy->cancelTracking();
            mWorkingCopy.reset();
        }
    }
    // A change to the parent matters only when the parent is gone: if parent P is merely edited,
    // its attachments' watchers hear nothing. A removal passes this test even though mUuid has
    // just been cleared.
    if (!gone && uuid != mUuid) return;
    // A watcher's window may open another and append to the list.
    std::vector<watcher_t> const watchers = mWatchers;
    for (watcher_t const& w : watchers) w.sendsignal();
}

block_t basetype_t::block() const {
    return mWorkingCopy ? *mWorkingCopy : mBlock;
}

unsigned long basetype_t::attachmentCount() const {
    if (isAttachment()) return 0;
    return (mWorkingCopy ? *mWorkingCopy : mBlock).getAttachmentCount();
}

// Changes only the typed record; the block follows when the record is next written. True means the
// notebook was appended. With workbooks holding the lone value "A", adding B gives ["A", "B"] and
// true, while adding A gives ["A"] and false.
bool basetype_t::includeInNotebook(uuid_t const& notebook) {
    if (!notebook.isValid() || notebook.isSpecial()) return false;
    auto* basic = dynamic_cast<parts::basic_t::data_t*>(&_data());
    if (!basic) return false;
    velmora::json_t& list = basic->workbooks;
    if (!list.isArray()) {
        // The block keeps a lone value as a one-element list.
        velmora::json_t array(velmora::json::EmptyArray);
        if (!list.isNull()) array.push_back(list);
        list = array;
    }
    std::string const text = notebook.value();
    for (velmora::json_t::size_type i = 0; i < list.size(); ++i)
        if (list[i].asString().native() == text) return false;
    list.push_back(velmora::json_t(text));
    return true;
}

// The working copy is made once and reused, so repeated stores write onto the same block. If
// writeblock throws, as an alarm's can, the copy already made stays for the next call.
bool basetype_t::_storeWorkingCopy() {
    if (!mWorkingCopy) {
        if (mUuid.isValid()) {
            if (isAttachment())
                mWorkingCopy = boost::make_shared<block_t>(mBlock.dupe());
            else
                mWorkingCopy = mBlock.dupeAndTrack();
        } else {
            auto fresh = boost::make_shared<block_t>(type(), !isAttachment());
            // The object takes over the new block's id, so change signals for it get through the
            // filter from here on.
            _setIds(fresh->uuid(), mParentId);
            mWorkingCopy = fresh;
        }
    }
    writeblock(*mWorkingCopy);
    return true;
}

bool basetype_t::_storeEdited(block_t const& edited) {
    if (isAttachment() || !mUuid.isValid()) return false;
    // The untouched editor gives back the record read from the opened block.
    block_t before = mBlock.dupe();
    // Writing the unedited record onto the copy puts whatever writing alone alters into the
    // baseline, so it need not look like the user's edit.
    writeblock(before);
    // The user's record in an object of its own, writing onto the block
    // this one was opened with, as the editor's fetch into it would.
    object_t const fetched = create(type_t(type()), edited);
    if (!fetched) return false;
    fetched->mBlock = mBlock;
    fetched->_setIds(mUuid, mParentId);
    fetched->_storeEdit(before);
    return true;
}

bool basetype_t::_hasChanges(basedata_t const& fetched) const {
    // The comparison is virtual on the fetched record and throws std::bad_cast when the two
    // records are of different classes.
    return fetched != _data();
}

void basetype_t::_add(watcher_t const& remote) {
    mWatchers.push_back(remote);
}

void basetype_t::_reportBadCast(std::string const& function) const {
    wxString const text =
        "bad cast, type " + type_t(type()).display() + ", function " + wxString::FromUTF8(function);
    gui::prompt().ask(nullptr, wxGetTranslation("Message"), text, wxOK, wxICON_ERROR);
}

// --- capabilities

namespace {

// Keeps one prototype per type code, made on first request. An empty result is stored too, so an
// unsupported type is not tried again. Returned references stay valid because std::map does not
// move its elements on insertion. Lookups may insert and take no lock, so they must not run
// concurrently.
class cancreate_t {
public:
    object_t const& _get(type::type_t code) {
        auto found = mPrototypes.find(code);
        if (found == mPrototypes.end()) found = mPrototypes.emplace(code, create(type_t(code))).first;
        return found->second;
    }

private:
    std::map<type::type_t, object_t> mPrototypes;
};

cancreate_t& getCanCreate() {
    static cancreate_t table;
    return table;
}

}  // namespace

bool canCreate(type::type_t code) {
    return bool(getCanCreate()._get(code));
}

bool canView(type::type_t code) {
    object_t const& p = getCanCreate()._get(code);
    return p && p->canView();
}

bool canEdit(type::type_t code) {
    object_t const& p = getCanCreate()._get(code);
    return p && p->canEdit();
}

// The answer is taken once, at construction; changing the code afterwards would not update it.
canedit_t::canedit_t(type::type_t c) : code(c), editable(canEdit(c)) {}
canedit_t::canedit_t(unsigned int c) : canedit_t(static_cast<type::type_t>(c)) {}

wxString canedit_t::tooltip() const {
    if (editable) return wxString();
    return wxGetTranslation("Editing of this type will be available soon; please check for update");
}

canview_t::canview_t(type::type_t c) : code(c), viewable(canView(c)) {}

// --- loading

object_t load(uuid_t const& uuid) {
    if (!uuid.isValid()) return object_t();
    block_t const stored(uuid, override::local);
    if (stored.isNull()) return object_t();
    return create(stored.type(), stored);
}

// Builds a separate object from what is stored, so edits held only in the given object's record or
// working copy are not carried over.
object_t load(object_t const& object) {
    return object ? load(object->uuid()) : object_t();
}

// --- list conversions

velmora::json_t to_json(std::vector<uuid_t> const& ids) {
    velmora::json_t list(velmora::json::EmptyArray);
    for (uuid_t const& id : ids) list.push_back(velmora::json_t(id.value()));
    return list;
}

velmora::json_t to_json(std::vector<velmora::u8string> const& texts) {
    velmora::json_t list(velmora::json::EmptyArray);
    for (velmora::u8string const& t : texts) list.push_back(velmora::json_t(t));
    return list;
}

// Only the id text comes from the list; the other constructor arguments are fixed, so anything
// else a uuid_t held before to_json does not survive the round trip. Order and duplicates are
// kept.
std::vector<uuid_t> to_vuuid(velmora::json_t const& list) {
    std::vector<uuid_t> ids;
    for (auto i = velmora::makeiter(list); i; ++i)
        ids.emplace_back(i->asString().native(), 0, false, velmora::u8string());
    return ids;
}

std::vector<velmora::u8string> to_vustring(velmora::json_t const& list) {
    std::vector<velmora::u8string> texts;
    for (auto i = velmora::makeiter(list); i; ++i) texts.push_back(i->asString());
    return texts;
}

}  // namespace zuzedozav::typedata
