#include "gui/quicksearch.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "gui/message.h"
#include "gui/wxstring.h"

namespace gui {

namespace {

constexpr int cQuickSearchShown = 5;
constexpr int cQuickSearchHidden = 6;
constexpr int cQuickSearchChanged = 7;

}  // namespace

quicksearch_t::quicksearch_t(wxWindow* parent, wxWindow* target, int id)
    : _target(target)
{
    Hide();
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE, "quicksearch");
    _text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxWANTS_CHARS);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(_text, 1, wxEXPAND);
    SetSizer(sizer);
    // The box edits its text itself, so typed keys and keys sent by the
    // program take the same road and every change is reported exactly once.
    _text->Bind(wxEVT_CHAR, &quicksearch_t::_onChar, this);
    setSearchFailed(false);
}

velmora::u8string quicksearch_t::content() const { return utf(_text->GetValue()); }

void quicksearch_t::clear()
{
    if (_text->GetValue().empty())
        return;
    _text->ChangeValue(wxString());
    setSearchFailed(false);
    _changed();
}

void quicksearch_t::activate(wchar_t first, bool failed)
{
    _text->ChangeValue(first ? wxString(first) : wxString());
    _text->SetInsertionPointEnd();
    int width = _target->GetTextExtent(wxString(20, 'X')).x;
    const wxSize client = _target->GetClientSize();
    if (width > client.x)
        width = client.x;
    const int height = GetBestSize().y;
    const wxPoint corner = GetParent()->ScreenToClient(_target->ClientToScreen(wxPoint(client.x, client.y)));
    SetSize(corner.x - width, corner.y - height, width, height);
    setSearchFailed(failed);
    postMessage(nullptr, cQuickSearchShown);
    Show();
    Raise();
    _text->SetFocus();
    if (!_text->GetValue().empty())
        _changed();
}

void quicksearch_t::deactivate()
{
    if (auto* panel = dynamic_cast<wxPanel*>(_target))
        panel->SetFocusIgnoringChildren();
    else
        _target->SetFocus();
    if (IsShown()) {
        postMessage(nullptr, cQuickSearchHidden);
        Hide();
    }
}

bool quicksearch_t::isActive() const { return IsShown(); }

void quicksearch_t::setSearchFailed(bool failed)
{
    const wxColour colour = failed ? wxColour(250, 218, 221) : wxColour(152, 251, 152);
    SetBackgroundColour(colour);
    _text->SetBackgroundColour(colour);
    Refresh();
}

void quicksearch_t::_changed() { postMessage(_target, cQuickSearchChanged); }

void quicksearch_t::_onChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    if (event.GetKeyCode() == WXK_BACK) {
        wxString text = _text->GetValue();
        if (!text.empty()) {
            text.RemoveLast();
            _text->ChangeValue(text);
            _text->SetInsertionPointEnd();
            _changed();
        }
        return;
    }
    if (c != WXK_NONE && c >= 32 && c != WXK_DELETE && !event.HasModifiers()) {
        _text->ChangeValue(_text->GetValue() + wxString(c));
        _text->SetInsertionPointEnd();
        _changed();
        return;
    }
    event.Skip();
}

}  // namespace gui
