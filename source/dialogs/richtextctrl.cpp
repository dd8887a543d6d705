#include "dialogs/richtextctrl.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

void richtextctrl_t::DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                                    const wxRect& rect, const wxRect& parentRect, int flags)
{
    wxGraphicsContext* const source = dc.GetGraphicsContext();
    void* const native = source ? source->GetNativeContext() : nullptr;
    wxGraphicsContext* const measuring =
        native ? source->GetRenderer()->CreateContextFromNativeContext(native) : nullptr;
    const int ppi = dc.GetPPI().x;
    // ppi divides below, so it must be positive. The measuring context is deleted only here;
    // otherwise `fast` takes ownership of it.
    if (!measuring || ppi <= 0) {
        delete measuring;
        wxRichTextCtrl::DoLayoutBuffer(buffer, dc, context, rect, parentRect, flags);
        return;
    }
    // A context of no window: its resolution is a constant, read without
    // the display; lengths in tenths of a millimetre are scaled to match.
    wxGCDC fast(measuring);
    const int fastPpi = fast.GetPPI().x;
    fast.SetFont(dc.GetFont());
    double sx = 1.0, sy = 1.0;
    dc.GetUserScale(&sx, &sy);
    fast.SetUserScale(sx, sy);
    fast.SetLogicalOrigin(dc.GetLogicalOrigin().x, dc.GetLogicalOrigin().y);
    fast.SetDeviceOrigin(dc.GetDeviceOrigin().x, dc.GetDeviceOrigin().y);
    const double dimensionScale = buffer.GetDimensionScale();
    // Puts the buffer's scale back on every way out, an exception from the layout included.
    struct restore_t {
        wxRichTextBuffer& buffer;
        double scale;
        ~restore_t() { buffer.SetDimensionScale(scale); }
    } restore{buffer, dimensionScale};
    // The toolkit divides converted lengths by this scale. With ppi 144 and fastPpi 72, 1.0
    // becomes 0.5, so 254 tenths of a millimetre give 72 / 0.5 = 144 pixels, as on the display.
    if (fastPpi > 0)
        buffer.SetDimensionScale(dimensionScale * fastPpi / ppi);
    wxRichTextCtrl::DoLayoutBuffer(buffer, fast, context, rect, parentRect, flags);
}
