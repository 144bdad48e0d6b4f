// A player's way through the program's screens, step by step: tasks run one after another, a frame or more
// each, with the mouse and keys going in through the shell as a player's do.
#pragma once

#include <SDL2/SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace programtest
{
// The intro seen, so that the start goes straight to the main menu.
inline void SkipIntro()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (ProgramRun::TopScreenName() == "Loading" && profile != nullptr)
    {
        profile->SetAcknowledged("INTRO", "FirstEntry", true);
    }
}

inline bool TopIs(const char* name)
{
    return ProgramRun::TopScreenName() == name && ProgramRun::TopScreenReady();
}

// Tasks run one after another; each returns true when it is done.
class Script
{
  public:
    explicit Script(ProgramRun& run) : run(run) {}

    void Add(std::function<bool(int)> task) { tasks.push_back(std::move(task)); }

    // Waits for the screen, then clicks the control by name (or, for a button, by its text) with the mouse.
    void Click(const char* screen, const char* control)
    {
        auto pressedAt = std::make_shared<int>(-1);
        auto x = std::make_shared<float>(0.0f);
        auto y = std::make_shared<float>(0.0f);
        Add(
            [=, this](int frame)
            {
                if (*pressedAt < 0)
                {
                    if (!TopIs(screen) || (!ProgramRun::FindTopComp(control, x.get(), y.get()) &&
                                           !ProgramRun::FindTopButtonByText(control, x.get(), y.get())))
                    {
                        return false;
                    }
                    run.MouseMove(*x, *y);
                    run.MouseDown(*x, *y);
                    *pressedAt = frame;
                    return false;
                }
                if (frame < *pressedAt + 3)
                {
                    return false;
                }
                run.MouseUp(*x, *y);
                clicks.push_back(std::string(screen) + "/" + control);
                return true;
            });
    }

    void WaitFor(const char* screen)
    {
        Add([=](int) { return TopIs(screen); });
    }

    void Key(SDL_Keycode key)
    {
        Add(
            [=, this](int)
            {
                run.KeyDown(key);
                run.KeyUp(key);
                return true;
            });
    }

    // Esc, as often as it takes, until the screen is on top.
    void BackTo(const char* screen)
    {
        auto last = std::make_shared<int>(-1000);
        Add(
            [=, this](int frame)
            {
                if (TopIs(screen))
                {
                    return true;
                }
                if (ProgramRun::TopScreenReady() && frame > *last + 20)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    *last = frame;
                }
                return false;
            });
    }

    void Do(std::function<void()> action)
    {
        Add(
            [action](int)
            {
                action();
                return true;
            });
    }

    // False ends the run: every task is done.
    bool Step(int frame)
    {
        SkipIntro();
        while (!tasks.empty() && tasks.front()(frame))
        {
            tasks.pop_front();
            return true;
        }
        return !tasks.empty();
    }

    bool Done() const { return tasks.empty(); }
    std::vector<std::string> clicks;

  private:
    ProgramRun& run;
    std::deque<std::function<bool(int)>> tasks;
};

} // namespace programtest
