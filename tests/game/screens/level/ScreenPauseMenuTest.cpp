// The pause menu: the Stage screen's "Pause" button pushes it once, the level stands still under it, each
// button does its job (resume, options over it, restart as the level-ended screen does, quit to the main
// menu), and Esc or a pad's start button resume.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/DirectorListener.h"
#include "screens/level/ScreenPauseMenu.h"
#include "screens/level/ScreenStage.h"

using namespace menutest;

namespace
{
Stage* const kStage = reinterpret_cast<Stage*>(0x5000);
bool s_stagePaused = false;

// The game's listener leaves the pause button to the screen.
class PauseListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "PauseTest"; }
    bool OnStageScreenClick(UIComp*) override { return false; }
};

class ScreenPauseMenuTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        s_stagePaused = false;
        EmberlineWorldHooks& world = GetEmberlineHooks().world;
        savedWorld = world;
        world.GetCurrentStage = []() { return kStage; };
        world.IsStagePaused = [](Stage*) { return s_stagePaused; };
        world.IsStageEditorOpen = [](Stage*) { return false; };
        world.UpdateStage = [](Stage*, float) { Event("stage update"); };
        // The core owns its listeners.
        GetEmberlineCore().AddListener(new PauseListener());
        // Ahead of any game listener an earlier test left in the core.
        GetEmberlineCore().SetActiveListener("PauseTest");
        GetEmberlineCore().DeclareEngineSettings();

        stage = ScreenStage_Register();
        stage->uiSet = new UISet("ui/Stage.xml");
        stage->uiSet->screen = stage;
        stage->preloaded = true;
        stage->hidesScreensBelow = true;
        stage->selectorDisabled = true;
        pauseButton = AddComp(stage, "Pause", UICOMP_BUTTON, 0.94f, 0.05f);

        menu = ScreenPauseMenu_Register();
        menu->preloaded = true;
        menu->uiSet = new UISet("ui/PauseMenu.xml");
        menu->uiSet->screen = menu;
        for (const char* name : {"Resume", "Options", "Restart", "Quit"})
        {
            buttons[name] = AddComp(menu, name, UICOMP_BUTTON);
        }
        options = StandIn("Gameplay");
        // Input reaches the top screen once the screens are all preloaded.
        Manager().allScreensPreloaded = true;
        GameDirector::Get().GetLevelParameters().level = 4;
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenPauseMenu_Destroy();
        delete stage->uiSet;
        stage->uiSet = nullptr;
        ScreenStage_Destroy();
        GetEmberlineCore().Shutdown();
        GetEmberlineHooks().world = savedWorld;
        MenuFixture::TearDown();
    }

    // Fades in and out run to their end.
    void Settle()
    {
        for (float dt : {0.0f, 1.0f, 1.0f})
        {
            Manager().Update(dt);
        }
    }

    // The level and its pause menu on top, as Esc leaves them.
    void ShowPaused()
    {
        Manager().PushScreen(stage, 0);
        Settle();
        Manager().ClickComponent(pauseButton, stage->uiSet);
        Settle();
        ASSERT_EQ(Manager().GetTopScreen(), menu);
    }

    bool StageAdvances()
    {
        Events().clear();
        stage->Update(0.25f);
        return HasEvent("stage update");
    }

    EmberlineWorldHooks savedWorld;
    ScreenStage* stage = nullptr;
    ScreenPauseMenu* menu = nullptr;
    sctest::LogScreen* options = nullptr;
    UIComp* pauseButton = nullptr;
    std::map<std::string, UIComp*> buttons;
};
} // namespace

TEST_F(ScreenPauseMenuTest, ThePauseButtonOpensTheMenuOnceAndTheLevelStandsStill)
{
    Manager().PushScreen(stage, 0);
    Settle();
    EXPECT_TRUE(StageAdvances());
    EXPECT_EQ(Screen::FindScreen("PauseMenu"), menu);

    Manager().ClickComponent(pauseButton, stage->uiSet);
    Settle();
    EXPECT_EQ(Manager().GetTopScreen(), menu);
    EXPECT_FALSE(StageAdvances());
    // A second click (the menu being on top, only a direct call reaches the stage) pushes nothing more.
    EXPECT_TRUE(stage->OnClick(pauseButton));
    EXPECT_EQ(Manager().stack.count, 2);

    // Resumed: the level runs again.
    EXPECT_TRUE(menu->OnClick(buttons["Resume"]));
    Settle();
    EXPECT_FALSE(Manager().IsScreenInStack(menu));
    EXPECT_TRUE(StageAdvances());

    // A stage the game paused itself takes no taps, the pause button included.
    s_stagePaused = true;
    EXPECT_FALSE(stage->OnClick(pauseButton));
    EXPECT_FALSE(Manager().IsScreenInStack(menu));
}

TEST_F(ScreenPauseMenuTest, EachButtonDoesItsJob)
{
    ShowPaused();
    // Options open over the menu; the level still stands still.
    menu->OnClick(buttons["Options"]);
    Settle();
    EXPECT_EQ(Manager().GetTopScreen(), options);
    EXPECT_TRUE(Manager().IsScreenInStack(menu));
    EXPECT_FALSE(StageAdvances());
    Manager().PopScreen(options, false);
    Settle();

    // Restart: the menu goes and the director starts the same level again.
    Events().clear();
    menu->OnClick(buttons["Restart"]);
    Settle();
    EXPECT_FALSE(Manager().IsScreenInStack(menu));
    EXPECT_TRUE(HasEvent("director level 4"));

    // Quit asks first; only the confirmation's answer switches to the main menu.
    ShowPaused();
    Events().clear();
    menu->OnClick(buttons["Quit"]);
    EXPECT_FALSE(HasEvent("switch MainMenu"));
    menu->OnScreenMessage("QuitToMainMenu", "");
    EXPECT_TRUE(HasEvent("switch MainMenu"));
    EXPECT_FALSE(HasEvent("director level 4"));
}

TEST_F(ScreenPauseMenuTest, EscAndAPadsStartButtonResume)
{
    struct Case
    {
        int key;
        bool resumes;
    } const cases[] = {{27, true},
                       {CV_INPUT_GAMEPAD_START, true},
                       {CV_INPUT_GAMEPAD_START + 3 * CV_INPUT_GAMEPAD_STRIDE, true},
                       {CV_INPUT_GAMEPAD_B + CV_INPUT_GAMEPAD_STRIDE, true},
                       {'A', false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ShowPaused();
        Send(KeyEvent(CV_EVENT_KEY_DOWN, c.key));
        Settle();
        EXPECT_EQ(Manager().IsScreenInStack(menu), !c.resumes);
        EXPECT_EQ(Manager().GetTopScreen() == stage, c.resumes);
        Manager().PopScreen(menu, false);
        Manager().PopScreen(stage, false);
        Settle();
    }
    // Under the options Esc is theirs: the menu stays.
    ShowPaused();
    menu->OnClick(buttons["Options"]);
    Settle();
    menu->OnBackAction();
    EXPECT_TRUE(Manager().IsScreenInStack(menu));
    EXPECT_FALSE(menu->leaving);
}

TEST_F(ScreenPauseMenuTest, TheGameListenerOpensItOnEscAndWhenTheFocusIsLost)
{
    EmberlineScreenHooks saved = GetEmberlineHooks().screens;
    GetEmberlineHooks().screens.PushScreen = [](const char* name, int depth)
    { GetScreenManager().PushScreenByName(name, depth); };
    DirectorListener game;
    Manager().PushScreen(stage, 0);
    Settle();

    // Esc clicks the level's pause button.
    cv_event_t esc = KeyEvent(CV_EVENT_KEY_DOWN, 27);
    game.OnInputEvent(&esc);
    Settle();
    EXPECT_EQ(Manager().GetTopScreen(), menu);
    EXPECT_FALSE(StageAdvances());
    menu->Resume();
    Settle();
    EXPECT_EQ(Manager().GetTopScreen(), stage);

    // The application loses the focus: the menu is pushed over the level.
    cv_event_t focus;
    memset(&focus, 0, sizeof(focus));
    focus.type = CV_EVENT_FOCUS;
    CV_EventSet<uint8_t>(&focus, CV_EVENT_AT_FLAG, 1);
    EXPECT_TRUE(game.OnInputEvent(&focus));
    Settle();
    EXPECT_EQ(Manager().GetTopScreen(), menu);
    EXPECT_FALSE(StageAdvances());
    GetEmberlineHooks().screens = saved;
}
