// The item's windows from its type object: the table of makers, opening
// viewers and editors, OK and Cancel, and the entry points by identifier.
#include "zuzedozav/typedata/windows.h"

#include <stdexcept>
#include <typeinfo>

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "globals.h"
#include "gui/prompt.h"
#include "localdb.h"
#include "velmora/log.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/edits.h"

namespace zuzedozav::typedata {

namespace {

constinit windows::makers_t const* gMakers = nullptr;

void notReady(char const* text) {
    gui::prompt().ask(nullptr, wxGetTranslation("Feature Not Yet Ready"), wxGetTranslation(text), wxOK,
                      wxICON_INFORMATION);
}

char const* const cNotEditable =
    "Sorry, that item type isn't editable yet, but will be soon. Please use the 'Check for Updates' command "
    "on the Help menu to see if there's a new version.";
char const* const cNotViewable =
    "Sorry, that item type isn't viewable yet, but will be soon. Please use the 'Check for Updates' command "
    "on the Help menu to see if there's a new version.";

}  // namespace

// --- the table of makers

void windows::registerMakers(makers_t const* table) {
    gMakers = table;
}

windows::makers_t const* windows::makers(char const* what) {
    if (!gMakers) reportMissing(what);
    return gMakers;
}

void windows::reportMissing(char const* what) {
    // Only a build that forgot the registration gets here: the item's
    // window does not open, and nothing else ends.
    mainlog.error << "The item windows are not registered (" << what << ")" << std::endl;
    gui::prompt().ask(nullptr, wxGetTranslation("Error"),
                      wxGetTranslation("This item's window cannot be opened."), wxOK, wxICON_ERROR);
}

// --- the windows

viewframe_t* basetype_t::view(wxPoint const& pos, extradata_t const* extra) {
    return windows::make(&windows::makers_t::view, "view", *this, pos, extra);
}

editframe_t* basetype_t::edit(wxPoint const& pos, extradata_t const* extra) {
    return windows::make(&windows::makers_t::edit, "edit", *this, pos, extra);
}

int basetype_t::editModal(wxWindow* parent, extradata_t const* extra) {
    return windows::make(&windows::makers_t::editModal, "editModal", *this, parent, extra);
}

int basetype_t::viewModal(wxWindow* parent, extradata_t const* extra) {
    return windows::make(&windows::makers_t::viewModal, "viewModal", *this, parent, extra);
}

bool basetype_t::storeChanges(editframe_t* frame) {
    windows::makers_t const* editor = windows::makers("storeChanges");
    if (!editor) return false;
    try {
        editor->fetch(*frame, _data());
    } catch (std::bad_cast const&) {
        _reportBadCast("storeChanges");
        // The header may have reached the record: back to what is stored.
        readblock(mWorkingCopy ? *mWorkingCopy : mBlock);
        return false;
    }
    if (!editor->untouched(*frame).isNull() && mUuid.isValid()) {
        _storeEdit(editor->untouched(*frame));
        return true;
    }
    try {
        _storeWorkingCopy();
    } catch (std::runtime_error const& e) {
        gui::prompt().ask(
            editor->window(*frame), wxGetTranslation("Error"),
            wxGetTranslation("This item could not be saved yet: ") + wxString::FromUTF8(e.what()), wxOK,
            wxICON_ERROR);
        return false;
    }
    if (mWorkingCopy && mWorkingCopy->isTracking()) {
        // Released now, the copy records the change, stores the item and
        // fires dataChanged; windows still open do not hold the edit back.
        mWorkingCopy.reset();
        _reread();
    }
    return true;
}

block_t basetype_t::_writtenUntouched(editframe_t& frame) {
    windows::makers_t const* editor = windows::makers("_writtenUntouched");
    if (!editor) return block_t(velmora::json_t(velmora::json::Null));
    editor->fetchForComparison(frame, _data());
    block_t written = mBlock.dupe();
    writeblock(written);
    return written;
}

void basetype_t::_storeEdit(block_t const& before) {
    block_t after = mBlock.dupe();
    writeblock(after);
    if (isAttachment()) {
        // Stored with its parent, which takes the working copy.
        if (!mWorkingCopy) mWorkingCopy = boost::make_shared<block_t>(mBlock.dupe());
        edits::apply(mBlock, before, after, *mWorkingCopy);
        return;
    }
    // The edit goes onto the item as it is now, which a sync may have
    // changed since the editor opened.
    block_t const stored(mUuid, override::local);
    boost::shared_ptr<block_t> copy = (stored.isNull() ? mBlock : stored).dupeAndTrack();
    edits::apply(mBlock, before, after, *copy);
    // Released now, the copy records what changed (nothing for an untouched
    // editor), stores the item and fires dataChanged.
    copy.reset();
    _reread();
}

void basetype_t::_reread() {
    block_t const stored(mUuid, override::local);
    if (stored.isNull()) return;
    mBlock = stored;
    readblock(mBlock);
}

bool basetype_t::checkForChanges(editframe_t* frame) const {
    windows::makers_t const* editor = windows::makers("checkForChanges");
    if (!editor) return true;
    boost::shared_ptr<basedata_t> const fresh = _newdata();
    try {
        editor->fetchForComparison(*frame, *fresh);
    } catch (std::bad_cast const&) {
        _reportBadCast("checkForChanges");
        return true;
    }
    if (boost::shared_ptr<basedata_t> const& baseline = editor->baseline(*frame)) return *fresh != *baseline;
    return _hasChanges(*fresh);
}

bool basetype_t::_storedDiffers(block_t const& shown) const {
    // An attachment is watched through its parent: any change of it counts.
    if (isAttachment() || !mUuid.isValid()) return true;
    object_t const now = load(mUuid);
    object_t const then = create(type_t(type()), shown);
    if (!now || !then) return true;
    try {
        return now->_data() != then->_data();
    } catch (std::bad_cast const&) {
        return true;
    }
}

bool basetype_t::_isGone() const {
    if (!mUuid.isValid()) return true;
    if (!db) return false;
    // An attachment has no row of its own: it is gone with its parent.
    if (mParentId.isValid()) return db->index(mParentId) == 0;
    return db->index(mUuid) == 0;
}

void storeDialogEdit(block_t const& opened, block_t const& edited) {
    block_t const stored(opened.uuid(), override::local);
    if (stored.isNull()) return;
    boost::shared_ptr<block_t> copy = stored.dupeAndTrack();
    edits::apply(opened, opened, edited, *copy);
    // Released now, the copy records what changed and stores the item.
    copy.reset();
}

// --- entry points by identifier

void canedit_t::edit(uuid_t const& uuid) const {
    if (editable) {
        if (object_t const object = load(uuid)) {
            object->edit(wxDefaultPosition, nullptr);
            return;
        }
    }
    notReady(cNotEditable);
}

void canedit_t::xedit(uuid_t const& uuid) {
    object_t const object = load(uuid);
    canedit_t(object ? object->type() : type::none).edit(uuid);
}

void canview_t::view(uuid_t const& uuid) const {
    if (viewable) {
        if (object_t const object = load(uuid)) {
            object->view(wxDefaultPosition, nullptr);
            return;
        }
    }
    notReady(cNotViewable);
}

void canview_t::xview(uuid_t const& uuid) {
    object_t const object = load(uuid);
    canview_t(object ? object->type() : type::none).view(uuid);
}

}  // namespace zuzedozav::typedata
