// The item's windows from its type object: opening viewers and editors,
// OK and Cancel, and the entry points by identifier.
#include <stdexcept>
#include <typeinfo>

#include <wx/intl.h>
#include <boost/make_shared.hpp>
#include <wx/toplevel.h>

#include "dialogs/editframe.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanel.h"
#include "globals.h"
#include "gui/prompt.h"
#include "localdb.h"
#include "signals.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/edits.h"

namespace zuzedozav::typedata {

namespace {

constexpr long cFrameStyle =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;
constexpr int cViewerId = 10005;
constexpr int cEditorId = 10012;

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

viewframe_t* basetype_t::view(wxPoint const& pos, extradata_t const* extra) {
    auto* frame = new viewframe_t(*this, pos, wxSize(400, 300), nullptr, cViewerId,
                                  wxGetTranslation("Item Viewer"), cFrameStyle);
    _add(watcher_t(frame->beacon()));
    viewpanel_t* panel = _makeView(frame);
    if (!panel) {
        frame->Destroy();
        return nullptr;
    }
    frame->setContent(panel, type_t(type()), attachmentCount());
    try {
        frame->fill(uuid(), _data(), extra);
    } catch (std::bad_cast const&) {
        _reportBadCast("view");
    }
    frame->Show(true);
    return frame;
}

editframe_t* basetype_t::edit(wxPoint const& pos, extradata_t const* extra) {
    if (uuid().isValid()) {
        if (wxWindow* open = findEditWindow(uuid())) {
            open->Raise();
            return dynamic_cast<editframe_t*>(open);
        }
    }
    auto* frame = new editframe_t(*this, pos, wxSize(400, 300), nullptr, cEditorId,
                                  wxGetTranslation("Item Editor"), cFrameStyle);
    _add(watcher_t(frame->beacon()));
    editpanel_t* panel = _makeEdit(frame);
    if (!panel) {
        frame->Destroy();
        return nullptr;
    }
    frame->setContent(panel, type_t(type()), attachmentCount());
    if (!uuid().isValid()) frame->setNewItem();
    try {
        frame->fill(uuid(), _data(), extra);
    } catch (std::bad_cast const&) {
        _reportBadCast("edit");
    }
    frame->Show(true);
    return frame;
}

int basetype_t::editModal(wxWindow* parent, extradata_t const* extra) {
    auto* frame = new editframe_t(*this, parent, cEditorId, wxGetTranslation("Item Editor"), wxDefaultPosition,
                                  wxSize(400, 300), cFrameStyle);
    _add(watcher_t(frame->beacon()));
    editpanel_t* panel = _makeEdit(frame);
    if (!panel) {
        frame->Destroy();
        return 0;
    }
    frame->setContent(panel, type_t(type()), attachmentCount());
    if (!uuid().isValid()) frame->setNewItem();
    try {
        frame->fill(uuid(), _data(), extra);
    } catch (std::bad_cast const&) {
        _reportBadCast("edit");
    }
    int const result = frame->ShowModal();
    // Gone before returning: no hidden editor answers findEditWindow.
    delete frame;
    return result;
}

int basetype_t::viewModal(wxWindow* parent, extradata_t const* extra) {
    auto* frame = new viewframe_t(*this, parent, cViewerId, wxGetTranslation("Item Viewer"), wxDefaultPosition,
                                  wxSize(400, 300), cFrameStyle);
    _add(watcher_t(frame->beacon()));
    viewpanel_t* panel = _makeView(frame);
    if (!panel) {
        frame->Destroy();
        return 0;
    }
    frame->setContent(panel, type_t(type()), attachmentCount());
    try {
        frame->fill(uuid(), _data(), extra);
    } catch (std::bad_cast const&) {
        _reportBadCast("view");
    }
    int const result = frame->ShowModal();
    delete frame;
    return result;
}

bool basetype_t::storeChanges(editframe_t* frame) {
    try {
        frame->fetch(_data());
    } catch (std::bad_cast const&) {
        _reportBadCast("storeChanges");
        // The header may have reached the record: back to what is stored.
        readblock(mWorkingCopy ? *mWorkingCopy : mBlock);
        return false;
    }
    if (!frame->untouched().isNull() && mUuid.isValid()) {
        _storeEdit(frame->untouched());
        return true;
    }
    try {
        _storeWorkingCopy();
    } catch (std::runtime_error const& e) {
        gui::prompt().ask(frame, wxGetTranslation("Error"),
                          wxGetTranslation("This item could not be saved yet: ") + wxString::FromUTF8(e.what()),
                          wxOK, wxICON_ERROR);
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
    frame.fetchForComparison(_data());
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
    boost::shared_ptr<basedata_t> const fresh = _newdata();
    try {
        frame->fetchForComparison(*fresh);
    } catch (std::bad_cast const&) {
        _reportBadCast("checkForChanges");
        return true;
    }
    if (boost::shared_ptr<basedata_t> const& baseline = frame->baseline()) return *fresh != *baseline;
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
