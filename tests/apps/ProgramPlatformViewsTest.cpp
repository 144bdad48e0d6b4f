// The platform's achievements and leaderboard views are the game's own screens: the "GameCenter" commands,
// the main menu's Achievements button and the end of a level's Leaderboards each bring the screen up, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "cv/ProgramConfig.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "screens/menus/ScreenLeaderboards.h"

using programtest::ProgramRun;
using programtest::SkipIntro;

namespace
{

int CountInStack(const char* name)
{
    int count = 0;
    for (Screen* screen : GetScreenManager().stack)
    {
        count += std::string(screen->GetName()) == name ? 1 : 0;
    }
    return count;
}
} // namespace

TEST(ProgramPlatformViews, TheGameCenterCommandsTheMenuButtonAndALevelsEndOpenTheGamesScreens)
{
    ProgramRun run;
    // Each step: what to do once the menu is up alone, and the screen that must then come up.
    struct Step
    {
        const char* what;
        const char* expected;
        std::string top;  // on top once things settled
        int count = 0;    // how many of it in the stack
        bool done = false;
    };
    Step steps[] = {{"ShowLeaderboards command", "Leaderboards"},
                    {"ShowAchievements command", "Achievements"},
                    {"Achievements button", "Achievements"},
                    {"level end's Leaderboards", "Leaderboards"}};
    size_t current = 0;
    int actedAt = -1;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            if (current >= sizeof(steps) / sizeof(steps[0]))
            {
                return false;
            }
            Step& step = steps[current];
            std::string top = ProgramRun::TopScreenName();
            if (actedAt < 0)
            {
                bool menuAlone = (top == "MainMenu" || top == "WorldMap") && ProgramRun::TopScreenReady();
                if (!menuAlone || frame < 60)
                {
                    return frame < 8000;
                }
                if (current == 0)
                {
                    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "ShowLeaderboards,survival_1"), "OK");
                }
                else if (current == 1)
                {
                    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "ShowAchievements"), "OK");
                }
                else if (current == 2)
                {
                    float x = 0;
                    float y = 0;
                    if (!ProgramRun::FindTopComp("GooglePlayGames", &x, &y))
                    {
                        ADD_FAILURE() << "no Achievements button on " << top;
                        return false;
                    }
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    run.MouseUp(x, y);
                }
                else
                {
                    // What the summary's Leaderboards button asks of the director.
                    GameDirector::Get().OnLevelEndedAction("Leaderboards");
                }
                actedAt = frame;
                return true;
            }
            // Settled: the transition (if any) is over and the screen is ready.
            if (frame < actedAt + 150 && !(top == step.expected && ProgramRun::TopScreenReady() &&
                                           frame > actedAt + 90))
            {
                return true;
            }
            step.top = top;
            step.count = CountInStack(step.expected);
            step.done = true;
            // Back to the menu for the next step.
            run.KeyDown(SDLK_ESCAPE);
            run.KeyUp(SDLK_ESCAPE);
            actedAt = -1;
            ++current;
            return true;
        },
        12000);
    for (const Step& step : steps)
    {
        EXPECT_TRUE(step.done) << step.what;
        EXPECT_EQ(step.top, step.expected) << step.what;
        EXPECT_EQ(step.count, 1) << step.what;
    }
}

// "ShowLeaderboards,<category>" opens the Leaderboards screen on that board, and on the open screen switches to
// the board asked next.
TEST(ProgramPlatformViews, TheLeaderboardsViewOpensOnTheAskedCategory)
{
    ProgramRun run;
    struct Shown
    {
        std::string category;
        int players = 0;
        int inStack = 0;
    };
    std::vector<Shown> shown;
    const char* const asked[] = {"ShowLeaderboards,survival_3", "ShowLeaderboards,survival_2"};
    int actedAt = -1;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            const std::string top = ProgramRun::TopScreenName();
            if (shown.size() >= 2)
            {
                return false;
            }
            if (actedAt < 0)
            {
                const bool ready = shown.empty() ? (top == "MainMenu" || top == "WorldMap") && frame > 60
                                                 : top == "Leaderboards";
                if (!ready || !ProgramRun::TopScreenReady())
                {
                    return frame < 8000;
                }
                EXPECT_STREQ(CV_Core_CallExtension("GameCenter", asked[shown.size()]), "OK");
                actedAt = frame;
                return true;
            }
            if (frame < actedAt + 90 || top != "Leaderboards" || !ProgramRun::TopScreenReady())
            {
                return frame < actedAt + 300;
            }
            auto* screen = static_cast<ScreenLeaderboards*>(Screen::GetScreen("Leaderboards"));
            shown.push_back({screen->category.CStr(), screen->playerCount, CountInStack("Leaderboards")});
            actedAt = -1;
            return true;
        },
        12000);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].category, "survival_3");
    EXPECT_EQ(shown[0].players, 3);
    EXPECT_EQ(shown[1].category, "survival_2");
    EXPECT_EQ(shown[1].players, 2);
    EXPECT_EQ(shown[1].inStack, 1);
}
