#include "gui/background.h"

#include <algorithm>
#include <chrono>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/region.h>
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
    const bool was = _enabled;
    _enabled = on;
    if (!on) return;
    // What `draw` paints changes only with the switch itself.
    if (!was) _repaint();
    _sizeBackground();
}

void background_t::setBackground(const wxColour& colour)
{
    _colour = colour;
    _image.reset();
    _repaint();
}

void background_t::setBackground()
{
    const bool had = bool(_image);
    _image.reset();
    if (had && _enabled) _repaint();
}

void background_t::setBackground(const wxBitmap& picture, drawtype::type_t type)
{
    setBackground(picture.IsOk() ? picture.ConvertToImage() : wxImage(), type);
}

void background_t::setBackground(const wxImage& picture, drawtype::type_t type)
{
    _image.reset(picture);
    _drawType = type;
    _awaitScaling = true;
    _pictureSet = std::chrono::steady_clock::now();
    // A picture that is not scaled shows as it is; a scaled one shows when
    // its scaling lands.
    if (_enabled && (!_image || !_scaled())) _repaint();
    _sizeBackground();
}

void background_t::setBackground(sizedimage_t::loader_t load, drawtype::type_t type)
{
    // Only a stretched picture's scaled size is known before it is decoded.
    if (type != drawtype::stretch || !_enabled || !load) {
        setBackground(load ? load() : wxImage(), type);
        return;
    }
    _drawType = type;
    _awaitScaling = true;
    _pictureSet = std::chrono::steady_clock::now();
    const wxSize client = _target->GetClientSize();
    _image.reset(std::move(load), client.x, client.y, this, wxID_ANY, tracker::remote_t(*_alive));
}

void background_t::Notify() { _sizeBackground(); }

void background_t::onResize(wxSizeEvent& event)
{
    if (std::chrono::steady_clock::now() - _pictureSet < std::chrono::milliseconds(freshPictureMs)) {
        Stop();
        _sizeBackground();
    } else {
        _startResizeDelay();
    }
    event.Skip();
}

void background_t::_startResizeDelay()
{
    if (_enabled) Start(resizeDelayMs, wxTIMER_ONE_SHOT);
}

void background_t::_repaint() { _target->Refresh(true); }

void background_t::_sizeBackground()
{
    // Nothing to scale: what is shown stays as it is.
    if (!_enabled || !_image || !_scaled()) return;
    const wxSize client = _target->GetClientSize();
    if (_drawType == drawtype::stretch) {
        _image.resizeInBackground(client.x, client.y, this, wxID_ANY, tracker::remote_t(*_alive));
    } else if (_drawType == drawtype::integral) {
        // Measured on the source, so repeated sizings do not drift, and at
        // least 1, so a picture larger than the window stays drawn.
        const wxSize source = _image.sourceSize();
        if (source.x <= 0 || source.y <= 0) return;
        const int k = std::max({1, client.y / source.y, client.x / source.x});
        _image.resizeInBackground(source.x * k, source.y * k, this, wxID_ANY, tracker::remote_t(*_alive));
    }
}

bool background_t::_scaled() const { return _drawType == drawtype::stretch || _drawType == drawtype::integral; }

void background_t::_onResizeDone(wxCommandEvent&)
{
    // A size that did not change, or a result that a whole paint has shown
    // already (the first paint waits for it), needs no repaint.
    if (_image.undrawn() || _image.drawnSerial() != _shownSerial) _repaint();
}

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
    // A picture just set is first drawn at its scaled size: rather than the
    // source now and the scaled picture at once after, the first draw
    // waits for its scaling, within a bound.
    if (_awaitScaling && _scaled()) {
        _awaitScaling = false;
        _image.waitForResult(std::chrono::milliseconds(firstDrawWaitMs));
    }
    wxPoint offset(0, 0);
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(_target))
        offset = scrolled->CalcScrolledPosition(wxPoint(0, 0));
    else if (auto* plain = dynamic_cast<wxScrolled<wxWindow>*>(_target))
        offset = plain->CalcScrolledPosition(wxPoint(0, 0));
    if (_drawType == drawtype::tile)
        _image.drawTiled(dc, offset, false);
    else if (_scaled())
        _image.drawCentered(dc, offset, false);
    const wxRect whole(_target->GetClientSize());
    if (_target->GetUpdateRegion().Contains(whole) == wxInRegion) _shownSerial = _image.drawnSerial();
}

}  // namespace gui
