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
#include "rules/progress/MetaGame.h"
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
            return true;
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
