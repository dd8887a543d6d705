// Under the display: the panels alarms and attachments make inside real
// frames (class, parent, id, style, size), and viewing attachments through
// the prompt seam: only web addresses reach the browser.
#include <sstream>
#include <typeindex>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "dialogs/editframe.h"
#include "dialogs/editalarm.h"
#include "dialogs/editbook.h"
#include "dialogs/editevent.h"
#include "dialogs/editmovie.h"
#include "dialogs/editattachment.h"
#include "dialogs/editfile.h"
#include "dialogs/editbookmark.h"
#include "dialogs/editnote.h"
#include "dialogs/editbusiness.h"
#include "dialogs/editchecklist.h"
#include "dialogs/editperson.h"
#include "dialogs/editrestaurant.h"
#include "dialogs/editphoto.h"
#include "dialogs/editvideo.h"
#include "dialogs/editproduct.h"
#include "dialogs/editrecipe.h"
#include "dialogs/edittask.h"
#include "dialogs/edittvshow.h"
#include "dialogs/editwine.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewalarm.h"
#include "dialogs/viewbook.h"
#include "dialogs/viewbusiness.h"
#include "dialogs/viewevent.h"
#include "dialogs/viewmovie.h"
#include "dialogs/viewbookmark.h"
#include "dialogs/viewchecklist.h"
#include "dialogs/viewfile.h"
#include "dialogs/viewnote.h"
#include "dialogs/viewphoto.h"
#include "dialogs/viewvideo.h"
#include "dialogs/viewperson.h"
#include "dialogs/viewproduct.h"
#include "dialogs/viewrecipe.h"
#include "dialogs/viewrestaurant.h"
#include "dialogs/viewtask.h"
#include "dialogs/viewtvshow.h"
#include "dialogs/viewwine.h"
#include "dialogs/itemwindows.h"
#include "guisupport.h"
#include "scripted_prompt.h"
#include "zuzedozav/services.h"
#include "zuzedozav/typedata/alarm.h"
#include "zuzedozav/typedata/attachment.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/dated.h"
#include "zuzedozav/typedata/media.h"
#include "zuzedozav/typedata/notes.h"
#include "zuzedozav/typedata/titles.h"
#include "zuzedozav/typedata/windows.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

// Builds items of different types, puts each into a real viewer or editor frame and checks what
// the frame's _makeView or _makeEdit call yields. The helpers make the item and its 400 by 300
// frame, and expectPanel compares the resulting window with a row of expectations. Attachments
// viewed by address are checked through a scripted prompt, which records the addresses launched
// and the boxes shown in place of a browser and a user. The storage base address and the table of
// window makers are shared settings, so the tests that change them put them back afterwards.
uuid_t const parent("/UUID(ab300000-0000-4000-8000-000000000001)/");
long const frameStyle =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxDIALOG_NO_PARENT;

// Parses the JSON text into a block and creates the item under the fixed parent, which is what
// sets these items apart from the ones the tests create from a type alone.
object_t attachment(type::type_t code, std::string const& json) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(json);
    in >> j;
    return create(parent, type_t(code), block_t(j, false));
}

// The 400 by 300 size is the one asked() and the file attachment's editor check rely on, so change
// them together. The frame is made with new and the caller gets a plain pointer; tests that open
// many frames call Destroy on each.
viewframe_t* viewer(object_t const& o) {
    return new viewframe_t(*o, wxDefaultPosition, wxSize(400, 300), nullptr, viewframe_t::ID_FRAME,
                           "Item Viewer", frameStyle);
}

editframe_t* editor(object_t const& o) {
    return new editframe_t(*o, wxDefaultPosition, wxSize(400, 300), nullptr, editframe_t::ID_FRAME,
                           "Item Editor", frameStyle);
}

// One row of expectations for expectPanel, usually written in place as a braced list, so the order
// of the fields matters.
struct expected_t {
    char const* what;
    // Held as a type_index because it is compared with the panel's run-time class. The match is
    // exact: a panel of a derived class would fail.
    std::type_index cls;
    int id;
    // Compared after the wxBORDER_MASK bits are cleared from the panel's flags, so a border style
    // listed here could not match. wxRESIZE_BORDER lies outside that mask and is still compared.
    long style;
    wxSize size;  // wxDefaultSize: not checked
};

// The size the type object asks for, until the panel lays out controls:
// their sizer then decides it.
wxSize asked(wxWindow* panel) { return panel && panel->GetSizer() ? wxDefaultSize : wxSize(400, 300); }

// An ASSERT in this helper returns from the helper alone, not from the test that called it. A
// caller that uses the panel itself must therefore do its own null check.
void expectPanel(wxWindow* panel, wxWindow* frame, expected_t const& e) {
    SCOPED_TRACE(e.what);
    // Has to come first, as the lines below dereference the panel, and typeid on a dereferenced
    // null pointer throws.
    ASSERT_TRUE(panel);
    // Dereferencing gives typeid the actual class of the window, not the wxWindow of the pointer's
    // declared type.
    EXPECT_EQ(std::type_index(typeid(*panel)), e.cls);
    EXPECT_EQ(panel->GetParent(), frame);
    EXPECT_EQ(panel->GetId(), e.id);
    // The toolkit adds its default border to a panel made without one.
    EXPECT_EQ(panel->GetWindowStyleFlag() & ~wxBORDER_MASK, e.style);
    // wxDefaultSize is -1 by -1, which no laid-out panel has, so it can serve as the mark for a
    // size that is not checked.
    if (e.size != wxDefaultSize) {
        EXPECT_EQ(panel->GetSize(), e.size);
    }
}

class GuiPanels : public testsupport::gui_test {
protected:
    // The base class is set up first and torn down last, so the storage address is changed only
    // while the GUI fixture is in place.
    void SetUp() override {
        gui_test::SetUp();
        services::setFileStorageBase("https://files.example/u/");
    }
    void TearDown() override {
        // The setting belongs to the services and not to the fixture object, so it would otherwise
        // carry over into tests that run later.
        services::setFileStorageBase("");
        gui_test::TearDown();
    }
};

}  // namespace

TEST_F(GuiPanels, AlarmAndAttachmentPanels) {
    object_t const alarm = create(type_t(type::alrm));
    object_t const note = attachment(type::note, R"({"properties": {"metadata": {}}})");
    object_t const file = attachment(type::file, R"({"properties": {"key": "k"}})");
    // The same flags as frameStyle without wxDIALOG_NO_PARENT.
    long const captionStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    viewframe_t* v = viewer(alarm);
    expectPanel(alarm->_makeView(v), v,
                {"alarm view", typeid(viewalarm_t), viewalarm_t::ID_PANEL, 0, wxDefaultSize});
    // The same alarm now sits in a viewer and an editor at once, each frame with its own panel.
    editframe_t* e = editor(alarm);
    // Kept in a variable because the panel is needed twice: as the window under test and by
    // asked(), which looks for a sizer to decide whether the size can be checked.
    wxWindow* const alarmEdit = alarm->_makeEdit(e);
    expectPanel(alarmEdit, e,
                {"alarm edit", typeid(editalarm_t), editalarm_t::ID_PANEL, captionStyle, asked(alarmEdit)});

    v = viewer(note);
    // Made with style 0; the toolkit sets wxTAB_TRAVERSAL on a panel once a
    // child takes the focus (the note's HTML window).
    expectPanel(
        note->_makeView(v), v,
        {"note attachment view", typeid(viewnote_t), viewnote_t::ID_PANEL, wxTAB_TRAVERSAL, wxDefaultSize});
    e = editor(note);
    wxWindow* const noteEdit = note->_makeEdit(e);
    expectPanel(
        noteEdit, e,
        {"note attachment edit", typeid(editnote_t), editnote_t::ID_PANEL, wxTAB_TRAVERSAL, asked(noteEdit)});
    // Unlike the note, which gets editnote_t as an attachment too, a file attachment gets the
    // general editattachment_t; a file created without a parent gets editfile_t in the next test.
    // Its size is checked outright, without asked().
    e = editor(file);
    expectPanel(file->_makeEdit(e), e,
                {"file attachment edit", typeid(editattachment_t), editattachment_t::ID_PANEL,
                 wxTAB_TRAVERSAL, wxSize(400, 300)});
    // The frames keep their objects alive.
    EXPECT_EQ(e->object(), file);
}

// Runs every row through the same steps: create the item without a parent, check its basic
// answers, then open its view and edit panels in fresh frames.
TEST_F(GuiPanels, OrdinaryTypesPanels) {
    long const tab = wxTAB_TRAVERSAL;
    // Expected of the movie and wine editors, whose panels carry wxRESIZE_BORDER as well as tab
    // traversal.
    long const resizable = wxTAB_TRAVERSAL | wxRESIZE_BORDER;
    long const checklistView = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
    struct row_t {
        type::type_t code;
        std::type_index edit;
        // wxID_ANY here means that the editor has no fixed id, and the loop then takes a different
        // branch.
        int editId;
        long editStyle;
        std::type_index view;
        int viewId;
        long viewStyle;
    };
    // Ids are shared between types (business and restaurant; the media types;
    // the movie, show and wine views); the task editor takes any id.
    std::vector<row_t> const rows = {
        {type::book, typeid(editbook_t), editbook_t::ID_PANEL, tab, typeid(viewbook_t), viewbook_t::ID_PANEL,
         tab},
        {type::bmrk, typeid(editbookmark_t), editbookmark_t::ID_PANEL, tab, typeid(viewbookmark_t),
         viewbookmark_t::ID_PANEL, tab},
        {type::bizn, typeid(editbusiness_t), editbusiness_t::ID_PANEL, tab, typeid(viewbusiness_t),
         viewbusiness_t::ID_PANEL, tab},
        {type::clst, typeid(editchecklist_t), editchecklist_t::ID_PANEL, tab, typeid(viewchecklist_t),
         viewchecklist_t::ID_PANEL, checklistView},
        {type::evnt, typeid(editevent_t), editevent_t::ID_PANEL, tab, typeid(viewevent_t),
         viewevent_t::ID_PANEL, tab},
        {type::file, typeid(editfile_t), editfile_t::ID_PANEL, tab, typeid(viewfile_t), viewfile_t::ID_PANEL,
         tab},
        {type::movi, typeid(editmovie_t), editmovie_t::ID_PANEL, resizable, typeid(viewmovie_t),
         viewmovie_t::ID_PANEL, tab},
        // the note view is made with style 0; its focusable child adds tab traversal
        {type::note, typeid(editnote_t), editnote_t::ID_PANEL, tab, typeid(viewnote_t), viewnote_t::ID_PANEL,
         tab},
        {type::cntc, typeid(editperson_t), editperson_t::ID_PANEL, tab, typeid(viewperson_t),
         viewperson_t::ID_PANEL, tab},
        {type::foto, typeid(editphoto_t), editphoto_t::ID_PANEL, tab, typeid(viewphoto_t),
         viewphoto_t::ID_PANEL, tab},
        {type::prod, typeid(editproduct_t), editproduct_t::ID_PANEL, tab, typeid(viewproduct_t),
         viewproduct_t::ID_PANEL, tab},
        {type::rcpe, typeid(editrecipe_t), editrecipe_t::ID_PANEL, tab, typeid(viewrecipe_t),
         viewrecipe_t::ID_PANEL, tab},
        {type::rest, typeid(editrestaurant_t), editrestaurant_t::ID_PANEL, tab, typeid(viewrestaurant_t),
         viewrestaurant_t::ID_PANEL, tab},
        {type::task, typeid(edittask_t), wxID_ANY, tab, typeid(viewtask_t), viewtask_t::ID_PANEL, tab},
        {type::show, typeid(edittvshow_t), edittvshow_t::ID_PANEL, tab, typeid(viewtvshow_t),
         viewtvshow_t::ID_PANEL, tab},
        {type::vdeo, typeid(editvideo_t), editvideo_t::ID_PANEL, tab, typeid(viewvideo_t),
         viewvideo_t::ID_PANEL, tab},
        {type::wine, typeid(editwine_t), editwine_t::ID_PANEL, resizable, typeid(viewwine_t),
         viewwine_t::ID_PANEL, tab},
    };
    // Guards the table itself: a row dropped by mistake would otherwise just shorten the loop and
    // still pass. Raise the number when adding a row.
    ASSERT_EQ(rows.size(), 17u);
    for (row_t const& r : rows) {
        std::string const code = type_t(r.code).rawstr();
        SCOPED_TRACE(code);
        object_t const o = create(type_t(r.code));
        // Ends the test on a failed creation, because the checks that follow dereference the
        // object.
        ASSERT_TRUE(o);
        EXPECT_EQ(o->type(), r.code);
        EXPECT_FALSE(o->isAttachment());
        EXPECT_TRUE(o->canView());
        EXPECT_TRUE(o->canEdit());
        // A fresh record is of the object's own class.
        EXPECT_EQ(std::type_index(typeid(*o->_newdata())), std::type_index(typeid(o->_data())));

        viewframe_t* v = viewer(o);
        // The view's size is left unchecked for every type; only the editor's goes through
        // asked().
        expectPanel(o->_makeView(v), v, {"view", r.view, r.viewId, r.viewStyle, wxDefaultSize});
        editframe_t* e = editor(o);
        wxWindow* edit = o->_makeEdit(e);
        // wxID_ANY is a request for some id and never the id a window ends up with, so comparing
        // against it would fail. The window's own id is passed on instead, which leaves class,
        // parent, style and size to be checked.
        if (r.editId == wxID_ANY) {
            ASSERT_TRUE(edit);
            // The toolkit gives such a window an id of its own.
            EXPECT_NE(edit->GetId(), wxID_ANY);
            expectPanel(edit, e, {"edit", r.edit, edit->GetId(), r.editStyle, asked(edit)});
        } else {
            expectPanel(edit, e, {"edit", r.edit, r.editId, r.editStyle, asked(edit)});
        }
        // Both frames go at the end of each round, so that 17 rows do not leave 34 frames open.
        v->Destroy();
        e->Destroy();
    }
}

TEST_F(GuiPanels, ViewingAnAttachmentOpensTheBrowserOnlyForWebAddresses) {
    wxString const noUrl =
        "We're sorry, but this program was unable to find a URL for viewing this attachment.";
    struct case_t {
        char const* what;
        type::type_t code;
        char const* json;
        // Decides the whole course of a case: which box is scripted beforehand and which of the
        // prompt's records must stay empty.
        char const* launched;  // null: nothing launched, the no-URL box instead
    };
    // The refused cases fail for different reasons: a scheme that is not a web address, no address
    // at all, and a key that would climb out of the storage base with "..".
    std::vector<case_t> const cases = {
        {"https link", type::link, R"({"properties": {"url": "https://site.example/a?b=1"}})",
         "https://site.example/a?b=1"},
        {"stored file", type::file, R"({"properties": {"key": "dir/my file.pdf"}})",
         "https://files.example/u/dir/my%20file.pdf"},
        {"javascript link", type::link, R"j({"properties": {"url": "javascript:alert(1)"}})j", nullptr},
        {"file link", type::vdeo, R"({"properties": {"url": "file:///etc/passwd"}})", nullptr},
        {"no address", type::foto, R"({"properties": {"metadata": {}}})", nullptr},
        {"key leaving the storage", type::file, R"({"properties": {"key": "../x"}})", nullptr},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new prompt for each case, so the recorded addresses and boxes start empty and the
        // counts below belong to this case alone.
        testsupport::scripted_prompt_t prompt;
        if (!c.launched) prompt.expect("Error", wxOK, noUrl);
        object_t const a = attachment(c.code, c.json);
        viewframe_t* v = viewer(a);
        // Taken before the call because the frame may have children of its own; only a change in
        // the number would show that a panel was added.
        std::size_t const controls = v->GetChildren().GetCount();
        // Null is the answer in both outcomes, so it does not tell success from refusal. The
        // prompt's records do that.
        EXPECT_EQ(a->_makeView(v), nullptr);
        // No panel was made inside the viewer.
        EXPECT_EQ(v->GetChildren().GetCount(), controls);
        if (c.launched) {
            // Must be an ASSERT, since the next line reads the first element.
            ASSERT_EQ(prompt.urls.size(), 1u);
            EXPECT_EQ(prompt.urls[0], wxString::FromUTF8(c.launched));
            EXPECT_TRUE(prompt.boxes.empty());
        } else {
            EXPECT_TRUE(prompt.urls.empty());
            ASSERT_EQ(prompt.boxes.size(), 1u);
            EXPECT_EQ(prompt.boxes[0].icon, wxICON_ERROR);
        }
        v->Destroy();
    }

    testsupport::scripted_prompt_t prompt;
    // Makes the launch report failure although the address is acceptable, which leads to a
    // different message from the no-URL one.
    prompt.launchResult(false);
    prompt.expect("Error", wxOK, "There was a problem launching your default browser.");
    object_t const link = attachment(type::link, R"({"properties": {"url": "https://site.example/"}})");
    EXPECT_EQ(link->_makeView(viewer(link)), nullptr);
    // The address is recorded even though the launch failed, which shows that it was tried, and
    // tried once.
    EXPECT_EQ(prompt.urls.size(), 1u);
}

TEST_F(GuiPanels, BadCastBox) {
    testsupport::scripted_prompt_t prompt;
    prompt.expect("Message", wxOK, "bad cast, type Alarm, function storeChanges");
    // The message is put together from the type's name and the function name passed in: "Alarm"
    // and "storeChanges" here. The box is titled "Message" but carries the error icon.
    create(type_t(type::alrm))->_reportBadCast("storeChanges");
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].icon, wxICON_ERROR);
}

// The types reach their windows only through the table the dialogs
// register: without it, or without one of its makers, nothing opens and the
// user is told, and nothing else ends.
TEST_F(GuiPanels, NoWindowWithoutItsMaker) {
    // The dialogs' table again after the test, whatever it does.
    struct restore_t {
        // Done in a destructor so that it also runs when a failed ASSERT returns early from the
        // test. The table is shared, and later tests need the full one to open their windows.
        ~restore_t() { itemwindows::registerMakers(); }
    } const restore;
    wxString const cannot = "This item's window cannot be opened.";
    object_t const wine = create(type_t(type::wine));
    // The baseline for the later counts; frames left by other tests may still be listed, so zero
    // cannot be assumed.
    std::size_t const open = wxTopLevelWindows.GetCount();

    windows::registerMakers(nullptr);
    {
        testsupport::scripted_prompt_t prompt;
        // One expected box for each of the four calls below: view, edit, viewModal and editModal.
        // Change the number with the calls.
        for (int i = 0; i < 4; ++i) prompt.expect("Error", wxOK, cannot);
        EXPECT_EQ(wine->view(wxDefaultPosition, nullptr), nullptr);
        EXPECT_EQ(wine->edit(wxDefaultPosition, nullptr), nullptr);
        EXPECT_EQ(wine->viewModal(nullptr, nullptr), 0);
        EXPECT_EQ(wine->editModal(nullptr, nullptr), 0);
        EXPECT_EQ(prompt.boxes.size(), 4u);
    }
    EXPECT_EQ(wxTopLevelWindows.GetCount(), open);

    // One maker missing: that panel's frame closes again, the others open.
    itemwindows::registerMakers();
    // Copies the table, so that clearing one entry leaves the dialogs' own table whole. The full
    // table has to be registered again just before, as the null set above would leave nothing to
    // copy.
    windows::makers_t partial = *windows::makers("test");
    partial.editWine = nullptr;
    windows::registerMakers(&partial);
    {
        testsupport::scripted_prompt_t prompt;
        prompt.expect("Error", wxOK, cannot);
        EXPECT_EQ(wine->edit(wxDefaultPosition, nullptr), nullptr);
        EXPECT_EQ(prompt.boxes.size(), 1u);
        // wxWidgets puts off deleting a closed top-level window until events are processed, so the
        // count is compared only after pumping them.
        testsupport::pump();
        EXPECT_EQ(wxTopLevelWindows.GetCount(), open);
        // The viewer's maker is still in the table, so the same wine that could not be edited can
        // be viewed.
        viewframe_t* const shown = wine->view(wxDefaultPosition, nullptr);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(dynamic_cast<viewwine_t*>(shown->getContent()));
        shown->Destroy();
    }
}
