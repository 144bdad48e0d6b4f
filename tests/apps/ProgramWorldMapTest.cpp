// The world map as a returning player sees it: the plane shown lies whole on the screen with the avatar on
// it and no button of another plane beside it, when the map is entered from the main menu, after a drag across
// it and when a level is left back to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "framework/screens/Screen.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"

using programtest::ProgramRun;

namespace
{
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// What is wrong with the map as shown now, one line each.
std::vector<std::string> MapFaults()
{
    std::vector<std::string> faults;
    Screen* map = Screen::FindScreen("WorldMap");
    UIComp* current = map != nullptr ? map->GetComp("plane_normal") : nullptr;
    if (current == nullptr || map->uiSet == nullptr)
    {
        return {"no map with its normal plane"};
    }
    auto box = [](UIComp* comp, float* l, float* t, float* r, float* b)
    {
        UIPoint at = comp->GetTopLeft();
        *l = at.x;
        *t = at.y;
        *r = at.x + comp->width;
        *b = at.y + comp->height;
    };
    int shown = 0;
    for (UIComp* comp : map->uiSet->comps)
    {
        UIComp* parent = comp->parent;
        if (parent == nullptr || parent->name.Find("plane_") != 0 || !comp->IsVisible())
        {
            continue;
        }
        float l, t, r, b;
        box(comp, &l, &t, &r, &b);
        char where[96];
        snprintf(where, sizeof(where), " (%.0f,%.0f)-(%.0f,%.0f)", l, t, r, b);
        if (parent == current)
        {
            ++shown;
            if (l < 0.0f || t < 0.0f || r > kScreenWidth || b > kScreenHeight)
            {
                faults.push_back(std::string(comp->name.CStr()) + " of the plane shown leaves the screen" + where);
            }
        }
        else if (r > 0.0f && l < kScreenWidth && b > 0.0f && t < kScreenHeight)
        {
            faults.push_back(std::string(comp->name.CStr()) + " of another plane shows" + where);
        }
    }
    if (shown == 0)
    {
        faults.push_back("no level of the plane shown");
    }
    UIComp* avatar = map->GetComp("avatar");
    if (avatar == nullptr || !avatar->IsVisible() || avatar->parent == nullptr ||
        avatar->parent->name.Find("normal_level_") != 0)
    {
        faults.push_back("no avatar on a level of the plane shown");
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
    {
        all += line + "\n";
    }
    return all;
}
} // namespace

TEST(ProgramWorldMap, ThePlaneShownLiesWholeOnTheScreenOnEveryVisit)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    // A player who has won the tutorial and the first five levels of the first chapter: the next level is
    // the last of the map's bottom row, at its right.
    script.Do("progress to the ninth level",
              []
              {
                  Profile* profile = ProfileManager::Get().GetActiveProfile();
                  if (profile == nullptr)
                  {
                      return false;
                  }
                  for (const char* key :
                       {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2", "LEVEL_1_0", "LEVEL_1_1", "LEVEL_1_2", "LEVEL_1_3",
                        "LEVEL_1_4"})
                  {
                      profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                  }
                  return true;
              });
    script.Click("Play");
    script.WaitTop("WorldMap");
    script.Do("the map at rest", [] { return programtest::TopAtRest(); });
    std::vector<std::string> firstVisit;
    script.Do("the map entered", [&] { return firstVisit = MapFaults(), true; });
    // A drag across the map, between its rows of levels, from right to left.
    auto dragged = std::make_shared<int>(0);
    script.Do("a drag across the map",
              [&run, dragged]
              {
                  const float y = 365.0f;
                  const float x = 1000.0f - 70.0f * (float)*dragged;
                  if (*dragged == 0)
                  {
                      run.MouseMove(x, y);
                      run.MouseDown(x, y);
                  }
                  else
                  {
                      run.MouseMove(x, y);
                  }
                  if (++*dragged > 10)
                  {
                      run.MouseUp(x, y);
                      return true;
                  }
                  return false;
              });
    script.Wait(60);
    std::vector<std::string> afterDrag;
    script.Do("the map dragged", [&] { return afterDrag = MapFaults(), true; });
    // The next level played, then quit from its pause menu: the map comes back.
    script.Click("play_shortcut");
    script.Do(
        "the level", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::Hero() != nullptr; }, 3000);
    script.Wait(30);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.Click("Quit");
    script.WaitTop("QuitLevelConfirm");
    script.Click("button_1");
    script.WaitTop("WorldMap");
    script.Do("the map at rest", [] { return programtest::TopAtRest(); });
    std::vector<std::string> afterLevel;
    script.Do("the map after the level", [&] { return afterLevel = MapFaults(), true; });
    const int code = run.Run([&](int frame) { return script(frame); }, 12000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
    EXPECT_TRUE(firstVisit.empty()) << "entered from the main menu:\n" << Joined(firstVisit);
    EXPECT_TRUE(afterDrag.empty()) << "dragged:\n" << Joined(afterDrag);
    EXPECT_TRUE(afterLevel.empty()) << "back from a level:\n" << Joined(afterLevel);
}
