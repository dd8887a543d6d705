/*
 * Shows one notebook's counts as a scrolling list of painted lines and passes the line chosen to
 * the content list. Data goes through two stages: _rebuild reads the database into three sections
 * (counts, types, tags), then recordVisibleLines filters them by the quick search into
 * visibleLines, which drawing, hit testing and focus moves use. Change signals do not rebuild
 * directly: they post one message, guarded by the shared _pending flag, and onUpdateStats answers
 * it. Focus and selection are held as line identifiers, not indexes, so they survive a rebuild
 * that moves the lines.
 */
#include "gui/home/summarywindow.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/focusitem.h"
#include "gui/home/homelayout.h"
#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/quicksearch.h"
#include "gui/scrollbarsize.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "velmora/log.h"
#include "zuzedozav/notebook.h"

namespace gui {

namespace {

// The pane metrics, set by every pane's construction.
int textlineheight = 12;
// Width of "XX" in the pane's font: the gap between the icon, name and count columns.
int fieldwidth = 12;
int titlelineheight = 10;
int rborder = 16;
constexpr int iconheight = 32;

// Codes outside the counted types: the first two have lines of their own among the counts, cTag
// serves for the icon of tag lines, and cMore marks the line that empties the filter.
constexpr zuzedozav::type::type_t cFlagged = static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_flagged);
constexpr zuzedozav::type::type_t cAlerts = static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_alerts);
constexpr zuzedozav::type::type_t cTag = static_cast<zuzedozav::type::type_t>(0xFFFF001Cu);
constexpr zuzedozav::type::type_t cMore = static_cast<zuzedozav::type::type_t>(zuzedozav::type::gui_ellipses);

// Three quarters of the normal point size, cut to a whole number: 9 points give 6.75, so 6.
wxFont titleFont()
{
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(static_cast<int>(font.GetPointSize() * 0.75));
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

wxBitmap typeIcon(zuzedozav::type::type_t code)
{
    return pictures::typeIcon(static_cast<unsigned>(code), iconheight, zuzedozav::icontype::color);
}

// Queues message 2 only while none waits: a burst of changes costs one
// rebuild.
struct panechangedfn_t {
    postMessageFn post;
    // The pane's own flag, shared: a rebuild lowers it, and the next change can then post again.
    std::shared_ptr<std::atomic<bool>> pending;
    void operator()() const
    {
        // exchange returns the earlier value, so of several callers at once just the one that
        // found false goes on to post.
        if (pending->exchange(true))
            return;
        post();
    }
};

}  // namespace

// --- lines ---

summarywindow_t::lineid_t::lineid_t(zuzedozav::type::type_t type)
    : _text("type:" + utf(zuzedozav::type::display(static_cast<unsigned>(type))).string())
{
}

// The "tag:" and "type:" prefixes keep a tag that is named like a type from being taken for that
// type's line.
summarywindow_t::lineid_t::lineid_t(const velmora::u8string& tag) : _text("tag:" + tag.string()) {}

summarywindow_t::line_t::line_t(const wxString& title) : kind(2), text(title) {}

// Counts of 5 and 2 give "5 (2 New)" before translation; with a second count of 0 the text is
// plain "5".
summarywindow_t::line_t::line_t(zuzedozav::type::type_t code, std::pair<unsigned long long, unsigned long long> counts)
    : kind(1), type(code), id(code), icon(typeIcon(code)), text(zuzedozav::type::display(static_cast<unsigned>(code)))
{
    countText = wxString::Format("%llu", counts.first);
    if (counts.second != 0) {
        wxString suffix = wxGetTranslation(" (%1% New)", "");
        suffix.Replace("%1%", wxString::Format("%llu", counts.second));
        countText += suffix;
    }
}

// A negative count leaves the count column blank; the ellipses line passes -1 for this.
summarywindow_t::line_t::line_t(zuzedozav::type::type_t code, std::int32_t count)
    : kind(1), type(code), id(code), icon(typeIcon(code)), text(zuzedozav::type::display(static_cast<unsigned>(code)))
{
    if (count >= 0)
        countText = wxString::Format("%d", count);
}

// The label is what is drawn and measured; the tag name is kept beside it for the identifier and
// for the content list's filter.
summarywindow_t::line_t::line_t(const wxString& label, const velmora::u8string& tag, std::int32_t count)
    : kind(0), tagName(tag), id(tag), icon(typeIcon(cTag)), text(label), countText(wxString::Format("%d", count))
{
}

// An empty name asks whether this is a tag line at all, whichever tag it holds.
bool summarywindow_t::line_t::isTag(const velmora::u8string& name) const
{
    if (name.empty())
        return kind == 0;
    return kind == 0 && tagName == name;
}

// An icon line is as high as the taller of icon and text: a 32 pixel icon beside 16 pixel text
// gives 32. recordVisibleLines adds these heights up into the line tops, so drawing and hit
// testing must use the same ones.
int summarywindow_t::line_t::height() const
{
    if (isTitle())
        return titlelineheight;
    if (icon.IsOk())
        return std::max(textlineheight, icon.GetHeight());
    return textlineheight;
}

// --- the pane ---

wxBEGIN_EVENT_TABLE(summarywindow_t, wxScrolled<wxWindow>)
    EVT_MENU(menuid::dataChanged, summarywindow_t::onUpdateStats)
    EVT_MENU(menuid::quickSearchChanged, summarywindow_t::onQuickSearch)
    EVT_SET_FOCUS(summarywindow_t::onSetFocus)
    EVT_KILL_FOCUS(summarywindow_t::onKillFocus)
    EVT_KEY_DOWN(summarywindow_t::onKeyDown)
    EVT_CHAR(summarywindow_t::onChar)
    EVT_LEFT_DOWN(summarywindow_t::onLeftClick)
wxEND_EVENT_TABLE()

summarywindow_t::summarywindow_t(wxWindow* parent)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel")
{
    // Made as a child of the parent, so it is this pane's sibling and does not scroll with the
    // lines.
    quickSearch = new quicksearch_t(parent, this, -1);
    int w = 0, h = 0;
    GetTextExtent("XX", &w, &h);
    textlineheight = h;
    fieldwidth = w;
    const wxFont title = titleFont();
    GetTextExtent("XX", &w, &h, nullptr, nullptr, &title);
    titlelineheight = h;
    rborder = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 1;
    // No horizontal scrolling; vertically a step is half a text line, and at least 1, since a rate
    // of 0 would turn scrolling off.
    SetScrollRate(0, std::max(1, textlineheight / 2));
    SetBackgroundColour(*wxWHITE);
    Show();
}

summarywindow_t::~summarywindow_t()
{
    focusBox.stop();
    dataConnection.disconnect();
    alertsConnection.disconnect();
}

// Detaches the pane from its notebook. The old lines stay until the posted message is handled;
// dropping _kept makes sure that onUpdateStats then rebuilds instead of letting them stand.
void summarywindow_t::clearNotebook()
{
    focusBox.stop();
    dataConnection.disconnect();
    alertsConnection.disconnect();
    notebook = zuzedozav::uuid_t();
    _kept.reset();
    if (!_pending->exchange(true))
        postMessage(this, menuid::dataChanged, tracker::remote_t(_alive));
}

// Stops updates while the pane is not in use. Lowering the flag makes onUpdateStats ignore a
// message still in the queue, and with the signals cut no new one is posted until setNotebook
// connects them again.
void summarywindow_t::suspend()
{
    focusBox.stop();
    dataConnection.disconnect();
    alertsConnection.disconnect();
    _pending->store(false);
    _kept.reset();
}

// Starts from clearNotebook, which cuts the old connections and leaves a rebuild pending. The
// notebook is stored before control returns to the event loop, so the pending rebuild already
// reads the new one.
void summarywindow_t::setNotebook(const zuzedozav::uuid_t& shown, zuzedozav::type::type_t type)
{
    clearNotebook();
    // A filter belongs to the view it was typed in: the next one starts
    // with every line.
    if (quickSearch->isActive())
        quickSearch->deactivate();
    quickSearch->clear();
    notebook = shown;
    focusId.clear();
    selectedId = lineid_t(zuzedozav::type::everything);
    Scroll(0, 0);
    if (type == zuzedozav::type::everything) {
        // Already pending since clearNotebook: the rebuild shows this notebook.
    } else {
        // setView looks through the visible lines, so they must exist first. This rebuild also
        // lowers the flag, and the message queued by clearNotebook then does nothing. The
        // selection is quiet because the content list gets notebook and type together below.
        _rebuild();
        setView(type, true);
    }
    // clearNotebook has disconnected both signals, so a change reaches one slot per signal. Both
    // slots share the flag: a data change and an alert change close together cost one message.
    const panechangedfn_t slot{postMessageFn(this, menuid::dataChanged, _alive), _pending};
    dataConnection = dataChanged.connect(slot);
    alertsConnection = alertsChanged.connect(slot);
    if (contentWindow)
        contentWindow->setNotebook(shown, type);
}

void summarywindow_t::onUpdateStats(wxCommandEvent&)
{
    // Answered already (a rebuild since it was posted, or the pane hidden).
    if (!_pending->exchange(false))
        return;
    // Nothing at all written since the last rebuild: the lines stand.
    if (_kept && _kept->notebook == notebook && db && db->unchangedSince(_kept->mark)) {
        // Counts the requests answered, including those that needed no new lines.
        ++_rebuilds;
        return;
    }
    _rebuild();
}

// Reads the counts afresh and refills the three sections. Without a database or a valid notebook
// they stay empty, and the lines of the previous notebook disappear.
void summarywindow_t::_rebuild()
{
    // Cleared first: a change during the rebuild asks for another one.
    _pending->store(false);
    ++_rebuilds;
    countLines.clear();
    typeLines.clear();
    tagLines.clear();
    if (db && notebook.isValid()) {
        const zuzedozav::notebook_t shown = zuzedozav::getNotebook(notebook);
        highlightBg = shown.accentBg();
        highlightFg = shown.accentFg();
        // Kept from one rebuild to the next for the same notebook, and handed to getNotebookCounts
        // each time; clearNotebook and suspend drop it.
        if (!_kept)
            _kept = std::make_shared<localdb::keptcounts_t>();
        const localdb::database_t::notebookcounts_t counts = db->getNotebookCounts(notebook, *_kept);
        const auto alerts = db->activeAlertCounts(notebook);
        countLines.emplace_back(zuzedozav::type::everything, static_cast<std::int32_t>(counts.everything));
        countLines.emplace_back(cFlagged, static_cast<std::int32_t>(counts.flagged));
        countLines.emplace_back(cAlerts, std::pair<unsigned long long, unsigned long long>(alerts.first, alerts.second));

        // The display name comes first in the pair, so the plain sort orders by name and, for
        // equal names, by code.
        std::vector<std::pair<std::wstring, std::pair<unsigned long, unsigned long>>> types;
        for (const auto& [code, count] : counts.types)
            types.push_back({zuzedozav::type::display(static_cast<unsigned>(code)).ToStdWstring(), {code, count}});
        std::sort(types.begin(), types.end());
        for (const auto& t : types)
            typeLines.emplace_back(static_cast<zuzedozav::type::type_t>(t.second.first),
                                   static_cast<std::int32_t>(t.second.second));

        // A copy, since counts is const. Tags sort by the bytes of their names, not by language
        // rules: "Zoo" comes before "apple".
        std::vector<std::pair<velmora::u8string, unsigned long>> tags = counts.tags;
        std::sort(tags.begin(), tags.end(),
                  [](const auto& a, const auto& b) { return a.first.string() < b.first.string(); });
        for (const auto& [name, count] : tags)
            tagLines.emplace_back(wx(name), name, static_cast<std::int32_t>(count));
    }
    recordVisibleLines();
}

// Turns the sections and the current filter into visibleLines, then lays them out, resizes the
// pane and restores the focus. It reads no database, so onQuickSearch can call it for every change
// of the filter. Returns what paneEntries reports as matched.
bool summarywindow_t::recordVisibleLines()
{
    const std::vector<line_t>* sections[] = {&countLines, &typeLines, &tagLines};
    const wxString titles[] = {wxString(), wxGetTranslation("Types", ""), wxGetTranslation("Tags", "")};
    std::vector<std::vector<std::string>> texts(3);
    for (int s = 0; s < 3; ++s)
        for (const line_t& line : *sections[s])
            texts[s].push_back(line.text.utf8_string());
    const std::string filter = quickSearch ? quickSearch->content().string() : std::string();
    bool matched = true;
    const std::vector<home::paneentry_t> entries = home::paneEntries(texts, {false, true, true}, filter, &matched);

    visibleLines.clear();
    // A negative index stands for a line that is in no section: -1 a blank line, -2 a title, -3
    // the ellipses line. Section 3, one past the real ones, titles the quick search.
    for (const home::paneentry_t& e : entries) {
        if (e.index == -1)
            visibleLines.emplace_back();
        else if (e.index == -2)
            visibleLines.emplace_back(e.section == 3 ? wxGetTranslation("QuickSearch", "") : titles[e.section]);
        else if (e.index == -3)
            visibleLines.emplace_back(cMore, std::int32_t(-1));
        else
            visibleLines.push_back((*sections[e.section])[e.index]);
    }

    // The columns are as wide as their widest entry. With icons of 32, gaps of 12, names of 80 and
    // counts of 30 the lines take 32 + 12 + 80 + 12 + 30 = 166 pixels, and rborder is added for
    // the scroll bar.
    iconColumn = nameColumn = countColumn = 0;
    int y = 0;
    for (line_t& line : visibleLines) {
        if (!line.text.empty())
            line.textWidth = _widthOf(line.text);
        if (!line.countText.empty())
            line.countWidth = _widthOf(line.countText);
        // Tops run on from line to line: heights 32, 32 and 10 give tops 0, 32 and 64 and a
        // virtual height of 74.
        line.top = y;
        y += line.height();
        if (line.icon.IsOk())
            iconColumn = std::max(iconColumn, line.icon.GetWidth());
        nameColumn = std::max(nameColumn, line.textWidth);
        countColumn = std::max(countColumn, line.countWidth);
    }
    const int width = iconColumn + fieldwidth + nameColumn + fieldwidth + countColumn;
    SetVirtualSize(width, y);
    SetMinSize(wxSize(width + rborder, std::max(3 * textlineheight, gui::leastScrollBarHeight(this))));
    SetSize(wxSize(width + rborder, GetSize().y));
    // The pane's width may have changed, so the parent's sizer lays out its whole client area
    // again and the neighbouring windows move along.
    if (wxWindow* parent = GetParent(); parent && parent->GetSizer()) {
        const wxSize client = parent->GetClientSize();
        parent->GetSizer()->SetDimension(0, 0, client.x, client.y);
    }
    // The focused line may have moved or been filtered out. If it is still there, setFocusItem
    // draws its box again at the new place; otherwise the focus moves on to another line.
    const int focus = index(focusId);
    if (focus >= 0)
        setFocusItem(focus);
    else
        moveFocusItem(+1);
    Refresh();
    return matched;
}

void summarywindow_t::onQuickSearch(wxCommandEvent&)
{
    if (recordVisibleLines()) {
        quickSearch->setSearchFailed(false);
    } else {
        quickSearch->setSearchFailed(true);
        wxBell();
    }
}

// First visible line with this identifier, or -1 when there is none, for instance because the
// filter hides it.
int summarywindow_t::index(const lineid_t& id) const
{
    for (std::size_t i = 0; i < visibleLines.size(); ++i)
        if (visibleLines[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Takes y in unscrolled coordinates, as the tops are; x is ignored, so a click anywhere across a
// row counts.
int summarywindow_t::itemAt(int, int y, int direction) const
{
    std::vector<int> tops, heights;
    std::vector<bool> titles;
    for (const line_t& line : visibleLines) {
        tops.push_back(line.top);
        heights.push_back(line.height());
        titles.push_back(line.isTitle());
    }
    return home::paneItemAt(tops, heights, titles, y, direction);
}

// In unscrolled coordinates and across the whole client width. The index is not checked: callers
// pass one that is in range.
wxRect summarywindow_t::_lineRect(int i) const
{
    const line_t& line = visibleLines[i];
    return wxRect(0, line.top, GetClientSize().x, line.height());
}

// Moves the focus box to line i and scrolls it into view. An index out of range removes the focus.
void summarywindow_t::setFocusItem(int i)
{
    const int current = index(focusId);
    if (i == current) {
        // Same line, but its rectangle may have changed since the box was started.
        if (i >= 0)
            focusBox.start(this, _lineRect(i), true);
        return;
    }
    if (i < 0 || i >= static_cast<int>(visibleLines.size())) {
        focusBox.stop();
        focusId.clear();
        return;
    }
    focusId = visibleLines[i].id;
    int sx = 0, sy = 0, ux = 0, uy = 0;
    GetViewStart(&sx, &sy);
    GetScrollPixelsPerUnit(&ux, &uy);
    // A zero unit means there is no vertical scrolling, and it would be a divisor below.
    if (uy > 0) {
        const int ch = GetClientSize().y;
        const int viewTop = sy * uy;
        const line_t& line = visibleLines[i];
        const int bottom = line.top + line.height();
        // Upwards the position rounds down, downwards it rounds up, so that the line's edge is
        // inside the view. With units of 8, a top of 100 scrolls to 12 (pixel 96); a bottom of 166
        // in a client height of 100 scrolls to (66 + 7) / 8 = 9, a view from 72 to 172.
        if (line.top < viewTop)
            Scroll(sx, line.top / uy);
        else if (bottom > viewTop + ch)
            Scroll(sx, (bottom - ch + uy - 1) / uy);
    }
    focusBox.start(this, _lineRect(i), true);
}

void summarywindow_t::moveFocusItem(int n)
{
    std::vector<bool> titles;
    for (const line_t& line : visibleLines)
        titles.push_back(line.isTitle());
    setFocusItem(home::paneMoveFocus(titles, index(focusId), n));
}

void summarywindow_t::moveFocusItemByPixels(int d)
{
    std::vector<int> tops, heights;
    std::vector<bool> titles;
    for (const line_t& line : visibleLines) {
        tops.push_back(line.top);
        heights.push_back(line.height());
        titles.push_back(line.isTitle());
    }
    setFocusItem(home::paneMoveFocusByPixels(tops, heights, titles, index(focusId), d));
}

// Makes line i the highlighted one and, unless quiet, switches the content list to it. Titles and
// indexes out of range are ignored.
void summarywindow_t::selectItem(int i, bool quiet)
{
    if (i < 0 || i >= static_cast<int>(visibleLines.size()) || visibleLines[i].isTitle())
        return;
    // A copy: it stays valid even if visibleLines is filled again during the calls below.
    const line_t line = visibleLines[i];
    selectedId = line.id;
    if (!quiet && contentWindow) {
        // Tested before the general type case, because the ellipses line is built as a type line
        // too but stands for no view.
        if (line.isType(cMore))
            quickSearch->clear();
        else if (line.isType())
            contentWindow->setView(line.type);
        else
            contentWindow->setView(line.tagName);
    }
    Refresh();
}

// Searches just the visible lines: a type without items, or one hidden by the filter, gives false
// and leaves focus and selection alone.
bool summarywindow_t::setView(zuzedozav::type::type_t type, bool quiet)
{
    for (std::size_t i = 0; i < visibleLines.size(); ++i)
        if (visibleLines[i].isType(type)) {
            setFocusItem(static_cast<int>(i));
            selectItem(static_cast<int>(i), quiet);
            return true;
        }
    return false;
}

// Measured widths are held by text, so a rebuild or a new filter measures just the texts not seen
// before. They hold for one font and are dropped when it changes. Changing counts keep adding new
// texts, hence the limit on the size.
int summarywindow_t::_widthOf(const wxString& text)
{
    if (_widths.size() > 4096 || GetFont() != _widthsFont) {
        _widths.clear();
        _widthsFont = GetFont();
    }
    auto known = _widths.find(text);
    if (known != _widths.end())
        return known->second;
    int w = 0, h = 0;
    GetTextExtent(text, &w, &h);
    _widths.emplace(text, w);
    return w;
}

void summarywindow_t::OnDraw(wxDC& dc)
{
    const wxFont normal = *wxNORMAL_FONT;
    wxFont bold = normal;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    const wxFont title = titleFont();
    dc.SetBackgroundMode(wxTRANSPARENT);
    // The focus box is halted while the lines under it are painted, and resumes at the end.
    focusBox.pause();
    const int width = GetClientSize().x;
    // A notebook of many tags has hundreds of lines: only those in the part
    // being repainted are drawn.
    wxRect repaint = GetUpdateRegion().GetBox();
    // An empty update region means no known part, so the whole client area is drawn.
    if (repaint.IsEmpty())
        repaint = wxRect(GetClientSize());
    // The update region is in window coordinates, the line tops in unscrolled ones.
    repaint.SetPosition(CalcUnscrolledPosition(repaint.GetPosition()));
    for (const line_t& line : visibleLines) {
        // GetBottom is the last row inside the rectangle, hence the different comparisons. For a
        // repaint from 64, 32 high, the bottom is 95: a line from 32 to 64 and one starting at 96
        // are both skipped.
        if (line.top + line.height() <= repaint.GetTop() || line.top > repaint.GetBottom())
            continue;
        const bool selected = line.id == selectedId;
        const wxColour back = selected ? highlightBg : *wxWHITE;
        const wxColour fore = selected ? highlightFg : *wxBLACK;
        dc.SetTextBackground(back);
        dc.SetTextForeground(fore);
        dc.SetBrush(wxBrush(back));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, line.top, width, line.height());
        if (line.isTitle()) {
            dc.SetFont(title);
            dc.DrawText(line.text, 0, line.top);
            continue;
        }
        dc.SetFont(selected ? bold : normal);
        const int h = line.height();
        int x = 0;
        if (line.icon.IsOk())
            dc.DrawBitmap(line.icon, 0, line.top, false);
        // Added even without an icon, so that all names start in the same column.
        x += iconColumn + fieldwidth;
        // Centres the text beside the icon: a height of 32 and text of 16 move it down by 8.
        const int y = line.icon.IsOk() ? line.top + std::abs(h - textlineheight) / 2 : line.top;
        dc.DrawText(line.text, x, y);
        x += nameColumn + fieldwidth;
        dc.DrawText(line.countText, x, y);
    }
    focusBox.unpause();
}

// --- input and keyboard focus ---

void summarywindow_t::onLeftClick(wxMouseEvent& event)
{
    quickSearch->deactivate();
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    const int i = itemAt(p.x, p.y, 0);
    if (i >= 0) {
        setFocusItem(i);
        selectItem(i, false);
    }
    // Lets the toolkit's own handling of the click follow, which gives the pane the keyboard
    // focus.
    event.Skip();
}

void summarywindow_t::onKeyDown(wxKeyEvent& event)
{
    mainlog.debug << "summarywindow_t::onKeyDown" << std::endl;
    // The quick search gets first refusal, so a key it takes does not also move the focus here.
    if (quickSearch->takeKey(event))
        return;
    if (event.GetModifiers() == wxMOD_NONE) {
        switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (!focusId.empty())
                selectItem(index(focusId), false);
            return;
        case WXK_ESCAPE:
            // The first Escape empties a filter; with none left, it returns to the home screen.
            if (quickSearch->empty())
                goHome(this);
            else
                quickSearch->clear();
            return;
        case WXK_HOME:
            // Half the largest int: far beyond any line count, yet adding it to an index cannot
            // overflow.
            moveFocusItem(-1073741823);
            return;
        case WXK_END:
            moveFocusItem(1073741823);
            return;
        case WXK_UP:
            moveFocusItem(-1);
            return;
        case WXK_DOWN:
            moveFocusItem(+1);
            return;
        case WXK_PAGEUP:
            moveFocusItemByPixels(-GetClientSize().y);
            return;
        case WXK_PAGEDOWN:
            moveFocusItemByPixels(GetClientSize().y);
            return;
        default:
            break;
        }
    }
    // Skipping is also what lets the character event follow, from which onChar feeds the quick
    // search.
    if (!HandleAsNavigationKey(event))
        event.Skip();
}

void summarywindow_t::onChar(wxKeyEvent& event)
{
    if (!quickSearch->takeChar(event))
        event.Skip();
}

void summarywindow_t::onSetFocus(wxFocusEvent& event)
{
    // Without a focused line the keyboard starts from the selected one.
    if (focusId.empty())
        setFocusItem(index(selectedId));
    focusitem::set(focusitem::noItem);
    focusBox.unpause();
    event.Skip();
}

void summarywindow_t::onKillFocus(wxFocusEvent& event)
{
    focusitem::set(focusitem::nothing);
    // focusId is kept, so the box comes back on the same line when the focus returns.
    focusBox.pause();
    event.Skip();
}

}  // namespace gui
