// The level's lifecycle through the game listener's hooks: set-up, start, won and lost with the level end
// 3 s later, a second start, ending twice, a level without a game mode, the level-ended answers and
// restart.
#include <string>
#include <vector>

#include "../RulesTestSupport.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/director/DirectorListener.h"
#include "rules/progress/MusicManager.h"
#include "world/CameraManager.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "options/GameOptions.h"

using namespace rulestest;

namespace
{
// One log for all the fake services, so tests can check how often a call came, through Count, or
// compare the whole sequence. The static is made on first use and keeps its contents between
// tests, which is why SetUp empties it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void Record(const std::string& call)
{
    Calls().push_back(call);
}

// Compares whole strings, with the argument as part of the text, so "ShowLevelEnded 0" and
// "ShowLevelEnded 1" are counted apart. The order of the calls plays no part.
int Count(const std::string& call)
{
    int n = 0;
    for (const std::string& c : Calls())
    {
        n += c == call ? 1 : 0;
    }
    return n;
}

// A mode that completes when told.
class ScriptedMode : public GameMode
{
  public:
    // Static because the mode is created inside a service callback and the test never holds it.
    // Setting it to true lets the next poll report the level as completed.
    static bool complete;
    void Start() override { Record("mode.Start"); }
    bool CheckLevelCompleted() override { return complete; }
};
bool ScriptedMode::complete = false;

// Holds the callback that the director hands to the level-ended screen. Calling it with an action
// takes the place of the user pressing a button; it stays null until that screen has been opened.
void (*s_levelEndedCallback)(const char*) = nullptr;
// Level indices start at 0, so with a count of 5 the last level is 4. The default 2 leaves a next
// level to go to.
int s_currentLevel = 2;
int s_levelCount = 5;
const char* s_outro = nullptr;

// The director is a singleton and outlives each test, while the listener, stage and hero are new
// for each one. SetUp and TearDown therefore both clear the director and replace its services, so
// that neither state nor callbacks pass from one test to the next.
class GameDirectorTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Manager().LoadAllProfiles();
        // Scores, options and the last level's result are read from the active profile. A failed
        // assertion here makes the test framework skip the test body, which would otherwise use a
        // null profile.
        ASSERT_NE(Manager().GetActiveProfile(), nullptr);
        Calls().clear();
        ScriptedMode::complete = false;
        s_levelEndedCallback = nullptr;
        s_currentLevel = 2;
        s_outro = nullptr;
        // KillHero reads the same table entry for its message, so the number matters only in that
        // sender and receiver agree on it.
        g_commandWordIds.ids[CW_PLAYER_DIED] = 24;

        // Another test detects a device model in this shared object. Detecting with no model
        // brings back the lowest settings and a limit of 60 enemies before each test.
        DeviceTierSettings::Get().DetectFromModel(nullptr);
        Director().Clear();
        DirectorServices& s = Director().Services();
        // Starts from default services before filling in the fakes, so a callback that an earlier
        // test installed can't stay in a slot this function doesn't set.
        s = DirectorServices();
        s.CreateGameMode = [](int type) -> GameMode*
        {
            Record("CreateGameMode " + std::to_string(type));
            return new ScriptedMode();
        };
        s.StartCampaignLevel = [](int index) { Record("StartCampaignLevel " + std::to_string(index)); };
        s.PlayCampaignSurvival = [] { Record("PlayCampaignSurvival"); };
        s.GetCurrentLevelIndex = [] { return s_currentLevel; };
        s.GetLevelCount = [] { return s_levelCount; };
        s.GetOutroFile = [](int) { return s_outro; };
        // The kind tells how the level ended: the tests below get 0 for won, 1 for lost and 2 for
        // survival.
        s.ShowLevelEnded = [](int kind, void (*callback)(const char*))
        {
            Record("ShowLevelEnded " + std::to_string(kind));
            s_levelEndedCallback = callback;
        };
        s.PopScreen = [](const char* name) { Record(std::string("PopScreen ") + name); };
        s.OnCampaignLevelWon = [] { Record("OnCampaignLevelWon"); };
        s.ReportLevelPlayed = [] { Record("ReportLevelPlayed"); };
        s.LogPlayEvent = [](const char* text) { Record(std::string("Log ") + text); };
        s.MissionsLevelFinished = [](int, int, int) { Record("MissionsLevelFinished"); };
        s.MissionsPlayerDied = [] { Record("MissionsPlayerDied"); };
        s.SendMechTakeOff = [](Stage*, SOActor*, float) { Record("SendMechTakeOff"); };
        s.ReturnToStageEditor = [] { Record("ReturnToStageEditor"); };
        // False means that the platform showed no leaderboard of its own. The director then has to
        // open the game's own screen, which the "Leaderboards" case relies on.
        s.ShowPlatformLeaderboard = [](const char*) { return false; };
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        screens.SwitchScreen = [](const char* name) { Record(std::string("SwitchScreen ") + name); };
        screens.PushScreen = [](const char* name, int) { Record(std::string("PushScreen ") + name); };
        screens.SendScreenMessage = [](const char*, const char* key, const char* value)
        { Record(std::string("Message ") + key + "=" + value); };

        stage.fileName = "stages/chapter1/level-3.xml";
        hero.properties.hitPoints = 100.0f;
    }

    void TearDown() override
    {
        // Runs before the fixture's stage and hero are destroyed, as the director lives on after
        // them.
        Director().Clear();
        Director().Services() = DirectorServices();
        g_commandWordIds = CommandWordIds();
        // The playlist database goes with the data manager.
        MusicManager::Get().Reset();
        ProfileFixture::TearDown();
    }

    static GameDirector& Director() { return GameDirector::Get(); }

    // The campaign's road into a level: a player with an actor, then the stage's two game hooks.
    void StartLevelThroughHooks()
    {
        // A second start must reuse the player, since SecondStartWhileRunningBeginsAFreshLevel
        // expects one player after two starts. The player must also be there before
        // OnGameStarting, because a stage that starts with none is taken for an editor test play.
        if (Director().GetNumberOfPlayers() == 0)
        {
            Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        }
        Director().GetPlayer(0)->SetActor(&hero);
        // The campaign loads a fresh, running stage.
        stage.SetPaused(false);
        listener.OnGameStarting(&stage);
        listener.OnGameStarted(&stage);
    }

    // Frames of the given step until the level-ended screen shows or the limit passes; the seconds run.
    float RunUntilEnded(float step, float limit = 10.0f)
    {
        float elapsed = 0.0f;
        // The limit keeps the loop finite for levels that must not end, such as an editor test
        // play. Callers then check the ended flag or the log to see which of the two stopped it.
        while (!Director().GetLevelState().ended && elapsed < limit)
        {
            listener.Update(&stage, step);
            elapsed += step;
        }
        // The sum of the unscaled steps, so a slow-down shows up as a longer time.
        return elapsed;
    }

    void KillHero()
    {
        hero.properties.hitPoints = 0.0f;
        StageMessage message;
        message.command = g_commandWordIds.ids[CW_PLAYER_DIED];
        // The parameter is the index of the player who died; the hero belongs to player 0.
        message.parameter = 0;
        listener.OnStageMessage(&message);
    }

    DirectorListener listener;
    Stage stage;
    SOActor hero;
};

TEST_F(GameDirectorTest, WonLevelEndsAfterThreeSecondsAndOpensTheEndedScreenOnce)
{
    StartLevelThroughHooks();
    EXPECT_EQ(Count("CreateGameMode 0"), 1);
    EXPECT_EQ(Count("mode.Start"), 1);
    // The start entry uses the stage's name without the "stages/" folder and the extension, while
    // the win entry checked below uses the full file name.
    EXPECT_EQ(Count("Log LevelStart:chapter1/level-3"), 1);
    EXPECT_FALSE(Director().GetLevelState().editorTestPlay);

    listener.Update(&stage, 1.0f);
    EXPECT_FALSE(Director().GetLevelState().won);
    ScriptedMode::complete = true;
    listener.Update(&stage, 0.25f);
    ASSERT_TRUE(Director().GetLevelState().won);
    EXPECT_EQ(Count("MissionsLevelFinished"), 1);
    EXPECT_EQ(Count("SendMechTakeOff"), 1);
    EXPECT_EQ(Count("Log stages/chapter1/level-3.xml"), 1);

    // The end timer must pass 3 s: at exactly 3 s nothing opens yet.
    for (int i = 0; i < 11; ++i)
    {
        listener.Update(&stage, 0.25f);
    }
    EXPECT_FALSE(Director().GetLevelState().ended);
    listener.Update(&stage, 0.25f);
    EXPECT_TRUE(Director().GetLevelState().ended);
    EXPECT_TRUE(stage.IsPaused());
    EXPECT_EQ(Count("ShowLevelEnded 0"), 1);
    EXPECT_EQ(Count("OnCampaignLevelWon"), 1);
    // The stage screen isn't closed when the level ends; the stage is just paused and the ended
    // screen is shown.
    EXPECT_EQ(Count("PopScreen Stage"), 0);

    // The paused stage keeps the director out; a direct update still never ends the level twice.
    listener.Update(&stage, 5.0f);
    Director().Update(&stage, 5.0f);
    EXPECT_EQ(Count("ShowLevelEnded 0"), 1);
}

TEST_F(GameDirectorTest, TimeScaleStretchesTheLevelEnd)
{
    StartLevelThroughHooks();
    KillHero();
    ASSERT_TRUE(Director().GetLevelState().lost);
    // A held slow-down of 0.5 doubles the 3 s of scaled time.
    Director().AddTimeDilation("slow", true, 100.0f, 0.5f);
    float elapsed = RunUntilEnded(0.1f);
    // Each frame of 0.1 s adds 0.05 s of scaled time. Sixty frames reach 3.0 s, which isn't
    // enough, and the 61st passes it at 6.1 s. The tolerance is half a frame, so a level ending a
    // frame early or late fails.
    EXPECT_NEAR(elapsed, 6.1f, 0.05f);
}

TEST_F(GameDirectorTest, LastPlayerDeathLosesTheLevel)
{
    StartLevelThroughHooks();
    // The killer's type is read from the dead actor's own key values, so it has to be there before
    // the death message arrives.
    hero.keyValues.SetString("last_damage_dealer_type_id", "actors/monsters/crab.xml");
    KillHero();
    EXPECT_TRUE(Director().GetLevelState().lost);
    EXPECT_STREQ(Director().GetLevelState().playerStats[0].killerType.CStr(), "actors/monsters/crab.xml");
    EXPECT_EQ(Count("MissionsPlayerDied"), 1);
    RunUntilEnded(0.5f);
    EXPECT_EQ(Count("ShowLevelEnded 1"), 1);
    EXPECT_EQ(Count("ReportLevelPlayed"), 1);
    EXPECT_EQ(Count("Log LevelFailed:stages/chapter1/level-3.xml"), 1);
    // Completing a lost level by command does nothing.
    Director().CompleteLevel();
    EXPECT_FALSE(Director().GetLevelState().won);
}

TEST_F(GameDirectorTest, DeathMessagesForUnknownPlayersAreIgnored)
{
    StartLevelThroughHooks();
    StageMessage message;
    message.command = g_commandWordIds.ids[CW_PLAYER_DIED];
    // The index comes from a message and can be out of range. One player exists, so -1, 1, 4 and
    // 1000 all name nobody and must neither lose the level nor reach the missions.
    for (int index : {-1, 1, 4, 1000})
    {
        message.parameter = index;
        listener.OnStageMessage(&message);
    }
    // The index is valid now, but the player has no actor. That death is ignored as well.
    Director().GetPlayer(0)->SetActor(nullptr);
    message.parameter = 0;
    listener.OnStageMessage(&message);
    EXPECT_FALSE(Director().GetLevelState().lost);
    EXPECT_EQ(Count("MissionsPlayerDied"), 0);
}

TEST_F(GameDirectorTest, SurvivalEndsAsSurvivalAndKeepsTheBetterScore)
{
    // The game type has to be set before the start, because the director passes it on when it
    // creates the mode.
    Director().GetLevelParameters().gameType = 1;
    Director().GetLevelParameters().survival = true;
    StartLevelThroughHooks();
    EXPECT_EQ(Count("CreateGameMode 1"), 1);
    Director().SetExperience(1234.7f);
    KillHero();
    // The score is stored at the moment of death, before the ended screen opens, and its fraction
    // is cut off: 1234.7 becomes "1234", not "1235". The entry's name carries the game type, here
    // 1.
    EXPECT_STREQ(Manager().GetActiveProfile()->GetValue("HighScore", "survival_1", "value"), "1234");
    RunUntilEnded(0.5f);
    EXPECT_EQ(Count("ShowLevelEnded 2"), 1);
}

TEST_F(GameDirectorTest, LostThenCompletedByTheModeEndsAsWon)
{
    StartLevelThroughHooks();
    KillHero();
    // Unlike CompleteLevel, which a lost level ignores, completion reported by the mode still
    // counts during the 3 s after the loss and turns the result into a win.
    ScriptedMode::complete = true;
    RunUntilEnded(0.1f);
    EXPECT_EQ(Count("ShowLevelEnded 0"), 1);
    EXPECT_EQ(Count("ShowLevelEnded 1"), 0);
}

TEST_F(GameDirectorTest, SecondStartWhileRunningBeginsAFreshLevel)
{
    StartLevelThroughHooks();
    Director().CompleteLevel();
    // Puts the first level 1 s into its end timer. If the second start kept the won flag or that
    // time, the fresh level would end by itself within the 10 s run below.
    listener.Update(&stage, 1.0f);
    StartLevelThroughHooks();
    EXPECT_NE(Director().GetGameMode(), nullptr);
    EXPECT_EQ(Count("CreateGameMode 0"), 2);
    EXPECT_FALSE(Director().GetLevelState().won);
    EXPECT_EQ(Director().GetLevelState().endTimer, 0.0f);
    EXPECT_EQ(Director().GetNumberOfPlayers(), 1);
    RunUntilEnded(0.5f);
    EXPECT_EQ(Count("ShowLevelEnded 0"), 0);
}

TEST_F(GameDirectorTest, EndingTwiceRepeatsReportsButNotTheLevelEnd)
{
    StartLevelThroughHooks();
    Director().CompleteLevel();
    Director().CompleteLevel();
    // Each command sends its report to the missions again, while the level end below happens once.
    // Code that receives the report has to cope with getting it twice.
    EXPECT_EQ(Count("MissionsLevelFinished"), 2);
    EXPECT_TRUE(hero.HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
    RunUntilEnded(0.5f);
    // Game over after the win still ends as won, once.
    KillHero();
    // A step of 5 s is longer than the 3 s end timer, so a second level end would show at once if
    // the ended flag didn't block it.
    Director().Update(&stage, 5.0f);
    EXPECT_EQ(Count("ShowLevelEnded 0"), 1);
    EXPECT_EQ(Count("ShowLevelEnded 1"), 0);
}

TEST_F(GameDirectorTest, EndGameEndsOnTheNextFrame)
{
    StartLevelThroughHooks();
    Director().EndGame();
    // A frame of 1 ms is enough: EndGame skips the 3 s wait that winning and losing go through,
    // and the level counts as lost.
    listener.Update(&stage, 0.001f);
    EXPECT_EQ(Count("ShowLevelEnded 1"), 1);
}

TEST_F(GameDirectorTest, LevelWithoutAGameModeRunsUntilEndedOtherwise)
{
    // With no service to create a mode there is nothing to poll, so 30 s pass without a win.
    // Losing the last player doesn't depend on the mode and still ends the level.
    Director().Services().CreateGameMode = nullptr;
    StartLevelThroughHooks();
    EXPECT_EQ(Director().GetGameMode(), nullptr);
    listener.Update(&stage, 30.0f);
    EXPECT_FALSE(Director().GetLevelState().won);
    KillHero();
    RunUntilEnded(0.5f);
    EXPECT_EQ(Count("ShowLevelEnded 1"), 1);
}

TEST_F(GameDirectorTest, StageOpenedDirectlyIsAnEditorTestPlayThatNeverEnds)
{
    // No player has been added, which is how the director recognises a stage opened directly. It
    // then adds the default hero itself, so the stage can be played.
    listener.OnGameStarting(&stage);
    ASSERT_EQ(Director().GetNumberOfPlayers(), 1);
    EXPECT_STREQ(Director().GetPlayer(0)->characterFile.CStr(), "characters/quillon.xml");
    EXPECT_EQ(Director().GetPlayer(0)->colour.g, GameDirector::kHeroColour.g);
    EXPECT_TRUE(Director().GetLevelState().editorTestPlay);
    listener.OnGameStarted(&stage);
    Director().CompleteLevel();
    // Runs to the 10 s limit: the completed level would have ended after 3 s in normal play, but a
    // test play stays open until EndGame leads back to the editor.
    RunUntilEnded(0.5f);
    EXPECT_FALSE(Director().GetLevelState().ended);
    EXPECT_EQ(Count("SendMechTakeOff"), 0);
    Director().EndGame();
    EXPECT_EQ(Count("ReturnToStageEditor"), 1);
}

TEST_F(GameDirectorTest, MaxEnemiesFromTheProfileWithinItsBounds)
{
    struct Case
    {
        const char* value;
        int gameType;
        int expected;
    };
    // The profile's value is held between 60 and 900, so "2000" gives 900 and "10" gives 60. Game
    // type 1 gets 60 even though the profile says "300". With no value the result is 60, the same
    // number that the device settings from SetUp hold.
    const Case cases[] = {{"2000", 0, 900}, {"10", 0, 60}, {"300", 0, 300}, {"300", 1, 60}, {nullptr, 0, 60}};
    for (const Case& c : cases)
    {
        if (c.value != nullptr)
        {
            Manager().GetActiveProfile()->SetValue("!INFO", GameOptions::Row(GameOption::MaxEnemies).key,
                                                   "value", c.value);
        }
        else
        {
            // Drops the whole block, as the "300" of the case before would otherwise still be
            // there and be read.
            Manager().GetActiveProfile()->RemoveArray("!INFO");
        }
        Director().GetLevelParameters().gameType = c.gameType;
        // The limit is worked out when the game mode is created, so each case has to create it
        // again after changing the profile or the game type.
        Director().CreateGameMode(&stage);
        EXPECT_EQ(Director().GetLevelState().maxEnemies, c.expected) << (c.value ? c.value : "none");
    }
}

TEST_F(GameDirectorTest, LevelEndedAnswersLeadWhereTheyShould)
{
    Profile* profile = Manager().GetActiveProfile();
    struct Case
    {
        const char* action;
        const char* status;
        const char* go;
        bool tutorial;
        int current;
        const char* outro;
        std::vector<std::string> expected;
    };
    // "next_level" leads on for a tutorial level that has a successor: index 2 goes to 3, while 4
    // is the last of 5 and goes to the world map. Without the tutorial flag the same answer also
    // leads to the map. An outro comes before the map and passes the level selection on as the
    // place to return to.
    const Case cases[] = {
        {"Close", "win", "next_level", true, 2, nullptr, {"StartCampaignLevel 3"}},
        {"Close", "win", "next_level", true, 4, nullptr, {"SwitchScreen WorldMap"}},
        {"Close", "win", "next_level", false, 2, nullptr, {"SwitchScreen WorldMap"}},
        {"Close", "lose", "", false, 2, nullptr, {"SwitchScreen WorldMap"}},
        {"Close",
         "win",
         "",
         false,
         2,
         "intros/outro-1.xml",
         {"Message IntroSourceFile=intros/outro-1.xml", "Message ReturnTarget=LEVEL_SELECTION",
          "PushScreen QuillonGameIntro"}},
        {"Leaderboards", "win", "", false, 2, nullptr, {"SwitchScreen WorldMap", "PushScreen Leaderboards"}},
        {"Restart", "lose", "", false, 2, nullptr, {"StartCampaignLevel 2"}},
        {"Nothing", "win", "", false, 2, nullptr, {}},
    };
    for (const Case& c : cases)
    {
        // The cases share one director, so the last case's ended level has to go before the next
        // starts. The tutorial flag is set after this, as part of the new level's parameters.
        Director().Clear();
        s_levelEndedCallback = nullptr;
        s_outro = c.outro;
        s_currentLevel = c.current;
        Director().GetLevelParameters().tutorialLevel = c.tutorial;
        profile->SetValue("LastLevelResult", "status", "value", c.status);
        profile->SetValue("LastLevelResult", "goto", "value", c.go);
        StartLevelThroughHooks();
        Director().CompleteLevel();
        RunUntilEnded(0.5f);
        ASSERT_TRUE(Director().GetLevelState().ended);
        ASSERT_NE(s_levelEndedCallback, nullptr);
        // Winning and ending the level log calls of their own. Clearing the log just before the
        // answer leaves only what the answer itself causes, so the lists can be compared whole.
        Calls().clear();
        s_levelEndedCallback(c.action);
        EXPECT_EQ(Calls(), c.expected) << c.action << " " << c.status << " " << c.current;
        // A pending outro must be used up by the answer, or it would still be waiting after a
        // later level.
        EXPECT_TRUE(Director().GetPendingOutro().IsEmpty());
    }
}

TEST_F(GameDirectorTest, RestartFollowsTheGameType)
{
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    // Game type 0 restarts the current campaign level, index 2, and type 1 starts the survival
    // mode. Each restart also clears the player's perks, hence the count of 2 below.
    Director().Restart();
    Director().GetLevelParameters().gameType = 1;
    Director().Restart();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StartCampaignLevel 2", "PlayCampaignSurvival"}));
    EXPECT_EQ(Director().GetPlayer(0)->perksCleared, 2);
    // Restart from the level-ended screen of an editor test play goes nowhere without the stage editor.
    Director().GetLevelState().editorTestPlay = true;
    Calls().clear();
    Director().OnLevelEndedAction("Restart");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameDirectorTest, FrameworkStartPreparesTheDirector)
{
    // Plays the platform: it reports a device model that belongs to the half-resolution tier and
    // the word RED for the colour of each gamepad.
    api.CallExtension = [](const char* name, const char* parameter) -> const char*
    {
        if (strcmp(name, "PlatformInfo") == 0 && strcmp(parameter, "DeviceModel") == 0)
        {
            return "iPad4,1";
        }
        return strcmp(name, "GamepadColor") == 0 ? "RED" : nullptr;
    };
    listener.OnFrameworkInitialized();
    EXPECT_STREQ(DeviceTierSettings::Get().resolutionDetail.CStr(), "50");
    // The director keeps tag ids from the global registry, so its number must be the one that
    // anyone else gets for the same name.
    EXPECT_EQ(Director().GetTagId(TAG_STATUE), (int)TagRegistry::Global().FindOrRegister("STATUE"));
    EXPECT_LT(Director().GetTagId(TAG_WEAPON_PROJECTILE), Director().GetTagId(TAG_IMMUNE_TO_IMPULSE));
    EXPECT_NE(Director().GetTagId(TAG_MECH), 0);
    EXPECT_FALSE(Director().IsTesterVersion());
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    // The fallback is the opposite of the expected value in these three checks, so a setting that
    // was never written fails instead of passing by its default.
    EXPECT_TRUE(settings.GetBoolean("update_game_mode", false));
    EXPECT_TRUE(settings.GetBoolean("update_supply_manager", false));
    EXPECT_FALSE(settings.GetBoolean("third_person_mode", true));
    // Four recognised answers make the table, even when they are all the same.
    EXPECT_FLOAT_EQ(Director().GetPlayerColour(3).r, 0.85f);
    EXPECT_FLOAT_EQ(Director().GetPlayerColour(3).b, 0.2f);
}

// Effects for which the profile has a value follow the profile, and the rest keep the device's
// settings. Bloom is off for an unknown device, so finding it on shows that the profile won.
TEST_F(GameDirectorTest, ResetAppliesTheProfileGraphicsOverTheDeviceDefaults)
{
    Profile* profile = Manager().GetActiveProfile();
    profile->SetValue("!INFO", GameOptions::Row(GameOption::Bloom).key, "value", "1");
    profile->SetValue("!INFO", GameOptions::Row(GameOption::ResolutionDetail).key, "value", "50");
    profile->SetValue("!INFO", GameOptions::Row(GameOption::PostProcessing).key, "value", "true");
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().Reset();
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    EXPECT_TRUE(settings.GetBoolean("draw_bloom_filter", false));
    // The profile stores a percentage and the engine takes a fraction: "50" becomes 0.5.
    EXPECT_FLOAT_EQ(settings.GetFloat("resolution_detail", 0.0f), 0.5f);
    // Only "1" turns an effect on.
    EXPECT_FALSE(settings.GetBoolean("draw_post_processing", true));
    EXPECT_FALSE(settings.GetBoolean("use_fxaa", true));
    EXPECT_EQ(ParticleEffectManager::GetInstance()->GetDetailLevel(), 2);
    // A missing hint counter is filled in with 10. The check with "3" below shows that Reset
    // doesn't overwrite one that exists, which would bring back hints the user has already worked
    // through.
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "ability", "value"), "10");
    EXPECT_EQ(Director().GetNumberOfPlayers(), 0);
    // A hint already counted down stays.
    profile->SetValue("UI_HINTS", "ability", "value", "3");
    Director().Reset();
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "ability", "value"), "3");
}

TEST_F(GameDirectorTest, ResetSetsUpFourPlayersAndKeepsTheCursorInTheWindowUnlessDeveloping)
{
    static std::vector<std::string> seen;
    static bool lockOption = false;
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.SetupPlayers = [](int count) { seen.push_back("SetupPlayers " + std::to_string(count)); };
    services.GetLockCursorToWindow = [] { return lockOption; };
    api.CallExtension = [](const char* name, const char* parameter) -> const char*
    {
        if (strcmp(name, "ClipCursor") == 0)
        {
            seen.push_back(std::string("ClipCursor ") + parameter);
        }
        return nullptr;
    };
    struct Case
    {
        bool developer;
        bool option;
        const char* clip;
    };
    // The cursor is held in the window when the option is on and developer mode is off. Developer
    // mode overrides the option, as the third case shows; the players are set up before the cursor
    // is handled.
    for (const Case& c : {Case{false, true, "ClipCursor 1"}, Case{false, false, "ClipCursor 0"},
                          Case{true, true, "ClipCursor 0"}})
    {
        seen.clear();
        lockOption = c.option;
        program->parameters.developer_mode = c.developer ? 1 : 0;
        Director().Reset();
        EXPECT_EQ(seen, (std::vector<std::string>{"SetupPlayers 4", c.clip}))
            << "developer " << c.developer << " option " << c.option;
    }
    program->parameters.developer_mode = 0;
}

// Needs no fixture, because the choice depends on nothing but its two arguments. Planes 1 to 5
// replace the stage's table, with 3 and 5 sharing the red one. Plane 0 and the out-of-range -1
// keep it, and a null or empty name falls back to the default table.
TEST(DirectorColorGradingTest, PlanesReplaceTheStageTable)
{
    const char* own = "color-grading/RGBTable-swamp.png";
    struct Case
    {
        const char* stage;
        int plane;
        const char* expected;
    };
    const Case cases[] = {
        {own, 0, own},
        {nullptr, 0, "color-grading/RGBTable16x1.png"},
        {"", 0, "color-grading/RGBTable16x1.png"},
        {own, 1, "color-grading/RGBTable-deep_blue.png"},
        {own, 2, "color-grading/RGBTable-deep_green.png"},
        {own, 3, "color-grading/RGBTable-red.png"},
        {own, 4, "color-grading/RGBTable-yellow.png"},
        {own, 5, "color-grading/RGBTable-red.png"},
        {own, -1, own},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GameDirector::ChooseColorGradingTable(c.stage, c.plane).CStr(), c.expected) << c.plane;
    }
}

TEST_F(GameDirectorTest, SetupTakesTheStageTableAndWritesTheLevelGrading)
{
    stage.keyValues.SetString("color_grading_bm_name", "color-grading/RGBTable-swamp.png");
    Director().GetLevelParameters().colorGrading = "color-grading/RGBTable-night.png";
    StartLevelThroughHooks();
    // Both names go through the same stage key, so the order matters: the director first takes the
    // stage's own "swamp" and then writes the level's "night" over it. The other way round it
    // would remember "night" and lose the stage's table.
    EXPECT_STREQ(Director().GetColorGradingTable().CStr(), "color-grading/RGBTable-swamp.png");
    EXPECT_STREQ(stage.keyValues.GetString("color_grading_bm_name", ""), "color-grading/RGBTable-night.png");
}

TEST_F(GameDirectorTest, PreloadListsAreAcquiredOnce)
{
    EXPECT_EQ(GameDirector::GetPreloadListSize(GameDirector::PRELOAD_ACTOR_TYPES), 23);
    EXPECT_EQ(GameDirector::GetPreloadListSize(GameDirector::PRELOAD_SOUNDS), 10);
    EXPECT_EQ(GameDirector::GetPreloadListSize(GameDirector::PRELOAD_BITMAPS), 38);
    EXPECT_EQ(GameDirector::GetPreloadListSize(GameDirector::PRELOAD_PARTICLE_EFFECTS), 7);
    EXPECT_EQ(GameDirector::GetPreloadListSize(GameDirector::PRELOAD_EXTRA_ACTOR_TYPES), 18);
    // A separate director rather than the singleton, so its counts start from nothing and show
    // exactly what the calls below add.
    GameDirector director;
    director.PreloadResources();
    director.PreloadResources();
    EXPECT_EQ(director.GetNumberOfPreloadedActorTypes(), 23);
    EXPECT_EQ(director.GetNumberOfPreloadedBitmaps(), 38);
    EXPECT_EQ(director.GetNumberOfMechParts(), 6);
    EXPECT_EQ(director.GetNumberOfMechHudParts(), 6);
    EXPECT_NE(ActorTypeRegistry::Global().Find("actors/pick-ups/mech-part-6.xml"), nullptr);
    director.PreloadExtraResources();
    director.PreloadExtraResources();
    // The 23 types of the basic list plus 18 extra ones make 41. Calling either function twice
    // adds nothing, so repeated level starts don't acquire the resources again.
    EXPECT_EQ(director.GetNumberOfPreloadedActorTypes(), 41);
    EXPECT_NE(ActorTypeRegistry::Global().Find("actors/projectiles/epic-frost-bullets.xml"), nullptr);
}

TEST_F(GameDirectorTest, GoalsRemoveTheFirstEqualName)
{
    Director().AddGameGoal("statue");
    Director().AddGameGoal("statues");
    Director().AddGameGoal("statue");
    // Names are compared whole. "stat" is a beginning of all three goals and still removes none,
    // and an unknown name is no error.
    Director().RemoveGameGoal("stat");
    Director().RemoveGameGoal("missing");
    EXPECT_EQ(Director().GetGameGoalCount(), 3);
    Director().RemoveGameGoal("statue");
    Director().RemoveGameGoal("statue");
    // Two "statue" entries were added and each call takes one away, so this third call finds
    // nothing. What remains is "statues".
    Director().RemoveGameGoal("statue");
    EXPECT_EQ(Director().GetGameGoalCount(), 1);
    listener.OnGameStarted(&stage);
    EXPECT_EQ(Director().GetGameGoalCount(), 0);
}

// The numbers on both sides of the comma are joined: "iPad6,3" gives 63 and "iPhone10,1" gives
// 101. Without a comma the result is 0, as for "iPad7". The family counts as well as the number:
// "iPad" with 0 gets half resolution, while an empty model with 0 keeps "100".
TEST(DeviceTierTest, ModelNumbersAndTiers)
{
    struct Case
    {
        const char* model;
        int number;
        int particles;
        bool bloom;
        bool post;
        const char* resolution;
    };
    const Case cases[] = {
        {"iPad6,3", 63, 0, true, true, "100"},     {"iPad5,1", 51, 2, false, false, "100"},
        {"iPad4,1", 41, 2, false, false, "50"},    {"iPad3,3", 33, 2, false, false, "25"},
        {"iPad2,1", 21, 2, false, false, "50"},    {"iPhone9,1", 91, 1, false, true, "100"},
        {"iPhone10,1", 101, 0, true, true, "100"}, {"iPhone7,2", 72, 1, false, true, "100"},
        {"iPhone6,1", 61, 2, false, false, "100"}, {"iPod7,1", 71, 2, false, false, "100"},
        {"", 0, 2, false, false, "100"},           {"iPad", 0, 2, false, false, "50"},
        {"iPad7", 0, 2, false, false, "50"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParseDeviceModelNumber(c.model), c.number) << c.model;
        // A new object for each model, so no value set for the previous one can hide a field that
        // detection left alone.
        DeviceTierSettings tier;
        tier.DetectFromModel(c.model);
        EXPECT_EQ(tier.particleDetailLevel, c.particles) << c.model;
        EXPECT_EQ(tier.bloom, c.bloom) << c.model;
        EXPECT_FALSE(tier.fxaa) << c.model;
        EXPECT_EQ(tier.postProcessing, c.post) << c.model;
        EXPECT_STREQ(tier.resolutionDetail.CStr(), c.resolution) << c.model;
        EXPECT_EQ(tier.maxEnemies, 60) << c.model;
    }
    EXPECT_EQ(ParseDeviceModelNumber(nullptr), 0);
    // A very long run of digits must come back as 0 and not as an overflowed number.
    EXPECT_EQ(ParseDeviceModelNumber(std::string(5000, '9').c_str()), 0);
    DeviceTierSettings before;
    // Before any detection the limit is 150; detection lowers it to 60 for each model in the
    // table, even the strongest.
    EXPECT_EQ(before.maxEnemies, 150);
}

TEST(DirectorColoursTest, KnownWordsInOrderElseTheDefaultOrder)
{
    static std::vector<const char*> answers;
    // Answers null for a pad beyond the end of the list, just as for a pad without a colour, so
    // short and empty lists can be tried too.
    auto answer = [](int pad) -> const char* { return pad < (int)answers.size() ? answers[pad] : nullptr; };
    GameDirector& director = GameDirector::Get();

    answers = {"GREEN", "BLUE", "RED", "PINK"};
    director.ChoosePlayerColours(answer);
    // The list is built anew on each call. The director is shared and chosen for several times
    // here, yet the count stays at 4.
    EXPECT_EQ(director.GetPlayerColourCount(), 4);
    EXPECT_FLOAT_EQ(director.GetPlayerColour(0).g, 0.85f);
    EXPECT_FLOAT_EQ(director.GetPlayerColour(1).b, 1.0f);
    EXPECT_FLOAT_EQ(director.GetPlayerColour(2).r, 0.85f);
    EXPECT_FLOAT_EQ(director.GetPlayerColour(3).g, 0.4f);

    // Three known words and one other: the other takes no place, so the default order holds.
    for (auto set : {std::vector<const char*>{"PINK", "ORANGE", "RED", "GREEN"},
                     std::vector<const char*>{"PINK", "RED", "GREEN"}, std::vector<const char*>{}})
    {
        // Each of these sets has fewer than four known words, so the words are dropped altogether.
        // Pad 0 gets blue (b = 1.0) even when it answered PINK, followed by red, green and the
        // fourth default colour.
        answers = set;
        director.ChoosePlayerColours(answer);
        EXPECT_EQ(director.GetPlayerColourCount(), 4);
        EXPECT_FLOAT_EQ(director.GetPlayerColour(0).b, 1.0f);
        EXPECT_FLOAT_EQ(director.GetPlayerColour(1).r, 0.85f);
        EXPECT_FLOAT_EQ(director.GetPlayerColour(1).g, 0.2f);
        EXPECT_FLOAT_EQ(director.GetPlayerColour(2).g, 0.85f);
        EXPECT_FLOAT_EQ(director.GetPlayerColour(3).b, 0.8f);
    }
}
} // namespace

TEST_F(GameDirectorTest, InstalledDirectorAnswersTheActorsQuestions)
{
    // Connects the free ActorRules functions, through which actors ask about the game, to the
    // director. The answers are looked up at the time of the call, so a player added afterwards is
    // found without installing again.
    Rules_InstallDirector();
    EXPECT_EQ(ActorRules_GetPlayerActor(0), nullptr) << "no players yet";
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().GetPlayer(0)->SetActor(&hero);
    EXPECT_EQ(ActorRules_GetPlayerActor(0), &hero);
    // An index without a player, above or below the range, gives null, so callers have to check
    // the result.
    EXPECT_EQ(ActorRules_GetPlayerActor(1), nullptr);
    EXPECT_EQ(ActorRules_GetPlayerActor(-1), nullptr);
    EXPECT_EQ(ActorRules_GetEnemiesGroup(), nullptr) << "no friend groups loaded";
    EXPECT_EQ(ActorRules_GetGlobalModifiers(), Director().GetGlobalModifiers()) << "the game-wide set";
    // The hooks are global and would go on pointing to the director after this test. All three
    // sets are taken out again, so later tests start without them.
    Actors_SetRulesHooks(nullptr);
    Actors_SetBehaviorServices(nullptr);
    CameraManager_SetServices(nullptr);
}
