// viewframe_t: the item viewer, a modeless dialog showing one item read-only:
// a header with the type's icon, the item's name and the Reload,
// Attachments and Edit buttons, the type's view panel, the changed and
// deleted warning rows, and OK. It keeps its item-type object alive and owns
// the beacon through which the object tells it that the item changed; the
// slot only posts message 2 (guarded by the frame's own liveness beacon), so
// the warning is decided on the GUI thread. A change made elsewhere is shown
// at once: the viewer takes a fresh object of the stored item and fills a
// new panel in the old one's place, so that its Edit starts from what it
// shows.
// Every view opens a new viewer; Reload and Edit end this one and open the
// new window at its place. The destructor stores the size for the type.
// The item's name and its texts wrap to the window's width; the panel lies
// in a scrolled area no taller than the display leaves, so the header and OK
// stay on the screen whatever the item holds.
// GUI thread only, but for onExternalChangeSignal (any thread).
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "dialogs/basevieweditframe.h"

class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxStaticBitmap;
class wxStaticText;

namespace gui {
class wraptext_t;
}

namespace zuzedozav::typedata {
class basetype_t;
}

class viewframe_t : public basevieweditframe_t {
public:
    enum {
        ID_FRAME = 10005,
        ID_EDIT = 10006,
        ID_RELOAD = 10010,
        ID_ATTACHMENTS = 10097,
        ID_PLACEHOLDER = 10099,
    };

    viewframe_t();
    viewframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                wxWindow* parent, int id, wxString const& caption, long style);
    viewframe_t(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id, wxString const& caption,
                wxPoint const& pos, wxSize const& size, long style);

    void CreateControls() override;

    void setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) override;
    viewpanel_t* getContent() const override { return mContent; }
    void fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
              zuzedozav::typedata::extradata_t const* extra) override;

    // A modal viewer's result when the user chose Edit: its opener edits
    // the copy it showed (OK gives wxID_OK, closing wxID_CANCEL).
    static constexpr int cEditChosen = 2;

    // Closes the viewer and opens (or raises) the item's editor at its place,
    // on the item as stored now. `extra` (an entry picked in the viewer) is
    // dropped when the stored item is no longer what the viewer shows.
    // Nothing opens while Edit is disabled (a deleted item).
    wxWindow* edit(zuzedozav::typedata::extradata_t const* extra);
    void showWarning(warning_t const& warning);
    void fitToContent() override { _fitContent(); }
    void showReloadButton(bool show);
    void hideReloadButton() { showReloadButton(false); }

    // The warning row shown: none, changed or deleted.
    int warningShown() const;
    wxStaticText* titleLabel() const;
    wxBitmapButton* reloadButton() const { return mReload; }
    wxBitmapButton* attachmentsButton() const { return mAttachments; }
    wxBitmapButton* editButton() const { return mEdit; }
    wxButton* okButton() const { return mOk; }
    // The scrolled area the content lies in; null before setContent.
    wxScrolled<wxPanel>* contentArea() const { return mScroller; }

private:
    void Init();
    void _fit();
    // Sizes the scrolled area to the content, no taller than the display
    // leaves beside the header and the buttons, and the frame to hold it.
    void _fitContent();
    void onWrapChanged(wxCommandEvent& event);
    // Shows the item as stored now in place of what the viewer shows: a
    // fresh object, whose panel takes the old one's place and is filled.
    // False, changing nothing, when the item does not load on its own (an
    // attachment) or its type gives no panel.
    bool _showStored();
    // The Attachments button for `count` attachments (hidden for none).
    void _showAttachmentCount(unsigned long count);
    // The keyboard focus to the content panel, or to OK when the panel
    // takes none.
    void _focusContent();

    void onExternalChange(wxCommandEvent& event);
    void onReload(wxCommandEvent& event);
    void onAttachmentsButtonClick(wxCommandEvent& event);
    void onEdit(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    wxStaticBitmap* mIcon = nullptr;
    gui::wraptext_t* mTitle = nullptr;
    wxBitmapButton* mReload = nullptr;
    wxBitmapButton* mAttachments = nullptr;
    wxBitmapButton* mEdit = nullptr;
    wxPanel* mPlaceholder = nullptr;
    wxScrolled<wxPanel>* mScroller = nullptr;
    bool mRefitPending = false;
    bool mFirstFill = true;
    wxBoxSizer* mChangedRow = nullptr;
    wxBoxSizer* mDeletedRow = nullptr;
    wxButton* mOk = nullptr;
    viewpanel_t* mContent = nullptr;  // owned by the toolkit as a child

    wxDECLARE_DYNAMIC_CLASS(viewframe_t);
    wxDECLARE_EVENT_TABLE();
};
