// The editors menu launches the tools by screen name, replaces itself by the mods screen, opens the stage
// editor on a new 20 by 16 stage or on a chosen stage file, and creates the mods folder; the editor popup
// shows its captions and answers the pressed one to its reply screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EditorScreensTestSupport.h"
#include "editors/ScreenEditors.h"
#include "ui/UICompButton.h"

using namespace edtest;

namespace
{
// Holds the registered menu. Target screens are made by the tests that need them, so each test
// decides what the menu finds under a name.
class EditorsMenuTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        menu = Editor<ScreenEditors>("Editors");
        ASSERT_NE(menu, nullptr);
        // One component is enough, because the tests click with temporary components and do not
        // look the buttons up.
        GiveComps(menu, {{"Back", "BUTTON"}});
    }

    // Passes a temporary button with the given name straight to the screen. No fade-out is run
    // here, so a test whose click closes a screen has to call RunFadeOut before it looks at the
    // stack.
    void ClickByName(Screen* screen, const char* name)
    {
        UIComp button;
        button.name = name;
        button.type = UICOMP_BUTTON;
        screen->OnClick(&button);
    }

    // Lists the names from the bottom of the stack to the top: {"MainMenu", "Mods"} means that
    // Mods is on top.
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> names;
        for (Screen* screen : Manager().stack)
        {
            names.push_back(screen->GetName());
        }
        return names;
    }

    ScreenEditors* menu = nullptr;
};

TEST_F(EditorsMenuTest, ButtonsPushTheToolsByName)
{
    struct Case
    {
        const char* button;
        const char* screen;
    };
    for (Case c :
         {Case{"ActorTypeEditor", "ActorTypeEditor"}, Case{"ParticleEffectEditor", "ParticleEffectEditor"},
          Case{"ModelViewer", "ModelViewer"}, Case{"EngineSettings", "EngineSettings"}})
    {
        SCOPED_TRACE(c.button);
        // The menu is the same object in every round, so the stack is emptied and its enter state
        // reset before it is shown again.
        ResetStack();
        // Stand-ins, found before the registered screens of the same name.
        sctest::LogScreen* target = MakeScreen(c.screen);
        Show(menu);
        ClickByName(menu, c.button);
        // Compares pointers, not names, since "EngineSettings" also exists as a registered screen
        // with the same name.
        EXPECT_EQ(Manager().GetTopScreen(), target);
        // A tool opens over the menu, which stays in the stack, whereas Mods replaces it.
        EXPECT_TRUE(Manager().IsScreenInStack(menu));
    }
    // Names the menu does not know change nothing.
    ResetStack();
    Show(menu);
    ClickByName(menu, "Unknown");
    EXPECT_EQ(Manager().GetTopScreen(), menu);
}

TEST_F(EditorsMenuTest, ModsTakesTheMenusPlace)
{
    // Gives the menu something to stand on, so the stack check shows that the menu alone was
    // removed.
    sctest::LogScreen* below = Shown("MainMenu");
    sctest::LogScreen* mods = MakeScreen("Mods");
    Show(menu);
    ClickByName(menu, "Mods");
    RunFadeOut();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu", "Mods"}));
    EXPECT_EQ(Manager().GetTopScreen(), mods);
    (void)below;
}

TEST_F(EditorsMenuTest, StageEditorStartsFromAnEmptyTwentyBySixteenStage)
{
    // Starts from 7 by 5 cells with one marker, so the size of 20 by 16 and the missing marker
    // below can only result from the click.
    ASSERT_TRUE(stage.Init(7, 5, 60, 2));
    stage.CreateMarker(Vector3{10, 10, 0}, 20.0f);
    ReplyScreen* editor = new ReplyScreen("StageEditor");
    owned.push_back(editor);
    Show(menu);
    ClickByName(menu, "StageEditor");
    EXPECT_EQ(stage.GetWidth(), 20);
    EXPECT_EQ(stage.GetHeight(), 16);
    EXPECT_EQ(stage.GetCellSize(), 60);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 0);
    // The order matters as well as the content. The first two messages carry an empty text and not
    // null, which ReplyScreen would have written as "(null)".
    EXPECT_EQ(editor->messages,
              (std::vector<std::string>{"PushUndo=", "CenterStage=", "EnterMode=RESTART_STAGE"}));
}

TEST_F(EditorsMenuTest, AChosenStageFileOpensInTheStageEditorAndCancellingLeavesTheStage)
{
    WriteFile("stages/arena.xml", "<?xml version=\"1.0\"?><root></root>");
    ReplyScreen* editor = new ReplyScreen("StageEditor");
    owned.push_back(editor);
    ASSERT_TRUE(stage.Init(7, 5, 60, 2));
    Show(menu);
    ClickByName(menu, "OpenStageInStageEditor");
    Screen* picker = Manager().GetTopScreen();
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->GetName(), "FilePicker");
    // Cancelled: no answer, the stage as it was.
    picker->OnBackAction();
    RunFadeOut();
    EXPECT_EQ(Manager().GetTopScreen(), menu);
    EXPECT_TRUE(editor->messages.empty());
    EXPECT_EQ(stage.GetWidth(), 7);

    // Sends the menu the answer directly, in place of choosing a line in the picker. The menu then
    // has to load the stage, mark it as edited and not as tested, and send the same three messages
    // as for a new stage.
    menu->OnScreenMessage("OpenStage", "stages/arena.xml");
    EXPECT_TRUE(stage.editing);
    EXPECT_FALSE(stage.testingFromEditor);
    EXPECT_EQ(editor->messages,
              (std::vector<std::string>{"PushUndo=", "CenterStage=", "EnterMode=RESTART_STAGE"}));
}

TEST_F(EditorsMenuTest, OpenMyDocumentsCreatesTheModsFolder)
{
    cv_file_info_t info;
    // The user folder lies in the fixture's fresh temporary folder, so the mods folder cannot be
    // left over from an earlier run.
    EXPECT_FALSE(CV_File_GetFileInfo("docs://Emberline Mods", &info));
    // The menu has not been shown here; the click works without it being on the stack.
    ClickByName(menu, "OpenMyDocuments");
    EXPECT_TRUE(CV_File_GetFileInfo("docs://Emberline Mods", &info));
}

TEST_F(EditorsMenuTest, BackClosesTheMenu)
{
    Show(menu);
    ClickByName(menu, "Back");
    RunFadeOut();
    EXPECT_FALSE(Manager().IsScreenInStack(menu));
}

// ---------------------------------------------------------------------------------------------------------
// Popups

class EditorPopupTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        popup = Editor<ScreenEditorPopup>("EditorPopup");
        ASSERT_NE(popup, nullptr);
        GiveComps(
            popup,
            {{"Title", "TEXTBOX"}, {"Button_0", "BUTTON"}, {"Button_1", "BUTTON"}, {"Button_2", "BUTTON"}});
        reply = new ReplyScreen("Asker");
        owned.push_back(reply);
        // Unlike in the selector's tests, this screen is never pushed: the popup has to find it by
        // the name given in its "ReplyScreen" message.
        reply->preloaded = true;
    }

    // The number in the component's name is also the index of the caption it shows, so Button(1)
    // shows the second caption.
    UIComp* Button(int i) { return popup->GetComp(String::Format("Button_%d", i).CStr()); }

    ScreenEditorPopup* popup = nullptr;
    ReplyScreen* reply = nullptr;
};

// The count is the number of commas plus one, with null and empty text giving 0. "Yes,No,"
// therefore counts 3, the last one empty, and "a,b,c,d" counts 4 although the popup has three
// buttons. Asking for an index past the end, as with "OK" and 1, gives an empty text.
TEST_F(EditorPopupTest, CaptionsAreCountedAndCut)
{
    struct Case
    {
        const char* captions;
        int count;
        const char* second;
    };
    for (Case c : {Case{nullptr, 0, ""}, Case{"", 0, ""}, Case{"OK", 1, ""}, Case{"Yes,No", 2, "No"},
                   Case{"Yes,No,", 3, "No"}, Case{"a,b,c,d", 4, "b"}})
    {
        SCOPED_TRACE(c.captions != nullptr ? c.captions : "(null)");
        EXPECT_EQ(ScreenEditorPopup::CountCaptions(c.captions), c.count);
        EXPECT_STREQ(ScreenEditorPopup::GetCaption(c.captions, 1).CStr(), c.second);
    }
    // A caption of 1100 characters comes back empty, not shortened.
    const std::string huge(1100, 'x');
    EXPECT_STREQ(ScreenEditorPopup::GetCaption(huge.c_str(), 0).CStr(), "");
}

TEST_F(EditorPopupTest, ButtonsShowTheCaptions)
{
    // The trailing comma makes a third, empty caption, and its button is still shown, without
    // text.
    popup->buttons = "Save,Discard,";
    Show(popup);
    EXPECT_TRUE(Button(0)->visible);
    EXPECT_TRUE(Button(1)->visible);
    EXPECT_TRUE(Button(2)->visible);
    EXPECT_STREQ(ScreenManager::GetCompText(Button(1)).CStr(), "Discard");
    EXPECT_STREQ(ScreenManager::GetCompText(Button(2)).CStr(), "");
    // The popup has to leave completely before it is shown again, because the captions are applied
    // to the buttons when it enters.
    popup->OnBackAction();
    RunFadeOut();
    popup->buttons = "OK";
    Show(popup);
    EXPECT_TRUE(Button(0)->visible);
    EXPECT_FALSE(Button(1)->visible);
    EXPECT_FALSE(Button(2)->visible);
}

TEST_F(EditorPopupTest, APressedButtonAnswersItsCaptionAndBackAnswersNothing)
{
    // The popup is set up by messages before it is pushed. These values stay on it, so the later
    // Show calls in this test need not send them again.
    popup->OnScreenMessage("Buttons", "Keep,Drop");
    popup->OnScreenMessage("ReplyScreen", "Asker");
    popup->OnScreenMessage("ReplyKey", "Choice");
    Show(popup);
    EXPECT_TRUE(popup->OnClick(Button(1)));
    RunFadeOut();
    EXPECT_EQ(reply->messages, (std::vector<std::string>{"Choice=Drop"}));
    // A component that is no button does nothing.
    UIComp text;
    text.type = UICOMP_TEXTBOX;
    EXPECT_FALSE(popup->OnClick(&text));

    reply->messages.clear();
    Show(popup);
    popup->OnBackAction();
    RunFadeOut();
    // Going back does send the key, with a null value, whereas cancelling the value selector sends
    // no message at all.
    EXPECT_EQ(reply->messages, (std::vector<std::string>{"Choice=(null)"}));

    // Without a reply key nothing is sent.
    reply->messages.clear();
    // The reply screen's name stays set, so the missing key alone is what stops the answer.
    popup->replyKey.Clear();
    Show(popup);
    popup->OnClick(Button(0));
    RunFadeOut();
    EXPECT_TRUE(reply->messages.empty());
}
} // namespace
