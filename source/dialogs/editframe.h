// editframe_t: the item editor, the dialog in which one item is edited: a
// title row (type icon, title, flag, Properties menu), the type's edit
// panel, the changed and deleted warning rows, and OK/Cancel. Opened
// modeless by basetype_t::edit (one per stored item, found through
// findEditWindow) or modal by basetype_t::editModal.
//
// It keeps its item-type object alive and owns the beacon through which the
// object tells it that the item changed; the slot only posts message 2
// (guarded by the frame's liveness beacon), so the warning is decided on the
// GUI thread. Right after fill the editor fetches itself into a fresh record,
// the baseline that Cancel compares with; only OK's fetch remembers new
// pick-list values. The destructor stores the size for the type.
// GUI thread only, but for onExternalChangeSignal (any thread).
#pragma once

#include <cstdint>
#include <functional>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "dialogs/basevieweditframe.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"

class editpanel_t;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxMenu;
class wxStaticBitmap;
class wxTextCtrl;

namespace zuzedozav::typedata {
class basetype_t;
}

class editframe_t : public basevieweditframe_t {
public:
    enum {
        ID_VIEW_CURRENT = 10011,
        ID_FRAME = 10012,
        ID_IGNORE = 10012,
        ID_PROPERTIES = 10059,
        ID_FLAG = 10060,
    };

    // Seconds since 1970; the warnings' quiet times read it.
    using clockfn_t = std::function<std::int64_t()>;
    // Replaces the clock (an empty one restores the system's); returns the
    // one it replaces.
    static clockfn_t setClock(clockfn_t clock);

    editframe_t();
    editframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                wxWindow* parent, int id, wxString const& caption, long style);
    editframe_t(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id, wxString const& caption,
                wxPoint const& pos, wxSize const& size, long style);
    ~editframe_t() override;

    void CreateControls() override;

    void setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) override;
    viewpanel_t* getContent() const override;
    // The editor of an item not yet stored.
    void setNewItem() { mNotStored = true; }
    // May throw std::bad_cast (after filling what it could).
    void fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
              zuzedozav::typedata::extradata_t const* extra) override;
    // Writes the editor's fields into the record (the header into the basic
    // part, as taken at fill time with the edits, then the panel); new
    // pick-list values are remembered. May throw std::bad_cast.
    void fetch(zuzedozav::typedata::basedata_t& data);
    // The same for a record that is only compared: nothing is remembered.
    void fetchForComparison(zuzedozav::typedata::basedata_t& data);
    // The fetch taken right after fill; null when it failed.
    boost::shared_ptr<zuzedozav::typedata::basedata_t> const& baseline() const { return mBaseline; }
    // A stored item as its record writes it with the untouched editor
    // fetched in: what OK's write is compared with. Null for a new item and
    // when that fetch failed.
    zuzedozav::block_t const& untouched() const { return mUntouched; }

    // True when the editor holds no changes, or when the user, asked over
    // `parent` (may be null), agrees to discard them.
    bool mayDiscard(wxWindow* parent);

    void updateFlagButton();
    void showWarning(warning_t const& warning);
    void hideWarning() { showWarning({warning_t::none}); }
    void fitToContent() override;

    // findEditWindow's slot: this editor when it edits `uuid`.
    wxWindow* onFindEditWindowSignal(zuzedozav::uuid_t const& uuid);

    // The warning row shown: none, changed or deleted.
    int warningShown() const;
    bool isNotStored() const { return mNotStored; }
    bool isFlagged() const { return mFlagged; }
    wxTextCtrl* titleBox() const { return mTitle; }
    wxBitmapButton* flagButton() const { return mFlagButton; }
    wxBitmapButton* propertiesButton() const { return mPropertiesButton; }
    wxButton* okButton() const { return mOk; }
    // The Properties menu as the button would show it.
    wxMenu* _makePropertiesMenu() const;

private:
    void Init();
    void _fetch(zuzedozav::typedata::basedata_t& data, bool remember);
    void _end(int result);
    // Runs one of the notebook, tag and attachment dialogs on a scratch
    // block carrying the editor's copy; true when the dialog was confirmed.
    template <class dialog_t, class read_t, class write_t>
    bool _runCopyDialog(dialog_t& dialog, velmora::json_t& copy, read_t set, write_t get);

    void onIdle(wxIdleEvent& event);
    void onFlag(wxCommandEvent& event);
    void onProperties(wxCommandEvent& event);
    void onViewCurrent(wxCommandEvent& event);
    void onIgnore(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onEditNotebooks(wxCommandEvent& event);
    void onEditTags(wxCommandEvent& event);
    void onEditAttachments(wxCommandEvent& event);
    void onViewItem(wxCommandEvent& event);
    void onShredItem(wxCommandEvent& event);
    void onExternalChange(wxCommandEvent& event);
    void onPostNavigate(wxCommandEvent& event);
    void onNavigate(wxNavigationKeyEvent& event);

    wxStaticBitmap* mTypeIcon = nullptr;
    wxTextCtrl* mTitle = nullptr;
    wxBoxSizer* mTitleSpacer = nullptr;
    wxBitmapButton* mFlagButton = nullptr;
    wxBitmapButton* mPropertiesButton = nullptr;
    wxBoxSizer* mChangedWarning = nullptr;
    wxBoxSizer* mDeletedWarning = nullptr;
    wxButton* mOk = nullptr;
    bool mFocusPending = true;
    bool mFilledNamed = false;  // the item had a name when the editor was filled
    editpanel_t* mContent = nullptr;  // owned by the toolkit as a child
    std::int64_t mIgnoreUntil = 0;
    boost::signals2::connection mFindConnection;
    int mIconSize = 0;
    bool mFlagged = false;
    bool mNotStored = false;
    bool mNoBasicPart = false;
    velmora::json_t mTags{velmora::json::Null};
    velmora::json_t mWorkbooks{velmora::json::Null};
    velmora::json_t mAttachments{velmora::json::Null};
    boost::shared_ptr<zuzedozav::typedata::basedata_t> mBaseline;
    zuzedozav::block_t mUntouched{velmora::json_t(velmora::json::Null)};

    wxDECLARE_DYNAMIC_CLASS(editframe_t);
    wxDECLARE_EVENT_TABLE();
};
