// A whole-program run driven as a user drives it: steps run one after another, at most one a frame, with real
// clicks and keys into the platform layer.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"

namespace programtest
{
class ScriptedRun
{
  public:
    explicit ScriptedRun(ProgramRun& run) : run(run) {}

    // A step answers true when it is done; one that is not done within its frame budget fails the script.
    void Do(std::string what, std::function<bool()> step, int budget = kBudget)
    {
        steps.push_back({std::move(what), std::move(step), budget});
    }

    // Through the first start's intro (Escape skips it) to the main menu.
    void ReachMainMenu()
    {
        auto frames = std::make_shared<int>(0);
        Do("reach the main menu",
           [this, frames]
           {
               if (ProgramRun::TopScreenName() == "MainMenu" && ProgramRun::TopScreenReady())
               {
                   return true;
               }
               if (++*frames % 40 == 0 && ProgramRun::TopScreenName().find("Intro") != std::string::npos)
               {
                   run.KeyDown(SDLK_ESCAPE);
                   run.KeyUp(SDLK_ESCAPE);
               }
               return false;
           });
    }
    void WaitTop(const std::string& name)
    {
        Do("wait for " + name, [name] { return ProgramRun::TopScreenName() == name && ProgramRun::TopScreenReady(); });
    }
    // Some frames pass (for a screen's list to fill, a popup that would come to come).
    void Wait(int frames)
    {
        auto left = std::make_shared<int>(frames);
        Do("wait", [left] { return --*left <= 0; });
    }
    void Click(const std::string& comp)
    {
        Press("click " + comp, [comp](float* x, float* y) { return ProgramRun::FindTopComp(comp.c_str(), x, y); });
    }
    void ClickText(const std::string& text)
    {
        Press("click button '" + text + "'",
              [text](float* x, float* y) { return ProgramRun::FindTopButtonByText(text.c_str(), x, y); });
    }
    // A click at a point the step computes when it runs (false: not yet there).
    void ClickAt(const std::string& what, std::function<bool(float*, float*)> find) { Press(what, std::move(find)); }
    // Press and release in one frame, as a window system hands over a quick click.
    void QuickClickAt(const std::string& what, std::function<bool(float*, float*)> find)
    {
        Do(what,
           [this, find]
           {
               float x = 0.0f;
               float y = 0.0f;
               if (!ProgramRun::TopScreenReady() || !find(&x, &y))
               {
                   return false;
               }
               run.MouseMove(x, y);
               run.MouseDown(x, y);
               run.MouseUp(x, y);
               return true;
           });
    }
    void Key(SDL_Keycode key)
    {
        Do("key down", [this, key] { return run.KeyDown(key), true; });
        Do("key up", [this, key] { return run.KeyUp(key), true; });
    }
    void Type(const std::string& text)
    {
        Do("type " + text, [this, text] { return run.Text(text.c_str()), true; });
    }

    // The frame hook: false once every step is done or one has failed.
    bool operator()(int)
    {
        if (next >= steps.size())
        {
            return false;
        }
        if (steps[next].run())
        {
            ++next;
            waited = 0;
        }
        else if (++waited > steps[next].budget)
        {
            failed = steps[next].what + " (top screen '" + ProgramRun::TopScreenName() + "')";
            return false;
        }
        return next < steps.size();
    }

    bool Finished() const { return next >= steps.size(); }
    std::string failed;

  private:
    void Press(const std::string& what, std::function<bool(float*, float*)> find)
    {
        auto at = std::make_shared<std::pair<float, float>>();
        Do(what,
           [this, find, at]
           {
               if (!ProgramRun::TopScreenReady() || !find(&at->first, &at->second))
               {
                   return false;
               }
               run.MouseMove(at->first, at->second);
               run.MouseDown(at->first, at->second);
               return true;
           });
        Do("release", [this, at] { return run.MouseUp(at->first, at->second), true; });
    }

    static constexpr int kBudget = 900;
    struct Step
    {
        std::string what;
        std::function<bool()> run;
        int budget;
    };
    ProgramRun& run;
    std::vector<Step> steps;
    size_t next = 0;
    int waited = 0;
};
} // namespace programtest
