/*
 * Asks a throwaway scroll bar for its best height and keeps the answer for every later parent.
 */
#include "gui/scrollbarsize.h"

#include <algorithm>

#include <wx/scrolbar.h>

namespace gui {

int leastScrollBarHeight(wxWindow* parent)
{
    static int least = -1;
    if (least < 0) {
        auto* bar = new wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
        bar->Hide();
        // Clamped to 0, since a negative result would read as unmeasured.
        least = std::max(bar->GetBestSize().y, 0);
        bar->Destroy();
    }
    return least;
}

}  // namespace gui
