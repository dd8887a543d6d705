#include "gui/wraptext.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace gui {

wxDEFINE_EVENT(EVT_WRAPTEXT_CHANGED, wxCommandEvent);

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Pieces of one paragraph: each word with the blanks before it.
struct piece_t {
    std::wstring gap;
    std::wstring word;
};

std::vector<piece_t> pieces(std::wstring const& paragraph) {
    std::vector<piece_t> out;
    std::size_t i = 0;
    while (i < paragraph.size()) {
        piece_t p;
        while (i < paragraph.size() && isBlank(paragraph[i])) p.gap += paragraph[i++];
        while (i < paragraph.size() && !isBlank(paragraph[i])) p.word += paragraph[i++];
        out.push_back(std::move(p));
    }
    return out;
}

class wrapper_t {
public:
    wrapper_t(int width, std::function<int(wxString const&)> const& measure) : mWidth(width), mMeasure(measure) {}

    std::wstring paragraph(std::wstring const& text) {
        mOut.clear();
        mLine.clear();
        mEstimate = 0;
        mCount = 0;
        bool first = true;
        for (piece_t const& p : pieces(text)) {
            std::wstring word = p.word;
            // A paragraph's leading blanks are its indent; blanks at a break go.
            std::wstring gap = (mCount == 0 && !first) ? std::wstring() : p.gap;
            first = false;
            while (!word.empty() || !gap.empty()) {
                int const estimate = mEstimate + width(gap) + width(word);
                if (fits(mLine + gap + word, estimate, mCount + 1)) {
                    mLine += gap + word;
                    mEstimate = estimate;
                    ++mCount;
                    break;
                }
                if (mCount > 0) {
                    flush();
                    gap.clear();
                    continue;
                }
                // Alone on its line and still too wide: the longest prefix that fits.
                std::wstring const whole = gap + word;
                std::size_t low = 1, high = whole.size();
                while (low < high) {
                    std::size_t const mid = (low + high + 1) / 2;
                    if (mMeasure(wxString(whole.substr(0, mid))) <= mWidth)
                        low = mid;
                    else
                        high = mid - 1;
                }
                mLine = whole.substr(0, low);
                mCount = 1;
                std::wstring const rest = whole.substr(low);
                flush();
                gap.clear();
                word = rest;
                if (word.empty()) break;
            }
        }
        if (mCount > 0 || mOut.empty()) flush();
        mOut.pop_back();  // the last line's break
        return mOut;
    }

private:
    int width(std::wstring const& s) { return s.empty() ? 0 : mMeasure(wxString(s)); }

    // Sums of rounded pieces miss by up to a pixel each: near the limit the
    // line itself is measured.
    bool fits(std::wstring const& line, int estimate, int pieces) {
        if (estimate + 2 * pieces < mWidth) return true;
        if (estimate - 2 * pieces > mWidth) return false;
        return mMeasure(wxString(line)) <= mWidth;
    }

    void flush() {
        mOut += mLine;
        mOut += L'\n';
        mLine.clear();
        mEstimate = 0;
        mCount = 0;
    }

    int mWidth;
    std::function<int(wxString const&)> const& mMeasure;
    std::wstring mOut;
    std::wstring mLine;
    int mEstimate = 0;
    int mCount = 0;
};

}  // namespace

wxString wrapLines(wxString const& text, int width, std::function<int(wxString const&)> const& measure) {
    if (width <= 0) return text;
    std::wstring const all = text.ToStdWstring();
    wrapper_t wrapper(width, measure);
    std::wstring out;
    std::size_t from = 0;
    for (;;) {
        std::size_t const end = all.find(L'\n', from);
        out += wrapper.paragraph(all.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
        if (end == std::wstring::npos) break;
        out += L'\n';
        from = end + 1;
    }
    return wxString(out);
}

wraptext_t::wraptext_t(wxWindow* parent, wxWindowID id, int width, long style)
    : wxStaticText(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style | wxST_NO_AUTORESIZE),
      mWidth(width) {
    Bind(wxEVT_SIZE, &wraptext_t::onSize, this);
}

void wraptext_t::setText(wxString const& text) {
    mText = text;
    // What it asks for: its text wrapped at its own width, as the control
    // measures it (never less than the wrapping measured).
    wxString const own = wrapLines(mText, mWidth, [this](wxString const& piece) { return _measure(piece); });
    SetLabelText(own);
    // The toolkit's best size takes the minimum in: measured without it.
    SetMinSize(wxDefaultSize);
    InvalidateBestSize();
    int w = 0, h = 0;
    GetTextExtent(own, &w, &h);
    mAsked = std::max(GetBestSize().x, w);
    // At the width the layout gave it; before any, at the width it asks for.
    _wrap(mSized ? GetSize().x : mWidth);
}

int wraptext_t::_measure(wxString const& piece) {
    // Bounded: pieces of every width a window was dragged through add up.
    if (mExtents.size() > 20000) mExtents.clear();
    std::wstring const key = piece.ToStdWstring();
    auto const found = mExtents.find(key);
    if (found != mExtents.end()) return found->second;
    int w = 0, h = 0;
    GetTextExtent(piece, &w, &h);
    mExtents.emplace(key, w);
    return w;
}

void wraptext_t::_wrap(int width) {
    wxSize const before = mShownMin;
    mWrappedAt = width;
    SetLabelText(_cut(wrapLines(mText, width, [this](wxString const& piece) { return _measure(piece); }), width));
    SetMinSize(wxDefaultSize);
    InvalidateBestSize();
    // The width it asks for stays; the height is that of the text as
    // wrapped now.
    wxSize const after(mAsked, GetBestSize().y);
    SetMinSize(after);
    mShownMin = after;
    if (after != before) {
        auto* changed = new wxCommandEvent(EVT_WRAPTEXT_CHANGED, GetId());
        changed->SetEventObject(this);
        QueueEvent(changed);
    }
}

wxString wraptext_t::_cut(wxString const& wrapped, int width) {
    if (mMostLines <= 0) return wrapped;
    // Where the last line shown starts and ends.
    std::size_t start = 0, end = wrapped.find('\n');
    for (int n = 1; n < mMostLines && end != wxString::npos; ++n) {
        start = end + 1;
        end = wrapped.find('\n', start);
    }
    if (end == wxString::npos) return wrapped;
    // Shortened until the ellipsis fits after it.
    wxString const ellipsis(wxUniChar(0x2026));
    wxString last = wrapped.substr(start, end - start);
    while (!last.empty() && _measure(last + ellipsis) > width) last.RemoveLast();
    return wrapped.substr(0, start) + last + ellipsis;
}

void wraptext_t::onSize(wxSizeEvent& event) {
    event.Skip();
    int const width = event.GetSize().x;
    if (width <= 1) return;
    mSized = true;
    if (width != mWrappedAt) _wrap(width);
}

}  // namespace gui
