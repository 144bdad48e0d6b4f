// A lost level's summary as a quick player meets it: a click on Leave the moment the button shows, while the
// summary is still coming in, leaves for the world map as a later click does.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "world/Stage.h"

using programtest::ProgramRun;

TEST(ProgramSummaryFirstClick, LeaveClickedAsSoonAsItShowsLeaves)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.StartALevelPastTheTutorial();
    script.Wait(30);
    script.Do("the hero falls",
              []
              {
                  SOActor* hero = ProgramRun::Hero();
                  return hero != nullptr && (hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f), true);
              });
    float x = 0.0f;
    float y = 0.0f;
    bool summaryStillComingIn = false;
    script.Do(
        "Leave shown",
        [&]
        {
            if (ProgramRun::TopScreenName() != "LevelEnded" || !ProgramRun::FindTopButtonByText("Leave", &x, &y))
            {
                return false;
            }
            summaryStillComingIn = !programtest::TopAtRest();
            run.MouseMove(x, y);
            run.MouseDown(x, y);
            return true;
        },
        3000);
    script.Wait(3);
    script.Do("Leave let go", [&] { return run.MouseUp(x, y), true; });
    std::string landed;
    script.Do(
        "where the click leads",
        [&]
        {
            landed = ProgramRun::TopScreenName();
            return landed == "WorldMap";
        },
        600);
    const int code = run.Run([&](int frame) { return script(frame); }, 12000);

    EXPECT_TRUE(summaryStillComingIn) << "the click came once the summary was in; it tests nothing";
    ASSERT_EQ(script.failed, "") << "the top screen after the click: " << landed;
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
}
