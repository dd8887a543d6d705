#include "gui/quicksearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <wx/accel.h>
#include <wx/caret.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "gui/menuid.h"
#include "gui/message.h"
#include "gui/wxstring.h"

namespace gui {

namespace {

const wxColour& _pink()
{
    static const wxColour colour(250, 218, 221, 255);
    return colour;
}

const wxColour& _green()
{
    static const wxColour colour(152, 251, 152, 255);
    return colour;
}

}  // namespace

wxBEGIN_EVENT_TABLE(quicksearch_t, wxPanel)
    EVT_SET_FOCUS(quicksearch_t::onSetFocus)
    EVT_KILL_FOCUS(quicksearch_t::onKillFocus)
    EVT_PAINT(quicksearch_t::onPaint)
    EVT_CHAR(quicksearch_t::onChar)
    EVT_KEY_DOWN(quicksearch_t::onKeyDown)
    EVT_CHAR_HOOK(quicksearch_t::onCharHook)
    EVT_LEFT_DOWN(quicksearch_t::onLeftDown)
wxEND_EVENT_TABLE()

quicksearch_t::quicksearch_t(wxWindow* parent, wxWindow* target, int id)
    : _target(target)
{
    wxASSERT_MSG(parent != 0, "parent != 0");
    // Hidden before it exists, so it never flashes up in the parent.
    Hide();
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxWANTS_CHARS, "quicksearch");
    // The window owns the caret and deletes it with itself.
    SetCaret(new wxCaret(this, 1, 1));
}

quicksearch_t::quicksearch_t(wxWindow* parent, int id) : quicksearch_t(parent, parent, id) {}

quicksearch_t::~quicksearch_t() = default;

void quicksearch_t::activate(wchar_t first, bool failed)
{
    _text = first ? velmora::u32string(first) : velmora::u32string();
    _cursor = _text.length();

    const wxSize extent = GetTextExtent(wxString(20, 'X'));
    const wxSize client = _target->GetClientSize();
    SetClientSize(std::min(extent.x, client.x), extent.y);
    GetCaret()->SetSize(2, extent.y);

    const wxSize box = GetSize();
    wxPoint at(std::max(client.x - box.x, 0), client.y - box.y);
    if (GetParent() != _target)
        at = GetParent()->ScreenToClient(_target->ClientToScreen(at));
    Move(at);

    setSearchFailed(failed);
    postMessage(nullptr, menuid::quickSearchShown);
    Show();
    // A sibling of the list stands over it only when raised above it.
    Raise();
    if (_takesFocus)
        SetFocus();
    if (!_text.empty())
        changed();
}

void quicksearch_t::deactivate()
{
    if (auto* panel = dynamic_cast<wxPanel*>(_target))
        panel->SetFocusIgnoringChildren();
    else
        _target->SetFocus();
    // Giving the focus away may already have closed the box through
    // onKillFocus; the shown test keeps message 6 to one.
    if (IsShown()) {
        postMessage(nullptr, menuid::quickSearchHidden);
        Hide();
    }
}

bool quicksearch_t::isActive() const { return IsShown(); }

void quicksearch_t::clear()
{
    if (_text.empty())
        return;
    _text.clear();
    _cursor = 0;
    setSearchFailed(false);
    changed();
}

velmora::u8string quicksearch_t::content() const { return velmora::u8string(_text); }

void quicksearch_t::content(const velmora::u32string& text, bool failed)
{
    if (text != _text) {
        _text = text;
        _cursor = _text.length();
        changed();
    }
    setSearchFailed(failed);
}

bool quicksearch_t::empty() const { return _text.empty(); }

void quicksearch_t::setSearchFailed(bool failed)
{
    SetBackgroundColour(failed ? _pink() : _green());
    Refresh(true);
}

void quicksearch_t::updateNow()
{
    Refresh(true);
    Update();
}

void quicksearch_t::changed() { postMessage(_target, menuid::quickSearchChanged); }

int quicksearch_t::measure(const wxString& s) const { return GetTextExtent(s).x; }

wxString quicksearch_t::_prefix(std::size_t count) const
{
    const std::wstring& all = _text.wstring();
    return wxString(all.data(), std::min(count, all.size()));
}

void quicksearch_t::onSetFocus(wxFocusEvent&)
{
    // A hidden box passes the focus straight on.
    if (!IsShown()) {
        deactivate();
        return;
    }
    GetCaret()->Show();
}

void quicksearch_t::onKillFocus(wxFocusEvent&)
{
    GetCaret()->Hide();
    deactivate();
}

void quicksearch_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxCaret* caret = GetCaret();
    caret->Hide();
    // The whole box in the search's colour, the text over it.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(_prefix(_text.length()), 0, 0);
    caret->Move(measure(_prefix(_cursor)), 0);
    caret->Show();
}

bool quicksearch_t::takeKey(wxKeyEvent& event)
{
    if (!IsShown() || event.HasAnyModifiers())
        return false;
    const std::size_t length = _text.length();
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        if (_cursor == 0)
            wxBell();
        else {
            --_cursor;
            updateNow();
        }
        return true;
    case WXK_RIGHT:
        if (_cursor >= length)
            wxBell();
        else {
            ++_cursor;
            updateNow();
        }
        return true;
    case WXK_BACK:
        if (_cursor == 0)
            wxBell();
        else {
            --_cursor;
            _text.erase(_text.begin() + long(_cursor));
            updateNow();
            changed();
        }
        return true;
    case WXK_DELETE:
        if (_cursor >= length)
            wxBell();
        else {
            _text.erase(_text.begin() + long(_cursor));
            updateNow();
            changed();
        }
        return true;
    case WXK_HOME:
        _cursor = 0;
        updateNow();
        return true;
    case WXK_END:
        _cursor = length;
        updateNow();
        return true;
    case WXK_ESCAPE:
        // Backing out of a search shows everything again.
        clear();
        deactivate();
        return true;
    case WXK_TAB:
        deactivate();
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // The search is done; the target opens its focused row.
        deactivate();
        return false;
    default:
        return false;
    }
}

bool quicksearch_t::takeChar(wxKeyEvent& event)
{
    // Ctrl, Alt and Meta make a shortcut or a mnemonic, never typing.
    if (event.GetKeyCode() >= WXK_START || (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META)))
        return false;
    const wxChar c = event.GetUnicodeKey();
    // DEL (127) is a control character like those below 32, not text.
    if (c < 32 || c == 127)
        return false;
    if (!IsShown()) {
        if (c == ' ')
            return false;
        if (_menuShortcut(c))
            return true;
        activate(wchar_t(c), false);
        return true;
    }
    _insert(wchar_t(c));
    return true;
}

void quicksearch_t::_insert(wchar_t c)
{
    try {
        _text.insert(_text.begin() + long(_cursor), c);
    } catch (const std::exception&) {
        // No code point (a lone surrogate): nothing to search for.
        return;
    }
    ++_cursor;
    updateNow();
    changed();
}

bool quicksearch_t::_menuShortcut(wxChar c) const
{
    // The menus of the frame the target stands in; a dialog has none. A
    // shortcut that is a sign takes no modifier but the Shift that types it.
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(_target));
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return false;
    const auto find = [c](wxMenu* menu, const auto& self) -> wxMenuItem* {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSubMenu()) {
                if (wxMenuItem* found = self(item->GetSubMenu(), self))
                    return found;
                continue;
            }
            const std::unique_ptr<wxAcceleratorEntry> key{item->GetAccel()};
            if (key && (key->GetFlags() & ~wxACCEL_SHIFT) == wxACCEL_NORMAL &&
                wxToupper(key->GetKeyCode()) == wxToupper(int(c)))
                return item;
        }
        return nullptr;
    };
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        wxMenu* menu = bar->GetMenu(m);
        if (wxMenuItem* item = find(menu, find)) {
            // The toolkit takes no plain sign as a menu's accelerator: the
            // entry runs as its key would, when its state allows.
            menu->UpdateUI(frame);
            if (item->IsEnabled())
                frame->ProcessCommand(item);
            return true;
        }
    }
    return false;
}

void quicksearch_t::onCharHook(wxKeyEvent& event)
{
    // A dialog would take Escape as Cancel from this hook before the box
    // sees the key: the box's own Escape comes first.
    if (event.GetKeyCode() == WXK_ESCAPE && IsShown() && takeKey(event))
        return;
    event.Skip();
}

void quicksearch_t::onKeyDown(wxKeyEvent& event)
{
    if (takeKey(event))
        return;
    // Typing comes back as a character event; the other keys are the
    // target's (Return opens its row, Up and Down move in it), then the
    // menus'.
    const wxChar c = event.GetUnicodeKey();
    const bool typing = IsShown() && c >= 32 && c != 127 &&
                        !(event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META));
    if (typing || !_target->GetEventHandler()->ProcessEvent(event))
        event.Skip();
}

void quicksearch_t::onChar(wxKeyEvent& event)
{
    if (!IsShown()) {
        _target->GetEventHandler()->ProcessEvent(event);
        return;
    }
    if (!takeChar(event))
        event.Skip();
}

void quicksearch_t::onLeftDown(wxMouseEvent& event)
{
    // The boundary nearest to the click, by bisection over the measured
    // widths of the text's prefixes.
    const int x = event.GetX();
    std::size_t lo = 0, hi = _text.length() + 1, best = 0;
    int bestDistance = INT_MAX;
    while (lo != hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int w = measure(_prefix(mid));
        const int d = std::abs(x - w);
        if (d < bestDistance) {
            bestDistance = d;
            best = mid;
        }
        if (w > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    _cursor = best;
    updateNow();
}

}  // namespace gui
