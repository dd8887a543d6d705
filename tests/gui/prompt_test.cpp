/*
 * Checks which prompt answers the program's questions and how the scripted one behaves in tests. A
 * scripted_prompt_t installs itself when built and puts the earlier prompt back when destroyed; in
 * between it answers boxes in the expected order and records boxes and addresses. A mismatch
 * becomes a test failure, which EXPECT_NONFATAL_FAILURE catches here.
 */
#include "gui/prompt.h"

#include <stdexcept>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/string.h>

#include "guisupport.h"
#include "scripted_prompt.h"

namespace {

using testsupport::scripted_prompt_t;

class GuiPrompt : public testsupport::gui_test {};

TEST_F(GuiPrompt, AskingWithNothingInstalledOrOffTheGuiThreadIsALogicError)
{
    // setPrompt returns the prompt it replaces, so one call both clears it and shows that none was
    // left.
    ASSERT_EQ(gui::setPrompt(nullptr), nullptr) << "a test left a prompt installed";
    EXPECT_THROW(gui::prompt(), std::logic_error);

    scripted_prompt_t script;
    EXPECT_EQ(&gui::prompt(), &script);
    bool threw = false;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the whole program, so it is caught
        // here and reported through the flag, read after join().
        try {
            gui::prompt();
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    worker.join();
    EXPECT_TRUE(threw);
}

TEST_F(GuiPrompt, ScriptAnswersBoxByBoxAndRecordsBoxesAndUrls)
{
    scripted_prompt_t script;
    script.expect("Confirm", wxOK).expect("Error", wxOK, "it broke");
    EXPECT_EQ(gui::prompt().ask(nullptr, "Confirm", "go online?", wxOK | wxCANCEL, wxICON_QUESTION), wxOK);
    EXPECT_EQ(gui::prompt().ask(nullptr, "Error", "it broke", wxOK, wxICON_ERROR), wxOK);
    EXPECT_TRUE(gui::prompt().launch("https://example.invalid/a"));
    // Changes only the answer; the address is still recorded.
    script.launchResult(false);
    EXPECT_FALSE(gui::prompt().launch("https://example.invalid/b"));

    ASSERT_EQ(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes[0].text, "go online?");
    EXPECT_EQ(script.boxes[0].buttons, wxOK | wxCANCEL);
    EXPECT_EQ(script.boxes[0].icon, wxICON_QUESTION);
    EXPECT_EQ(script.urls, (std::vector<wxString>{"https://example.invalid/a", "https://example.invalid/b"}));
}

TEST_F(GuiPrompt, ScriptFailsTheTestOnABoxItDidNotExpect)
{
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_prompt_t script;
            answer = gui::prompt().ask(nullptr, "Delete?", "really", wxYES_NO | wxCANCEL, wxICON_QUESTION);
        },
        "unexpected box: caption 'Delete?'");
    EXPECT_EQ(answer, wxCANCEL) << "answered with the most cautious button";

    // The macro wants exactly one failure, so the unanswered "Confirm" must not be reported as
    // well.
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_prompt_t script;
            script.expect("Confirm", wxYES);
            answer = gui::prompt().ask(nullptr, "Other", "text", wxYES_NO, wxICON_QUESTION);
        },
        "where the script expects caption 'Confirm'");
    EXPECT_EQ(answer, wxNO);

    EXPECT_NONFATAL_FAILURE(
        {
            scripted_prompt_t script;
            script.expect("Confirm", wxYES);
            gui::prompt().ask(nullptr, "Confirm", "text", wxOK | wxCANCEL, wxICON_QUESTION);
        },
        "is not a button of box");

    // The failure comes when the script is destroyed, so its scope must close inside the macro.
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_prompt_t script;
            script.expect("Never", wxOK);
        },
        "expected box never asked: caption 'Never'");
}

TEST_F(GuiPrompt, ScriptRestoresThePromptItReplaced)
{
    // Scripts nest, and must end in reverse order for each to restore the right one.
    scripted_prompt_t outer;
    {
        scripted_prompt_t inner;
        EXPECT_EQ(&gui::prompt(), &inner);
    }
    EXPECT_EQ(&gui::prompt(), &outer);
}

}  // namespace
