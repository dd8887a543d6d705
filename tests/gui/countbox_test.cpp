// Count boxes: which texts are a count (a table, with the box's range), and
// a real guarded spin control, whose number a refused text leaves as it was
// (read by the toolkit's GetValue, as the edit panels do, and shown again by
// GTK's own update of the box, as on leaving it).
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>

#include "gui/countbox.h"
#include "guisupport.h"

namespace {

TEST(CountBox, ACountIsAWholeNumberInTheRange) {
    struct case_t {
        char const* text;
        std::optional<long long> count;
    };
    std::vector<case_t> const cases = {
        {"45", 45},   {"4a", std::nullopt}, {"", 0},  {"1e", std::nullopt}, {"-", std::nullopt},
        {"+", std::nullopt}, {".", std::nullopt}, {"1.5", std::nullopt}, {" 7 ", 7},  {"+7", 7},
        {"x", std::nullopt}, {"1000", 1000}, {"1001", std::nullopt}, {"-1", std::nullopt},
        {"1,5", std::nullopt}, {"0x10", std::nullopt}, {"1e2", std::nullopt}, {"4 5", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"\xd9\xa4", std::nullopt},  // an Arabic-Indic four
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gui::countOf(wxString::FromUTF8(c.text), 0, 1000), c.count);
    }
    // An empty text is 0 only where 0 is in the range.
    EXPECT_EQ(gui::countOf("", 1, 100), std::nullopt);
    EXPECT_EQ(gui::countOf("-3", -5, 5), -3);
}

class GuiCountBox : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "counts");
        box = new wxSpinCtrl(frame, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0);
        gui::guardCount(box);
        frame->Show();
        testsupport::pump();
    }
    void TearDown() override {
        frame->Destroy();
        testsupport::pump();
        gui_test::TearDown();
    }
    // The box's text selected and typed over (at least one change, as with
    // keys, also for the text it showed).
    void typeOver(char const* text) {
        gtk_entry_set_text(GTK_ENTRY(box->GetHandle()), "");
        gtk_entry_set_text(GTK_ENTRY(box->GetHandle()), text);
    }
    // The text as typed, then GTK's update of the box (leaving it, Return).
    void typeThenLeave(char const* text) {
        typeOver(text);
        read = box->GetValue();
        gtk_spin_button_update(GTK_SPIN_BUTTON(box->GetHandle()));
    }

    wxFrame* frame = nullptr;
    wxSpinCtrl* box = nullptr;
    int read = -1;
};

TEST_F(GuiCountBox, ARefusedTextLeavesTheNumberAndShowsItAgain) {
    struct case_t {
        char const* typed;
        int value;
        char const* shown;
    };
    // Each from 45; GTK alone would give 0, 4, 2, 1000 and 0.
    std::vector<case_t> const cases = {
        {"x", 45, "45"}, {"4a", 45, "45"}, {"1.5", 45, "45"}, {"5000", 45, "45"}, {"-", 45, "45"},
        {"7", 7, "7"},   {" 12 ", 12, "12"}, {"", 0, "0"},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.typed);
        box->SetValue(45);
        typeThenLeave(c.typed);
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(box->GetValue(), c.value);
        EXPECT_EQ(box->GetTextValue(), c.shown);
    }
}

TEST_F(GuiCountBox, ABlankNumberStaysBlank) {
    box->SetValue(0);
    box->SetValue(wxString());
    typeThenLeave("x");
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_EQ(box->GetTextValue(), "");
    // A new range binds what is taken.
    box->SetRange(1, 10);
    box->SetValue(5);
    typeThenLeave("0");
    EXPECT_EQ(box->GetValue(), 5);
    EXPECT_EQ(box->GetTextValue(), "5");
}

// A count the box's range cannot hold comes back as it was stored unless
// the user gives the box a number: a refused text, left or not, gives none.
TEST_F(GuiCountBox, AStoredCountBeyondTheRangeComesBackUnlessANumberIsGiven) {
    struct case_t {
        char const* what;
        long long stored;
        std::vector<char const*> typed;  // each typed, then the box left
        char const* pending;             // typed last, the box not left
        long long count;
    };
    std::vector<case_t> const cases = {
        {"untouched", 5000, {}, nullptr, 5000},
        {"a refused text, left", 5000, {"x"}, nullptr, 5000},
        {"a refused text, not left", 5000, {}, "4a", 5000},
        {"the number shown, typed", 5000, {"1000"}, nullptr, 1000},
        {"the number shown, typed, not left", 5000, {}, "1000", 1000},
        {"a count", 5000, {"7"}, nullptr, 7},
        {"a count, then a refused text", 5000, {"7", "x"}, nullptr, 7},
        {"a count, then a refused text not left", 5000, {"7"}, "x", 7},
        {"below the range, untouched", -5, {}, nullptr, -5},
        {"below the range, a refused text", -5, {"-"}, nullptr, -5},
        {"within the range, a refused text", 45, {"1.5"}, nullptr, 45},
    };
    for (case_t const& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetValue(static_cast<int>(c.stored));
        gui::keepCount(box, c.stored);
        for (char const* text : c.typed) typeThenLeave(text);
        if (c.pending) typeOver(c.pending);
        EXPECT_EQ(gui::typedCount(box), c.count);
    }
    // The arrows give a number too.
    box->SetValue(5000);
    gui::keepCount(box, 5000);
    gtk_spin_button_spin(GTK_SPIN_BUTTON(box->GetHandle()), GTK_SPIN_STEP_BACKWARD, 1);
    EXPECT_EQ(gui::typedCount(box), 999);
}

}  // namespace
