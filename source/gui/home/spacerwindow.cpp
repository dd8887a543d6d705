/*
 * Paints the whole client area in one colour held since construction, where the size asked for
 * also becomes the minimum size that a sizer reads when it lays out the bar.
 */
#include "gui/home/spacerwindow.h"

#include <wx/brush.h>
#include <wx/dcclient.h>

namespace gui {

wxBEGIN_EVENT_TABLE(spacerwindow_t, wxWindow)
    EVT_PAINT(spacerwindow_t::onPaint)
wxEND_EVENT_TABLE()

spacerwindow_t::spacerwindow_t(wxWindow* parent, const wxColour& fill, int width, int height)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height), 0, "panel"), colour(fill)
{
    SetMinSize(wxSize(width, height));
}

void spacerwindow_t::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
}

}  // namespace gui
