// The shipped menus walked as a player walks them (see UiWalk.h), one area per test: each test is a run of
// the whole program in its own process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "cv/AudioManager.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "world/Stage.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

using programtest::ProgramRun;
using programtest::UiWalk;

namespace
{
// Presses the walk never makes, and why.
const std::map<std::string, std::string> kNeverPressed = {
    {"ExitConfirm/button_1", "ends the program"},
    {"Profiles/DeleteSlot_0", "deletes the active profile the walk plays on"},
    {"WorldMap/cheat", "marks every level completed; the completed map is walked by its own test"},
    {"DisplayOptions/Apply", "changes the window's display mode"},
    {"Performance/checkbox_uhq_textures", "asks to restart the program; walked by ScreenOptionsScreensTest"},
    {"DisplayOptions/Windowed", "changes the window's display mode"},
    {"Controls/*", "a key button waits for the next key to bind; walked by ScreenOptionsScreensTest"},
};

// Buttons that may change nothing the walk can see.
const std::map<std::string, std::string> kQuiet = {
    {"reset", "restores the defaults a fresh profile already has"},
    {"ResetDefaults", "restores the defaults a fresh profile already has"},
    {"normal_level_*", "a locked level answers with the locked sound only"},
    {"cb_global", "the leaderboard already shows the global list"},
    {"Player_*", "keyboard and mouse join one co-op slot; gamepads join the others"},
};

// Faults the walk finds that are not mended yet; each leaves the list with its mend.
const std::map<std::string, std::string> kKnownFaults = {
    {"Unlocks/unlock_*",
     "the unlocks grid: its cards overlap and a press shows nothing (the grid is never fed)"},
    {"Unlocks/unlocks_all", "the unlocks grid is never fed"},
    {"Unlocks/show_*", "the unlocks grid is never fed, so its tabs show the same empty grid"},
    {"Collection/collectible_icon_*", "a collectible's icon shows no details yet"},
};

// Editors-menu tools the walk cannot yet see working; each line leaves the list when it can.
const std::map<std::string, std::string> kEditorsPending = {
    {"Editors/StageEditor", "opens over the Stage screen, which the walk takes for a level that never starts"},
    {"Editors/Mods", "opens a popup the walk does not yet answer"},
    {"Editors/OpenMyDocuments", "opens the documents folder outside the program, which the walk cannot see"},
};

// A returning player: the first level won, so Play opens the world map.
void FirstLevelWon()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    profile->SetAcknowledged("INTRO", "FirstEntry", true);
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
}

// The intro is skipped with Esc, as a player may; true while it is on top.
bool SkippingIntro(ProgramRun& run, const std::string& top, int frame)
{
    if (top != "Intro" && top != "QuillonGameIntro")
    {
        return false;
    }
    if (frame % 30 == 0)
    {
        run.KeyDown(SDLK_ESCAPE);
        run.KeyUp(SDLK_ESCAPE);
    }
    return true;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += "\n  " + line;
    }
    return text;
}

struct Area
{
    const char* name;
    std::vector<std::string> path;
    int depth;
    bool developer;
    bool returning;
    std::vector<std::string> mustOpen;
};

void Walk(const Area& area)
{
    ProgramRun run;
    UiWalk::Options options;
    options.path = area.path;
    options.depth = area.depth;
    options.developerMode = area.developer;
    options.skip = kNeverPressed;
    options.pending = kEditorsPending;
    options.pending.insert(kKnownFaults.begin(), kKnownFaults.end());
    options.quiet = kQuiet;
    if (area.returning)
    {
        options.prepare = FirstLevelWon;
    }
    UiWalk walk(run, options);
    EXPECT_TRUE(walk.Run(60000)) << "the walk did not finish" << Lines(walk.presses);
    EXPECT_TRUE(walk.findings.empty()) << Lines(walk.findings) << "\npresses:" << Lines(walk.presses);
    if (!walk.pendingFindings.empty())
    {
        std::cout << "pending, expected for now:" << Lines(walk.pendingFindings) << "\n";
    }
    EXPECT_TRUE(walk.pendingThatWork.empty())
        << "pending presses that work now:" << Lines(walk.pendingThatWork);
    for (const std::string& screen : area.mustOpen)
    {
        bool opened = false;
        for (const std::string& press : walk.presses)
        {
            opened = opened || press.find("-> opens " + screen) != std::string::npos ||
                     (screen == "level" && press.find("-> starts a level") != std::string::npos);
        }
        EXPECT_TRUE(opened) << screen << " is never reached" << Lines(walk.presses);
    }
}
} // namespace

TEST(UiWalkMainMenu, EveryButtonLeadsSomewhereAndBackInDeveloperMode)
{
    Walk({"main menu",
          {},
          0,
          true,
          false,
          {"Gameplay", "Credits", "Profiles", "Leaderboards", "ExitConfirm", "CharacterSelectionCoop",
           "CharacterSelection", "Editors", "level"}});
}

TEST(UiWalkMainMenu, EveryButtonLeadsSomewhereAndBackForAPlayer)
{
    Walk({"main menu",
          {},
          0,
          false,
          false,
          {"Gameplay", "Credits", "Profiles", "Leaderboards", "ExitConfirm", "CharacterSelectionCoop",
           "level"}});
}

TEST(UiWalkOptions, EveryPageAndButton)
{
    Walk({"options", {"Options"}, 2, false, false, {"Performance", "DisplayOptions", "Controls"}});
}

TEST(UiWalkMenus, Profiles)
{
    Walk({"profiles", {"Profiles"}, 1, false, false, {}});
}

TEST(UiWalkMenus, Leaderboards)
{
    Walk({"leaderboards", {"Leaderboards"}, 1, false, false, {}});
}

TEST(UiWalkMenus, Coop)
{
    Walk({"co-op", {"PlayCoop"}, 1, false, false, {}});
}

TEST(UiWalkWorldMap, EveryButtonOfTheMapAndItsScreens)
{
    Walk(
        {"world map", {"Play"}, 1, true, true, {"Planes", "Collection", "Monsterpedia", "Unlocks", "level"}});
}

TEST(UiWalkEditors, TheEditorsMenu)
{
    Walk({"editors", {"Editors"}, 0, true, false, {}});
}

// After "Complete all", losing level 2 ends on the defeat summary: its cards play out to Retry / Leave (a
// tap advances them), Esc shows the buttons at once, and Leave goes back to the map.
TEST(UiWalkLevelEnded, ADefeatAlwaysOffersRetryAndLeave)
{
    ProgramRun run;
    // Each entry: the screen on top, the control pressed there.
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Play"},
                                                                  {"WorldMap", "cheat"},
                                                                  {"WorldMap", "normal_level_1"},
                                                                  {"WorldMap", "play_shortcut"}};
    size_t next = 0;
    int rest = 0;
    int pressAt = -1;
    float x = 0.0f, y = 0.0f;
    bool prepared = false;
    bool killed = false;
    bool buttonsShown = false;
    bool left = false;
    int endedFrames = 0;
    int escapes = 0;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            // On the profile the menu shows (the start may load or replace the first one).
            if (!prepared && top == "MainMenu" && ProfileManager::Get().GetActiveProfile() != nullptr)
            {
                FirstLevelWon();
                prepared = true;
            }
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (getenv("UIWALK_TRACE") != nullptr && frame % 100 == 0)
            {
                fprintf(stderr, "frame %d next %zu top %s ended %d\n", frame, next, top.c_str(), endedFrames);
            }
            if (pressAt >= 0)
            {
                if (frame >= pressAt + 3)
                {
                    run.MouseUp(x, y);
                    pressAt = -1;
                    rest = 0;
                }
                return true;
            }
            // Notes the map shows on newly opened planes are read and closed.
            if ((top == "DifficultyInfo" || top == "SurvivalNote" || top == "PopupMessage") && rest > 10)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                rest = 0;
                return true;
            }
            if (next < way.size())
            {
                if (top == way[next].first && rest > 10 &&
                    programtest::ControlCentre(way[next].second, &x, &y))
                {
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    pressAt = frame;
                    ++next;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->GetStage() : nullptr;
            if (!killed && stage != nullptr && top == "Stage" && rest > 30)
            {
                stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                killed = true;
            }
            if (top == "LevelEnded")
            {
                ++endedFrames;
                buttonsShown = buttonsShown || (programtest::ControlCentre("retry", &x, &y) &&
                                                programtest::ControlCentre("ok", &x, &y));
                if (buttonsShown && rest > 10 && programtest::ControlCentre("ok", &x, &y))
                {
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    pressAt = frame;
                }
                else if (endedFrames % 90 == 0 && escapes < 1)
                {
                    // Esc: Retry / Leave at once.
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    ++escapes;
                }
                return endedFrames < 3000;
            }
            if (endedFrames > 0 && (top == "WorldMap" || top == "MainMenu"))
            {
                left = true;
                return false;
            }
            return true;
        },
        40000);
    EXPECT_EQ(next, way.size()) << "the way to level 2 was not walked";
    EXPECT_TRUE(killed) << "level 2 never started";
    EXPECT_GT(endedFrames, 0) << "no level-ended screen";
    EXPECT_TRUE(buttonsShown) << "Retry / Leave never shown";
    EXPECT_TRUE(left) << "Leave did not leave the summary";
}

// A click on a slider's track (not on its knob) moves the knob there, and the value beside it follows.
TEST(UiWalkOptions, AClickOnASlidersTrackMovesIt)
{
    ProgramRun run;
    int rest = 0;
    int phase = 0;
    int pressAt = -1;
    float x = 0.0f, y = 0.0f;
    std::string shown;
    float volume = -1.0f;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (pressAt >= 0)
            {
                if (frame >= pressAt + 3)
                {
                    run.MouseUp(x, y);
                    pressAt = -1;
                    rest = 0;
                    ++phase;
                }
                return true;
            }
            if (rest < 10)
            {
                return true;
            }
            if (phase == 0 && top == "MainMenu" && programtest::ControlCentre("Options", &x, &y))
            {
                run.MouseMove(x, y);
                run.MouseDown(x, y);
                pressAt = frame;
            }
            else if (phase == 1 && top == "Gameplay" && programtest::ControlCentre("slider_sound", &x, &y))
            {
                // A fifth of the way along the 320-pixel track, far from the knob at three quarters.
                x -= 0.3f * 320.0f;
                run.MouseMove(x, y);
                run.MouseDown(x, y);
                pressAt = frame;
            }
            else if (phase == 2)
            {
                Screen* gameplay = Screen::FindScreen("Gameplay");
                UIComp* text = gameplay != nullptr ? gameplay->GetComp("textbox_sound") : nullptr;
                shown = text != nullptr ? ScreenManager::GetCompText(text).CStr() : "";
                volume = AudioManager::Get()->effectVolume;
                return false;
            }
            return frame < 6000;
        });
    EXPECT_NEAR(volume, 0.2f, 0.05f);
    EXPECT_EQ(shown, std::to_string((int)(volume * 100.0f + 0.5f)) + "%");
}
