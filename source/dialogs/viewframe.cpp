#include "dialogs/viewframe.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "dialogs/editattachments.h"
#include "dialogs/editframe.h"
#include "dialogs/viewpanel.h"
#include "globals.h"
#include "gui/keepfocus.h"
#include "gui/message.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace {

// The width the item's name asks for in the header; it wraps there, and at
// the header's width in a wider viewer.
constexpr int cTitleWidth = 300;
// The most lines of it shown: a name of any length leaves the viewer room
// for the item (the editor shows it whole).
constexpr int cTitleLines = 5;
// The least size of the scrolled area: on a display too small for more,
// and when the user makes the viewer smaller than its content.
constexpr int cLeastContentHeight = 60;
constexpr int cLeastContentWidth = 100;

wxBitmap picture(zuzedozav::type::type_t code, zuzedozav::icontype::type_t form) {
    return pictures::typeIcon(code, 16, form);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(viewframe_t, wxDialog);

wxBEGIN_EVENT_TABLE(viewframe_t, wxDialog)
    EVT_CLOSE(viewframe_t::onClose)
    EVT_BUTTON(viewframe_t::ID_RELOAD, viewframe_t::onReload)
    EVT_BUTTON(viewframe_t::ID_ATTACHMENTS, viewframe_t::onAttachmentsButtonClick)
    EVT_BUTTON(viewframe_t::ID_EDIT, viewframe_t::onEdit)
    EVT_BUTTON(wxID_OK, viewframe_t::onOk)
    EVT_MENU(cExternalChange, viewframe_t::onExternalChange)
wxEND_EVENT_TABLE()

viewframe_t::viewframe_t() {
    Init();
}

viewframe_t::viewframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                         wxWindow* parent, int id, wxString const& caption, long style) {
    Init();
    Create(object, parent, id, caption, pos, size, style);
}

viewframe_t::viewframe_t(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id,
                         wxString const& caption, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(object, parent, id, caption, pos, size, style);
}

void viewframe_t::Init() {
    Bind(gui::EVT_WRAPTEXT_CHANGED, &viewframe_t::onWrapChanged, this);
}

void viewframe_t::CreateControls() {
    using zuzedozav::icontype::color;
    using zuzedozav::icontype::grey;
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    main->Add(header, 0, wxGROW | wxALL, 5);
    mIcon = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap);
    header->Add(mIcon, 0, wxGROW | wxALL, 5);
    mTitle = new gui::wraptext_t(this, wxID_STATIC, cTitleWidth);
    mTitle->setMostLines(cTitleLines);
    header->Add(mTitle, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mReload = new wxBitmapButton(this, ID_RELOAD, picture(zuzedozav::type::gui_refresh, color),
                                 wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    wxString const reloadHelp = wxGetTranslation("This item has changed. Click this button to reload its contents.");
    mReload->SetHelpText(reloadHelp);
    mReload->SetToolTip(reloadHelp);
    mReload->Show(false);
    header->Add(mReload, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mAttachments = new wxBitmapButton(this, ID_ATTACHMENTS, picture(zuzedozav::type::gui_paperclip, color),
                                      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    mAttachments->Show(false);
    header->Add(mAttachments, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mEdit = new wxBitmapButton(this, ID_EDIT, picture(zuzedozav::type::gui_edit, color), wxDefaultPosition,
                               wxDefaultSize, wxBU_AUTODRAW);
    mEdit->SetBitmapDisabled(picture(zuzedozav::type::gui_edit, grey));
    wxString const editHelp = wxGetTranslation("Edit this item");
    mEdit->SetHelpText(editHelp);
    mEdit->SetToolTip(editHelp);
    header->Add(mEdit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mPlaceholder = new wxPanel(this, ID_PLACEHOLDER, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxBORDER_NONE);
    main->Add(mPlaceholder, 1, wxGROW | wxALL, 0);

    mChangedRow = new wxBoxSizer(wxVERTICAL);
    main->Add(mChangedRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* changed = new wxStaticText(
        this, wxID_STATIC,
        wxGetTranslation(
            "This item may have been changed. Click the Reload button (above) to see the new information."));
    changed->Wrap(400);
    mChangedRow->Add(changed, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    mDeletedRow = new wxBoxSizer(wxVERTICAL);
    main->Add(mDeletedRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* deleted = new wxStaticText(this, wxID_STATIC, wxGetTranslation("This item has been deleted."));
    deleted->Wrap(400);
    mDeletedRow->Add(deleted, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    mOk = new wxButton(this, wxID_OK, wxGetTranslation("&OK"));
    mOk->SetDefault();
    buttons->AddButton(mOk);
    buttons->Realize();

    SetEscapeId(wxID_OK);
    main->Show(mChangedRow, false);
    main->Show(mDeletedRow, false);
    main->Layout();
}

void viewframe_t::setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) {
    mContent = panel;
    mType = type;
    mIcon->SetBitmap(pictures::typeIcon(type, 36, zuzedozav::icontype::color));
    if (panel) {
        // The panel moves into a scrolled area in the placeholder's place:
        // an item of any length keeps the buttons on the screen.
        mScroller = new wxScrolled<wxPanel>(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxTAB_TRAVERSAL | wxBORDER_NONE | wxVSCROLL | wxHSCROLL);
        mScroller->SetScrollRate(10, 10);
        auto* area = new wxBoxSizer(wxVERTICAL);
        mScroller->SetSizer(area);
        panel->Reparent(mScroller);
        area->Add(panel, 1, wxEXPAND);
        GetSizer()->Replace(mPlaceholder, mScroller, false);
        mPlaceholder->Destroy();
        mPlaceholder = nullptr;
        mScroller->MoveAfterInTabOrder(mEdit);
    }
    _showAttachmentCount(attachments);
    mEdit->MoveAfterInTabOrder(mAttachments);
    if (mObject && !mObject->canEdit()) {
        mEdit->Enable(false);
        mEdit->SetToolTip(zuzedozav::typedata::canedit_t(type.code).tooltip());
    }
    Layout();
    // Fitted to the display with the content, in fill.
    _useRemembered("view-" + type.str(), panel != nullptr);
    // OK has the focus from the start (fill gives it back when the panel
    // took it). The window the viewer was opened from (a list of the main
    // frame) has it until then.
    wxWindow* const focus = wxWindow::FindFocus();
    if (!focus || wxGetTopLevelParent(focus) != this) mOk->SetFocus();
}

void viewframe_t::fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
                       zuzedozav::typedata::extradata_t const* extra) {
    if (auto const* basic = dynamic_cast<zuzedozav::typedata::parts::basic_t::data_t const*>(&data))
        mTitle->setText(gui::wx(basic->name));
    if (mObject) mShown = mObject->block().dupe();
    if (mContent) {
        mContent->fill(uuid, data, extra);
        mContent->Layout();
    }
    _fitContent();
    // A viewer opens with the focus on OK, whatever its panel focused while
    // it was filled; a refill leaves the focus to _showStored.
    if (mFirstFill) {
        mFirstFill = false;
        mOk->SetFocus();
    }
}

void viewframe_t::_fitContent() {
    wxSizer* main = GetSizer();
    wxSize best = main->GetMinSize();
    wxSize least = best;
    if (mScroller && mContent) {
        wxRect const work = workArea();
        wxSize const decoration = GetSize() - GetClientSize();
        mContent->InvalidateBestSize();
        wxSize const panel = mContent->wantedSize();
        // What the header, the warnings and the buttons need without it.
        mScroller->SetMinSize(wxSize(0, 0));
        wxSize const rest = main->CalcMin();
        int const roomHeight = std::max(work.height - decoration.y - rest.y, cLeastContentHeight);
        int const roomWidth = std::max(work.width - decoration.x, 1);
        int const bar = panel.y > roomHeight ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, mScroller) : 0;
        wxSize const whole(std::min(panel.x + std::max(bar, 0), roomWidth), std::min(panel.y, roomHeight));
        mScroller->SetMinSize(whole);
        best = main->CalcMin();
        // The user may make it smaller: the content then scrolls.
        mScroller->SetMinSize(
            wxSize(std::min(whole.x, cLeastContentWidth), std::min(whole.y, cLeastContentHeight)));
        least = main->CalcMin();
        mScroller->FitInside();
    }
    _fitClient(best, least);
    if (mScroller) mScroller->Layout();
}

void viewframe_t::onWrapChanged(wxCommandEvent&) {
    // A resize rewraps many texts at once: one fit for all of them.
    if (mRefitPending) return;
    mRefitPending = true;
    CallAfter([this] {
        mRefitPending = false;
        _fitContent();
    });
}

void viewframe_t::_showAttachmentCount(unsigned long count) {
    mAttachments->Show(count != 0);
    if (count != 0) mAttachments->SetToolTip(wxGetTranslation("Attachments: ") + wxString::Format("%lu", count));
}

wxWindow* viewframe_t::edit(zuzedozav::typedata::extradata_t const* extra) {
    if (!mEdit->IsEnabled()) return nullptr;
    wxPoint const at = GetPosition();
    boost::shared_ptr<zuzedozav::typedata::basetype_t> object = mObject;
    // The viewer's object holds the item as it was filled in; the editor
    // starts from the item as stored now, so that what the user changes goes
    // onto what another device left, not onto an older copy.
    if (object && !object->isAttachment()) {
        if (zuzedozav::typedata::object_t stored = zuzedozav::typedata::load(object)) {
            // An entry picked in an older copy may stand elsewhere now.
            if (object->_storedDiffers(mShown)) extra = nullptr;
            object = stored;
        }
    }
    Destroy();
    return object ? object->edit(at, extra) : nullptr;
}

bool viewframe_t::_showStored() {
    if (!mObject || !mContent || !mScroller || mObject->isAttachment()) return false;
    zuzedozav::typedata::object_t const fresh = zuzedozav::typedata::load(mObject);
    if (!fresh || fresh->type() != mObject->type()) return false;
    viewpanel_t* panel = fresh->_makeView(this);
    if (!panel) return false;
    wxWindow* const focus = wxWindow::FindFocus();
    bool const focusInside = focus && (focus == mContent || mContent->IsDescendant(focus));
    // Outside the old panel the focus stays where it is, though the new
    // panel's fill may take it.
    wxWindow* const kept = focus && !focusInside && wxGetTopLevelParent(focus) == this ? focus : mOk;
    if (focusInside) mOk->SetFocus();
    panel->Reparent(mScroller);
    mScroller->GetSizer()->Replace(mContent, panel);
    mContent->Destroy();
    mContent = panel;
    mObject = fresh;
    fresh->_add(zuzedozav::typedata::basetype_t::watcher_t(mBeacon));
    _showAttachmentCount(fresh->attachmentCount());
    try {
        fill(fresh->uuid(), fresh->_data(), nullptr);
    } catch (std::bad_cast const&) {
        fresh->_reportBadCast("view");
    }
    mScroller->Scroll(0, 0);
    if (focusInside)
        _focusContent();
    else
        kept->SetFocus();
    return true;
}

wxStaticText* viewframe_t::titleLabel() const {
    return mTitle;
}

int viewframe_t::warningShown() const {
    wxSizer* main = GetSizer();
    if (main->IsShown(mDeletedRow)) return warning_t::deleted;
    if (main->IsShown(mChangedRow)) return warning_t::changed;
    return warning_t::none;
}

void viewframe_t::_fit() {
    _fitContent();
    Refresh();
}

void viewframe_t::showWarning(warning_t const& warning) {
    wxSizer* main = GetSizer();
    auto apply = [&](wxBoxSizer* row, bool wanted) {
        if (main->IsShown(row) == wanted) return;
        if (!wanted) _focusContent();
        main->Show(row, wanted);
    };
    apply(mChangedRow, warning.kind == warning_t::changed);
    apply(mDeletedRow, warning.kind == warning_t::deleted);
    _fit();
}

void viewframe_t::_focusContent() {
    // A panel of static texts takes no focus: OK keeps it then, so that keys
    // still reach the viewer.
    if (mContent && mContent->AcceptsFocusRecursively())
        mContent->SetFocus();
    else
        mOk->SetFocus();
}

void viewframe_t::showReloadButton(bool show) {
    if (show && !mReload->IsShown()) {
        mReload->Show(true);
    } else if (!show && mReload->IsShown()) {
        _focusContent();
        mReload->Show(false);
    }
    _fit();
}

void viewframe_t::onExternalChange(wxCommandEvent&) {
    // A modal viewer's copy is its opener's, not the stored item.
    if (!mObject || IsModal()) return;
    if (mObject->_isGone()) {
        hideReloadButton();
        // Escape must still close the viewer: OK takes the focus from Edit.
        gui::disableKeepingFocus(mEdit, mOk);
        showWarning({warning_t::deleted});
    } else if (mObject->_storedDiffers(mShown)) {
        // The change shows at once, so that what Edit opens is what the
        // viewer shows; the row and Reload still tell that it came from
        // elsewhere.
        _showStored();
        showReloadButton(true);
        showWarning({warning_t::changed});
    }
}

void viewframe_t::onReload(wxCommandEvent&) {
    wxPoint const at = GetPosition();
    boost::shared_ptr<zuzedozav::typedata::basetype_t> const object = mObject;
    Destroy();
    if (zuzedozav::typedata::object_t fresh = zuzedozav::typedata::load(object)) fresh->view(at, nullptr);
}

void viewframe_t::onAttachmentsButtonClick(wxCommandEvent&) {
    if (!mContent) return;
    editattachments_t editor(this, editattachments_t::ID_DIALOG, wxGetTranslation("Edit Attachments"),
                             wxDefaultPosition, wxSize(400, 300),
                             wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    zuzedozav::block_t const block(mContent->uuid(), zuzedozav::override::local);
    if (block.isNull()) return;
    editor.fill(block);
    if (editor.ShowModal() != 0) {
        zuzedozav::block_t edited = block.dupe();
        editor.fetch(edited);
        zuzedozav::typedata::storeDialogEdit(block, edited);
    }
}

void viewframe_t::onEdit(wxCommandEvent&) {
    // A modal viewer shows its opener's copy: the opener edits it.
    if (IsModal())
        EndModal(cEditChosen);
    else
        edit(nullptr);
}

void viewframe_t::onOk(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_OK);
    else
        Destroy();
}

void viewframe_t::onClose(wxCloseEvent&) {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}
