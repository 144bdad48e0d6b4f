// The Display page on a desktop-sized screen (the usual start): Windowed and Apply give a window of the
// largest size that fits, Keep keeps it for the next start, and the game goes on drawing and answering at
// that size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "UiWalk.h"
#include "cv/ContextImpLinux.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompListbox.h"
#include "world/Camera.h"

using programtest::ProgramRun;

TEST(ProgramDisplayOptions, WindowedAndApplyGiveAWindowAndKeepKeepsIt)
{
    ProgramRun run;
    // Each entry: the screen on top, the control pressed there.
    const std::vector<std::pair<std::string, std::string>> way = {
        {"MainMenu", "Options"},     {"Gameplay", "tab_display"},     {"DisplayOptions", "Windowed"},
        {"DisplayOptions", "Apply"}, {"KeepDisplaySettings", "Keep"}, {"DisplayOptions", "Back"}};
    size_t next = 0;
    int rest = 0;
    programtest::HeldClick click;
    int windowedBefore = -1;
    int widthBefore = 0;
    struct
    {
        int windowed = -1;
        int width = 0, height = 0;             // the program's mode after Keep
        int windowWidth = 0, windowHeight = 0; // what is drawn into
        std::string savedWidth, savedHeight, savedWindowed;
        bool backAnswered = false; // a click at the new size still reaches its button
        std::string chosenAfterKeep; // the list in the window still offers (and marks) its size
    } seen;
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
            if (next < way.size())
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top == way[next].first && rest > 10 && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    cv_parameters_t& mode = Framework_GetProgram()->parameters;
                    if (next == 0)
                    {
                        windowedBefore = mode.windowed;
                        widthBefore = mode.width;
                    }
                    if (next == 5)
                    {
                        seen.windowed = mode.windowed;
                        seen.width = mode.width;
                        seen.height = mode.height;
                        CVI_GetContextImpLinux()->GetDrawableSize(&seen.windowWidth, &seen.windowHeight);
                        ProfileManager& profiles = ProfileManager::Get();
                        auto text = [&](const char* key)
                        {
                            const char* value = profiles.GetGlobalValue(key);
                            return std::string(value != nullptr ? value : "");
                        };
                        seen.savedWidth = text("DISPLAY_WIDTH");
                        seen.savedHeight = text("DISPLAY_HEIGHT");
                        seen.savedWindowed = text("WINDOWED");
                        Screen* page = Screen::FindScreen("DisplayOptions");
                        auto* list = page != nullptr ? page->GetComp<UICompListbox>("Resolutions") : nullptr;
                        UIListboxLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
                        seen.chosenAfterKeep = line != nullptr && line->text != nullptr ? line->text : "";
                    }
                    // The controls' places are the program's; the mouse moves in the window's pixels,
                    // which the program's screen is scaled into once the window is smaller.
                    int programWidth = 0;
                    int programHeight = 0;
                    SOCamera_GetScreenSize(&programWidth, &programHeight);
                    int windowWidth = 0;
                    int windowHeight = 0;
                    CVI_GetContextImpLinux()->GetDrawableSize(&windowWidth, &windowHeight);
                    if (programWidth > 0 && programHeight > 0)
                    {
                        x *= (float)windowWidth / (float)programWidth;
                        y *= (float)windowHeight / (float)programHeight;
                    }
                    click.Begin(run, x, y, frame);
                    ++next;
                }
                return true;
            }
            seen.backAnswered = top == "Gameplay";
            return !seen.backAnswered;
        },
        6000);
    ASSERT_GE(next, 5u) << "the Display page's Keep was not reached";
    EXPECT_EQ(windowedBefore, 0);
    EXPECT_EQ(widthBefore, 1280);
    EXPECT_EQ(seen.windowed, 1);
    // The largest common size that leaves room around a window on the 1280 x 720 desktop; the program keeps
    // drawing at its own size, scaled into the window.
    EXPECT_EQ(seen.width, 1280);
    EXPECT_EQ(seen.height, 720);
    EXPECT_EQ(seen.windowWidth, 1024) << "the game does not draw into a window of that size";
    EXPECT_EQ(seen.windowHeight, 576);
    EXPECT_EQ(seen.savedWidth, "1024");
    EXPECT_EQ(seen.savedHeight, "576");
    EXPECT_EQ(seen.savedWindowed, "1");
    EXPECT_EQ(seen.chosenAfterKeep, "1024x576") << "the page lost the window's size after Keep";
    EXPECT_TRUE(seen.backAnswered) << "Back was not answered at the new size";
}
