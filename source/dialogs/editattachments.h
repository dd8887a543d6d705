// editattachments_t: the modal attachments editor of one item. It edits a
// copy of the item's "attachments" (an array of whole item objects) and
// hands it back through fetch; rows open, edit and delete one attachment
// each, "&New..." creates links, videos, photos and files through the item
// types' modal editors. Nothing in the model changes while it is open.
//
// A row's windows are children of the list panel; rows are rebuilt after
// every change of the list, never inside the click that asked for it (the
// clicked button would be destroyed under its own handler): the rebuild is
// posted and runs once the handler has returned.
// GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/bmpbuttn.h>

#include "gui/fitdialog.h"
#include "velmora/json.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxButton;
class wxMenu;
class wxPanel;
class wxScrolledWindow;
class wxStaticBitmap;
class wxStaticText;

namespace zuzedozav {
class block_t;
namespace typedata {
class basetype_t;
}
}  // namespace zuzedozav

// A bitmap button that hands its key presses on to its parents, so the
// dialog's key handler sees them with the button as their source.
class keybutton_t : public wxBitmapButton {
public:
    keybutton_t(wxWindow* parent, int id, wxBitmap const& bitmap, wxPoint const& pos, wxSize const& size,
                long style);
    void onKeyDown(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// The row title of an attachment: its name; else for a note the first line
// of its text as the user reads it, a rich note's without markup and with
// its entities decoded ("(no text)" for none); else its description ("(no
// description)" for none).
wxString title(zuzedozav::block_t const& attachment);

class editattachments_t : public fitdialog_t {
    wxDECLARE_DYNAMIC_CLASS(editattachments_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_DIALOG = 10061, ID_NEW = 10062, ID_LIST = 10063 };

    // One row: picture (view), title, delete and edit buttons on a panel of
    // its own. It owns none of its windows; copies share them.
    class item_t {
    public:
        // The columns of a row's buttons: picture, delete, edit.
        static constexpr int cViewColumn = 6;
        static constexpr int cDeleteColumn = 7;
        static constexpr int cEditColumn = 8;

        // `object` may be null (an element of a kind no item type takes):
        // the row then shows `code`'s picture with View and Edit disabled.
        item_t(wxWindow* parent, unsigned long index, boost::shared_ptr<zuzedozav::typedata::basetype_t> object,
               wxString const& title, zuzedozav::type::type_t code = zuzedozav::type::none);
        // Column 6 the picture, 7 delete, 8 edit, anything else the panel.
        void SetFocus(int column) const;
        // The column of one of the row's buttons, 0 for any other window.
        int columnOf(wxObject const* window) const;

        wxPanel* rowPanel = nullptr;
        wxStaticText* titleText = nullptr;
        keybutton_t* viewButton = nullptr;
        keybutton_t* deleteButton = nullptr;
        keybutton_t* editButton = nullptr;
        std::uint64_t rowIndex = 0;
        zuzedozav::type::type_t typeCode = zuzedozav::type::none;
    };

    editattachments_t();
    editattachments_t(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                      long style);
    ~editattachments_t() override;

    bool Create(wxWindow* parent, int id, wxString const& caption, wxPoint const& pos, wxSize const& size,
                long style);
    void Init();
    void CreateControls();

    // Takes the item's uuid and a copy of its "attachments"; shows the rows.
    void fill(zuzedozav::block_t const& item);
    // Writes the edited list into the item's "attachments"; leaves it as
    // stored when nothing was created, edited or deleted.
    void fetch(zuzedozav::block_t& item);
    // Rebuilds every row and focuses row `focusRow` (clamped to the last
    // row; "&New..." when there is none).
    void refill(int focusRow);
    // A new attachment of `code` through the item type's modal editor.
    void onCreate(zuzedozav::type::type_t code);
    // The "&New..." menu (the caller owns it).
    wxMenu* _makeNewMenu() const;

    std::vector<item_t> const& rowsShown() const { return rows; }
    velmora::json_t const& list() const { return attachmentList; }
    wxButton* newButtonShown() const { return newButton; }
    wxScrolledWindow* listPanelShown() const { return listPanel; }
    // Whether a rebuild is posted and has not run yet.
    bool refillPending() const { return pendingRefill; }
    // Scrolls the list the least that shows row `row` whole (a row taller
    // than the list: its top).
    void showRow(int row);

private:
    void onAddNew(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onCreateNote(wxCommandEvent& event);
    void onCreateLink(wxCommandEvent& event);
    void onCreateVideo(wxCommandEvent& event);
    void onCreatePhoto(wxCommandEvent& event);
    void onCreateFile(wxCommandEvent& event);
    // A click on a row button: its row and column found by the button.
    void onRowClick(wxCommandEvent& event);
    void onViewClick(int row);
    void onDelClick(int row);
    void onEditClick(int row);
    void onKeyDown(wxKeyEvent& event);
    // The focus moved inside the list: its row comes into view.
    void onChildFocus(wxChildFocusEvent& event);
    // The item object of element i, or null for a kind without one.
    boost::shared_ptr<zuzedozav::typedata::basetype_t> _object(std::size_t i) const;
    // refill(focusRow) once the current handler has returned.
    void _postRefill(int focusRow);
    // Row i when it exists and no rebuild is pending (its windows are current).
    bool _rowClickable(std::size_t i) const;
    // The row and column (0: none) of a row's window; false for others.
    bool _locate(wxObject const* window, int& row, int& column) const;

    wxStaticBitmap* paperclipIcon;
    wxButton* newButton;
    wxScrolledWindow* listPanel;
    velmora::json_t attachmentList{velmora::json::Null};
    std::vector<item_t> rows;
    zuzedozav::uuid_t parentUuid;
    bool changed = false;
    bool pendingRefill = false;
};
