// The content list's painting, focus, keys, mouse and quick search, and the
// rows' child controls.
#include <algorithm>

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "globals.h"
#include "gui/activeicon.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/contentlist/controlribbon.h"
#include "gui/focusitem.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/shell/frame.h"
#include "gui/wxstring.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace gui {

namespace {

constexpr int cHalfRange = 1073741823;

bool _isTask(const contentlistwindow::item_t& row)
{
    return row.summary.type == static_cast<std::uint32_t>(zuzedozav::type::task);
}

}  // namespace

void contentlistwindow::item_t::createControls(contentlistwindow_t* list, int iconSize,
                                               const zuzedozav::uuid_t& listUuid)
{
    if (icon)
        return;
    const zuzedozav::type_t type(summary.type);
    bitmap = type.icon(iconSize, zuzedozav::icontype::color);
    const wxPoint iconPos = list->adjustForScrolling(wxPoint(pos.x + 1, pos.y + 1));
    const wxSize iconBox(iconSize, iconSize);
    if (summary.type == static_cast<std::uint32_t>(zuzedozav::type::task)) {
        auto* box = new activeicon_t(
            list, index, boost::optional<bool>(summary.complete),
            zuzedozav::type_t(zuzedozav::type::gui_todo_unchecked).icon(iconSize, zuzedozav::icontype::color),
            zuzedozav::type_t(zuzedozav::type::gui_todo_checked).icon(iconSize, zuzedozav::icontype::color), iconPos,
            iconBox, 0);
        box->setMouseOverBitmaps(
            zuzedozav::type_t(zuzedozav::type::gui_todo_unchecked2).icon(iconSize, zuzedozav::icontype::color),
            zuzedozav::type_t(zuzedozav::type::gui_todo_checked).icon(iconSize, zuzedozav::icontype::color));
        box->SetToolTip(wxGetTranslation("Task\nClick (or space bar) to toggle complete."));
        icon = contentlistwindow::shareControl(box);
    } else {
        auto* passive = new activeicon_t(list, -1, bitmap, iconPos, iconBox, 0);
        passive->SetToolTip(type.display());
        icon = contentlistwindow::shareControl(passive);
    }
    const int bitmapWidth = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    if (summary.type != static_cast<std::uint32_t>(zuzedozav::type::gui_ellipses)) {
        const zuzedozav::block_t block(uuid, zuzedozav::override::local);
        auto* strip = new controlribbon_t(list, list->adjustForScrolling(wxPoint(bitmapWidth + 7, pos.y + height - 17)),
                                          wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), 16),
                                          list->showingAlerts() ? 1u : 0u, block, index, listUuid);
        ribbon = contentlistwindow::shareControl(strip);
    }
    textPos = wxPoint(bitmapWidth + 7, pos.y + (height - 16 - list->lineHeight()) / 2);
}

wxPoint contentlistwindow_t::adjustForScrolling(const wxPoint& pt) const { return CalcScrolledPosition(pt); }

int contentlistwindow_t::_viewTop() const
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    return GetViewStart().y * ppuY;
}

void contentlistwindow_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    wxFont itemFont = *wxNORMAL_FONT;
    wxFont labelFont = *wxNORMAL_FONT;
    labelFont.SetPointSize(static_cast<int>(wxNORMAL_FONT->GetPointSize() * 0.75));
    labelFont.SetWeight(wxFONTWEIGHT_BOLD);
    const int width = dc.GetSize().GetWidth();
    const zuzedozav::uuid_t listUuid =
        showingAlerts() || showingAllNotebooks() || showingUnfiled() ? zuzedozav::uuid_t() : _notebook;
    wxRect box = GetUpdateRegion().GetBox();
    box.y += _viewTop();
    const int typeIconWidth = _iconSize;
    for (std::size_t i = 0; i < _visible.size(); ++i) {
        item_t& row = _visible[i];
        if (!wxRect(row.pos.x, row.pos.y, 1, row.height).Intersects(wxRect(0, box.y, 1, box.height)))
            continue;
        const bool focused = static_cast<int>(i) == _focus && _hasFocus;
        dc.SetTextForeground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        dc.SetTextBackground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW));
        if (row.isLabel() || row.uuid.isEllipses()) {
            if (row.uuid.isEllipses())
                row.createControls(this, _iconSize, listUuid);
            dc.SetFont(labelFont);
            dc.SetBrush(*wxLIGHT_GREY_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            const wxRect rect(row.pos, wxSize(width, row.isLabel() ? _labelHeight : row.height));
            dc.DrawRectangle(rect);
            dc.SetClippingRegion(rect);
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            dc.DrawText(wx(row.summary.title), row.isLabel() ? row.pos : row.textPos);
        } else {
            row.createControls(this, _iconSize, listUuid);
            dc.SetFont(itemFont);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(wxRect(row.pos, wxSize(width, row.height)));
            dc.SetClippingRegion(wxRect(row.textPos, wxSize(std::max(0, width - typeIconWidth), _lineHeight)));
            dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
            const wxString title = wx(row.summary.title);
            dc.DrawText(title, row.textPos);
            if (_isTask(row) && row.summary.complete) {
                dc.SetPen(*wxRED_PEN);
                const int y = row.textPos.y + _lineHeight / 2;
                dc.DrawLine(row.textPos.x, y, row.textPos.x + dc.GetTextExtent(title).GetWidth(), y);
            }
        }
        dc.DestroyClippingRegion();
    }
}

void contentlistwindow_t::onSize(wxSizeEvent& event)
{
    SetVirtualSize(GetClientSize().GetWidth(), _virtualHeight);
    event.Skip();
}

int contentlistwindow_t::itemAt(int, int y, int direction) const
{
    const int count = static_cast<int>(_visible.size());
    int hit = -1;
    for (int i = 0; i < count; ++i) {
        if (_visible[i].pos.y <= y && y < _visible[i].pos.y + _visible[i].height) {
            hit = i;
            break;
        }
    }
    if (hit >= 0 && !_visible[hit].isLabel() && !_visible[hit].uuid.isEllipses())
        return hit;
    if (direction != 0 && count > 0) {
        const int start = hit >= 0 ? hit : (y < 0 ? 0 : count - 1);
        auto focusable = [&](int i) { return !_visible[i].isLabel() && !_visible[i].uuid.isEllipses(); };
        for (int i = start + direction; i >= 0 && i < count; i += direction)
            if (focusable(i))
                return i;
        for (int i = start - direction; i >= 0 && i < count; i -= direction)
            if (focusable(i))
                return i;
    }
    return -1;
}

int contentlistwindow_t::moveFocusItem(int from, int step, bool clamp) const
{
    const long long count = static_cast<long long>(_visible.size());
    if (count == 0)
        return -1;
    // From no focus a forward move starts at the first row, whatever it is.
    long long target = 0;
    if (from >= 0)
        target = static_cast<long long>(from) + step;
    else if (step > 0)
        target = static_cast<long long>(step) - 1;
    else if (step < 0)
        target = count + step;
    if (!clamp && (target < 0 || target >= count))
        return -1;
    target = std::clamp<long long>(target, 0, count - 1);
    auto label = [&](long long i) {
        const item_t& row = _visible[static_cast<std::size_t>(i)];
        return row.isLabel() || row.uuid.isEllipses();
    };
    if (step < 0) {
        while (target >= 0 && label(target))
            --target;
        if (target < 0) {
            if (!clamp)
                return -1;
            target = 0;
            while (target < count && label(target))
                ++target;
            if (target >= count)
                return static_cast<int>(count - 1);
        }
        return static_cast<int>(target);
    }
    while (target < count && label(target))
        ++target;
    if (target >= count)
        return clamp ? static_cast<int>(count - 1) : -1;
    return static_cast<int>(target);
}

void contentlistwindow_t::setFocusItem(int row, bool noScroll)
{
    if (row >= static_cast<int>(_visible.size()))
        return;
    const int old = _focus;
    if (row < 0) {
        _focus = -1;
        refreshItem(old);
        selectItemNotify();
        return;
    }
    _focus = row;
    if (old >= 0 && old != row)
        refreshItem(old);
    if (!noScroll)
        _scrollIntoView(row);
    selectItemNotify();
    refreshItem(row);
}

void contentlistwindow_t::_scrollIntoView(int row)
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    if (ppuY <= 0 || row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    const int viewTop = _viewTop();
    const int viewBottom = viewTop + GetClientSize().GetHeight();
    const item_t& item = _visible[row];
    const int rowBottom = item.pos.y + item.height;
    const int top = row > 0 && _visible[row - 1].isLabel() ? _visible[row - 1].pos.y : item.pos.y;
    if (top <= viewTop)
        Scroll(GetViewStart().x, top / ppuY);
    else if (rowBottom > viewBottom)
        Scroll(GetViewStart().x, (rowBottom - GetClientSize().GetHeight() + ppuY - 1) / ppuY);
}

void contentlistwindow_t::_keepPlace(int offset)
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    if (ppuY <= 0 || _focus < 0 || _focus >= static_cast<int>(_visible.size()))
        return;
    const int most = std::max(0, _virtualHeight - GetClientSize().GetHeight());
    const int top = std::clamp(_visible[_focus].pos.y - offset, 0, most);
    // The nearest whole unit; the last one reaches the end of the list.
    const int unit = top == most ? (most + ppuY - 1) / ppuY : (top + ppuY / 2) / ppuY;
    if (unit != GetViewStart().y)
        Scroll(GetViewStart().x, unit);
}

bool contentlistwindow_t::setFocusItem(const zuzedozav::uuid_t& uuid, bool noScroll)
{
    if (!uuid.isValid()) {
        setFocusItem(-1, false);
        return true;
    }
    for (std::size_t i = 0; i < _visible.size(); ++i) {
        if (_visible[i].uuid == uuid) {
            setFocusItem(static_cast<int>(i), noScroll);
            return true;
        }
    }
    return false;
}

void contentlistwindow_t::resetFocusItem()
{
    setFocusItem(-1, false);
    setFocusItem(moveFocusItem(-1, 1, true), false);
}

void contentlistwindow_t::moveFocusItem(int step) { setFocusItem(moveFocusItem(_focus, step, true), false); }

void contentlistwindow_t::refreshItem(int row)
{
    if (row < 0)
        row = _focus;
    if (row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    if (_laying)
        return;
    const item_t& item = _visible[row];
    RefreshRect(wxRect(item.pos.x, item.pos.y - _viewTop(), GetClientSize().GetWidth(), item.height), true);
    Update();
}

void contentlistwindow_t::selectItemNotify()
{
    if (_focus < 0 || _focus >= static_cast<int>(_visible.size())) {
        focusitem::set(focusitem::noItem);
        return;
    }
    const bool task = _isTask(_visible[_focus]);
    const bool special = _notebook.isSpecial();
    focusitem::set(special ? (task ? focusitem::specialTask : focusitem::specialItem)
                           : (task ? focusitem::notebookTask : focusitem::notebookItem));
}

void contentlistwindow_t::selectItem(int row)
{
    if (row < 0 || row >= static_cast<int>(_visible.size()))
        return;
    if (_visible[row].uuid.isEllipses()) {
        stopQuickSearch(false);
        return;
    }
    setFocusItem(row, false);
    zuzedozav::typedata::canview_t::xview(zuzedozav::uuid_t(_visible[row].uuid));
}

void contentlistwindow_t::onSetFocus(wxFocusEvent&)
{
    if (_focus < 0)
        setFocusItem(moveFocusItem(-1, 1, true), false);
    selectItemNotify();
    _hasFocus = true;
    refreshItem(-1);
}

void contentlistwindow_t::onKillFocus(wxFocusEvent&)
{
    focusitem::set(focusitem::nothing);
    _hasFocus = false;
    refreshItem(-1);
}

void contentlistwindow_t::_pageMove(bool down)
{
    if (_visible.empty())
        return;
    int row = _focus >= 0 ? _focus : static_cast<int>(_visible.size()) - 1;
    const int y0 = _visible[row].pos.y;
    const int page = GetClientSize().GetHeight();
    const int line = down ? y0 + page : y0 - page;
    // Walk from the start row itself over the rows that take the focus.
    if (_visible[row].isLabel() || _visible[row].uuid.isEllipses())
        row = moveFocusItem(row, down ? 1 : -1, false);
    while (row >= 0) {
        const item_t& item = _visible[row];
        if (down ? item.pos.y + item.height > line : item.pos.y <= line) {
            setFocusItem(row, false);
            return;
        }
        row = moveFocusItem(row, down ? 1 : -1, false);
    }
    moveFocusItem(down ? cHalfRange : -cHalfRange);
}

void contentlistwindow_t::onKeyDown(wxKeyEvent& event)
{
    mainlog.debug << "contentlistwindow_t::onKeyDown" << std::endl;
    if (controlribbon_t* ribbon = _focusedRibbon(); ribbon && ribbon->handleKeyDown(event))
        return;
    if (_search && _search->takeKey(event))
        return;
    if (event.GetModifiers() == wxMOD_NONE) {
        switch (event.GetKeyCode()) {
        case WXK_HOME: moveFocusItem(-cHalfRange); return;
        case WXK_END: moveFocusItem(cHalfRange); return;
        case WXK_UP: moveFocusItem(-1); return;
        case WXK_DOWN: moveFocusItem(1); return;
        case WXK_PAGEUP: _pageMove(false); return;
        case WXK_PAGEDOWN: _pageMove(true); return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: selectItem(_focus); return;
        case WXK_SPACE:
            // Space is the Items menu's Toggle Complete. The toolkit offers a
            // plain key to the focused window before the menu's shortcuts,
            // so on a task row the list does what the shortcut would.
            if (_focus >= 0 && _focus < static_cast<int>(_visible.size()) && _isTask(_visible[_focus]) &&
                (!_search || !_search->isActive())) {
                mainIconClicked(_focus);
                return;
            }
            break;
        case WXK_ESCAPE:
            if (_search && !_search->empty())
                stopQuickSearch(false);
            else
                goHome(this);
            return;
        default: break;
        }
    }
    if (!HandleAsNavigationKey(event))
        event.Skip();
}

void contentlistwindow_t::onChar(wxKeyEvent& event)
{
    if (controlribbon_t* ribbon = _focusedRibbon(); ribbon && ribbon->handleChar(event))
        return;
    if (!_search || !_search->takeChar(event))
        event.Skip();
}

void contentlistwindow_t::onLeftClick(wxMouseEvent& event)
{
    stopQuickSearch(true);
    const wxPoint pt = CalcUnscrolledPosition(event.GetPosition());
    const int row = itemAt(pt.x, pt.y, 0);
    if (row >= 0)
        setFocusItem(row, false);
    event.Skip();
}

void contentlistwindow_t::onLeftDoubleClick(wxMouseEvent& event)
{
    const wxPoint pt = CalcUnscrolledPosition(event.GetPosition());
    const int row = itemAt(pt.x, pt.y, 0);
    if (row >= 0)
        selectItem(row);
    event.Skip();
}

void contentlistwindow_t::onContextMenu(wxContextMenuEvent& event)
{
    wxPoint pos = event.GetPosition();
    if (pos == wxDefaultPosition)
        pos = wxGetMousePosition();
    const wxPoint pt = CalcUnscrolledPosition(ScreenToClient(pos));
    const int row = itemAt(pt.x, pt.y, 0);
    if (row < 0)
        return;
    setFocusItem(row, false);
    for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<frame_t*>(w)) {
            if (wxMenu* menu = frame->itemMenu())
                PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
            return;
        }
    }
}

void contentlistwindow_t::onIconClicked(wxCommandEvent& event)
{
    // The sender is matched against the live rows by address alone: after a
    // rebuild the index may name another row, and a control already let go
    // of must not be touched.
    const wxObject* sender = event.GetEventObject();
    for (std::size_t i = 0; i < _visible.size(); ++i) {
        const item_t& row = _visible[i];
        if (row.ribbon && static_cast<const wxObject*>(row.ribbon.get()) == sender) {
            setFocusItem(row.ribbon->getIndex(), false);
            return;
        }
        if (row.icon && static_cast<const wxObject*>(row.icon.get()) == sender) {
            const listhandler_t running(this);
            mainIconClicked(static_cast<int>(i));
            return;
        }
    }
}

void contentlistwindow_t::startQuickSearch(wchar_t ch)
{
    if (_search)
        _search->activate(ch, false);
}

void contentlistwindow_t::stopQuickSearch(bool hide)
{
    if (!_search)
        return;
    if (hide)
        _search->deactivate();
    else
        _search->clear();
}

void contentlistwindow_t::onQuickSearch(wxCommandEvent&)
{
    const bool matched = recordVisibleLines(true);
    if (_search)
        _search->setSearchFailed(!matched);
    if (!matched)
        wxBell();
}

}  // namespace gui
