// The Display page on a desktop-sized screen (the usual start): Windowed and Apply give a window of the
// largest size that fits, Keep keeps it for the next start, and the game goes on drawing and answering at
// that size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "cv/ContextImpLinux.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompListbox.h"
#include "world/Camera.h"

using programtest::ProgramRun;

namespace
{
struct Kept
{
    size_t reached = 0; // the steps of the way taken
    int windowedBefore = -1;
    int widthBefore = 0;
    int windowed = -1;
    int width = 0, height = 0;             // the program's mode after Keep
    int windowWidth = 0, windowHeight = 0; // what is drawn into
    std::string savedWidth, savedHeight, savedWindowed;
    bool backAnswered = false;   // a click at the new size still reaches its button
    std::string chosenAfterKeep; // the list in the window still offers (and marks) its size
    std::string markAfterKeep;   // the chosen line's second text: "(active)" for the mode in use
    bool applyLitAfterKeep = true;
};

// The Display page's chosen line, its marks, and whether Apply is lit (a change waits to be applied).
void ReadDisplayPage(std::string* chosen, std::string* mark, bool* applyLit)
{
    Screen* page = Screen::FindScreen("DisplayOptions");
    auto* list = page != nullptr ? page->GetComp<UICompListbox>("Resolutions") : nullptr;
    UIListboxLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    *chosen = line != nullptr && line->text != nullptr ? line->text : "";
    *mark = line != nullptr && line->secondText != nullptr ? line->secondText : "";
    UIComp* apply = page != nullptr ? page->GetComp("Apply") : nullptr;
    *applyLit = apply != nullptr && apply->active;
}

// A build that starts on the whole screen.
std::vector<std::string> StartsFullScreen()
{
    return {"--features", "START_FULLSCREEN"};
}

// Each entry: the screen on top, the control pressed there.
using Way = std::vector<std::pair<std::string, std::string>>;

// The controls of a way pressed as a player clicks them; what the program shows is read just before the
// last press (the Display page's Back).
void WalkTheDisplayPage(ProgramRun& run, Kept& seen, const Way& way)
{
    const size_t last = way.size() - 1;
    size_t next = 0;
    int rest = 0;
    programtest::HeldClick click;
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
            if (next < way.size())
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top == way[next].first && rest > 10 && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    cv_parameters_t& mode = Framework_GetProgram()->parameters;
                    if (next == 0)
                    {
                        seen.windowedBefore = mode.windowed;
                        seen.widthBefore = mode.width;
                    }
                    if (next == last)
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
                        ReadDisplayPage(&seen.chosenAfterKeep, &seen.markAfterKeep, &seen.applyLitAfterKeep);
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
    seen.reached = next;
}

// Options, Display, Windowed, Apply, Keep (or the answer given) and Back.
void KeepAWindow(ProgramRun& run, Kept& seen, const std::string& answer = "Keep")
{
    WalkTheDisplayPage(run, seen,
                       {{"MainMenu", "Options"},
                        {"Gameplay", "tab_display"},
                        {"DisplayOptions", "Windowed"},
                        {"DisplayOptions", "Apply"},
                        {"KeepDisplaySettings", answer},
                        {"DisplayOptions", "Back"}});
}

// A window kept, then Windowed unticked, Apply and Keep again, and Back.
void KeepAWindowThenTheFullScreen(ProgramRun& run, Kept& seen)
{
    WalkTheDisplayPage(run, seen,
                       {{"MainMenu", "Options"},
                        {"Gameplay", "tab_display"},
                        {"DisplayOptions", "Windowed"},
                        {"DisplayOptions", "Apply"},
                        {"KeepDisplaySettings", "Keep"},
                        {"DisplayOptions", "Windowed"},
                        {"DisplayOptions", "Apply"},
                        {"KeepDisplaySettings", "Keep"},
                        {"DisplayOptions", "Back"}});
}

// What the next start shows: its mode at the main menu, then the Display page as Options shows it.
struct NextStart
{
    bool seen = false;
    int windowed = -1;
    int windowWidth = 0, windowHeight = 0;
    bool pageSeen = false;
    char chosen[32] = {};
    char mark[160] = {};
    bool applyLit = true;
};

void ReadTheNextStart(ProgramRun& run, NextStart* out)
{
    // Options and the Display page, clicked in the window's pixels.
    const Way way = {{"MainMenu", "Options"}, {"Gameplay", "tab_display"}};
    size_t next = 0;
    int rest = 0;
    programtest::HeldClick click;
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
            if (!out->seen)
            {
                if (top != "MainMenu" || !programtest::TopAtRest())
                {
                    return frame < 3000;
                }
                out->seen = true;
                out->windowed = Framework_GetProgram()->parameters.windowed;
                CVI_GetContextImpLinux()->GetDrawableSize(&out->windowWidth, &out->windowHeight);
            }
            if (rest <= 10)
            {
                return frame < 5000;
            }
            if (next == way.size())
            {
                if (top != "DisplayOptions")
                {
                    return frame < 5000;
                }
                std::string chosen, mark;
                out->pageSeen = true;
                ReadDisplayPage(&chosen, &mark, &out->applyLit);
                snprintf(out->chosen, sizeof(out->chosen), "%s", chosen.c_str());
                snprintf(out->mark, sizeof(out->mark), "%s", mark.c_str());
                return false;
            }
            float x = 0.0f;
            float y = 0.0f;
            if (top == way[next].first && programtest::ControlCentre(way[next].second, &x, &y))
            {
                int programWidth = 0;
                int programHeight = 0;
                SOCamera_GetScreenSize(&programWidth, &programHeight);
                if (programWidth > 0 && programHeight > 0)
                {
                    x *= (float)out->windowWidth / (float)programWidth;
                    y *= (float)out->windowHeight / (float)programHeight;
                }
                click.Begin(run, x, y, frame);
                ++next;
            }
            return frame < 5000;
        },
        5000);
}
// The next start on the desktop's full screen, and the Display page showing it as the mode in use.
void ExpectTheDesktopsFullScreen(const NextStart& start)
{
    ASSERT_TRUE(start.seen) << "the second start did not reach the main menu";
    EXPECT_EQ(start.windowed, 0) << "the second start is windowed";
    EXPECT_EQ(start.windowWidth, 1280) << "the second start is not on the whole desktop";
    EXPECT_EQ(start.windowHeight, 720);
    ASSERT_TRUE(start.pageSeen) << "the Display page was not reached";
    EXPECT_STREQ(start.chosen, "1280x720");
    EXPECT_NE(std::string(start.mark).find("(active)"), std::string::npos) << start.mark;
    EXPECT_FALSE(start.applyLit) << "Apply is lit at the start";
}
} // namespace

TEST(ProgramDisplayOptions, WindowedAndApplyGiveAWindowAndKeepKeepsIt)
{
    ProgramRun run;
    Kept seen;
    KeepAWindow(run, seen);
    ASSERT_EQ(seen.reached, 6u) << "the Display page's Keep was not reached";
    EXPECT_EQ(seen.windowedBefore, 0);
    EXPECT_EQ(seen.widthBefore, 1280);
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
    // The page speaks of the display's mode, the window, not of the size the program draws at.
    EXPECT_NE(seen.markAfterKeep.find("(active)"), std::string::npos) << seen.markAfterKeep;
    EXPECT_FALSE(seen.applyLitAfterKeep) << "Apply is lit with nothing left to apply";
    EXPECT_TRUE(seen.backAnswered) << "Back was not answered at the new size";
}

// Revert puts the screen back as it was, and the page with it: the line of the mode in use is chosen again,
// Windowed unticked, and Apply dark, with nothing left to apply.
TEST(ProgramDisplayOptions, RevertLeavesThePageOnTheModeInUse)
{
    ProgramRun run;
    Kept seen;
    KeepAWindow(run, seen, "Revert");
    ASSERT_EQ(seen.reached, 6u) << "the Display page's Revert was not reached";
    EXPECT_EQ(seen.windowed, 0);
    EXPECT_EQ(seen.windowWidth, 1280);
    EXPECT_EQ(seen.chosenAfterKeep, "1280x720") << "the page still chooses the mode reverted from";
    Screen* page = Screen::FindScreen("DisplayOptions");
    UIComp* windowed = page != nullptr ? page->GetComp("Windowed") : nullptr;
    EXPECT_FALSE(windowed != nullptr && ScreenManager::IsChecked(windowed)) << "Windowed stays ticked";
    EXPECT_FALSE(seen.applyLitAfterKeep) << "Apply is lit after Revert";
    EXPECT_TRUE(seen.backAnswered);
}

// The window a player kept is the one the game comes up in at the next start, with the Display page showing
// it as chosen.
TEST(ProgramDisplayOptions, AKeptWindowIsTheWindowOfTheNextStart)
{
    // The next start is asked to fill the screen as well: the player's kept window wins.
    ProgramRun run(StartsFullScreen());
    // A child hands back plain bytes.
    struct First
    {
        bool backAnswered = false;
        int windowWidth = 0;
    } kept;
    ASSERT_TRUE(programtest::RunInChild<First>(
        [&](First* out)
        {
            Kept seen;
            KeepAWindow(run, seen);
            out->backAnswered = seen.backAnswered;
            out->windowWidth = seen.windowWidth;
        },
        &kept));
    ASSERT_TRUE(kept.backAnswered) << "the first run did not keep a window";
    ASSERT_EQ(kept.windowWidth, 1024);

    NextStart start;
    ASSERT_TRUE(programtest::RunInChild<NextStart>([&](NextStart* out) { ReadTheNextStart(run, out); }, &start));
    ASSERT_TRUE(start.seen) << "the second start did not reach the main menu";
    EXPECT_EQ(start.windowed, 1) << "the second start is not windowed";
    EXPECT_EQ(start.windowWidth, 1024) << "the second start is not in the kept window";
    EXPECT_EQ(start.windowHeight, 576);
    // The Display page shows the kept window as the mode in use, with nothing to apply.
    ASSERT_TRUE(start.pageSeen) << "the Display page was not reached";
    EXPECT_STREQ(start.chosen, "1024x576");
    EXPECT_NE(std::string(start.mark).find("(active)"), std::string::npos) << start.mark;
    EXPECT_FALSE(start.applyLit) << "Apply is lit at the start";
}


// Back from a window: Windowed unticked and Apply fill the desktop, not a screen of the window's size; Keep
// keeps the full screen, and the page shows the desktop's mode as the one in use.
TEST(ProgramDisplayOptions, UntickingWindowedGivesTheFullScreenAgain)
{
    ProgramRun run;
    Kept seen;
    KeepAWindowThenTheFullScreen(run, seen);
    ASSERT_EQ(seen.reached, 9u) << "the second Keep was not reached";
    EXPECT_EQ(seen.windowed, 0);
    EXPECT_EQ(seen.windowWidth, 1280) << "the full screen is not the desktop's size";
    EXPECT_EQ(seen.windowHeight, 720);
    EXPECT_EQ(seen.savedWidth, "1280");
    EXPECT_EQ(seen.savedHeight, "720");
    EXPECT_EQ(seen.savedWindowed, "0");
    EXPECT_EQ(seen.chosenAfterKeep, "1280x720");
    EXPECT_NE(seen.markAfterKeep.find("(active)"), std::string::npos) << seen.markAfterKeep;
    EXPECT_FALSE(seen.applyLitAfterKeep) << "Apply is lit with nothing left to apply";
    EXPECT_TRUE(seen.backAnswered);
    const std::vector<std::string> lines = run.LogLines();
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find("1024x576 windowed=0"), std::string::npos) << "a full screen of the window's size: " << line;
    }
}

// The full screen kept after a window is the next start's, with the page showing the desktop's mode.
TEST(ProgramDisplayOptions, AFullScreenKeptAfterAWindowIsTheNextStart)
{
    ProgramRun run;
    struct First
    {
        size_t reached = 0;
        int windowWidth = 0;
    } kept;
    ASSERT_TRUE(programtest::RunInChild<First>(
        [&](First* out)
        {
            Kept seen;
            KeepAWindowThenTheFullScreen(run, seen);
            out->reached = seen.reached;
            out->windowWidth = seen.windowWidth;
        },
        &kept));
    ASSERT_EQ(kept.reached, 9u) << "the first run did not come back to the full screen";
    NextStart start;
    ASSERT_TRUE(programtest::RunInChild<NextStart>([&](NextStart* out) { ReadTheNextStart(run, out); }, &start));
    ExpectTheDesktopsFullScreen(start);
}

// Settings that an earlier build saved on the way back from a window, a full screen of the window's size,
// start on the desktop's full screen: no display lists that size as a mode of its own.
TEST(ProgramDisplayOptions, AFullScreenSavedAtAWindowsSizeStartsOnTheDesktop)
{
    ProgramRun run;
    bool saved = false;
    ASSERT_TRUE(programtest::RunInChild<bool>(
        [&](bool* out)
        {
            run.Run(
                [&](int frame)
                {
                    if (programtest::SkipIntro(run, frame))
                    {
                        return true;
                    }
                    if (ProgramRun::TopScreenName() != "MainMenu")
                    {
                        return frame < 3000;
                    }
                    ProfileManager& profiles = ProfileManager::Get();
                    profiles.SetGlobalValue("DISPLAY_WIDTH", "1024");
                    profiles.SetGlobalValue("DISPLAY_HEIGHT", "576");
                    profiles.SetGlobalValue("WINDOWED", "0");
                    profiles.SaveGlobalValues();
                    *out = true;
                    return false;
                },
                3000);
        },
        &saved));
    ASSERT_TRUE(saved) << "the first run did not reach the main menu";
    NextStart start;
    ASSERT_TRUE(programtest::RunInChild<NextStart>([&](NextStart* out) { ReadTheNextStart(run, out); }, &start));
    ExpectTheDesktopsFullScreen(start);
}
