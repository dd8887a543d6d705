// The contact-information panel that the business, person and restaurant
// edit panels place under their own fields: a "&New..." menu of five kinds
// over a scrolled list of rows (label box, value, delete button, drag
// grip). Rows move with Ctrl+Up / Ctrl+Down or by dragging the grip; a row
// dragged past the list's edge scrolls it on `tick10`.
//
// Inside the list, the windows of row i have the ids 4i (label), 4i+1
// (value), 4i+2 (delete) and 4i+3 (grip), renumbered on every move and
// delete. An entry of a kind the panel cannot show gets no row and goes
// back at its place. A deleted row leaves the rows at once; its windows are
// destroyed after the handler returns.
// GUI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <boost/signals2/connection.hpp>

#include "zuzedozav/typedata/parts.h"

class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxFocusEvent;
class wxKeyEvent;
class wxMenu;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxScrolledWindow;
class wxTextCtrl;

namespace zuzedozav::typedata {
class basedata_t;
class extradata_t;
}  // namespace zuzedozav::typedata

class epanel_contactinfo_t : public wxPanel {
    wxDECLARE_DYNAMIC_CLASS(epanel_contactinfo_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_NEW = 10119, ID_LIST = 10120 };

    using entry_t = zuzedozav::typedata::parts::contactinfo_t::item_t;

    // One row; copies share the windows.
    class item_t {
    public:
        item_t() = default;
        explicit item_t(entry_t const& e) : entry(e) {}

        wxPanel* panel = nullptr;
        wxComboBox* label = nullptr;
        wxTextCtrl* value = nullptr;
        entry_t entry;
        // What the two fields showed after the fill: while they still do,
        // the entry's own texts go back (a one-line field may alter them).
        wxString shownLabel, shownValue;
    };

    class drag_t {
    public:
        explicit drag_t(int o) : offset(o) {}
        int offset;  // press y in the panel minus the row's top in the list
    };

    epanel_contactinfo_t();
    epanel_contactinfo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~epanel_contactinfo_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    // The record must hold the contact-information part (std::bad_cast
    // otherwise); the extra data is not used.
    virtual void _fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const* extra);
    virtual void fetch(zuzedozav::typedata::basedata_t& data);

    // The "&New..." pop-up menu (ids 66 to 70); the caller owns it.
    static wxMenu* newMenu();

    // For tests: the rows, the selected row, the row pitch and the list.
    std::vector<item_t> const& rows() const { return mRows; }
    int selected() const { return mSelected; }
    int pitch() const { return mPitch; }
    wxScrolledWindow* list() const { return mList; }
    int getScroll() const;
    void setScroll(int y);
    bool dragging() const { return mDrag.has_value(); }
    int autoScrollSpeed() const { return mScrollSpeed; }

private:
    template <class event_t>
    void thisConnect(wxWindow* handler, wxEventTypeTag<event_t> type, void (epanel_contactinfo_t::*method)(event_t&)) {
        handler->Bind(type, method, this);
    }

    void setBasics();
    item_t _newItem(int index, entry_t const& entry);
    void _newItemFromUser(entry_t const& entry);
    void _moveSelected(int direction);
    void _ensureSelectedIsVisible();

    void onNewContactInfo(wxCommandEvent& event);
    void onAddNew(wxCommandEvent& event);
    void onDeleteContactButton(wxCommandEvent& event);
    void onChildFocus(wxFocusEvent& event);
    void onChildKeyEvent(wxKeyEvent& event);
    void onGripMouseDown(wxMouseEvent& event);
    void onMouseMotion(wxMouseEvent& event);
    void onMouseUp(wxMouseEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void ungrab();
    void onTick();

    wxButton* mNewButton;
    wxScrolledWindow* mList;
    wxBoxSizer* mListSizer;
    std::vector<item_t> mRows;
    wxBitmap mDeleteBitmap, mDeleteHoverBitmap, mGripBitmap;
    int mControlHeight;
    int mPitch;
    int mLabelMinWidth;
    int mLabelWidth;
    int mMinListWidth;
    int mSelected;
    int mVisibleCountdown;
    bool mSizedOnce;
    std::optional<drag_t> mDrag;
    int mScrollSpeed;
    // Entries without a row, with their places in the record's list.
    std::vector<std::pair<std::size_t, entry_t>> mKept;
    boost::signals2::scoped_connection mTick;
};
