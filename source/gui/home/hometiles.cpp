// The home persona: which tiles show, their painting in the two looks, the
// selection outline, and the selection's keys, clicks, context menu and drag
// reordering.
#include <algorithm>
#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "config.h"
#include "globals.h"
#include "gui/filter.h"
#include "gui/focusitem.h"
#include "gui/home/homewindow.h"
#include "gui/hostframe.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/wxstring.h"
#include "pictures/typeicons.h"
#include "velmora/log.h"
#include "zuzedozav/service/zuzedozav.h"

namespace gui {

namespace {

// Falls back to 0 while there are no settings. drawNotebook compares the look with 1 alone, the
// square one, so 0 and any other value paint the rounded tile with its ring binding.
int currentLook() { return cfg ? static_cast<int>(cfg->look()) : 0; }

// The selected tile's mark at `phase` (0..13): a steady ring in the
// selection colour, plain on any background, inside the pulsing outline,
// which fades into a light background for half of its cycle.
void drawOutline(wxDC& dc, const wxRect& tile, std::uint64_t phase)
{
    // With an opaque brush the rectangles would be filled and cover the tile painted before them.
    // The toolkit reads a negative radius as a share of the shorter side, so the corners keep
    // their proportion at any tile size.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 3));
    dc.DrawRoundedRectangle(tile.x - 3, tile.y - 3, tile.width + 6, tile.height + 6, -0.1);
    // The grey climbs in steps of 32 and comes part of the way back: phase 0 gives 0, phase 7
    // gives 224, phases 8 and 9 would give 288 and 256 and are cut to 255, and phase 13 ends at
    // 128 before the cycle starts again at black. The cut is needed as a colour channel holds no
    // more than 255.
    const int g = std::min<int>(255, static_cast<int>(phase <= 7 ? 32 * phase : 32 * (17 - phase)));
    dc.SetPen(wxPen(wxColour(g, g, g), 3));
    dc.DrawRoundedRectangle(tile.x - 6, tile.y - 6, tile.width + 12, tile.height + 12, -0.1);
}

}  // namespace

// --- which tiles, and where ---

bool homewindow_t::setConfigInfo(bool refresh)
{
    // The result tells whether the settings are there. Until they are, the sizes are placeholders
    // and geometryReady stays false, so callers simply try again: onFirstIdle, _settingsArrived
    // and each paint of the home persona do.
    homedata_t& h = homeState;
    if (!cfg) {
        h.tileSize = h.cellSize = wxSize(10, 10);
        h.tileBarHeight = 1;
        return false;
    }
    // Measured once, from the extent of the All My Stuff name in the normal font. Later calls find
    // geometryReady set and only return true, which makes this cheap enough to call from a paint.
    if (!h.geometryReady) {
        SetFont(*wxNORMAL_FONT);
        int w = 0, ht = 0;
        GetTextExtent(wx(zuzedozav::notebook_t::allMyStuff().name), &w, &ht);
        const home::tilegeometry_t g = home::tileGeometry(w, ht, currentLook());
        h.tileSize = g.tileSize;
        h.cellSize = g.cellSize;
        h.tileBarHeight = g.tileBarHeight;
        // A scroll step is a tenth of a cell, so a cell 150 pixels high scrolls by 15. The floor
        // of 1 matters because a step of 0 turns scrolling off in that direction. selectNotebook
        // reads the step back to compute its scroll target.
        SetScrollRate(std::max(h.cellSize.x / 10, 1), std::max(h.cellSize.y / 10, 1));
        if (persona == 1) {
            // One tile, at the least, stays whole.
            SetMinSize(h.cellSize);
            if (frame)
                frame->fitMinSize();
        }
        // OnPaintHome passes false: a repaint asked for from within a paint would only queue
        // another one.
        if (refresh)
            Refresh();
        h.geometryReady = true;
    }
    return true;
}

// The box is made at the first character and can stay with no text in it, so an existing box alone
// does not mean a filter.
bool homewindow_t::_filterActive() const { return quickSearch && !quickSearch->empty(); }

void homewindow_t::showAllNotebooks()
{
    // The box posts its change for later; the tiles follow at once, and
    // without a box there is no filter at all.
    if (quickSearch)
        quickSearch->clear();
    // Runs after the box is cleared, since the filter is read from the box itself.
    updateVisibleNotebooks();
}

bool homewindow_t::updateVisibleNotebooks()
{
    // Rebuilds the shown tiles from allNotebooks, and returns false only when a filter is active
    // and matches nothing. The All My Stuff and New Notebook tiles are entries of allNotebooks
    // too, so the filter tests their names like any other.
    homedata_t& h = homeState;
    h.visibleNotebooks.clear();
    bool result = true;
    if (!_filterActive()) {
        h.visibleNotebooks = h.allNotebooks;
    } else {
        const std::string filter = quickSearch->content().string();
        for (const zuzedozav::notebook_t& n : h.allNotebooks)
            if (containsAsciiNoCase(n.name.string(), filter))
                h.visibleNotebooks.push_back(n);
        // Taken before the ellipsis tile is added, which would otherwise count as a match. With 10
        // tiles and 3 matches the list becomes 4 long and the result is true; with no match it
        // holds the ellipsis alone and the result is false.
        result = !h.visibleNotebooks.empty();
        if (h.visibleNotebooks.size() < h.allNotebooks.size())
            h.visibleNotebooks.push_back(zuzedozav::notebook_t::ellipses());
    }
    // The layout takes the number of tiles from the new list, so it must follow the filtering.
    // From here tileInfo and visibleNotebooks run in parallel, and an index into one is an index
    // into the other.
    layoutTiles();
    validateSelection();
    Refresh();
    return result;
}

void homewindow_t::validateSelection()
{
    // The selection is a copy of a notebook and not an index, so it survives a rebuilt list as
    // long as its uuid is still shown.
    if (homeState.selected && !isVisible(homeState.selected->uuid)) {
        homeState.selected = boost::none;
        Refresh();
    }
}

bool homewindow_t::isVisible(const zuzedozav::uuid_t& uuid) const
{
    return std::any_of(homeState.visibleNotebooks.begin(), homeState.visibleNotebooks.end(),
                       [&](const zuzedozav::notebook_t& n) { return n.uuid == uuid; });
}

void homewindow_t::layoutTiles()
{
    // Places the tiles for the present client size and tile count. It runs at each paint as well
    // as after each change of the list, so a resized window gets new columns with its next paint.
    homedata_t& h = homeState;
    home::tilegeometry_t g;
    g.tileSize = h.tileSize;
    g.cellSize = h.cellSize;
    g.tileBarHeight = h.tileBarHeight;
    const home::tilelayout_t layout =
        home::layoutTiles(GetClientSize(), g, static_cast<int>(h.visibleNotebooks.size()));
    h.columns = layout.columns;
    h.rows = layout.rows;
    h.pageRows = layout.pageRows;
    h.tileInfo.clear();
    for (const home::tileplace_t& t : layout.tiles)
        h.tileInfo.push_back({t.column, t.row, t.rect});
    // Set only when it changes: each setting has the toolkit lay the
    // window out again, and from a paint that is one more paint.
    if (h.virtualSize != layout.virtualSize)
        SetVirtualSize(layout.virtualSize);
}

// --- painting ---

void homewindow_t::OnPaintHome(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Without settings there is no tile geometry, so the background is painted alone. _painted is
    // still called, as work waiting in afterFirstPaint depends on the first paint and not on the
    // tiles.
    if (!setConfigInfo(false)) {
        homeState.background.draw(dc);
        _painted();
        return;
    }
    // The line height must come from the font the tiles are written in, and before the first
    // drawNotebook, which spaces its text by it.
    dc.SetFont(GetFont());
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("X", &w, &h);
    homeState.lineHeight = h;
    layoutTiles();
    homeState.background.draw(dc);
    // Every tile is laid out; only those in the visible part are drawn.
    const wxRect view(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
    for (std::size_t i = 0; i < homeState.tileInfo.size() && i < homeState.visibleNotebooks.size(); ++i) {
        const wxRect& r = homeState.tileInfo[i].rect;
        if (view.Intersects(wxRect(r).Inflate(4)))
            drawNotebook(dc, r.x, r.y, homeState.visibleNotebooks[i]);
    }
    // The selection shows with the paint that follows the key, not at the
    // outline's next pulse.
    if (homeState.selected) {
        // The outline is drawn after all tiles, since it reaches beyond its tile and a neighbour
        // painted later could cover it. The phase is left as it is here; drawNotebookOutline alone
        // moves it on.
        const int i = findNotebookIndex(homeState.selected->uuid, false);
        if (i >= 0 && i < static_cast<int>(homeState.tileInfo.size()))
            drawOutline(dc, homeState.tileInfo[i].rect, homeState.outlinePhase);
    }
    _painted();
}

void homewindow_t::drawNotebook(wxDC& dc, int x, int y, const zuzedozav::notebook_t& notebook)
{
    // Paints one tile with its top left corner at x, y in unscrolled coordinates, which
    // DoPrepareDC has mapped to the window. The body comes first, then one of four contents: the
    // plus, the ellipsis, the All My Stuff picture, or a name, the last with a count bar in the
    // square look.
    const homedata_t& h = homeState;
    const int W = h.tileSize.x, H = h.tileSize.y, B = h.tileBarHeight, L = std::max(1, h.lineHeight);
    const bool dragged = h.moveState.moving && h.moveState.moving->uuid == notebook.uuid;
    const wxColour fill = dragged ? wxColour(127, 127, 127) : notebook.accentBg();
    const bool square = currentLook() == 1;
    const bool pseudo = notebook.isAllMyStuff() || notebook.isNewNotebook() || notebook.isEllipses();
    dc.SetPen(*wxGREY_PEN);
    wxColour text = *wxBLACK;
    if (square) {
        dc.SetBrush(wxBrush(dragged ? wxColour(192, 192, 192) : *wxWHITE));
        dc.DrawRectangle(x - 1, y - 1, W + 2, H + 2);
    } else {
        if (pseudo) {
            dc.SetBrush(*wxWHITE_BRUSH);
        } else {
            dc.SetBrush(wxBrush(fill));
            // Black or white text is chosen by the brightness of the fill: MakeGrey leaves the
            // same grey in all three channels, so looking at r is enough. A grey of 128 or more
            // takes black. The square look writes on white or light grey and keeps black.
            unsigned char r = fill.Red(), g = fill.Green(), b = fill.Blue();
            wxColour::MakeGrey(&r, &g, &b);
            text = r >= 128 ? *wxBLACK : *wxWHITE;
        }
        dc.DrawRoundedRectangle(x - 2, y - 2, W + 4, H + 4, -0.1);
        // The ring binding straddles the left edge. Its width grows with the tile but is at least
        // 6: a tile 115 wide gets 10, one 60 wide would get 5 and is raised to 6.
        const int ringWidth = std::max(2 * W / 23, 6);
        // One ring for every 5 pixels of height, from 1 to 55. A tile 204 high gets 40 rings at a
        // pitch of 5; one 404 high would get 80, is held to 55, and spreads them at a pitch of 7.
        // The lower bound also keeps the division for the pitch from dividing by 0.
        const int count = std::max(1, std::min(55, (H - 4) / 5));
        const int pitch = (H - 4) / count;
        const int xl = x - 2 - ringWidth / 2, xr = xl + ringWidth;
        const wxPen dark(wxColour(64, 64, 64), 1), light(wxColour(192, 192, 192), 1);
        for (int k = 0; k < count; ++k) {
            // Each ring is a dark stroke running left and down and a light one running back to the
            // right, ending 2 pixels short of the next ring. At a pitch of 7 they span 0 to 2 and
            // 2 to 5.
            const int yk = y + 2 + k * pitch;
            dc.SetPen(dark);
            dc.DrawLine(xr, yk, xl, yk + (pitch - 2) / 2);
            dc.SetPen(light);
            dc.DrawLine(xl, yk + (pitch - 2) / 2, xr, yk + pitch - 2);
        }
    }
    dc.SetTextForeground(*wxBLACK);

    if (notebook.isNewNotebook()) {
        // The plus scales with the shorter side: on a tile of 120 by 150 its bars are 40 long and
        // 10 thick, crossing at the middle. The thickness never falls to 0, which would make the
        // bars vanish.
        const int S = std::min(W, H), len = S / 3, thick = std::max(1, S / 12);
        const int cx = x + W / 2, cy = y + H / 2;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxGREY_BRUSH);
        dc.DrawRectangle(cx - len / 2, cy - thick / 2, len, thick);
        dc.DrawRectangle(cx - thick / 2, cy - len / 2, thick, len);
        return;
    }
    if (notebook.isEllipses()) {
        // The picture is asked for at a size 4 pixels below the shorter side, and no smaller than
        // 1, then centred by the size it really has.
        const int size = std::max(1, std::min(W, H) - 4);
        const wxBitmap picture = pictures::typeIcon(static_cast<unsigned>(zuzedozav::type::gui_ellipses),
                                                    size, zuzedozav::icontype::color);
        if (picture.IsOk())
            dc.DrawBitmap(picture, x + (W - picture.GetWidth()) / 2, y + (H - picture.GetHeight()) / 2, true);
        return;
    }
    if (notebook.isAllMyStuff()) {
        int T, size, top;
        // The name takes a strip at the bottom and the picture gets what is left. With a tile of
        // 100 by 120, a bar of 20 and a line of 16, the square look reserves 24 for the name and
        // gives the picture 76 below the bar. The rounded look has no bar on top, and gives the
        // picture 100 from the top edge.
        if (square) {
            dc.SetPen(wxPen(fill));
            dc.SetBrush(wxBrush(fill));
            dc.DrawRectangle(x, y, W, B);
            T = L + L / 2;
            size = std::min(H - B - T, W);
            top = y + B;
        } else {
            T = L;
            size = std::min(H - B, W);
            top = y;
        }
        dc.SetTextForeground(*wxBLACK);
        draw(dc, L, {wx(notebook.name)}, wxRect(x, y + H - T, W, T), true);
        const wxBitmap picture = pictures::typeIcon(static_cast<unsigned>(zuzedozav::type::everything),
                                                    std::max(1, size), zuzedozav::icontype::color);
        if (picture.IsOk())
            dc.DrawBitmap(picture, x + (W - picture.GetWidth()) / 2, top, true);
        return;
    }

    // Only the square look has a bar, so only there does the room for the name begin below it.
    const int barOffset = square ? B : 0;
    const wxRect area(x + 1, y + barOffset, W - 2, H - barOffset - 2);
    {
        // The clip ends with this block, before the bar is painted, as the bar lies outside the
        // area.
        wxDCClipper clip(dc, area);
        const wxString name = wx(notebook.name);
        wxArrayInt extents;
        // The extents are running totals, the width of the text up to and including each
        // character, so wrapText can find its breaks without measuring again.
        dc.GetPartialTextExtents(name, extents);
        const std::vector<int> widths(extents.begin(), extents.end());
        const std::vector<wxString> lines = home::wrapText(name, widths, area.width);
        dc.SetTextForeground(text);
        // A name too tall for the tile is written from the top, so that its beginning can be read
        // and the end is cut off. Centring it would cut the beginning as well.
        if (static_cast<int>(lines.size()) * L > area.height)
            draw(dc, L, lines, area, true);
        else
            drawCentered(dc, L, lines, area);
    }
    if (square) {
        dc.SetPen(wxPen(fill));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(x, y, W, B);
        dc.SetTextForeground(*wxWHITE);
        dc.SetBackgroundMode(wxTRANSPARENT);
        const wxString label =
            wxString::Format("%lu", heldCount(notebook.uuid)) + wxGetTranslation(" items", "");
        drawCentered(dc, L, {label}, wxRect(x, y, W, B));
    }
}

void homewindow_t::onNotebookOutlineTimer()
{
    // Called by the tick that setHomePersona connects. With no selection, or one that has no tile,
    // nothing is drawn and the phase stands still.
    const homedata_t& h = homeState;
    if (!h.selected)
        return;
    const int i = findNotebookIndex(h.selected->uuid, false);
    if (i < 0 || i >= static_cast<int>(h.tileInfo.size()))
        return;
    drawNotebookOutline(h.tileInfo[i].rect);
}

void homewindow_t::drawNotebookOutline(const wxRect& rect)
{
    // A client DC has no scroll offset applied, unlike the prepared one in OnPaintHome, so the
    // rectangle is converted by hand. The phase moves on after the drawing and returns to 0 after
    // 13, which makes a cycle of 14 ticks.
    wxClientDC dc(this);
    std::uint64_t& phase = homeState.outlinePhase;
    drawOutline(dc, wxRect(CalcScrolledPosition(rect.GetTopLeft()), rect.GetSize()), phase);
    phase = phase >= 13 ? 0 : phase + 1;
}

// --- finding and selecting tiles ---

int homewindow_t::findNotebookIndex(int column, int row, bool wrap) const
{
    // Hands the search a layout holding just the column and row counts and the right number of
    // tiles. The places in it are left at their defaults.
    home::tilelayout_t layout;
    layout.columns = homeState.columns;
    layout.rows = homeState.rows;
    layout.tiles.resize(homeState.tileInfo.size());
    return home::findTileIndex(layout, column, row, wrap);
}

int homewindow_t::findNotebookIndex(wxPoint point, bool unscrolled) const
{
    // Tile rectangles are in unscrolled coordinates. Pass true for a point already converted, as
    // onContextHome does, or the scroll offset would be added twice. A point in the gap between
    // tiles gives -1.
    if (!unscrolled)
        point = CalcUnscrolledPosition(point);
    for (std::size_t i = 0; i < homeState.tileInfo.size() && i < homeState.visibleNotebooks.size(); ++i)
        if (homeState.tileInfo[i].rect.Contains(point))
            return static_cast<int>(i);
    return -1;
}

int homewindow_t::findNotebookIndex(const zuzedozav::uuid_t& uuid, bool amongReal) const
{
    // With amongReal the result is a position among the real notebooks, the number moveNotebook
    // takes: with one leading pseudo tile, tile 3 is position 2. All My Stuff then gives -1, the
    // same as a uuid that is not found, so callers test for a negative result.
    const auto& v = homeState.visibleNotebooks;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].uuid == uuid)
            return static_cast<int>(i) - (amongReal ? homeState.leadingPseudoTiles : 0);
    return -1;
}

void homewindow_t::selectNotebook(unsigned long index)
{
    // The other two overloads end here. An index past the last tile clears the selection, and
    // callers pass -1 cast to unsigned long for that. Selecting the tile already selected returns
    // early, so its outline does not restart and nothing is repainted.
    homedata_t& h = homeState;
    if (index < h.visibleNotebooks.size()) {
        const zuzedozav::notebook_t& tile = h.visibleNotebooks[index];
        if (h.selected && h.selected->uuid == tile.uuid)
            return;
        h.selected = tile;
        h.outlinePhase = 0;  // a new selection starts dark, so it is seen
        if (index < h.tileInfo.size()) {
            const wxRect& r = h.tileInfo[index].rect;
            int ux = 0, uy = 0, sx = 0, sy = 0;
            GetScrollPixelsPerUnit(&ux, &uy);
            GetViewStart(&sx, &sy);
            // Scrolls only as far as needed to show the whole tile, rounding up to full steps on
            // the way down. With steps of 15 and a client height of 400, a tile ending at 450
            // needs 50 pixels, which becomes (50 + 14) / 15 = 4 steps, or 60. Upwards the division
            // rounds down, so the tile's top is never cut.
            if (uy > 0) {
                const int top = sy * uy, ch = GetClientSize().y;
                if (r.GetTop() < top)
                    Scroll(-1, r.GetTop() / uy);
                else if (r.GetBottom() + 1 > top + ch)
                    Scroll(-1, (r.GetBottom() + 1 - ch + uy - 1) / uy);
            }
        }
    } else {
        h.selected = boost::none;
    }
    selectNotebookNotify();
    Refresh();
}

void homewindow_t::selectNotebook(int dx, int dy)
{
    // With no selection the step itself is not added: a forward key starts at column 0, row 0, and
    // a backward one at -1 on its axis, which is left to the wrapping search. With a selection the
    // step is added to that tile's place.
    int column = dx < 0 ? -1 : 0, row = dy < 0 ? -1 : 0;
    if (homeState.selected) {
        const int i = findNotebookIndex(homeState.selected->uuid, false);
        if (i >= 0 && i < static_cast<int>(homeState.tileInfo.size())) {
            column = homeState.tileInfo[i].column + dx;
            row = homeState.tileInfo[i].row + dy;
        }
    }
    const int found = findNotebookIndex(column, row, true);
    selectNotebook(found < 0 ? static_cast<unsigned long>(-1) : static_cast<unsigned long>(found));
}

void homewindow_t::selectNotebook(const boost::optional<zuzedozav::notebook_t>& notebook)
{
    // Looks the notebook up by uuid in the present tiles, so an empty value, or a notebook no
    // longer shown, clears the selection.
    const int i = notebook ? findNotebookIndex(notebook->uuid, false) : -1;
    selectNotebook(i < 0 ? static_cast<unsigned long>(-1) : static_cast<unsigned long>(i));
}

void homewindow_t::selectNotebookNotify()
{
    // Tells the rest of the GUI what kind of thing the selection is. It runs at each change of
    // selection and again when the window regains the focus, because losing it sets the item to
    // nothing.
    if (!homeState.selected)
        focusitem::set(focusitem::home);
    else if (homeState.selected->uuid.isSpecial())
        focusitem::set(focusitem::specialTile);
    else
        focusitem::set(focusitem::notebookTile);
}

void homewindow_t::chooseNotebook(const zuzedozav::notebook_t& notebook)
{
    // Shared by the Enter key and the click. Callers pass a copy: the ellipsis branch rebuilds
    // visibleNotebooks and drops the selection, so a reference into either would be left dangling.
    if (notebook.isNewNotebook())
        postMessage(this, menuid::notebookNew);
    else if (notebook.isEllipses())
        showAllNotebooks();
    else
        setNotebookPersona(notebook.uuid, zuzedozav::type::everything);
}

// --- keys and characters ---

void homewindow_t::onKeyDownHome(wxKeyEvent& event)
{
    mainlog.debug << "homewindow_t::onKeyDownHome" << std::endl;
    // The quick search box has the first claim on a key. Keys with a modifier are then passed on,
    // Shift among them, so that a shifted letter still arrives as a character in onCharHome.
    if (quickSearch && quickSearch->takeKey(event))
        return;
    if (event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    homedata_t& h = homeState;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: selectNotebook(-1, 0); break;
    case WXK_RIGHT: selectNotebook(1, 0); break;
    case WXK_UP: selectNotebook(0, -1); break;
    case WXK_DOWN: selectNotebook(0, 1); break;
    case WXK_PAGEUP: selectNotebook(0, -h.pageRows); break;
    case WXK_PAGEDOWN: selectNotebook(0, h.pageRows); break;
    case WXK_HOME: selectNotebook(0ul); break;
    case WXK_END:
        selectNotebook(h.visibleNotebooks.empty() ? static_cast<unsigned long>(-1) : h.visibleNotebooks.size() - 1);
        break;
    case WXK_ESCAPE:
        // Escape works in two stages: the first press drops the selection, and the next one, with
        // nothing selected, clears the filter.
        if (h.selected)
            selectNotebook(boost::optional<zuzedozav::notebook_t>());
        else if (quickSearch)
            quickSearch->clear();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (h.selected) {
            const zuzedozav::notebook_t chosen = *h.selected;
            chooseNotebook(chosen);
        } else {
            wxBell();
        }
        break;
    case WXK_DELETE:
    case WXK_BACK: postMessage(this, menuid::notebookDelete); break;
    case WXK_INSERT: postMessage(this, menuid::notebookNew); break;
    // Skipping is what lets the toolkit turn the key press into a character event; without it
    // typing would never reach onCharHome.
    default: event.Skip(); break;
    }
}

void homewindow_t::onCharHome(wxKeyEvent& event)
{
    // The box is made on demand, as a child of this window, and lives until setNoPersona destroys
    // it.
    if (!quickSearch)
        quickSearch = new quicksearch_t(this, -1);
    if (!quickSearch->takeChar(event))
        event.Skip();
}

void homewindow_t::onQuickSearchHome(wxCommandEvent&)
{
    const bool matched = updateVisibleNotebooks();
    // The change was posted, so the box may be gone by the time it arrives. The tiles are then
    // unfiltered and there is nothing to mark as failed.
    if (!quickSearch)
        return;
    quickSearch->setSearchFailed(!matched);
    if (!matched)
        wxBell();
}

// --- the mouse ---

void homewindow_t::onLeftDownHome(wxMouseEvent& event)
{
    if (quickSearch)
        quickSearch->deactivate();
    // The keys go on from the tile pressed, whatever had them before; a
    // press that opens nothing leaves that tile selected, and a drag from
    // it gives back the selection it found.
    SetFocus();
    // Must be saved before the press selects its own tile. endItemMove and cancelItemMove put this
    // one back.
    homeState.moveState.selectionBefore = homeState.selected;
    const int pressed = findNotebookIndex(event.GetPosition(), false);
    if (pressed >= 0)
        selectNotebook(static_cast<unsigned long>(pressed));
    startMouseWatch(event.GetPosition());
    homeState.pressTimer.restart();
    event.Skip();
}

void homewindow_t::onLeftUpHome(wxMouseEvent& event)
{
    homedata_t& h = homeState;
    // The end of a drag is dealt with first, so that dropping a tile does not also open the one
    // under the pointer.
    if (h.moveState.moving) {
        endItemMove();
        event.Skip();
        return;
    }
    // The watch ends before a tile is chosen, so the mouse is no longer captured when the persona
    // changes. The tile opened is the one under the release.
    const bool pressed = h.pressTimer.running();
    cancelMouseWatch();
    const int i = findNotebookIndex(event.GetPosition(), false);
    if (pressed && i >= 0 && h.pressTimer.elapsed().inSeconds() <= 1) {
        // A choice may leave the persona, and the next release needs a press.
        h.pressTimer = velmora::stopwatch_t(velmora::datetime::seconds(2));
        const zuzedozav::notebook_t chosen = h.visibleNotebooks[i];
        chooseNotebook(chosen);
        return;
    }
    event.Skip();
}

void homewindow_t::onMouseMoveHome(wxMouseEvent& event)
{
    event.Skip();
    // The capture is held only during a watch or a drag, so plain movement over the tiles ends
    // here.
    if (!HasCapture())
        return;
    movenotebook_t& m = homeState.moveState;
    const wxPoint p = event.GetPosition();
    if (m.watchStart) {
        // A press becomes a drag past 4 pixels on either axis: a move of 4 is still a click, one
        // of 5 starts the drag.
        if (std::abs(p.x - m.watchStart->x) > 4 || std::abs(p.y - m.watchStart->y) > 4)
            startItemMove();
    } else if (m.moving) {
        // During a drag the selection serves as the drop target and its outline marks it. Over a
        // special tile or a gap it stays on the last real tile.
        const int i = findNotebookIndex(p, false);
        if (i >= 0 && !homeState.visibleNotebooks[i].uuid.isSpecial())
            selectNotebook(static_cast<unsigned long>(i));
    }
}

void homewindow_t::startMouseWatch(const wxPoint& point)
{
    const int i = findNotebookIndex(point, false);
    // Special tiles have no place in the notebook order. Under a filter the shown positions differ
    // from the real ones, so endItemMove would send a wrong position; hence no drag starts then.
    if (i < 0 || homeState.visibleNotebooks[i].uuid.isSpecial() || _filterActive())
        return;
    homeState.moveState.watchStart = point;
    if (!HasCapture())
        CaptureMouse();
}

void homewindow_t::cancelMouseWatch()
{
    movenotebook_t& m = homeState.moveState;
    // Does nothing without a watch, so onLeftUpHome can call it after any press. startItemMove
    // clears watchStart, so it does not touch a running drag either.
    if (!m.watchStart)
        return;
    m.watchStart.reset();
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxNullCursor);
}

void homewindow_t::startItemMove()
{
    movenotebook_t& m = homeState.moveState;
    // The dragged tile is the one where the press began, as the pointer may have crossed onto a
    // neighbour before the threshold was passed.
    const int i = m.watchStart ? findNotebookIndex(*m.watchStart, false) : -1;
    if (i < 0) {
        cancelMouseWatch();
        return;
    }
    // From here drawNotebook paints this tile grey, which marks the one being moved.
    m.moving = homeState.visibleNotebooks[i];
    selectNotebook(static_cast<unsigned long>(i));
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxCursor(wxCURSOR_CROSS));
    CaptureMouse();
    Refresh();
    m.watchStart.reset();
}

void homewindow_t::endItemMove()
{
    movenotebook_t& m = homeState.moveState;
    // The state is copied out and cleared before anything else happens, so the calls below find no
    // drag in progress. The selection at this moment is the drop target.
    const boost::optional<zuzedozav::notebook_t> moving = m.moving;
    const boost::optional<zuzedozav::notebook_t> before = m.selectionBefore;
    const boost::optional<zuzedozav::notebook_t> target = homeState.selected;
    m.moving.reset();
    m.selectionBefore.reset();
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxNullCursor);
    if (moving && target && !target->uuid.isSpecial() && svc) {
        // Dropped on the tile at index 4, with one leading pseudo tile, the notebook is sent to
        // position 3. Only the service is told; the tiles here keep their order until they are
        // loaded again.
        const int position = findNotebookIndex(target->uuid, true);
        if (position >= 0)
            svc->moveNotebook(moving->uuid, static_cast<unsigned long>(position));
    }
    selectNotebook(before);
    Refresh();
}

void homewindow_t::cancelItemMove()
{
    // Ends the drag without telling the service, and gives back the selection from before the
    // press.
    movenotebook_t& m = homeState.moveState;
    const boost::optional<zuzedozav::notebook_t> before = m.selectionBefore;
    m.moving.reset();
    m.selectionBefore.reset();
    selectNotebook(before);
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxNullCursor);
    Refresh();
}

void homewindow_t::onMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit requires a window that captures the mouse to handle losing it. At most one of
    // the two states is active, as startItemMove clears the watch once the drag has begun.
    if (homeState.moveState.watchStart)
        cancelMouseWatch();
    else if (homeState.moveState.moving)
        cancelItemMove();
}

// --- the context menu and the focus ---

void homewindow_t::onContextHome(wxContextMenuEvent& event)
{
    wxMenu* menu = frame ? frame->notebookMenu() : nullptr;
    if (!menu)
        return;
    const popup_t show = _popup ? _popup : [](wxWindow* w, wxMenu* m, const wxPoint& at) { w->PopupMenu(m, at); };
    const wxPoint screen = event.GetPosition();
    // A menu opened from the keyboard carries no position. It then applies to the present
    // selection and opens at the window's corner.
    if (screen == wxDefaultPosition) {
        show(this, menu, wxPoint(0, 0));
        return;
    }
    const boost::optional<zuzedozav::notebook_t> before = homeState.selected;
    const wxPoint client = ScreenToClient(screen);
    const int i = findNotebookIndex(CalcUnscrolledPosition(client), true);
    // The menu's commands act on the selection, so the tile under the pointer is selected for the
    // time being, or none for a click beside the tiles. UpdateUI comes after that, so that the
    // menu's items reflect this tile.
    selectNotebook(i < 0 ? static_cast<unsigned long>(-1) : static_cast<unsigned long>(i));
    frame->notebookMenu()->UpdateUI();
    // The open menu takes the focus, and this flag keeps onSetKillFocusHome from changing the
    // focus item meanwhile.
    inContextMenu = true;
    show(this, menu, client);
    inContextMenu = false;
    // The toolkit may queue the chosen command: the selection comes back
    // after whatever is queued now, so the command still sees its tile.
    CallAfter([this, before] {
        // The chosen command may have left the home persona by now, and the old selection is then
        // not restored.
        if (persona == 1)
            selectNotebook(before);
    });
}

void homewindow_t::onSetKillFocusHome(wxFocusEvent& event)
{
    // One handler serves both events and tells them apart by type. The event is skipped in either
    // case, as the toolkit does its own work on focus changes.
    const bool loss = event.GetEventType() == wxEVT_KILL_FOCUS;
    mainlog.debug << "homewindow_t::onSetKillFocusHome (" << (inContextMenu ? 1 : 0) << ", " << (loss ? 1 : 0) << ")"
                  << std::endl;
    event.Skip();
    if (inContextMenu)
        return;
    if (loss)
        focusitem::set(focusitem::nothing);
    else
        selectNotebookNotify();
}

}  // namespace gui
