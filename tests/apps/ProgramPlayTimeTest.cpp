// A profile's time played goes on across a restart: the next start shows at least the time the game had
// counted when it was closed, not the time of its last save before.
#include <gtest/gtest.h>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

using programtest::ProgramRun;

namespace
{
// The active profile's time played once the main menu has been up for some frames (0 for none).
int TimePlayedAtTheMenu(ProgramRun& run, int frames)
{
    int shown = 0;
    int atMenu = 0;
    run.Run(
        [&](int frame)
        {
            if (programtest::SkipIntro(run, frame))
            {
                return true;
            }
            if (ProgramRun::TopScreenName() != "MainMenu" || ++atMenu < frames)
            {
                return frame < 6000;
            }
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            shown = profile != nullptr ? profile->timeActive : 0;
            return false;
        },
        6000);
    return shown;
}
} // namespace

TEST(ProgramPlayTime, TheTimePlayedDoesNotGoBackAfterARestart)
{
    ProgramRun run;
    int whenClosed = 0;
    ASSERT_TRUE(programtest::RunInChild<int>([&](int* out) { *out = TimePlayedAtTheMenu(run, 600); }, &whenClosed));
    ASSERT_GT(whenClosed, 0) << "the first run counted no time";
    int atNextStart = 0;
    ASSERT_TRUE(programtest::RunInChild<int>([&](int* out) { *out = TimePlayedAtTheMenu(run, 1); }, &atNextStart));
    EXPECT_GE(atNextStart, whenClosed) << "the time played went back from " << whenClosed << " ms";
}
