// fitdialog_t: the base of the program's resizable dialogs. A sizer's
// SetSizeHints opens the dialog at the size its controls ask for, no larger
// than the work area of its display (decorations included), and lets the
// user make it smaller than that: the lists and scrolled areas named with
// _mayShrink then give up room, down to half their own size; the other
// controls keep theirs. The toolkit fits a dialog again when it is first
// shown; that fit goes the same way. GUI thread only.
#pragma once

#include <vector>

#include <wx/dialog.h>

class fitdialog_t : public wxDialog {
public:
    void WXSetInitialFittingClientSize(int flags, wxSizer* sizer = nullptr) override;

    // The size a dialog opens at for content asking `wanted` in `room`.
    static wxSize within(wxSize const& wanted, wxSize const& room);
    // The least size a list of size `own` may shrink to.
    static wxSize shrunk(wxSize const& own);

protected:
    fitdialog_t() = default;

    // A child that stretches with the dialog (a list, a scrolled area):
    // the dialog opens with it at its own minimum size, the user may make
    // the dialog smaller down to what it keeps at half of that. Call before
    // the sizer's SetSizeHints.
    void _mayShrink(wxWindow* window);

private:
    struct shrinking_t {
        wxWindow* window;
        wxSize own;
    };
    std::vector<shrinking_t> mShrinking;
};
