// The pause menu's "Quit level", asked and answered Quit: a campaign level goes back to the world map it was
// chosen on (as the level's summary's Leave does), Quick Play to the main menu it was started from.
#include <gtest/gtest.h>

#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"

using programtest::ProgramRun;

namespace
{
// Holds its text in fixed arrays, so the struct contains no pointers of its own and both fields
// start out as empty strings. snprintf cuts longer text to 159 and 63 characters.
struct Left
{
    char failed[160] = {};
    char landedOn[64] = {};
};

void QuitALevel(bool campaign, Left* out)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    if (campaign)
    {
        script.StartALevelPastTheTutorial();
    }
    else
    {
        script.Click("QuickPlay");
        script.Do(
            "the level", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::Hero() != nullptr; },
            3000);
    }
    script.Wait(30);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.Click("Quit");
    script.WaitTop("QuitLevelConfirm");
    script.Click("button_1");
    std::string landed;
    script.Do(
        "the screen quitting leads to",
        [&]
        {
            const std::string top = ProgramRun::TopScreenName();
            // Keeps waiting while one of the screens being left is still on top or the new one is
            // not yet at rest. If that never ends, landed stays empty and matches neither expected
            // name.
            if (top == "QuitLevelConfirm" || top == "PauseMenu" || top == "Stage" || !programtest::TopAtRest())
            {
                return false;
            }
            landed = top;
            return true;
        },
        3000);
    // The steps added above play out here, frame by frame, so landed and script.failed can be read
    // only after this call.
    run.Run([&](int frame) { return script(frame); }, 12000);
    snprintf(out->failed, sizeof(out->failed), "%s", script.failed.c_str());
    snprintf(out->landedOn, sizeof(out->landedOn), "%s", landed.c_str());
}
} // namespace

TEST(ProgramQuitLevel, ACampaignLevelGoesBackToTheWorldMapQuickPlayToTheMainMenu)
{
    struct Case
    {
        const char* name;
        bool campaign;
        const char* expected;
    };
    const std::vector<Case> cases = {{"a campaign level", true, "WorldMap"}, {"Quick Play", false, "MainMenu"}};
    std::vector<Left> seen;
    std::vector<bool> ok;
    programtest::RunInChildren<Left>(
        (int)cases.size(), [&](int i, Left* out) { QuitALevel(cases[(size_t)i].campaign, out); }, &seen, &ok);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Checked before the result itself: a Left that was never filled has an empty failed text,
        // which would pass for a clean run. The ASSERT also ends the test, so a later case goes
        // unreported.
        ASSERT_TRUE(ok[i]) << cases[i].name << ": the run ended before it gave its result";
        EXPECT_STREQ(seen[i].failed, "") << cases[i].name;
        EXPECT_STREQ(seen[i].landedOn, cases[i].expected) << cases[i].name;
    }
}
