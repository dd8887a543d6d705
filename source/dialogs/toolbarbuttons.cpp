/*
 * Implements the toolbar's buttons as panels around a bitmap button, with the highlight flag
 * serving as both look and value. A click on the inner button goes through the event tables from
 * the derived class to button_t: a toggle or radio button updates itself and skips the event, and
 * button_t::onClick then queues a copy for the parent.
 */
#include "dialogs/toolbarbuttons.h"

#include <boost/make_shared.hpp>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "gui/barebutton.h"

namespace toolbar {

namespace {

// The picture is the button's whole face; a missing one still gets a
// button of the pictures' size.
wxSize _sizeFor(wxBitmap const& bitmap) {
    return bitmap.IsOk() ? bitmap.GetSize() : wxSize(cSize, cSize);
}

}  // namespace

button_t::buttonhelper_t::buttonhelper_t(wxWindow* parent, int id, wxBitmap bitmap)
    : wxBitmapButton(parent, id, bitmap, wxPoint(0, 2), _sizeFor(bitmap), wxBU_AUTODRAW, wxDefaultValidator,
                     "button") {
    gui::bareButton(this);
    // Without a valid picture there is nothing to convert to grey, so the disabled look is left to
    // the toolkit.
    if (bitmap.IsOk()) {
        wxImage grey = bitmap.ConvertToImage().ConvertToGreyscale();
        SetBitmapDisabled(wxBitmap(grey));
    }
}

wxBEGIN_EVENT_TABLE(button_t, wxPanel)
    EVT_BUTTON(wxID_ANY, button_t::onClick)
wxEND_EVENT_TABLE()

button_t::button_t(wxWindow* parent, int id, wxBitmap bitmap)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel") {
    bitmapButton = new buttonhelper_t(this, id, bitmap);
    // The inner button sits at y = 2, so 4 more pixels leave a strip of 2 above and below: a 24
    // pixel picture gives a panel 28 high.
    wxSize size = bitmapButton->GetSize();
    size.SetHeight(size.GetHeight() + 4);
    SetSize(size);
    SetMinSize(size);
}

bool button_t::Enable(bool enable) {
    if (!enable) _highlight(false);
    return bitmapButton->Enable(enable);
}

void button_t::_highlight(bool on) {
    if (on == highlighted) return;
    highlighted = on;
    SetBackgroundColour(on ? *wxRED : wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
    Refresh(true);
}

// The event is not skipped, so the original stops here and the parent gets just the queued copy.
void button_t::onClick(wxCommandEvent& event) {
    // Queued, so the parent sees the state after the click.
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
    Navigate(wxNavigationKeyEvent::IsForward);
}

wxBEGIN_EVENT_TABLE(toggle_t, button_t)
    EVT_BUTTON(wxID_ANY, toggle_t::onClick)
wxEND_EVENT_TABLE()

toggle_t::toggle_t(wxWindow* parent, int id, wxBitmap bitmap) : button_t(parent, id, bitmap) {}

void toggle_t::SetValue(bool value) { _highlight(value); }

void toggle_t::onClick(wxCommandEvent& event) {
    SetValue(!GetValue());
    // Lets the search go on to button_t::onClick; without it the parent would not hear of the
    // click.
    event.Skip();
}

group_t newGroup() { return boost::make_shared<std::vector<radio_t*>>(); }

wxBEGIN_EVENT_TABLE(radio_t, button_t)
    EVT_BUTTON(wxID_ANY, radio_t::onClick)
wxEND_EVENT_TABLE()

radio_t::radio_t(wxWindow* parent, int id, group_t group, wxBitmap bitmap)
    : button_t(parent, id, bitmap), group(std::move(group)) {
    // `this->` is needed: plain `group` is the parameter, already moved from and empty. The group
    // passed in must not be null.
    this->group->push_back(this);
}

void radio_t::SetValue(bool value) {
    if (value) {
        for (radio_t* member : *group) member->_highlight(false);
        _highlight(true);
    } else {
        _highlight(false);
    }
}

// Unlike a toggle, a click on the active member leaves it on.
void radio_t::onClick(wxCommandEvent& event) {
    SetValue(true);
    event.Skip();
}

}  // namespace toolbar
