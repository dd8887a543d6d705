// The content list's painting, focus, keys, mouse and quick search, and the
// rows' child controls.
#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "globals.h"
#include "gui/activeicon.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/contentlist/controlribbon.h"
#include "gui/focusitem.h"
#include "gui/hostframe.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/basetype.h"

namespace gui {

namespace {

constexpr int cHalfRange = 1073741823;
// Controls kept for reuse beyond the rows near the view, of each sort.
constexpr std::size_t cSpares = 4;

bool _isTask(const contentlistwindow::item_t& row)
{
    return row.summary.type == static_cast<std::uint32_t>(zuzedozav::type::task);
}

// Where a row's controls and text go, in the list's unscrolled coordinates:
// the icon one pixel in from the row's corner; the ribbon and the text 7
// pixels right of the picture, the ribbon's strip ending a pixel
// above the row's bottom and the text centred in what is left above it.
wxPoint _iconPlace(const contentlistwindow::item_t& row) { return wxPoint(row.pos.x + 1, row.pos.y + 1); }

int _pictureWidth(const contentlistwindow::item_t& row) { return row.bitmap.IsOk() ? row.bitmap.GetWidth() : 0; }

wxPoint _ribbonPlace(const contentlistwindow::item_t& row)
{
    return wxPoint(_pictureWidth(row) + 7, row.pos.y + row.height - contentlistwindow::cRibbonHeight - 1);
}

wxPoint _textPlace(const contentlistwindow::item_t& row, int lineHeight)
{
    const int above = row.height - contentlistwindow::cRibbonHeight - lineHeight;
    return wxPoint(_pictureWidth(row) + 7, row.pos.y + above / 2);
}

bool _hasRibbon(const contentlistwindow::item_t& row)
{
    return row.summary.type != static_cast<std::uint32_t>(zuzedozav::type::gui_ellipses);
}

// A task box's window id is its row's index where the toolkit takes one; a
// click is matched to its row by the control (onIconClicked), so past 32,766
// rows, whose ids the toolkit refuses, the box takes an id of its own.
int _boxId(int index) { return index >= 0 && index < 32767 ? index : wxID_ANY; }

// The row's icon: a toggle box for a task, a passive picture that hands the
// mouse to the list otherwise.
boost::shared_ptr<activeicon_t> _makeIcon(contentlistwindow_t* list, const contentlistwindow::item_t& row,
                                          const zuzedozav::type_t& type, int iconSize)
{
    const wxPoint iconPos = list->adjustForScrolling(_iconPlace(row));
    const wxSize iconBox(iconSize, iconSize);
    if (_isTask(row)) {
        auto* box = new activeicon_t(
            list, _boxId(row.index), boost::optional<bool>(row.summary.complete),
            pictures::typeIcon(zuzedozav::type::gui_todo_unchecked, iconSize, zuzedozav::icontype::color),
            pictures::typeIcon(zuzedozav::type::gui_todo_checked, iconSize, zuzedozav::icontype::color),
            iconPos, iconBox, 0);
        box->setMouseOverBitmaps(
            pictures::typeIcon(zuzedozav::type::gui_todo_unchecked2, iconSize, zuzedozav::icontype::color),
            pictures::typeIcon(zuzedozav::type::gui_todo_checked, iconSize, zuzedozav::icontype::color));
        box->SetToolTip(wxGetTranslation("Task\nClick (or space bar) to toggle complete."));
        return contentlistwindow::shareControl(box);
    }
    auto* passive = new activeicon_t(list, -1, row.bitmap, iconPos, iconBox, 0);
    passive->SetToolTip(type.display());
    return contentlistwindow::shareControl(passive);
}

}  // namespace

void contentlistwindow::item_t::createControls(contentlistwindow_t* list, int iconSize,
                                               const zuzedozav::uuid_t& listUuid)
{
    // A row may hold the spares the list gave it; what it lacks is made.
    if (icon && (ribbon || !_hasRibbon(*this)))
        return;
    const zuzedozav::type_t type(summary.type);
    bitmap = pictures::typeIcon(type, iconSize, zuzedozav::icontype::color);
    if (!icon)
        icon = _makeIcon(list, *this, type, iconSize);
    if (!ribbon && _hasRibbon(*this)) {
        const zuzedozav::block_t block(uuid, zuzedozav::override::local);
        const wxSize size(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), contentlistwindow::cRibbonHeight);
        auto* strip = new controlribbon_t(list, list->adjustForScrolling(_ribbonPlace(*this)), size,
                                          list->showingAlerts() ? 1u : 0u, block, index, listUuid);
        ribbon = contentlistwindow::shareControl(strip);
    }
    textPos = _textPlace(*this, list->lineHeight());
}

namespace {

// Takes the spare that `fits` best: the one the row gave up itself (still
// where the row is and showing what it showed), else any that fits.
template <class Spares, class Mine, class Fits>
typename Spares::value_type _takeSpare(Spares& spares, Mine mine, Fits fits, bool& own)
{
    auto at = std::find_if(spares.begin(), spares.end(), mine);
    own = at != spares.end();
    if (!own)
        at = std::find_if(spares.begin(), spares.end(), fits);
    if (at == spares.end())
        return {};
    typename Spares::value_type taken = std::move(*at);
    spares.erase(at);
    return taken;
}

void _leave(wxWindow* control)
{
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(leave);
}

}  // namespace

void contentlistwindow_t::_reuseControls(item_t& row, const zuzedozav::uuid_t& listUuid)
{
    const zuzedozav::type_t type(row.summary.type);
    row.bitmap = pictures::typeIcon(type, _iconSize, zuzedozav::icontype::color);
    bool own = false;
    // A task box for a task, a passive picture for any other row.
    const auto mode = _isTask(row) ? activeicon_t::toggle : activeicon_t::passive;
    auto icon = _takeSpare(
        _spareIcons, [&](const auto& s) { return s.first == row.index && s.second->mode() == mode; },
        [&](const auto& s) { return s.second->mode() == mode; }, own);
    if (icon.second) {
        row.icon = std::move(icon.second);
        if (_isTask(row)) {
            row.icon->SetId(_boxId(row.index));
            row.icon->state(row.summary.complete);
        }
        if (!own) {
            if (row.icon->hover())
                _leave(row.icon.get());
            if (!_isTask(row)) {
                row.icon->setBitmap(row.bitmap);
                row.icon->SetToolTip(type.display());
            }
            row.icon->Move(adjustForScrolling(_iconPlace(row)));
        }
    }
    if (_hasRibbon(row)) {
        auto ribbon = _takeSpare(
            _spareRibbons, [&](const auto& r) { return r->getIndex() == row.index; }, [](const auto&) { return true; },
            own);
        if (ribbon) {
            row.ribbon = std::move(ribbon);
            if (own) {
                if (row.ribbon->hover() >= 0)
                    _leave(row.ribbon.get());
            } else {
                const zuzedozav::block_t block(row.uuid, zuzedozav::override::local);
                row.ribbon->retarget(block, row.index, listUuid, showingAlerts() ? 1u : 0u);
                row.ribbon->Move(adjustForScrolling(_ribbonPlace(row)));
            }
        }
    }
    row.textPos = _textPlace(row, _lineHeight);
}

void contentlistwindow_t::_carryControls(item_t& row, const zuzedozav::uuid_t& listUuid)
{
    const auto found = _carried.find(row.uuid.text);
    if (found == _carried.end())
        return;
    carried_t& carried = found->second;
    const bool rewritten = _allRewritten || _rewritten.count(row.uuid.text) > 0;
    const zuzedozav::type_t type(row.summary.type);
    row.bitmap = pictures::typeIcon(type, _iconSize, zuzedozav::icontype::color);
    // A task box for a task, a passive picture for any other row: one of
    // the other kind is left to go.
    const auto mode = _isTask(row) ? activeicon_t::toggle : activeicon_t::passive;
    if (carried.icon && carried.icon->mode() == mode) {
        row.icon = std::move(carried.icon);
        if (_isTask(row)) {
            row.icon->SetId(_boxId(row.index));
            row.icon->state(row.summary.complete);
        } else if (rewritten) {
            row.icon->setBitmap(row.bitmap);
            row.icon->SetToolTip(type.display());
        }
        _placeControl(row.icon.get(), _iconPlace(row), row.icon->hover());
    }
    if (carried.ribbon && _hasRibbon(row)) {
        row.ribbon = std::move(carried.ribbon);
        // An item whose rows were not written since shows what it showed.
        if (rewritten) {
            const zuzedozav::block_t block(row.uuid, zuzedozav::override::local);
            row.ribbon->retarget(block, row.index, listUuid, showingAlerts() ? 1u : 0u);
        } else {
            row.ribbon->renumber(row.index);
        }
        _placeControl(row.ribbon.get(), _ribbonPlace(row), row.ribbon->hover() >= 0);
    }
    if (row.icon || row.ribbon) {
        row.textPos = _textPlace(row, _lineHeight);
        _live.push_back(row.index);
    }
}

void contentlistwindow_t::_placeControl(wxWindow* control, const wxPoint& at, bool hovered)
{
    const wxPoint scrolled = adjustForScrolling(at);
    if (control->GetPosition() == scrolled)
        return;
    if (hovered)
        _leave(control);
    control->Move(scrolled);
}

void contentlistwindow_t::_shiftControls(item_t& row)
{
    if (row.icon) {
        if (_isTask(row))
            row.icon->SetId(_boxId(row.index));
        _placeControl(row.icon.get(), _iconPlace(row), row.icon->hover());
    }
    if (row.ribbon) {
        row.ribbon->renumber(row.index);
        _placeControl(row.ribbon.get(), _ribbonPlace(row), row.ribbon->hover() >= 0);
    }
    row.textPos = _textPlace(row, _lineHeight);
}

wxPoint contentlistwindow_t::adjustForScrolling(const wxPoint& pt) const { return CalcScrolledPosition(pt); }

int contentlistwindow_t::_viewTop() const
{
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    return GetViewStart().y * ppuY;
}

namespace {

// Text on the paint DC. Without a background to fill, straight through its
// graphics context: the DC's own drawing also measures the text for its
// bounding box, which this window never asks for, and laying text out is
// the most of what painting a row costs.
void _drawText(wxDC& dc, const wxString& text, const wxPoint& at)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT || text.empty() || text.find('\n') != wxString::npos) {
        dc.DrawText(text, at);
        return;
    }
    gc->SetFont(dc.GetFont(), dc.GetTextForeground());
    gc->DrawText(text, at.x, at.y);
}

}  // namespace

void contentlistwindow_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    wxFont itemFont = *wxNORMAL_FONT;
    wxFont labelFont = *wxNORMAL_FONT;
    labelFont.SetPointSize(static_cast<int>(wxNORMAL_FONT->GetPointSize() * 0.75));
    labelFont.SetWeight(wxFONTWEIGHT_BOLD);
    const int width = dc.GetSize().GetWidth();
    const zuzedozav::uuid_t listUuid = _ribbonNotebook();
    wxRect box = GetUpdateRegion().GetBox();
    box.y += _viewTop();
    const int typeIconWidth = _iconSize;
    // Rows stand top-down one after another: start at the first one that
    // reaches into the box and stop below it, whatever the list's length.
    const auto first = std::partition_point(_visible.begin(), _visible.end(),
                                            [&](const item_t& r) { return r.pos.y + r.height <= box.y; });
    for (auto i = static_cast<std::size_t>(first - _visible.begin());
         i < _visible.size() && _visible[i].pos.y < box.y + box.height; ++i) {
        item_t& row = _visible[i];
        if (!wxRect(row.pos.x, row.pos.y, 1, row.height).Intersects(wxRect(0, box.y, 1, box.height)))
            continue;
        if (!row.isLabel() && !row.icon) {
            _live.push_back(static_cast<int>(i));
            _reuseControls(row, listUuid);
            row.createControls(this, _iconSize, listUuid);
        }
        const bool focused = static_cast<int>(i) == _focus && _hasFocus;
        dc.SetTextForeground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        dc.SetTextBackground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW));
        if (row.isLabel() || row.uuid.isEllipses()) {
            dc.SetFont(labelFont);
            dc.SetBrush(*wxLIGHT_GREY_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            const wxRect rect(row.pos, wxSize(width, row.isLabel() ? _labelHeight : row.height));
            dc.DrawRectangle(rect);
            dc.SetClippingRegion(rect);
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            _drawText(dc, wx(row.summary.title), row.isLabel() ? row.pos : row.textPos);
        } else {
            dc.SetFont(itemFont);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(wxRect(row.pos, wxSize(width, row.height)));
            dc.SetClippingRegion(wxRect(row.textPos, wxSize(std::max(0, width - typeIconWidth), _lineHeight)));
            // The text's background shows only where it differs from the
            // row's white.
            dc.SetBackgroundMode(dc.GetTextBackground() == *wxWHITE ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
            const wxString title = wx(row.summary.title);
            _drawText(dc, title, row.textPos);
            if (_isTask(row) && row.summary.complete) {
                dc.SetPen(*wxRED_PEN);
                const int y = row.textPos.y + _lineHeight / 2;
                dc.DrawLine(row.textPos.x, y, row.textPos.x + dc.GetTextExtent(title).GetWidth(), y);
            }
        }
        dc.DestroyClippingRegion();
    }
    _scheduleArrange();
}

namespace {

// The band of rows that hold controls: the view and a screen above and below
// it. A row gets its controls as it comes within a screen of the view, while
// it is still out of sight, so that a page either way finds them in place:
// a control moved or made in sight costs the list a second repaint.
bool _nearView(const contentlistwindow::item_t& row, int viewTop, int page)
{
    return row.pos.y + row.height > viewTop - page && row.pos.y < viewTop + 2 * page;
}

bool _holds(const wxWindow* control, const wxWindow* w)
{
    for (; control && w; w = w->GetParent())
        if (w == control)
            return true;
    return false;
}

// Destroys the oldest spares beyond the few kept, all but one that holds the
// keyboard focus.
template <class Spares, class Held, class Destroy>
void _trimSpares(Spares& spares, Held held, Destroy destroy)
{
    for (auto at = spares.begin(); spares.size() > cSpares && at != spares.end();) {
        if (held(*at)) {
            ++at;
            continue;
        }
        destroy(*at);
        at = spares.erase(at);
    }
}

}  // namespace

zuzedozav::uuid_t contentlistwindow_t::_ribbonNotebook() const
{
    return showingAlerts() || showingAllNotebooks() || showingUnfiled() ? zuzedozav::uuid_t() : _notebook;
}

std::pair<std::size_t, std::size_t> contentlistwindow_t::_band() const
{
    const int top = _viewTop();
    const int page = GetClientSize().GetHeight();
    const auto first = std::partition_point(_visible.begin(), _visible.end(),
                                            [&](const item_t& r) { return r.pos.y + r.height <= top - page; });
    const auto last = std::partition_point(first, _visible.end(),
                                           [&](const item_t& r) { return r.pos.y < top + 2 * page; });
    return {static_cast<std::size_t>(first - _visible.begin()), static_cast<std::size_t>(last - _visible.begin())};
}

void contentlistwindow_t::_scheduleArrange()
{
    if (_arrangePending)
        return;
    const int top = _viewTop();
    const int page = GetClientSize().GetHeight();
    bool due = std::any_of(_live.begin(), _live.end(), [&](int i) {
        return i >= static_cast<int>(_visible.size()) || !_nearView(_visible[static_cast<std::size_t>(i)], top, page);
    });
    if (!due && !_spareRibbons.empty()) {
        const auto [first, last] = _band();
        for (std::size_t i = first; !due && i < last; ++i)
            due = !_visible[i].isLabel() && !_visible[i].icon;
    }
    if (!due)
        return;
    // Not from the paint handler itself: controls move and go. Queued where
    // the rows' dropped controls queue their destruction, so that it never
    // runs before them: a rebuild's scroll waits for those too, since GTK
    // cannot place a hidden child.
    _arrangePending = true;
    const wxWeakRef<contentlistwindow_t> self(this);
    wxTheApp->CallAfter([self] {
        if (self)
            self->_arrangeControls();
    });
}

void contentlistwindow_t::_arrangeControls()
{
    _arrangePending = false;
    // A control's handler is running, perhaps in a modal loop: its row keeps
    // what it has until a later paint asks again.
    if (_busy > 0)
        return;
    const int top = _viewTop();
    const int page = GetClientSize().GetHeight();
    const wxWindow* focus = wxWindow::FindFocus();
    const wxWindow* capture = wxWindow::GetCapture();
    std::sort(_live.begin(), _live.end());
    _live.erase(std::unique(_live.begin(), _live.end()), _live.end());
    std::vector<int> kept;
    for (const int i : _live) {
        if (i < 0 || i >= static_cast<int>(_visible.size()))
            continue;
        item_t& row = _visible[static_cast<std::size_t>(i)];
        if (!row.icon && !row.ribbon)
            continue;
        // The focused row's ribbon carries out the Items menu's commands,
        // and a control holding the keyboard focus or the mouse must not
        // vanish under it.
        const bool held = _holds(row.icon.get(), focus) || _holds(row.ribbon.get(), focus) ||
                          _holds(row.icon.get(), capture) || _holds(row.ribbon.get(), capture);
        if (i == _focus || held || _nearView(row, top, page)) {
            kept.push_back(i);
            continue;
        }
        _spare(row);
    }
    // The rows of the band without controls get them, those in view first,
    // then those below it and those above, from the spares where they fit;
    // out of sight only while spares last, so a list that is not scrolled
    // makes no more than it shows.
    const zuzedozav::uuid_t listUuid = _ribbonNotebook();
    const auto [first, last] = _band();
    const auto inView = std::partition_point(_visible.begin() + static_cast<long>(first),
                                             _visible.begin() + static_cast<long>(last),
                                             [&](const item_t& r) { return r.pos.y + r.height <= top; });
    const auto from = static_cast<std::size_t>(inView - _visible.begin());
    auto give = [&](std::size_t i) {
        item_t& row = _visible[i];
        if (row.isLabel() || row.icon)
            return;
        if ((row.pos.y >= top + page || row.pos.y + row.height <= top) && _spareRibbons.empty())
            return;
        kept.push_back(static_cast<int>(i));
        _reuseControls(row, listUuid);
        row.createControls(this, _iconSize, listUuid);
    };
    for (std::size_t i = from; i < last; ++i)
        give(i);
    for (std::size_t i = from; i-- > first;)
        give(i);
    _live.swap(kept);
    // A few spares are kept for the rows that come next (a task box where a
    // task leaves and a note comes has no use); the rest go now, out of
    // sight, neither focused nor in a handler of their own.
    _trimSpares(_spareIcons, [&](const auto& s) { return _holds(s.second.get(), focus); },
                [](auto& s) { s.second->Destroy(); });
    _trimSpares(_spareRibbons, [&](const auto& r) { return _holds(r.get(), focus); }, [](auto& r) { r->Destroy(); });
}

void contentlistwindow_t::_spare(item_t& row)
{
    // Spares stay where their rows are, out of sight and shown: scrolling
    // moves every child and GTK cannot place a hidden one. Controls someone
    // else still holds go with their last holder.
    if (row.icon && row.icon.use_count() == 1)
        _spareIcons.emplace_back(row.index, std::move(row.icon));
    if (row.ribbon && row.ribbon.use_count() == 1)
        _spareRibbons.push_back(std::move(row.ribbon));
    row.icon.reset();
    row.ribbon.reset();
}

void contentlistwindow_t::_dropSpares()
{
    _live.clear();
    _spareIcons.clear();
    _spareRibbons.clear();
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
        if (auto* frame = dynamic_cast<hostframe_t*>(w)) {
            if (wxMenu* menu = frame->itemMenu()) {
                // The menu's loop runs inside the handler of the control the
                // click came up from, the row's icon or ribbon: rebuilds wait
                // until it is closed, and the row's controls outlive it.
                const listhandler_t running(this);
                const boost::shared_ptr<activeicon_t> icon = _visible[static_cast<std::size_t>(row)].icon;
                const boost::shared_ptr<controlribbon_t> ribbon = _visible[static_cast<std::size_t>(row)].ribbon;
                PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
            }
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
