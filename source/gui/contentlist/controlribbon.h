// gui::controlribbon_t: the strip of small action pictures on a content-list
// row: flagged/liked, remove from this notebook, shred, and the notebooks,
// tags and attachments editors with their count badges. It draws the
// pictures itself, lights the one under the mouse and runs its action on a
// click; every click also posts a button-click command to the parent, the
// ribbon as its object, so the list focuses the ribbon's row afterwards.
// Questions go through the prompt seam. GUI thread only.
#pragma once

#include <vector>

#include <boost/optional.hpp>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

class wxDC;

namespace zuzedozav {
class block_t;
}

namespace gui {

class controlribbon_t : public wxPanel {
public:
    struct data_t {
        data_t(zuzedozav::type_t picture, const wxRect& rect, bool on) : picture(picture), rect(rect), on(on) {}
        data_t(zuzedozav::type_t picture, const wxRect& rect, bool on, unsigned long count)
            : picture(picture), rect(rect), on(on), count(count)
        {
        }
        zuzedozav::type_t picture;
        wxRect rect;
        bool on = false;
        boost::optional<unsigned long> count;
        wxString tooltip;
    };

    // flags bit 0: alert mode. `notebook` is invalid outside a real notebook.
    controlribbon_t(wxWindow* parent, const wxPoint& pos, const wxSize& size, unsigned int flags,
                    const zuzedozav::block_t& item, int index, const zuzedozav::uuid_t& notebook);
    ~controlribbon_t() override;

    void fill(const zuzedozav::block_t& item);
    void fill();
    // Makes the ribbon another row's, as if made for it: the item, the row,
    // the notebook and the flags as the constructor takes them, the cells
    // filled anew, nothing lit. For a list that hands the ribbons of rows
    // far from its view to the rows coming into it.
    void retarget(const zuzedozav::block_t& item, int index, const zuzedozav::uuid_t& notebook, unsigned int flags);
    int getIndex() const { return _row; }
    // The same item's ribbon on another row of the list.
    void renumber(int index) { _row = index; }
    bool handleKeyDown(wxKeyEvent&) { return false; }
    bool handleChar(wxKeyEvent&) { return false; }

    void toggleFlagged();
    void flagged(bool on);
    void removeFromNotebook(bool noConfirm);
    void shred(bool noConfirm);
    void editNotebooks();
    void editTags();
    void editAttachments();
    wxWindow* oldestAncestor();

    void _draw(wxDC& dc, const data_t& cell, bool hover);
    void _draw(wxDC& dc, int cell, bool hover);
    int _find(const wxPoint& pt) const;
    int _find(int x, int y) const;

    // For tests and the list.
    const std::vector<data_t>& cells() const { return _cells; }
    int hover() const { return _hover; }
    bool alertMode() const { return _alertMode; }
    bool editable() const { return _editable; }
    const zuzedozav::uuid_t& item() const { return _item; }

private:
    void onPaint(wxPaintEvent& event);
    void onLeftClick(wxMouseEvent& event);
    void onMouseMove(wxMouseEvent& event);
    template <class Dialog>
    void _editProperty(Dialog* dialog);

    zuzedozav::uuid_t _item;
    zuzedozav::uuid_t _notebook;
    std::vector<data_t> _cells;
    int _hover = -1;
    int _cellSize;
    int _flaggedCell = -1;
    int _row;
    bool _alertMode;
    bool _editable = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
