// The Display page's Apply with a mode the display refuses (a window as large as the whole desktop): nothing
// changes, the page says so, and no "Keep these display settings?" countdown asks to keep what never came.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "UiWalk.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenPopupMessage.h"

using programtest::ProgramRun;

TEST(ProgramDisplayOptions, ARefusedModeSaysNothingChangedAndAsksNothingToKeep)
{
    ProgramRun run;
    // Each entry: the screen on top, the control pressed there.
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Options"},
                                                                  {"Gameplay", "tab_display"},
                                                                  {"DisplayOptions", "Windowed"},
                                                                  {"DisplayOptions", "Apply"}};
    size_t next = 0;
    int rest = 0;
    int afterApply = 0;
    programtest::HeldClick click;
    bool keepAsked = false;
    std::string popup;
    int windowedBefore = -1;
    int windowedAfter = -1;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (top == "Intro" || top == "QuillonGameIntro")
            {
                if (frame % 30 == 0)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                }
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            keepAsked = keepAsked || ProgramRun::IsScreenInStack("KeepDisplaySettings");
            if (next < way.size())
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top == way[next].first && rest > 10 && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    if (next == 0)
                    {
                        windowedBefore = Framework_GetProgram()->parameters.windowed;
                    }
                    click.Begin(run, x, y, frame);
                    ++next;
                }
                return true;
            }
            if (++afterApply < 90)
            {
                return true;
            }
            auto* box = dynamic_cast<ScreenPopupMessage*>(Screen::FindScreen("PopupMessage"));
            popup = box != nullptr && top == "PopupMessage" ? box->record.text.CStr() : "";
            windowedAfter = Framework_GetProgram()->parameters.windowed;
            return false;
        },
        6000);
    ASSERT_EQ(next, way.size()) << "the Display page's Apply was not reached";
    EXPECT_FALSE(keepAsked) << "asked to keep a mode that was not applied";
    EXPECT_EQ(popup, "This display cannot show that mode. Nothing was changed.");
    EXPECT_EQ(windowedAfter, windowedBefore);
}
