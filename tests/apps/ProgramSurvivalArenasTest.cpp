// Survival's arenas, as a player meets them: Play on the leaderboards starts survival on one of the arenas its
// file names, and Restart from the pause menu plays another of them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;

namespace
{
// The stages meta-game/survival.xml names, by their names.
const std::set<std::string> kSurvivalArenas = {"Eldritch Land", "Ember Forge", "Frost Hollow", "Drowned Shrine",
                                               "Bone Field"};

struct Played
{
    std::string stage;
    int gameType = -1;
};

// Waits for the stage to load and the hero to be in it, and notes the level.
void NoteRun(Script& script, std::vector<Played>* runs)
{
    script.WaitFor("LoadingStage");
    script.Add(
        [runs](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (!TopIs("Stage") || hero == nullptr || hero->stage == nullptr)
            {
                return false;
            }
            runs->push_back({hero->stage->name.CStr(), GameDirector::Get().GetLevelParameters().gameType});
            return true;
        });
}
} // namespace

TEST(ProgramSurvivalArenas, EachSurvivalRunPlaysAnotherOfItsArenas)
{
    ProgramRun run;
    Script script(run);
    std::vector<Played> runs;
    script.Click("MainMenu", "Leaderboards");
    script.Click("Leaderboards", "Play");
    NoteRun(script, &runs);
    script.Key(SDLK_ESCAPE);
    script.Click("PauseMenu", "Restart");
    NoteRun(script, &runs);
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done()) << "the run did not get through; clicks: " << script.clicks.size();
    ASSERT_EQ(runs.size(), 2u);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].gameType, 1) << "not a survival run";
        EXPECT_EQ(kSurvivalArenas.count(runs[i].stage), 1u) << runs[i].stage << " is none of survival's arenas";
        if (i > 0)
        {
            EXPECT_NE(runs[i].stage, runs[i - 1].stage) << "the restart played the same arena again";
        }
    }
}
