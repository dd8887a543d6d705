#include "gui/background.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

namespace gui {

wxBEGIN_EVENT_TABLE(background_t, wxTimer)
    EVT_SIZE(background_t::onResize)
    EVT_COMMAND(wxID_ANY, wxEVT_BACKGROUND_RESIZE_DONE, background_t::_onResizeDone)
wxEND_EVENT_TABLE()

background_t::background_t(wxWindow* target, bool enableOnFirstIdle)
    : _target(target), _colour(*wxLIGHT_GREY)
{
    _target->PushEventHandler(this);
    _target->SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (enableOnFirstIdle) Bind(wxEVT_IDLE, &background_t::_enableOnIdle, this);
}

background_t::~background_t()
{
    Stop();
    // No resize result reaches this painter after it is gone.
    _image.cancel([this] { _alive.reset(); });
    _target->PopEventHandler(false);
}

void background_t::enable(bool on)
{
    _enabled = on;
    if (on) _sizeBackground();
}

void background_t::setBackground(const wxColour& colour)
{
    _colour = colour;
    _image.reset();
    _repaint();
}

void background_t::setBackground()
{
    _image.reset();
    _sizeBackground();
}

void background_t::setBackground(const wxBitmap& picture, drawtype::type_t type)
{
    _image.reset(picture);
    _drawType = type;
    _sizeBackground();
}

void background_t::setBackground(const wxImage& picture, drawtype::type_t type)
{
    _image.reset(picture);
    _drawType = type;
    _sizeBackground();
}

void background_t::Notify() { _sizeBackground(); }

void background_t::onResize(wxSizeEvent& event)
{
    _startResizeDelay();
    event.Skip();
}

void background_t::_startResizeDelay()
{
    if (_enabled) Start(resizeDelayMs, wxTIMER_ONE_SHOT);
}

void background_t::_repaint() { _target->Refresh(true); }

void background_t::_sizeBackground()
{
    if (!_enabled) return;
    if (!_image || _drawType == drawtype::tile) {
        _repaint();
        return;
    }
    const wxSize client = _target->GetClientSize();
    if (_drawType == drawtype::stretch) {
        _image.resizeInBackground(client.x, client.y, this, wxID_ANY, tracker::remote_t(*_alive));
    } else if (_drawType == drawtype::integral) {
        // Measured on the source, so repeated sizings do not drift, and at
        // least 1, so a picture larger than the window stays drawn.
        const wxSize source = _image.sourceSize();
        if (source.x <= 0 || source.y <= 0) {
            _repaint();
            return;
        }
        const int k = std::max({1, client.y / source.y, client.x / source.x});
        _image.resizeInBackground(source.x * k, source.y * k, this, wxID_ANY, tracker::remote_t(*_alive));
    }
}

void background_t::_onResizeDone(wxCommandEvent&) { _repaint(); }

void background_t::_enableOnIdle(wxIdleEvent& event)
{
    Unbind(wxEVT_IDLE, &background_t::_enableOnIdle, this);
    enable(true);
    event.Skip();
}

void background_t::draw(wxDC& dc)
{
    if (!_enabled) return;
    dc.SetBackground(wxBrush(_colour));
    dc.SetTextBackground(_colour);
    dc.Clear();
    if (!_image) return;
    wxPoint offset(0, 0);
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(_target))
        offset = scrolled->CalcScrolledPosition(wxPoint(0, 0));
    else if (auto* plain = dynamic_cast<wxScrolled<wxWindow>*>(_target))
        offset = plain->CalcScrolledPosition(wxPoint(0, 0));
    if (_drawType == drawtype::tile)
        _image.drawTiled(dc, offset, false);
    else if (_drawType == drawtype::stretch || _drawType == drawtype::integral)
        _image.drawCentered(dc, offset, false);
}

}  // namespace gui
