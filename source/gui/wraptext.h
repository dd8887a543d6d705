// Static text that wraps itself to the width it is given. Item texts have
// any length: wrapped once at a fixed width they either stay wide (set after
// the wrap) or never use a wider window. This text asks for no more than its
// wrap width, wraps again at every width the layout gives it, and tells its
// parents (EVT_WRAPTEXT_CHANGED, a command event) when its height changed,
// so that a window can lay itself out again.
// Include it before <wx/generic/stattextg.h>, which hides the native static
// text from later includes. GUI thread only; wrapLines is a pure function.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <wx/event.h>
#include <wx/stattext.h>

namespace gui {

// `text` broken into lines no wider than `width` by `measure` (the pixel
// width of a piece of one line), joined with "\n". Lines break at blanks,
// which the break drops; a word wider than the width is split at its
// longest prefix that fits, at least one character a line. The text's own
// line breaks stay. A width of 0 or less breaks only at the text's own.
wxString wrapLines(wxString const& text, int width, std::function<int(wxString const&)> const& measure);

// Posted (queued) by a wraptext_t whose height changed with a new wrap.
wxDECLARE_EVENT(EVT_WRAPTEXT_CHANGED, wxCommandEvent);

class wraptext_t : public wxStaticText {
public:
    // `width`: the width it asks for at most; style as wxStaticText's
    // (alignment), never resizing itself on a new label.
    wraptext_t(wxWindow* parent, wxWindowID id, int width, long style = 0);

    // The text, shown as it is: an "&" is a character, not a mnemonic.
    void setText(wxString const& text);
    // Shows at most `lines` lines (0: all), the last ending in an ellipsis
    // when the text goes on: a text of any length keeps a height that
    // leaves room for the rest of its window. Set before the text.
    void setMostLines(int lines) { mMostLines = lines; }
    wxString const& text() const { return mText; }
    // The width the text is wrapped at now.
    int wrappedAt() const { return mWrappedAt; }
    int widthAskedFor() const { return mWidth; }

private:
    void _wrap(int width);
    int _measure(wxString const& piece);
    void onSize(wxSizeEvent& event);

    wxString _cut(wxString const& wrapped, int width);

    int mWidth;
    int mMostLines = 0;
    int mWrappedAt = -1;
    int mAsked = 0;
    bool mSized = false;
    wxSize mShownMin;
    wxString mText;
    std::unordered_map<std::wstring, int> mExtents;
};

}  // namespace gui
