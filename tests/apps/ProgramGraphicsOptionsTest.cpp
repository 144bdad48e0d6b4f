// Options > Graphics with the mouse, as a player sets it: a click opens a drop-down list, the pointer moves
// onto a line and a click there picks it; OK keeps what was picked in the profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "framework/screens/Screen.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompDropDownList.h"

using programtest::ProgramRun;

namespace
{
// Where line `index` of an open list stands on the screen: its lines are drawn one line height apart below
// the box, after the box's own line and padding.
void LineCentre(UICompDropDownList* list, int index, float* x, float* y)
{
    UIPoint corner = list->GetTopLeft();
    float scale = list->height_before_scaling > 0.0f ? list->height / list->height_before_scaling : 1.0f;
    float localY = 2.0f * (float)list->paddingTop + ((float)index + 1.5f) * list->lineHeight;
    *x = corner.x + 40.0f * scale;
    *y = corner.y + localY * scale;
}

struct Pick
{
    const char* list;
    int line;
    const char* profileKey;
    const char* saved;
};
} // namespace

TEST(ProgramGraphicsOptions, TheDropDownListsArePickedWithTheMouseAndOkKeepsThem)
{
    // High particle detail (the first line) and a resolution of 50 % (the third).
    const std::vector<Pick> picks = {{"particle_details", 0, "particle_detail_level", "0"},
                                     {"resolution_detail", 2, "resolution_detail", "50"}};
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Options"},
                                                                  {"Gameplay", "tab_graphics"}};
    ProgramRun run;
    programtest::HeldClick click;
    size_t next = 0;
    size_t pick = 0;
    int step = 0; // per pick: 0 open the list, 1 move onto the line, 2 click it, 3 read it
    int movedAt = 0;
    int rest = 0;
    std::vector<int> chosen(picks.size(), -1);
    std::vector<int> shown(picks.size(), -1);
    std::vector<bool> closed(picks.size(), false);
    bool okPressed = false;
    std::vector<std::string> saved(picks.size());
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (programtest::SkipIntro(run, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            if (rest <= 10)
            {
                return frame < 6000;
            }
            float x = 0.0f;
            float y = 0.0f;
            if (next < way.size())
            {
                if (top == way[next].first && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    ++next;
                }
                return frame < 6000;
            }
            if (okPressed && top != "Performance")
            {
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                for (size_t i = 0; i < picks.size(); ++i)
                {
                    const char* value =
                        profile != nullptr ? profile->GetValue("!INFO", picks[i].profileKey, "value") : nullptr;
                    saved[i] = value != nullptr ? value : "";
                }
                return false;
            }
            if (top != "Performance")
            {
                return frame < 6000;
            }
            Screen* page = Screen::FindScreen("Performance");
            if (pick == picks.size())
            {
                if (!okPressed && programtest::ControlCentre("Ok", &x, &y))
                {
                    // The page keeps its settings as it leaves; the profile is read on the next screen.
                    click.Begin(run, x, y, frame);
                    okPressed = true;
                }
                return frame < 6000;
            }
            auto* list = page != nullptr ? page->GetComp<UICompDropDownList>(picks[pick].list) : nullptr;
            if (list == nullptr)
            {
                return false;
            }
            switch (step)
            {
            case 0:
                if (programtest::ControlCentre(picks[pick].list, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    step = 1;
                }
                break;
            case 1:
                // Once the list has opened, the pointer moves onto the line and rests there a moment.
                if (list->open && list->openAmount >= 1.0f)
                {
                    LineCentre(list, picks[pick].line, &x, &y);
                    run.MouseMove(x, y);
                    movedAt = frame;
                    step = 2;
                }
                break;
            case 2:
                if (frame >= movedAt + 10)
                {
                    LineCentre(list, picks[pick].line, &x, &y);
                    click.Begin(run, x, y, frame);
                    step = 3;
                }
                break;
            default:
                chosen[pick] = list->GetSelectedLineIndex();
                shown[pick] = list->shownIndex;
                closed[pick] = !list->open;
                ++pick;
                step = 0;
                break;
            }
            return frame < 6000;
        },
        6000);
    ASSERT_EQ(next, way.size()) << "Options > Graphics was not reached";
    ASSERT_EQ(pick, picks.size()) << "the lists were not all tried";
    for (size_t i = 0; i < picks.size(); ++i)
    {
        EXPECT_EQ(chosen[i], picks[i].line) << picks[i].list << ": the clicked line is not the chosen one";
        EXPECT_EQ(shown[i], picks[i].line) << picks[i].list << ": the box does not show the clicked line";
        EXPECT_TRUE(closed[i]) << picks[i].list << " stays open after the click on a line";
        EXPECT_EQ(saved[i], picks[i].saved) << picks[i].profileKey << " in the profile after OK";
    }
}
