// The Achievements screen a player opens from the main menu shows how far an achievement has counted: the
// Dagons killed in earlier levels count towards "Deep One Hunter" (kill 500) before it is complete.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"

using programtest::ProgramRun;
using programtest::SkipIntro;

namespace
{

bool MenuReady()
{
    return ProgramRun::TopScreenName() == "MainMenu" && ProgramRun::TopScreenReady();
}

// The state text beside the achievement of that name on the screen on top; empty when it is not listed.
std::string StateOf(const char* achievement)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    for (int row = 0; top != nullptr && row < 32; ++row)
    {
        char name[32];
        snprintf(name, sizeof(name), "name_%d", row);
        UIComp* box = top->GetComp(name);
        if (box == nullptr)
        {
            break;
        }
        if (ScreenManager::GetCompText(box).Equals(achievement))
        {
            snprintf(name, sizeof(name), "state_%d", row);
            return ScreenManager::GetCompText(top->GetComp(name)).CStr();
        }
    }
    return "";
}
} // namespace

TEST(ProgramAchievementProgress, DagonsKilledInEarlierLevelsShowOnTheAchievementsScreen)
{
    ProgramRun run;
    // 120 Dagons killed so far, as the level-ended screen's trophy count keeps them.
    ASSERT_EQ(run.Run(
                  [](int)
                  {
                      SkipIntro();
                      if (!MenuReady())
                      {
                          return true;
                      }
                      Profile* profile = ProfileManager::Get().GetActiveProfile();
                      profile->SetValue("KILLCOUNT", "dagon", "kills", "120");
                      ProfileManager::Get().SaveAllProfiles();
                      return false;
                  },
                  3000),
              0);

    std::string state;
    int pressedAt = -1;
    float x = 0;
    float y = 0;
    ASSERT_EQ(run.Run(
                  [&](int frame)
                  {
                      if (pressedAt < 0)
                      {
                          if (!MenuReady() || !ProgramRun::FindTopButtonByText("Achievements", &x, &y))
                          {
                              return true;
                          }
                          run.MouseMove(x, y);
                          run.MouseDown(x, y);
                          pressedAt = frame;
                          return true;
                      }
                      if (frame == pressedAt + 3)
                      {
                          run.MouseUp(x, y);
                      }
                      if (ProgramRun::TopScreenName() != "Achievements" || !ProgramRun::TopScreenReady())
                      {
                          return true;
                      }
                      state = StateOf("Deep One Hunter");
                      return false;
                  },
                  3000),
              0);
    EXPECT_EQ(state, "24%") << "120 of 500 Dagons killed";
}
