// A survival run lost and played again from the level-ended screen, with Retry or through the leaderboards'
// Play: the new run starts from survival's own start, its monsters with the modifiers of the first difficulty,
// not with those the lost run had reached; and the lost run's stage stays paused once its level has ended.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "world/EmberlineTaskLoadNextStage.h"
#include "world/Stage.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;

namespace
{
struct RunStart
{
    bool seen = false;
    int gameType = -1;
    float position = 0.0f;
    // The monsters' health modifier as the difficulty perk takes it, and as the difficulty gives it.
    float healthSet = 0.0f;
    float healthDue = 0.0f;
    float damageSet = 0.0f;
    float damageDue = 0.0f;
};

void NoteStart(RunStart* start)
{
    MetaGame& campaign = MetaGame::Get();
    start->seen = true;
    start->gameType = GameDirector::Get().GetLevelParameters().gameType;
    start->position = campaign.GetDifficultyPosition();
    start->healthSet = campaign.GetCreatureModifierSet().GetFloat("health_increase", -100.0f);
    start->healthDue = campaign.GetCreatureModifier(CREATURE_HEALTH);
    start->damageSet = campaign.GetCreatureModifierSet().GetFloat("melee_damage_increase", -100.0f);
    start->damageDue = campaign.GetCreatureModifier(CREATURE_DAMAGE);
}

bool InRunningLevel()
{
    SOActor* hero = ProgramRun::Hero();
    return TopIs("Stage") && hero != nullptr && hero->stage != nullptr && hero->IsAlive();
}

void PlayAgain(bool throughTheLeaderboards)
{
    ProgramRun run;
    Script script(run);
    RunStart first;
    RunStart retried;
    float reached = 0.0f;
    float reachedHealthSet = 0.0f;
    std::string lostStage;
    script.Click("MainMenu", "Leaderboards");
    script.Click("Leaderboards", "Play");
    script.Add(
        [&](int)
        {
            if (!InRunningLevel())
            {
                return false;
            }
            NoteStart(&first);
            return true;
        });
    // Played until the waves have raised the difficulty; then the hero falls.
    script.Add(
        [&](int)
        {
            if (MetaGame::Get().GetDifficultyPosition() < 1.1f)
            {
                return false;
            }
            reached = MetaGame::Get().GetDifficultyPosition();
            reachedHealthSet = MetaGame::Get().GetCreatureModifierSet().GetFloat("health_increase", -100.0f);
            SOActor* hero = ProgramRun::Hero();
            lostStage = hero->stage->fileName.CStr();
            hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f);
            return true;
        });
    if (throughTheLeaderboards)
    {
        script.Click("LevelEnded", "leaderboards");
        // The world map comes in under the leaderboards; a moment later they take the click.
        auto since = std::make_shared<int>(-1);
        script.Add(
            [since](int frame)
            {
                if (!TopIs("Leaderboards"))
                {
                    return false;
                }
                if (*since < 0)
                {
                    *since = frame;
                }
                return frame > *since + 60;
            });
        script.Click("Leaderboards", "Play");
    }
    else
    {
        script.Click("LevelEnded", "retry");
    }
    script.WaitFor("LoadingStage");
    script.Add(
        [&](int)
        {
            if (!InRunningLevel())
            {
                return false;
            }
            NoteStart(&retried);
            return true;
        });
    // Once the lost level has ended its stage stays paused: its waves would go on raising the difficulty
    // under the level-ended screen and the loading of the new run, and the new run would start with it.
    // Watched until the new run's loading begins: the loader then frees and reuses the stage object.
    int lostStageRan = 0;
    bool lostLevelEnded = false;
    bool newRunLoading = false;
    auto watch = [&]()
    {
        lostLevelEnded = lostLevelEnded || TopIs("LevelEnded");
        newRunLoading = newRunLoading || (lostLevelEnded && EmberlineTaskLoadNextStage::GetLoadsInProgress() > 0);
        SOActor* hero = ProgramRun::Hero();
        // (A new run plays another arena.)
        if (lostLevelEnded && !newRunLoading && hero != nullptr && hero->stage != nullptr &&
            lostStage == hero->stage->fileName.CStr() && !hero->stage->IsPaused())
        {
            ++lostStageRan;
        }
    };
    ASSERT_EQ(run.Run(
                  [&](int frame)
                  {
                      watch();
                      return script.Step(frame);
                  },
                  30000),
              0);
    ASSERT_TRUE(script.Done()) << "the run did not get through; clicks: " << script.clicks.size();
    ASSERT_TRUE(first.seen);
    ASSERT_TRUE(retried.seen);
    EXPECT_EQ(first.gameType, 1) << "the leaderboards' Play is no survival run";
    EXPECT_EQ(retried.gameType, 1) << "the new run is no survival run";
    EXPECT_EQ(lostStageRan, 0) << "frames in which the ended level's stage ran on";
    EXPECT_FLOAT_EQ(first.position, 1.0f);
    EXPECT_FLOAT_EQ(first.healthSet, first.healthDue);
    EXPECT_FLOAT_EQ(first.damageSet, first.damageDue);
    ASSERT_GE(reached, 1.1f);
    EXPECT_NE(reachedHealthSet, first.healthSet) << "the difficulty's steps did not change the monsters";
    EXPECT_FLOAT_EQ(retried.position, 1.0f);
    EXPECT_FLOAT_EQ(retried.healthSet, first.healthSet) << "the retried run's monsters keep the lost run's health";
    EXPECT_FLOAT_EQ(retried.damageSet, first.damageSet) << "the retried run's monsters keep the lost run's blows";
}
} // namespace

TEST(ProgramSurvivalRetry, ARetriedRunStartsWithTheFirstDifficultysModifiers)
{
    PlayAgain(false);
}

TEST(ProgramSurvivalRetry, ARunPlayedAgainFromTheLeaderboardsStartsWithTheFirstDifficultysModifiers)
{
    PlayAgain(true);
}
