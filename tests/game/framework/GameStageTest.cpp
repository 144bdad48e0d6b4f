// The stage game: its registry, its update, draw order and input with stand-in stage hooks, and the glow
// chain it builds for bloom.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenTestSupport.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/GameStage.h"
#include "options/GameOptions.h"

using namespace sctest;

namespace
{
Stage* const kStage = reinterpret_cast<Stage*>(0x5000);
SOActor* const kActors[2] = {reinterpret_cast<SOActor*>(0x6001), reinterpret_cast<SOActor*>(0x6002)};

struct StandIn
{
    bool paused = false;
    bool editor = false;
    const char* profileStage = nullptr;
};

StandIn& State()
{
    static StandIn state;
    return state;
}

std::string ActorName(SOActor* actor)
{
    return actor == kActors[0] ? "a0" : "a1";
}

class StageListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Game"; }
    void OnStageUpdated(Stage*, float dt) override { Note("stage updated " + fwtest::Format(dt)); }
    void Update(Stage*, float dt) override { Note("listener update " + fwtest::Format(dt)); }
    void DrawActorOverlay(SOActor* actor) override { Note("listener overlay " + ActorName(actor)); }
    void DrawStageExtras(Stage*) override { Note("extras"); }
    void DrawHUD() override { Note("hud"); }
    bool OnInputEvent(cv_event_t*) override
    {
        Note("listener input");
        return handleInput;
    }
    bool handleInput = false;
};

class GameStageTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        State() = StandIn();
        EmberlineHooks& hooks = GetEmberlineHooks();
        hooks.world.GetCurrentStage = []() { return kStage; };
        hooks.world.IsStagePaused = [](Stage*) { return State().paused; };
        hooks.world.IsStageEditorOpen = [](Stage*) { return State().editor; };
        hooks.world.UpdateStage = [](Stage*, float dt) { Note("stage update " + fwtest::Format(dt)); };
        hooks.world.LoadStage = [](Stage*, const char* file) { Note(std::string("load ") + file); };
        hooks.world.InitStage = [](Stage*, int w, int h, float size, int flags)
        {
            Note("init " + std::to_string(w) + "x" + std::to_string(h) + " " + fwtest::Format(size) + " " +
                 std::to_string(flags));
        };
        hooks.world.StartStageGame = [](Stage*) { Note("start game"); };
        hooks.world.RenderStage = [](Stage*) { Note("render"); };
        hooks.world.PushCameraTransforms = [](Stage*) { Note("push camera"); };
        hooks.world.PopCameraTransforms = [](Stage*) { Note("pop camera"); };
        hooks.world.DrawDebugShapes = [](Stage*) { Note("debug shapes"); };
        hooks.world.DrawPathfindingConnections = [](Stage*) { Note("pathfinding"); };
        hooks.actors.ForEachVisibleActor = [](Stage*, void (*visit)(SOActor*, void*), void* context)
        {
            for (SOActor* actor : kActors)
            {
                visit(actor, context);
            }
        };
        hooks.actors.DrawRendererOverlay = [](SOActor* actor)
        { Note("renderer overlay " + ActorName(actor)); };
        Options_ProfileValueHooks().getProfileValue = [](const char*, const char*, const char*)
        { return State().profileStage; };
        graphics.SetRenderStateEnabled = [](int index, int value)
        { Note("state " + std::to_string(index) + " " + std::to_string(value)); };
        graphics.ClearDepth = [](float) { Note("clear depth"); };

        listener = new StageListener();
        EmberlineCore& core = GetEmberlineCore();
        core.AddListener(listener);
        core.DeclareEngineSettings();
        SetBool(SETTING_RENDERING_ENABLED, true);
        SetFloat(SETTING_RESOLUTION_DETAIL, 1.0f);
        SetBool(SETTING_DRAW_BLOOM_FILTER, false);
        SetBool(SETTING_DRAW_POST_PROCESSING, false);
        SetBool(SETTING_DRAW_PIXELATED, false);
        SetBool(SETTING_DRAW_PATHFINDING_CONNECTIONS, false);
    }

    void TearDown() override
    {
        Options_ProfileValueHooks() = ProfileValueHooks();
        GetEmberlineCore().Shutdown();
        ScreenFixture::TearDown();
    }

    static void SetBool(int setting, bool value)
    {
        static_cast<KeyValueBoolean*>(GetEmberlineCore().GetSetting(setting))->value = value;
    }
    static void SetFloat(int setting, float value)
    {
        static_cast<KeyValueFloat*>(GetEmberlineCore().GetSetting(setting))->value = value;
    }

    std::vector<std::string> Drawn()
    {
        Log().clear();
        GetGameStage().Draw();
        return Log();
    }

    StageListener* listener = nullptr;
};
} // namespace

TEST_F(GameStageTest, RegistryKeepsTheStageGameOnceAndInitialisesOnFirstActivation)
{
    EXPECT_EQ(GameImplementation_Find("Stage"), &GetGameStage());
    EXPECT_EQ(GameImplementation_Find("Nope"), nullptr);
    int count = GameImplementation_GetCount();
    EXPECT_FALSE(GameImplementation_Register(&GetGameStage()));
    EXPECT_EQ(GameImplementation_GetCount(), count);
    EXPECT_EQ(reports.Count("Trying to add already registered game imp 'Stage' to GameManager."), 1);
    EXPECT_FALSE(GameImplementation_SetActive("Nope"));

    Log().clear();
    EXPECT_TRUE(GameImplementation_SetActive("Stage"));
    EXPECT_EQ(GameImplementation_GetActive(), &GetGameStage());
    EXPECT_TRUE(GameImplementation_SetActive("Stage"));
    // The colour and depth targets are made at the full screen size, by the first activation only (when the
    // program's own start has not activated it already).
    EXPECT_LE(Count("create rt_color 8 800x600"), 1);
    EXPECT_LE(Count("create rt_depth 3 800x600"), 1);
}

TEST_F(GameStageTest, UpdateRunsTheStageThenTheListenerUnlessPaused)
{
    GetGameStage().Update(0.5f);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"stage update 0.5", "stage updated 0.5", "listener update 0.5"}));

    Log().clear();
    State().paused = true;
    GetGameStage().Update(0.5f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"listener update 0.5"}));
}

TEST_F(GameStageTest, EngineSettingsScreenSlowsTheStageToOneMillisecond)
{
    Shown("EngineSettings");
    Log().clear();
    GetGameStage().Update(0.5f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stage update 0.001", "stage updated 0.001",
                                               "listener update 0.001"}));
}

TEST_F(GameStageTest, DrawsStageOverlaysExtrasThenHudStraightToTheScreen)
{
    Shown("Stage");
    std::vector<std::string> drawn = Drawn();
    std::vector<std::string> expected = {"render",
                                         "push camera",
                                         "listener overlay a0",
                                         "renderer overlay a0",
                                         "listener overlay a1",
                                         "renderer overlay a1",
                                         "pop camera",
                                         "state 2 0",
                                         "state 4 0",
                                         "push camera",
                                         "extras",
                                         "debug shapes",
                                         "pop camera",
                                         "hud"};
    EXPECT_EQ(drawn, expected);
}

TEST_F(GameStageTest, DrawCases)
{
    Shown("Stage");
    // Rendering off draws nothing.
    SetBool(SETTING_RENDERING_ENABLED, false);
    EXPECT_TRUE(Drawn().empty());
    SetBool(SETTING_RENDERING_ENABLED, true);

    // The stage editor has the stage: no HUD.
    State().editor = true;
    std::vector<std::string> drawn = Drawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "hud"), 0);
    State().editor = false;

    // Pathfinding connections inside the camera transforms, before the extras.
    SetBool(SETTING_DRAW_PATHFINDING_CONNECTIONS, true);
    drawn = Drawn();
    auto at = [&](const char* text) { return std::find(drawn.begin(), drawn.end(), text) - drawn.begin(); };
    EXPECT_LT(at("pathfinding"), at("extras"));
    SetBool(SETTING_DRAW_PATHFINDING_CONNECTIONS, false);

    // A screen above the stage screen gets a clean depth buffer.
    Shown("PauseMenu");
    drawn = Drawn();
    EXPECT_LT(at("clear depth"), at("hud"));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "state 4 1"), 1);
}

TEST_F(GameStageTest, OffScreenRenderingUsesTheNamedTargets)
{
    Shown("Stage");
    // Full detail with no effect: no named target is touched.
    std::vector<std::string> drawn = Drawn();
    for (const std::string& line : drawn)
    {
        EXPECT_NE(line.rfind("create", 0), 0u) << line;
    }
    // Half detail renders into targets of half the screen size.
    SetFloat(SETTING_RESOLUTION_DETAIL, 0.5f);
    int width = 0;
    int height = 0;
    EXPECT_TRUE(GameStage::ChooseTargetSize(800, 600, &width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    SetFloat(SETTING_RESOLUTION_DETAIL, 1.0f);
    EXPECT_FALSE(GameStage::ChooseTargetSize(800, 600, &width, &height));
    SetBool(SETTING_DRAW_PIXELATED, true);
    EXPECT_TRUE(GameStage::ChooseTargetSize(800, 600, &width, &height));
    EXPECT_EQ(width, 800);
}

TEST_F(GameStageTest, GlowChainLevels)
{
    struct Case
    {
        int width;
        int height;
        std::vector<std::pair<int, int>> levels;
    } cases[] = {
        {1280, 720, {}},
        {1280, 710, {}},
        {1280, 730, {}},
        {3840, 2160, {{1920, 1080}, {1280, 720}}},
        {960, 540, {{1280, 720}}},
        // A target one pixel high (a tiny resolution detail) makes no level instead of dividing by zero.
        {4, 1, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
    {
        int widths[GameStage::kMaxGlowLevels];
        int heights[GameStage::kMaxGlowLevels];
        int count = GameStage::ComputeGlowChain(c.width, c.height, widths, heights);
        std::vector<std::pair<int, int>> levels;
        for (int i = 0; i < count; ++i)
        {
            levels.push_back({widths[i], heights[i]});
        }
        EXPECT_EQ(levels, c.levels) << c.width << "x" << c.height;
    }
}

TEST_F(GameStageTest, LoadLevelCases)
{
    GetGameStage().LoadLevel("stages/a.xml");
    EXPECT_EQ(Log(), (std::vector<std::string>{"load stages/a.xml", "start game"}));

    Log().clear();
    GetGameStage().LoadLevel("!DYNAMIC");
    EXPECT_EQ(Log(), (std::vector<std::string>{"load stages/start.xml", "start game"}));

    Log().clear();
    State().profileStage = "stages/saved.xml";
    EXPECT_EQ(GetGameStage().LoadLevel("!DYNAMIC"), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"load stages/saved.xml", "start game"}));

    Log().clear();
    GetGameStage().LoadLevel(nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"init 16x16 60 2", "start game"}));
}

TEST_F(GameStageTest, InputIsAlwaysConsumed)
{
    cv_event_t key = KeyEvent(CV_EVENT_KEY_DOWN, 65);
    EXPECT_EQ(GetGameStage().OnInputEvent(&key), 1);
    EXPECT_EQ(Count("listener input"), 1);
    listener->handleInput = true;
    EXPECT_EQ(GetGameStage().OnInputEvent(&key), 1);

    // Shift+F opens the free-fly camera (the listener did not take the key).
    listener->handleInput = false;
    LogScreen* fly = MakeScreen("EditorFlyMode");
    fly->preloaded = true;
    Key(16, true);
    cv_event_t f = KeyEvent(CV_EVENT_KEY_DOWN, 70);
    EXPECT_EQ(GetGameStage().OnInputEvent(&f), 1);
    EXPECT_TRUE(Manager().IsScreenInStack(fly));
}

TEST_F(GameStageTest, ClicksOnEditorAndEngineSettingsAreHandled)
{
    LogScreen* editor = MakeScreen("StageEditor");
    editor->preloaded = true;
    LogScreen* settings = MakeScreen("EngineSettings");
    settings->preloaded = true;
    LogComp editorButton("Editor", 0, 0, 10, 10);
    LogComp settingsButton("EngineSettings", 0, 0, 10, 10);
    LogComp other("Pause", 0, 0, 10, 10);
    EXPECT_TRUE(GetGameStage().OnUIClick(&editorButton));
    EXPECT_EQ(Count("message StageEditor EnterMode=RESTART_STAGE"), 1);
    EXPECT_TRUE(Manager().IsScreenInStack(editor));
    EXPECT_TRUE(GetGameStage().OnUIClick(&settingsButton));
    EXPECT_TRUE(Manager().IsScreenInStack(settings));
    EXPECT_FALSE(GetGameStage().OnUIClick(&other));
    EXPECT_FALSE(GetGameStage().OnUIClick(nullptr));
}
