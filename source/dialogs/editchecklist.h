// The edit panel of a checklist: one row per entry (check box, name, delete
// button, drag grip) in a scrolled list, with New Item, Check All and
// Uncheck All under it. Rows move with Ctrl+Up / Ctrl+Down or by dragging
// the grip; a row dragged past the list's edge scrolls it on `tick10`.
//
// A row's windows are made when the row first comes near the visible part
// of the list, so a long list opens as fast as a short one; a row without
// windows keeps the name and flag it was filled with. No window is
// destroyed inside its own event: a removed row leaves `items` at once and
// its windows go after the handler returns.
// GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include <wx/bitmap.h>
#include <boost/signals2/connection.hpp>

#include "dialogs/viewpanel.h"
#include "velmora/u8string.h"
#include "zuzedozav/uuid.h"

class wxBitmapButton;
class wxCheckBox;
class wxFocusEvent;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxScrolledWindow;
class wxScrollWinEvent;
class wxSizeEvent;
class wxStaticBitmap;
class wxTextCtrl;

class editchecklist_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editchecklist_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_PANEL = 10053,
        ID_LIST = 10054,
        ID_NEW_ITEM = 10055,
        ID_CHECK_ALL = 10056,
        ID_UNCHECK_ALL = 10057,
    };

    // One row; copies share the windows. `panel` is null while the row has
    // no windows yet.
    class item_t {
    public:
        zuzedozav::uuid_t uuid;  // invalid for a row added here
        wxPanel* panel = nullptr;
        wxCheckBox* check = nullptr;
        wxTextCtrl* text = nullptr;
        wxBitmapButton* deleteButton = nullptr;
        wxStaticBitmap* grip = nullptr;

        // The entry as filled: given back while the row's text still shows
        // what it was filled with (a one-line field may alter a name).
        velmora::u8string name;
        bool complete = false;
        wxString shown;
    };

    class drag_t {
    public:
        drag_t(int i, int o) : index(i), offset(o) {}
        int index;   // the dragged row, following it through every swap
        int offset;  // press y in the panel minus the row's top in the list
    };

    editchecklist_t();
    editchecklist_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editchecklist_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;
    void onPostNavigate(wxCommandEvent& event) override;

    // For tests and the drag: the rows in display order, the current row,
    // the row pitch (-1 before the first fill) and the scroll position.
    std::vector<item_t> const& rows() const { return items; }
    int selected() const { return selectedItem; }
    int rowHeight() const { return itemHeight; }
    int getScroll() const;
    void setScroll(int y);
    wxScrolledWindow* list() const { return listWindow; }
    // Makes the windows of row `index` now (nothing when it has them).
    void realize(int index);
    bool dragging() const { return drag.has_value(); }
    int autoScrollSpeed() const { return scrollSpeed; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    item_t newItem(wxString const& label, bool complete);
    void _makeWindows(item_t& row);
    void _realizeVisible();
    void _removeRow(int index);
    void setBasics();
    void arrangeItemWindows();
    void arrangeItemWindows(item_t const& row, int width);
    void setSelectedItem(int index);
    void _focusText(int index);
    int _rowOf(wxObject const* control) const;
    void _selectSourceRow(wxKeyEvent const& event);

    void onButton(wxCommandEvent& event);
    void onResize(wxSizeEvent& event);
    void onMouseMotion(wxMouseEvent& event);
    void onMouseUp(wxMouseEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void onListScroll(wxScrollWinEvent& event);
    void onChildFocus(wxFocusEvent& event);
    void onNonEditKeyEvent(wxKeyEvent& event);
    void onEditKeyEvent(wxKeyEvent& event);
    void onGripMouseDown(wxMouseEvent& event);
    void doOnChildKeyEvent(wxKeyEvent& event);
    void doOnNonEditKeyEvent(wxKeyEvent& event);
    void doOnEditKeyEvent(wxKeyEvent& event);
    void doOnGripMouseDown(wxMouseEvent& event);
    void ungrab();
    void onTick();

    wxScrolledWindow* listWindow;
    std::vector<item_t> items;
    wxBitmap deleteBitmap;
    wxBitmap deleteHoverBitmap;
    wxBitmap gripBitmap;
    int controlHeight;
    int itemHeight;
    int minItemWidth;
    int selectedItem;
    std::optional<drag_t> drag;
    int scrollSpeed;
    // The scroll position the rows with windows were last made for.
    int realizedAt;
    boost::signals2::scoped_connection tickConnection;
};
