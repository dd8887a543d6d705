#include "gui/fitdialog.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/sizer.h>

namespace {

// No list is made smaller than a few rows.
constexpr int cLeastWidth = 60;
constexpr int cLeastHeight = 40;

}  // namespace

wxSize fitdialog_t::within(wxSize const& wanted, wxSize const& room) {
    return wxSize(std::max(std::min(wanted.x, room.x), 1), std::max(std::min(wanted.y, room.y), 1));
}

wxSize fitdialog_t::shrunk(wxSize const& own) {
    return wxSize(std::min(own.x, std::max(own.x / 2, cLeastWidth)),
                  std::min(own.y, std::max(own.y / 2, cLeastHeight)));
}

void fitdialog_t::_mayShrink(wxWindow* window) {
    if (window) mShrinking.push_back({window, window->GetEffectiveMinSize()});
}

void fitdialog_t::WXSetInitialFittingClientSize(int flags, wxSizer* sizer) {
    if (!sizer) sizer = GetSizer();
    if (!sizer) {
        wxDialog::WXSetInitialFittingClientSize(flags, sizer);
        return;
    }
    // What the content asks for with every list at its own size, then the
    // least with the lists shrunk; the lists keep the shrunk minimum, so
    // that the sizer takes room from them, not from the other controls.
    for (shrinking_t const& s : mShrinking) s.window->SetMinSize(s.own);
    wxSize const wanted = sizer->GetMinSize();
    for (shrinking_t const& s : mShrinking) s.window->SetMinSize(shrunk(s.own));
    wxSize const least = sizer->GetMinSize();
    wxDialog::WXSetInitialFittingClientSize(flags, sizer);
    int const index = wxDisplay::GetFromWindow(this);
    wxRect const work = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    wxSize const room = work.GetSize() - (GetSize() - GetClientSize());
    // The minimum first: the toolkit keeps a size at least as large.
    if (flags & wxSIZE_SET_MIN) SetMinClientSize(within(least, room));
    if (flags & wxSIZE_SET_CURRENT) SetClientSize(within(wanted, room));
}
