/*
 * Fills one table with the functions that open item viewers and editors, and hands it over in
 * `registerMakers`. The four opening functions create a frame, modal or not, and pass it to
 * `_furnish`, which asks the item for its panel, puts it in the frame and loads the item's data.
 * The table's per-type entries construct such panels for a given frame. The remaining entries
 * forward to an open editor, to read its data or get its window.
 */
#include "dialogs/itemwindows.h"

#include <type_traits>
#include <typeinfo>

#include <wx/intl.h>

#include "dialogs/editalarm.h"
#include "dialogs/editattachment.h"
#include "dialogs/editbook.h"
#include "dialogs/editbusiness.h"
#include "dialogs/editchecklist.h"
#include "dialogs/editevent.h"
#include "dialogs/editfile.h"
#include "dialogs/editframe.h"
#include "dialogs/editmovie.h"
#include "dialogs/editperson.h"
#include "dialogs/editphoto.h"
#include "dialogs/editproduct.h"
#include "dialogs/editrecipe.h"
#include "dialogs/editrestaurant.h"
#include "dialogs/edittask.h"
#include "dialogs/edittvshow.h"
#include "dialogs/editvideo.h"
#include "dialogs/editwine.h"
#include "dialogs/richnotes.h"
#include "dialogs/viewalarm.h"
#include "dialogs/viewbook.h"
#include "dialogs/viewbusiness.h"
#include "dialogs/viewchecklist.h"
#include "dialogs/viewevent.h"
#include "dialogs/viewfile.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewmovie.h"
#include "dialogs/viewperson.h"
#include "dialogs/viewphoto.h"
#include "dialogs/viewproduct.h"
#include "dialogs/viewrecipe.h"
#include "dialogs/viewrestaurant.h"
#include "dialogs/viewtask.h"
#include "dialogs/viewtvshow.h"
#include "dialogs/viewvideo.h"
#include "dialogs/viewwine.h"
#include "signals.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/windows.h"

using zuzedozav::type_t;
using zuzedozav::typedata::basedata_t;
using zuzedozav::typedata::basetype_t;
using zuzedozav::typedata::extradata_t;

namespace {

// The modeless frames are created with a null parent; without wxDIALOG_NO_PARENT, wxWidgets would
// pick the application's top window as their parent.
constexpr long cFrameStyle =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;
constexpr int cViewerId = viewframe_t::ID_FRAME;
constexpr int cEditorId = editframe_t::ID_FRAME;

// --- the frames

viewpanel_t* _panel(basetype_t& object, viewframe_t* frame) { return object._makeView(frame); }
editpanel_t* _panel(basetype_t& object, editframe_t* frame) { return object._makeEdit(frame); }

// Gives a new frame the item's panel and fills it; false, with the frame
// destroyed, when the type makes no such panel.
template <class Frame>
bool _furnish(basetype_t& object, Frame* frame, extradata_t const* extra) {
    constexpr bool editor = std::is_same_v<Frame, editframe_t>;
    object._add(basetype_t::watcher_t(frame->beacon()));
    // The frame's type selects the overload, so a viewer gets its panel from `_makeView` and an
    // editor from `_makeEdit`.
    auto* panel = _panel(object, frame);
    if (!panel) {
        // After false the frame must not be touched or deleted again; the callers return at once.
        frame->Destroy();
        return false;
    }
    frame->setContent(panel, type_t(object.type()), object.attachmentCount());
    // The compile-time test keeps the `setNewItem` call out of the viewer's instantiation. An item
    // without a valid uuid is treated as new.
    if constexpr (editor) {
        if (!object.uuid().isValid()) frame->setNewItem();
    }
    try {
        frame->fill(object.uuid(), object._data(), extra);
    } catch (std::bad_cast const&) {
        // Data of another type than the panel expects is reported, but the result is still true,
        // so the frame is shown with whatever was filled before the exception.
        object._reportBadCast(editor ? "edit" : "view");
    }
    return true;
}

// Opens a new viewer on each call, with no search for one already open, and returns null if the
// type has no view panel.
viewframe_t* _view(basetype_t& object, wxPoint const& pos, extradata_t const* extra) {
    auto* frame = new viewframe_t(object, pos, wxSize(400, 300), nullptr, cViewerId,
                                  wxGetTranslation("Item Viewer"), cFrameStyle);
    if (!_furnish(object, frame, extra)) return nullptr;
    frame->Show(true);
    return frame;
}

// If an editor for this uuid is found, it is raised and returned, and `pos` and `extra` are not
// used. New items have no valid uuid to search by, so each call for one opens another editor.
editframe_t* _edit(basetype_t& object, wxPoint const& pos, extradata_t const* extra) {
    if (object.uuid().isValid()) {
        if (wxWindow* open = findEditWindow(object.uuid())) {
            open->Raise();
            // Gives null if the window found is not an `editframe_t`, although it has been raised.
            return dynamic_cast<editframe_t*>(open);
        }
    }
    auto* frame = new editframe_t(object, pos, wxSize(400, 300), nullptr, cEditorId,
                                  wxGetTranslation("Item Editor"), cFrameStyle);
    if (!_furnish(object, frame, extra)) return nullptr;
    // Shown only after `_furnish`, so the window does not appear before its panel is in place.
    frame->Show(true);
    return frame;
}

// The frame is gone before it returns: no hidden editor answers
// findEditWindow.
template <class Frame>
int _showModal(basetype_t& object, Frame* frame, extradata_t const* extra) {
    // 0 tells the caller that no dialog was shown. `_furnish` has already destroyed the frame
    // here, so the delete below must not be reached.
    if (!_furnish(object, frame, extra)) return 0;
    int const result = frame->ShowModal();
    delete frame;
    return result;
}

// Unlike `_edit`, this does not look for an open editor; it makes a new frame under `parent` and
// blocks until that is closed.
int _editModal(basetype_t& object, wxWindow* parent, extradata_t const* extra) {
    return _showModal(object,
                      new editframe_t(object, parent, cEditorId, wxGetTranslation("Item Editor"), wxDefaultPosition,
                                      wxSize(400, 300), cFrameStyle),
                      extra);
}

int _viewModal(basetype_t& object, wxWindow* parent, extradata_t const* extra) {
    return _showModal(object,
                      new viewframe_t(object, parent, cViewerId, wxGetTranslation("Item Viewer"), wxDefaultPosition,
                                      wxSize(400, 300), cFrameStyle),
                      extra);
}

// --- the types' panels

constexpr long cCaptioned = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// An edit panel of the common form, asking for 400x300 until it lays out.
template <class Panel, long style = wxTAB_TRAVERSAL, int id = Panel::ID_PANEL>
editpanel_t* _editPanel(editframe_t* frame) {
    // Style and id are template parameters, so each instantiation is a plain function taking only
    // the frame, as the table needs. `edittask_t` uses this to pass wxID_ANY in place of its own
    // panel id.
    return new Panel(frame, id, wxDefaultPosition, wxSize(400, 300), style);
}

// A view panel of the common form.
template <class Panel, long style = wxTAB_TRAVERSAL, int id = Panel::ID_PANEL>
viewpanel_t* _viewPanel(viewframe_t* frame) {
    // Differs from `_editPanel` in asking for no particular size.
    return new Panel(frame, id, wxDefaultPosition, wxDefaultSize, style);
}

// Written out because this constructor also takes a title, which `_editPanel` does not pass;
// `_viewChecklist` is separate for the same reason.
editpanel_t* _editAlarm(editframe_t* frame) {
    return new editalarm_t(frame, editalarm_t::ID_PANEL, wxGetTranslation("Alarm Editor"), wxDefaultPosition,
                           wxSize(400, 300), cCaptioned);
}

viewpanel_t* _viewChecklist(viewframe_t* frame) {
    return new viewchecklist_t(frame, viewchecklist_t::ID_PANEL, wxGetTranslation("Checklist Viewer"), wxDefaultPosition,
                               wxDefaultSize, cCaptioned);
}

// Designated initializers must follow the order in which `makers_t` declares its members, or this
// does not compile, so a new entry goes at the matching position. A type whose panel needs another
// style or id names it in the template arguments.
zuzedozav::typedata::windows::makers_t const cMakers = {
    .view = _view,
    .edit = _edit,
    .viewModal = _viewModal,
    .editModal = _editModal,

    .fetch = [](editframe_t& editor, basedata_t& data) { editor.fetch(data); },
    .fetchForComparison = [](editframe_t& editor, basedata_t& data) { editor.fetchForComparison(data); },
    .baseline = [](editframe_t const& editor) -> boost::shared_ptr<basedata_t> const& {
        // The return type is spelled out on the lambda because a deduced one would drop the
        // reference and copy the shared pointer.
        return editor.baseline();
    },
    .untouched = [](editframe_t const& editor) -> zuzedozav::block_t const& { return editor.untouched(); },
    .window = [](editframe_t& editor) -> wxWindow* { return &editor; },

    .editAlarm = _editAlarm,
    .viewAlarm = _viewPanel<viewalarm_t, 0>,
    .editAttachment = _editPanel<editattachment_t>,
    .editRecipe = _editPanel<editrecipe_t>,
    .viewRecipe = _viewPanel<viewrecipe_t>,
    .editWine = _editPanel<editwine_t, wxTAB_TRAVERSAL | wxRESIZE_BORDER>,
    .viewWine = _viewPanel<viewwine_t>,
    .editProduct = _editPanel<editproduct_t>,
    .viewProduct = _viewPanel<viewproduct_t>,
    .editBusiness = _editPanel<editbusiness_t>,
    .viewBusiness = _viewPanel<viewbusiness_t>,
    .editRestaurant = _editPanel<editrestaurant_t>,
    .viewRestaurant = _viewPanel<viewrestaurant_t>,
    .editPerson = _editPanel<editperson_t>,
    .viewPerson = _viewPanel<viewperson_t>,
    .editTask = _editPanel<edittask_t, wxTAB_TRAVERSAL, wxID_ANY>,
    .viewTask = _viewPanel<viewtask_t>,
    .editEvent = _editPanel<editevent_t>,
    .viewEvent = _viewPanel<viewevent_t>,
    .editFile = _editPanel<editfile_t>,
    .viewFile = _viewPanel<viewfile_t>,
    .editPhoto = _editPanel<editphoto_t>,
    .viewPhoto = _viewPanel<viewphoto_t>,
    .editVideo = _editPanel<editvideo_t>,
    .viewVideo = _viewPanel<viewvideo_t>,
    // The note and bookmark panels come from their own module (richnotes.h).
    .editNote = [](editframe_t* frame) { return richnotes::make(&richnotes::parts_t::editNote, frame); },
    .viewNote = [](viewframe_t* frame) { return richnotes::make(&richnotes::parts_t::viewNote, frame); },
    .editBookmark =
        [](editframe_t* frame) { return richnotes::make(&richnotes::parts_t::editBookmark, frame); },
    .viewBookmark =
        [](viewframe_t* frame) { return richnotes::make(&richnotes::parts_t::viewBookmark, frame); },
    .editChecklist = _editPanel<editchecklist_t>,
    .viewChecklist = _viewChecklist,
    .editBook = _editPanel<editbook_t>,
    .viewBook = _viewPanel<viewbook_t>,
    .editMovie = _editPanel<editmovie_t, wxTAB_TRAVERSAL | wxRESIZE_BORDER>,
    .viewMovie = _viewPanel<viewmovie_t>,
    .editTvshow = _editPanel<edittvshow_t>,
    .viewTvshow = _viewPanel<viewtvshow_t>,
};

}  // namespace

void itemwindows::registerMakers() {
    // The table has static storage, so its address stays valid after this function returns.
    zuzedozav::typedata::windows::registerMakers(&cMakers);
}
