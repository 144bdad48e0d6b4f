// The Stage screen: whether the level runs under each screen stack, the camera's aspect every frame, its
// drawing with and without the UI and under the stage editor, and which input reaches the game.
#include <gtest/gtest.h>

#include "../../framework/ScreenTestSupport.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/GameStage.h"
#include "screens/level/Hud.h"
#include "screens/level/ScreenStage.h"

using namespace sctest;

namespace
{
// An address that stands for no real object, so it must never be dereferenced. The hooks set below
// ignore the pointer they receive and answer from State(), so it only has to be non-null.
Stage* const kStage = reinterpret_cast<Stage*>(0x5000);

// What the world hooks report about the level. The defaults describe a live one: present, not
// paused, no editor open.
struct StandIn
{
    bool paused = false;
    bool editor = false;
    bool hasStage = true;
};

// The hook lambdas capture nothing, so they and the tests meet in this one static object. It
// outlives each test, which is why SetUp puts the defaults back.
StandIn& State()
{
    static StandIn state;
    return state;
}

// Turns each callback into a log line, so a test can tell whether the screen passed a call on.
// Press and click answer true, which sets a forwarded tap apart from the false the screen gives
// when it blocks one.
class StageScreenListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Game"; }
    void Update(Stage*, float dt) override { Note("listener update " + fwtest::Format(dt)); }
    void DrawHUD() override { Note("hud"); }
    void DrawStageScreenComponent(UIComp* comp) override
    {
        Note(std::string("listener draws ") + comp->name.CStr());
    }
    void OnStageScreenMessage(const char* key, const char* value) override
    {
        Note(std::string("listener message ") + key + "=" + value);
    }
    bool OnStageScreenPress(UIComp*) override
    {
        Note("listener press");
        return true;
    }
    bool OnStageScreenClick(UIComp*) override
    {
        Note("listener click");
        return true;
    }
    // Answers false, while the tests expect true from the screen's own OnInputEvent: the screen's
    // result does not depend on the listener taking the event.
    bool OnInputEvent(cv_event_t*) override
    {
        Note("listener input");
        return false;
    }
};

class ScreenStageTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        State() = StandIn();
        EmberlineHooks& hooks = GetEmberlineHooks();
        hooks.world.GetCurrentStage = []() { return State().hasStage ? kStage : nullptr; };
        hooks.world.IsStagePaused = [](Stage*) { return State().paused; };
        hooks.world.IsStageEditorOpen = [](Stage*) { return State().editor; };
        hooks.world.UpdateStage = [](Stage*, float dt) { Note("stage update " + fwtest::Format(dt)); };
        hooks.world.RenderStage = [](Stage*) { Note("render"); };
        hooks.world.GetCameraPerspective = [](Stage*, float* n, float* f, float* fov)
        {
            *n = 100;
            *f = 5000;
            *fov = 0.5f;
            return true;
        };
        // Near, far and field of view come back unchanged from the getter above, so the fourth
        // number is the only one the screen works out itself.
        hooks.world.SetCameraPerspective = [](Stage*, float n, float f, float fov, float aspect)
        {
            Note("perspective " + fwtest::Format(n) + " " + fwtest::Format(f) + " " + fwtest::Format(fov) +
                 " " + fwtest::Format(aspect));
        };
        // The core owns the listener once it is added, so TearDown does not delete it.
        listener = new StageScreenListener();
        GetEmberlineCore().AddListener(listener);
        // Another test's game listener may still be the active one: this test's listener takes over.
        GetEmberlineCore().SetActiveListener("Game");
        // SetDrawUI writes straight through the setting it looks up, so the settings have to be
        // declared before a test runs.
        GetEmberlineCore().DeclareEngineSettings();

        stage = ScreenStage_Register();
        // The test builds the screen's components itself.
        stage->uiSet = new UISet("ui/Stage.xml");
        stage->uiSet->screen = stage;
        // These three flags are set by hand because Preload, which sets the last two itself, is
        // not run here.
        stage->preloaded = true;
        stage->hidesScreensBelow = true;
        stage->selectorDisabled = true;
    }

    void TearDown() override
    {
        // The stack is emptied first, while the stage it may still hold is alive. The UI set is
        // then freed and its pointer cleared before the screen itself is destroyed.
        Manager().ResetState();
        delete stage->uiSet;
        stage->uiSet = nullptr;
        ScreenStage_Destroy();
        GetEmberlineCore().Shutdown();
        ScreenFixture::TearDown();
    }

    // The zero-length update and the full second after it bring the stack to rest, so tests do not
    // start in the middle of a fade.
    void ShowStage()
    {
        Manager().PushScreen(stage, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
    }

    // Puts a named screen above whatever is on the stack and returns it, so the caller can pop it
    // or look at its state.
    LogScreen* Over(const char* name)
    {
        LogScreen* screen = MakeScreen(name);
        screen->preloaded = true;
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        return screen;
    }

    // Clears the log first, so counts taken after this call cover exactly one Update. The two
    // counts are added because either step length means the level ran; a dt of 0.001 would match
    // both and give 2, hence false.
    bool StageAdvances(float dt = 0.25f)
    {
        Log().clear();
        stage->Update(dt);
        // Under the engine settings the stage crawls at 1 ms.
        return Count("stage update " + fwtest::Format(dt)) + Count("stage update 0.001") == 1;
    }

    // The cast is unchecked: the setting must exist and be a boolean.
    static void SetDrawUI(bool value)
    {
        static_cast<KeyValueBoolean*>(GetEmberlineCore().GetSetting(SETTING_DRAW_UI))->value = value;
    }

    ScreenStage* stage = nullptr;
    StageScreenListener* listener = nullptr;
};
} // namespace

TEST_F(ScreenStageTest, RegistersUnderItsName)
{
    EXPECT_EQ(Screen::FindScreen("Stage"), stage);
    EXPECT_EQ(stage->GetControllingPlayerCount(), 0);
}

TEST_F(ScreenStageTest, LevelRunsOnlyUnderTheScreensThatLetItRun)
{
    ShowStage();
    EXPECT_TRUE(StageAdvances());

    // Each name is looked at alone above the stage, as the loop pops one screen before it pushes
    // the next.
    struct Case
    {
        const char* over;
        bool runs;
    } cases[] = {
        {"PauseMenu", false},    {"TutorialOverlay", true},        {"EngineSettings", true},
        {"OnPlayerDead", true},  {"TimelineTransitionFade", true}, {"LevelEnded", false},
        {"PopupMessage", false},
    };
    for (const Case& c : cases)
    {
        LogScreen* screen = Over(c.over);
        EXPECT_EQ(StageAdvances(), c.runs) << c.over;
        // The camera takes the aspect every frame, running or not.
        EXPECT_EQ(Count("perspective 100 5000 0.5 1.33333"), 1) << c.over;
        Manager().PopScreen(screen, false);
        Manager().Update(0.0f);
    }
    EXPECT_TRUE(StageAdvances());
}

TEST_F(ScreenStageTest, FreeFlyCameraRunsTheLevelWhileControlIsHeld)
{
    ShowStage();
    Over("EditorFlyMode");
    EXPECT_FALSE(StageAdvances());
    // Pressed and not released, so Control still counts as held during the update that follows.
    Key(17, true);
    EXPECT_TRUE(StageAdvances());
}

TEST_F(ScreenStageTest, StageEditorStopsTheGameAndItsHud)
{
    ShowStage();
    // State().editor stays false here: it is the screen on the stack that stops the level, not the
    // hook's answer.
    Over("StageEditor");
    EXPECT_FALSE(StageAdvances());
    stage->uiSet->AddComp(new LogComp("Stage", 0, 0, 10, 10));
    LogComp* piece = new LogComp("hud_piece", 0, 0, 10, 10);
    // Custom drawing is what sends a component to the listener, so a count of 0 below means the
    // screen held it back.
    piece->custom_draw = true;
    stage->uiSet->AddComp(piece);
    Log().clear();
    stage->Draw();
    // Only the stage game's drawing: the level picture, no components.
    EXPECT_EQ(Count("render"), 1);
    EXPECT_EQ(Count("listener draws hud_piece"), 0);
}

TEST_F(ScreenStageTest, PausedStageStillRunsTheListenersUpdate)
{
    ShowStage();
    // Only the world's update is held back; the listener still gets the whole 0.25 step.
    State().paused = true;
    Log().clear();
    stage->Update(0.25f);
    EXPECT_EQ(Count("stage update 0.25"), 0);
    EXPECT_EQ(Count("listener update 0.25"), 1);
}

TEST_F(ScreenStageTest, ComponentsBeforeTheStagePictureLieUnderIt)
{
    ShowStage();
    auto addCustom = [&](const char* name)
    {
        LogComp* comp = new LogComp(name, 0, 0, 10, 10);
        comp->custom_draw = true;
        stage->uiSet->AddComp(comp);
    };
    // Components are drawn in the order they are added, and the one named "Stage" marks the place
    // where the level picture is rendered.
    addCustom("backdrop");
    addCustom("Stage");
    addCustom("mech_place");
    Log().clear();
    stage->Draw();
    int backdrop = IndexOf("listener draws backdrop");
    int level = IndexOf("render");
    int hud = IndexOf("listener draws mech_place");
    // Checked before the order is compared, since a negative index for a missing backdrop would
    // pass the "less than" test.
    ASSERT_GE(backdrop, 0);
    ASSERT_GE(level, 0);
    ASSERT_GE(hud, 0);
    EXPECT_LT(backdrop, level);
    EXPECT_LT(level, hud);

    // Without the UI only the level is drawn.
    SetDrawUI(false);
    Log().clear();
    stage->Draw();
    EXPECT_EQ(Count("render"), 1);
    EXPECT_EQ(Count("listener draws mech_place"), 0);
}

TEST_F(ScreenStageTest, TapsReachTheGameOnlyWhileTheStageIsLive)
{
    ShowStage();
    // Lives on the stack and is passed in directly. It is never added to the UI set, which would
    // otherwise share its ownership.
    LogComp pause("Pause", 0, 0, 10, 10);
    EXPECT_TRUE(stage->OnPress(&pause));
    EXPECT_TRUE(stage->OnClick(&pause));
    EXPECT_EQ(Count("listener press"), 1);
    EXPECT_EQ(Count("listener click"), 1);

    // Mode 0 sets only the pause, mode 1 only the editor, so each has to block taps by itself.
    for (int mode = 0; mode < 2; ++mode)
    {
        State().paused = mode == 0;
        State().editor = mode == 1;
        Log().clear();
        EXPECT_FALSE(stage->OnPress(&pause));
        EXPECT_FALSE(stage->OnClick(&pause));
        EXPECT_TRUE(Log().empty());
    }
    // The engine settings button is the stage game's, even while paused.
    LogScreen* settings = MakeScreen("EngineSettings");
    // The click pushes this screen, not the test, so it must already count as preloaded.
    settings->preloaded = true;
    LogComp button("EngineSettings", 0, 0, 10, 10);
    EXPECT_TRUE(stage->OnClick(&button));
    EXPECT_TRUE(Manager().IsScreenInStack(settings));
}

TEST_F(ScreenStageTest, InputEventsOnlyWhileOnTop)
{
    ShowStage();
    cv_event_t key = KeyEvent(CV_EVENT_KEY_DOWN, 65);
    EXPECT_TRUE(stage->OnInputEvent(&key));
    EXPECT_EQ(Count("listener input"), 1);
    Over("PauseMenu");
    Log().clear();
    // The event still counts as handled under another screen, but the listener is not asked.
    EXPECT_TRUE(stage->OnInputEvent(&key));
    EXPECT_EQ(Count("listener input"), 0);
}

TEST_F(ScreenStageTest, MessagesAndResolutionChanges)
{
    ShowStage();
    stage->OnScreenMessage("ShowHud", "1");
    EXPECT_EQ(Count("listener message ShowHud=1"), 1);
    // With the editor open, messages stop at the screen and do not reach the listener.
    State().editor = true;
    stage->OnScreenMessage("ShowHud", "0");
    EXPECT_EQ(Count("listener message ShowHud=0"), 0);
    State().editor = false;

    // The manager's size and the arguments agree, and 1000 / 500 gives the aspect of 2 expected
    // below.
    Manager().width = 1000;
    Manager().height = 500;
    Log().clear();
    stage->OnResolutionChanged(1000, 500);
    EXPECT_EQ(Count("perspective 100 5000 0.5 2"), 1);
}

TEST_F(ScreenStageTest, EnteringFadesTheLoadingScreenOut)
{
    // Pushed first, so the stage enters above it; entering is what marks it as leaving.
    LogScreen* loading = Over("Loading");
    ShowStage();
    EXPECT_TRUE(loading->leaving);
}

TEST_F(ScreenStageTest, PreloadsWithoutItsUIFile)
{
    delete stage->uiSet;
    stage->uiSet = nullptr;
    // SetUp turned both flags on, so they are turned off here; otherwise the checks below would
    // pass without Preload doing anything.
    stage->selectorDisabled = false;
    stage->hidesScreensBelow = false;
    // The test data holds no UI file for the screen: the level still gets its screen.
    EXPECT_TRUE(stage->Preload());
    EXPECT_TRUE(stage->selectorDisabled);
    EXPECT_TRUE(stage->hidesScreensBelow);
    EXPECT_EQ(stage->GetControllingPlayerCount(), 0);
    // The HUD is one shared object, so whatever Preload put there must not reach the next test.
    Hud::Get().Clear();
}

TEST_F(ScreenStageTest, WithoutAStageNothingRuns)
{
    ShowStage();
    // The stage goes away after the screen is shown. Unlike a pause, this also silences the
    // listener's update and the camera's perspective, so the log stays empty.
    State().hasStage = false;
    Log().clear();
    stage->Update(0.25f);
    EXPECT_TRUE(Log().empty());
}
