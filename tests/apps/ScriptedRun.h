// A whole-program run driven as a user drives it: steps run one after another, at most one a frame, with real
// clicks and keys into the platform layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "cv/ContextImpLinux.h"
#include "cv/File.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "ui/UICompListbox.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "world/Camera.h"
#include "world/Stage.h"

namespace programtest
{
// True while an intro is on top; Esc skips it, pressed as a player would, every half second.
inline bool SkipIntro(ProgramRun& run, int frame)
{
    const std::string top = ProgramRun::TopScreenName();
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
    // A player past the tutorial (its three levels won, the unlocks they give granted) starts the first
    // chapter's first level as the world map's Play does; done once its hero stands in it.
    void StartALevelPastTheTutorial()
    {
        Do("a campaign level past the tutorial",
           []
           {
               Profile* profile = ProfileManager::Get().GetActiveProfile();
               if (profile == nullptr)
               {
                   return false;
               }
               for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
               {
                   profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
               }
               UnlockManager::Get().GrantProgressUnlocks();
               ProgramRun::StartCampaignLevel(1, 0);
               return true;
           });
        Do(
            "the level", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::Hero() != nullptr; },
            3000);
    }
    // From the main menu, co-op joined as its players do: player 1 on the keyboard and mouse (his slot, then
    // Accept), player 2 with the pad's A (join, then accept); done on the world map.
    void JoinCoopWithTheMouseAndAPad(int pad)
    {
        Click("PlayCoop");
        WaitTop("CharacterSelectionCoop");
        Click("Player_1");
        Click("AcceptButton_1");
        for (int i = 0; i < 2; ++i)
        {
            Wait(10);
            Do("pad A down", [this, pad] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, true), true; });
            Wait(4);
            Do("pad A up", [this, pad] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, false), true; });
        }
        WaitTop("WorldMap");
    }
    // The mouse moved over the world map shows its panel and its X (a gamepad's map hides them).
    void MoveTheMouseOverTheMap()
    {
        Do("mouse moved", [this] { return run.MouseMove(600.0f, 300.0f), true; });
        Wait(5);
        Do("mouse moved", [this] { return run.MouseMove(620.0f, 320.0f), true; });
        Wait(30);
    }
    // Every player's hero, and the mech he rides, falls until the level's summary is on top.
    void EveryHeroFallsToTheSummary()
    {
        Do(
            "every hero falls",
            []
            {
                if (ProgramRun::TopScreenName() == "LevelEnded")
                {
                    return true;
                }
                GameDirector& director = GameDirector::Get();
                for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
                {
                    for (bool mech : {true, false})
                    {
                        SOActor* actor = director.GetPlayerActor(i, mech);
                        if (actor != nullptr && actor->IsAlive())
                        {
                            actor->stage->DealDamage(nullptr, actor, 0, 1.0e6f);
                        }
                    }
                }
                return false;
            },
            3000);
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

    // In the open file picker: the file the filter matches, chosen, and the screen it returns to.
    void PickFile(const std::string& filter, const std::string& backTo)
    {
        WaitTop("FilePicker");
        Type(filter);
        Click("Select");
        WaitTop(backTo);
    }
    // From the main menu: the stage editor on a new, empty stage.
    void OpenTheStageEditorOnANewStage()
    {
        Click("Editors");
        WaitTop("Editors");
        Click("StageEditor");
        WaitTop("StageEditor");
    }
    // From the main menu: the stage file the filter matches, opened in the stage editor.
    void OpenStageFromEditorsMenu(const std::string& filter)
    {
        Click("Editors");
        WaitTop("Editors");
        Click("OpenStageInStageEditor");
        PickFile(filter, "StageEditor");
    }
    // From the main menu: the effect file the filter matches, opened in the particle effect editor.
    void OpenEffectInTheParticleEditor(const std::string& filter)
    {
        Click("Editors");
        WaitTop("Editors");
        Click("ParticleEffectEditor");
        WaitTop("ParticleEffectEditor");
        Click("OpenEffect");
        PickFile(filter, "ParticleEffectEditor");
    }
    // In the particle editor: the parameter filter set to the text (what it held erased first).
    void FilterParticleParameters(const std::string& text)
    {
        Click("FilterParameters");
        Key(SDLK_END);
        for (int i = 0; i < 24; ++i)
        {
            Key(SDLK_BACKSPACE);
        }
        Type(text);
        Wait(20);
    }
    // In the stage editor with its side panel in: Tools > Test stage, and the level in play some frames.
    void TestPlayFromTheStageEditor()
    {
        Click("TogglePanel");
        Click("Tab_Tools");
        Click("ToolTestStage");
        Do(
            "the test play", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::TopScreenReady(); },
            3000);
        Wait(10);
    }
    // Escape asks before the stage editor is left; Leave returns to the main menu.
    void LeaveStageEditor()
    {
        Key(SDLK_ESCAPE);
        ClickText("Leave");
        WaitTop("MainMenu");
    }
    // From the main menu, on the Mods screens: the agreement, a new mod made (titled as asked, or as offered
    // when `title` is empty), ticked and applied; back on the main menu.
    void MakeAndApplyANewMod(const std::string& title = "")
    {
        Click("Editors");
        WaitTop("Editors");
        Click("Mods");
        WaitTop("PopupMessage");
        ClickText("I Agree");
        WaitTop("Mods");
        Click("CreateMod");
        WaitTop("CreateMod");
        Click("NewMod");
        WaitTop("TextPrompt");
        if (!title.empty())
        {
            Key(SDLK_END);
            for (int i = 0; i < 10; ++i)
            {
                Key(SDLK_BACKSPACE);
            }
            Type(title);
        }
        Key(SDLK_RETURN);
        WaitTop("PopupMessage");
        ClickText("OK");
        WaitTop("CreateMod");
        Key(SDLK_ESCAPE);
        WaitTop("Mods");
        // The new mod's row laid out before it is pressed.
        Wait(30);
        Click("Mod_0_enabled");
        Click("ApplyMods");
        WaitTop("MainMenu");
    }
    // From the main menu: Apply Mods on the Mods screen with the mods ticked as they are, back on the main
    // menu; `reloaded` (when given) is set when the applying screen reloaded the game's data.
    void ApplyModsAsTicked(int* reloaded = nullptr, bool deactivateAll = false)
    {
        Click("Editors");
        WaitTop("Editors");
        Click("Mods");
        WaitTop("Mods");
        Wait(30);
        if (deactivateAll)
        {
            Click("DeactivateAll");
        }
        Click("ApplyMods");
        Do("the main menu",
           [reloaded]
           {
               if (reloaded != nullptr)
               {
                   *reloaded = *reloaded || ProgramRun::IsScreenInStack("ApplyingMods");
               }
               return ProgramRun::TopScreenName() == "MainMenu" && ProgramRun::TopScreenReady();
           },
           600);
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

// The screen point in the middle of a visible line of a list on the top screen; false when it is not shown.
inline bool ListLineAt(const char* listName, int line, float* x, float* y)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    auto* list = top != nullptr ? dynamic_cast<UICompListbox*>(top->GetComp(listName)) : nullptr;
    if (list == nullptr || !list->IsVisible() || line >= list->lines.Count())
    {
        return false;
    }
    UIPoint topLeft = list->GetTopLeft();
    *x = topLeft.x + list->width * 0.5f;
    *y = topLeft.y + ((float)list->paddingTop + ((float)line - list->scroll + 0.5f) * (float)list->lineHeight) *
                         list->totalScale;
    return true;
}

inline bool HasLine(const std::vector<std::string>& lines, const char* text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The text of the popup on top, or empty when none is.
inline std::string TopPopupText()
{
    auto* popup = dynamic_cast<ScreenPopupMessage*>(Screen::FindScreen("PopupMessage"));
    return popup != nullptr && ProgramRun::TopScreenName() == "PopupMessage" ? popup->record.text.CStr() : "";
}

// The text of an engine file, read natively; empty when there is none.
inline std::string ReadEngineFile(const std::string& path)
{
    std::ifstream in(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes an engine file natively, making its folders; false when they cannot be made.
inline bool WriteEngineFile(const std::string& path, const std::string& text)
{
    std::string native = CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
    std::string command = "mkdir -p '" + native.substr(0, native.rfind('/')) + "'";
    if (system(command.c_str()) != 0)
    {
        return false;
    }
    std::ofstream(native, std::ios::binary) << text;
    return true;
}

// The pixels of the frame just drawn, in a w x h box centred on a screen point, that `counts` takes (r, g, b);
// -1 when the frame cannot be read.
inline int CountPixelsAround(float x, float y, int w, int h, const std::function<bool(int, int, int)>& counts)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    // Rows count from the bottom.
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels((int)x - w / 2, height - (int)y - h / 2, w, h, pixels.data()))
    {
        return -1;
    }
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        n += counts(pixels[i], pixels[i + 1], pixels[i + 2]) ? 1 : 0;
    }
    return n;
}
} // namespace programtest
