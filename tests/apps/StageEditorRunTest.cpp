// The stage editor as a level maker meets it: opened from the Editors menu, driven by real clicks and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/types/ActorType.h"
#include "ScriptedRun.h"
#include "editors/diagnostics/AIPlayer.h"
#include "framework/OnScreenConsole.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"
#include "stage_editor/ScreenStageEditor.h"
#include "cv/TextBuffer.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;
using programtest::ScriptedRun;

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

// The tab groups of the stage editor's side panel a player sees now.
std::vector<std::string> ShownTabGroups()
{
    std::vector<std::string> shown;
    Screen* editor = Screen::FindScreen("StageEditor");
    UISet* set = editor != nullptr ? editor->uiSet : nullptr;
    for (int i = 0; set != nullptr && i < set->comps.count; ++i)
    {
        UIComp* comp = set->comps[i];
        if (StartsWith(comp->name.CStr(), "TabGroup_") && comp->IsVisible() &&
            comp->GetEffectiveAlpha() > 0.0f && comp->position_offset.x == 0.0f)
        {
            shown.push_back(comp->name.CStr());
        }
    }
    return shown;
}

// The run's log lines of popups.
std::vector<std::string> PopupLines(const ProgramRun& run)
{
    std::vector<std::string> boxes;
    for (const std::string& line : run.LogLines())
    {
        if (line.find("[POPUP]") != std::string::npos)
        {
            boxes.push_back(line);
        }
    }
    return boxes;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& name : names)
    {
        all += (all.empty() ? "" : ", ") + name;
    }
    return all;
}
} // namespace

TEST(StageEditorRun, TheSidePanelShowsOneTabPageAtItsFirstOpening)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> titles;
    auto note = [&]
    {
        script.Wait(40);
        script.Do("the pages shown",
                  [&]
                  {
                      seen.push_back(ShownTabGroups());
                      UIComp* title = Screen::FindScreen("StageEditor")->GetComp("TabTitle");
                      titles.push_back(title != nullptr ? ScreenManager::GetCompText(title).CStr() : "");
                      return true;
                  });
    };
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
    note();
    script.Click("Tab_Tools");
    note();
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 1u) << "shown at the first opening: " << Join(seen[0]);
    EXPECT_NE(titles[0], "???");
    EXPECT_EQ(Join(seen[1]), "TabGroup_Tools");
}

namespace
{
// Where a component stands on the screen: left, top, right, bottom.
struct Extent
{
    float left, top, right, bottom;
};

Extent ExtentOf(UIComp* comp)
{
    UIPoint at = comp->GetTopLeft();
    return Extent{at.x, at.y, at.x + comp->width, at.y + comp->height};
}

// The boxes and buttons of the stage settings page that show no text of their own and have no label on their
// row to their left, by name.
std::vector<std::string> UnlabelledStageSettings()
{
    std::vector<std::string> unlabelled;
    Screen* editor = Screen::FindScreen("StageEditor");
    UISet* set = editor != nullptr ? editor->uiSet : nullptr;
    UIComp* page = editor != nullptr ? editor->GetComp("TabGroup_StageSettings") : nullptr;
    for (int i = 0; set != nullptr && page != nullptr && i < set->comps.count; ++i)
    {
        UIComp* comp = set->comps[i];
        if (comp->parent != page || !comp->IsVisible() ||
            (comp->type != UICOMP_EDITBOX && comp->type != UICOMP_BUTTON) ||
            !ScreenManager::GetCompText(comp).IsEmpty())
        {
            continue;
        }
        const Extent box = ExtentOf(comp);
        bool labelled = false;
        for (int j = 0; j < set->comps.count && !labelled; ++j)
        {
            UIComp* label = set->comps[j];
            if (label->parent != page || label->type != UICOMP_TEXTBOX || !label->IsVisible() ||
                ScreenManager::GetCompText(label).IsEmpty())
            {
                continue;
            }
            const Extent text = ExtentOf(label);
            const float middle = (text.top + text.bottom) * 0.5f;
            labelled = (text.left + text.right) * 0.5f < box.left && middle > box.top && middle < box.bottom;
        }
        if (!labelled)
        {
            unlabelled.push_back(comp->name.CStr());
        }
    }
    return unlabelled;
}
} // namespace

// Closed, the side panel slides out of the view and leaves only the button that opens it; open, every box
// and button of the stage settings that shows no text has a label beside it (an empty name shows nothing).
TEST(StageEditorRun, TheClosedPanelLeavesTheViewAndTheStageSettingsAreLabelled)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    Extent closed{};
    Extent toggle{};
    float screenWidth = 0.0f;
    std::vector<std::string> unlabelled = {"not looked at"};
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Wait(40);
    script.Do("the closed panel",
              [&]
              {
                  Screen* editor = Screen::FindScreen("StageEditor");
                  closed = ExtentOf(editor->GetComp("Editor"));
                  toggle = ExtentOf(editor->GetComp("TogglePanel"));
                  screenWidth = (float)GetScreenManager().width + GetScreenManager().offsetX;
                  return true;
              });
    script.Click("TogglePanel");
    script.Wait(40);
    script.Click("Tab_StageSettings");
    script.Wait(40);
    script.Do("the stage settings",
              [&]
              {
                  unlabelled = UnlabelledStageSettings();
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_GE(closed.left, screenWidth - 0.5f) << "a closed panel shows from x " << closed.left;
    EXPECT_GE(toggle.left, 0.0f);
    EXPECT_LE(toggle.right, screenWidth) << "the button that opens the panel leaves the screen";
    EXPECT_TRUE(unlabelled.empty()) << "without a label: " << Join(unlabelled);
}

namespace
{
// The screen point of an object of the kind (an actor: one that carries props, its children) as the file
// placed it, drawn in the stage view left of the side panel; `skip` passes over that many.
bool FindOnScreen(uint32_t kind, int skip, float* x, float* y)
{
    Stage* stage = GetCurrentStage();
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfObjectsOfKind(kind); ++i)
    {
        StageObject* object = stage->GetObjectOfKind(kind, i);
        if (object == nullptr || !object->IsSerializable() || object->GetParent() != nullptr ||
            (kind == SO_KIND_ACTOR && object->GetNumberOfChildren() == 0))
        {
            continue;
        }
        Vector3 at = stage->WorldToScreen(object->transform.worldPosition);
        if (at.x > 100.0f && at.x < 800.0f && at.y > 100.0f && at.y < 620.0f && skip-- == 0)
        {
            *x = at.x;
            *y = at.y;
            return true;
        }
    }
    return false;
}

std::string Snapshot()
{
    TextBuffer* text = GetCurrentStage()->TakeSnapshot();
    std::string copy = text != nullptr ? text->CStr() : "";
    delete text;
    return copy;
}
} // namespace

TEST(StageEditorRun, UndoingEveryEditOfAStageWithPropCarryingActorsGivesBackTheStageAsOpened)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::string opened;
    std::string afterEdits;
    std::string undone;
    std::string redone;
    script.ReachMainMenu();
    script.Do("a stage with spitters, whose props hang on them",
              []
              {
                  std::string stage = programtest::ReadEngineFile("res://data/stages/moss-gate.xml");
                  const std::string actors = "<array id=\"ACTOR\">\n";
                  size_t at = stage.find(actors);
                  if (at == std::string::npos)
                  {
                      return false;
                  }
                  stage.insert(at + actors.size(),
                               " <node x=\"420\" y=\"300\" type=\"actors/monsters/spitter.xml\" />\n"
                               " <node x=\"540\" y=\"420\" type=\"actors/monsters/spitter.xml\" />\n");
                  return programtest::WriteEngineFile("docs://stages/spitter-gate.xml", stage);
              });
    script.OpenStageFromEditorsMenu("spitter-gate");
    script.Wait(20);
    script.Do("the stage as opened", [&] { return opened = Snapshot(), true; });
    // A marker read before the actors deleted, then a spitter duplicated (C) to the cursor beside it.
    script.ClickAt("a marker", [](float* x, float* y) { return FindOnScreen(SO_KIND_MARKER, 0, x, y); });
    script.Wait(3);
    script.Key(SDLK_DELETE);
    script.Wait(3);
    auto at = std::make_shared<std::pair<float, float>>();
    script.ClickAt("a spitter",
                   [at](float* x, float* y) {
                       return FindOnScreen(SO_KIND_ACTOR, 0, x, y) && (*at = {*x, *y}, true);
                   });
    script.Wait(3);
    script.Do("the cursor beside it",
              [&run, at] { return run.MouseMove(at->first + 40.0f, at->second), true; });
    script.Wait(3);
    script.Key(SDLK_c);
    script.Wait(3);
    script.Do("the edited stage", [&] { return afterEdits = Snapshot(), true; });
    for (int i = 0; i < 6; ++i)
    {
        script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
        script.Key(SDLK_z);
        script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
        script.Wait(3);
    }
    script.Do("the stage undone", [&] { return undone = Snapshot(), true; });
    for (int i = 0; i < 6; ++i)
    {
        script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
        script.Key(SDLK_y);
        script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
        script.Wait(3);
    }
    script.Do("the stage redone", [&] { return redone = Snapshot(), true; });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    ASSERT_TRUE(afterEdits != opened) << "the edits changed nothing";
    EXPECT_TRUE(undone == opened) << "undo to the start differs from the stage as opened";
    EXPECT_TRUE(redone == afterEdits) << "redo to the end differs from the stage as edited";
}

// The objects list filtered by a word: "Select all" selects what the list shows, nothing else.
TEST(StageEditorRun, SelectAllOfTheObjectsListSelectsWhatItsFilterShows)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenStageFromEditorsMenu("moss-gate");
    script.Click("TogglePanel");
    script.Click("Tab_ObjectList");
    script.Click("ObjectListFilter");
    script.Type("spawn");
    script.Wait(10);
    script.Click("ToolSelectAllObjects");
    script.Wait(3);
    int selected = 0;
    int markers = 0;
    std::string listed;
    script.Do("the selection",
              [&]
              {
                  auto* editor = dynamic_cast<ScreenStageEditor*>(Screen::FindScreen("StageEditor"));
                  selected = editor->selection.Count();
                  for (int i = 0; i < selected; ++i)
                  {
                      StageObject* object = editor->selection.Get(i);
                      markers += object != nullptr && object->GetKind() == SO_KIND_MARKER &&
                                 strstr(object->GetName(), "spawn") != nullptr;
                  }
                  listed = ScreenManager::GetCompText(editor->GetComp("FilterNumObjects")).CStr();
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    // Moss Gate's three enemy spawns, four crystal spawns and the statue's.
    EXPECT_EQ(selected, 8) << "the list says: " << listed;
    EXPECT_EQ(markers, selected);
}

// A save the content folder refuses says so in one message box, not two lying on each other.
TEST(StageEditorRun, ARefusedSaveSaysSoInOneMessageBox)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenStageFromEditorsMenu("moss-gate");
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("Save");
    script.Wait(20);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    const std::vector<std::string> boxes = PopupLines(run);
    ASSERT_EQ(boxes.size(), 1u) << Join(boxes);
    EXPECT_NE(boxes[0].find("moss-gate.xml"), std::string::npos) << boxes[0];
}

namespace
{
// Lit pixels in the gaps between a palette's rows of items (what one item draws over its cell into the next
// row's), per item that has an item below it.
std::vector<std::string> DrawingBetweenRows(const char* palette)
{
    std::vector<std::string> over;
    Screen* editor = Screen::FindScreen("StageEditor");
    for (int n = 0; n + 3 < 64; ++n)
    {
        UIComp* item = editor->GetComp((std::string(palette) + "_" + std::to_string(n)).c_str());
        UIComp* below = editor->GetComp((std::string(palette) + "_" + std::to_string(n + 3)).c_str());
        if (item == nullptr || below == nullptr || !item->IsVisible() || !below->IsVisible())
        {
            break;
        }
        const float scale = item->totalScale;
        const float bottom = item->GetCenter().y + item->height * scale * 0.5f;
        const float top = below->GetCenter().y - below->height * scale * 0.5f;
        // The selected item's outline lies one pixel outside its cell.
        const int gap = (int)(top - bottom) - 4;
        if (gap < 2)
        {
            over.push_back(std::string(palette) + ": rows touch");
            break;
        }
        const int lit = programtest::CountPixelsAround(item->GetCenter().x, (bottom + top) * 0.5f,
                                                       (int)(item->width * scale) - 6, gap,
                                                       [](int r, int g, int b) { return r + g + b > 120; });
        if (lit > 4)
        {
            over.push_back(std::string(palette) + "_" + std::to_string(n) + ": " + std::to_string(lit) +
                           " px");
        }
    }
    return over;
}
} // namespace

// The ground tile, wall, marker, light, sound, actor and particle emitter palettes draw each item inside its
// cell: nothing in the gaps between rows.
TEST(StageEditorRun, PaletteItemsAndTheirLabelsStayInsideTheirCells)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    std::vector<std::string> over;
    auto check = [&](const char* palette, const char* shown)
    {
        script.Wait(40);
        script.Do(std::string("the rows of ") + palette,
                  [&over, palette, shown]
                  {
                      for (const std::string& line : DrawingBetweenRows(palette))
                      {
                          over.push_back(std::string(shown) + " " + line);
                      }
                      return true;
                  });
    };
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
    script.Click("Tab_Ground");
    check("GroundTilePalette", "Tab_Ground");
    script.Click("Tab_Walls");
    check("WallTilePalette", "Tab_Walls");
    script.Click("Tab_AddStageObjects");
    // The actor palette names its selected actor, the emitter palette every effect.
    for (const char* palette : {"Add_MarkerPalette", "Add_LightPalette", "Add_SoundSourcePalette",
                                "Add_ActorPalette", "Add_ParticleEmitterPalette"})
    {
        script.Click(palette);
        check("ObjectPalette", palette);
    }
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(over.empty()) << Join(over);
}

// A click on a palette's thumbnail, then a click on the stage, places the object there (a drag does too).
TEST(StageEditorRun, AThumbnailClickedAndThenAPlaceOnTheStageClickedPlacesTheObjectThere)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
    script.Click("Tab_AddStageObjects");
    script.Click("ObjectPaletteFilter");
    script.Type("crab");
    script.Wait(60);
    script.Click("ObjectPalette_0");
    script.Wait(5);
    script.Do("the pointer over the stage", [&run] { return run.MouseMove(400.0f, 380.0f), true; });
    script.Wait(5);
    script.QuickClickAt("a place on the stage",
                        [](float* x, float* y) { return *x = 400.0f, *y = 380.0f, true; });
    script.Wait(5);
    int crabs = 0;
    float offBy = -1.0f;
    script.Do("the stage",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  Vector3 aimed = stage->ScreenToGroundPosition(400.0f, 380.0f);
                  for (int i = 0; i < stage->GetNumberOfActors(); ++i)
                  {
                      StageObject* actor = stage->GetActorByIndex(i);
                      StageActorServices* actors = GetStageActorServices();
                      ActorType* type = actors->GetActorType(actor);
                      if (type != nullptr && strstr(type->GetName(), "crab") != nullptr && actor->IsEnabled())
                      {
                          ++crabs;
                          Vector3 at = actor->transform.worldPosition;
                          offBy = sqrtf((at.x - aimed.x) * (at.x - aimed.x) +
                                        (at.y - aimed.y) * (at.y - aimed.y));
                      }
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(crabs, 1);
    EXPECT_LT(offBy, 40.0f);
}

// A notice of the on-screen console ("Saving stage ...") lies on a dark band, not straight on the stage.
TEST(StageEditorRun, ConsoleNoticesOverTheStageLieOnADarkBand)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenStageFromEditorsMenu("moss-gate");
    script.Wait(10);
    int before = -1;
    int during = -1;
    // Pixels of the moss ground's middle tones in a strip across the notices' first line.
    auto ground = [](int* into)
    {
        int width = 0;
        int height = 0;
        SOCamera_GetScreenSize(&width, &height);
        const float top = OnScreenConsole::NoticesTop(height);
        *into = programtest::CountPixelsAround((float)width * 0.5f, top + 8.0f, 160, 8,
                                               [](int r, int g, int b)
                                               {
                                                   const int sum = r + g + b;
                                                   return sum > 90 && sum < 450;
                                               });
        return true;
    };
    script.Do("the stage under the notices", [&] { return ground(&before); });
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("Save");
    script.Wait(3);
    script.Do("the notice over it", [&] { return ground(&during); });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    ASSERT_GT(before, 600) << "the ground shows under the notices' place";
    EXPECT_LT(during, before / 4) << "ground left under the notice: " << during << " of " << before;
}

// Apply Mods reloads the editor's UI set, whose file shows every tab page and ground brush mode: back in the
// editor, the side panel shows the page that was open, alone, and the Ground page one brush mode.
TEST(StageEditorRun, AfterApplyModsTheSidePanelShowsOnlyTheOpenPage)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::vector<std::string> shown = {"not looked at"};
    std::vector<std::string> modes;
    script.ReachMainMenu();
    script.OpenTheStageEditorOnANewStage();
    script.Click("TogglePanel");
    script.Click("Tab_Tools");
    script.Wait(10);
    script.LeaveStageEditor();
    script.MakeAndApplyANewMod();
    script.OpenTheStageEditorOnANewStage();
    script.Wait(40);
    script.Do("the pages shown", [&] { return shown = ShownTabGroups(), true; });
    // The Ground page shows one brush mode's fields, not Paint's span boxes under Fill's words.
    script.Click("Tab_Ground");
    script.Wait(20);
    script.Do("the brush modes shown",
              [&]
              {
                  UISet* set = Screen::FindScreen("StageEditor")->uiSet;
                  for (int i = 0; i < set->comps.count; ++i)
                  {
                      UIComp* comp = set->comps[i];
                      if (StartsWith(comp->name.CStr(), "TabGroundTileBrushMode_") && comp->IsVisible())
                      {
                          modes.push_back(comp->name.CStr());
                      }
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(Join(shown), "TabGroup_Tools");
    EXPECT_EQ(Join(modes), "TabGroundTileBrushMode_Paint");
}

// Ctrl+S saves the stage and Ctrl+A selects every object: neither is also the screen manager's developer key
// (screenshots and their reports, the automatic player).
TEST(StageEditorRun, TheEditorsCtrlShortcutsAreNotAlsoDeveloperKeys)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    auto chord = [&](SDL_Keycode key)
    {
        script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
        script.Key(key);
        script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
        script.Wait(20);
    };
    bool automaticPlayer = true;
    int selected = -1;
    script.ReachMainMenu();
    script.OpenStageFromEditorsMenu("moss-gate");
    script.Do("the pointer over the stage", [&run] { return run.MouseMove(400.0f, 380.0f), true; });
    chord(SDLK_a);
    script.Do("select all",
              [&]
              {
                  auto* editor = dynamic_cast<ScreenStageEditor*>(Screen::FindScreen("StageEditor"));
                  selected = editor->selection.Count();
                  automaticPlayer = AIPlayerManager::Get().IsEnabled();
                  return true;
              });
    chord(SDLK_s);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_GT(selected, 0) << "Ctrl+A selected nothing";
    EXPECT_FALSE(automaticPlayer) << "Ctrl+A also switched the automatic player on";
    const std::vector<std::string> boxes = PopupLines(run);
    // The save's own answer: a shipped stage is not written over without a mod.
    ASSERT_EQ(boxes.size(), 1u) << Join(boxes);
    EXPECT_NE(boxes[0].find("moss-gate.xml"), std::string::npos) << boxes[0];
}

// Every cell of the particle emitter palette plays its effect: each shows something drawn over the cell's
// ground, and what it shows changes from one look to the next; its label shows inside the cell.
TEST(StageEditorRun, TheEmitterPaletteShowsEveryEffectPlayingInItsCell)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    struct Cell
    {
        int lit = 0;
        std::vector<uint64_t> looks;
        int label = 0;
    };
    std::vector<Cell> cells(12);
    script.ReachMainMenu();
    script.OpenTheStageEditorOnANewStage();
    script.Click("TogglePanel");
    script.Click("Tab_AddStageObjects");
    script.Click("Add_ParticleEmitterPalette");
    script.Wait(40);
    // Looks over several of each preview's bursts (a preview starts a burst when the last has died out; the
    // sparsest effect, a bubble or two at random places in a wide box, lives up to 2.6 s of preview time).
    for (int look = 0; look < 30; ++look)
    {
        script.Wait(20);
        script.Do("a look at the cells",
                  [&cells]
                  {
                      Screen* editor = Screen::FindScreen("StageEditor");
                      for (size_t n = 0; n < cells.size(); ++n)
                      {
                          UIComp* item = editor->GetComp(("ObjectPalette_" + std::to_string(n)).c_str());
                          if (item == nullptr || !item->IsVisible())
                          {
                              continue;
                          }
                          const float scale = item->totalScale;
                          const UIPoint centre = item->GetCenter();
                          // Above the label, inside the outline.
                          uint64_t look = 1469598103934665603ull;
                          cells[n].lit += programtest::CountPixelsAround(
                              centre.x, centre.y - 6.0f * scale, (int)(item->width * scale) - 8,
                              (int)(item->height * scale) - 24,
                              [&look](int r, int g, int b)
                              {
                                  look = (look ^ (uint64_t)(r << 16 | g << 8 | b)) * 1099511628211ull;
                                  return r + g + b > 110;
                              });
                          cells[n].looks.push_back(look);
                          // The label's white letters on the cell's bottom band, not under the next row.
                          cells[n].label += programtest::CountPixelsAround(
                              centre.x, centre.y + (item->height * 0.5f - 7.0f) * scale,
                              (int)(item->width * scale) - 8, 10,
                              [](int r, int g, int b) { return r > 170 && g > 170 && b > 170; });
                      }
                      return true;
                  });
    }
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    for (size_t n = 0; n < cells.size(); ++n)
    {
        std::vector<uint64_t> looks = cells[n].looks;
        std::sort(looks.begin(), looks.end());
        const size_t different = std::unique(looks.begin(), looks.end()) - looks.begin();
        EXPECT_GT(cells[n].lit, 0) << "cell " << n << " shows nothing";
        EXPECT_GT(different, 1u) << "cell " << n << " does not move";
        EXPECT_GT(cells[n].label, 0) << "cell " << n << " shows no label";
    }
}

// After Save As the Save button names the file it writes, and leaving warns about lost changes only when
// there are some: none just after the save, some once the stage's name is typed into its Name field.
TEST(StageEditorRun, LeavingWarnsOfLostChangesOnlyWhenThereAreSome)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::string saveButton;
    std::string afterSave;
    std::string afterRename;
    std::string name;
    script.ReachMainMenu();
    script.OpenTheStageEditorOnANewStage();
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("SaveAs");
    script.WaitTop("FilePicker");
    script.Type("crab-yard");
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Wait(10);
    script.Do("the Save button",
              [&]
              {
                  UIComp* save = Screen::FindScreen("StageEditor")->GetComp("Save");
                  saveButton = save != nullptr && save->IsVisible() ? ScreenManager::GetCompText(save).CStr() : "";
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PopupMessage");
    script.Do("the question", [&] { return afterSave = programtest::TopPopupText(), true; });
    script.ClickText("Cancel");
    script.WaitTop("StageEditor");
    script.Click("StageName");
    script.Type("Crab Yard");
    script.Key(SDLK_RETURN);
    script.Wait(5);
    script.Do("the stage's name", [&] { return name = GetCurrentStage()->name.CStr(), true; });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PopupMessage");
    script.Do("the question", [&] { return afterRename = programtest::TopPopupText(), true; });
    script.ClickText("Cancel");
    script.WaitTop("StageEditor");
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(saveButton, "Save crab-yard.xml");
    EXPECT_EQ(afterSave.find("are lost"), std::string::npos) << afterSave;
    EXPECT_NE(afterSave.find("no unsaved changes"), std::string::npos) << afterSave;
    EXPECT_EQ(name, "Crab Yard");
    EXPECT_NE(afterRename.find("Changes not saved with Save or Save As are lost."), std::string::npos)
        << afterRename;
}

// "Restart level" in a test play's pause menu plays the stage again from its start, still as a test play.
TEST(StageEditorRun, RestartLevelInATestPlayPlaysTheStageAgain)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    bool testPlayAgain = false;
    script.ReachMainMenu();
    script.OpenTheStageEditorOnANewStage();
    script.TestPlayFromTheStageEditor();
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.ClickText("Restart level");
    script.Wait(30);
    script.Do(
        "the test play again",
        [&]
        {
            Stage* stage = GetCurrentStage();
            return ProgramRun::TopScreenName() == "Stage" && ProgramRun::TopScreenReady() && stage != nullptr &&
                   (testPlayAgain = stage->testingFromEditor);
        },
        600);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(testPlayAgain);
}

// A click on the empty Name field shows that it has the keyboard: its caret blinks in it.
TEST(StageEditorRun, AClickOnTheNameFieldShowsItsCaret)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    int before = -1;
    int caret = 0;
    auto bright = [](int* into)
    {
        UIComp* field = Screen::FindScreen("StageEditor")->GetComp("StageName");
        const UIPoint centre = field->GetCenter();
        // The caret stands at the field's left edge.
        const int n = programtest::CountPixelsAround(centre.x, centre.y, (int)(field->width * field->totalScale) - 2,
                                                     (int)(field->height * field->totalScale) - 4,
                                                     [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
        *into = n > *into ? n : *into;
        return true;
    };
    script.ReachMainMenu();
    script.OpenTheStageEditorOnANewStage();
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Wait(40);
    script.Do("the field untouched", [&] { return bright(&before); });
    script.Click("StageName");
    for (int i = 0; i < 40; ++i)
    {
        script.Do("the field", [&] { return bright(&caret); });
    }
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(before, 0);
    EXPECT_GT(caret, 10) << "no caret in the clicked field";
}
