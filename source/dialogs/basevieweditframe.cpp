#include "dialogs/basevieweditframe.h"

#include <algorithm>

#include <wx/display.h>

wxRect basevieweditframe_t::workArea() const {
    int const index = wxDisplay::GetFromWindow(this);
    wxDisplay const display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    return display.GetClientArea();
}

wxRect basevieweditframe_t::placeOnDisplay(wxRect const& wanted, wxSize const& minimum, wxRect const& work) {
    wxRect out = wanted;
    out.width = std::max(std::min(wanted.width, work.width), minimum.x);
    out.height = std::max(std::min(wanted.height, work.height), minimum.y);
    auto inside = [](int at, int length, int from, int room) {
        if (at + length > from + room) at = from + room - length;
        return std::max(at, from);
    };
    out.x = inside(wanted.x, out.width, work.x, work.width);
    out.y = inside(wanted.y, out.height, work.y, work.height);
    return out;
}

void basevieweditframe_t::fitOnDisplay(wxSize size) {
    if (size == wxDefaultSize) size = GetSize();
    wxPoint const from = GetPosition();
    wxRect const at = placeOnDisplay(wxRect(from, size), GetMinSize(), workArea());
    // A frame that fits where it is keeps the place it was given (or the
    // window manager's).
    if (at.GetPosition() == from)
        SetSize(at.GetSize());
    else
        SetSize(at);
}
