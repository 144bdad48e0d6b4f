// The simulated online services, turned on by their feature words: the Leaderboards screen shows the simulated
// service's fake boards, profiles are kept in the simulated cloud's file, and the simulated social service
// logs the local user in and lists the friends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "ScriptedRun.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/OnlineServices.h"
#include "cv/SimulatedServices.h"
#include "framework/screens/Screen.h"
#include "screens/menus/LeaderboardsManager.h"
#include "screens/menus/ScreenLeaderboards.h"

using programtest::ProgramRun;

TEST(ProgramSimulatedServices, TheSimulatedFeatureWordsPutTheSimulatedServicesInTheGame)
{
    // USE_CLOUD keeps the profiles in the cloud rather than in files of their own.
    ProgramRun run({"--features", "SIMULATED_LEADERBOARDS,SIMULATED_CLOUD,SIMULATED_SOCIAL,USE_CLOUD"});
    struct Seen
    {
        int rows = 0;
        std::string firstPlayer;
        int loginState = -1;
        int friends = -1;
        bool cloudFile = false;
        bool profilesInCloud = false;
        std::string boards;
    } seen;
    int clickedAt = -1;
    int loggedInAt = -1;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            const std::string top = ProgramRun::TopScreenName();
            if (clickedAt < 0)
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top != "MainMenu" || !ProgramRun::TopScreenReady() || frame < 60 ||
                    !ProgramRun::FindTopButtonByText("Leaderboards", &x, &y))
                {
                    return true;
                }
                // The profile the start made is kept in the cloud as well.
                seen.cloudFile = CV_File_FileExists("user://simulated.cloud");
                cv_byte_buffer_t* index = CVI_GetCloudImplementation()->ReadData("user://profiles/index.xml");
                seen.profilesInCloud = index != nullptr && index->size > 0;
                CV_Core_FreeByteBuffer(index);
                seen.boards = CVI_GetLeaderboardsImplementation()->GetName();
                run.MouseMove(x, y);
                run.MouseDown(x, y);
                run.MouseUp(x, y);
                clickedAt = frame;
                return true;
            }
            auto* screen = static_cast<ScreenLeaderboards*>(Screen::GetScreen("Leaderboards"));
            if (seen.rows == 0)
            {
                // The simulated service answers after half a second to three seconds.
                // The board opens on the local player's rank: the rows around it are loaded first.
                for (int row = 0; top == "Leaderboards" && screen->list != nullptr && seen.rows == 0 &&
                                  row < screen->list->GetCount();
                     ++row)
                {
                    if (LeaderboardsScoreList::IsEntryLoaded(screen->list->GetEntry(row)))
                    {
                        seen.rows = screen->list->GetCount();
                        seen.firstPlayer = screen->list->GetEntry(row)->player_id;
                    }
                }
                return frame < clickedAt + 3000;
            }
            // The social sub-table of the running program.
            auto* social = static_cast<SimulatedSocialImplementation*>(CVI_GetSocialImplementation());
            if (loggedInAt < 0)
            {
                CVI_GetApi()->social->Login();
                CVI_GetApi()->social->RequestFriends();
                loggedInAt = frame;
                return true;
            }
            seen.loginState = social->GetLoginState();
            seen.friends = social->friends.Count();
            return false;
        },
        6000);
    EXPECT_TRUE(seen.cloudFile);
    EXPECT_TRUE(seen.profilesInCloud);
    EXPECT_GT(seen.rows, 0);
    EXPECT_TRUE(seen.firstPlayer.rfind("OTHER_PLAYER_", 0) == 0 || seen.firstPlayer.rfind("LOCAL_USER_", 0) == 0)
        << seen.firstPlayer;
    EXPECT_EQ(seen.loginState, 2);
    EXPECT_GT(seen.friends, 1);
    EXPECT_EQ(seen.boards, "Simulated");
    EXPECT_TRUE(programtest::HasLine(run.LogLines(), "Using Cloud implementation from module 'Simulation'"));
}
