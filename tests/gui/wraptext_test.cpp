// Wrapping texts: the line breaking as a table over a fixed-pitch measure
// (every line within the width, the words and the text's own breaks kept,
// a word too wide split with nothing lost), and the real control in a
// frame, which asks for no more than its width, wraps again at the width it
// is given and tells its parents when its height changed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

#include "gui/wraptext.h"
#include "guisupport.h"

namespace {

// 7 pixels a character.
int pitch(wxString const& s) { return 7 * static_cast<int>(s.length()); }

std::vector<wxString> lines(wxString const& text) {
    std::vector<wxString> out;
    wxStringTokenizer t(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (t.HasMoreTokens()) out.push_back(t.GetNextToken());
    return out;
}

TEST(WrapText, LinesFitTheWidthAndKeepTheText) {
    struct case_t {
        char const* name;
        wxString text;
        int width;
        wxString wrapped;
    };
    wxString const word40(40, 'x');
    std::vector<case_t> const cases = {
        {"fits", "a short text", 300, "a short text"},
        {"breaks at blanks", "one two three four", 70, "one two\nthree four"},
        {"blanks at a break go", "one   two", 21, "one\ntwo"},
        {"own breaks stay", "first\n\nsecond line here", 70, "first\n\nsecond\nline here"},
        {"indent stays", "  indented words", 70, "  indented\nwords"},
        {"a long word is split", "ab " + word40, 70, "ab\n" + wxString(10, 'x') + "\n" + wxString(10, 'x') + "\n" +
                                                        wxString(10, 'x') + "\n" + wxString(10, 'x')},
        {"narrower than a character", "abc", 3, "a\nb\nc"},
        {"no width breaks nothing", "one two three", 0, "one two three"},
        {"empty", "", 100, ""},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.name);
        wxString const got = gui::wrapLines(c.text, c.width, pitch);
        EXPECT_EQ(got, c.wrapped);
        if (c.width >= 7) {
            for (wxString const& line : lines(got)) {
                EXPECT_LE(pitch(line), c.width) << line;
            }
        }
    }
}

TEST(WrapText, ALongTextLosesNoCharacterButBlanksAtBreaks) {
    wxString text;
    for (int i = 0; i < 400; ++i) text += wxString::Format("word%d ", i * 37 % 1000);
    text += "\n" + wxString(200, 'y');
    wxString const got = gui::wrapLines(text, 300, pitch);
    wxString squeezed = got, original = text;
    squeezed.Replace("\n", "");
    squeezed.Replace(" ", "");
    original.Replace("\n", "");
    original.Replace(" ", "");
    EXPECT_EQ(squeezed, original);
    for (wxString const& line : lines(got)) EXPECT_LE(pitch(line), 300) << line;
    EXPECT_GT(lines(got).size(), 50u);
}

class GuiWrapText : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "wrap");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        text = new gui::wraptext_t(frame, wxID_ANY, 300);
        sizer->Add(text, 0, wxEXPAND | wxALL, 5);
        frame->SetSizer(sizer);
        frame->Bind(gui::EVT_WRAPTEXT_CHANGED, [this](wxCommandEvent&) { ++changes; });
        frame->Show();
        testsupport::pump();
    }
    void TearDown() override {
        frame->Destroy();
        testsupport::pump();
        gui_test::TearDown();
    }
    int widest() const {
        int most = 0;
        for (wxString const& line : lines(text->GetLabelText())) {
            int w = 0, h = 0;
            text->GetTextExtent(line, &w, &h);
            most = std::max(most, w);
        }
        return most;
    }
    wxFrame* frame = nullptr;
    gui::wraptext_t* text = nullptr;
    int changes = 0;
};

TEST_F(GuiWrapText, ItAsksForItsWidthAndWrapsAgainAtTheWidthGiven) {
    wxString long_;
    for (int i = 0; i < 300; ++i) long_ += "lorem & ipsum ";
    text->setText(long_);
    // Shown as it is: the "&" is no mnemonic.
    wxString shown = text->GetLabelText();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown.Strip(wxString::trailing), long_.Strip(wxString::trailing));
    // A pixel of the control's own beside the text.
    EXPECT_LE(text->GetMinSize().x, 301);
    EXPECT_LE(widest(), text->GetSize().x);
    std::size_t const narrow = lines(text->GetLabelText()).size();
    int const tall = text->GetMinSize().y;

    frame->SetClientSize(wxSize(800, 600));
    frame->Layout();
    testsupport::pumpUntil([&] { return text->wrappedAt() == text->GetSize().x; });
    testsupport::pump();
    EXPECT_EQ(text->wrappedAt(), 790);
    EXPECT_LE(widest(), 790);
    EXPECT_LT(lines(text->GetLabelText()).size(), narrow);
    EXPECT_LT(text->GetMinSize().y, tall);
    // Still asking for no more than its own width, and the height as wrapped now.
    EXPECT_LE(text->GetMinSize().x, 301);
    EXPECT_EQ(text->GetMinSize().y, text->GetBestSize().y);
    EXPECT_GE(changes, 1);

    // A short text after a long one.
    text->setText("short");
    EXPECT_EQ(text->GetLabelText(), "short");
    EXPECT_LT(text->GetMinSize().x, 100);
}

TEST_F(GuiWrapText, AtMostItsLinesShownTheLastEndingInAnEllipsis) {
    wxString const ellipsis(wxUniChar(0x2026));
    wxString long_;
    for (int i = 0; i < 300; ++i) long_ += wxString::Format("word%d ", i);
    struct case_t {
        char const* name;
        wxString text;
        std::size_t lines;  // shown
        bool cut;
    };
    for (case_t const& c : {case_t{"long", long_, 3, true}, case_t{"fits in the lines", "a short name", 1, false},
                            case_t{"one long word", wxString(2000, 'w'), 3, true},
                            case_t{"exactly the lines", "one\ntwo\nthree", 3, false}}) {
        SCOPED_TRACE(c.name);
        text->setMostLines(3);
        text->setText(c.text);
        testsupport::pump();
        wxString const shown = text->GetLabelText();
        EXPECT_EQ(lines(shown).size(), c.lines) << shown;
        EXPECT_EQ(shown.EndsWith(ellipsis), c.cut) << shown;
        EXPECT_LE(widest(), text->GetSize().x) << shown;
        // What is shown is the text's start.
        wxString start = shown;
        start.Replace("\n", "");
        start.Replace(" ", "");
        if (c.cut) start.RemoveLast();
        wxString whole = c.text;
        whole.Replace("\n", "");
        whole.Replace(" ", "");
        EXPECT_TRUE(whole.StartsWith(start)) << shown;
    }
}

}  // namespace
