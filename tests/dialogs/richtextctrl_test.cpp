// The editors' rich-text control lays a note out exactly as the toolkit's
// own control does: the same note filled into both, side by side in one
// shown frame, gives every paragraph and every line the same place, size
// and range, at two widths. The notes mix what the reader makes: styles,
// links, bulleted and numbered lists nested and closed often, aligned
// blocks, long paragraphs that wrap, text outside ASCII.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>

#include "deepnotes.h"
#include "dialogs/notehtml.h"
#include "dialogs/richtextctrl.h"
#include "guisupport.h"

namespace {

// Builds 40 rounds of the same markup, each with its own number in the text, so a failing
// paragraph can be traced to its round. Within a round, inline styles, lists and aligned blocks
// follow each other directly, which also puts the changes from one kind to the next under test.
std::string mixedNote()
{
    std::string html;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        html += "Heading " + n + ": <b>bold</b>, <i>italic</i>, <u>underlined</u> and "
                "<a href=\"https://example.org/" + n + "\">a link</a> with caf&eacute; &#2192; &#1f600;<br>";
        // One list is opened here but closed three times, so each round leaves two surplus
        // closings, 80 over the whole note. The numbered list sits directly in the bulleted one,
        // not inside an item.
        html += "<ul><li>first item " + n + "</li><li>second, long enough to wrap at the narrower width of the "
                "frame: the quick brown fox jumps over the lazy dog again and again</li>"
                "<ol><li>numbered inside</li><li>and <b>another</b></li></ol><li>back out</li></ul></ul></ul>";
        html += "<div style=\"text-align: center;\">centred line " + n + "</div>";
        html += "<div style=\"text-align: right;\">right line " + n + "</div>";
        html += "<ol><li>one</li><li>two</li></ol>";
    }
    return html;
}

// Holds both controls in one frame with the same style flags, so the control's class is the only
// thing that differs between them.
class GuiRichTextLayout : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(1000, 600));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        stock = new wxRichTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRE_MULTILINE);
        ours = new richtextctrl_t(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRE_MULTILINE);
        // Equal proportions split the frame's width in half: at 1000 each control gets about 500,
        // at 560 about 280.
        row->Add(stock, 1, wxEXPAND);
        row->Add(ours, 1, wxEXPAND);
        frame->SetSizer(row);
        frame->Show();
        testsupport::pump();
    }
    void TearDown() override
    {
        // Destroying a frame only queues its deletion; the pump lets that happen before the base
        // class tears down.
        frame->Destroy();
        testsupport::pump();
        gui_test::TearDown();
    }
    static void layOut(wxRichTextCtrl* ctrl)
    {
        // Without this, a buffer that is not marked dirty would keep its cached layout and the
        // comparison could read old positions.
        ctrl->GetBuffer().Invalidate(wxRICHTEXT_ALL);
        ctrl->LayoutContent();
    }
    // Every paragraph's and line's geometry, one text line each.
    static std::vector<std::string> geometry(wxRichTextCtrl* ctrl)
    {
        std::vector<std::string> out;
        for (wxRichTextObject* child : ctrl->GetBuffer().GetChildren()) {
            auto* para = wxDynamicCast(child, wxRichTextParagraph);
            if (!para)
                continue;
            const wxPoint p = para->GetPosition();
            const wxSize s = para->GetCachedSize();
            out.push_back("para " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(s.x) + "x" +
                          std::to_string(s.y));
            for (wxRichTextLine* line : para->GetLines()) {
                const wxPoint lp = line->GetPosition();
                const wxSize ls = line->GetSize();
                // The line's position is relative to its paragraph, but this range counts from the
                // start of the buffer, so a shift in earlier text shows up here too.
                const wxRichTextRange r = line->GetAbsoluteRange();
                out.push_back("  line " + std::to_string(lp.x) + "," + std::to_string(lp.y) + " " +
                              std::to_string(ls.x) + "x" + std::to_string(ls.y) + " [" +
                              std::to_string(r.GetStart()) + "," + std::to_string(r.GetEnd()) + "]");
            }
        }
        return out;
    }
    // If one list is a prefix of the other, no entry differs and the lengths are the answer: 10
    // entries against 12 give "lengths 10 and 12".
    static std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return "at " + std::to_string(i) + ": toolkit '" + a[i] + "', ours '" + b[i] + "'";
        return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    }

    wxFrame* frame = nullptr;
    wxRichTextCtrl* stock = nullptr;
    wxRichTextCtrl* ours = nullptr;
};

TEST_F(GuiRichTextLayout, EveryParagraphAndLineStandsWhereTheToolkitPutsIt)
{
    struct case_t {
        const char* what;
        std::string html;
    };
    const std::vector<case_t> cases = {
        {"styles, links, nested lists, alignment", mixedNote()},
        {"one list closed 500 times", deepnotes::closings(500).html},
        {"bold nested deep", deepnotes::nested("bold", "<b>", "</b>").html},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int width : {1000, 560}) {
            SCOPED_TRACE(testing::Message() << "frame width " << width);
            frame->SetSize(wxSize(width, 600));
            frame->Layout();
            testsupport::pump();
            // Wrapping depends on the client width, so with unequal sizes the comparison would
            // mean nothing; a failure ends the whole test.
            ASSERT_EQ(stock->GetClientSize(), ours->GetClientSize());
            fill(stock, c.html);
            fill(ours, c.html);
            layOut(stock);
            layOut(ours);
            const std::vector<std::string> want = geometry(stock), got = geometry(ours);
            // Two empty lists would compare equal, so at least three entries are required, such as
            // one paragraph with two lines.
            ASSERT_GT(want.size(), 2u);
            // Comparing to a bool keeps the failure message to the first difference instead of
            // both full lists, and the remaining widths and cases still run.
            EXPECT_TRUE(want == got) << firstDifference(want, got);
        }
    }
}

}  // namespace
