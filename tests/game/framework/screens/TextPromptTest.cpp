// The text question of the tools: the desktop's dialog answers at once where it can be shown; otherwise the
// game's own prompt opens and the asker gets the text once the player confirms it, never when cancelled.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ScreenTestSupport.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "ui/UICompButton.h"
#include "ui/UICompEditbox.h"
#include "ui/UICompTextbox.h"

using namespace sctest;

namespace
{
// The fake extension call below is a lambda without captures, so what it answers and what it
// records live here and are reached through TheDesktop().
struct Desktop
{
    bool dialogs = false;
    // Null stands for a dialog the player cancelled.
    const char* answer = nullptr;
    std::vector<std::string> asked;
};

Desktop& TheDesktop()
{
    static Desktop desktop;
    return desktop;
}

class TextPromptTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The static outlives a single test, so it is put back to its defaults here; otherwise
        // questions recorded by an earlier test would still be in the list.
        TheDesktop() = Desktop();
        api.CallExtension = [](const char* name, const char*) -> const char*
        {
            if (strcmp(name, "DialogsAvailable") == 0)
            {
                return TheDesktop().dialogs ? "1" : nullptr;
            }
            // Nine characters match both "EditValue: ..." and "EditValueMultiline: ..."; the whole
            // name is recorded, so a test can tell them apart.
            if (strncmp(name, "EditValue", 9) != 0)
            {
                return nullptr;
            }
            TheDesktop().asked.push_back(name);
            return TheDesktop().answer;
        };
        prompt = ScreenTextPrompt::Register();
        // The prompt's components are built by hand under the names the tests look up, and the
        // screen is then marked as preloaded.
        prompt->uiSet = new UISet("ui/TextPrompt.xml");
        prompt->uiSet->screen = prompt;
        UICompTextbox* title = new UICompTextbox();
        title->name = "Title";
        prompt->uiSet->AddComp(title);
        box = new UICompEditbox();
        box->name = "Value";
        box->maxChars = 1024;
        prompt->uiSet->AddComp(box);
        for (const char* buttonName : {"OK", "Cancel"})
        {
            UICompButton* button = new UICompButton();
            button->name = buttonName;
            prompt->uiSet->AddComp(button);
        }
        prompt->preloaded = true;
        Manager().allScreensPreloaded = true;
        asker = Shown("Asker");
    }

    void TearDown() override
    {
        // The manager lets go of its screens while the prompt still exists; a test that stopped
        // early may have left it on the stack.
        GetScreenManager().ResetState();
        delete prompt->uiSet;
        prompt->uiSet = nullptr;
        delete prompt;
        ScreenFixture::TearDown();
    }

    // Enters the prompt fully, or runs its fade out and the update that removes it.
    void Settle()
    {
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        Manager().Update(1.0f);
    }

    bool PromptOpen() { return Manager().IsScreenInStack(prompt); }

    ScreenTextPrompt* prompt = nullptr;
    UICompEditbox* box = nullptr;
    LogScreen* asker = nullptr;
};
} // namespace

TEST_F(TextPromptTest, WithoutADesktopDialogThePromptAnswersWhenConfirmedAndNeverWhenCancelled)
{
    struct Case
    {
        const char* how;
        bool answers;
    };
    // All four ways out use the same prompt object, so a later pass also shows that nothing of the
    // previous question is left in it.
    for (Case c : {Case{"Enter", true}, Case{"OK", true}, Case{"Escape", false}, Case{"Cancel", false}})
    {
        std::vector<std::string> answers;
        // The title shown is the question without its "EditValue: " prefix, and the second
        // argument is the text the box starts with.
        ASSERT_TRUE(Screens_AskText("EditValue: Component Name", "crab",
                                    [&answers](const char* text) { answers.push_back(text); }));
        ASSERT_TRUE(PromptOpen()) << c.how;
        Settle();
        EXPECT_STREQ(prompt->title.CStr(), "Component Name");
        EXPECT_STREQ(box->text.CStr(), "crab");
        EXPECT_EQ(Manager().pointers[0].focusedComp, box) << "typing goes into the box at once";
        EXPECT_TRUE(answers.empty()) << "nothing is answered before the player confirms";
        // A second question while one is open is refused, not lost silently in the first one's place.
        EXPECT_FALSE(
            Screens_AskText("EditValue: Other", "", [&answers](const char*) { answers.push_back("x"); }));

        // The text differs from the initial "crab", so the answer must come from the box as it
        // stands at confirmation.
        box->SetText("%s", "hermit crab");
        if (strcmp(c.how, "Enter") == 0 || strcmp(c.how, "Escape") == 0)
        {
            Send(KeyEvent(CV_EVENT_KEY_DOWN, strcmp(c.how, "Enter") == 0 ? 13 : 27));
        }
        else
        {
            // The name of the case doubles as the name of the button component.
            prompt->OnClick(prompt->GetComp(c.how));
        }
        Settle();
        EXPECT_FALSE(PromptOpen()) << c.how;
        EXPECT_EQ(Manager().GetTopScreen(), asker) << c.how;
        // The refused question would have added "x", so this comparison also proves that its
        // callback was never run.
        EXPECT_EQ(answers, c.answers ? std::vector<std::string>{"hermit crab"} : std::vector<std::string>{})
            << c.how;
    }
    EXPECT_TRUE(TheDesktop().asked.empty()) << "no desktop dialog was asked";
}

TEST_F(TextPromptTest, ADesktopDialogAnswersAtOnceAndTheGamesPromptStaysClosed)
{
    TheDesktop().dialogs = true;
    // The null pass is a cancelled dialog: the question still counts as asked and returns true,
    // but the callback is not run.
    for (const char* given : {"typed", static_cast<const char*>(nullptr)})
    {
        TheDesktop().answer = given;
        std::vector<std::string> answers;
        EXPECT_TRUE(Screens_AskText("EditValueMultiline: script", "old",
                                    [&answers](const char* text) { answers.push_back(text); }));
        EXPECT_FALSE(PromptOpen());
        EXPECT_EQ(answers, given != nullptr ? std::vector<std::string>{"typed"} : std::vector<std::string>{});
    }
    EXPECT_EQ(TheDesktop().asked,
              (std::vector<std::string>{"EditValueMultiline: script", "EditValueMultiline: script"}));
}

TEST_F(TextPromptTest, TheCustomResolutionIsTypedIntoThePromptAndItsDigitsAreNoSizeKeys)
{
    program->parameters.developer_mode = 1;
    ScreenManager& m = Manager();
    m.resizeMode = true;
    // Starting from zero makes it visible whether a size was chosen, both by the stray digit and
    // by the confirmed text.
    m.resizeTo[0] = m.resizeTo[1] = 0;
    m.resizeAnimTime = 0;
    Send(KeyEvent(CV_EVENT_KEY_DOWN, '0'));
    ASSERT_TRUE(PromptOpen());
    Settle();
    EXPECT_STREQ(box->text.CStr(), "800x600");
    // '8' is the 1280x720 key of the resize mode; typed into the prompt it is only a digit.
    Send(KeyEvent(CV_EVENT_KEY_DOWN, '8'));
    EXPECT_EQ(m.resizeTo[0], 0);
    box->SetText("%s", "1024x576");
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 13));
    Settle();
    EXPECT_FALSE(PromptOpen());
    // The confirmed "1024x576" is split at the x into width and height.
    EXPECT_EQ(m.resizeTo[0], 1024);
    EXPECT_EQ(m.resizeTo[1], 576);
}

TEST_F(TextPromptTest, TheUIEditorHandsTheKeysToThePromptAndTakesThemBackAfterwards)
{
    program->parameters.developer_mode = 1;
    ScreenManager& m = Manager();
    m.editorMode = true;
    std::vector<std::string> answers;
    ASSERT_TRUE(Screens_AskText("EditValue: Component Text", "Play",
                                [&answers](const char* text) { answers.push_back(text); }));
    Settle();
    EXPECT_FALSE(m.editorMode) << "the editor would take the keys typed into the prompt";
    box->SetText("%s", "Start");
    // The key reaches the prompt because editor mode is suspended while it is open; the mode
    // returns once the prompt has closed.
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 13));
    Settle();
    EXPECT_TRUE(m.editorMode);
    EXPECT_EQ(answers, std::vector<std::string>{"Start"});
}
