// Skipped pages in a real wizard: where Next and Back lead, and when the
// forward button reads Finish.
#include <gtest/gtest.h>
#include <wx/wizard.h>

#include "dialogs/wizardpageskippable.h"
#include "guisupport.h"

namespace dialogstest {
namespace {

class GuiWizardPageSkippable : public testsupport::gui_test {};

TEST_F(GuiWizardPageSkippable, RunsOfSkippedPagesArePassedOverBothWays)
{
    auto* wizard = new wxWizard(nullptr, wxID_ANY, "Pages");
    wxWizardPageSkippable* p[5];
    for (auto*& page : p) {
        page = new wxWizardPageSkippable();
        page->Create(wizard);
    }
    // Chain links the pair in both directions, so the pass with i = 1 joins p[0] and p[1]; p[0]
    // keeps a null previous page and p[4] a null next one.
    for (int i = 1; i < 5; ++i)
        wxWizardPageSimple::Chain(p[i - 1], p[i]);

    EXPECT_EQ(p[0]->GetNext(), p[1]);
    p[1]->skip(true);
    EXPECT_EQ(p[1]->GetNext(), p[2]) << "a skipped page's own flag plays no part";
    EXPECT_EQ(p[1]->GetPrev(), p[0]);
    p[2]->skip(true);
    EXPECT_EQ(p[0]->GetNext(), p[3]) << "two neighbours skipped, one Next";
    EXPECT_EQ(p[3]->GetPrev(), p[0]) << "and one Back";
    p[4]->skip(true);
    EXPECT_EQ(p[3]->GetNext(), nullptr) << "a skipped last page: the one before is last";
    EXPECT_FALSE(wizard->HasNextPage(p[3]));
    // Pages 0, 1, 2 and 4 are now skipped, so the walk back from p[3] runs off the front and gives
    // null instead of stopping at a skipped page.
    p[0]->skip(true);
    EXPECT_EQ(p[3]->GetPrev(), nullptr);
    wizard->Destroy();
}

}  // namespace
}  // namespace dialogstest
