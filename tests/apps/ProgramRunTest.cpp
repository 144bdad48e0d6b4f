// The game started as the executable starts it, in the test process: its first start reaches the intro or the
// main menu, and stopping it shuts the engine down cleanly.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProgramRun.h"

using programtest::ProgramRun;

TEST(ProgramRun, FirstStartReachesTheMenusAndShutsDownCleanly)
{
    ProgramRun run;
    std::string reached;
    int code = run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (top == "MainMenu" || top == "Intro")
            {
                reached = top;
                return false;
            }
            return true;
        });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(reached.empty()) << "the game never left its loading screen";
    std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("Shutdown successful") != std::string::npos; }));
}

TEST(ProgramRun, TheFirstLevelStartsWithItsHero)
{
    ProgramRun run;
    bool started = false;
    int heroFrame = 0;
    run.Run(
        [&](int frame)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started && (top == "MainMenu" || top == "Intro"))
            {
                ProgramRun::StartCampaignLevel(0, 0);
                started = true;
            }
            if (started && ProgramRun::Hero() != nullptr && ProgramRun::IsScreenInStack("Stage"))
            {
                heroFrame = frame;
                return false;
            }
            return true;
        });
    EXPECT_TRUE(started);
    EXPECT_GT(heroFrame, 0) << "the level never brought its hero";
}
