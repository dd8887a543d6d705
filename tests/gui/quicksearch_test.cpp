// The quick-search box on a real target window: the key table as rows of
// (key, text, cursor, messages), clicks against the measured widths, the
// colours, placement in the target's corner, and the focus rules.
#include "gui/quicksearch.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/caret.h>
#include <wx/panel.h>

#include "guisupport.h"
#include "pixels.h"
#include "recorder.h"
#include "screenshot.h"
#include "testsupport.h"

namespace {

using testsupport::pump;

const wxColour pink(250, 218, 221), green(152, 251, 152);

// A target that counts the keys handed on to it.
class target_t : public wxPanel {
public:
    target_t(wxWindow* parent, wxPoint pos, wxSize size) : wxPanel(parent, wxID_ANY, pos, size)
    {
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ++keysDown; });
        Bind(wxEVT_CHAR, [this](wxKeyEvent&) { ++chars; });
    }
    int keysDown = 0, chars = 0;
};

struct world_t {
    explicit world_t(wxSize targetSize = wxSize(400, 300), bool targetIsParent = false)
    {
        frame = new guitest::recorder_t(nullptr, "quicksearch");
        frame->SetClientSize(500, 400);
        target = new target_t(frame, wxPoint(20, 10), targetSize);
        box = targetIsParent ? new gui::quicksearch_t(target, -1) : new gui::quicksearch_t(frame, target, -1);
        frame->Show();
        pump();
        frame->ids.clear();
    }
    // The messages handled since the last call (7 rises from the target).
    std::vector<int> messages()
    {
        pump();
        std::vector<int> got;
        got.swap(frame->ids);
        return got;
    }
    std::string text() const { return box->content().string(); }
    // A picture of the frame once it shows the box in `colour`.
    void shoot(const std::string& name, const wxColour& colour)
    {
        const wxPoint at = box->GetScreenPosition() - frame->GetScreenPosition() +
                           wxPoint(box->GetSize().x - 4, box->GetSize().y / 2);
        EXPECT_TRUE(guitest::screenshotWhen(frame, name, [&](const wxImage& shot) {
            return at.x < shot.GetWidth() && at.y < shot.GetHeight() && guitest::at(shot, at.x, at.y) == colour;
        })) << name;
    }
    void typeChar(wchar_t c)
    {
        wxKeyEvent typed(wxEVT_CHAR);
        typed.SetEventObject(box);
        typed.m_uniChar = c;
        typed.m_keyCode = c < 128 ? int(c) : int(WXK_NONE);
        box->GetEventHandler()->ProcessEvent(typed);
    }

    guitest::recorder_t* frame;
    target_t* target;
    gui::quicksearch_t* box;
};

class GuiQuickSearch : public testsupport::gui_test {};

TEST_F(GuiQuickSearch, KeysEditTheTextAndPostChanges)
{
    world_t w;
    w.box->activate(L'a', false);
    EXPECT_EQ(w.messages(), (std::vector<int>{5, 7}));
    EXPECT_TRUE(w.box->isActive());
    EXPECT_EQ(w.text(), "a");
    EXPECT_EQ(w.box->cursor(), 1u);

    struct row_t {
        const char* what;
        int key;  // a key code, or -c for the character c typed
        int modifiers;
        const char* text;
        unsigned cursor;
        std::vector<int> messages;
    };
    const row_t rows[] = {
        {"b", 'b', wxMOD_NONE, "ab", 2, {7}},
        {"c", 'c', wxMOD_NONE, "abc", 3, {7}},
        {"Left", WXK_LEFT, wxMOD_NONE, "abc", 2, {}},
        {"Left", WXK_LEFT, wxMOD_NONE, "abc", 1, {}},
        {"Shift+X inserts at the cursor", 'X', wxMOD_SHIFT, "aXbc", 2, {7}},
        {"Shift+Left is skipped", WXK_LEFT, wxMOD_SHIFT, "aXbc", 2, {}},
        {"Home", WXK_HOME, wxMOD_NONE, "aXbc", 0, {}},
        {"Left at 0: bell", WXK_LEFT, wxMOD_NONE, "aXbc", 0, {}},
        {"Back at 0: bell", WXK_BACK, wxMOD_NONE, "aXbc", 0, {}},
        {"Delete", WXK_DELETE, wxMOD_NONE, "Xbc", 0, {7}},
        {"Right", WXK_RIGHT, wxMOD_NONE, "Xbc", 1, {}},
        {"End", WXK_END, wxMOD_NONE, "Xbc", 3, {}},
        {"Right at the end: bell", WXK_RIGHT, wxMOD_NONE, "Xbc", 3, {}},
        {"Delete at the end: bell", WXK_DELETE, wxMOD_NONE, "Xbc", 3, {}},
        {"Back", WXK_BACK, wxMOD_NONE, "Xb", 2, {7}},
        {"space is text", ' ', wxMOD_NONE, "Xb ", 3, {7}},
        {"e acute", -0xe9, wxMOD_NONE, "Xb \xc3\xa9", 4, {7}},
        {"Left", WXK_LEFT, wxMOD_NONE, "Xb \xc3\xa9", 3, {}},
        {"euro before it", -0x20ac, wxMOD_NONE, "Xb \xe2\x82\xac\xc3\xa9", 4, {7}},
        {"a control character is no text", -0x01, wxMOD_NONE, "Xb \xe2\x82\xac\xc3\xa9", 4, {}},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.key < 0)
            w.typeChar(wchar_t(-r.key));
        else
            testsupport::sendKey(w.box, r.key, r.modifiers);
        EXPECT_EQ(w.text(), r.text);
        EXPECT_EQ(w.box->cursor(), r.cursor);
        EXPECT_EQ(w.messages(), r.messages);
        EXPECT_TRUE(w.box->isActive());
    }
    // The caret stands at the cursor's measured boundary once painted.
    const int expected = w.box->measure(wxString::FromUTF8("Xb \xe2\x82\xac"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return w.box->GetCaret()->GetPosition().x == expected; },
                                       std::chrono::seconds(2)))
        << w.box->GetCaret()->GetPosition().x << " != " << expected;
    w.shoot("quicksearch-editing", green);

    // Tab hides the box, posts 6 and keeps the text; keys go to the target.
    testsupport::sendKey(w.box, WXK_TAB);
    EXPECT_FALSE(w.box->isActive());
    EXPECT_EQ(w.messages(), (std::vector<int>{6}));
    EXPECT_EQ(w.text(), "Xb \xe2\x82\xac\xc3\xa9");
    const int keysBefore = w.target->keysDown;
    testsupport::sendKey(w.box, 'q');
    EXPECT_EQ(w.target->keysDown, keysBefore + 1);
    EXPECT_EQ(w.target->chars, 1);
    EXPECT_EQ(w.text(), "Xb \xe2\x82\xac\xc3\xa9");
    w.box->deactivate();
    EXPECT_TRUE(w.messages().empty()) << "a hidden box posts no second 6";

    // Re-activating replaces the text; Escape backs out of the search: the
    // text emptied (7), the box hidden (6).
    w.box->activate(L'z', false);
    EXPECT_EQ(w.text(), "z");
    EXPECT_EQ(w.messages(), (std::vector<int>{5, 7}));
    testsupport::sendKey(w.box, WXK_ESCAPE);
    EXPECT_FALSE(w.box->isActive());
    EXPECT_EQ(w.messages(), (std::vector<int>{7, 6}));
    EXPECT_EQ(w.text(), "");

    // Return ends the search: the box hides, the text stays the filter and
    // the key is the target's (it opens the focused row).
    w.box->activate(L'r', false);
    EXPECT_EQ(w.messages(), (std::vector<int>{5, 7}));
    testsupport::sendKey(w.box, WXK_RETURN);
    EXPECT_FALSE(w.box->isActive());
    EXPECT_EQ(w.messages(), (std::vector<int>{6}));
    EXPECT_EQ(w.text(), "r");
    EXPECT_EQ(w.target->keysDown, keysBefore + 2);
}

TEST_F(GuiQuickSearch, ActivationPlacesTheBoxInTheTargetsCorner)
{
    {
        world_t w;
        w.box->activate(0, false);
        EXPECT_EQ(w.messages(), (std::vector<int>{5})) << "an empty start posts no 7";
        EXPECT_TRUE(w.box->empty());
        EXPECT_EQ(w.box->GetBackgroundColour(), green);
        const wxSize twenty = w.box->GetTextExtent(wxString(20, 'X'));
        EXPECT_EQ(w.box->GetClientSize(), twenty);
        const wxSize full = w.box->GetSize();
        EXPECT_EQ(w.box->GetPosition(), wxPoint(20 + 400 - full.x, 10 + 300 - full.y));
        EXPECT_EQ(w.box->GetCaret()->GetSize(), wxSize(2, twenty.y));
        w.shoot("quicksearch-empty", green);
    }
    {
        // Narrower than 20 "X": as wide as the target, at its left edge.
        world_t w(wxSize(50, 120));
        w.box->activate(L'n', false);
        EXPECT_EQ(w.box->GetClientSize().x, 50);
        EXPECT_EQ(w.box->GetPosition(), wxPoint(20, 10 + 120 - w.box->GetSize().y));
        w.shoot("quicksearch-narrow-target", green);
    }
    {
        // The two-argument box stands in its parent's own corner.
        world_t w(wxSize(400, 300), true);
        w.box->activate(L'p', false);
        const wxSize full = w.box->GetSize(), client = w.target->GetClientSize();
        EXPECT_EQ(w.box->GetPosition(), wxPoint(client.x - full.x, client.y - full.y));
        EXPECT_EQ(w.messages(), (std::vector<int>{5, 7}));
    }
}

TEST_F(GuiQuickSearch, ColoursClearAndContent)
{
    world_t w;
    w.box->activate(L'x', true);
    EXPECT_EQ(w.box->GetBackgroundColour(), pink);
    w.messages();
    const wxSize size = w.box->GetSize();
    auto shows = [&](const wxColour& c) {
        return [&, c](const wxImage& shot) { return guitest::at(shot, size.x - 4, size.y / 2) == c; };
    };
    EXPECT_TRUE(guitest::screenshotWhen(w.box, "quicksearch-failed", shows(pink)));
    w.box->setSearchFailed(false);
    EXPECT_TRUE(guitest::screenshotWhen(w.box, "quicksearch-found", shows(green)));
    EXPECT_TRUE(w.messages().empty()) << "colours post nothing";

    // The same text again: no 7, but the colour is set.
    w.box->content(velmora::u32string(std::wstring(L"x")), true);
    EXPECT_TRUE(w.messages().empty());
    EXPECT_EQ(w.box->GetBackgroundColour(), pink);
    w.box->content(velmora::u32string(std::wstring(L"hello")), false);
    EXPECT_EQ(w.messages(), (std::vector<int>{7}));
    EXPECT_EQ(w.text(), "hello");
    EXPECT_EQ(w.box->cursor(), 5u);
    EXPECT_EQ(w.box->GetBackgroundColour(), green);

    // clear() on a text: 7, green, and typing starts at 0.
    w.box->setSearchFailed(true);
    w.box->clear();
    EXPECT_EQ(w.messages(), (std::vector<int>{7}));
    EXPECT_TRUE(w.box->empty());
    EXPECT_EQ(w.box->GetBackgroundColour(), green);
    EXPECT_TRUE(w.box->isActive()) << "clear neither shows nor hides";
    testsupport::sendKey(w.box, 'k');
    EXPECT_EQ(w.text(), "k");
    EXPECT_EQ(w.box->cursor(), 1u);
    w.messages();
    // clear() on an empty text: nothing at all, not even the colour.
    testsupport::sendKey(w.box, WXK_BACK);
    w.messages();
    w.box->setSearchFailed(true);
    w.box->clear();
    EXPECT_TRUE(w.messages().empty());
    EXPECT_EQ(w.box->GetBackgroundColour(), pink);

    w.box->changed();
    EXPECT_EQ(w.messages(), (std::vector<int>{7}));
}

TEST_F(GuiQuickSearch, AClickPutsTheCursorAtTheNearestBoundary)
{
    world_t w;
    w.box->activate(L'W', false);
    w.box->content(velmora::u32string(std::wstring(L"Wide mill \u00e9t\u00e9 42")), false);
    const std::wstring text = L"Wide mill \u00e9t\u00e9 42";
    std::vector<int> widths;
    for (std::size_t i = 0; i <= text.size(); ++i)
        widths.push_back(w.box->measure(wxString(text.substr(0, i))));
    for (int x = 0; x <= widths.back() + 15; ++x) {
        testsupport::sendMouse(w.box, wxEVT_LEFT_DOWN, wxPoint(x, 3));
        const std::size_t got = w.box->cursor();
        int nearest = INT_MAX;
        for (int width : widths)
            nearest = std::min(nearest, std::abs(x - width));
        ASSERT_LT(got, widths.size());
        EXPECT_EQ(std::abs(x - widths[got]), nearest) << "click at " << x << " gave boundary " << got;
    }
    testsupport::sendMouse(w.box, wxEVT_LEFT_DOWN, wxPoint(0, 3));
    EXPECT_EQ(w.box->cursor(), 0u);
    testsupport::sendMouse(w.box, wxEVT_LEFT_DOWN, wxPoint(widths.back() + 40, 3));
    EXPECT_EQ(w.box->cursor(), text.size());
    w.shoot("quicksearch-clicked-end", green);
}

TEST_F(GuiQuickSearch, LosingTheFocusClosesTheBox)
{
    world_t w;
    // Shown and hidden go to every top-level window; changes only to the target.
    auto* other = new guitest::recorder_t(nullptr, "other");
    other->Show();
    pump();
    w.box->activate(L'f', false);
    w.messages();
    EXPECT_EQ(other->ids, std::vector<int>{5});
    // Another window took the focus.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, w.box->GetId());
    lost.SetEventObject(w.box);
    w.box->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(w.box->isActive());
    EXPECT_EQ(w.messages(), (std::vector<int>{6}));
    EXPECT_EQ(other->ids, (std::vector<int>{5, 6}));
    EXPECT_EQ(w.text(), "f");

    // A hidden box that gets the focus passes it on and stays hidden.
    wxFocusEvent got(wxEVT_SET_FOCUS, w.box->GetId());
    got.SetEventObject(w.box);
    w.box->GetEventHandler()->ProcessEvent(got);
    EXPECT_FALSE(w.box->isActive());
    EXPECT_TRUE(w.messages().empty());
}

}  // namespace
