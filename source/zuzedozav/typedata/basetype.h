// zuzedozav::typedata::basetype_t: the item-type object, the one door through
// which windows read, show and store an item. The factory `create` makes the
// object of a type code from the item's block; the object reads the block
// into its typed record, makes the type's view and edit panels, and writes
// the record into its working copy, a tracked copy of the block that records
// the edit as one change record when the object dies.
//
// Ownership: objects are made only by the factory and owned through
// boost::shared_ptr<basetype_t> made from the concrete class (no virtual
// destructor); windows keep ptr().
//
// Threads: everything runs on the GUI thread. itemChanged may fire on any
// thread: the object's slot tracks the object and hands the work to the GUI
// thread (at once when it fires there, else posted, keeping the object alive
// until it has run), so the identifier, the blocks and the watchers are only
// touched there.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "velmora/json.h"
#include "velmora/tracker.h"
#include "velmora/u8string.h"
#include "zuzedozav/block.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basedata.h"
#include "zuzedozav/uuid.h"

class viewframe_t;
class editframe_t;
class viewpanel_t;
class editpanel_t;
class wxPoint;
class wxString;
class wxWindow;

namespace zuzedozav::typedata {

class basetype_t : public boost::enable_shared_from_this<basetype_t> {
public:
    using watcher_t = tracker::base_signalremote_t<boost::signals2::signal<void()>>;

    virtual zuzedozav::type::type_t type() const = 0;
    virtual bool isAttachment() const { return false; }
    virtual bool canView() const { return true; }
    virtual bool canEdit() const { return true; }
    virtual void readblock(block_t const& block) = 0;
    virtual void writeblock(block_t& block) const = 0;
    // The type's panel as a new child of the frame, or null when the type
    // shows none.
    virtual viewpanel_t* _makeView(viewframe_t* frame) const = 0;
    virtual editpanel_t* _makeEdit(editframe_t* frame) const = 0;
    virtual basedata_t& _data() = 0;
    // A fresh record of the type with its defaults.
    virtual boost::shared_ptr<basedata_t> _newdata() const = 0;

    // Invalid for an item not yet stored (and after its erasure).
    uuid_t const& uuid() const { return mUuid; }
    // Invalid for a top-level item.
    uuid_t const& parentid() const { return mParentId; }
    basedata_t const& _data() const { return const_cast<basetype_t*>(this)->_data(); }

    // A copy of the working copy when there is one, else of the stored block.
    block_t block() const;
    boost::shared_ptr<basetype_t> ptr() { return shared_from_this(); }
    boost::shared_ptr<basetype_t const> ptr() const { return shared_from_this(); }
    // 0 for an attachment.
    unsigned long attachmentCount() const;
    // Files a new item's record in a normal notebook; false when the
    // notebook is invalid or special, the type has no basic part, or the
    // notebook is listed already.
    bool includeInNotebook(uuid_t const& notebook);

    // --- the item's windows (GUI thread) ---

    // A new viewer at `pos`, shown; null when the type shows none. A record
    // the panel cannot take is reported ("view") and the viewer still shows.
    viewframe_t* view(wxPoint const& pos, extradata_t const* extra);
    // The item's open editor, raised, or a new one at `pos`, shown; null
    // when the type edits none. New items always get an editor of their own.
    editframe_t* edit(wxPoint const& pos, extradata_t const* extra);
    // A modal editor over `parent`: 1 after OK, 0 after Cancel (or when the
    // type edits none). The editor is destroyed before this returns.
    int editModal(wxWindow* parent, extradata_t const* extra);
    // A modal viewer over `parent`, for a copy only its opener keeps (an
    // attachment in the attachments editor): viewframe_t::cEditChosen when
    // the user chose Edit, else another result. Destroyed before returning.
    int viewModal(wxWindow* parent, extradata_t const* extra);
    // OK: fetches the editor into the item's record. For a stored item only
    // the fields the user changed are applied, onto the item as it is
    // stored now, and recorded at once (an untouched editor records
    // nothing); a new item writes its whole record into a new block. Then
    // the object reads its item again. False,
    // after a box and with nothing written, when the fetch fails (a bad
    // cast) or no identifier can be made for a new item.
    bool storeChanges(editframe_t* frame);
    // Cancel: whether the editor's fields differ from what it showed right
    // after filling (its baseline; the item's record when there is none).
    // A fetch that fails counts as a change, after a box.
    bool checkForChanges(editframe_t* frame) const;
    // The item is gone from the local database (an attachment: its parent
    // is), or the object forgot it.
    bool _isGone() const;
    // Whether the item as stored now reads otherwise than `shown`, the block
    // a window was filled from: the user's own store and the service's echo
    // of it do not.
    bool _storedDiffers(block_t const& shown) const;

    // --- the steps the item windows build on ---

    // After the editor fetched into _data(): makes the working copy once
    // (a tracked copy of the stored block; untracked for an attachment; a
    // new block of the type with a fresh identifier, which becomes the
    // object's, for an item not yet stored) and writes the record into it.
    // Returns true. Throws std::runtime_error, leaving the object as it was,
    // while no identifier can be generated.
    bool _storeWorkingCopy();
    // Right after the editor filled: fetches it (nothing remembered) into
    // the record, which then holds what OK would give back untouched, and
    // returns the stored block as that record writes it. May throw
    // std::bad_cast.
    block_t _writtenUntouched(editframe_t& frame);
    // Whether a record fetched from the editor differs from the item's.
    bool _hasChanges(basedata_t const& fetched) const;
    // OK without a window, for a stored top-level item: an editor opened on
    // this object (the block it was read from) whose fields the user left
    // as the record of `edited` reads them. Stored as storeChanges stores
    // such an item's edit, onto the item as stored now. False, with nothing
    // written, when the item is gone (its editor would have closed). The
    // object stays as opened: load the item again for another edit.
    bool _storeEdited(block_t const& edited);
    // Appends the watcher of an opened window.
    void _add(watcher_t const& remote);
    // The error box of a failed record cast in `function`.
    void _reportBadCast(std::string const& function) const;

    // The factory only: takes the block, its identifier and the parent's,
    // reads the record, and connects the object to itemChanged.
    void _init(block_t const& block, uuid_t const& parent);
    // GUI thread: the item or its parent was stored or erased. When the item
    // is gone (for an attachment: when its parent is) the object is cleared:
    // no identifier, a null block, the working copy dropped without
    // recording; then the watchers fire.
    void _onItemChanged(uuid_t const& uuid);

protected:
    basetype_t();
    // Not virtual: owners hold the concrete class's deleter.
    ~basetype_t();
    basetype_t(basetype_t const&) = delete;
    basetype_t& operator=(basetype_t const&) = delete;

private:
    static void _itemChangedSlot(boost::weak_ptr<basetype_t> const& object, uuid_t const& uuid);
    // Whether a change of `uuid` may concern the object; any thread.
    bool _watches(uuid_t const& uuid) const;
    void _setIds(uuid_t const& id, uuid_t const& parent);
    // OK on a stored item: the edit (what the record now writes otherwise
    // than the untouched editor's write, `before`) goes onto the item as
    // stored now, and nothing else; then the object reads the item again.
    void _storeEdit(block_t const& before);
    void _reread();

    block_t mBlock;
    boost::shared_ptr<block_t> mWorkingCopy;
    uuid_t mParentId;
    uuid_t mUuid;
    std::vector<watcher_t> mWatchers;
    boost::signals2::connection mChangeConnection;

    // mIdsLock guards the copies of the two identifiers that the itemChanged
    // slot reads on the firing thread; the GUI thread writes them with the
    // identifiers.
    mutable std::mutex mIdsLock;
    uuid_t mWatchedUuid;
    uuid_t mWatchedParentId;
};

using object_t = boost::shared_ptr<basetype_t>;

// --- the factory: null when the code has no class (with a parent: unless
// it is "NOTE", "FILE", "FOTO", "LINK" or "VDEO", which make an attachment)

object_t create(boost::optional<uuid_t> parent, type_t type, block_t const& block);
object_t create(boost::optional<uuid_t> parent, type_t type);
object_t create(type_t type, block_t const& block);
object_t create(type_t type);
// The stored item (the local override copy preferred) as a top-level
// object; null for an invalid identifier or an item not stored.
object_t load(uuid_t const& uuid);
object_t load(object_t const& object);

// A property dialog's edit of a stored item (its attachments, tags or
// notebooks, confirmed on `edited`, a copy of `opened`, the block the dialog
// was filled from): what the dialog changed goes onto the item as stored
// now, which a sync may have changed while the dialog was open, and is
// recorded as one change. An item gone meanwhile takes nothing. GUI thread.
void storeDialogEdit(block_t const& opened, block_t const& edited);

// --- capabilities, answered from one prototype per code, built on the first
// question about the code. GUI thread.

bool canCreate(zuzedozav::type::type_t code);
bool canView(zuzedozav::type::type_t code);
bool canEdit(zuzedozav::type::type_t code);

class canedit_t {
public:
    explicit canedit_t(zuzedozav::type::type_t code);
    explicit canedit_t(unsigned int code);
    explicit operator bool() const { return editable; }
    // Empty when editable, else the translated "not yet" text.
    wxString tooltip() const;
    // Opens (or raises) the stored item's editor when the code is editable
    // and the item loads; else the "Feature Not Yet Ready" box.
    void edit(uuid_t const& uuid) const;
    // The same for the code of the stored item; an item that does not load
    // gets the box.
    static void xedit(uuid_t const& uuid);

    zuzedozav::type::type_t code;
    bool editable;
};

class canview_t {
public:
    explicit canview_t(zuzedozav::type::type_t code);
    explicit operator bool() const { return viewable; }
    // A new viewer of the stored item when the code is viewable and the item
    // loads; else the "Feature Not Yet Ready" box.
    void view(uuid_t const& uuid) const;
    static void xview(uuid_t const& uuid);

    zuzedozav::type::type_t code;
    bool viewable;
};

// --- list conversions

velmora::json_t to_json(std::vector<uuid_t> const& ids);
velmora::json_t to_json(std::vector<velmora::u8string> const& texts);
std::vector<uuid_t> to_vuuid(velmora::json_t const& list);
std::vector<velmora::u8string> to_vustring(velmora::json_t const& list);

}  // namespace zuzedozav::typedata
