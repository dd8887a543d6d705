#include "gui/slideout.h"

#include <cstdlib>

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace gui {

namespace {

constexpr int stepMs = 75;
constexpr int watchMs = 1000;
constexpr int steps = 5;

// A picture button that never takes the focus: a press queues the click
// itself instead of letting the native button grab the focus.
class noFocusBitmapButton : public wxBitmapButton {
public:
    noFocusBitmapButton(wxWindow* parent, int id, const wxBitmap& bitmap)
        : wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW)
    {
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void onLeftDown(wxMouseEvent&)
    {
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
        click.SetEventObject(this);
        GetEventHandler()->AddPendingEvent(click);
    }
    void onMouseEnter(wxMouseEvent& event)
    {
        // Up to the panel, so that entering over a button counts as entering it.
        event.ResumePropagation(2);
        event.Skip();
    }

    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(noFocusBitmapButton, wxBitmapButton)
    EVT_LEFT_DOWN(noFocusBitmapButton::onLeftDown)
    EVT_ENTER_WINDOW(noFocusBitmapButton::onMouseEnter)
wxEND_EVENT_TABLE()

}  // namespace

wxBEGIN_EVENT_TABLE(slideout_t, wxWindow)
    EVT_SIZE(slideout_t::onSize)
    EVT_ENTER_WINDOW(slideout_t::onMouseEnter)
    EVT_BUTTON(wxID_ANY, slideout_t::onButtonPress)
    EVT_TIMER(wxID_ANY, slideout_t::onTimer)
wxEND_EVENT_TABLE()

slideout_t::slideout_t(wxWindow* parent, int id, int visibleWidth)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), _visible(visibleWidth), _timer(this)
{
    SetBackgroundColour(*wxBLACK);
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

slideout_t::~slideout_t() { _timer.Stop(); }

void slideout_t::add(wxWindow* child)
{
    _windows.push_back(child);
    GetSizer()->Add(child, 0, 0, 0);
}

wxBitmapButton* slideout_t::addBitmapButton(int id, const wxBitmap& bitmap)
{
    auto* button = new noFocusBitmapButton(this, id, bitmap);
    add(button);
    return button;
}

void slideout_t::Fit()
{
    wxWindow::Fit();
    if (_visible == 0) {
        _visible = GetSize().x;
        slideout(true);
    }
}

void slideout_t::slideout(bool out)
{
    if (_direction != 0)
        return;
    _direction = out ? 1 : -1;
    _reposition(-1);
    // A request that lands at once (out while already out, in while in) has
    // nothing left to step.
    if (_direction != 0)
        _timer.Start(stepMs, wxTIMER_CONTINUOUS);
}

void slideout_t::_reposition(int width)
{
    if (width < 0)
        width = GetSize().x;
    if (_direction != 0) {
        _step += _direction;
        if (_step >= 0 && _step <= steps) {
            Move((_visible - width) + _step * (std::abs(width - _visible) / steps), _visible);
            return;
        }
        _direction = 0;
        if (_step < 0)
            _timer.Stop();
        else
            _timer.Start(watchMs, wxTIMER_CONTINUOUS);
    }
    if (_step > 0) {
        Move(0, _visible);
        _step = steps;
    } else {
        Move(_visible - width, _visible);
        _step = 0;
    }
}

void slideout_t::onSize(wxSizeEvent& event)
{
    if (_direction == 0)
        _reposition(event.GetSize().x);
    event.Skip();
}

void slideout_t::onMouseEnter(wxMouseEvent&)
{
    if (_step == 0)
        slideout(true);
}

void slideout_t::onButtonPress(wxCommandEvent& event)
{
    // A press reverses a slide under way as well as starting one from rest.
    _direction = 0;
    slidein();
    event.Skip();
}

void slideout_t::onTimer(wxTimerEvent&)
{
    if (_direction != 0)
        _reposition(-1);
    else if (_step == steps && !GetScreenRect().Contains(wxGetMousePosition()))
        slidein();
}

}  // namespace gui
