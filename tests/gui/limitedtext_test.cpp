// Limited one-line texts through the toolkit's paste road (wxTextCtrl::Paste
// with the clipboard set, as Edit > Paste and Ctrl+V go): a table of what a
// field holds, its selection and the paste; characters are counted, not
// bytes; a limit set again replaces the old one; a read-only field takes
// nothing. An input method's text and a drop reach the field through
// GTK's own removal of the selection and insertion, which the last test
// makes as GTK does.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "gui/limitedtext.h"
#include "guisupport.h"

namespace {

class GuiLimitedText : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "limited");
        text = new wxTextCtrl(frame, wxID_ANY);
        frame->Show();
        testsupport::pump();
    }
    void TearDown() override {
        frame->Destroy();
        testsupport::pump();
        gui_test::TearDown();
    }
    // Pastes `pasted` over the selection; waits for `expected` (the
    // toolkit's own paste comes later) or a while.
    void paste(wxString const& pasted, wxString const& expected) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(pasted));
        wxTheClipboard->Close();
        text->Paste();
        testsupport::pumpUntil([&] { return text->GetValue() == expected; }, std::chrono::milliseconds(1500));
    }
    void hold(unsigned long limit, wxString const& value, long from, long to) {
        gui::limitText(text, 0);
        text->SetEditable(true);
        text->SetValue(value);
        gui::limitText(text, limit);
        text->SetSelection(from, to);
    }

    wxFrame* frame = nullptr;
    wxTextCtrl* text = nullptr;
};

TEST_F(GuiLimitedText, APasteKeepsTheFieldAndWhatFitsOfThePaste) {
    struct case_t {
        char const* what;
        unsigned long limit;
        char const* held;
        long from, to;
        char const* pasted;
        char const* after;
    };
    std::string const longPaste(300, 'x');
    std::vector<case_t> const cases = {
        {"over the whole text, too long", 5, "abc", 0, 3, "123456789", "12345"},
        {"at the end, too long", 5, "abc", 3, 3, "123456789", "abc12"},
        {"over the middle, too long", 6, "abcd", 1, 2, "123456", "a123cd"},
        {"fits: the toolkit's own paste", 8, "abc", 3, 3, "12345", "abc12345"},
        {"fits exactly", 5, "abc", 1, 2, "123", "a123c"},
        {"full: nothing taken, the text stays", 3, "abc", 3, 3, "1", "abc"},
        {"characters, not bytes", 4, "\xc3\xa9", 1, 1, "\xc3\xb1\xc3\xbc\xf0\x9f\x8d\x9ex",
         "\xc3\xa9\xc3\xb1\xc3\xbc\xf0\x9f\x8d\x9e"},
        {"no limit", 0, "abc", 3, 3, longPaste.c_str(), nullptr},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        wxString const expected = c.after ? wxString::FromUTF8(c.after) : "abc" + wxString(longPaste);
        // The display's clipboard belongs to every program on it: a paste
        // that met another one's text is made again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            hold(c.limit, wxString::FromUTF8(c.held), c.from, c.to);
            paste(wxString::FromUTF8(c.pasted), expected);
            if (text->GetValue() == expected)
                break;
        }
        EXPECT_EQ(text->GetValue().utf8_string(), expected.utf8_string());
    }
}

TEST_F(GuiLimitedText, ANewLimitReplacesTheOldAndAReadOnlyFieldTakesNothing) {
    hold(3, "ab", 2, 2);
    gui::limitText(text, 6);
    paste("12345678", "ab1234");
    EXPECT_EQ(text->GetValue(), "ab1234");

    hold(10, "abc", 0, 3);
    text->SetEditable(false);
    paste(wxString(std::string(20, 'x')), "never");
    EXPECT_EQ(text->GetValue(), "abc");
}

// GTK's entry takes an input method's commit and a drop onto the selection
// by removing the selection, then inserting; an insertion that does not fit
// is refused whole.
TEST_F(GuiLimitedText, TextThatDoesNotFitOverTheSelectionLeavesTheSelectionThere) {
    struct case_t {
        char const* what;
        unsigned long limit;
        char const* held;
        long from, to;
        char const* entered;
        char const* after;
        long selFrom, selTo;  // the selection afterwards, when it is kept
    };
    std::vector<case_t> const cases = {
        {"too long: the selection comes back selected", 5, "abcde", 1, 3, "wxyz", "abcde", 1, 3},
        {"too long over everything", 4, "\xc3\xa9tat", 0, 4, "12345", "\xc3\xa9tat", 0, 4},
        {"fits once the selection is gone", 5, "abcde", 1, 3, "xy", "axyde", -1, -1},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        hold(c.limit, wxString::FromUTF8(c.held), c.from, c.to);
        GtkEditable* editable = GTK_EDITABLE(text->GetHandle());
        gtk_editable_delete_selection(editable);
        gint at = gtk_editable_get_position(editable);
        gtk_editable_insert_text(editable, c.entered, -1, &at);
        wxString const expected = wxString::FromUTF8(c.after);
        testsupport::pumpUntil([&] { return text->GetValue() == expected; }, std::chrono::milliseconds(1500));
        testsupport::pump();
        EXPECT_EQ(text->GetValue().utf8_string(), c.after);
        if (c.selFrom >= 0) {
            long from = 0, to = 0;
            text->GetSelection(&from, &to);
            EXPECT_EQ(from, c.selFrom);
            EXPECT_EQ(to, c.selTo);
        }
    }
}

// A multi-line text, which the toolkit does not limit here: the user's own
// insertions (GTK's text view makes each in a user action, as keys, drops
// and input methods do) are cut to the room left; the program's texts go
// in whole; a paste goes the one-line road.
TEST_F(GuiLimitedText, AMultiLineTextTakesWhatFitsOfTheUsersInsertions) {
    auto* lines = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, 80), wxTE_MULTILINE);
    gui::limitText(lines, 8);
    testsupport::pump();
    lines->SetValue("0123456789\nab");
    EXPECT_EQ(lines->GetValue(), "0123456789\nab");

    GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(lines->GetHandle())));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    struct case_t {
        char const* what;
        char const* held;
        long from, to;
        char const* entered;
        char const* after;
    };
    std::vector<case_t> const cases = {
        {"at the end, cut", "abc", 3, 3, "de\nfghij", "abcde\nfg"},
        {"over a selection, cut", "abcdefgh", 1, 3, "123456", "a12defgh"},
        {"full: nothing taken", "ab\ncdefg", 8, 8, "x", "ab\ncdefg"},
        {"characters, not bytes", "\xc3\xa9t\xc3\xa9", 3, 3, "\xc3\xb1\xc3\xbc\xf0\x9f\x8d\x9e\xc3\xa9\xc3\xa9x",
         "\xc3\xa9t\xc3\xa9\xc3\xb1\xc3\xbc\xf0\x9f\x8d\x9e\xc3\xa9\xc3\xa9"},
        {"fits", "abc", 1, 1, "xyz", "axyzbc"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        lines->SetValue(wxString::FromUTF8(c.held));
        lines->SetSelection(c.from, c.to);
        gtk_text_buffer_begin_user_action(buffer);
        gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
        gtk_text_buffer_insert_interactive_at_cursor(buffer, c.entered, -1, TRUE);
        gtk_text_buffer_end_user_action(buffer);
        testsupport::pump();
        EXPECT_EQ(lines->GetValue().utf8_string(), c.after);
    }

    lines->SetValue("abc");
    lines->SetSelection(1, 2);
    for (int attempt = 0; attempt < 3 && lines->GetValue() != "a123456c"; ++attempt) {
        lines->SetValue("abc");
        lines->SetSelection(1, 2);
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject("123456789"));
        wxTheClipboard->Close();
        lines->Paste();
        testsupport::pumpUntil([&] { return lines->GetValue() == "a123456c"; }, std::chrono::milliseconds(1500));
    }
    EXPECT_EQ(lines->GetValue(), "a123456c");
}

}  // namespace
