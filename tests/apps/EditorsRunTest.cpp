// The content tools as a modder reaches them: from the main menu's "Editors" button, with real clicks and
// keys, each tool opens and Escape (or its own button) leads back; the console runs what is typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "cv/Log.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;

namespace
{
// Steps run one after another, at most one a frame; each answers true when it is done. A step that is not
// done within its frame budget fails the script.
class Script
{
  public:
    explicit Script(ProgramRun& run) : run(run) {}

    void Do(std::string what, std::function<bool()> step)
    {
        steps.push_back({std::move(what), std::move(step)});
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
        Do("wait for " + name,
           [name] { return ProgramRun::TopScreenName() == name && ProgramRun::TopScreenReady(); });
    }
    void Click(const std::string& comp)
    {
        Press("click " + comp,
              [comp](float* x, float* y) { return ProgramRun::FindTopComp(comp.c_str(), x, y); });
    }
    void ClickText(const std::string& text)
    {
        Press("click button '" + text + "'",
              [text](float* x, float* y) { return ProgramRun::FindTopButtonByText(text.c_str(), x, y); });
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
        if (steps[next].second())
        {
            ++next;
            waited = 0;
        }
        else if (++waited > kBudget)
        {
            failed = steps[next].first + " (top screen '" + ProgramRun::TopScreenName() + "')";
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
    ProgramRun& run;
    std::vector<std::pair<std::string, std::function<bool()>>> steps;
    size_t next = 0;
    int waited = 0;
};

bool HasLine(const std::vector<std::string>& lines, const char* text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

void RunScript(ProgramRun& run, Script& script)
{
    int code = run.Run(std::ref(script), 30000);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
}
} // namespace

TEST(EditorsRun, EveryToolOpensFromTheEditorsMenuAndEscapeLeadsBack)
{
    struct Tool
    {
        const char* button;
        const char* screen;
    };
    const Tool tools[] = {
        {"ActorTypeEditor", "ActorTypeEditor"},   {"ParticleEffectEditor", "ParticleEffectEditor"},
        {"ModelViewer", "ModelViewer"},           {"EngineSettings", "EngineSettings"},
        {"PerformanceTests", "PerformanceTests"}, {"DatabaseSearcher", "DatabaseSearcher"},
    };
    ProgramRun run;
    Script script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    for (const Tool& tool : tools)
    {
        script.Click(tool.button);
        script.WaitTop(tool.screen);
        script.Key(SDLK_ESCAPE);
        script.WaitTop("Editors");
    }
    // The stage editor opens through its timeline event on a new stage; leaving asks, then returns to the
    // menus.
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Key(SDLK_ESCAPE);
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    // And on a chosen stage file: one match of the filter is selected, Select opens it.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    script.Type("moss-gate");
    script.Click("Select");
    script.WaitTop("StageEditor");
    std::string loaded;
    script.Do("read the stage",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  loaded = stage != nullptr ? stage->fileName.CStr() : "";
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    // Mods opens without a store message; Escape goes back to the main menu, as its Back does.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    script.Do("mods screen or its popup",
              [] { return ProgramRun::IsScreenInStack("Mods") && ProgramRun::TopScreenReady(); });
    RunScript(run, script);
    EXPECT_NE(loaded.find("moss-gate.xml"), std::string::npos) << loaded;
    std::vector<std::string> lines = run.LogLines();
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find("timeline event with id"), std::string::npos) << line;
    }
    EXPECT_FALSE(HasLine(lines, "Mods not enabled"));
    EXPECT_FALSE(HasLine(lines, "STEAM"));
}

TEST(EditorsRun, ConsoleRunsACommandOnEnterAndKeypadEnterAndLeavesTabToAFocusedTextBox)
{
    ProgramRun run;
    Script script(run);
    bool openOverFilter = true;
    script.ReachMainMenu();
    script.Key(SDLK_TAB);
    script.Do("console open", [] { return CVI_GetConsole()->open != 0; });
    script.Type("print(\"first-command\")");
    script.Key(SDLK_RETURN);
    script.Type("print(\"second-command\")");
    script.Key(SDLK_KP_ENTER);
    script.Key(SDLK_TAB);
    script.Do("console closed", [] { return CVI_GetConsole()->open == 0; });
    // The file picker focuses its filter box: Tab there does not open the console.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    script.Key(SDLK_TAB);
    script.Do("console still closed",
              [&]
              {
                  openOverFilter = CVI_GetConsole()->open != 0;
                  return true;
              });
    RunScript(run, script);
    EXPECT_FALSE(openOverFilter);
    std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(HasLine(lines, "print(\"first-command\")"));
    EXPECT_TRUE(HasLine(lines, "print(\"second-command\")"));
}
