// Quick Play after a survival run: the player leaves survival through the pause menu, presses Quick Play on
// the main menu, and gets the plain arena game again, not another survival run. And Quick Play played again
// from its own level: Retry on the summary and the pause menu's Restart level load its arena anew.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "framework/screens/Screen.h"
#include "rules/progress/MetaGame.h"
#include "screens/level/ScreenChooseGadget.h"
#include "world/Stage.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;

namespace
{
struct Mode
{
    bool seen = false;
    int gameType = -1;
    bool survival = true;
    int chapter = 0;
    // The waves: what the level's file sets of them, and the roster.
    float waveTimer = 0.0f;
    float creatureCountMultiplier = 0.0f;
    int spawnerCount = -1;
    float rating = 0.0f;
    std::string roster;
};

// Waits in the level until the hero is there, and notes what kind of game runs.
void NoteLevel(Script& script, Mode* mode)
{
    script.Add(
        [mode](int)
        {
            if (!ProgramRun::IsScreenInStack("Stage") || ProgramRun::Hero() == nullptr || !TopIs("Stage"))
            {
                return false;
            }
            const LevelParameters& parameters = GameDirector::Get().GetLevelParameters();
            mode->seen = true;
            mode->gameType = parameters.gameType;
            mode->survival = parameters.survival;
            mode->chapter = MetaGame::Get().GetCurrentChapter();
            mode->waveTimer = parameters.waveTimer;
            mode->creatureCountMultiplier = parameters.creatureCountMultiplier;
            mode->spawnerCount = parameters.spawnerCount;
            mode->rating = MetaGame::Get().GetDifficultyPosition();
            mode->roster.clear();
            for (const MonsterEntry& monster : MetaGame::Get().GetLevelMonsters())
            {
                mode->roster += monster.actorType.CStr() + std::string(" ");
            }
            return true;
        });
}

// The most monsters alive at once over the level clock's first seconds.
void CountMonsters(Script& script, int seconds, int* most)
{
    script.Add(
        [seconds, most](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr)
            {
                return false;
            }
            int living = GameDirector::Get().GetNumberOfLivingEnemies();
            *most = living > *most ? living : *most;
            return hero->stage->GetTime() >= (uint32_t)seconds * 1000u;
        });
}
} // namespace

TEST(ProgramQuickPlay, QuickPlayAfterASurvivalRunIsNoSurvivalRun)
{
    ProgramRun run;
    Script script(run);
    Mode first;
    Mode survival;
    Mode after;
    // A fresh start's Quick Play, for comparison.
    script.Click("MainMenu", "QuickPlay");
    NoteLevel(script, &first);
    script.Key(SDLK_ESCAPE);
    script.Click("PauseMenu", "Quit");
    script.Click("QuitLevelConfirm", "button_1");
    // Survival from the leaderboards.
    script.Click("MainMenu", "Leaderboards");
    script.Click("Leaderboards", "Play");
    NoteLevel(script, &survival);
    script.Key(SDLK_ESCAPE);
    script.Click("PauseMenu", "Quit");
    script.Click("QuitLevelConfirm", "button_1");
    script.Click("MainMenu", "QuickPlay");
    NoteLevel(script, &after);
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done()) << "the run did not get through; clicks: " << script.clicks.size();
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(first.gameType, 0);
    ASSERT_TRUE(survival.seen);
    EXPECT_EQ(survival.gameType, 1) << "the leaderboards' Play is no survival run";
    ASSERT_TRUE(after.seen);
    EXPECT_EQ(after.gameType, first.gameType) << "Quick Play turned into survival";
    EXPECT_EQ(after.survival, first.survival);
    EXPECT_EQ(after.chapter, first.chapter);
}

namespace
{
// Quick Play played again, from the level-ended screen's Retry after the hero fell or from the pause menu's
// Restart level: the arena loads anew with a living hero, a level of waves as Quick Play itself starts it.
void PlayQuickPlayAgain(bool fromThePauseMenu)
{
    ProgramRun run;
    Script script(run);
    Mode first;
    Mode again;
    std::string firstStage;
    std::string againStage;
    SOActor* firstHero = nullptr;
    script.Click("MainMenu", "QuickPlay");
    NoteLevel(script, &first);
    script.Add(
        [&](int)
        {
            firstHero = ProgramRun::Hero();
            firstStage = firstHero->stage->fileName.CStr();
            return true;
        });
    if (fromThePauseMenu)
    {
        script.Key(SDLK_ESCAPE);
        script.Click("PauseMenu", "Restart");
    }
    else
    {
        script.Add(
            [&](int)
            {
                firstHero->stage->DealDamage(nullptr, firstHero, 0, 1.0e6f);
                return true;
            });
        script.Click("LevelEnded", "retry");
    }
    script.WaitFor("LoadingStage");
    NoteLevel(script, &again);
    script.Add(
        [&](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || !hero->IsAlive())
            {
                return false;
            }
            againStage = hero->stage->fileName.CStr();
            return true;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 12000), 0);
    ASSERT_TRUE(script.Done()) << "Quick Play was not played again; clicks: " << script.clicks.size();
    ASSERT_TRUE(first.seen);
    ASSERT_TRUE(again.seen);
    EXPECT_EQ(again.gameType, 0);
    EXPECT_FALSE(again.survival);
    EXPECT_EQ(againStage, firstStage);
    // The same waves as the first play.
    EXPECT_EQ(again.waveTimer, first.waveTimer);
    EXPECT_EQ(again.creatureCountMultiplier, first.creatureCountMultiplier);
    EXPECT_EQ(again.spawnerCount, first.spawnerCount);
    EXPECT_EQ(again.roster, first.roster);
}
} // namespace

TEST(ProgramQuickPlay, RetryAfterTheHeroFellPlaysTheArenaAgain)
{
    PlayQuickPlayAgain(false);
}

TEST(ProgramQuickPlay, RestartLevelPlaysTheArenaAgain)
{
    PlayQuickPlayAgain(true);
}

// Quick Play is a gentle way in: its arena plays the waves of the campaign's first level there (Stone Gate),
// not the waves mode's whole programme, which put six and more monsters on a new player within seconds.
TEST(ProgramQuickPlay, QuickPlayPlaysTheWavesOfTheFirstLevelOnItsArena)
{
    ProgramRun run;
    Script script(run);
    Mode quickPlay;
    Mode stoneGate;
    int quickPlayMost = 0;
    int stoneGateMost = 0;
    script.Click("MainMenu", "QuickPlay");
    NoteLevel(script, &quickPlay);
    CountMonsters(script, 12, &quickPlayMost);
    script.Key(SDLK_ESCAPE);
    script.Click("PauseMenu", "Quit");
    script.Click("QuitLevelConfirm", "button_1");
    script.WaitFor("MainMenu");
    script.Add(
        [](int)
        {
            ProgramRun::StartCampaignLevel(1, 0);
            return true;
        });
    script.WaitFor("LoadingStage");
    NoteLevel(script, &stoneGate);
    CountMonsters(script, 12, &stoneGateMost);
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 12000), 0);
    ASSERT_TRUE(script.Done()) << "the run did not get through; clicks: " << script.clicks.size();
    ASSERT_TRUE(quickPlay.seen);
    ASSERT_TRUE(stoneGate.seen);
    EXPECT_EQ(quickPlay.gameType, 0);
    EXPECT_EQ(quickPlay.waveTimer, stoneGate.waveTimer);
    EXPECT_EQ(quickPlay.creatureCountMultiplier, stoneGate.creatureCountMultiplier);
    EXPECT_EQ(quickPlay.spawnerCount, stoneGate.spawnerCount);
    EXPECT_EQ(quickPlay.rating, stoneGate.rating);
    EXPECT_EQ(quickPlay.roster, stoneGate.roster);
    EXPECT_LE(quickPlayMost, stoneGateMost + 2) << "Quick Play " << quickPlayMost << ", Stone Gate " << stoneGateMost;
}

// A new profile's first game is Quick Play: its first level-up offers gadgets (what the unlock queue gives
// from the start), and the one taken by its number key is the hero's. Without a won level nothing was
// unlocked, and the level-up was spent on nothing.
TEST(ProgramQuickPlay, ANewProfilesFirstLevelUpOffersGadgets)
{
    ProgramRun run;
    Script script(run);
    int offered = -1;
    std::string taken;
    bool onTheHero = false;
    int quietFrames = 0;
    int lastTab = -1000;
    script.Click("MainMenu", "QuickPlay");
    script.Add([](int) { return ProgramRun::Hero() != nullptr && TopIs("Stage"); });
    script.Do([] { GameDirector::Get().AddXP(2000.0f); });
    // The level-up key while the level is on top; the first level-up's experience overlay goes by itself.
    script.Add(
        [&](int frame)
        {
            if (SOActor* hero = ProgramRun::Hero())
            {
                hero->properties.hitPoints = hero->properties.maxHitPoints;
            }
            if (TopIs("ChooseGadget"))
            {
                return true;
            }
            quietFrames = TopIs("Stage") ? quietFrames + 1 : 0;
            if (quietFrames > 20 && frame > lastTab + 60)
            {
                run.KeyDown(SDLK_TAB);
                run.KeyUp(SDLK_TAB);
                lastTab = frame;
            }
            return false;
        });
    script.Add(
        [&](int)
        {
            auto* choice = static_cast<ScreenChooseGadget*>(Screen::FindScreen("ChooseGadget"));
            offered = choice != nullptr ? choice->offers.Count() : -1;
            if (offered > 0)
            {
                taken = choice->offers[0].CStr();
            }
            return true;
        });
    script.Key(SDLK_1);
    script.Add(
        [&](int)
        {
            if (ProgramRun::IsScreenInStack("ChooseGadget"))
            {
                return false;
            }
            Player* player = GameDirector::Get().GetPlayer(0);
            for (int i = 0; player != nullptr && i < player->GetPerks().Count(); ++i)
            {
                onTheHero = onTheHero || player->GetPerks()[i] == taken.c_str();
            }
            return true;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 5000), 0);
    ASSERT_TRUE(script.Done()) << "no gadget choice opened; clicks: " << script.clicks.size();
    EXPECT_EQ(offered, 3) << "a new profile's level-up offers no gadgets";
    EXPECT_TRUE(onTheHero) << taken << " was not given to the hero";
}
