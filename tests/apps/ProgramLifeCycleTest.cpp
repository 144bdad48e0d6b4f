// The window's life cycle as a desktop gives it: losing the focus, being minimised or hidden pauses a running
// level, and the pause menu is up when the player comes back; the menus are left as they are. The window
// events go through the shell's own handling of SDL's window events. Each case runs in a child process.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "ui/UIComp.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct AwayCase
{
    const char* name;
    Uint8 away;
    Uint8 back;
};

const std::vector<AwayCase> kCases = {
    {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
    {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
    {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
};

struct Away
{
    bool reached = false;
    bool pauseMenuUp = false;
    // The stage clock after the pause menu came up and two seconds later.
    unsigned clockAtPause = 0;
    unsigned clockLater = 0;
    bool stillPausedLater = false;
};

// In the first level, the window goes away and comes back (frames stop while it is away, so both come
// between two frames), then the next frames are watched.
void GoAwayInALevel(const AwayCase& c, Away* out)
{
    ProgramRun run;
    int pausedAt = 0;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr)
            {
                return false;
            }
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            if (frame == 60)
            {
                out->reached = ProgramRun::TopScreenName() == "Stage";
                run.Window(c.away);
                run.Window(c.back);
                return true;
            }
            if (frame < 60)
            {
                return true;
            }
            if (pausedAt == 0 && ProgramRun::TopScreenName() == "PauseMenu")
            {
                pausedAt = frame;
                out->pauseMenuUp = true;
                out->clockAtPause = hero->stage->GetTime();
            }
            if (pausedAt != 0 && frame == pausedAt + 120)
            {
                out->clockLater = hero->stage->GetTime();
                out->stillPausedLater = ProgramRun::TopScreenName() == "PauseMenu";
                return false;
            }
            return frame < 60 + 300;
        },
        8000);
}
} // namespace

TEST(ProgramLifeCycle, LeavingTheWindowPausesARunningLevel)
{
    std::vector<Away> seen;
    std::vector<bool> ok;
    programtest::RunInChildren<Away>(
        (int)kCases.size(), [](int i, Away* out) { GoAwayInALevel(kCases[i], out); }, &seen, &ok);
    for (size_t i = 0; i < kCases.size(); ++i)
    {
        ASSERT_TRUE(ok[i]) << "the run did not finish";
        ASSERT_TRUE(seen[i].reached) << "the level was not running";
        EXPECT_TRUE(seen[i].pauseMenuUp) << "no pause menu on return";
        EXPECT_EQ(seen[i].clockLater, seen[i].clockAtPause) << "the level ran on under the pause menu";
        EXPECT_TRUE(seen[i].stillPausedLater);
    }
}

// The focus taken by another window and not given back: the window is still on screen, so the game goes on
// drawing, with the pause menu's panel on top within a few frames (a frozen picture would show neither the
// panel nor whatever moves over the window).
TEST(ProgramLifeCycle, LosingTheFocusInALevelDrawsThePausePanelAndKeepsDrawing)
{
    struct Seen
    {
        bool reached = false;
        // Frames drawn after the focus went, and the first of them with the pause panel on top.
        int framesAfter = 0;
        int panelAt = 0;
    };
    Seen seen;
    const bool ok = programtest::RunInChild<Seen>(
        [](Seen* out)
        {
            // Should the frames stop, nothing ends the run: the child gives up after a while.
            alarm(120);
            ProgramRun run;
            int lostAt = 0;
            run.RunInLevel(
                [&](int frame)
                {
                    if (lostAt == 0)
                    {
                        if (frame < 60)
                        {
                            return true;
                        }
                        out->reached = ProgramRun::TopScreenName() == "Stage";
                        lostAt = frame;
                        run.Window(SDL_WINDOWEVENT_FOCUS_LOST);
                        return true;
                    }
                    ++out->framesAfter;
                    Screen* pause = Screen::FindScreen("PauseMenu");
                    UIComp* panel = pause != nullptr ? pause->GetComp("frame") : nullptr;
                    if (out->panelAt == 0 && ProgramRun::TopScreenName() == "PauseMenu" && panel != nullptr &&
                        panel->IsVisible() && panel->GetEffectiveAlpha() > 0.5f)
                    {
                        out->panelAt = out->framesAfter;
                    }
                    return out->framesAfter < 120;
                },
                8000);
        },
        &seen);
    ASSERT_TRUE(ok) << "the run did not finish: no frame came after the focus went";
    ASSERT_TRUE(seen.reached) << "the level was not running";
    EXPECT_EQ(seen.framesAfter, 120);
    EXPECT_GT(seen.panelAt, 0) << "no pause panel drawn";
    EXPECT_LE(seen.panelAt, 60) << "the pause panel came late";
}

// At the main menu nothing is paused: the focus coming and going leaves the menu on top.
TEST(ProgramLifeCycle, LeavingTheWindowAtTheMainMenuLeavesTheMenu)
{
    ProgramRun run;
    int menuAt = 0;
    std::string top;
    run.Run(
        [&](int frame)
        {
            const std::string now = ProgramRun::TopScreenName();
            if (now == "Intro" || now == "QuillonGameIntro")
            {
                if (frame % 30 == 0)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                }
                return true;
            }
            if (menuAt == 0 && now == "MainMenu" && ProgramRun::TopScreenReady())
            {
                menuAt = frame;
                run.Window(SDL_WINDOWEVENT_FOCUS_LOST);
                run.Window(SDL_WINDOWEVENT_FOCUS_GAINED);
                run.Window(SDL_WINDOWEVENT_MINIMIZED);
                run.Window(SDL_WINDOWEVENT_RESTORED);
            }
            if (menuAt != 0 && frame == menuAt + 60)
            {
                top = now;
                return false;
            }
            return true;
        },
        4000);
    ASSERT_NE(menuAt, 0) << "the main menu never came";
    EXPECT_EQ(top, "MainMenu");
}

