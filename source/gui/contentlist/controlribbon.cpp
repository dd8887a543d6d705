/*
 * Builds, paints and runs a row of clickable pictures for one content-list item. A block passed to
 * the constructor or retarget goes to fill, which rebuilds _cells; painting, hover and clicks then
 * work from those cells alone. A click finds its cell by position and dispatches on the cell's
 * picture code, which leads to a flag change, a confirmed removal or a modal editor. The ribbon
 * keeps the item's identifier rather than the block, so the flag change and the editors load the
 * block anew from it.
 */
#include "gui/contentlist/controlribbon.h"

#include <stdexcept>

#include <wx/dcclient.h>
#include <wx/intl.h>

#include "dialogs/editattachments.h"
#include "dialogs/editnotebooks.h"
#include "dialogs/edittags.h"
#include "globals.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/message.h"
#include "gui/prompt.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/basetype.h"

namespace gui {

namespace {

// The gap belongs to no cell: at a height of 24 the first two cells cover x 0 to 23 and 26 to 49,
// so a click at 24 hits nothing.
constexpr int cGap = 2;

wxString _tr(const char* text) { return wxGetTranslation(text); }

zuzedozav::type_t _badge(unsigned long count)
{
    // Adding the count to gui_circle0 needs the enumerators for 0 to 9 to stay consecutive: 7
    // gives gui_circle0 + 7, while 10 and above share the plus badge.
    return count > 9 ? zuzedozav::type_t(zuzedozav::type::gui_circleplus)
                     : zuzedozav::type_t(static_cast<unsigned int>(zuzedozav::type::gui_circle0 + count));
}

// A value that is no array counts as 0, so the cell still gets a badge.
std::size_t _entries(const velmora::json_t& value) { return value.isArray() ? value.size() : 0; }

// The list the ribbon sits on, if any: while one of the ribbon's handlers
// runs (its question or dialog included) the list holds its rebuilds back.
contentlistwindow_t* _list(wxWindow* parent) { return dynamic_cast<contentlistwindow_t*>(parent); }

}  // namespace

// Leaving the window shares the motion handler, which tells the two apart by event.Leaving();
// without that entry the last lit cell would stay lit.
wxBEGIN_EVENT_TABLE(controlribbon_t, wxPanel)
    EVT_PAINT(controlribbon_t::onPaint)
    EVT_LEFT_DOWN(controlribbon_t::onLeftClick)
    EVT_MOTION(controlribbon_t::onMouseMove)
    EVT_LEAVE_WINDOW(controlribbon_t::onMouseMove)
wxEND_EVENT_TABLE()

controlribbon_t::controlribbon_t(wxWindow* parent, const wxPoint& pos, const wxSize& size, unsigned int flags,
                                 const zuzedozav::block_t& item, int index, const zuzedozav::uuid_t& notebook)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL),
      _item(item.uuid()),
      _notebook(notebook),
      _cellSize(size.GetHeight()),
      _row(index),
      _alertMode((flags & 1u) != 0)
{
    SetBackgroundColour(*wxWHITE);
    // fill reads _cellSize, _notebook and _alertMode, so all three must be set before it.
    // _cellSize is taken only in the constructor; retarget keeps it.
    fill(item);
}

controlribbon_t::~controlribbon_t() = default;

// Lays the cells out from left to right, with rect.x as the running position. Clearing _cells
// invalidates references into it, and _hover is left as it was, so it may point past the new end.
void controlribbon_t::fill(const zuzedozav::block_t& item)
{
    const int y = _cellSize;
    // Room for a picture and its badge: with y = 24 this is 24 - 6 + 18 = 36, the badge starting
    // at 18 and being 18 wide.
    const int wide = y - y / 4 + (3 * y) / 4;
    _cells.clear();
    // An item that can't be edited still shows its editor cells and counts; only the tooltip's
    // second line and the guards in the edit methods differ.
    _editable = zuzedozav::typedata::canEdit(item.type().code);
    const wxString second = _editable ? _tr("Click to change") : _tr("Read only");
    _flaggedCell = static_cast<int>(_cells.size());
    wxRect rect(0, 0, y, y);
    _cells.emplace_back(zuzedozav::type_t(zuzedozav::type::gui_flagged), rect, item.isFlagged());
    _cells.back().tooltip = _tr("Flagged/Liked\nClick to change");
    rect.x += y + cGap;
    if (_notebook.isValid()) {
        _cells.emplace_back(zuzedozav::type_t(zuzedozav::type::gui_trashcan), rect, false);
        _cells.back().tooltip = _tr("Remove from Notebook");
        rect.x += y + cGap;
    }
    _cells.emplace_back(zuzedozav::type_t(zuzedozav::type::gui_shredder), rect, false);
    _cells.back().tooltip = _tr("Shred (delete permanently)");
    rect.x += y + cGap;
    if (_alertMode)
        return;
    rect.width = wide;
    const struct {
        zuzedozav::type_t picture;
        unsigned long count;
        const char* format;
    } editors[] = {
        {zuzedozav::type_t(zuzedozav::type::ntbk), static_cast<unsigned long>(_entries(item.workbooks())),
         "Notebooks (%s)\n"},
        {zuzedozav::type_t(zuzedozav::type::gui_tags), static_cast<unsigned long>(_entries(item.tags())), "Tags (%s)\n"},
        {zuzedozav::type_t(zuzedozav::type::gui_paperclip), static_cast<unsigned long>(item.getAttachments().size()),
         "Attachments (%s)\n"},
    };
    for (const auto& editor : editors) {
        _cells.emplace_back(editor.picture, rect, false, editor.count);
        wxString tip = _tr(editor.format);
        // The number goes in after translation, so a translated text can put its %s wherever it
        // needs.
        tip.Replace("%s", wxString::Format("%lu", editor.count));
        _cells.back().tooltip = tip + second;
        rect.x += wide + cGap;
    }
}

void controlribbon_t::retarget(const zuzedozav::block_t& item, int index, const zuzedozav::uuid_t& notebook,
                               unsigned int flags)
{
    // These members come before fill, which chooses the cells by _notebook and _alertMode. The old
    // hover index and tooltip belong to the previous row's cells and are dropped with them.
    _item = item.uuid();
    _notebook = notebook;
    _row = index;
    _alertMode = (flags & 1u) != 0;
    _hover = -1;
    UnsetToolTip();
    fill(item);
    Refresh();
}

// Rebuilds the cells from the item as read again by its identifier; it asks for no repaint itself.
void controlribbon_t::fill()
{
    const zuzedozav::block_t block(_item, zuzedozav::override::local);
    fill(block);
}

wxWindow* controlribbon_t::oldestAncestor()
{
    wxWindow* w = this;
    while (w->GetParent())
        w = w->GetParent();
    return w;
}

void controlribbon_t::_draw(wxDC& dc, const data_t& cell, bool hover)
{
    // A lit cell is drawn in full colour whatever its state. At rest, `on` chooses between colour
    // and grey, and useAlpha() switches both to their faded forms.
    zuzedozav::icontype::type_t form = zuzedozav::icontype::color;
    if (!hover) {
        if (useAlpha())
            form = cell.on ? zuzedozav::icontype::faded : zuzedozav::icontype::greyFaded;
        else
            form = cell.on ? zuzedozav::icontype::color : zuzedozav::icontype::grey;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    // Blanks the cell first, since hover changes draw straight over the previous picture.
    dc.DrawRectangle(cell.rect);
    const wxBitmap picture = pictures::typeIcon(cell.picture, cell.rect.height, form);
    if (picture.IsOk())
        dc.DrawBitmap(picture, cell.rect.GetTopLeft(), true);
    // This tests whether a count is set, not its value: a count of 0 gets a badge, the flag and
    // delete cells get none.
    if (cell.count) {
        const wxBitmap badge = pictures::typeIcon(_badge(*cell.count), cell.rect.height * 3 / 4, form);
        if (badge.IsOk()) {
            const int x = cell.rect.x + (picture.IsOk() ? picture.GetWidth() : cell.rect.height) * 3 / 4;
            const int y = cell.rect.y + cell.rect.height - 1 - badge.GetHeight();
            dc.DrawBitmap(badge, x, y, false);
        }
    }
}

void controlribbon_t::_draw(wxDC& dc, int cell, bool hover)
{
    // The range check also covers a _hover left over from before a refill that made fewer cells.
    if (cell >= 0 && cell < static_cast<int>(_cells.size()))
        _draw(dc, _cells[cell], hover);
}

int controlribbon_t::_find(const wxPoint& pt) const
{
    for (std::size_t i = 0; i < _cells.size(); ++i)
        if (_cells[i].rect.Contains(pt))
            return static_cast<int>(i);
    return -1;
}

int controlribbon_t::_find(int x, int y) const { return _find(wxPoint(x, y)); }

void controlribbon_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    for (const data_t& cell : _cells)
        _draw(dc, cell, false);
}

void controlribbon_t::onMouseMove(wxMouseEvent& event)
{
    const int now = event.Leaving() ? -1 : _find(event.GetPosition());
    if (now == _hover)
        return;
    // Draws the two affected cells directly instead of refreshing the whole ribbon. _hover changes
    // last, as it still names the cell to put back to rest.
    wxClientDC dc(this);
    if (now >= 0) {
        _draw(dc, now, true);
        if (_cells[now].tooltip.empty())
            UnsetToolTip();
        else
            SetToolTip(_cells[now].tooltip);
    } else {
        UnsetToolTip();
    }
    if (_hover >= 0)
        _draw(dc, _hover, false);
    _hover = now;
}

void controlribbon_t::onLeftClick(wxMouseEvent& event)
{
    const int hit = _find(event.GetPosition());
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
    click.SetEventObject(this);
    // Posted before the hit test, so a click in a gap reaches the parent too.
    postMessage(GetParent(), click);
    if (hit < 0)
        return;
    const listhandler_t running(_list(GetParent()));
    // Copied out because a refill during the action's dialog would replace the cells.
    const zuzedozav::type::type_t picture = _cells[hit].picture.code;
    if (picture == zuzedozav::type::gui_flagged)
        toggleFlagged();
    else if (picture == zuzedozav::type::gui_trashcan)
        removeFromNotebook(false);
    else if (picture == zuzedozav::type::gui_shredder)
        shred(false);
    else if (picture == zuzedozav::type::ntbk)
        editNotebooks();
    else if (picture == zuzedozav::type::gui_tags)
        editTags();
    else if (picture == zuzedozav::type::gui_paperclip)
        editAttachments();
    else
        throw std::logic_error("in controlribbon_t::onLeftClick");
}

void controlribbon_t::toggleFlagged()
{
    if (_flaggedCell < 0 || _flaggedCell >= static_cast<int>(_cells.size()))
        return;
    flagged(!_cells[_flaggedCell].on);
}

void controlribbon_t::flagged(bool on)
{
    // Compares with the cell, not the stored item: asking for the state already shown writes
    // nothing.
    if (_flaggedCell < 0 || _flaggedCell >= static_cast<int>(_cells.size()) || _cells[_flaggedCell].on == on)
        return;
    _cells[_flaggedCell].on = on;
    Refresh(true);
    zuzedozav::block_t block(_item, zuzedozav::override::local);
    if (block.isNull())
        return;
    block.startTracking();
    block.prop("flagged") = velmora::json_t(on);
}

void controlribbon_t::shred(bool noConfirm)
{
    // In alert mode _item is passed to the database as the alert to remove, and the service is not
    // called.
    if (_alertMode) {
        if (!noConfirm &&
            prompt().ask(oldestAncestor(), _tr("Confirm"),
                         _tr("Delete this alert?\n\nThis will only remove the alert itself; it will NOT delete the "
                             "object that created it."),
                         wxYES_NO, wxICON_QUESTION) != wxYES)
            return;
        if (db)
            db->removeAlert(_item);
        return;
    }
    if (!noConfirm &&
        prompt().ask(oldestAncestor(), _tr("Confirm"),
                     _tr("Delete this item?\n\n WARNING: This will remove this item from all notebooks and PERMANENTLY "
                         "delete it from your entire collection."),
                     wxYES_NO, wxICON_EXCLAMATION) != wxYES)
        return;
    if (svc)
        svc->eraseItem(_item);
}

void controlribbon_t::removeFromNotebook(bool noConfirm)
{
    // Without a notebook to remove from, this becomes shred and hands noConfirm on, so a call with
    // true then erases the item without a question.
    if (_alertMode || !_notebook.isValid()) {
        shred(noConfirm);
        return;
    }
    if (!noConfirm &&
        prompt().ask(oldestAncestor(), _tr("Confirm"),
                     _tr("Remove this item from this notebook?\n\nNote that this will NOT delete the item from your "
                         "collection, only from this notebook."),
                     wxYES_NO, wxICON_QUESTION) != wxYES)
        return;
    if (svc)
        svc->removeFromNotebook(_item, _notebook, false);
}

template <class Dialog>
void controlribbon_t::_editProperty(Dialog* dialog)
{
    // The dialog needs fill and fetch for a block and must be made with new, as Destroy ends its
    // life here. Edits go into a duplicate, so storeDialogEdit receives the block as it was beside
    // the edited one; a modal result of 0 stores nothing.
    zuzedozav::block_t const block(_item, zuzedozav::override::local);
    dialog->fill(block);
    if (dialog->ShowModal() != 0) {
        zuzedozav::block_t edited = block.dupe();
        dialog->fetch(edited);
        zuzedozav::typedata::storeDialogEdit(block, edited);
    }
    dialog->Destroy();
}

namespace {
constexpr long cDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
}

void controlribbon_t::editNotebooks()
{
    // Alert ribbons have no editor cells, but this method is public and can be called without a
    // click, so it checks for itself.
    if (_alertMode || !_editable)
        return;
    _editProperty(new editnotebooks_t(oldestAncestor(), editnotebooks_t::ID_DIALOG, wxDefaultPosition,
                                      wxSize(400, 300), cDialogStyle));
}

void controlribbon_t::editTags()
{
    if (_alertMode || !_editable)
        return;
    _editProperty(new edittags_t(oldestAncestor(), edittags_t::ID_DIALOG, _tr("Edit Tags"), wxDefaultPosition,
                                 wxSize(400, 300), cDialogStyle));
}

void controlribbon_t::editAttachments()
{
    if (_alertMode || !_editable)
        return;
    _editProperty(new editattachments_t(oldestAncestor(), editattachments_t::ID_DIALOG,
                                        _tr("Edit Attachments"), wxDefaultPosition, wxSize(400, 300),
                                        cDialogStyle));
}

}  // namespace gui
