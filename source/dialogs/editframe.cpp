/*
 * Wraps a type-specific edit panel in a dialog with a title row, warnings and OK and Cancel. The
 * panel goes in through setContent first; fill then loads header and panel from a record and notes
 * what an untouched editor would give back, and fetch writes both into a record. Flag, tags,
 * notebooks and attachments live in members that the buttons and sub-dialogs change, so they reach
 * a record only through fetch. Messages about outside changes to the item switch the warning rows
 * and, once it is gone, turn off the actions that need a stored item.
 */
#include "dialogs/editframe.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editattachments.h"
#include "dialogs/editnotebooks.h"
#include "dialogs/edittags.h"
#include "dialogs/viewpanel.h"
#include "globals.h"
#include "gui/keepfocus.h"
#include "gui/limitedtext.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace {

// The length typed into the title box, as into every one-line text.
constexpr unsigned long cTitleLimit = 255;
constexpr int cNotebooksCommand = 42;
constexpr int cTagsCommand = 43;
constexpr int cAttachmentsCommand = 44;
constexpr int cViewCommand = 36;
constexpr int cShredCommand = 39;
constexpr int cAfterNavigation = 9;

// The least client size an editor opens at; its content may ask more.
wxSize const cOpening(400, 300);
// The widest the title box asks to be for a long name.
constexpr int cTitleWidest = 640;
// The border around the title row.
constexpr int cRowBorder = 5;
constexpr long cDialogStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
// Quiet times after View Current and Ignore, in seconds.
constexpr std::int64_t cViewQuiet = 3;
constexpr std::int64_t cIgnoreQuiet = 10;

// The function-local static is built on first use, so a clock can be installed at any point of
// start-up. It is returned by reference because setClock replaces it in place; while it is empty,
// now() falls back to the system time in seconds.
editframe_t::clockfn_t& installedClock() {
    static editframe_t::clockfn_t fn;
    return fn;
}

std::int64_t now() {
    editframe_t::clockfn_t const& fn = installedClock();
    return fn ? fn() : static_cast<std::int64_t>(std::time(nullptr));
}

using basic_t = zuzedozav::typedata::parts::basic_t::data_t;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editframe_t, wxDialog);

// The menu events have two sources. The notebooks, tags, attachments, view and shred commands come
// from the popup that _makePropertiesMenu builds; cExternalChange and cAfterNavigation have no
// entry there and arrive as messages sent to this window.
wxBEGIN_EVENT_TABLE(editframe_t, wxDialog)
    EVT_IDLE(editframe_t::onIdle)
    EVT_BUTTON(editframe_t::ID_FLAG, editframe_t::onFlag)
    EVT_BUTTON(editframe_t::ID_PROPERTIES, editframe_t::onProperties)
    EVT_BUTTON(editframe_t::ID_VIEW_CURRENT, editframe_t::onViewCurrent)
    EVT_BUTTON(editframe_t::ID_IGNORE, editframe_t::onIgnore)
    EVT_BUTTON(wxID_OK, editframe_t::onOk)
    EVT_BUTTON(wxID_CANCEL, editframe_t::onCancel)
    EVT_MENU(cNotebooksCommand, editframe_t::onEditNotebooks)
    EVT_MENU(cTagsCommand, editframe_t::onEditTags)
    EVT_MENU(cAttachmentsCommand, editframe_t::onEditAttachments)
    EVT_MENU(cViewCommand, editframe_t::onViewItem)
    EVT_MENU(cShredCommand, editframe_t::onShredItem)
    EVT_MENU(cExternalChange, editframe_t::onExternalChange)
    EVT_MENU(cAfterNavigation, editframe_t::onPostNavigate)
    EVT_NAVIGATION_KEY(editframe_t::onNavigate)
wxEND_EVENT_TABLE()

editframe_t::clockfn_t editframe_t::setClock(clockfn_t fn) {
    // The clock in use is handed back to the caller, who can pass it in again later to restore it.
    // An empty function restores the system time.
    clockfn_t previous = std::move(installedClock());
    installedClock() = std::move(fn);
    return previous;
}

editframe_t::editframe_t() {
    Init();
}

editframe_t::editframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                         wxWindow* parent, int id, wxString const& caption, long style) {
    Init();
    Create(object, parent, id, caption, pos, size, style);
}

editframe_t::editframe_t(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id,
                         wxString const& caption, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(object, parent, id, caption, pos, size, style);
}

editframe_t::~editframe_t() {
    // The slot made in Init captures this, so it must be cut before the frame goes; otherwise the
    // next findEditWindow signal would call into a destroyed object.
    mFindConnection.disconnect();
}

void editframe_t::Init() {
    mFindConnection = findEditWindow.connect([this](zuzedozav::uuid_t const& id) { return onFindEditWindowSignal(id); });
}

void editframe_t::CreateControls() {
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    main->Add(titleRow, 0, wxGROW | wxALL, 5);
    mTypeIcon = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap);
    titleRow->Add(mTypeIcon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mTitle = new wxTextCtrl(this, wxID_STATIC, wxString(), wxDefaultPosition, wxDefaultSize, 0);
    titleRow->Add(mTitle, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Stands in for the title box when the record has no basic part. It has the same proportion of
    // 1, so the flag and properties buttons keep to the right edge whichever of the two is shown.
    mTitleSpacer = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(mTitleSpacer, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mTitleSpacer->Add(5, 5, 1, 0, 0);
    mFlagButton =
        new wxBitmapButton(this, ID_FLAG, wxNullBitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    titleRow->Add(mFlagButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mPropertiesButton = new wxBitmapButton(this, ID_PROPERTIES, wxNullBitmap, wxDefaultPosition,
                                           wxDefaultSize, wxBU_AUTODRAW);
    titleRow->Add(mPropertiesButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mChangedWarning = new wxBoxSizer(wxVERTICAL);
    main->Add(mChangedWarning, 0, wxGROW | wxALL, 5);
    auto* changed = new wxStaticText(this, wxID_STATIC, wxGetTranslation("WARNING: This item may have changed!"));
    changed->Wrap(400);
    mChangedWarning->Add(changed, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* changedButtons = new wxBoxSizer(wxHORIZONTAL);
    mChangedWarning->Add(changedButtons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* viewCurrent = new wxButton(this, ID_VIEW_CURRENT, wxGetTranslation("&View Current"));
    wxString const viewHelp = wxGetTranslation("Opens a viewer window for this item alongside this editor window");
    viewCurrent->SetHelpText(viewHelp);
    viewCurrent->SetToolTip(viewHelp);
    changedButtons->Add(viewCurrent, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ignore = new wxButton(this, ID_IGNORE, wxGetTranslation("&Ignore"));
    wxString const ignoreHelp =
        wxGetTranslation("Dismisses this warning, and any repetitions within the next ten seconds");
    ignore->SetHelpText(ignoreHelp);
    ignore->SetToolTip(ignoreHelp);
    changedButtons->Add(ignore, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    mDeletedWarning = new wxBoxSizer(wxVERTICAL);
    main->Add(mDeletedWarning, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* deleted = new wxStaticText(this, wxID_STATIC, wxGetTranslation("WARNING: This item has been deleted."));
    deleted->Wrap(400);
    mDeletedWarning->Add(deleted, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    main->Add(buttons, 0, wxGROW | wxALL, 5);
    mOk = new wxButton(this, wxID_OK, wxGetTranslation("&OK"));
    buttons->AddButton(mOk);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();

    // Both warning rows are built up front and only hidden, so showWarning can switch them later
    // without creating controls.
    main->Show(mChangedWarning, false);
    main->Show(mDeletedWarning, false);
    main->Layout();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // The icons are as tall as a line of the dialog's own font, and at least one pixel. The size
    // must be known before updateFlagButton runs, which draws its icon with it.
    mIconSize = std::max(1, dc.GetTextExtent("X").GetHeight());
    mPropertiesButton->SetBitmapLabel(
        pictures::typeIcon(zuzedozav::type::gui_notebooktagpaperclip, mIconSize, zuzedozav::icontype::color));
    updateFlagButton();
}

void editframe_t::setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long) {
    mType = type;
    mTypeIcon->SetBitmap(pictures::typeIcon(type, 36, zuzedozav::icontype::color));
    // A panel that is not an editpanel_t is still placed in the window, but mContent stays null:
    // fill and fetch then handle the header alone, and getContent returns null.
    mContent = dynamic_cast<editpanel_t*>(panel);
    if (panel) {
        // Index 1 puts the panel between the title row and the warnings, with all the spare
        // height. It was not created in the order it is shown, so the tab order is set by hand:
        // after the properties button and ahead of the warning and closing buttons.
        GetSizer()->Insert(1, panel, 1, wxGROW);
        panel->MoveAfterInTabOrder(mPropertiesButton);
    }
    GetSizer()->Layout();
    GetSizer()->SetSizeHints(this);
    // Fitted to the display with the content, in fill.
    _useRemembered("edit-" + type.str(), mContent != nullptr);
}

viewpanel_t* editframe_t::getContent() const {
    return mContent;
}

void editframe_t::fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
                       zuzedozav::typedata::extradata_t const* extra) {
    bool badCast = false;
    if (mContent) {
        try {
            mContent->fill(uuid, data, extra);
        } catch (std::bad_cast const&) {
            // The header is still filled; the opener reports the failure.
            badCast = true;
        }
    }
    wxSizer* main = GetSizer();
    if (auto const* basic = dynamic_cast<basic_t const*>(&data)) {
        main->Show(mTitleSpacer, false, true);
        // Typing is limited as every one-line text is; a longer stored name
        // is shown whole (the toolkit would cut it to a shorter limit).
        wxString const name = gui::wx(basic->name);
        gui::limitText(mTitle, 0);
        // ChangeValue sends no text event and does not mark the box as modified, so onIdle can
        // take IsModified as a sign that the user has typed.
        mTitle->ChangeValue(name);
        gui::limitText(mTitle, std::max<unsigned long>(cTitleLimit, name.length()));
        mFilledNamed = !basic->name.empty();
        if (basic->name.empty()) mTitle->SetFocus();
        mFlagged = basic->flagged;
        mTags = basic->tags;
        mWorkbooks = basic->workbooks;
        mAttachments = basic->attachments;
    } else {
        // From here on the editor has no title, flag, notebooks, tags or attachments to offer:
        // _makePropertiesMenu leaves those entries out, and onExternalChange disables OK once the
        // item is gone.
        mNoBasicPart = true;
        mTitle->Show(false);
        mFlagButton->Show(false);
        main->Show(mTitleSpacer, true, true);
        mFlagged = false;
        mTags = mWorkbooks = mAttachments = velmora::json_t(velmora::json::Null);
    }
    updateFlagButton();
    fitToContent();

    // What an untouched editor gives back: Cancel compares with it.
    mBaseline.reset();
    // The baseline is read back from the controls instead of copied from the given data, so a
    // value that a control shows slightly differently does not count as an edit. This has to
    // follow the filling of header and panel. After a failed cast there is no baseline.
    if (mObject && !badCast) {
        boost::shared_ptr<zuzedozav::typedata::basedata_t> fresh = mObject->_newdata();
        try {
            fetchForComparison(*fresh);
            mBaseline = fresh;
        } catch (std::bad_cast const&) {
        }
    }
    mUntouched = zuzedozav::block_t(velmora::json_t(velmora::json::Null));
    // Keeps the item's block as it was when filled. onExternalChange and onEditAttachments compare
    // against it to tell what has changed in the store since then.
    if (mObject) mShown = mObject->block().dupe();
    if (mObject && !badCast && !mNotStored && mObject->uuid().isValid()) {
        try {
            mUntouched = mObject->_writtenUntouched(*this);
        } catch (std::bad_cast const&) {
        }
    }
    // Thrown only now, so that the header, the layout and the comparison state are complete even
    // when the panel refused the record.
    if (badCast) throw std::bad_cast();
}

void editframe_t::_fetch(zuzedozav::typedata::basedata_t& data, bool remember) {
    if (auto* basic = dynamic_cast<basic_t*>(&data)) {
        basic->name = gui::utf(mTitle->GetValue());
        basic->flagged = mFlagged;
        basic->tags = mTags;
        basic->workbooks = mWorkbooks;
        basic->attachments = mAttachments;
    }
    if (!mContent) return;
    // Told not to remember entries for a mere comparison, the panel is set back to remembering
    // afterwards, also when its fetch throws, so a comparison never leaves the setting off. The
    // header fields are already written by then, so after a throw the record may be partly
    // updated.
    mContent->rememberEntries(remember);
    try {
        mContent->fetch(data);
    } catch (...) {
        mContent->rememberEntries(true);
        throw;
    }
    mContent->rememberEntries(true);
}

void editframe_t::fetch(zuzedozav::typedata::basedata_t& data) {
    _fetch(data, true);
}

void editframe_t::fetchForComparison(zuzedozav::typedata::basedata_t& data) {
    _fetch(data, false);
}

void editframe_t::updateFlagButton() {
    mFlagButton->SetBitmapLabel(
        pictures::typeIcon(zuzedozav::type::gui_flagged, mIconSize,
                           mFlagged ? zuzedozav::icontype::color : zuzedozav::icontype::grey));
    mFlagButton->SetToolTip(mFlagged ? wxGetTranslation("Item is flagged/liked. Click to change.")
                                     : wxGetTranslation("Item is not flagged/liked. Click to change."));
}

int editframe_t::warningShown() const {
    wxSizer* main = GetSizer();
    if (main->IsShown(mDeletedWarning)) return warning_t::deleted;
    if (main->IsShown(mChangedWarning)) return warning_t::changed;
    return warning_t::none;
}

void editframe_t::showWarning(warning_t const& warning) {
    wxSizer* main = GetSizer();
    auto apply = [&](wxBoxSizer* row, bool wanted) {
        if (main->IsShown(row) == wanted) return;
        // A row about to be hidden may hold the focused button, such as Ignore. The focus moves to
        // the panel first so that it is not left on a hidden control.
        if (!wanted && mContent) mContent->SetFocus();
        main->Show(row, wanted);
    };
    apply(mChangedWarning, warning.kind == warning_t::changed);
    apply(mDeletedWarning, warning.kind == warning_t::deleted);
    fitToContent();
    Refresh();
}

void editframe_t::fitToContent() {
    wxSizer* main = GetSizer();
    main->Layout();
    wxSize const least = main->GetMinSize();
    wxSize best(std::max(least.x, cOpening.x), std::max(least.y, cOpening.y));
    // Wide enough for the whole name, up to a width that leaves a long
    // one to scroll in its box.
    if (mTitle->IsShown()) {
        wxSizer* row = mTitle->GetContainingSizer();
        int const need =
            std::min(cTitleWidest, mTitle->GetSizeFromTextSize(mTitle->GetTextExtent(mTitle->GetValue()).x).x);
        // The row's minimum counts the title box at its present minimum, so only the difference is
        // added, plus the row's border on both sides. With a row of 300, a box of 150 and a name
        // needing 500, the width asked is 300 + 500 - 150 + 10 = 660.
        int const has = mTitle->GetEffectiveMinSize().x;
        if (row && need > has) best.x = std::max(best.x, row->CalcMin().x + need - has + 2 * cRowBorder);
    }
    // Too tall for the display: as wide as it, the texts wrap into fewer
    // lines (their wrap fits again).
    wxRect const work = workArea();
    // The work area measures whole windows while the sizer measures client space, so title bar and
    // frame are taken off before comparing. With a work height of 1040 and 40 of decoration,
    // content taller than 1000 gets the full width.
    wxSize const decoration = GetSize() - GetClientSize();
    if (least.y > work.height - decoration.y) best.x = work.width - decoration.x;
    _fitClient(best, least);
}

wxWindow* editframe_t::onFindEditWindowSignal(zuzedozav::uuid_t const& uuid) {
    // An item without a valid identifier is never reported, so two new items cannot be mistaken
    // for each other. Null tells the signal's sender that this window edits something else.
    if (mObject && mObject->uuid().isValid() && mObject->uuid() == uuid) return this;
    return nullptr;
}

void editframe_t::onExternalChange(wxCommandEvent&) {
    if (!mObject) return;
    // Checked before the quiet time, so Ignore cannot hold back news of a deletion. mNotStored
    // then blocks viewing and shredding, and stops attachments from being refreshed from the
    // store.
    if (mObject->_isGone()) {
        showWarning({warning_t::deleted});
        mNotStored = true;
        // An attachment whose parent went has nowhere to be stored.
        // Cancel takes the focus from OK, so that Escape still closes.
        if (mNoBasicPart) gui::disableKeepingFocus(mOk, FindWindow(wxID_CANCEL));
        return;
    }
    // The comparison is strict and in whole seconds: Ignore at 100 sets the limit to 110, so a
    // message is heeded again from 111. Ignoring does not renew mShown, so a later message about
    // the same difference warns again.
    if (now() > mIgnoreUntil && mObject->_storedDiffers(mShown)) showWarning({warning_t::changed});
}

void editframe_t::_end(int result) {
    // EndModal is valid only while the dialog runs modally. A modeless editor has no caller
    // waiting for the result, so it drops the value and destroys itself.
    if (IsModal())
        EndModal(result);
    else
        Destroy();
}

void editframe_t::onIdle(wxIdleEvent& event) {
    event.Skip();
    // The first idle event settles the focus and clears the flag, so later ones leave the user's
    // focus alone.
    if (!mFocusPending) return;
    mFocusPending = false;
    // However the editor was opened (Items > Edit, a viewer's Edit), a
    // named item starts where the panel says the user types (a note's body,
    // not its title to type over); else where the fill put the focus. The
    // first idle moment may come late: keys already typed keep their place.
    wxWindow* const focused = FindFocus();
    if (mTitle->IsModified() || (mContent && focused && mContent->IsDescendant(focused)))
        return;
    wxWindow* first = nullptr;
    if (mContent && mFilledNamed)
        first = mContent->firstFocus();
    if (first)
        first->SetFocus();
    else
        SetFocus();
}

void editframe_t::onFlag(wxCommandEvent&) {
    mFlagged = !mFlagged;
    updateFlagButton();
}

wxMenu* editframe_t::_makePropertiesMenu() const {
    auto* menu = new wxMenu;
    if (!mNoBasicPart) {
        menu->Append(cNotebooksCommand, wxGetTranslation("&Notebooks..."),
                     wxGetTranslation("View or change the notebooks this item is in"));
        menu->Append(cTagsCommand, wxGetTranslation("&Tags..."),
                     wxGetTranslation("View, add, or remove tags from this item"));
        menu->Append(cAttachmentsCommand, wxGetTranslation("&Attachments..."),
                     wxGetTranslation("View, add, or remove attachments from this item"));
        menu->AppendSeparator();
    }
    menu->Append(cViewCommand, wxGetTranslation("&View..."), wxGetTranslation("Show this item in a separate view window"));
    menu->Append(cShredCommand, wxGetTranslation("&Shred (erase permanently)..."),
                 wxGetTranslation("Permanently erase this item from your collection"));
    if (mNotStored) {
        menu->Enable(cViewCommand, false);
        menu->Enable(cShredCommand, false);
    }
    return menu;
}

void editframe_t::onProperties(wxCommandEvent&) {
    // The popup does not take ownership of the menu, so the pointer frees it once PopupMenu has
    // returned.
    std::unique_ptr<wxMenu> menu(_makePropertiesMenu());
    wxRect const r = mPropertiesButton->GetRect();
    PopupMenu(menu.get(), r.GetBottomLeft());
}

void editframe_t::onViewCurrent(wxCommandEvent& event) {
    hideWarning();
    // The short quiet time is set before the viewer opens, so that messages arriving around its
    // opening do not bring back the warning just dismissed.
    mIgnoreUntil = now() + cViewQuiet;
    onViewItem(event);
}

void editframe_t::onIgnore(wxCommandEvent&) {
    hideWarning();
    mIgnoreUntil = now() + cIgnoreQuiet;
}

void editframe_t::onOk(wxCommandEvent&) {
    // When storeChanges reports failure the editor stays open with everything the user entered.
    if (mObject && mObject->storeChanges(this)) _end(1);
}

bool editframe_t::mayDiscard(wxWindow* parent) {
    // No question is asked when there is no item or nothing was changed. Otherwise only an
    // explicit Yes allows the caller to go on.
    if (!mObject || !mObject->checkForChanges(this)) return true;
    return gui::prompt().ask(parent, wxGetTranslation("Confirm?"),
                             wxGetTranslation("You've made changes to this item. Discard them?"), wxYES_NO,
                             wxICON_WARNING) == wxYES;
}

void editframe_t::onCancel(wxCommandEvent&) {
    if (mayDiscard(nullptr)) _end(0);
}

template <class dialog_t, class read_t, class write_t>
bool editframe_t::_runCopyDialog(dialog_t& dialog, velmora::json_t& copy, read_t set, write_t get) {
    // The dialogs read and write blocks, so the single value travels in a scratch block: set puts
    // it in, the dialog edits it, get takes it out. When ShowModal returns 0, copy is left
    // untouched and the result is false.
    zuzedozav::block_t scratch(velmora::json_t(velmora::json::EmptyObject), false);
    set(scratch, copy);
    dialog.fill(scratch);
    if (dialog.ShowModal() == 0) return false;
    dialog.fetch(scratch);
    copy = get(scratch);
    return true;
}

void editframe_t::onEditNotebooks(wxCommandEvent&) {
    editnotebooks_t dialog(this, editnotebooks_t::ID_DIALOG, wxDefaultPosition, wxSize(400, 300),
                           cDialogStyle);
    // The dialog works on mWorkbooks alone; the item itself is not touched until OK fetches the
    // editor. Whatever counts as no value is passed on as a plain Null.
    _runCopyDialog(
        dialog, mWorkbooks,
        [](zuzedozav::block_t& b, velmora::json_t const& v) {
            b.workbooks(v.isNoValue() ? velmora::json_t(velmora::json::Null) : v);
        },
        [](zuzedozav::block_t const& b) { return b.workbooks(); });
}

void editframe_t::onEditTags(wxCommandEvent&) {
    edittags_t dialog(this, edittags_t::ID_DIALOG, wxGetTranslation("Edit Tags"), wxDefaultPosition,
                      wxSize(400, 300), cDialogStyle);
    _runCopyDialog(
        dialog, mTags, [](zuzedozav::block_t& b, velmora::json_t const& v) { b.prop("tags") = v; },
        [](zuzedozav::block_t const& b) { return b.prop("tags"); });
}

namespace {

// The attachment of `list` with the identifier `id`; null when none has it.
velmora::json_t const* attachmentById(velmora::json_t const& list, velmora::json_t const& id) {
    // A list that is no array, or an identifier that is no string, finds nothing. Entries without
    // a string identifier are passed over, and among duplicates the first one wins.
    if (!list.isArray() || !id.isString()) return nullptr;
    for (velmora::json_t::size_type i = 0; i < list.size(); ++i)
        if (list[i]["uuid"].isString() && list[i]["uuid"].asString() == id.asString()) return &list[i];
    return nullptr;
}

}  // namespace

void editframe_t::onEditAttachments(wxCommandEvent&) {
    editattachments_t dialog(this, editattachments_t::ID_DIALOG, wxGetTranslation("Edit Attachments"),
                             wxDefaultPosition, wxSize(400, 300), cDialogStyle);
    // An attachment the user has not changed here since the editor opened
    // is shown, and edited, as stored now: a sync may have brought another
    // device's change of it. Those the dialog leaves alone go back as they
    // were, so that an untouched dialog adds nothing to the edit.
    velmora::json_t copy = mAttachments;
    std::vector<std::pair<velmora::json_t, velmora::json_t>> refreshed;  // (as stored now, as it was here)
    if (mObject && !mNotStored && mObject->uuid().isValid() && copy.isArray()) {
        zuzedozav::block_t const stored(mObject->uuid(), zuzedozav::override::local);
        if (!stored.isNull()) {
            velmora::json_t const now = stored.prop("attachments");
            velmora::json_t const filled = std::as_const(mShown).prop("attachments");
            for (velmora::json_t::size_type i = 0; i < copy.size(); ++i) {
                velmora::json_t const here = copy[i];
                velmora::json_t const* was = attachmentById(filled, here["uuid"]);
                velmora::json_t const* is = attachmentById(now, here["uuid"]);
                // Only an attachment found in all three states and untouched here is refreshed. If
                // it was A when filled, is A here and is B in the store, B is shown; if the user
                // already made it C here, C stays.
                if (!was || !is || !(*was == here) || *is == here) continue;
                copy[i] = *is;
                refreshed.emplace_back(*is, here);
            }
        }
    }
    bool const confirmed = _runCopyDialog(
        dialog, copy, [](zuzedozav::block_t& b, velmora::json_t const& v) { b.prop("attachments") = v; },
        [](zuzedozav::block_t const& b) { return b.prop("attachments"); });
    if (!confirmed) return;
    if (copy.isArray()) {
        // Undoes the refresh for entries the dialog left alone: a B that is still B becomes A
        // again, while a B edited to D stays D. Matching by value rather than position still works
        // after entries were added, removed or reordered.
        for (velmora::json_t::size_type i = 0; i < copy.size(); ++i)
            for (auto const& [now, was] : refreshed)
                if (copy[i] == now) copy[i] = was;
    }
    mAttachments = copy;
}

void editframe_t::onViewItem(wxCommandEvent&) {
    // A null result from load falls back to the object this editor was opened with.
    if (!mObject || mNotStored) return;
    // The item as stored now, which a sync may have changed since opening.
    if (zuzedozav::typedata::object_t const current = zuzedozav::typedata::load(mObject))
        current->view(wxDefaultPosition, nullptr);
    else
        mObject->view(wxDefaultPosition, nullptr);
}

void editframe_t::onShredItem(wxCommandEvent&) {
    if (!mObject || mNotStored) return;
    int const answer = gui::prompt().ask(
        this, wxGetTranslation("Confirm"),
        wxGetTranslation("Delete this item?\n\n WARNING: This will remove this item from all notebooks and "
                         "PERMANENTLY delete it from your entire collection."),
        wxYES_NO, wxICON_WARNING);
    if (answer != wxYES) return;
    // The identifier is copied before the editor ends, so erasing does not depend on the object
    // behind mObject. Ending directly skips mayDiscard: whoever confirms the deletion is not asked
    // about unsaved changes as well.
    zuzedozav::uuid_t const id = mObject->uuid();
    _end(0);
    if (svc) svc->eraseItem(id);
}

void editframe_t::onPostNavigate(wxCommandEvent& event) {
    if (mContent) mContent->onPostNavigate(event);
}

void editframe_t::onNavigate(wxNavigationKeyEvent& event) {
    // The message comes back through the event table to onPostNavigate, giving the panel a second
    // call besides the onNavigate below. Skip then lets the default handling move the focus;
    // without it the Tab key would do nothing here.
    gui::postMessage(this, cAfterNavigation);
    if (mContent) mContent->onNavigate(event);
    event.Skip();
}
