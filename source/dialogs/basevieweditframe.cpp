#include "dialogs/basevieweditframe.h"

#include <algorithm>
#include <exception>

#include <wx/display.h>
#include <wx/sizer.h>

#include "globals.h"
#include "gui/message.h"
#include "localdb.h"
#include "utility/mimetype.h"
#include "zuzedozav/typedata/basetype.h"

basevieweditframe_t::basevieweditframe_t() {
    mBeaconConnection = mBeacon.signal().connect([this] { onExternalChangeSignal(); });
    Bind(wxEVT_SIZE, &basevieweditframe_t::_onSize, this);
}

basevieweditframe_t::~basevieweditframe_t() {
    if (!mSizeKey.empty()) _rememberSize(mSizeKey);
    mBeaconConnection.disconnect();
    mObject.reset();
}

bool basevieweditframe_t::Create(zuzedozav::typedata::basetype_t& object, wxWindow* parent, int id,
                                 wxString const& caption, wxPoint const& pos, wxSize const& size,
                                 long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    mObject = object.ptr();
    makeIndependentDialog(this);
    return true;
}

void basevieweditframe_t::onExternalChangeSignal() {
    gui::postMessage(this, cExternalChange, tracker::remote_t(mAlive));
}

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

bool basevieweditframe_t::sizeChosen() const {
    return mRemembered || _resizedHere();
}

bool basevieweditframe_t::_resizedHere() const {
    if (mResized) return true;
    if (mGiven == wxDefaultSize) return false;
    // The decorations, once the window manager tells them, change the
    // window size or the client size, never both: only the user does.
    return GetSize() != mGiven && GetClientSize() != mGiven - mDecoration;
}

void basevieweditframe_t::_useRemembered(std::string const& key, bool content) {
    if (content) mSizeKey = key;
    if (!db) return;
    wxSize size;
    db->getWindowInfo(key, &size, nullptr);
    if (size == wxDefaultSize || size.x <= 0 || size.y <= 0) return;
    mRemembered = true;
    SetSize(size);
}

void basevieweditframe_t::_fitClient(wxSize const& best, wxSize const& least) {
    mBest = best;
    mLeast = least;
    // Once resized by the user, always his size (grown to the least).
    mResized = _resizedHere();
    bool const chosen = sizeChosen();
    wxRect const work = workArea();
    wxSize const decoration = GetSize() - GetClientSize();
    wxSize const room(std::max(work.width - decoration.x, 1), std::max(work.height - decoration.y, 1));
    // Inside the work area first: a minimum taller than it is cut there.
    wxSize const floor(std::min(least.x, room.x), std::min(least.y, room.y));
    wxSize client = chosen ? GetClientSize() : best;
    client.x = std::max(std::min(client.x, room.x), floor.x);
    client.y = std::max(std::min(client.y, room.y), floor.y);
    SetMinClientSize(floor);
    wxSize const size = client + decoration;
    wxPoint const from = GetPosition();
    // Not shown yet and given no place: the window manager places it.
    if (!IsShown() && from == wxDefaultPosition)
        SetSize(size);
    else
        _setSize(placeOnDisplay(wxRect(from, size), floor + decoration, work));
    mDecoration = GetSize() - GetClientSize();
    mGiven = GetSize();
    Layout();
}

void basevieweditframe_t::_setSize(wxRect const& at) {
    // A frame that fits where it is keeps the place it was given (or the
    // window manager's).
    if (at.GetPosition() == GetPosition())
        SetSize(at.GetSize());
    else
        SetSize(at);
}

void basevieweditframe_t::_onSize(wxSizeEvent& event) {
    event.Skip();
    // A frame being closed loses its decorations: nothing to fit.
    if (!IsShown() || IsBeingDeleted()) return;
    if (mGiven == wxDefaultSize || mRefitPending) return;
    // The toolkit guesses the decorations until the window manager has
    // framed the window: once it tells them, the fit is done again, so that
    // the frame, decorations included, stays inside the work area.
    if (GetSize() - GetClientSize() == mDecoration) return;
    mRefitPending = true;
    CallAfter([this] {
        mRefitPending = false;
        // What the toolkit did with the size meanwhile was not the user's.
        mGiven = GetSize();
        mDecoration = GetSize() - GetClientSize();
        _fitClient(mBest, mLeast);
    });
}

bool basevieweditframe_t::Show(bool show) {
#ifdef __WXGTK__
    // Shown at once, not when the window manager has told the decorations:
    // the toolkit's deferred show, when it guessed them wrong, shrinks the
    // frame to almost nothing on the way (its scroll bars then complain),
    // and the fit once they are told is done here anyway.
    m_deferShow = false;
#endif
    return wxDialog::Show(show);
}

void basevieweditframe_t::WXSetInitialFittingClientSize(int flags, wxSizer* sizer) {
    // Applied now only: the toolkit would apply it again once the frame is
    // shown, fitting it to its sizer's minimum over the size it opens at.
    wxWindowBase::WXSetInitialFittingClientSize(flags, sizer);
}

void basevieweditframe_t::_rememberSize(std::string const& key) {
    // At exit the catalogue and the database go before the last windows.
    if (!typeinfo || !db || !_resizedHere()) return;
    try {
        db->setWindowInfo(key, GetSize(), wxDefaultPosition);
    } catch (std::exception const&) {
        // A size not remembered is no reason to fail a close.
    }
}
