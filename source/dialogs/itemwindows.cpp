#include "dialogs/itemwindows.h"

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

constexpr long cFrameStyle =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;
constexpr int cViewerId = 10005;
constexpr int cEditorId = 10012;

// --- the frames

viewframe_t* _view(basetype_t& object, wxPoint const& pos, extradata_t const* extra) {
    auto* frame = new viewframe_t(object, pos, wxSize(400, 300), nullptr, cViewerId,
                                  wxGetTranslation("Item Viewer"), cFrameStyle);
    object._add(basetype_t::watcher_t(frame->beacon()));
    viewpanel_t* panel = object._makeView(frame);
    if (!panel) {
        frame->Destroy();
        return nullptr;
    }
    frame->setContent(panel, type_t(object.type()), object.attachmentCount());
    try {
        frame->fill(object.uuid(), object._data(), extra);
    } catch (std::bad_cast const&) {
        object._reportBadCast("view");
    }
    frame->Show(true);
    return frame;
}

editframe_t* _edit(basetype_t& object, wxPoint const& pos, extradata_t const* extra) {
    if (object.uuid().isValid()) {
        if (wxWindow* open = findEditWindow(object.uuid())) {
            open->Raise();
            return dynamic_cast<editframe_t*>(open);
        }
    }
    auto* frame = new editframe_t(object, pos, wxSize(400, 300), nullptr, cEditorId,
                                  wxGetTranslation("Item Editor"), cFrameStyle);
    object._add(basetype_t::watcher_t(frame->beacon()));
    editpanel_t* panel = object._makeEdit(frame);
    if (!panel) {
        frame->Destroy();
        return nullptr;
    }
    frame->setContent(panel, type_t(object.type()), object.attachmentCount());
    if (!object.uuid().isValid()) frame->setNewItem();
    try {
        frame->fill(object.uuid(), object._data(), extra);
    } catch (std::bad_cast const&) {
        object._reportBadCast("edit");
    }
    frame->Show(true);
    return frame;
}

int _editModal(basetype_t& object, wxWindow* parent, extradata_t const* extra) {
    auto* frame = new editframe_t(object, parent, cEditorId, wxGetTranslation("Item Editor"),
                                  wxDefaultPosition, wxSize(400, 300), cFrameStyle);
    object._add(basetype_t::watcher_t(frame->beacon()));
    editpanel_t* panel = object._makeEdit(frame);
    if (!panel) {
        frame->Destroy();
        return 0;
    }
    frame->setContent(panel, type_t(object.type()), object.attachmentCount());
    if (!object.uuid().isValid()) frame->setNewItem();
    try {
        frame->fill(object.uuid(), object._data(), extra);
    } catch (std::bad_cast const&) {
        object._reportBadCast("edit");
    }
    int const result = frame->ShowModal();
    // Gone before returning: no hidden editor answers findEditWindow.
    delete frame;
    return result;
}

int _viewModal(basetype_t& object, wxWindow* parent, extradata_t const* extra) {
    auto* frame = new viewframe_t(object, parent, cViewerId, wxGetTranslation("Item Viewer"),
                                  wxDefaultPosition, wxSize(400, 300), cFrameStyle);
    object._add(basetype_t::watcher_t(frame->beacon()));
    viewpanel_t* panel = object._makeView(frame);
    if (!panel) {
        frame->Destroy();
        return 0;
    }
    frame->setContent(panel, type_t(object.type()), object.attachmentCount());
    try {
        frame->fill(object.uuid(), object._data(), extra);
    } catch (std::bad_cast const&) {
        object._reportBadCast("view");
    }
    int const result = frame->ShowModal();
    delete frame;
    return result;
}

// --- the types' panels

constexpr long cCaptioned = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// An edit panel of the common form, asking for 400x300 until it lays out.
template <class Panel, int id, long style = wxTAB_TRAVERSAL>
editpanel_t* _editPanel(editframe_t* frame) {
    return new Panel(frame, id, wxDefaultPosition, wxSize(400, 300), style);
}

// A view panel of the common form.
template <class Panel, int id, long style = wxTAB_TRAVERSAL>
viewpanel_t* _viewPanel(viewframe_t* frame) {
    return new Panel(frame, id, wxDefaultPosition, wxDefaultSize, style);
}

editpanel_t* _editAlarm(editframe_t* frame) {
    return new editalarm_t(frame, 10045, wxGetTranslation("Alarm Editor"), wxDefaultPosition,
                           wxSize(400, 300), cCaptioned);
}

viewpanel_t* _viewChecklist(viewframe_t* frame) {
    return new viewchecklist_t(frame, 10051, wxGetTranslation("Checklist Viewer"), wxDefaultPosition,
                               wxDefaultSize, cCaptioned);
}

zuzedozav::typedata::windows::makers_t const cMakers = {
    .view = _view,
    .edit = _edit,
    .viewModal = _viewModal,
    .editModal = _editModal,

    .fetch = [](editframe_t& editor, basedata_t& data) { editor.fetch(data); },
    .fetchForComparison = [](editframe_t& editor, basedata_t& data) { editor.fetchForComparison(data); },
    .baseline = [](editframe_t const& editor) -> boost::shared_ptr<basedata_t> const& {
        return editor.baseline();
    },
    .untouched = [](editframe_t const& editor) -> zuzedozav::block_t const& { return editor.untouched(); },
    .window = [](editframe_t& editor) -> wxWindow* { return &editor; },

    .editAlarm = _editAlarm,
    .viewAlarm = _viewPanel<viewalarm_t, 10044, 0>,
    .editAttachment = _editPanel<editattachment_t, 10064>,
    .editRecipe = _editPanel<editrecipe_t, 10135>,
    .viewRecipe = _viewPanel<viewrecipe_t, 10133>,
    .editWine = _editPanel<editwine_t, 10163, wxTAB_TRAVERSAL | wxRESIZE_BORDER>,
    .viewWine = _viewPanel<viewwine_t, 10160>,
    .editProduct = _editPanel<editproduct_t, 10111>,
    .viewProduct = _viewPanel<viewproduct_t, 10008>,
    .editBusiness = _editPanel<editbusiness_t, 10124>,
    .viewBusiness = _viewPanel<viewbusiness_t, 10121>,
    .editRestaurant = _editPanel<editrestaurant_t, 10124>,
    .viewRestaurant = _viewPanel<viewrestaurant_t, 10121>,
    .editPerson = _editPanel<editperson_t, 10123>,
    .viewPerson = _viewPanel<viewperson_t, 10122>,
    .editTask = _editPanel<edittask_t, wxID_ANY>,
    .viewTask = _viewPanel<viewtask_t, 10046>,
    .editEvent = _editPanel<editevent_t, 10100>,
    .viewEvent = _viewPanel<viewevent_t, 10098>,
    .editFile = _editPanel<editfile_t, 10206>,
    .viewFile = _viewPanel<viewfile_t, 10205>,
    .editPhoto = _editPanel<editphoto_t, 10206>,
    .viewPhoto = _viewPanel<viewphoto_t, 10205>,
    .editVideo = _editPanel<editvideo_t, 10206>,
    .viewVideo = _viewPanel<viewvideo_t, 10205>,
    // The note and bookmark panels come from their own module (richnotes.h).
    .editNote = [](editframe_t* frame) { return richnotes::make(&richnotes::parts_t::editNote, frame); },
    .viewNote = [](viewframe_t* frame) { return richnotes::make(&richnotes::parts_t::viewNote, frame); },
    .editBookmark =
        [](editframe_t* frame) { return richnotes::make(&richnotes::parts_t::editBookmark, frame); },
    .viewBookmark =
        [](viewframe_t* frame) { return richnotes::make(&richnotes::parts_t::viewBookmark, frame); },
    .editChecklist = _editPanel<editchecklist_t, 10053>,
    .viewChecklist = _viewChecklist,
    .editBook = _editPanel<editbook_t, 10136>,
    .viewBook = _viewPanel<viewbook_t, 10134>,
    .editMovie = _editPanel<editmovie_t, 10161, wxTAB_TRAVERSAL | wxRESIZE_BORDER>,
    .viewMovie = _viewPanel<viewmovie_t, 10160>,
    .editTvshow = _editPanel<edittvshow_t, 10162>,
    .viewTvshow = _viewPanel<viewtvshow_t, 10160>,
};

}  // namespace

void itemwindows::registerMakers() {
    zuzedozav::typedata::windows::registerMakers(&cMakers);
}
