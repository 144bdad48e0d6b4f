// The game's optional hook slots, each shown in the running program: the behaviour a slot would carry still
// happens by the path its reason names (the ProgramWiring test names these tests beside the reasons). Levels
// start as the menus start them and run through the program's own wiring and input; the tests stand in only
// for what longer play would bring (a player's progress, kills, a fall, a win, a charged mech) and watch the
// paths the events take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "actors/weapons/LoopingSoundList.h"
#include "cv/FeatureManager.h"
#include "cv/cv_api.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/PlayLogging.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/director/MechManager.h"
#include "rules/director/PlayerWiring.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
int CountLines(const ProgramRun& run, const char* text)
{
    int count = 0;
    for (const std::string& line : run.LogLines())
    {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// What reaches the paths the unset slots fall back on: the engine's statistic table, the director's play log
// and the campaign's. Each recorder passes the call on to what the program installed.
std::vector<std::string> s_statistics;
std::vector<std::string> s_directorLog;
std::vector<std::string> s_campaignLog;
void (*s_sendEvent)(int, int, const String*, const AnalyticsEventParameters*) = nullptr;
void (*s_directorLogPlayEvent)(const char*) = nullptr;
void (*s_campaignLogPlayEventI)(const char*, int) = nullptr;

void WatchTheEventPaths()
{
    if (s_sendEvent != nullptr)
    {
        return;
    }
    cv_statistic_api_t* statistic = Framework_GetEngineApi()->statistic;
    s_sendEvent = statistic->SendEvent;
    statistic->SendEvent = [](int player, int flags, const String* name, const AnalyticsEventParameters* values)
    {
        s_statistics.push_back(name != nullptr ? name->CStr() : "");
        s_sendEvent(player, flags, name, values);
    };
    DirectorServices& director = GameDirector::Get().Services();
    s_directorLogPlayEvent = director.LogPlayEvent;
    director.LogPlayEvent = [](const char* text)
    {
        s_directorLog.push_back(text != nullptr ? text : "");
        if (s_directorLogPlayEvent != nullptr)
        {
            s_directorLogPlayEvent(text);
        }
    };
    CampaignServices& campaign = MetaGame::Get().Services();
    s_campaignLogPlayEventI = campaign.LogPlayEventI;
    campaign.LogPlayEventI = [](const char* text, int value)
    {
        s_campaignLog.push_back(text != nullptr ? text : "");
        if (s_campaignLogPlayEventI != nullptr)
        {
            s_campaignLogPlayEventI(text, value);
        }
    };
}

bool AnyStartsWith(const std::vector<std::string>& list, const char* prefix)
{
    for (const std::string& item : list)
    {
        if (item.rfind(prefix, 0) == 0)
        {
            return true;
        }
    }
    return false;
}

int ProfileInt(const char* array, const char* node, const char* key)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* text = profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
    return text != nullptr ? atoi(text) : -1;
}

bool CircleFree(Stage* stage, const Vector3& at, float radius)
{
    int excluded = (int)TagRegistry::Global().FindOrRegister("MECH_DESTRUCTIBLE");
    return stage->IsCircleSweepClear(at.x, at.y, at.x, at.y, false, nullptr, excluded, radius, at.z);
}

float Distance2D(const Vector3& a, const Vector3& b)
{
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The nearest static solid actor to a point (not the mech or the hero), or null.
SOActor* NearestObstacle(Stage* stage, const Vector3& at, const SOActor* mech, const SOActor* hero)
{
    SOActor* nearest = nullptr;
    float best = 1e9f;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor == nullptr || actor == mech || actor == hero || !actor->IsLive() ||
            !actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID) || !(actor->bounds.radius > 20.0f) ||
            actor->bounds.radius > 150.0f)
        {
            continue;
        }
        float d = Distance2D(actor->transform.worldPosition, at);
        if (d < best)
        {
            best = d;
            nearest = actor;
        }
    }
    return nearest;
}
} // namespace

// DirectorServices.SetupMech, SpawnPlayerActor and UpdateGlobalModifiers, PlayerServices.isPointFreeOfObstacles
// and isTeleportDestinationValid, ActorRulesHooks.getMechSpeedBonus: on Stone Gate, the first level with the
// mech, the hero spawns and rides the mech the director's mech manager set up, at the mech type's speed; the
// director's frame keeps the looping sounds at the stage's pace through the touchdown's slow motion. Off the
// mech (USE, developer mode) and pressed against a wall, the hero's USE puts the mech down on free ground
// beside him, not in the wall.
TEST(ProgramOptionalSlotsGame, AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround)
{
    ProgramRun run({"--developer"});
    enum Phase
    {
        MENU,
        RIDING,
        LEAVING,
        AGAINST_WALL,
        MOUNTING,
        DONE
    };
    Phase phase = MENU;
    int since = 0;
    bool spawned = false;
    bool ridingAtStart = false;
    bool mechAtHero = false;
    bool startFree = false;
    float mechSpeed = -1.0f;
    float typeSpeed = -2.0f;
    int slowedFrames = 0;
    int slowedFollowed = 0;
    bool dismounted = false;
    bool wallFound = false;
    bool besideBlocked = false;
    bool remounted = false;
    float placedAway = -1.0f;
    bool placedFree = false;
    Vector3 beside;
    const SDL_Keycode use = SDLK_e;
    run.Run(
        [&](int)
        {
            ++since;
            GameDirector& director = GameDirector::Get();
            Player* first = director.GetPlayer(0);
            actors::Player* logic = first != nullptr ? Rules_GetPlayerLogic(first) : nullptr;
            SOActor* mech = director.GetMechManager().GetMechActor();
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->stage : nullptr;
            if (phase != MENU && stage != nullptr)
            {
                float scale = stage->GetTimeScale();
                if (scale < 0.99f)
                {
                    ++slowedFrames;
                    slowedFollowed += fabsf(LoopingSoundList::Global().GetTimeScale() - scale) < 1e-4f ? 1 : 0;
                }
            }
            switch (phase)
            {
            case MENU:
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    // A player who has won the tutorial: the mech is his.
                    UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(0, 2, 0));
                    MetaGame::Get().SetActiveDifficulty(0);
                    ProgramRun::StartCampaignLevel(1, 0);
                    phase = RIDING;
                    since = 0;
                }
                return since < 3000;
            }
            case RIDING:
                if (hero == nullptr || stage == nullptr || mech == nullptr || logic == nullptr ||
                    ProgramRun::TopScreenName() != "Stage")
                {
                    return since < 3000;
                }
                if (!spawned)
                {
                    spawned = true;
                    ridingAtStart = logic->IsRidingMech();
                    mechAtHero = Distance2D(mech->transform.worldPosition, hero->transform.worldPosition) < 1.0f;
                    startFree = CircleFree(stage, mech->transform.worldPosition, mech->bounds.radius);
                    since = 0;
                }
                // Past the touchdown, the rider leaves the mech.
                if (since == 150)
                {
                    mechSpeed = mech->properties.maxMoveSpeed;
                    typeSpeed = mech->GetActorType()->properties.maxMoveSpeed;
                    run.KeyDown(use);
                    run.KeyUp(use);
                    phase = LEAVING;
                    since = 0;
                }
                return true;
            case LEAVING:
                if (logic != nullptr && !logic->IsRidingMech() && hero != nullptr && since > 30)
                {
                    dismounted = true;
                    // The hero steps up to the nearest wall or prop, closer than the mech's body would fit.
                    SOActor* wall = NearestObstacle(stage, hero->transform.worldPosition, mech, hero);
                    wallFound = wall != nullptr;
                    if (wall == nullptr)
                    {
                        return false;
                    }
                    Vector3 o = wall->transform.worldPosition;
                    Vector3 h = hero->transform.worldPosition;
                    float d = Distance2D(o, h);
                    float dx = d > 1.0f ? (h.x - o.x) / d : 1.0f;
                    float dy = d > 1.0f ? (h.y - o.y) / d : 0.0f;
                    // The closest spot on that side where the hero fits and the mech does not.
                    float mechRadius = mech->bounds.radius;
                    for (float gap = wall->bounds.radius + mechRadius + 20.0f; gap > 0.0f; gap -= 0.5f)
                    {
                        Vector3 at{o.x + dx * gap, o.y + dy * gap, h.z};
                        if (!CircleFree(stage, at, hero->bounds.radius + 1.0f))
                        {
                            break;
                        }
                        beside = at;
                    }
                    stage->SetObjectPosition(hero, beside);
                    hero->velocity = Vector3();
                    phase = AGAINST_WALL;
                    since = 0;
                }
                return since < 600;
            case AGAINST_WALL:
                if (since == 10)
                {
                    beside = hero->transform.worldPosition;
                    besideBlocked = !CircleFree(stage, beside, mech->bounds.radius);
                    director.GetMechManager().SetEnergy(false, MechManager::kChargedEnergy);
                    run.KeyDown(use);
                    run.KeyUp(use);
                    phase = MOUNTING;
                    since = 0;
                }
                return true;
            case MOUNTING:
                if (logic != nullptr && logic->IsRidingMech())
                {
                    remounted = true;
                    placedAway = Distance2D(mech->transform.worldPosition, beside);
                    placedFree = CircleFree(stage, mech->transform.worldPosition, mech->bounds.radius);
                    phase = DONE;
                    return false;
                }
                if (since % 30 == 0)
                {
                    run.KeyDown(use);
                }
                if (since % 30 == 2)
                {
                    run.KeyUp(use);
                }
                return since < 120;
            default:
                return false;
            }
        },
        6000);
    ASSERT_TRUE(spawned) << "Stone Gate never showed the hero and the mech";
    EXPECT_EQ(CountLines(run, "has no actor on the stage"), 0);
    EXPECT_TRUE(ridingAtStart) << "the hero does not ride the mech set up for the level";
    EXPECT_TRUE(mechAtHero);
    EXPECT_TRUE(startFree) << "the mech stands in something";
    EXPECT_FLOAT_EQ(mechSpeed, typeSpeed) << "the ridden mech does not run at its type's speed";
    EXPECT_GT(slowedFrames, 0) << "no slow motion at the touchdown";
    EXPECT_EQ(slowedFollowed, slowedFrames) << "the looping sounds missed the stage's slow motion";
    ASSERT_TRUE(dismounted) << "USE did not take the hero off the mech";
    ASSERT_TRUE(wallFound) << "no wall or prop on the stage";
    EXPECT_TRUE(besideBlocked) << "the mech would fit where the hero stands: no test of another place";
    ASSERT_TRUE(remounted) << "USE did not put the mech down beside the wall";
    EXPECT_NEAR(placedAway, 120.0f, 1.0f) << "the mech did not take a place around the hero";
    EXPECT_TRUE(placedFree) << "the mech was put down in the wall";
}

// DirectorServices.SpawnPlayerActor and SendStatisticsEvent: in survival the hero spawns; when he falls, the
// director submits his survival score: the play log gets "HighScore:Survival", the profile its high score and
// the engine's statistic table "SurvivalScore" (no statistics service takes it further here), and the game
// runs on.
TEST(ProgramOptionalSlotsGame, AFallenSurvivorsScoreIsSubmittedAndTheGameRunsOn)
{
    ProgramRun run;
    enum Phase
    {
        MENU,
        PLAYING,
        FALLEN,
        DONE
    };
    Phase phase = MENU;
    int since = 0;
    bool spawned = false;
    uint32_t submittedAt = 0;
    uint32_t later = 0;
    int highScore = -1;
    s_directorLog.clear();
    s_statistics.clear();
    run.Run(
        [&](int)
        {
            ++since;
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = GameDirector::Get().GetStage();
            switch (phase)
            {
            case MENU:
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    WatchTheEventPaths();
                    MetaGame::Get().PlaySurvival();
                    phase = PLAYING;
                    since = 0;
                }
                return since < 3000;
            }
            case PLAYING:
                if (!spawned &&
                    (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage"))
                {
                    return since < 3000;
                }
                if (!spawned)
                {
                    spawned = true;
                    since = 0;
                }
                // The blow again every half second while he stands: the start ability drawn for him may be
                // one that takes a blow, and the stage loads on its own thread, whose draws fall where the
                // load puts them.
                if (since >= 60 && since % 30 == 0 && hero != nullptr && hero->stage != nullptr &&
                    hero->GetHitPoints() > 0.0f)
                {
                    hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                }
                if (since > 60 && AnyStartsWith(s_directorLog, "HighScore:Survival ") && stage != nullptr)
                {
                    submittedAt = stage->GetTime();
                    highScore = ProfileInt("HighScore", "survival_1", "value");
                    phase = FALLEN;
                    since = 0;
                }
                return since < 1500;
            case FALLEN:
                if (since == 120)
                {
                    later = stage != nullptr ? stage->GetTime() : 0;
                    phase = DONE;
                    return false;
                }
                return true;
            default:
                return false;
            }
        },
        8000);
    ASSERT_TRUE(spawned) << "survival never showed the hero";
    EXPECT_EQ(CountLines(run, "has no actor on the stage"), 0);
    ASSERT_EQ(phase, DONE) << "no survival score was submitted";
    EXPECT_GE(highScore, 0) << "no survival high score in the profile";
    EXPECT_TRUE(AnyStartsWith(s_statistics, "SurvivalScore")) << "the score never reached the statistic table";
    EXPECT_GT(later, submittedAt) << "the game stopped after the score";
}

// DifficultyDirectorHooks.IsStageLoaded: a level started from the menus (whose backdrop stage is loaded) gives
// its monsters' modifiers the plane's and the level's difficulty (on the Eldritch plane, more health).
TEST(ProgramOptionalSlotsGame, ALevelStartedFromTheMenusGivesItsMonstersTheDifficultysModifiers)
{
    ProgramRun run;
    bool started = false;
    bool reached = false;
    float health = -1.0f;
    float healthSet = -2.0f;
    run.Run(
        [&](int)
        {
            MetaGame& campaign = MetaGame::Get();
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(0, 2, 0));
                    campaign.SetActiveDifficulty(2);
                    // Only the level's start may fill the set.
                    campaign.GetCreatureModifierSet().Clear();
                    ProgramRun::StartCampaignLevel(0, 1);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
            {
                return true;
            }
            reached = true;
            health = campaign.GetCreatureModifier(CREATURE_HEALTH);
            healthSet = campaign.GetCreatureModifierSet().GetFloat("health_increase", -4.0f);
            return false;
        },
        3000);
    ASSERT_TRUE(reached) << "the level never started";
    EXPECT_GT(health, 0.9f) << "the Eldritch plane adds no health";
    EXPECT_FLOAT_EQ(healthSet, health) << "the monsters' modifiers are not the difficulty's";
}

namespace
{
MonsterKillTally* TallyOf(const char* monster)
{
    for (MonsterKillTally& entry : GameDirector::Get().GetMonsterKillTally())
    {
        if (entry.monsterType.Equals(monster))
        {
            return &entry;
        }
    }
    return nullptr;
}
} // namespace

// LevelEndedServices.ReloadKillCounts, SendAnalyticsEvent, LogPlayEvent and LogPlayEventI,
// PlayLogServices.productFeatureExists, isDeveloperMode and getActiveProfileSlot, and the campaign's and the
// missions' statistic events: the level's start reaches the engine's statistic table; won on the fifth plane
// it earns the achievement "Hardened", whose report hands "GameProgressEnd" to the table, and the achievement
// goes into the active profile's local play log (developer mode shuts only the play logger's gate). The
// summary hands "LevelEnd" to the table and its play time to the campaign's play log; the dagons killed bring
// a trophy, which reaches the director's play log and the table and pays crystals into the profile (the new
// balance reaches the table too). The summary's sample preview (developer mode) then counts from the
// profile's kills, not from the level's.
TEST(ProgramOptionalSlotsGame, AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills)
{
    ProgramRun run({"--developer", "--features", "ANALYST ANALYST_LOCAL_STORE GAME_ANALYTICS"});
    enum Phase
    {
        MENU,
        LEVEL,
        SUMMARY,
        PREVIEW,
        DONE
    };
    Phase phase = MENU;
    int since = 0;
    int slot = -1;
    bool gateInDeveloperMode = true;
    int crystalsAtStart = -1;
    int crystalsAtEnd = -1;
    int storedKills = -1;
    int previewBefore = -1;
    int previewThisLevel = -1;
    s_statistics.clear();
    s_directorLog.clear();
    s_campaignLog.clear();
    run.Run(
        [&](int)
        {
            ++since;
            programtest::SkipIntro();
            switch (phase)
            {
            case MENU:
            {
                std::string top = ProgramRun::TopScreenName();
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                if ((top == "MainMenu" || top == "Intro") && profile != nullptr)
                {
                    WatchTheEventPaths();
                    slot = profile->GetSlot();
                    gateInDeveloperMode = PlayLogger::Get().PassesGate();
                    UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(0, 2, 0));
                    MetaGame::Get().SetActiveDifficulty(5);
                    // Dagons killed in earlier levels, as the trophy card stores them.
                    profile->SetValue("KILLCOUNT", "dagon", "kills", "7");
                    crystalsAtStart = ProfileInt("INFO", "aether_crystals", "value");
                    ProgramRun::StartCampaignLevel(0, 1);
                    phase = LEVEL;
                    since = 0;
                }
                return since < 3000;
            }
            case LEVEL:
            {
                MonsterKillTally* dagons = TallyOf("dagon");
                if (ProgramRun::Hero() == nullptr || ProgramRun::TopScreenName() != "Stage" || dagons == nullptr)
                {
                    return since < 3000;
                }
                if (since > 60)
                {
                    // The dagons the hero killed here: past the first kill level (100).
                    dagons->killsThisLevel = 120;
                    GameDirector::Get().CompleteLevel();
                    phase = SUMMARY;
                    since = 0;
                }
                return true;
            }
            case SUMMARY:
                if (ProgramRun::TopScreenName() == "LevelEnded" &&
                    (AnyStartsWith(s_directorLog, "MonsterTrophy:") || since > 2400))
                {
                    crystalsAtEnd = ProfileInt("INFO", "aether_crystals", "value");
                    // Kills of the level again: the preview must not count them.
                    TallyOf("dagon")->killsThisLevel = 33;
                    GetScreenManager().SendScreenMessage(Screen::FindScreen("LevelEnded"), "SHOW_ALL", "win");
                    storedKills = ProfileInt("KILLCOUNT", "dagon", "kills");
                    MonsterKillTally* dagons = TallyOf("dagon");
                    previewBefore = dagons != nullptr ? dagons->killsBefore : -2;
                    previewThisLevel = dagons != nullptr ? dagons->killsThisLevel : -2;
                    phase = DONE;
                    return false;
                }
                return since < 3000;
            default:
                return false;
            }
        },
        12000);
    ASSERT_EQ(phase, DONE) << "the won level's summary never showed";
    EXPECT_FALSE(gateInDeveloperMode) << "the play logger's gate is open in developer mode";
    // The fifth plane's win: the achievement is reported and unlocked, the game goes on.
    EXPECT_GE(CountLines(run, "Achievement unlocked ("), 1);
    std::ifstream playlog(run.UserBase() + "/logs/playlog-" + std::to_string(slot) + ".csv");
    std::string text((std::istreambuf_iterator<char>(playlog)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ACHIEVEMENT,id,DIFFICULTY_NORMAL"), std::string::npos)
        << "the active profile's play log lacks the achievement: '" << text << "'";
    for (const char* name : {"LevelStart", "GameProgressEnd", "LevelEnd", "CrystalAmount", "MonsterTrophy"})
    {
        EXPECT_TRUE(AnyStartsWith(s_statistics, name)) << name << " never reached the statistic table";
    }
    EXPECT_TRUE(AnyStartsWith(s_campaignLog, "Stage:")) << "the summary's play time never reached the play log";
    EXPECT_TRUE(AnyStartsWith(s_directorLog, "MonsterTrophy:dagon:level_1"))
        << "the trophy never reached the play log";
    EXPECT_GT(crystalsAtEnd, crystalsAtStart) << "the win and the trophy paid no crystals into the profile";
    EXPECT_EQ(previewBefore, storedKills) << "the preview's kills before are not the profile's";
    EXPECT_EQ(previewThisLevel, 50) << "the preview counted the level's own kills";
}

// AIPlayerServices.productFeatureExists and primaryControllerInterface: started with AUTO_TESTING_MODE the
// automatic player is on; on a screen it has no button for (Profiles, opened by the player), it presses the
// key its rules give for the build's primary control interface (the mouse: Escape), and the screen closes.
TEST(ProgramOptionalSlotsGame, TheAutomaticPlayerIsOnByTheFeatureAndPressesThePrimaryInterfacesKey)
{
    ProgramRun run({"--features", "AUTO_TESTING_MODE"});
    programtest::Script script(run);
    bool enabled = false;
    std::string primary;
    bool onProfiles = false;
    bool closedByTheAutomaticPlayer = false;
    int waited = 0;
    script.WaitFor("MainMenu");
    script.Do(
        [&]
        {
            AIPlayerManager& manager = AIPlayerManager::Get();
            enabled = manager.IsEnabled();
            const char* controls = GetFeatureManager().GetPrimaryControllerInterface();
            primary = controls != nullptr ? controls : "";
            // The player is quicker than the automatic player's pause before its next action.
            for (AIPlayer* player : manager.players)
            {
                player->actionTimer = 0.0f;
            }
            if (manager.activePlayer != nullptr)
            {
                manager.activePlayer->actionTimer = 0.0f;
            }
        });
    script.Click("MainMenu", "Profiles");
    script.Add(
        [&](int)
        {
            onProfiles = onProfiles || ProgramRun::TopScreenName() == "Profiles";
            if (onProfiles && !ProgramRun::IsScreenInStack("Profiles"))
            {
                closedByTheAutomaticPlayer = true;
                return true;
            }
            return ++waited > 900;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 4000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    EXPECT_TRUE(enabled) << "AUTO_TESTING_MODE did not turn the automatic player on";
    EXPECT_EQ(primary, "MOUSE");
    ASSERT_TRUE(onProfiles) << "the Profiles screen never opened";
    EXPECT_TRUE(closedByTheAutomaticPlayer) << "the automatic player left the Profiles screen open";
}

// MissionServices.GetTime and PlayLogServices.isDeveloperMode: the daily quests count on the wall clock. A
// player without the quests yet has his quest clock kept a day and a second behind the real time when the
// missions are built at start; and in a player's build with GAME_ANALYTICS the play logger's gate is open.
TEST(ProgramOptionalSlotsGame, TheDailyQuestsCountOnTheWallClock)
{
    const long long before = (long long)time(nullptr);
    ProgramRun run({"--features", "GAME_ANALYTICS"});
    long long stored = -1;
    long long after = 0;
    bool gate = false;
    run.Run(
        [&](int)
        {
            programtest::SkipIntro();
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            if (ProgramRun::TopScreenName() != "MainMenu" || profile == nullptr)
            {
                return true;
            }
            const char* text = profile->GetValue("QUESTS", "last_time_quest_given", "value");
            stored = text != nullptr ? atoll(text) : -1;
            after = (long long)time(nullptr);
            gate = PlayLogger::Get().PassesGate();
            return false;
        },
        3000);
    ASSERT_GE(stored, 0) << "no quest clock in the profile";
    const long long day = MissionManager::QUEST_INTERVAL + 1;
    EXPECT_GE(stored, before - day) << "the quest clock runs behind the wall clock";
    EXPECT_LE(stored, after - day) << "the quest clock runs ahead of the wall clock";
    EXPECT_TRUE(gate) << "the play logger's gate is shut in a player's build with GAME_ANALYTICS";
}

