#include "dialogs/editfit.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/basevieweditframe.h"
#include "gui/wraptext.h"

namespace editfit {

void refitParents(wxWindow* control) {
    for (wxWindow* w = control ? control->GetParent() : nullptr; w; w = w->GetParent()) {
        if (dynamic_cast<wxScrollHelperBase*>(w)) {
            w->Layout();
            return;
        }
        wxSizer* sizer = w->GetSizer();
        if (!w->IsTopLevel()) {
            if (sizer) w->SetMinClientSize(sizer->GetMinSize());
            continue;
        }
        if (!sizer) return;
        // An item's frame knows what its content asks and what the user chose.
        if (auto* frame = dynamic_cast<basevieweditframe_t*>(w)) {
            frame->fitToContent();
            return;
        }
        int const display = wxDisplay::GetFromWindow(w);
        wxSize const room =
            w->WindowToClientSize(wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea().GetSize());
        wxSize wanted = sizer->GetMinSize();
        wxSize client = w->GetClientSize();
        // Too tall for the display: as wide as it, the texts wrap into
        // fewer lines (their wrap refits again).
        if (wanted.y > room.y) client.x = std::max(client.x, room.x);
        // The height stays: at a narrower width the texts wrap taller again,
        // and a window shrunk first would squeeze its other rows meanwhile.
        wanted.y = std::min(std::max(wanted.y, w->GetMinClientSize().y), room.y);
        w->SetMinClientSize(wanted);
        wxSize const fitted(std::max(client.x, wanted.x), std::min(std::max(client.y, wanted.y), room.y));
        if (fitted != w->GetClientSize()) w->SetClientSize(fitted);
        w->Layout();
        return;
    }
}

gui::wraptext_t* wrapping(wxWindow* parent, wxWindowID id, int width) {
    auto* text = new gui::wraptext_t(parent, id, width);
    text->Bind(gui::EVT_WRAPTEXT_CHANGED, [text](wxCommandEvent& event) {
        event.Skip();
        refitParents(text);
    });
    return text;
}

void widenToValue(wxTextCtrl* text, int widest) {
    for (wxWindow* w = text->GetParent(); w && !w->IsTopLevel(); w = w->GetParent())
        if (dynamic_cast<wxScrollHelperBase*>(w)) return;
    int const wanted =
        std::min(widest, text->GetSizeFromTextSize(text->GetTextExtent(text->GetValue()).GetWidth()).GetWidth());
    if (wanted <= text->GetBestSize().GetWidth() || wanted <= text->GetMinSize().GetWidth()) return;
    text->SetMinSize(wxSize(wanted, text->GetMinSize().GetHeight()));
    refitParents(text);
}

}  // namespace editfit
