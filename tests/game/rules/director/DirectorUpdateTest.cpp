// The director's frame: time dilation with its fade-in and fade-out, the order of the frame's steps, the
// screen tint, the random giant tentacle and the HUD hook.
#include "../RulesStageSupport.h"

using namespace rulestest;

namespace
{
// Stands in for the real player so that order tests see when the director reaches the players. Its
// Update writes one word to the shared event log and runs none of Player's own update, so no stage
// or input state can affect the result.
class RecordingPlayer : public Player
{
  public:
    RecordingPlayer(const char* file, const Color& colour) : Player(file, colour) {}
    void Update(Stage*, float) override { Events().push_back("player"); }
};

// Logs its calls to the same list as RecordingPlayer, which makes mode and player steps comparable
// in one sequence. The completion check logs "poll" before it answers, so the poll is visible even
// when the level isn't complete.
class RecordingMode : public GameMode
{
  public:
    void Update(float) override { Events().push_back("mode"); }
    void UpdateHUD() override { Events().push_back("mode.hud"); }
    bool CheckLevelCompleted() override
    {
        Events().push_back("poll");
        return complete;
    }
    // Static because the director creates the mode through a service callback and the tests keep
    // no pointer to it. It outlives each mode, so SetUp has to put it back to false.
    static inline bool complete = false;
};

class DirectorUpdateTest : public LevelFixture
{
  protected:
    // The service lambdas capture nothing, so whatever they read or write has to live in the
    // fixture's statics. The base set-up runs first, and the services are then changed on top of
    // it.
    void SetUp() override
    {
        LevelFixture::SetUp();
        s_touch = false;
        RecordingMode::complete = false;
        DirectorServices& s = Director().Services();
        s.IsUsingTouchControls = [] { return s_touch; };
        s.SetColorGradingOverlay = [](const char* table, float amount)
        {
            s_overlayTable = table;
            s_overlayAmount = amount;
        };
        s.SetSlowMotionStrength = [](float strength) { s_slowMotion = strength; };
    }

    // Runs the time dilation step alone, without the rest of the director's frame, and returns the
    // resulting factor. Tests can therefore feed it exact time steps and check the fade curve by
    // itself.
    float Frame(float dt) { return Director().UpdateTimeDilation(&stage, dt); }

    static inline bool s_touch = false;
    static inline std::string s_overlayTable;
    // Starts at -1, a strength that none of the checks below expect, so a service that was never
    // called can't pass for one that reported 0.
    static inline float s_overlayAmount = -1.0f;
    static inline float s_slowMotion = -1.0f;
};
} // namespace

TEST_F(DirectorUpdateTest, ADilationFadesInHoldsAndFadesBackOut)
{
    // The false asks for a fade-in; then come 2 s of duration and a target factor of 0.5. Passing
    // true, as the next test does, starts at the full amount.
    Director().AddTimeDilation("slow", false, 2.0f, 0.5f);
    EXPECT_EQ(Director().GetTimeDilations()[0].currentFactor, 0.0f) << "computed by the next frame";
    // Each dt is a step, not a point in time: the elapsed time runs 0.1, 0.4, 1.0, 1.5, 1.9999 and
    // 2.0099 s. The fades follow s(x) = x*x*(3 - 2x), so s(0.25) = 0.15625 gives 1 - 0.078 =
    // 0.922. With 0.5 s left, s(0.5) = 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    struct Step
    {
        float dt;
        float factor;
        int entries;
    } steps[] = {
        {0.1f, 1.0f - 0.5f * 0.15625f, 1}, // s(0.25) on the 0.4 s fade-in
        {0.3f, 0.5f, 1},                   // 0.4 s: the full amount
        {0.6f, 0.5f, 1},                   // 1.0 s: one second left, still held
        {0.5f, 0.75f, 1},                  // 0.5 s left: s(0.5) = 0.5 of the way back
        {0.4999f, 1.0f, 1},                // next to nothing left
        {0.01f, 1.0f, 0},                  // gone
    };
    for (const Step& step : steps)
    {
        EXPECT_NEAR(Frame(step.dt), step.factor, 1e-4);
        // The returned factor must also reach the stage, since the stage's time scale is what
        // slows the game down.
        EXPECT_NEAR(stage.GetTimeScale(), step.factor, 1e-4);
        EXPECT_EQ(Director().GetTimeDilations().Count(), step.entries);
    }
    EXPECT_NEAR(s_slowMotion, 0.0f, 1e-4);
}

TEST_F(DirectorUpdateTest, TheLowestFactorWinsAndNoFadeInStartsAtOnce)
{
    // Without a fade-in the entry is at full strength at once, but its whole duration of 1 s is
    // also the fade-out. After 0.01 s there is 0.99 s left, s(0.99) is about 0.9997, and the
    // factor comes to about 0.50015 rather than 0.5.
    Director().AddTimeDilation("LevelUpSlowdown", true, 1.0f, 0.5f);
    EXPECT_NEAR(Frame(0.01f), 0.5f + 0.5f * (1.0f - (0.99f * 0.99f * (3.0f - 2.0f * 0.99f))), 1e-4)
        << "within its last second from the start";
    // Both entries are now live: the first still near 0.5, the new one at 0. The frame must take
    // the 0, a full stop, and the slow motion strength is then 1.
    Director().AddTimeDilation("TutorialOverlay_XP", true, 4.0f, 0.0f);
    EXPECT_NEAR(Frame(0.01f), 0.0f, 1e-6);
    EXPECT_NEAR(s_slowMotion, 1.0f, 1e-6);
    // Zero and negative durations go at the first frame.
    Director().RemoveAllTimeDilations();
    Director().AddTimeDilation("none", false, 0.0f, 0.2f);
    Director().AddTimeDilation("broken", false, -5.0f, 0.2f);
    Frame(0.016f);
    EXPECT_EQ(Director().GetTimeDilations().Count(), 0);
    // The frame before dropped both entries, so this one sees an empty list and must return
    // exactly 1, with nothing of their 0.2 left over.
    EXPECT_EQ(Frame(0.016f), 1.0f);
}

// The touch factor multiplies with the dilation instead of competing with it as a further entry:
// 0.75 * 0.5 = 0.375. Taking the lower of the two would give 0.5.
TEST_F(DirectorUpdateTest, TouchRunsAtThreeQuartersUntilTheLevelIsWon)
{
    s_touch = true;
    EXPECT_FLOAT_EQ(Frame(0.016f), 0.75f);
    EXPECT_FLOAT_EQ(stage.GetTimeScale(), 0.75f);
    Director().AddTimeDilation("slow", true, 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(Frame(0.016f), 0.375f);
    // Sets the flag directly, so no win reports or end steps are involved. The "slow" entry still
    // has almost 10 s to run, yet the won level goes back to full speed and drops the touch factor
    // too.
    Director().GetLevelState().won = true;
    EXPECT_FLOAT_EQ(Frame(0.016f), 1.0f);
    EXPECT_FLOAT_EQ(stage.GetTimeScale(), 1.0f);
    EXPECT_EQ(s_slowMotion, 0.0f);
}

TEST_F(DirectorUpdateTest, NukeAndStatueTintTheScreen)
{
    Director().AddTimeDilation("nuke", false, 3.0f, 0.1f);
    Director().Update(&stage, 0.1f);
    // The nuke fades in over 0.1 s: fully slowed after one frame of 0.1 s.
    EXPECT_NEAR(Director().GetTimeDilations()[0].currentFactor, 0.1f, 1e-4);
    EXPECT_EQ(s_overlayTable, "color-grading/RGBTable-nuke.png");
    // The tint is the part of the speed that the nuke takes away: 1 - 0.1 = 0.9.
    EXPECT_NEAR(s_overlayAmount, 0.9f, 1e-4);
    Director().RemoveAllTimeDilations();
    Director().Update(&stage, 0.1f);
    // With no nuke running the overlay is still set each frame, now with the escape table at
    // strength 0, which clears the tint left by the frame before.
    EXPECT_EQ(s_overlayTable, "color-grading/RGBTable-escape.png");
    EXPECT_EQ(s_overlayAmount, 0.0f);

    static float flash = -1.0f;
    Director().HudHooks().DrawStatueFlash = [](float alpha, float) { flash = alpha; };
    // The awakening is put 1 ms ahead of the clock, which counts in milliseconds. Advancing by
    // 2.001 s then lands 2 s after it, at the peak. The updates use a dt of 0, so it is the stage
    // clock that moves the effect and not the frame time.
    Director().GetLevelState().statueAwakeningTime = (int32_t)stage.GetTime() + 1;
    AdvanceClock(2.001f);
    Director().Update(&stage, 0.0f);
    EXPECT_NEAR(s_overlayAmount, 1.0f, 1e-4) << "strongest at 2 s";
    Director().DrawHUD();
    EXPECT_NEAR(flash, 0.2f, 1e-4);
    AdvanceClock(2.5f);
    // Set back to -1 so that a late flash would show: the clock is now 4.5 s past the awakening
    // and DrawHUD must not call the hook any more.
    flash = -1.0f;
    Director().Update(&stage, 0.0f);
    EXPECT_EQ(s_overlayAmount, 0.0f) << "over after 4 s";
    Director().DrawHUD();
    EXPECT_EQ(flash, -1.0f);
}

TEST_F(DirectorUpdateTest, TheFrameRunsInItsFixedOrder)
{
    DirectorServices& s = Director().Services();
    s.CreatePlayer = [](const char* file, const Color& colour) -> Player*
    { return new RecordingPlayer(file, colour); };
    s.CreateGameMode = [](int) -> GameMode* { return new RecordingMode(); };
    s.UpdateLevelServices = [](Stage*, float) { Events().push_back("services"); };
    s.UpdateMissions = [](float) { Events().push_back("missions"); };
    s.UpdateTargetPointers = [](float) { Events().push_back("pointers"); };
    // The supply manager has no log of its own, so its step is seen through the question it asks
    // here. Answering null means that no drop appears on the stage.
    s.ChooseLootDrop = [](bool, bool, ActorType*) -> ActorType*
    {
        Events().push_back("supplies");
        return nullptr;
    };
    // A drop is due every frame.
    Director().GetSupplyManager().SetInterval(0.001f);
    AdvanceClock(1.0f);
    s.UpdateGlobalModifiers = [](Stage*, float) { Events().push_back("modifiers"); };
    s.UpdatePathfinding = [](Stage*) { Events().push_back("path"); };
    Director().HudHooks().Update = [](float) { Events().push_back("hud"); };
    // Player and mode are made after the services are replaced, because the director creates both
    // through those services. The log is cleared afterwards so that set-up calls don't count as
    // part of the frame.
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().CreateGameMode(&stage);
    Events().clear();
    Director().Update(&stage, 0.25f);
    std::vector<std::string> expected = {"services", "hud",    "mode",     "missions",  "pointers",
                                         "poll",     "player", "supplies", "modifiers", "path"};
    EXPECT_EQ(Events(), expected);

    // Switched off by the engine settings.
    GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", false);
    GetEmberlineCore().GetEngineSettings().SetBoolean("update_supply_manager", false);
    Events().clear();
    Director().Update(&stage, 0.25f);
    // Only the mode's own Update goes away. The completion poll stays, so a level can still be won
    // while its mode isn't being updated.
    expected = {"services", "hud", "missions", "pointers", "poll", "player", "modifiers", "path"};
    EXPECT_EQ(Events(), expected);
    GetEmberlineCore().GetEngineSettings().SetBoolean("update_supply_manager", true);

    // Once the level has ended only the steps before the poll run.
    Director().GetLevelState().ended = true;
    Events().clear();
    Director().Update(&stage, 0.25f);
    // "mode" is missing here because update_game_mode is still false from the step above. What the
    // ended level itself removes is the poll and the steps after it.
    expected = {"services", "hud", "missions", "pointers"};
    EXPECT_EQ(Events(), expected);

    // A paused stage: the camera side of the services and the HUD only.
    Events().clear();
    Director().UpdatePaused(&stage, 0.25f);
    expected = {"services", "hud"};
    EXPECT_EQ(Events(), expected);
}

TEST_F(DirectorUpdateTest, TheHudDrawsTheModeAndItsLayersWhenTheUiIsOn)
{
    Director().Services().CreateGameMode = [](int) -> GameMode* { return new RecordingMode(); };
    Director().CreateGameMode(&stage);
    DirectorHudHooks& hud = Director().HudHooks();
    hud.DrawMessages = [] { Events().push_back("messages"); };
    hud.DrawFlyingIcons = [] { Events().push_back("icons"); };
    hud.DrawPerkRow = [] { Events().push_back("perks"); };
    hud.DrawTargetPointers = [] { Events().push_back("arrows"); };
    Events().clear();
    // The mode draws first and the layers follow in this order, so later layers lie over earlier
    // ones. With draw_ui off, the mode's own HUD call is skipped as well as the hooks.
    Director().DrawHUD();
    std::vector<std::string> expected = {"mode.hud", "messages", "icons", "perks", "arrows"};
    EXPECT_EQ(Events(), expected);
    GetEmberlineCore().GetEngineSettings().SetBoolean("draw_ui", false);
    Events().clear();
    Director().DrawHUD();
    EXPECT_TRUE(Events().empty());
    GetEmberlineCore().GetEngineSettings().SetBoolean("draw_ui", true);
}

TEST_F(DirectorUpdateTest, GiantTentaclesComeFromTheEldritchPlaneOn)
{
    static int tries = 0;
    static bool freeSpot = false;
    tries = 0;
    freeSpot = false;
    DirectorServices& s = Director().Services();
    // Counting the calls here shows whether the director got as far as looking for a place. A
    // refused call, for difficulty or for time, must return before it asks.
    s.IsSpotFree = [](Stage*, const Vector3&, float radius)
    {
        EXPECT_EQ(radius, 200.0f);
        ++tries;
        return freeSpot;
    };
    s.HasPathToPlayer = [](Stage*, const Vector3&, int) { return true; };
    Player* player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    player->SetActor(AddActor("actors/rules/hero.xml", 600.0f, 600.0f));

    Director().GetLevelParameters().difficulty = 1;
    // Ten seconds is past the opening wait that the next test measures, so the difficulty is the
    // one thing that can hold the tentacle back here.
    AdvanceClock(10.0f);
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(tries, 0) << "never below the Eldritch plane";

    Director().GetLevelParameters().difficulty = 2;
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(tries, 1);
    int32_t now = (int32_t)stage.GetTime();
    EXPECT_EQ(Director().GetLevelState().nextTentacleTime, now + 100) << "a failed try waits 100 ms";
    // The clock hasn't moved since the failed try, so the 100 ms wait is still running and the
    // count stays at 1.
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(tries, 1);

    freeSpot = true;
    AdvanceClock(0.1f);
    now = (int32_t)stage.GetTime();
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(CountActorsOfType("actors/monsters/giant-tentacle.xml"), 1);
    // Only tentacles live (one tentacle, no other enemy counted): the next waits 60 to 120 s.
    int32_t wait = Director().GetLevelState().nextTentacleTime - now;
    EXPECT_GE(wait, 60000);
    EXPECT_LE(wait, 120000);

    Director().GetLevelState().livingEnemies = 5;
    // Zero makes the next spawn due at once. The clock stands still, so the earlier "now" still
    // serves as the base, and with five living enemies the wait drops to 8 to 12 s.
    Director().GetLevelState().nextTentacleTime = 0;
    Director().SpawnRandomTentacle(&stage);
    wait = Director().GetLevelState().nextTentacleTime - now;
    EXPECT_GE(wait, 8000);
    EXPECT_LE(wait, 12000);
}

TEST_F(DirectorUpdateTest, TheFirstTentacleTryWaitsFiveSecondsOfStageClock)
{
    static int tries = 0;
    tries = 0;
    Director().Services().IsSpotFree = [](Stage*, const Vector3&, float)
    {
        ++tries;
        return false;
    };
    Player* player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    player->SetActor(AddActor("actors/rules/hero.xml", 600.0f, 600.0f));
    Director().GetLevelParameters().difficulty = 2;
    AdvanceClock(4.9f);
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(tries, 0);
    // Brings the clock from 4.9 to 5.0 s. The try happens on reaching the limit and doesn't need
    // to pass it.
    AdvanceClock(0.1f);
    Director().SpawnRandomTentacle(&stage);
    EXPECT_EQ(tries, 1);
}

TEST_F(DirectorUpdateTest, ANewLevelStartsWithoutTheOldSlowDowns)
{
    // An entry with factor 0 would freeze the new level for 4 s if it were carried over, so
    // creating the game mode has to empty the list.
    Director().AddTimeDilation("TutorialOverlay_XP", false, 4.0f, 0.0f);
    Director().CreateGameMode(&stage);
    EXPECT_EQ(Director().GetTimeDilations().Count(), 0);
    static int refreshed = 0;
    refreshed = 0;
    Director().HudHooks().UpdateLevelUpDisplay = [] { ++refreshed; };
    Director().OnLevelStarted(&stage);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(DirectorUpdateTest, TheLevelsExplosionWavesRunWithTheFrame)
{
    Director().CreateGameMode(&stage);
    ExplosionParameters blast;
    blast.radius = 100.0f;
    blast.damage = 10.0f;
    Director().GetExplosionManager().CreateExplosion(nullptr, Vector3{300.0f, 300.0f, 0.0f}, blast);
    EXPECT_EQ(Director().GetExplosionManager().GetNumberOfPendingWaves(), 1);
    // CreateExplosion leaves its wave pending. The director's frame has to drive the explosion
    // manager for the count to fall from 1 to 0.
    Director().Update(&stage, 0.1f);
    EXPECT_EQ(Director().GetExplosionManager().GetNumberOfPendingWaves(), 0);
}
