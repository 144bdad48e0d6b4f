// Smaller things a modder meets in the content tools, each driven by real clicks and keys from the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "cv/KeyValueStore.h"
#include "editors/ScreenKeyValueStoreEditor.h"
#include "editors/effects/EffectEditors.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

using programtest::ProgramRun;
using programtest::ScriptedRun;

namespace
{
// Returns "(none)" when either the screen or the component is missing, so a failed lookup ends up
// as a readable mismatch in the test's comparison instead of a null dereference in the middle of
// the run.
std::string CompText(const char* screen, const char* comp)
{
    Screen* found = Screen::FindScreen(screen);
    UIComp* c = found != nullptr ? found->GetComp(comp) : nullptr;
    return c != nullptr ? ScreenManager::GetCompText(c).CStr() : "(none)";
}

// A point on a line of a list box of the top screen; false while it shows no such line.
bool ListLineAt(const char* list, int line, float* x, float* y)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    // A component of that name that is no list box casts to null and gives the same false as a
    // missing one.
    auto* box = top != nullptr ? dynamic_cast<UICompListbox*>(top->GetComp(list)) : nullptr;
    if (box == nullptr)
    {
        return false;
    }
    const UIPoint topLeft = box->GetTopLeft();
    const UIPoint centre = box->GetCenter();
    // The list box itself is asked which line lies at each height, in steps of 2 down its centre,
    // so nothing here needs to know the line height. The height is multiplied by the total scale
    // so that the scan ends at the box's bottom edge as drawn.
    for (float at = topLeft.y; at < topLeft.y + box->height * box->totalScale; at += 2.0f)
    {
        // The first hit lies just under the line's upper edge, and the 4 added moves the click off
        // that edge. With the box's top at 100 and the line starting at 121, the scan hits at 122
        // and the click goes to 126.
        if (box->GetLineAtPosition(UIPoint{centre.x, at}) == line)
        {
            *x = centre.x;
            *y = at + 4.0f;
            return true;
        }
    }
    return false;
}
} // namespace

// The smoke's scale curve runs to 2.5: the curve editor's value axis reads 0 to 3 (the multiplier), and
// follows the multiplier's + button.
TEST(ModderTools, TheCurveEditorsValueAxisFollowsTheCurvesRange)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    script.ClickAt("the smoke component",
                   [](float* x, float* y) { return ListLineAt("EffectComponents", 1, x, y); });
    script.FilterParticleParameters("scale_curve");
    script.Click("PickCURVE_scale_curve");
    script.WaitTop("EditorFloatCurveEditor");
    script.Wait(3);
    // The script calls only queue steps, and the steps run inside run.Run below. What they fill
    // must therefore be declared in the test's own scope and be read only after the run.
    std::vector<std::string> opened;
    std::vector<std::string> raised;
    // Reads the labels from bottom to top and returns true at once. A missing label does not hold
    // the script up, but appears as "(none)" in the comparison.
    auto axis = [](std::vector<std::string>* into)
    {
        for (const char* name : {"ValueAxisBottom", "ValueAxisMiddle", "ValueAxisTop"})
        {
            into->push_back(CompText("EditorFloatCurveEditor", name));
        }
        return true;
    };
    script.Do("the axis as opened", [&] { return axis(&opened); });
    script.Click("plus");
    script.Wait(3);
    script.Do("the axis after +", [&] { return axis(&raised); });
    // Passing std::ref makes the run drive this very script object, so Finished() and failed, read
    // afterwards, tell of the run that took place.
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    // The middle label is half the top one: 3 gives 1.5, and after + the top of 4 gives 2.
    EXPECT_EQ(opened, (std::vector<std::string>{"0", "1.5", "3"}));
    EXPECT_EQ(raised, (std::vector<std::string>{"0", "2", "4"}));
}

// Control+A in a text field selects its text, so what is typed next replaces it.
TEST(ModderTools, ControlAInATextFieldSelectsItsTextForTheNextTyping)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    // Puts text in the field first, so that there is something for Control+A to select. If the
    // selection failed, the word typed later would join "curve" instead of replacing it.
    script.FilterParticleParameters("curve");
    // The comma operator drops the result of KeyDown and ends the step with true. Control stays
    // down across the A key's step and is released before the typing, so the letters of "color"
    // arrive as plain text.
    script.Do("control down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
    script.Key(SDLK_a);
    script.Do("control up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
    script.Type("color");
    script.Wait(3);
    std::string filter;
    script.Do("the filter",
              [&] { return filter = CompText("ParticleEffectEditor", "FilterParameters"), true; });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(filter, "color");
}

// The file picker's preview (the space key) shows an actor type on the preview stage; another line takes it
// away.
TEST(ModderTools, TheFilePickersPreviewShowsTheSelectedActorType)
{
    ProgramRun run({"--developer"});
    // Both tests here that count screen pixels ask for full drawing before their script runs.
    run.DrawInFull();
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.WaitTop("FilePicker");
    script.Type("monsters/crab.xml");
    script.Wait(5);
    int before = -1;
    int shown = -1;
    int panelShown = 0;
    // Pixels of the preview box that are not its dark backdrop.
    auto lit = [](int* into)
    {
        float x = 0.0f;
        float y = 0.0f;
        // The search among the top screen's components gives the point when the preview is
        // showing. Otherwise the centre is taken from the component itself, so the count before
        // and the count with the preview look at the same place. A pixel counts when its channels
        // add up to more than 150: (40, 40, 40) makes 120 and is left out, (60, 60, 60) makes 180
        // and is counted.
        if (!ProgramRun::FindTopComp("Preview", &x, &y))
        {
            // Hidden: its place on the screen.
            UIComp* preview = Screen::FindScreen("FilePicker")->GetComp("Preview");
            UIPoint centre = preview->GetCenter();
            x = centre.x;
            y = centre.y;
        }
        *into = programtest::CountPixelsAround(x, y, 200, 200,
                                               [](int r, int g, int b) { return r + g + b > 150; });
        return true;
    };
    // The baseline has to be taken before the space key, because whatever is already bright in the
    // box must not be credited to the preview.
    script.Do("the box before", [&] { return lit(&before); });
    script.Key(SDLK_SPACE);
    script.Wait(30);
    script.Do("the box with the preview",
              [&]
              {
                  // Visibility is noted while the picker is still open. The Escape below closes
                  // it, so the check after the run uses this stored value.
                  panelShown = Screen::FindScreen("FilePicker")->GetComp("PreviewPanel")->IsVisible();
                  return lit(&shown);
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("ActorTypeEditor");
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(panelShown);
    // The margin is strict: with 300 bright pixels before, 2300 fails and 2301 passes.
    EXPECT_GT(shown, before + 2000) << "before " << before << ", with the preview " << shown;
}

// The editor screens that cover the game (Mods, Create Mod, Performance Tests, the actor type editor) stand
// on one steady dark backdrop, not on the developer build's changing clear colour.
TEST(ModderTools, TheCoveringEditorScreensKeepOneSteadyDarkBackdrop)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    std::vector<std::string> faults;
    // Queues three readings of one screen and then a verdict on them. The steps read whatever is
    // on display when they run, so each call must directly follow the WaitTop for its screen.
    auto sample = [&](const std::string& screen)
    {
        // The queued steps run long after this lambda has returned, so they share ownership of the
        // readings. Every call makes its own vector, which keeps the screens' colours apart.
        auto seen = std::make_shared<std::vector<int>>();
        for (int i = 0; i < 3; ++i)
        {
            // The pause before each reading gives a changing clear colour time to move; readings
            // taken back to back could agree by chance.
            script.Wait(25);
            script.Do("the backdrop of " + screen,
                      [seen]
                      {
                          int rgb = 0;
                          // The pixel counter serves as a pixel reader here: the callback packs
                          // the colour into one number as red, green, blue, and the returned count
                          // is ignored.
                          programtest::CountPixelsAround(20.0f, 300.0f, 1, 1,
                                                         [&rgb](int r, int g, int b)
                                                         { return rgb = (r << 16) | (g << 8) | b, true; });
                          seen->push_back(rgb);
                          return true;
                      });
        }
        script.Do("the backdrop of " + screen + " kept",
                  [seen, screen, &faults]
                  {
                      for (int rgb : *seen)
                      {
                          int sum = (rgb >> 16) + ((rgb >> 8) & 255) + (rgb & 255);
                          // Steady means equal to the first reading, and dark means that the
                          // channels add up to at most 60. 0x101418 gives 16 + 20 + 24 = 60 and
                          // passes; 0x101820 gives 72 and is a fault.
                          if (rgb != (*seen)[0] || sum > 60)
                          {
                              char text[64];
                              snprintf(text, sizeof(text), "%s: %06x then %06x", screen.c_str(), (*seen)[0],
                                       rgb);
                              faults.push_back(text);
                              // One fault a screen is enough, so the remaining readings are
                              // skipped.
                              break;
                          }
                      }
                      // True even after a fault, so the script goes on to the other screens and
                      // the final message can name all that failed.
                      return true;
                  });
    };
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    // The Mods button first brings up a message, and the Mods screen comes only after it is agreed
    // to.
    script.WaitTop("PopupMessage");
    script.ClickText("I Agree");
    script.WaitTop("Mods");
    sample("Mods");
    script.Click("CreateMod");
    script.WaitTop("CreateMod");
    sample("CreateMod");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Mods");
    // Back from Mods leads to the main menu, not to Editors, so the Editors screen has to be
    // opened again for the next one.
    script.Click("Back");
    script.WaitTop("MainMenu");
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("PerformanceTests");
    script.WaitTop("PerformanceTests");
    sample("PerformanceTests");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    sample("ActorTypeEditor");
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    std::string all;
    for (const std::string& fault : faults)
    {
        all += fault + "; ";
    }
    EXPECT_TRUE(faults.empty()) << all;
}

// In a behaviour's key values, Enter keeps what was typed into a value (as Tab and a click away do).
TEST(ModderTools, EnterInABehavioursKeyValueKeepsTheTypedValue)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.PickFile("monsters/crab.xml", "ActorTypeEditor");
    script.Click("AIProperties");
    script.WaitTop("ActorTypeAIProperties");
    // The crab's second behaviour is its bite.
    script.ClickAt("the bite", [](float* x, float* y) { return ListLineAt("AIBehaviors", 2, x, y); });
    script.Wait(3);
    script.Click("EditBehaviorKeyValues");
    script.WaitTop("KeyValueStoreEditor");
    // Still empty while the steps are being queued. The later steps capture it by reference and
    // call c_str() only when they run, after the row has been found.
    std::string damageBox;
    script.Do("the damage row",
              [&damageBox]
              {
                  auto* editor = static_cast<ScreenKeyValueStoreEditor*>(Screen::FindScreen("KeyValueStoreEditor"));
                  for (int i = 0; editor->store != nullptr && i < editor->store->GetNumberOfKeyValues(); ++i)
                  {
                      // The row's component is named after the key's index in the store: a
                      // "damage" key at index 3 gives "value_3_value".
                      if (strcmp(editor->store->GetKeyValueByIndex(i)->GetName(), "damage") == 0)
                      {
                          damageBox = "value_" + std::to_string(i) + "_value";
                      }
                  }
                  // While no such key is found the step returns false and is tried again; if it
                  // never appears, the script ends stuck at "the damage row".
                  return !damageBox.empty();
              });
    script.ClickAt("the damage value",
                   [&damageBox](float* x, float* y) { return ProgramRun::FindTopComp(damageBox.c_str(), x, y); });
    // End and eight Backspaces clear the old value from its end. This covers values of up to eight
    // characters; a longer one would leave its first characters in front of the 40.
    script.Key(SDLK_END);
    for (int i = 0; i < 8; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type("40");
    // No Tab and no click follow before the value is read, so Enter alone must have kept it.
    script.Key(SDLK_RETURN);
    script.Wait(5);
    std::string shown;
    float kept = 0.0f;
    script.Do("the value after Enter",
              [&]
              {
                  // Both the box's text and the store are read, since the box could show 40
                  // without the store having taken it. The default of -1 keeps a missing key apart
                  // from a kept 40.
                  shown = CompText("KeyValueStoreEditor", damageBox.c_str());
                  auto* editor = static_cast<ScreenKeyValueStoreEditor*>(Screen::FindScreen("KeyValueStoreEditor"));
                  kept = editor->store->GetFloat("damage", -1.0f);
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(shown, "40");
    EXPECT_FLOAT_EQ(kept, 40.0f);
}

// A behaviour the game does not know, in a mod's copy of a monster, is listed in the AI panel as unknown
// (the monster goes without it), after the behaviours the monster has.
TEST(ModderTools, AnUnknownBehaviourInAMonstersFileIsListedAsUnknown)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    // The new mod must exist and be applied first, because the changed crab is written into its
    // folder.
    script.MakeAndApplyANewMod();
    script.Do("the mod's crab with a behaviour of its own",
              []
              {
                  std::string crab = programtest::ReadEngineFile("res://data/actors/monsters/crab.xml");
                  const std::string list = "<array id=\"AI_BEHAVIORS\">";
                  size_t at = crab.find(list);
                  // Without the opening tag there is nowhere to insert the node, so the step fails
                  // here rather than write an unchanged copy.
                  if (at == std::string::npos)
                  {
                      return false;
                  }
                  // The node goes in straight after the opening tag, which makes it the first
                  // behaviour in the file. The panel is expected to list it last, so the test also
                  // covers the order of the list.
                  crab.insert(at + list.size(), "\n\t\t<node id=\"FlyToTheMoon\" />");
                  return programtest::WriteEngineFile(
                      "docs://Emberline Mods/my-mod/actors/monsters/crab.xml", crab);
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.PickFile("monsters/crab.xml", "ActorTypeEditor");
    script.Click("ReloadActorType");
    script.Wait(5);
    script.Click("AIProperties");
    script.WaitTop("ActorTypeAIProperties");
    std::vector<std::string> lines;
    script.Do("the behaviour list",
              [&lines]
              {
                  auto* list = dynamic_cast<UICompListbox*>(
                      Screen::FindScreen("ActorTypeAIProperties")->GetComp("AIBehaviors"));
                  for (int i = 0; list != nullptr && i < list->lines.Count(); ++i)
                  {
                      // A line may have no text, and a std::string must not be built from a null
                      // pointer.
                      lines.push_back(list->lines[i].text != nullptr ? list->lines[i].text : "");
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(lines, (std::vector<std::string>{"SeekEnemies", "ChaseTarget", "MeleeAttack",
                                               "FlyToTheMoon (unknown behaviour: the monster goes without it)"}));
}

namespace
{
// Null when the editor is not there or has no such drop-down, which lets DetailLevelLineAt report
// false instead of failing.
UICompDropDownList* DetailLevels()
{
    Screen* editor = Screen::FindScreen("ParticleEffectEditor");
    return editor != nullptr ? editor->GetComp<UICompDropDownList>("DetailLevel") : nullptr;
}

// The middle of a line of the open detail-level list: its lines stand one line height apart below the box.
bool DetailLevelLineAt(int line, float* x, float* y)
{
    UICompDropDownList* list = DetailLevels();
    // The lines have their final places only once the list is fully open. Until then there is no
    // point to click, which is why the mouse click in the test needs no wait after the list is
    // opened.
    if (list == nullptr || !list->open || list->openAmount < 1.0f)
    {
        return false;
    }
    const UIPoint corner = list->GetTopLeft();
    const float scale = list->height_before_scaling > 0.0f ? list->height / list->height_before_scaling : 1.0f;
    *x = corner.x + 40.0f * scale;
    *y = corner.y + (2.0f * (float)list->paddingTop + ((float)line + 1.5f) * list->lineHeight) * scale;
    return true;
}

// The detail level the editor edits and how many components its list shows.
std::function<bool()> NoteLevel(int* level, int* components)
{
    // The two pointers are copied into the step and written when it runs, so the integers must
    // outlive the run. A missing editor or list is noted as -1, which matches none of the expected
    // values.
    return [level, components]
    {
        auto* editor = dynamic_cast<ScreenParticleEffectEditor*>(Screen::FindScreen("ParticleEffectEditor"));
        auto* list = editor != nullptr ? editor->GetComp<UICompListbox>("EffectComponents") : nullptr;
        *level = editor != nullptr ? editor->detail_level : -1;
        *components = list != nullptr ? list->lines.Count() : -1;
        return true;
    };
}
} // namespace

// The dagon's death burst has a DEFAULT list of three components and a LOW list of one. The detail-level
// drop-down is opened with a click; Down, Down and Enter pick LOW; opened again, a click on its first line
// picks DEFAULT.
TEST(ModderTools, TheParticleEditorsDetailLevelIsPickedWithTheKeysOrTheMouse)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("death-dagon");
    script.Wait(10);
    int byKeys[2] = {-1, -1};
    int byMouse[2] = {-1, -1};
    int openAfterEnter = -1;
    script.Click("DetailLevel");
    script.Wait(30);
    // From DEFAULT, level 0, two presses of Down lead to level 2, which is LOW.
    script.Key(SDLK_DOWN);
    script.Key(SDLK_DOWN);
    script.Key(SDLK_RETURN);
    script.Wait(30);
    script.Do("the level the keys picked", NoteLevel(&byKeys[0], &byKeys[1]));
    // The variable starts at -1, so the 0 expected below proves both that this step ran and that
    // Enter closed the list.
    script.Do("the list closed", [&openAfterEnter] { return openAfterEnter = DetailLevels()->open, true; });
    script.Click("DetailLevel");
    script.ClickAt("its first line", [](float* x, float* y) { return DetailLevelLineAt(0, x, y); });
    script.Wait(30);
    script.Do("the level the mouse picked", NoteLevel(&byMouse[0], &byMouse[1]));
    run.Run(std::ref(script), 6000);
    // Not an ASSERT, so after a stuck script the checks below still report how far the levels got.
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(byKeys[0], 2) << "LOW";
    EXPECT_EQ(byKeys[1], 1);
    EXPECT_EQ(openAfterEnter, 0);
    EXPECT_EQ(byMouse[0], 0) << "DEFAULT";
    EXPECT_EQ(byMouse[1], 3);
}

namespace
{
// The fields and buttons of the actor type editor's scrolling panel "TF", by name.
std::vector<std::string> PanelControls()
{
    std::vector<std::string> names;
    Screen* editor = Screen::FindScreen("ActorTypeEditor");
    UIComp* view = editor != nullptr ? editor->GetComp("TF") : nullptr;
    for (int i = 0; view != nullptr && editor->uiSet != nullptr && i < editor->uiSet->comps.count; ++i)
    {
        UIComp* comp = editor->uiSet->comps[i];
        bool inside = false;
        // Walks up through all the ancestors, so a control nested in groups inside the panel
        // counts too. The walk starts at the parent, which leaves out the panel itself.
        for (UIComp* up = comp->parent; up != nullptr && !inside; up = up->parent)
        {
            inside = up == view;
        }
        // Hidden and passive components cannot be clicked, and nameless ones could not be found
        // again by the test, which looks each control up by name.
        if (inside && comp->IsInteractive() && comp->IsVisible() && !comp->name.IsEmpty())
        {
            names.push_back(comp->name.CStr());
        }
    }
    return names;
}
} // namespace

// In a 1280x720 window every field and button of the actor type editor's panel can be brought by the wheel
// into the part of the panel the window shows, where a click reaches it.
TEST(ModderTools, EveryFieldOfTheActorTypeEditorScrollsIntoTheWindow)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.PickFile("monsters/dagon.xml", "ActorTypeEditor");
    script.Wait(10);
    std::vector<std::string> controls;
    std::vector<std::string> unreached;
    // Tried again until the panel has at least one control, since the names are collected only
    // once.
    script.Do("the panel's controls", [&controls] { return !(controls = PanelControls()).empty(); });
    // The scrolling step below is called many times; these two carry the current control and its
    // wheel count from one call to the next.
    auto next = std::make_shared<size_t>(0);
    auto wheels = std::make_shared<int>(0);
    // Each call either moves on to the next control or turns the wheel one notch, then returns
    // false so that the program can act on it before positions are read again. Only the call after
    // the last control returns true and ends the step.
    script.Do(
        "each control into the window",
        [&run, &controls, &unreached, next, wheels]
        {
            if (*next >= controls.size())
            {
                return true;
            }
            Screen* editor = Screen::FindScreen("ActorTypeEditor");
            UIComp* view = editor->GetComp("TF");
            UIComp* control = editor->GetComp(controls[*next].c_str());
            const UIPoint topLeft = view->GetTopLeft();
            // The panel may reach below the window, and only what the window shows can be clicked.
            // A panel from 100 to 900 is cut off at 720.
            const float bottom = std::min(topLeft.y + view->height * view->totalScale, 720.0f);
            const float y = control->GetCenter().y;
            // The control's centre must lie more than 10 inside both edges: for a panel showing
            // 100 to 720, between 110 and 710.
            if (y > topLeft.y + 10.0f && y < bottom - 10.0f)
            {
                ++*next;
                *wheels = 0;
                return false;
            }
            // After 120 notches without success the control is noted with its last height and the
            // next one gets its turn, so one run reports all the controls that cannot be reached.
            if (++*wheels > 120)
            {
                unreached.push_back(controls[*next] + " at " + std::to_string((int)y));
                ++*next;
                *wheels = 0;
                return false;
            }
            // The pointer is placed inside the panel so that the wheel acts on it. A control below
            // the shown part gets -1 and one above it gets 1, as the controls before it may have
            // scrolled the panel past it.
            run.MouseWheel(topLeft.x + 100.0f, topLeft.y + 100.0f, y >= bottom - 10.0f ? -1 : 1);
            return false;
        },
        20000);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    // Guards against an empty pass: with only a few controls collected, the list of unreached ones
    // could be empty and prove little.
    EXPECT_GT(controls.size(), 20u);
    std::string shown;
    for (const std::string& name : unreached)
    {
        shown += name + "\n";
    }
    EXPECT_TRUE(unreached.empty()) << shown;
}
