// A modder's work in the game's own tools, as a modder does it: real clicks and keys from the main menu, a
// mod made and applied on the Mods screens, the program started again on the same user folder.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/types/ActorType.h"
#include "cv/File.h"
#include "cv/LocalizationManager.h"
#include "cv/Log.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "content/ParticleEffect.h"
#include "actors/core/AIBehavior.h"
#include "cv/DataManager.h"
#include "cv/KeyValueStore.h"
#include "editors/ScreenKeyValueStoreEditor.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/effects/EffectEditors.h"
#include "editors/diagnostics/PerfLogger.h"
#include "editors/mods/ModManager.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenComponentProperties.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/progress/MetaGame.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UICompTextbox.h"
#include "cv/Font.h"
#include "actors/core/SOActor.h"
#include "ui/UISet.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;
using programtest::HasLine;
using programtest::ListLineAt;
using programtest::ScriptedRun;
using programtest::TopPopupText;
using programtest::WriteEngineFile;

namespace
{
// The options every run of these tests starts the game with, beside the run's own: the one place for what the
// content tools need of the command line.
std::vector<std::string> ModderArgs(std::vector<std::string> own = {})
{
    // The tools live in the developer's build.
    own.insert(own.begin(), "--developer");
    // The caller's options keep their own order behind the added one, so an option and its value
    // stay side by side: {"--user-base", "/tmp/x"} becomes {"--developer", "--user-base",
    // "/tmp/x"}. With no options of its own a run gets the single "--developer".
    return own;
}

std::string ReadFile(const std::string& native)
{
    // Binary mode keeps the line ends as the file has them, which the line by line comparisons
    // further down depend on.
    std::ifstream in(native, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a child's run saw, handed back as bytes.
struct Seen
{
    // The name of the step the script stuck at, or empty when it finished. It is a fixed array and
    // not a std::string because the struct crosses from the child process as bytes, where a
    // pointer into the child's heap would mean nothing. The structs derived from this one keep to
    // plain numbers and char arrays for the same reason.
    char failed[256] = {};
};

// Plays the queued script and leaves its outcome in `seen`. The parent test cannot look into the
// child's script object, so this text is how it learns that a step was never done; each test
// therefore compares `failed` with "" before it trusts the other fields.
void RunNoting(ProgramRun& run, ScriptedRun& script, Seen* seen)
{
    // std::ref makes the run work on the caller's own script object. A copy would be the one that
    // advances, and Finished() and failed, read on the next line, would still describe a script
    // that had not started.
    run.Run(std::ref(script), 30000);
    snprintf(seen->failed, sizeof(seen->failed), "%s", script.Finished() ? "" : script.failed.c_str());
}

// The path relative to a content folder, which is also the name the type registry knows the
// monster by. Looked up with FindFileInSearchPaths it gives the file in use, so comparing that
// answer with kCrabInMod tells whether the mod's copy wins over the shipped one.
const char* const kCrab = "actors/monsters/crab.xml";
const char* const kCrabInMod = "docs://Emberline Mods/my-mod/actors/monsters/crab.xml";

struct FirstRunSeen : Seen
{
};

// What the second start reports. Most defaults are values the test rejects, so a step that never
// ran shows up; askedAgain is different, since its default of 0 is the wanted answer, and it means
// something only together with an empty `failed`.
struct NextStartSeen : Seen
{
    int modSearched = 0;
    float crabHitPoints = 0.0f;
    int askedAgain = 0;
    char applyText[32] = {};
    int searchedAfterBack = 0;
};

// The first run: the agreement, a new mod, ticked and applied; a changed crab put into it.
void MakeAndApplyAMod(const std::string& userBase, FirstRunSeen* seen)
{
    // The calls on the script below only queue steps; nothing happens in the game until RunNoting
    // plays them. Whatever a step's lambda captures by reference or pointer must therefore live
    // until that call returns.
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    // The agreement, asked on the first visit.
    script.WaitTop("PopupMessage");
    script.ClickText("I Agree");
    script.WaitTop("Mods");
    script.Click("CreateMod");
    script.WaitTop("CreateMod");
    script.Click("NewMod");
    script.WaitTop("TextPrompt");
    // Enter accepts the name the prompt suggests. The mod's folder then is "my-mod", the one
    // kCrabInMod spells out, so another suggested name would send the crab below into a folder
    // that is not this mod's.
    script.Key(SDLK_RETURN);
    script.WaitTop("PopupMessage");
    script.ClickText("OK");
    script.WaitTop("CreateMod");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Mods");
    script.Wait(30);
    // Relies on the new mod being the first entry of the list, index 0, which the fresh user
    // folder of the test provides for.
    script.Click("Mod_0_enabled");
    // The file goes into the mod's folder after the tick and before Apply Mods, so the mod already
    // holds its crab when it is applied.
    script.Do("a crab of the mod",
              []
              {
                  std::string crab = ReadFile(CV_ConvertStaticPathToNativeOSPath((std::string("res://data/") + kCrab).c_str()).CStr());
                  // The text must match the shipped file to the character, including the single
                  // space between the two attributes. The same spelling is searched for in the
                  // other tests that edit this crab by hand.
                  const std::string from = "\"max_hit_points\" value=\"20\"";
                  size_t at = crab.find(from);
                  if (at == std::string::npos)
                  {
                      // A step that returns false counts as not done. Should the shipped crab no
                      // longer have 20 hit points in this spelling, the script stops here and the
                      // test reports this step's name, instead of going on with an unchanged file.
                      return false;
                  }
                  crab.replace(at, from.size(), "\"max_hit_points\" value=\"400\"");
                  WriteEngineFile(kCrabInMod, crab);
                  return true;
              });
    script.Click("ApplyMods");
    // The run goes on to its end only when the main menu is back on top, that is, once applying
    // the mod has led there.
    script.WaitTop("MainMenu");
    RunNoting(run, script, seen);
}

// The next start on the same user folder: the mod is searched at once, the agreement is not asked again,
// and leaving the Mods screen by Back keeps the mod.
void StartAgain(const std::string& userBase, NextStartSeen* seen)
{
    // The same user folder as the first run but a new process: nothing of the first run's memory
    // is left, so what is found here can only have come from the files that run wrote.
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the crab the game finds",
              [seen]
              {
                  // Asked at the main menu, before any visit to the Mods screen, so that a mod
                  // found here was applied by the start itself and not by that screen.
                  seen->modSearched = FindFileInSearchPaths(kCrab).Equals(kCrabInMod);
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  // A missing type is noted as 0 hit points, which the test tells apart from both
                  // the shipped 20 and the mod's 400, and the child does not crash on it.
                  seen->crabHitPoints = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    script.Do("the Mods screen",
              [seen]
              {
                  // This step is tried again until the Mods screen is on top and ready. The `||`
                  // holds on to a popup seen in any of those tries, even one that is gone by the
                  // time the step succeeds.
                  seen->askedAgain = seen->askedAgain || ProgramRun::IsScreenInStack("PopupMessage");
                  return ProgramRun::TopScreenName() == "Mods" && ProgramRun::TopScreenReady();
              });
    script.Wait(30);
    script.Do("the Apply button",
              [seen]
              {
                  // A second look after the wait, for a popup that opens only once the Mods screen
                  // has been up for a while.
                  seen->askedAgain = seen->askedAgain || ProgramRun::IsScreenInStack("PopupMessage");
                  UIComp* apply = Screen::FindScreen("Mods")->GetComp("ApplyMods");
                  snprintf(seen->applyText, sizeof(seen->applyText), "%s",
                           apply != nullptr ? ScreenManager::GetCompText(apply).CStr() : "");
                  return true;
              });
    script.Click("Back");
    // Which menu Back leads to is left open: it is enough that the Mods screen is gone and the top
    // screen is ready.
    script.Do("the menus",
              [] { return !ProgramRun::IsScreenInStack("Mods") && ProgramRun::TopScreenReady(); });
    script.Do("the crab after the Mods screen",
              [seen]
              {
                  seen->searchedAfterBack = FindFileInSearchPaths(kCrab).Equals(kCrabInMod);
                  return true;
              });
    RunNoting(run, script, seen);
}
} // namespace

// Two starts of the game, each in a child process, share one temporary user folder. The first must
// have finished before the second begins, since the folder's files are all that passes between
// them; the expected 400 hit points are the ones the first run wrote.
TEST(ModderRun, AModAppliedOnceStaysAppliedAtTheNextStartAndItsAgreementIsAskedOnce)
{
    // mkdtemp writes the folder's real name over the X characters in place, so this has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/emberline-modder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string userBase = pattern;
    FirstRunSeen first;
    // RunInChild hands the function nothing but the place for its results, so the user folder
    // reaches it through the lambda's capture.
    ASSERT_TRUE(programtest::RunInChild<FirstRunSeen>([&](FirstRunSeen* out) { MakeAndApplyAMod(userBase, out); },
                                                      &first));
    EXPECT_STREQ(first.failed, "");
    NextStartSeen next;
    ASSERT_TRUE(
        programtest::RunInChild<NextStartSeen>([&](NextStartSeen* out) { StartAgain(userBase, out); }, &next));
    EXPECT_STREQ(next.failed, "");
    EXPECT_TRUE(next.modSearched) << "the ticked mod is searched from the start";
    EXPECT_FLOAT_EQ(next.crabHitPoints, 400.0f);
    EXPECT_FALSE(next.askedAgain) << "the agreement once given is not asked again";
    EXPECT_STREQ(next.applyText, "Apply Mods") << "nothing waits to be applied";
    EXPECT_TRUE(next.searchedAfterBack) << "Back from the Mods screen keeps the applied mod";
    std::string command = std::string("rm -rf '") + pattern + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

TEST(ModderRun, TheConsolesHelpListsTheCommandsAndFunctionsAndPrintWritesToTheConsole)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Key(SDLK_BACKQUOTE);
    // Typing starts only when the console reports itself open; until then the keys have no console
    // to go to.
    script.Do("console open", [] { return CVI_GetConsole()->open != 0; });
    script.Type("help");
    script.Key(SDLK_RETURN);
    // Text events carry up to 31 bytes each.
    script.Type("for (local i = 0; i < 40; i++)");
    // The statement is split because of that limit: the first part has 30 characters and this one
    // 22, and the 52 together would not fit one text event. The leading space keeps the two parts
    // apart on the console line.
    script.Type(" print(\"counted \" + i)");
    script.Key(SDLK_RETURN);
    // Sampled once, in the step right after Enter. The two log checks at the end of the test cover
    // popups of the whole run, because a message box also leaves a line in the log.
    bool popup = false;
    script.Do("no popup",
              [&]
              {
                  popup = popup || ProgramRun::IsScreenInStack("PopupMessage");
                  return true;
              });
    script.Wait(10);
    script.Key(SDLK_BACKQUOTE);
    script.Do("console closed", [] { return CVI_GetConsole()->open == 0; });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(HasLine(lines, "Console commands:"));
    EXPECT_TRUE(HasLine(lines, "Script functions ("));
    // A function of the engine's registry, with its parameters and documentation.
    EXPECT_TRUE(HasLine(lines, "float m_clamp01f(float number) - Returns given number clamped to range 0..1."));
    // This is the script language's own complaint about an unknown name. It would appear if the
    // console passed "help" on as a script expression and did not take it as a command.
    EXPECT_FALSE(HasLine(lines, "the index 'help' does not exist"));
    // The loop counts from 0 to 39, so this last line shows that it ran to its end and that print
    // wrote from inside it.
    EXPECT_TRUE(HasLine(lines, "<Squirrel> counted 39"));
    EXPECT_FALSE(popup);
    EXPECT_FALSE(HasLine(lines, "[POPUP] <Squirrel>"));
    EXPECT_FALSE(HasLine(lines, "Message box 'Info'"));
}

// Drives a benchmark from its button to its result and compares the game's active listener before
// and after. The listener is noted by name and not by pointer, so the comparison does not depend
// on the object itself still being there.
TEST(ModderRun, ABenchmarkRunsItsStageAndEndsBackOnThePerformanceTestsScreenWithTheGameAsBefore)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    std::string listenerBefore;
    std::string chartAnswer;
    int measured = 0;
    std::string resultText;
    std::string listenerAfter;
    // Starts as true, the value the test rejects, so it passes only if the step after the
    // benchmark really asked the logger.
    bool requestLeft = true;
    script.ReachMainMenu();
    script.Do("the listener",
              [&]
              {
                  EmberlineListener* active = GetEmberlineCore().GetActiveListener();
                  listenerBefore = active != nullptr ? active->GetName() : "";
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("PerformanceTests");
    script.WaitTop("PerformanceTests");
    // Without a results database the chart says so.
    script.Click("ShowChart,eldritch-land");
    // The assignment inside the condition is meant: each try stores the top popup's text, and the
    // step is done as soon as that text is not empty. The stored text is then the one checked
    // after the run. The benchmark's result is awaited the same way.
    script.Do("the chart's answer", [&] { return !(chartAnswer = TopPopupText()).empty(); });
    script.ClickText("OK");
    script.WaitTop("PerformanceTests");
    script.Click("TimelineEvent,PerformanceMeasurement,PerformanceTest");
    // Loading the stage may take long on a loaded machine.
    script.Do(
        "the benchmark stage", [] { return ProgramRun::IsScreenInStack("Stage"); }, 5000);
    script.Do("the measurement under way",
              [&]
              {
                  PerfLogger& logger = GetPerfLogger();
                  // The duration is shortened only once measuring is under way, so the start of
                  // the benchmark itself runs with its own values. Until then the step returns
                  // false and is tried again.
                  if (logger.state != PERF_MEASURING)
                  {
                      return false;
                  }
                  measured = 1;
                  // A short measurement: what follows it is under test here, not its length.
                  logger.duration = 200;
                  return true;
              });
    // The measurement ends by itself and puts up this popup; nothing is clicked in between. The
    // text is kept here because "No" closes the popup in the next step.
    script.Do("the result", [&] { return !(resultText = TopPopupText()).empty(); });
    script.ClickText("No");
    script.WaitTop("PerformanceTests");
    script.Do("the game after the test",
              [&]
              {
                  EmberlineListener* active = GetEmberlineCore().GetActiveListener();
                  listenerAfter = active != nullptr ? active->GetName() : "";
                  requestLeft = PerfLogger_Requested();
                  return true;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_NE(chartAnswer.find("There are no results to show"), std::string::npos) << chartAnswer;
    EXPECT_TRUE(measured);
    EXPECT_NE(resultText.find("RESULT:"), std::string::npos) << resultText;
    EXPECT_EQ(listenerAfter, listenerBefore);
    EXPECT_FALSE(requestLeft);
    EXPECT_FALSE(HasLine(run.LogLines(), "timeline event with id"));
}

namespace
{
// From the main menu to the actor type editor on the crab.
void OpenTheCrab(ScriptedRun& script)
{
    // Expects the main menu on top and leaves the actor type editor on top with the crab loaded.
    // Callers that want a mod applied do that first, since it is the search paths of this moment
    // that decide which crab file is opened.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.WaitTop("FilePicker");
    // The end of the path is enough to pick the file, and the picker takes the typing without a
    // click into a field first.
    script.Type("monsters/crab.xml");
    script.Click("Select");
    script.WaitTop("ActorTypeEditor");
}
} // namespace

// Enter in a field of the actor type editor applies it and shows it in the preview at once: the keyboard's
// Enter reaches the edit box as the character 10, a keypad's or an on-screen keyboard's as 13.
TEST(ModderRun, EnterInAnActorTypeFieldShowsTheNewValueInThePreview)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    OpenTheCrab(script);
    auto previewCrab = []
    {
        // The cast gives null both when the screen is absent and when it is of another class. The
        // actor is fetched anew in each step and not kept, so that the steps after an edit look at
        // whatever actor the preview shows then.
        auto* editor = dynamic_cast<ScreenActorTypeEditor*>(Screen::FindScreen("ActorTypeEditor"));
        return editor != nullptr ? editor->preview.GetLiveActor() : nullptr;
    };
    float scaleBefore = 0.0f;
    script.Wait(10);
    script.Do("the crab in the preview",
              [&]
              {
                  SOActor* crab = previewCrab();
                  scaleBefore = crab != nullptr ? crab->transform.scale : 0.0f;
                  return crab != nullptr;
              });
    // The size lies below the panel's first page: the wheel brings it into the middle of the panel, where it
    // stays once the scrolling has come to rest.
    auto lastY = std::make_shared<float>(-1.0f);
    // Tried again and again until the field has come to rest in the middle part of the window.
    // lastY is held by a shared_ptr so that the value of one try is still there in the next, also
    // if the step is copied; its start of -1 keeps the first try from counting as resting.
    script.Do("the initial scale in view",
              [&run, lastY]
              {
                  float x = 0.0f;
                  float y = 0.0f;
                  if (!ProgramRun::FindTopComp("Actor_initial_scale", &x, &y))
                  {
                      return false;
                  }
                  const float height = (float)GetScreenManager().height;
                  // Resting means the field stands exactly where the try before found it. The
                  // wheel is turned only at rest, so each notch has its full effect before the
                  // next one and the list does not run past the field.
                  const bool resting = y == *lastY;
                  *lastY = y;
                  // On a window 720 high the band reaches from 216 to 504. A field at 900 gets a
                  // notch of -1 each time it rests, until it lies inside the band; one at 100 gets
                  // +1. Inside the band but still moving, the step waits, because a click would
                  // aim at a spot the field is about to leave.
                  if (y > 0.3f * height && y < 0.7f * height)
                  {
                      return resting;
                  }
                  if (resting)
                  {
                      run.MouseMove(x, 0.5f * height);
                      run.MouseWheel(x, 0.5f * height, y > 0.5f * height ? -1 : 1);
                  }
                  return false;
              });
    script.Click("Actor_initial_scale");
    script.Type("2.5");
    script.Key(SDLK_RETURN);
    // Gives the preview some frames to take over the new value before it is read.
    script.Wait(10);
    float scaleAfter = 0.0f;
    float typeScale = 0.0f;
    script.Do("the crab in the preview after Enter",
              [&]
              {
                  SOActor* crab = previewCrab();
                  scaleAfter = crab != nullptr ? crab->transform.scale : 0.0f;
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  // Type and preview are read separately: the first shows that Enter applied the
                  // value, the second that the actor on screen was brought up to date with it.
                  typeScale = type != nullptr ? type->properties.initialScale : 0.0f;
                  return crab != nullptr;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_FLOAT_EQ(scaleBefore, 1.0f);
    EXPECT_FLOAT_EQ(typeScale, 2.5f);
    EXPECT_FLOAT_EQ(scaleAfter, 2.5f);
}

TEST(ModderRun, EveryBehaviourOfTheAIListCanBeSelectedAndItsKeyValuesOpened)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    OpenTheCrab(script);
    script.Click("AIProperties");
    script.WaitTop("ActorTypeAIProperties");
    // One entry per click, in order, so the final comparison with {1, 2} checks both the kind of
    // click and the line it hit.
    std::vector<int> selected;
    // A click held over frames, then one whose press and release come in the same frame (as a window system
    // hands over a quick click).
    for (int line : {1, 2})
    {
        // `line` is captured by value because the script calls this long after the loop is over.
        // The list's lines are counted from 0, so 1 and 2 are its second and third line.
        auto at = [line](float* x, float* y) { return ListLineAt("AIBehaviors", line, x, y); };
        if (line == 1)
        {
            script.ClickAt("the behaviour list's line 1", at);
        }
        else
        {
            script.QuickClickAt("a quick click on the behaviour list's line 2", at);
        }
        script.Wait(3);
        script.Do("the selection",
                  [&selected]
                  {
                      auto* ai =
                          dynamic_cast<ScreenActorTypeAIProperties*>(Screen::FindScreen("ActorTypeAIProperties"));
                      // -2 stands for a missing dialog and cannot be mistaken for one of the two
                      // expected lines.
                      selected.push_back(ai != nullptr ? ai->GetSelectedBehavior() : -2);
                      return true;
                  });
    }
    script.Click("EditBehaviorKeyValues");
    script.WaitTop("KeyValueStoreEditor");
    // The two pointers are only compared after the run, not followed. Equal addresses prove that
    // the dialog edits the crab's own store and not a copy of it or another behaviour's.
    const KeyValueStore* opened = nullptr;
    const KeyValueStore* melee = nullptr;
    script.Do("the store opened",
              [&]
              {
                  opened = static_cast<ScreenKeyValueStoreEditor*>(Screen::FindScreen("KeyValueStoreEditor"))->store;
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, false);
                  for (int i = 0; crab != nullptr && i < crab->properties.behaviors.Count(); ++i)
                  {
                      if (crab->properties.behaviors[i]->name.Equals("MeleeAttack"))
                      {
                          melee = &crab->properties.behaviors[i]->parameters;
                      }
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    EXPECT_NE(melee, nullptr);
    EXPECT_EQ(opened, melee) << "the selected behaviour's key values";
}

namespace
{
// Without a stage the count is 0, because the loop's condition checks the pointer before using it.
// An actor that is no SOActor, or has no type, is passed over.
int CountCrabs(Stage* stage)
{
    int crabs = 0;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        // The whole condition is a bool added as 0 or 1. A type's name is its file path, which is
        // why it is compared with kCrab.
        crabs += actor != nullptr && actor->type != nullptr && strcmp(actor->type->GetName(), kCrab) == 0;
    }
    return crabs;
}

// crabsReopened starts at -1 so that a step that never ran differs from a stage that opened
// without its crab, which would give 0.
struct StageInModSeen : Seen
{
    int savedInMod = 0;
    int crabsReopened = -1;
    char reopened[160] = {};
    int shippedSavedInMod = 0;
};

// With a mod applied: a new stage saved by Save As (the game's picker, its suggested name) lands in the mod's
// stages folder, which did not exist, and Open lists it; Save of a shipped stage writes into the mod too.
void SaveStagesIntoTheMod(StageInModSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Do("place a crab",
              []
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  // Creating the actor comes last in the chain, so a try made before the stage or
                  // the type is there places nothing and can be repeated without leaving extra
                  // crabs behind.
                  return stage != nullptr && crab != nullptr &&
                         stage->CreateActor(crab, Vector3{300.0f, 300.0f, 0.0f}, true, 0.0f) != nullptr;
              });
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("SaveAs");
    script.WaitTop("FilePicker");
    // Nothing is typed: Select takes the name the picker offers, and the next step expects the
    // file as new-stage.xml.
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Do("the saved file",
              [seen]
              {
                  // The file must exist and also name the crab's type, so a stage written without
                  // the placed actor does not pass.
                  seen->savedInMod =
                      CV_File_FileExists("docs://Emberline Mods/my-mod/stages/new-stage.xml") &&
                      ReadFile(CV_ConvertStaticPathToNativeOSPath("docs://Emberline Mods/my-mod/stages/new-stage.xml").CStr())
                              .find(kCrab) != std::string::npos;
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    script.Type("new-stage");
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Do("the stage reopened",
              [seen]
              {
                  Stage* stage = GetCurrentStage();
                  snprintf(seen->reopened, sizeof(seen->reopened), "%s", stage != nullptr ? stage->fileName.CStr() : "");
                  seen->crabsReopened = CountCrabs(stage);
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    // moss-gate is opened from the shipped content, as the mod has no stage of that name yet. Its
    // Save needs no name and must still land in the mod, leaving the shipped file alone.
    script.Type("moss-gate");
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("Save");
    script.Do("the shipped stage saved",
              [seen]
              {
                  // Checks just that the mod now has a copy; the content of this stage was not
                  // changed, so there is nothing in it to look for.
                  seen->shippedSavedInMod = CV_File_FileExists("docs://Emberline Mods/my-mod/stages/moss-gate.xml");
                  return true;
              });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, StagesAreSavedIntoTheAppliedModAndReopenedFromOpen)
{
    StageInModSeen seen;
    ASSERT_TRUE(programtest::RunInChild<StageInModSeen>(SaveStagesIntoTheMod, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_TRUE(seen.savedInMod);
    // Only the file's name is looked for in the stage's path; the place of the saved file has
    // already been checked through savedInMod.
    EXPECT_NE(strstr(seen.reopened, "new-stage.xml"), nullptr) << seen.reopened;
    EXPECT_EQ(seen.crabsReopened, 1);
    EXPECT_TRUE(seen.shippedSavedInMod);
}

namespace
{
struct UISaveSeen : Seen
{
    char title[64] = {};
    char fileName[128] = {};
    char foundAt[256] = {};
    int writtenInMod = 0;
};

// The in-game UI editor (Ctrl+E) over the main menu, its Save (S) before and after a mod is applied.
void SaveTheMainMenusUI(UISaveSeen* seen)
{
    // Saves the same menu twice, first with no mod and then with one. The order matters: the first
    // save has to be refused with a message and the second has to write into the mod, and both
    // messages are looked for in one log at the end.
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    auto uiEditorSave = [&run, &script]
    {
        // The comma operator drops what KeyDown returns, so the step is done after one try. The
        // key stays down across the next step, which makes the E there a Ctrl+E; the later steps
        // of this form use the comma in the same way.
        script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
        script.Key(SDLK_e);
        script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
        script.Wait(5);
        // Control has been let go by now, so this is a plain S. The second Ctrl+E below leaves the
        // editor that the first one opened, so each call ends with the menu as it found it.
        script.Key(SDLK_s);
        script.Wait(5);
        script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
        script.Key(SDLK_e);
        script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
        script.Wait(5);
    };
    uiEditorSave();
    // The title becomes a folder name: "Crab Yard Mod!" lies in "crab-yard-mod", in lower case,
    // with hyphens for the spaces and without the exclamation mark. The paths below rely on
    // exactly that form.
    script.MakeAndApplyANewMod("Crab Yard Mod!");
    uiEditorSave();
    script.Do("the file written",
              [seen]
              {
                  Screen* menu = Screen::FindScreen("MainMenu");
                  const char* name = menu != nullptr && menu->uiSet != nullptr ? menu->uiSet->fileName : "";
                  snprintf(seen->fileName, sizeof(seen->fileName), "%s", name != nullptr ? name : "");
                  // Asks the search paths instead of building the path by hand, so the test also
                  // shows that the game would read the saved file.
                  String found = FindFileInSearchPaths(seen->fileName);
                  snprintf(seen->foundAt, sizeof(seen->foundAt), "%s", found.CStr());
                  // 36 is the length of the prefix with its closing slash, so the whole folder
                  // name has to match; a folder such as "crab-yard-mod-2" would differ at the last
                  // character compared.
                  seen->writtenInMod = strncmp(found.CStr(), "docs://Emberline Mods/crab-yard-mod/", 36) == 0 &&
                                       CV_File_FileExists(found.CStr());
                  ModManager& mods = GetModManager();
                  for (int i = 0; i < mods.GetModCount(); ++i)
                  {
                      if (mods.GetMod(i)->folder.Equals("docs://Emberline Mods/crab-yard-mod"))
                      {
                          snprintf(seen->title, sizeof(seen->title), "%s", mods.GetMod(i)->title.CStr());
                      }
                  }
                  return true;
              });
    RunNoting(run, script, seen);
    std::vector<std::string> lines = run.LogLines();
    // The log is read after the run, when both saves have been made. These findings go into
    // `failed`, in place of what RunNoting put there, because the child reports to the parent
    // through its Seen alone.
    if (!HasLine(lines, "NOT saved: the game's content folder is read-only"))
    {
        snprintf(seen->failed, sizeof(seen->failed), "%s", "no word on screen for the refused save");
    }
    else if (!HasLine(lines, "UI saved to 'docs://Emberline Mods/crab-yard-mod/"))
    {
        snprintf(seen->failed, sizeof(seen->failed), "%s", "no word on screen for the save into the mod");
    }
}
} // namespace

// The checks on both messages come in through `failed`; the remaining two look at where the file
// ended up and at the title, which keeps the capitals and the exclamation mark that the folder
// name loses.
TEST(ModderRun, ANewModIsNamedAsAskedAndTheUIEditorsSaveWritesIntoItAndSaysSoOnScreen)
{
    UISaveSeen seen;
    ASSERT_TRUE(programtest::RunInChild<UISaveSeen>(SaveTheMainMenusUI, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_TRUE(seen.writtenInMod) << seen.fileName << " found at " << seen.foundAt;
    // The mod was named as asked on screen.
    EXPECT_STREQ(seen.title, "[LOCAL] Crab Yard Mod!");
}

namespace
{
// `lost` and `gained` hold one entry per line, each line ended by a newline, and are cut off at
// the size of the array. `moved` is the name of the component the editor shifted.
struct UIKeptSeen : Seen
{
    char moved[64] = {};
    char lost[1024] = {};
    char gained[1024] = {};
};

// Each "component/attribute=value" of a UI file, components by name.
std::vector<std::string> UIEntries(const char* path)
{
    // A file that does not load, or has no COMPONENTS array, gives an empty list. Callers use that
    // to tell that a copy has not been written yet.
    std::vector<std::string> entries;
    DMDatabase database;
    DMArray* comps = database.Load(path) ? database.GetArray("COMPONENTS") : nullptr;
    for (int n = 0; comps != nullptr && n < comps->GetNumberOfNodes(); ++n)
    {
        const DMNode* node = comps->GetNodeByIndex(n);
        // A component without a name counts under the empty name, so its values are still
        // compared.
        const char* name = node->GetValue("name") != nullptr ? node->GetValue("name") : "";
        for (int v = 0; v < node->GetNumberOfValues(); ++v)
        {
            // One entry looks like "subtitle/textbox.text=Iron crabs hold the line". The text is
            // copied out, so the list stays valid when the database goes out of scope at the end.
            entries.push_back(std::string(name) + "/" + node->GetValueKeyByIndex(v) + "=" + node->GetValueByIndex(v));
        }
    }
    return entries;
}

// A key pressed with Control held.
void ControlKey(ProgramRun& run, ScriptedRun& script, SDL_Keycode key)
{
    // Needs `run` and `script` to outlive the playing of the steps, since the lambdas hold them by
    // reference. Control is released before the wait, so the steps a caller adds afterwards press
    // their keys without it.
    script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
    script.Key(key);
    script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
    script.Wait(5);
}

// What the mod's copy of the main menu lost and gained against the shipped file, an entry whose
// "component/attribute=" starts with `edited` not counted as lost.
bool NoteTheModsMainMenu(const char* mod, const std::string& edited, UIKeptSeen* seen)
{
    // Expects the main menu to be in the screen stack. The set's file name is relative, so the
    // same name is read once below the shipped folder and once below `mod`, which must end with a
    // slash.
    UISet* set = Screen::FindScreen("MainMenu")->uiSet;
    std::vector<std::string> shipped = UIEntries((std::string("res://data/") + set->fileName).c_str());
    std::vector<std::string> saved = UIEntries((std::string(mod) + set->fileName).c_str());
    std::string lost;
    std::string gained;
    for (const std::string& entry : shipped)
    {
        // rfind with position 0 looks at the start of the entry alone, so this is a "begins with"
        // test. A changed value would show twice, its old entry as lost and its new one as gained;
        // leaving the edited one out here makes an empty `lost` mean that nothing else was
        // touched.
        if (entry.rfind(edited, 0) != 0 && std::find(saved.begin(), saved.end(), entry) == saved.end())
        {
            lost += entry + "\n";
        }
    }
    for (const std::string& entry : saved)
    {
        // No exception for the edited entry on this side: the caller wants to see it in `gained`
        // and checks that it is the one line there.
        if (std::find(shipped.begin(), shipped.end(), entry) == shipped.end())
        {
            gained += entry + "\n";
        }
    }
    snprintf(seen->lost, sizeof(seen->lost), "%s", lost.c_str());
    snprintf(seen->gained, sizeof(seen->gained), "%s", gained.c_str());
    // False while the mod's copy cannot be read, so as a step's answer this makes the script try
    // again until the saved file is there.
    return !saved.empty();
}

// The main menu's first component moved one step by the UI editor's arrow key, and S: the mod's copy of the
// menu is the shipped file with that one position changed.
void MoveOneComponentOfTheMainMenu(UIKeptSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    ControlKey(run, script, SDLK_e);
    // Tab selects the menu's first component. The step at the end takes the name of component 0 as
    // the moved one, so the two have to agree on which is first.
    script.Key(SDLK_TAB);
    // The left arrow changes the horizontal position alone, which is why only the entry
    // "/position.x=" of that component is excused from being lost.
    script.Key(SDLK_LEFT);
    script.Key(SDLK_s);
    script.Wait(5);
    ControlKey(run, script, SDLK_e);
    script.Do("the mod's menu",
              [seen]
              {
                  UISet* set = Screen::FindScreen("MainMenu")->uiSet;
                  snprintf(seen->moved, sizeof(seen->moved), "%s", set->GetCompByIndex(0)->name.CStr());
                  return NoteTheModsMainMenu("docs://Emberline Mods/my-mod/",
                                             std::string(seen->moved) + "/position.x=", seen);
              });
    RunNoting(run, script, seen);
}

// In the UI editor (Ctrl+E) over the main menu: the subtitle clicked, its property sheet opened with O, the
// wheel turned over the sheet until the row of its text is on the screen, that row pressed where the sheet
// draws it, the text typed into the prompt over the old one, Enter; Escape closes the sheet, S saves into the
// applied mod and Ctrl+E leaves the editor.
void EditTheSubtitleInTheUIEditor(ProgramRun& run, ScriptedRun& script, const std::string& text)
{
    // Expects the main menu on top with a mod applied and leaves the menu as an ordinary screen
    // again. The steps wait on the editor's own state between the keys, since the sheet and the
    // prompt are not top screens that WaitTop is used for alone.
    ControlKey(run, script, SDLK_e);
    script.Click("subtitle");
    // O opens the sheet of the selected component, so the selection has to be in place before the
    // key is pressed.
    script.Do("the subtitle selected",
              [] { return GetScreenManager().editorSelected == Screen::FindScreen("MainMenu")->GetComp("subtitle"); });
    script.Key(SDLK_o);
    auto rowOnScreen = [](float* x, float* y)
    {
        ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
        float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f;
        // The row counts only when its lower edge lies within the window too: with a window 720
        // high, a row at 705 that is 20 high ends at 725 and is refused. A row the sheet cannot
        // place makes GetRowRect fail and is refused as well.
        if (sheet == nullptr || sheet->comp == nullptr ||
            !sheet->GetRowRect(sheet->FindListed("textbox.text"), &left, &top, &w, &h) ||
            top + h > (float)GetScreenManager().height)
        {
            return false;
        }
        *x = left + 40.0f;
        *y = top + h * 0.5f;
        // The point given lies 40 pixels in from the row's left edge and half way down, on the row
        // the sheet has laid out at this moment.
        return true;
    };
    script.Do("the text row on the screen",
              [&run, rowOnScreen]
              {
                  ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
                  float x = 0.0f;
                  float y = 0.0f;
                  // Two cases end here with different answers. Without a sheet, or a component in
                  // it, the step is not done and is tried again without touching the wheel; with
                  // the row on the screen it is done.
                  if (sheet == nullptr || sheet->comp == nullptr || rowOnScreen(&x, &y))
                  {
                      return sheet != nullptr && sheet->comp != nullptr;
                  }
                  // The pointer stands 40 pixels inside the sheet's corner so that the sheet gets
                  // the wheel and not what lies beside it. Turning one way is enough, as the row
                  // is looked for from the top of the sheet downwards.
                  run.MouseWheel(sheet->x + 40.0f, sheet->y + 40.0f, -1);
                  return false;
              });
    // The function is asked for the point again when the click is made, so the click follows the
    // row if it has moved since the step before.
    script.ClickAt("the subtitle's text row", rowOnScreen);
    script.WaitTop("TextPrompt");
    // End puts the cursor behind the last character, so the backspaces that follow remove the
    // whole of an old text of up to 40 characters.
    script.Key(SDLK_END);
    for (int i = 0; i < 40; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type(text);
    script.Key(SDLK_RETURN);
    // One sub screen left means that the prompt is gone and the sheet is still there. The count of
    // 0 awaited after Escape shows the sheet closed as well, and only then is S pressed.
    script.Do("back in the editor on the sheet",
              [] { return GetScreenManager().editorMode && GetScreenManager().editorSubScreens.count == 1; });
    script.Key(SDLK_ESCAPE);
    script.Do("the sheet closed", [] { return GetScreenManager().editorSubScreens.count == 0; });
    script.Key(SDLK_s);
    script.Wait(5);
    ControlKey(run, script, SDLK_e);
}

// Adds to the comparison of the files what the running menu shows, since an edit could reach the
// one without the other.
struct SubtitleSeen : UIKeptSeen
{
    char shown[64] = {};
};

void EditTheSubtitle(SubtitleSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    EditTheSubtitleInTheUIEditor(run, script, "Iron crabs hold the line");
    script.Do("the menu and the mod's copy",
              [seen]
              {
                  // Read from the live component and not from the file, so this is the text a
                  // player would see in the menu.
                  UIComp* subtitle = Screen::FindScreen("MainMenu")->GetComp("subtitle");
                  snprintf(seen->shown, sizeof(seen->shown), "%s", ScreenManager::GetCompText(subtitle).CStr());
                  return NoteTheModsMainMenu("docs://Emberline Mods/my-mod/", "subtitle/textbox.text=", seen);
              });
    RunNoting(run, script, seen);
}
} // namespace

// The subtitle's text changed through the UI editor's property sheet, with clicks where the sheet draws its
// rows and the keys: the menu shows it, and the mod's copy of the menu differs from the shipped one in it
// alone.
TEST(ModderRun, TheUIEditorsPropertySheetChangesTheMainMenusSubtitle)
{
    SubtitleSeen seen;
    ASSERT_TRUE(programtest::RunInChild<SubtitleSeen>(EditTheSubtitle, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_STREQ(seen.shown, "Iron crabs hold the line");
    EXPECT_STREQ(seen.lost, "");
    // The exact text, newline included, allows one gained entry and no more. The old subtitle does
    // not show in `lost`, because its entry is the one excused there.
    EXPECT_STREQ(seen.gained, "subtitle/textbox.text=Iron crabs hold the line\n");
}

// What the UI editor's Save did not edit stays as the file has it: the glows' transparency, a component
// hidden in the file but shown at run time, a text the game fills in.
TEST(ModderRun, TheUIEditorsSaveWritesBackEveryAttributeItReadAndOnlyTheEditChanges)
{
    UIKeptSeen seen;
    ASSERT_TRUE(programtest::RunInChild<UIKeptSeen>(MoveOneComponentOfTheMainMenu, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_STREQ(seen.lost, "");
    const std::string gained = seen.gained;
    // The new value is not fixed by the test: it is enough that the one gained entry belongs to
    // the moved component's horizontal position. An empty `gained` fails here, as rfind then finds
    // nothing.
    EXPECT_EQ(gained.rfind(std::string(seen.moved) + "/position.x=", 0), 0u) << gained;
    // The first newline has to be the last character, which means exactly one line. For an empty
    // text both sides would be the same largest value, so this check needs the one before it.
    EXPECT_EQ(gained.find('\n'), gained.size() - 1) << gained;
}

namespace
{
// How many users the model manager counts for a model file. A model that is not loaded gives 0,
// the same as one loaded and unused, so callers compare with an earlier count and not with a fixed
// number.
int References(const char* modelFile)
{
    ModelManager* models = ModelManager::GetInstance();
    for (int i = 0; i < models->GetNumberOfModels(); ++i)
    {
        Model* model = models->GetModelByIndex(i);
        if (model != nullptr && model->name.Equals(modelFile))
        {
            return model->referenceCount;
        }
    }
    return 0;
}
} // namespace

TEST(ModderRun, TheModelViewerListsTheModelsAnimationsAndLetsGoOfTheModelsItShowed)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    const char* const quillon = "models/characters/quillon.model";
    int before = -1;
    int whileShown = -1;
    int afterAnother = -1;
    int animationFiles = -1;
    std::string animation;
    int crabWhileShown = -1;
    int crabBefore = -1;
    int crabAfterLeaving = -1;
    script.ReachMainMenu();
    // The counts before the viewer is opened are the base line, because other parts of the running
    // game may hold these models already. What the viewer adds is therefore checked as "before +
    // 1".
    script.Do("the references before", [&] { return before = References(quillon), crabBefore = References("models/monsters/crab.model"), true; });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ModelViewer");
    script.WaitTop("ModelViewer");
    script.Click("LoadModel");
    script.WaitTop("FilePicker");
    script.Type("quillon.model");
    script.Click("Select");
    script.WaitTop("ModelViewer");
    script.Do("quillon shown", [&] { return whileShown = References(quillon), true; });
    script.Click("Tab_Animation");
    script.Click("LoadAnimationSequence_0");
    script.WaitTop("FilePicker");
    script.Wait(3);
    script.Do("the animations listed",
              [&]
              {
                  auto* list = dynamic_cast<UICompListbox*>(Screen::FindScreen("FilePicker")->GetComp("FileList"));
                  // The picker's list is counted before anything is typed into it, while it still
                  // shows every animation offered for this model.
                  animationFiles = list != nullptr ? list->lines.Count() : -1;
                  return true;
              });
    script.Type("walk_forward");
    script.Click("Select");
    script.WaitTop("ModelViewer");
    script.Do("the animation played",
              [&]
              {
                  UIComp* button = Screen::FindScreen("ModelViewer")->GetComp("LoadAnimationSequence_0");
                  animation = button != nullptr ? ScreenManager::GetCompText(button).CStr() : "";
                  return true;
              });
    // The load button for models belongs to the File tab, and the steps before had switched to the
    // Animation tab.
    script.Click("Tab_File");
    script.Click("LoadModel");
    script.WaitTop("FilePicker");
    script.Type("crab.model");
    script.Click("Select");
    script.WaitTop("ModelViewer");
    // One step reads both counts at the same moment, after the switch: quillon has to be back at
    // its base line and the crab one above its own.
    script.Do("another shown",
              [&]
              {
                  afterAnother = References(quillon);
                  crabWhileShown = References("models/monsters/crab.model");
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    script.Do("the viewer left", [&] { return crabAfterLeaving = References("models/monsters/crab.model"), true; });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    // With a base of 0 the counts of quillon run 0, 1, 0 and those of the crab 0, 1, 0 one model
    // later; a count that stays up would mean that the viewer kept a model it no longer shows.
    EXPECT_EQ(whileShown, before + 1);
    EXPECT_EQ(afterAnother, before) << "the first model is let go when another is shown";
    EXPECT_EQ(crabWhileShown, crabBefore + 1);
    EXPECT_EQ(crabAfterLeaving, crabBefore) << "and the last one when the viewer is left";
    EXPECT_GE(animationFiles, 4) << "the skeleton's animations";
    // The slot's button takes the name of the chosen animation as its text, so the word "walk"
    // there shows which one was loaded.
    EXPECT_NE(animation.find("walk"), std::string::npos) << animation;
}

TEST(ModderRun, AnObjectMovedInTheStageEditorStaysMovedAfterTheParticleEditorHandsTheStageBack)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    // Valid for the steps up to the particle editor. Once the stage has been handed back the crab
    // is looked up by its type again, because this pointer may then belong to an actor that no
    // longer exists.
    SOActor* crab = nullptr;
    Vector3 placed = {300.0f, 300.0f, 0.0f};
    Vector3 moved = {};
    Vector3 afterParticleEditor = {};
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Do("place a crab",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  crab = stage != nullptr && type != nullptr
                             ? SOActor_From(stage->CreateActor(type, placed, true, 0.0f))
                             : nullptr;
                  return crab != nullptr;
              });
    script.Wait(5);
    auto crabOnScreen = [&](float* x, float* y)
    {
        // Works out the point when a step asks for it, so it follows the crab and the camera. It
        // expects a current stage and a placed crab, which the placing step has made sure of.
        Vector3 at = GetCurrentStage()->WorldToScreen(crab->transform.worldPosition);
        *x = at.x;
        *y = at.y;
        return true;
    };
    // Selected by a click, then dragged 80 px to the right.
    script.ClickAt("select the crab", crabOnScreen);
    script.Wait(3);
    // The point of the press, fixed once. The drag is measured from it and not from the crab,
    // which moves along with the pointer and would push the target further at every step.
    auto from = std::make_shared<std::pair<float, float>>();
    script.Do("press on the crab",
              [&, from]
              {
                  crabOnScreen(&from->first, &from->second);
                  run.MouseMove(from->first, from->second);
                  run.MouseDown(from->first, from->second);
                  return true;
              });
    for (int step = 1; step <= 8; ++step)
    {
        // Eight moves of 10 pixels, ending at the 80 where the button is released. `step` is taken
        // by value, since the loop is over by the time the script makes the moves.
        script.Do("drag", [&, from, step] { return run.MouseMove(from->first + 10.0f * step, from->second), true; });
    }
    script.Do("release", [&, from] { return run.MouseUp(from->first + 80.0f, from->second), true; });
    script.Wait(3);
    script.Do("the crab moved", [&] { return moved = crab->transform.worldPosition, true; });
    script.Click("TogglePanel");
    script.Click("Tab_Tools");
    script.Click("ToolParticleEffectEditor");
    script.WaitTop("ParticleEffectEditor");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("StageEditor");
    script.Do("the crab after the particle editor",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  // A value no placed crab is near, so a stage handed back without its crab fails
                  // the comparison instead of passing on an old position.
                  afterParticleEditor = Vector3{-1.0f, -1.0f, -1.0f};
                  for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
                  {
                      SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
                      if (actor != nullptr && actor->type != nullptr && strcmp(actor->type->GetName(), kCrab) == 0)
                      {
                          afterParticleEditor = actor->transform.worldPosition;
                      }
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    // The drag is in screen pixels and the position in the stage's own units, so the test asks for
    // a clear change and not for 80. This check also keeps the two below from passing with a crab
    // that was never moved.
    EXPECT_GT(fabsf(moved.x - placed.x), 20.0f) << "the drag moved the crab";
    EXPECT_NEAR(afterParticleEditor.x, moved.x, 0.5f);
    EXPECT_NEAR(afterParticleEditor.y, moved.y, 0.5f);
}

namespace
{
// A file of a mod: its path relative to the mod's folder, without a leading slash, and its whole
// text.
struct DocFile
{
    std::string path;
    std::string text;
};

// The whole files docs/modding.md shows: a code block right after a line that ends "File: `<path>`".
std::vector<DocFile> GuideFiles()
{
    // Reads the guide from the source tree, starting from the assets folder known at build time. A
    // guide that cannot be opened gives an empty list, which the test catches by comparing the
    // list of paths.
    std::ifstream in(std::string(CV_ASSETS_DIR) + "/../docs/modding.md");
    std::vector<DocFile> files;
    std::string line;
    std::string pending;
    while (std::getline(in, line))
    {
        size_t at = line.rfind("File: `");
        // The marker takes 7 characters, so a line longer than `at` + 8 has room for at least one
        // character of path and the closing backtick. An empty pair of backticks is not taken as a
        // path.
        if (at != std::string::npos && line.size() > at + 8 && line.back() == '`')
        {
            pending = line.substr(at + 7, line.size() - at - 8);
            continue;
        }
        // A fence may name a language after its three backticks, so only the start of the line is
        // compared. Without a pending path the block is one of the guide's other examples and is
        // left out.
        if (!pending.empty() && line.rfind("```", 0) == 0)
        {
            DocFile file{pending, ""};
            while (std::getline(in, line) && line.rfind("```", 0) != 0)
            {
                // getline takes the newline away and it is put back here, so the text is what the
                // guide shows, each line ended. The closing fence ends the loop before it could be
                // added.
                file.text += line + "\n";
            }
            files.push_back(file);
            pending.clear();
        }
        else if (!line.empty())
        {
            // Blank lines may stand between the path and its block, but any other text drops the
            // path, so that a block further down is not taken for that file.
            pending.clear();
        }
    }
    return files;
}

// Without a closing slash, since this is also the form in which a mod's folder is compared and
// stored; those who build file paths from it add the slash.
const char* const kGuideMod = "docs://Emberline Mods/guide-example";

struct GuideSeen : Seen
{
    char title[64] = {};
    int crabFromMod = 0;
    float hitPoints = 0.0f;
    float scale = 0.0f;
    float biteDamage = 0.0f;
    int autoexecRan = 0;
};

// A mod's files put into its folder, which active-mods.xml ticks (as the Mods screen leaves it), then read by
// the next start.
void WriteAnAppliedMod(const std::string& userBase, const char* folder, const std::vector<DocFile>& files,
                       Seen* seen)
{
    // This start serves to write through the engine's own file functions into the right user
    // folder. The mod does not take effect in it: the list of active mods is put there for the
    // start that follows.
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("write the files",
              [folder, &files]
              {
                  for (const DocFile& file : files)
                  {
                      WriteEngineFile(std::string(folder) + "/" + file.path, file.text);
                  }
                  // Replaces the whole list, so after it this mod is the one ticked. The folder
                  // goes into the XML attribute as it stands and so must hold no quote or
                  // ampersand.
                  WriteEngineFile("docs://Emberline Mods/active-mods.xml",
                                  std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array "
                                              "id=\"MODS\"><node id=\"") +
                                      folder + "\" enabled=\"true\" /></array></root>\n");
                  return true;
              });
    RunNoting(run, script, seen);
}

// Every line of the log files of a user folder.
std::vector<std::string> UserFolderLogLines(const std::string& userBase)
{
    // The folder's entries come in no particular order, so lines of different log files may be
    // mixed up; callers just ask whether a line is there. Without a logs folder the result is
    // empty.
    std::vector<std::string> lines;
    if (DIR* dir = opendir((userBase + "/logs").c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::ifstream file(userBase + "/logs/" + entry->d_name);
            // The name is tested before each read, so "." and ".." and other names with a leading
            // dot give no lines.
            for (std::string text; entry->d_name[0] != '.' && std::getline(file, text);)
            {
                lines.push_back(text);
            }
        }
        closedir(dir);
    }
    return lines;
}

void ReadTheGuidesMod(const std::string& userBase, GuideSeen* seen)
{
    // The second start on the folder WriteAnAppliedMod filled. Everything noted here has to come
    // from the files it left, as this run writes nothing into the mod.
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the guide's files in the game",
              [seen]
              {
                  ModManager& mods = GetModManager();
                  for (int i = 0; i < mods.GetModCount(); ++i)
                  {
                      if (mods.GetMod(i)->folder.Equals(kGuideMod))
                      {
                          snprintf(seen->title, sizeof(seen->title), "%s", mods.GetMod(i)->title.CStr());
                      }
                  }
                  const char* crab = "actors/monsters/ember-crab.xml";
                  // The whole path is compared, so the answer is true only if the file found lies
                  // in this mod, not merely if some file of that name exists.
                  seen->crabFromMod = FindFileInSearchPaths(crab).Equals((std::string(kGuideMod) + "/" + crab).c_str());
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(crab, true);
                  if (type != nullptr)
                  {
                      seen->hitPoints = type->properties.maxHitPoints;
                      seen->scale = type->properties.initialScale;
                      for (AIBehavior* behavior : type->properties.behaviors)
                      {
                          if (behavior->name.Equals("MeleeAttack"))
                          {
                              // -1 marks a bite without a damage value of its own, while the 0 of
                              // the struct stays if the behaviour was not found at all.
                              seen->biteDamage = behavior->parameters.GetFloat("damage", -1.0f);
                          }
                      }
                  }
                  return true;
              });
    RunNoting(run, script, seen);
    // The run's own log folder is that of the user folder given to it.
    seen->autoexecRan = HasLine(UserFolderLogLines(userBase), "<Squirrel> Ember Crabs mod applied");
}
} // namespace

TEST(ModderRun, TheModdingGuidesFilesLoadAsAModOfTheirOwn)
{
    std::vector<DocFile> files = GuideFiles();
    std::vector<std::string> paths;
    for (const DocFile& file : files)
    {
        paths.push_back(file.path);
    }
    // The order counts too: the files come in the order in which the guide shows them. A path line
    // changed in the guide fails here first, before a game is started.
    EXPECT_EQ(paths, (std::vector<std::string>{"mod-info.xml", "actors/monsters/ember-crab.xml", "mod-autoexec.nut"}));
    char pattern[] = "/tmp/emberline-guide-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string userBase = pattern;
    Seen written;
    ASSERT_TRUE(programtest::RunInChild<Seen>([&](Seen* out) { WriteAnAppliedMod(userBase, kGuideMod, files, out); },
                                              &written));
    EXPECT_STREQ(written.failed, "");
    GuideSeen seen;
    ASSERT_TRUE(programtest::RunInChild<GuideSeen>([&](GuideSeen* out) { ReadTheGuidesMod(userBase, out); }, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_STREQ(seen.title, "[LOCAL] Ember Crabs");
    EXPECT_TRUE(seen.crabFromMod);
    // These numbers are those of the guide's ember crab, so a change to the example in the guide
    // has to be followed here.
    EXPECT_FLOAT_EQ(seen.hitPoints, 60.0f);
    EXPECT_FLOAT_EQ(seen.scale, 1.5f);
    EXPECT_FLOAT_EQ(seen.biteDamage, 25.0f);
    EXPECT_TRUE(seen.autoexecRan);
    std::string command = std::string("rm -rf '") + pattern + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

// A table a mod ships as a CSV file is read by the mod's script through the data manager: the columns by name or
// index, the rows by index, a missing cell as null.
TEST(ModderRun, AModsScriptReadsTheCsvTableItShips)
{
    // Folder without a closing slash, as WriteAnAppliedMod wants it.
    const char* const mod = "docs://Emberline Mods/csv-table";
    const std::vector<DocFile> files = {
        {"mod-info.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"INFO\">"
                         "<node id=\"title\" value=\"CSV Table\" /><node id=\"required_program_id\" "
                         "value=\"emberline\" /><node id=\"required_mod_api_version\" value=\"1\" /></array>"
                         "</root>\n"},
        {"tables/drops.csv", "name;weight;colour\ncrystal;5;blue\nember;12\n"},
        {"mod-autoexec.nut",
         "local t = \"tables/drops.csv\";\n"
         "print(\"drops: \" + DM_GetNumberOfArrays(t) + \" array, \" + DM_GetArrayNumberOfNodes(t, 0) + \" rows\");\n"
         "print(\"drops 0: \" + DM_GetArrayNodeValue(t, 0, 0, \"name\") + \" \" + DM_GetArrayNodeValue(t, 0, 0, 1) + "
         "\" \" + DM_GetArrayNodeValue(t, 0, 0, \"colour\"));\n"
         "local colour = DM_GetArrayNodeValue(t, 0, 1, \"colour\");\n"
         "print(\"drops 1: \" + DM_GetArrayNodeValue(t, 0, 1, \"name\") + \" \" + DM_GetArrayNodeValue(t, 0, 1, "
         "\"weight\") + \" \" + (colour == null ? \"none\" : colour));\n"},
    };
    char pattern[] = "/tmp/emberline-csv-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string userBase = pattern;
    Seen written;
    ASSERT_TRUE(programtest::RunInChild<Seen>([&](Seen* out) { WriteAnAppliedMod(userBase, mod, files, out); },
                                              &written));
    EXPECT_STREQ(written.failed, "");
    // The second start has nothing to do but reach the main menu: the mod's script prints its
    // findings while the game starts, and the parent reads them from the log files afterwards.
    Seen started;
    ASSERT_TRUE(programtest::RunInChild<Seen>(
        [&](Seen* out)
        {
            ProgramRun run(ModderArgs({"--user-base", userBase}));
            ScriptedRun script(run);
            script.ReachMainMenu();
            RunNoting(run, script, out);
        },
        &started));
    EXPECT_STREQ(started.failed, "");
    const std::vector<std::string> lines = UserFolderLogLines(userBase);
    // The table has three lines, and the first holds the column names, which leaves the two rows
    // counted here.
    EXPECT_TRUE(HasLine(lines, "<Squirrel> drops: 1 array, 2 rows"));
    // The same row read in both ways: "crystal" and "blue" by the column's name, and the 5 by
    // index 1, which is the weight column as columns count from 0.
    EXPECT_TRUE(HasLine(lines, "<Squirrel> drops 0: crystal 5 blue"));
    // The short row's missing cell is null.
    EXPECT_TRUE(HasLine(lines, "<Squirrel> drops 1: ember 12 none"));

    // The loader's own summary agrees with what the script saw: one table, and its two rows as
    // nodes.
    EXPECT_TRUE(HasLine(lines, "1 CSV Arrays loaded with total 2 nodes."));
    std::string command = std::string("rm -rf '") + pattern + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

namespace
{
// Every value of an XML database file as "array/node#k key=value" lines, in file order (arrays' own values
// as "array key=value").
std::vector<std::string> FileEntries(const char* path)
{
    std::vector<std::string> entries;
    DMDatabase database;
    // A file that does not load gives an empty list; compared with a shipped file, that shows as
    // every line removed.
    if (!database.Load(path))
    {
        return entries;
    }
    for (int a = 0; a < database.GetNumberOfArrays(); ++a)
    {
        DMArray* array = database.GetArrayByIndex(a);
        for (int v = 0; v < array->GetNumberOfValues(); ++v)
        {
            // An array's own values come before those of its nodes, so the list follows the
            // structure of the file and its order can be compared.
            entries.push_back(std::string(array->GetId()) + " " + array->GetValueKeyByIndex(v) + "=" +
                              array->GetValueByIndex(v));
        }
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            DMNode* node = array->GetNodeByIndex(n);
            for (int v = 0; v < node->GetNumberOfValues(); ++v)
            {
                // For example "ATTRIBUTES/max_hit_points value=20". A node without an id has
                // nothing after the slash, so several such nodes may give equal lines; Changes
                // below counts those one by one.
                entries.push_back(std::string(array->GetId()) + "/" + (node->GetId() != nullptr ? node->GetId() : "") +
                                  " " + node->GetValueKeyByIndex(v) + "=" + node->GetValueByIndex(v));
            }
        }
    }
    return entries;
}

struct CrabEditSeen : Seen
{
    char changes[1024] = {};
    int orderKept = 0;
    float biteInGame = 0.0f;
};

// The lines of `b` not in `a` ("+") and of `a` not in `b` ("-"), each as often as it is missing; whether the
// lines both hold come in the same order.
std::string Changes(const std::vector<std::string>& a, const std::vector<std::string>& b, bool* sameOrder)
{
    // `left` starts as all lines of `a`, and each line of `b` uses up one equal line of it. With a
    // = {x, y, y} and b = {y, z} the y is used up, z is added, and {x, y} is left over, which
    // gives "-x", "-y" and "+z".
    std::vector<std::string> left = a;
    std::vector<std::string> common;
    std::string added;
    for (const std::string& line : b)
    {
        auto at = std::find(left.begin(), left.end(), line);
        if (at == left.end())
        {
            added += "+" + line + "\n";
        }
        else
        {
            left.erase(at);
            common.push_back(line);
        }
    }
    std::string removed;
    std::vector<std::string> kept;
    std::vector<std::string> rest = left;
    // Goes through `a` once more, in its own order, to sort its lines into those left over and
    // those `b` holds as well. `kept` then has the shared lines as `a` orders them, and `common`
    // as `b` does.
    for (const std::string& line : a)
    {
        auto at = std::find(rest.begin(), rest.end(), line);
        if (at != rest.end())
        {
            removed += "-" + line + "\n";
            rest.erase(at);
        }
        else
        {
            kept.push_back(line);
        }
    }
    *sameOrder = kept == common;
    // Removed lines come first whatever their place in the files, so an edited value reads as its
    // "-" line followed by its "+" line, the form the tests expect.
    return removed + added;
}

void EditTheCrabsHitPointsAndBite(CrabEditSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    OpenTheCrab(script);
    script.Click("Actor_max_hit_points");
    // Six presses are more than the shipped 20 needs; what is typed next then stands alone in the
    // field.
    for (int i = 0; i < 6; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type("400");
    script.Key(SDLK_RETURN);
    script.Click("SaveActorType");
    script.Wait(5);
    script.Do("the files",
              [seen]
              {
                  bool sameOrder = false;
                  // The shipped file and the mod's copy are compared value by value, not as text:
                  // this shows changed, lost and added values, while spacing is the subject of the
                  // test with the dagon at the end.
                  std::string changes = Changes(FileEntries((std::string("res://data/") + kCrab).c_str()),
                                                FileEntries(kCrabInMod), &sameOrder);
                  snprintf(seen->changes, sizeof(seen->changes), "%s", changes.c_str());
                  seen->orderKept = sameOrder;
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, false);
                  for (int i = 0; crab != nullptr && i < crab->properties.behaviors.Count(); ++i)
                  {
                      if (crab->properties.behaviors[i]->name.Equals("MeleeAttack"))
                      {
                          // Read from the type the game has loaded, not from the file, because the
                          // file names no damage and the value in use is the one the game fills
                          // in.
                          seen->biteInGame = crab->properties.behaviors[i]->parameters.GetFloat("damage", -1.0f);
                      }
                  }
                  return true;
              });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, SavingAnEditedMonsterChangesOnlyWhatWasEditedInTheModsCopy)
{
    CrabEditSeen seen;
    ASSERT_TRUE(programtest::RunInChild<CrabEditSeen>(EditTheCrabsHitPointsAndBite, &seen));
    EXPECT_STREQ(seen.failed, "");
    // Only the hit points changed; the name, the model path, the animation's wrap mode and the behaviours'
    // defaults stay as the shipped file spells them.
    EXPECT_EQ(std::string(seen.changes), "-ATTRIBUTES/max_hit_points value=20\n"
                                         "+ATTRIBUTES/max_hit_points value=400\n");
    EXPECT_TRUE(seen.orderKept);
    // The crab's file gives its bite no damage: it is the behaviour's own default, not another monster's.
    EXPECT_FLOAT_EQ(seen.biteInGame, 10.0f);
}

namespace
{
// popupAfterSave has the wanted answer as its default, so like askedAgain it counts only once the
// script is known to have finished.
struct SaveAsSeen : Seen
{
    char pickerFolder[256] = {};
    char offeredName[64] = {};
    char changes[1024] = {};
    int orderKept = 0;
    int editsTheCopy = 0;
    int popupAfterSave = 0;
    int intoOtherFolder = 0;
};

// Save As of a shipped monster with a mod applied: the picker opens in the mod's folder for monsters, a plain
// name is saved there, and a name with folders goes below the mod's folder.
void SaveTheCrabAsANewMonster(SaveAsSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    OpenTheCrab(script);
    auto saveAs = [&script](const std::string& name)
    {
        script.Click("SaveActorTypeAs");
        script.WaitTop("FilePicker");
        // Clears the offered name before typing. The 24 presses cover "crab.xml" with its 8
        // characters and, at the second use, the 13 of a name like "iron-crab.xml".
        script.Key(SDLK_END);
        for (int i = 0; i < 24; ++i)
        {
            script.Key(SDLK_BACKSPACE);
        }
        script.Type(name);
        script.Click("Select");
        script.WaitTop("ActorTypeEditor");
        script.Wait(5);
    };
    // The picker is opened once just to read the folder and the name it offers, and Escape leaves
    // it without saving, so that the first real Save As starts from an untouched editor.
    script.Click("SaveActorTypeAs");
    script.WaitTop("FilePicker");
    script.Do("the picker",
              [seen]
              {
                  Screen* picker = Screen::FindScreen("FilePicker");
                  snprintf(seen->pickerFolder, sizeof(seen->pickerFolder), "%s",
                           ScreenManager::GetCompText(picker->GetComp("SearchFolder")).CStr());
                  snprintf(seen->offeredName, sizeof(seen->offeredName), "%s",
                           ScreenManager::GetCompText(picker->GetComp("Filter")).CStr());
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("ActorTypeEditor");
    // Typed without folder or ending; the next step expects it as iron-crab.xml among the mod's
    // monsters.
    saveAs("iron-crab");
    script.Do("the copy",
              [seen]
              {
                  seen->popupAfterSave = ProgramRun::IsScreenInStack("PopupMessage");
                  bool sameOrder = false;
                  std::string changes =
                      Changes(FileEntries((std::string("res://data/") + kCrab).c_str()),
                              FileEntries("docs://Emberline Mods/my-mod/actors/monsters/iron-crab.xml"), &sameOrder);
                  snprintf(seen->changes, sizeof(seen->changes), "%s", changes.c_str());
                  seen->orderKept = sameOrder;
                  auto* editor = static_cast<ScreenActorTypeEditor*>(Screen::FindScreen("ActorTypeEditor"));
                  // After Save As the editor has to work on the new type, so that a later Save
                  // goes to the copy and leaves the crab alone.
                  seen->editsTheCopy = editor->actor_type != nullptr &&
                                       strcmp(editor->actor_type->GetName(), "actors/monsters/iron-crab.xml") == 0;
                  return true;
              });
    // A name with folders counts from the mod's folder and not from the folder the picker stands
    // in: this one lands in actors/bosses, not below actors/monsters. That folder does not come
    // from the mod so far, so saving has to provide it.
    saveAs("actors/bosses/iron-boss");
    script.Do("the copy in another folder",
              [seen]
              {
                  seen->intoOtherFolder =
                      CV_File_FileExists("docs://Emberline Mods/my-mod/actors/bosses/iron-boss.xml");
                  return true;
              });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, SaveAsOfAMonsterOpensInTheModsFolderAndTakesAPlainName)
{
    SaveAsSeen seen;
    ASSERT_TRUE(programtest::RunInChild<SaveAsSeen>(SaveTheCrabAsANewMonster, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_STREQ(seen.pickerFolder, "docs://Emberline Mods/my-mod/actors/monsters / *.xml");
    EXPECT_STREQ(seen.offeredName, "crab.xml");
    EXPECT_FALSE(seen.popupAfterSave);
    // The copy is the shipped file as it is spelt: nothing re-ordered, no default added.
    EXPECT_STREQ(seen.changes, "");
    EXPECT_TRUE(seen.orderKept);
    EXPECT_TRUE(seen.editsTheCopy);
    EXPECT_TRUE(seen.intoOtherFolder);
}

namespace
{
struct ReloadSeen : Seen
{
    float reloadedHitPoints = 0.0f;
    int askedToSave = 0;
};

// A mod's crab changed on disk while the editor shows it (by hand, or by another tool), then Reload and Back.
void ReloadAChangedCrab(ReloadSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    OpenTheCrab(script);
    // Written after the editor has loaded the crab, so the editor still shows the shipped 20 until
    // Reload. The 77 read later can therefore only come from the mod's new file.
    script.Do("the mod's crab written",
              []
              {
                  std::string crab = ReadFile(
                      CV_ConvertStaticPathToNativeOSPath((std::string("res://data/") + kCrab).c_str()).CStr());
                  const std::string from = "\"max_hit_points\" value=\"20\"";
                  size_t at = crab.find(from);
                  if (at == std::string::npos)
                  {
                      return false;
                  }
                  crab.replace(at, from.size(), "\"max_hit_points\" value=\"77\"");
                  WriteEngineFile(kCrabInMod, crab);
                  return true;
              });
    script.Click("ReloadActorType");
    script.Wait(5);
    script.Do("the crab read again",
              [seen]
              {
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, false);
                  seen->reloadedHitPoints = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  return true;
              });
    script.Click("Back");
    script.Do("the editors menu, or a question",
              [seen]
              {
                  // The step accepts either outcome, the editors menu or a question. If the editor
                  // does ask, the script still finishes and the test fails on askedToSave with a
                  // clear meaning, not as a step that got stuck.
                  seen->askedToSave = seen->askedToSave || ProgramRun::IsScreenInStack("PopupMessage");
                  return ProgramRun::TopScreenName() == "Editors" ||
                         ProgramRun::TopScreenName() == "PopupMessage";
              });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, AfterReloadTheActorTypeEditorClaimsNoUnsavedChanges)
{
    ReloadSeen seen;
    ASSERT_TRUE(programtest::RunInChild<ReloadSeen>(ReloadAChangedCrab, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_FLOAT_EQ(seen.reloadedHitPoints, 77.0f);
    EXPECT_FALSE(seen.askedToSave);
}

namespace
{
// Each value and its flag belong to one Apply; the flags note whether ApplyModsAsTicked saw the
// files being reloaded.
struct HandEditSeen : Seen
{
    float afterFirstApply = 0.0f;
    float afterSecondApply = 0.0f;
    int reloadedFirst = 0;
    int reloadedSecond = 0;
};

// The shipped crab with other hit points, written into the applied mod as a modder's editor would.
bool WriteTheModsCrab(const char* hitPoints)
{
    // Starts from the shipped file each time and not from the mod's last version, so the text with
    // 20 is there to be found on the second call as well. The mod's file is replaced as a whole.
    std::string crab =
        ReadFile(CV_ConvertStaticPathToNativeOSPath((std::string("res://data/") + kCrab).c_str()).CStr());
    const std::string from = "\"max_hit_points\" value=\"20\"";
    size_t at = crab.find(from);
    if (at == std::string::npos)
    {
        return false;
    }
    crab.replace(at, from.size(), std::string("\"max_hit_points\" value=\"") + hitPoints + "\"");
    WriteEngineFile(kCrabInMod, crab);
    return true;
}

// A mod applied; its crab written by hand outside the game, Apply Mods; written again, Apply Mods again.
void ApplyHandEditedModFiles(HandEditSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    // The first write adds a file the mod did not have, the second changes one the game has
    // already loaded. Three different numbers, 20, 400 and 77, tell which version is in use at any
    // point.
    script.Do("the mod's crab written by hand", [] { return WriteTheModsCrab("400"); });
    script.ApplyModsAsTicked(&seen->reloadedFirst);
    script.Do("the crab after the first apply",
              [seen]
              {
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  seen->afterFirstApply = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  return true;
              });
    script.Do("the mod's crab edited by hand", [] { return WriteTheModsCrab("77"); });
    // The set of ticked mods is the same as before, so this Apply has to reload because of the
    // files and not because the choice of mods changed.
    script.ApplyModsAsTicked(&seen->reloadedSecond);
    script.Do("the crab after the second apply",
              [seen]
              {
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  seen->afterSecondApply = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  return true;
              });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, ApplyModsWithTheSameModsTickedReloadsTheModsFilesEditedByHand)
{
    HandEditSeen seen;
    ASSERT_TRUE(programtest::RunInChild<HandEditSeen>(ApplyHandEditedModFiles, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_FLOAT_EQ(seen.afterFirstApply, 400.0f) << "a file added to the applied mod";
    EXPECT_FLOAT_EQ(seen.afterSecondApply, 77.0f) << "a file of the applied mod edited";
    EXPECT_TRUE(seen.reloadedFirst) << "reloaded through the applying screen";
    EXPECT_TRUE(seen.reloadedSecond) << "reloaded through the applying screen";
}

TEST(ModderRun, ATestPlayFromTheStageEditorLeadsBackToTheEditorFromThePauseMenu)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    bool optionsHidden = false;
    int crabsBack = -1;
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    // The crab is placed by a call and not by the editor's own tools, so nothing in this step
    // tells the editor of a change; the clicks that follow do.
    script.Do("place a crab",
              []
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  return stage != nullptr && crab != nullptr &&
                         stage->CreateActor(crab, Vector3{300.0f, 300.0f, 0.0f}, true, 0.0f) != nullptr;
              });
    // Any click records the stage as edited.
    script.Click("TogglePanel");
    script.Click("Tab_Tools");
    script.Click("ToolTestStage");
    // The stage must be on top and ready before Escape is pressed, so that the key opens the pause
    // menu of the play and is not lost while the level loads. The larger number gives the loading
    // more time than an ordinary step gets.
    script.Do("the test play", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::TopScreenReady(); }, 3000);
    script.Wait(20);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.Do("the menu",
              [&]
              {
                  UIComp* options = Screen::FindScreen("PauseMenu")->GetComp("Options");
                  // True only for a component that exists and is hidden: a menu without any
                  // Options entry would leave the default and fail.
                  optionsHidden = options != nullptr && !options->IsVisible();
                  return true;
              });
    script.ClickText("Back to editor");
    script.WaitTop("StageEditor");
    // The crab counted again after the play: 0 would mean that the edited stage was lost, and 2
    // that the play left something behind in it.
    script.Do("the edited stage", [&] { return crabsBack = CountCrabs(GetCurrentStage()), true; });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(optionsHidden) << "the way back takes the options' place";
    EXPECT_EQ(crabsBack, 1) << "the stage as it was edited";
}

namespace
{
int ExplosionComponents()
{
    // Looks at the effect as the manager holds it now, which is what the game would show, and
    // counts the components of its first list. -1 means that there is no such effect or list.
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect("effects/explosion.xml");
    return effect != nullptr && effect->lists[0] != nullptr ? effect->lists[0]->Count() : -1;
}

struct EffectSeen : Seen
{
    int shipped = -1;
    int withMod = -1;
    int afterDeactivating = -1;
};

// Takes the same count three times: from the shipped file, with the mod's one-component version in
// use, and after the mod is off. The last has to equal the first.
void DeactivateAModWithAnEffect(EffectSeen* seen)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the shipped explosion", [seen] { return seen->shipped = ExplosionComponents(), true; });
    script.MakeAndApplyANewMod();
    script.Do("the mod's explosion, in use",
              [seen]
              {
                  WriteEngineFile("docs://Emberline Mods/my-mod/effects/explosion.xml",
                                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"DEFAULT\">\n"
                                  "\t\t<node class=\"BITMAP\" bitmaps=\"effects/gfx/spark.png\" "
                                  "number_of_particles=\"3\" age_to_die=\"0.5\" />\n\t</array>\n</root>\n");
                  // The effect was loaded by the first count already, so the new file needs a
                  // Reload to come into use. Only then does the test start from an effect that the
                  // deactivation has to replace.
                  ParticleEffectManager::GetInstance()->GetEffect("effects/explosion.xml")->Reload();
                  seen->withMod = ExplosionComponents();
                  return true;
              });
    script.ApplyModsAsTicked(nullptr, true);
    script.Do("the explosion after", [seen] { return seen->afterDeactivating = ExplosionComponents(), true; });
    RunNoting(run, script, seen);
}
} // namespace

TEST(ModderRun, AfterAModIsDeactivatedItsParticleEffectIsNoLongerUsed)
{
    EffectSeen seen;
    ASSERT_TRUE(programtest::RunInChild<EffectSeen>(DeactivateAModWithAnEffect, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_EQ(seen.withMod, 1);
    // The shipped explosion must have more than one component; with exactly one, the mod's version
    // and the shipped one would give equal counts and the last check would prove nothing.
    EXPECT_GT(seen.shipped, 1);
    EXPECT_EQ(seen.afterDeactivating, seen.shipped);
}

namespace
{
// Lines of a list, each on its own indented line, for a failure's message.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
    {
        all += "\n  " + line;
    }
    return all;
}

// The labels of a screen that stand over a control: a label covered by its own field is unreadable.
std::vector<std::string> CoveredLabels(Screen* screen)
{
    // Compares each visible label with each visible control of the same screen and returns lines
    // like "x_label under y". A missing screen or UI set gives an empty list.
    std::vector<std::string> covered;
    for (int i = 0; screen != nullptr && screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* label = screen->uiSet->GetCompByIndex(i);
        const std::string name = label != nullptr ? label->name.CStr() : "";
        // The length is tested before the ending, because size() - 6 would wrap around for a
        // shorter name. Labels are recognised by the ending "_label" and by being text boxes.
        if (label == nullptr || label->type != UICOMP_TEXTBOX || !label->IsVisible() || name.size() < 6 ||
            name.compare(name.size() - 6, 6, "_label") != 0)
        {
            continue;
        }
        UIPoint a = label->GetTopLeft();
        for (int j = 0; j < screen->uiSet->GetNumComps(); ++j)
        {
            UIComp* field = screen->uiSet->GetCompByIndex(j);
            // Text boxes and rectangles are no controls here, as text may well stand on them; a
            // hidden or passive component cannot cover a label in a way that matters either.
            if (field == nullptr || field == label || !field->IsVisible() || !field->IsInteractive() ||
                field->type == UICOMP_RECTANGLE || field->type == UICOMP_TEXTBOX)
            {
                continue;
            }
            UIPoint b = field->GetTopLeft();
            auto* text = static_cast<UICompTextbox*>(label);
            // Measures the text as drawn and not the label's box, because a box can be wider than
            // its words and reach over a field without anything being hidden. Without a font the
            // box's width has to do.
            const float w = text->font != nullptr
                                ? CV_Graphics_GetTextWidth(text->font, "%s", text->displayText.CStr()) * label->totalScale
                                : label->width;
            // Two rectangles overlap when each begins before the other ends, across and down. The
            // comparisons are strict, so edges that just touch do not count: a label from 10 to
            // 100 and a field starting at 100 are apart.
            if (a.x < b.x + field->width && b.x < a.x + w && a.y < b.y + field->height && b.y < a.y + label->height)
            {
                covered.push_back(name + " under " + field->name.CStr());
            }
        }
    }
    return covered;
}

// The screen point a little inside the left end of a slider of the top screen: a click there sets it near 0.
bool SliderStart(const char* name, float* x, float* y)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    UIComp* slider = top != nullptr ? top->GetComp(name) : nullptr;
    // FindTopComp also fills in both coordinates; the height is kept, and the horizontal one is
    // then replaced by a point 4% into the slider. A slider drawn from 200 with a width of 250 is
    // clicked at 210.
    if (slider == nullptr || !ProgramRun::FindTopComp(name, x, y))
    {
        return false;
    }
    *x = slider->GetTopLeft().x + 0.04f * slider->width * slider->totalScale;
    return true;
}

// The margins leave out greys and whites, whose channels are close together: (13, 13, 255) counts,
// (100, 100, 100) does not. The floor of 50 leaves out near blacks.
bool Bluish(int r, int g, int b)
{
    return b > 50 && b > r + 30 && b > g + 30;
}

// Red has to lead blue by more than 40 and green by more than 20: (200, 120, 40) counts. No pixel
// can be both this and bluish, since one needs more red than blue and the other more blue than
// red.
bool Orange(int r, int g, int b)
{
    return r > 90 && r > b + 40 && r > g + 20;
}

// Bluish and orange pixels of a box around a point of the screen.
std::pair<int, int> TintAround(float x, float y, int w, int h)
{
    // First the bluish count, then the orange one; the tests rely on that order when they use
    // first and second.
    return {programtest::CountPixelsAround(x, y, w, h, Bluish), programtest::CountPixelsAround(x, y, w, h, Orange)};
}
} // namespace

// The Renderer, Animations and Collider panels show every field apart from the others with its label readable,
// and the model chooser shows the type's model and opens the model list.
TEST(ModderRun, TheActorTypePanelsLayTheirFieldsApartAndTheModelChooserShowsTheModel)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    OpenTheCrab(script);
    std::vector<std::string> faults;
    std::string modelShown;
    // The same word is the name of the button and, behind "ActorType", of the screen it opens, so
    // one loop covers the three panels.
    for (const char* panel : {"RendererProperties", "Animations", "ColliderProperties"})
    {
        const std::string screen = std::string("ActorType") + panel;
        script.Click(panel);
        script.WaitTop(screen);
        // `screen` is copied into the step because the loop's string is gone when the script plays
        // it. The faults of the panels are gathered with the screen's name in front, so one run
        // reports them all.
        script.Do("lay out " + screen,
                  [&faults, &modelShown, screen]
                  {
                      Screen* shown = Screen::FindScreen(screen.c_str());
                      for (const std::string& fault : programtest::LayoutFaults(shown))
                      {
                          faults.push_back(screen + ": " + fault);
                      }
                      for (const std::string& label : CoveredLabels(shown))
                      {
                          faults.push_back(screen + ": " + label);
                      }
                      if (UIComp* model = screen == "ActorTypeRendererProperties" ? shown->GetComp("ActorModel")
                                                                                  : nullptr)
                      {
                          modelShown = ScreenManager::GetCompText(model).CStr();
                      }
                      return true;
                  });
        // This condition is met while the steps are being queued: the steps inside are added for
        // the Renderer panel alone. Escape leaves the model list without a choice, so the crab
        // keeps its model for the panels that follow.
        if (screen == "ActorTypeRendererProperties")
        {
            script.Click("ActorModel");
            script.WaitTop("FilePicker");
            script.Key(SDLK_ESCAPE);
            script.WaitTop(screen);
        }
        script.Click("Back");
        script.WaitTop("ActorTypeEditor");
    }
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    EXPECT_EQ(modelShown, "models/monsters/crab.model");
}

// A colour picked for the crab in the Renderer panel tints it in the panel's preview, and, saved into a mod,
// in a test play of a level.
TEST(ModderRun, AColourPickedInTheRendererPanelTintsTheCrabInThePreviewAndInPlay)
{
    ProgramRun run(ModderArgs());
    // This test counts coloured pixels, so the frames have to be drawn in full.
    run.DrawInFull();
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    // Applying the mod loads the menu's UI file again: the language box keeps its languages.
    int languages = -1;
    script.Do("the language box",
              [&languages]
              {
                  Screen* menu = Screen::FindScreen("MainMenu");
                  auto* list = menu != nullptr ? dynamic_cast<UICompDropDownList*>(menu->GetComp("LanguageList")) : nullptr;
                  languages = list != nullptr ? list->GetLineCount() : -1;
                  return true;
              });
    OpenTheCrab(script);
    script.Click("RendererProperties");
    script.WaitTop("ActorTypeRendererProperties");
    std::pair<int, int> before;
    std::pair<int, int> after;
    // Makes a step that measures the preview into the given pair, so that the same measurement
    // serves before and after. The pairs are locals of the test and live until the run is over,
    // which the captured pointer needs.
    auto preview = [](std::pair<int, int>* seen)
    {
        return [seen]
        {
            float x = 0.0f;
            float y = 0.0f;
            if (!ProgramRun::FindTopComp("Preview", &x, &y))
            {
                return false;
            }
            *seen = TintAround(x, y, 300, 220);
            return true;
        };
    };
    script.Wait(20);
    script.Do("the preview before", preview(&before));
    script.Click("ActorColor");
    script.WaitTop("ColorPicker");
    // Red and green go near 0 while the blue slider is left alone, which stays at 1: that makes
    // the blue that is looked for afterwards.
    script.ClickAt("red near 0", [](float* x, float* y) { return SliderStart("SliderRed", x, y); });
    script.ClickAt("green near 0", [](float* x, float* y) { return SliderStart("SliderGreen", x, y); });
    script.Click("Select");
    script.WaitTop("ActorTypeRendererProperties");
    script.Wait(20);
    script.Do("the preview after", preview(&after));
    script.Click("Back");
    script.WaitTop("ActorTypeEditor");
    // Saved before leaving, so that the stage's crab and the check of the file at the end both get
    // the picked colour.
    script.Click("SaveActorType");
    script.Wait(5);
    script.Click("Back");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    SOActor* crab = nullptr;
    script.Do("place a crab",
              [&crab]
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  crab = stage != nullptr && type != nullptr
                             ? SOActor_From(stage->CreateActor(type, Vector3{300.0f, 300.0f, 0.0f}, true, 0.0f))
                             : nullptr;
                  return crab != nullptr;
              });
    script.TestPlayFromTheStageEditor();
    // Starts at -1 for both counts, so a play without a crab fails the first comparison instead of
    // looking like a crab without colour.
    std::pair<int, int> inPlay{-1, -1};
    script.Do("the crab in play",
              [&inPlay]
              {
                  Stage* stage = GetCurrentStage();
                  for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
                  {
                      SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
                      if (actor != nullptr && actor->type != nullptr && strcmp(actor->type->GetName(), kCrab) == 0)
                      {
                          // Aims at the middle of the crab's bounds and not at its position, so
                          // that the small box of 60 by 60 lies on its body.
                          Vector3 at = stage->WorldToScreen(actor->bounds.center);
                          inPlay = TintAround(at.x, at.y, 60, 60);
                      }
                  }
                  return true;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(languages, 1) << "English";
    // The shipped crab is orange; the picked colour (0.05, 0.05, 1) turns it blue.
    EXPECT_GT(before.second, 100);
    EXPECT_LT(before.first, 20);
    EXPECT_GT(after.first, 100) << "orange pixels " << after.second;
    // Some orange may remain at the edges or from shading, so the test asks for less than a
    // quarter of what there was, not for none.
    EXPECT_LT(after.second, before.second / 4);
    EXPECT_GT(inPlay.first, 30) << "orange pixels " << inPlay.second;
    EXPECT_LT(inPlay.second, inPlay.first / 4);
    std::string saved = ReadFile(CV_ConvertStaticPathToNativeOSPath(kCrabInMod).CStr());
    // The saved file must not have a colour that begins with full red, which is the value the red
    // slider was taken away from.
    EXPECT_EQ(saved.find("<node id=\"color\" r=\"1\""), std::string::npos) << saved;
}

namespace
{
ScreenEditorFloatCurveEditor* CurveEditor()
{
    return dynamic_cast<ScreenEditorFloatCurveEditor*>(Screen::FindScreen("EditorFloatCurveEditor"));
}

// A node's point on the screen; false without the editor or the node.
bool CurveNodeAt(int index, float* x, float* y)
{
    ScreenEditorFloatCurveEditor* editor = CurveEditor();
    float left, top, w, h;
    // Checked in this order so that the editor is there before its nodes are counted, and left,
    // top, w and h are filled in by GetGraph before they are used below.
    if (editor == nullptr || index >= editor->nodes.Count() || !editor->GetGraph(&left, &top, &w, &h))
    {
        return false;
    }
    // A negative index counts from the end: -1 with three nodes is node 2. On the screen t runs to
    // the right and v upwards, so v is taken off the lower edge: with a graph at top 50 and 200
    // high, v = 0.75 lies at 100.
    const int i = index < 0 ? editor->nodes.Count() + index : index;
    *x = left + editor->nodes[i].t * w;
    *y = top + h - editor->nodes[i].v * h;
    return true;
}
} // namespace

// The curve editor's preset list stands beside the graph, not over it; a drag of the curve's first node moves
// its value with the editor staying open and the node at t=0; a node added near t=1 stays the curve's, not a
// preset's; Select hands the curve back to the particle editor.
TEST(ModderRun, TheCurveEditorsGraphTakesDragsAndNodesUpToItsRightEdge)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    // The wheel over the parameter panel brings the spark's alpha curve row into the panel's view.
    auto wheels = std::make_shared<int>(0);
    script.Do("scroll to the alpha curve",
              [&run, wheels]
              {
                  Screen* editor = Screen::FindScreen("ParticleEffectEditor");
                  UIComp* view = editor != nullptr ? editor->GetComp("TF") : nullptr;
                  float x = 0.0f;
                  float y = 0.0f;
                  if (view == nullptr || !ProgramRun::FindTopComp("PickCURVE_alpha_curve", &x, &y))
                  {
                      return false;
                  }
                  const UIPoint topLeft = view->GetTopLeft();
                  const float bottom = topLeft.y + view->height * view->totalScale;
                  // The row has to stand at least 30 pixels inside the view, so that its button is
                  // not cut off by the view's edge.
                  if (y > topLeft.y + 30.0f && y < bottom - 30.0f)
                  {
                      // The row must stay there for 41 tries in a row before the step is done,
                      // which lets the scrolling come to rest; a try that finds it outside starts
                      // the count again.
                      return ++*wheels > 40;
                  }
                  *wheels = 0;
                  // The pointer is put inside the view so that the view scrolls. A row below it
                  // takes a notch of -1, one above it +1.
                  run.MouseWheel(topLeft.x + 100.0f, topLeft.y + 100.0f, y >= bottom - 30.0f ? -1 : 1);
                  return false;
              },
              3000);
    script.Click("PickCURVE_alpha_curve");
    script.WaitTop("EditorFloatCurveEditor");
    std::vector<std::string> faults;
    float graphRight = 0.0f;
    float listLeft = 0.0f;
    script.Do("the layout",
              [&]
              {
                  ScreenEditorFloatCurveEditor* editor = CurveEditor();
                  float left, top, w, h;
                  UIComp* list = editor->GetComp("Values");
                  if (!editor->GetGraph(&left, &top, &w, &h) || list == nullptr)
                  {
                      // Until the graph can be measured and the list exists the step is tried
                      // again, so the positions noted are those of a finished layout.
                      return false;
                  }
                  graphRight = left + w;
                  listLeft = list->GetTopLeft().x;
                  faults = programtest::LayoutFaults(editor);
                  return true;
              });
    // Pressed on the first node, moved down in steps and a little sideways, released.
    auto from = std::make_shared<std::pair<float, float>>();
    script.Do("press on the first node",
              [&run, from]
              {
                  if (!CurveNodeAt(0, &from->first, &from->second))
                  {
                      return false;
                  }
                  run.MouseMove(from->first, from->second);
                  run.MouseDown(from->first, from->second);
                  return true;
              });
    // Six moves of 2 to the right and 15 down, 12 and 90 in the end, which is where the button is
    // released. The sideways part is there to show that the first node does not leave t = 0.
    for (int step = 1; step <= 6; ++step)
    {
        script.Do("drag", [&run, from, step]
                  { return run.MouseMove(from->first + 2.0f * step, from->second + 15.0f * step), true; });
    }
    script.Do("release", [&run, from] { return run.MouseUp(from->first + 12.0f, from->second + 90.0f), true; });
    script.Wait(5);
    int nodesAfterDrag = 0;
    float firstT = -1.0f;
    float firstV = -1.0f;
    script.Do("after the drag",
              [&]
              {
                  ScreenEditorFloatCurveEditor* editor = CurveEditor();
                  // If the editor closed during the drag, the step still ends and the node count
                  // stays 0. The test then fails on that count with its message; without this the
                  // script would get stuck without saying why.
                  if (editor == nullptr || ProgramRun::TopScreenName() != "EditorFloatCurveEditor")
                  {
                      return true;
                  }
                  nodesAfterDrag = editor->nodes.Count();
                  firstT = editor->nodes[0].t;
                  firstV = editor->nodes[0].v;
                  return true;
              });
    // A click at t = 0.97, half way up.
    script.ClickAt("a node near the right edge",
                   [](float* x, float* y)
                   {
                       ScreenEditorFloatCurveEditor* editor = CurveEditor();
                       float left, top, w, h;
                       if (editor == nullptr || !editor->GetGraph(&left, &top, &w, &h))
                       {
                           return false;
                       }
                       *x = left + 0.97f * w;
                       *y = top + 0.5f * h;
                       // The point lies close to the right edge but still on the graph, away from
                       // both existing nodes, so the click has to add a third one.
                       return true;
                   });
    script.Wait(5);
    int nodesAfterClick = 0;
    script.Do("after the click",
              [&nodesAfterClick]
              {
                  ScreenEditorFloatCurveEditor* editor = CurveEditor();
                  nodesAfterClick = editor != nullptr ? editor->nodes.Count() : 0;
                  return true;
              });
    script.Click("Select");
    script.WaitTop("ParticleEffectEditor");
    std::string shown;
    script.Do("the curve handed back",
              [&shown]
              {
                  Screen* editor = Screen::FindScreen("ParticleEffectEditor");
                  UIComp* value = editor != nullptr ? editor->GetComp("VALUE_alpha_curve") : nullptr;
                  // The text of the particle editor's own field, read after Select, so it shows
                  // what was handed back and not what the curve editor held.
                  shown = value != nullptr ? ScreenManager::GetCompText(value).CStr() : "";
                  return true;
              });
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    EXPECT_LT(graphRight, listLeft) << "the preset list lies over the graph";
    EXPECT_EQ(nodesAfterDrag, 2) << "the editor closed during the drag or the drag added a node";
    EXPECT_FLOAT_EQ(firstT, 0.0f);
    // The node starts at 1 and goes down by 90 pixels; 0.75 is right for a graph about 360 pixels
    // high, as 90 / 360 is a quarter. The margin allows for a slightly different height.
    EXPECT_NEAR(firstV, 0.75f, 0.05f);
    EXPECT_EQ(nodesAfterClick, 3);
    // The spark's alpha curve was "0,1;1,0": now three nodes, starting lower.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ';'), 2) << shown;
    // The text lists the nodes as "t,v" with semicolons between them, so three nodes have two
    // semicolons. A start of "0,0." means t = 0 with a value below 1; the untouched curve would
    // begin "0,1".
    EXPECT_EQ(shown.rfind("0,0.", 0), 0u) << shown;
}

// The parameter filter shows every property whose name holds the text, inside the panel's view: "curve" the
// spark's alpha and colour curves, "color" its colour curve.
TEST(ModderRun, TheParticleEditorsFilterShowsEveryMatchingPropertyInThePanelsView)
{
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    std::vector<std::string> unseen;
    // Each filter with the rows it must bring into view. The test does not ask whether other rows
    // are hidden, only whether these can be seen.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"curve", {"alpha_curve", "color_curve"}}, {"color", {"color_curve"}}};
    for (const auto& [filter, rows] : cases)
    {
        script.Click("FilterParameters");
        // Clears what the previous case typed; 12 presses are enough for "curve" or "color" with
        // their 5 letters.
        script.Key(SDLK_END);
        for (int i = 0; i < 12; ++i)
        {
            script.Key(SDLK_BACKSPACE);
        }
        script.Type(filter);
        script.Wait(20);
        // Filter and rows are copied into the step, because the loop has moved on when the script
        // gets here.
        script.Do("the rows for '" + filter + "'",
                  [&unseen, filter, rows]
                  {
                      Screen* editor = Screen::FindScreen("ParticleEffectEditor");
                      UIComp* view = editor != nullptr ? editor->GetComp("TF") : nullptr;
                      if (view == nullptr)
                      {
                          return false;
                      }
                      const UIPoint topLeft = view->GetTopLeft();
                      const float bottom = topLeft.y + view->height * view->totalScale;
                      for (const std::string& row : rows)
                      {
                          UIComp* line = editor->GetComp(("PARM_" + row).c_str());
                          // A missing row gets -1, which also shows in the failure's message, so
                          // it can be told from a row that exists but lies outside the view.
                          const float y = line != nullptr ? line->GetCenter().y : -1.0f;
                          if (line == nullptr || !line->IsVisible() || y < topLeft.y || y > bottom)
                          {
                              unseen.push_back(filter + ": " + row + " at " + std::to_string(y));
                          }
                      }
                      return true;
                  });
    }
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(unseen.empty()) << Lines(unseen);
}

namespace
{
// With a closing slash, unlike kGuideMod, because relative file names are appended to it directly.
const char* const kRoundTripMod = "docs://Emberline Mods/crab-yard/";
const char* const kDagon = "actors/monsters/dagon.xml";
const char* const kIronCrab = "actors/monsters/iron-crab.xml";
const char* const kDagonDeath = "effects/death-dagon.xml";
// One constant for both ends: the first session writes it into the mod's script as the text to
// print, and the next one looks for it in the log.
const char* const kAutoexecLine = "Iron Crabs mod applied";

// For each file the place where the game finds it right after it was saved. A path in the mod
// shows both that the file was written there and that it is preferred to the shipped one.
struct RoundTripFirstSeen : Seen
{
    char crabSavedAt[160] = {};
    char ironCrabSavedAt[160] = {};
    char dagonSavedAt[160] = {};
    char stageSavedAt[160] = {};
    char deathSavedAt[160] = {};
};

// A monster of a level in play, as the game made it from its type.
struct MonsterInPlay
{
    int found = 0;
    float hitPoints = 0.0f;
    float moveSpeed = 0.0f;
    float scale = 0.0f;
    float color[3] = {};
    int teleports = 0;
    float biteDamage = 0.0f;
};

// dagonLongestStep and the two MonsterInPlay records are taken in different levels: the iron crab
// in the test play of the mod's own stage, the dagon in the first campaign level.
struct RoundTripNextSeen : Seen
{
    int modApplied = 0;
    int crabsInEditor = -1;
    int crabsInPlay = -1;
    float crabHitPointsInPlay = 0.0f;
    int ironCrabsInEditor = -1;
    MonsterInPlay ironCrab;
    MonsterInPlay dagon;
    float dagonLongestStep = 0.0f;
    int backInEditor = 0;
    int ironCrabInChapterOne = 0;
    char quickPlayText[64] = {};
    char subtitle[64] = {};
    char author[64] = {};
    char launchStage[96] = {};
    char deathParticles[32] = {};
    char deathColours[96] = {};
    char deathScale[64] = {};
    int autoexecRan = 0;
};

// `text` with its first `from` replaced; empty when `from` is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // An empty result marks a failure and is passed on: a second Replaced on it finds nothing
    // either, and WriteIntoTheMod refuses it. That lets several edits be chained with one check at
    // the end.
    size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

std::string ReadShipped(const char* file)
{
    return ReadFile(CV_ConvertStaticPathToNativeOSPath((std::string("res://data/") + file).c_str()).CStr());
}

std::string ReadInTheMod(const char* file)
{
    return ReadFile(CV_ConvertStaticPathToNativeOSPath((std::string(kRoundTripMod) + file).c_str()).CStr());
}

bool WriteIntoTheMod(const char* file, const std::string& text)
{
    // Refuses an empty text, so a failed Replaced or an unreadable source file does not overwrite
    // a good file of the mod with nothing.
    return !text.empty() && WriteEngineFile(std::string(kRoundTripMod) + file, text);
}

// The edits the guide has a modder make in a text editor: the warper's teleport animation copied into the
// mod's dagon (for its MonsterTeleport), the script, the mod's author and Play stage, a language text and the
// first level's monster.
bool MakeTheHandEdits()
{
    // Reads the mod's dagon, so it has to come after EditTheDagon has saved it there; the edits
    // here are added to that version and keep what the editor wrote.
    std::string warper = ReadShipped("actors/monsters/warper.xml");
    std::string teleport;
    for (size_t at = warper.find("<node id=\"teleport_"); at != std::string::npos;
         at = warper.find("<node id=\"teleport_", at + 1))
    {
        // Takes the rest of the line with its newline, from the "<" on, and puts the indentation
        // of two tabs in front. Each teleport node therefore has to stand on a single line in the
        // warper's file.
        teleport += "\t\t" + warper.substr(at, warper.find('\n', at) - at + 1);
    }
    std::string info = ReadInTheMod("mod-info.xml");
    // Puts the author right behind the start of the INFO array, and the next edit puts the PLAY
    // array in front of the end of the document. If either place is missing, `info` ends up empty.
    info = Replaced(info, "<array id=\"INFO\">", "<array id=\"INFO\">\n\t\t<node id=\"author\" value=\"A. Modder\" />");
    info = Replaced(info, "</root>",
                    "\t<array id=\"PLAY\">\n\t\t<node id=\"launch_stage\" value=\"stages/crab-yard.xml\" />\n"
                    "\t</array>\n</root>");
    // Needs its own check, as Replaced would succeed with an empty insertion and write a dagon
    // without the animation its new behaviour needs.
    if (teleport.empty())
    {
        return false;
    }
    // The writes are chained with &&, so the first one that fails ends the rest and makes the
    // whole step count as not done.
    return WriteIntoTheMod(kDagon, Replaced(ReadInTheMod(kDagon), "<array id=\"ANIMATIONS\">\n",
                                            "<array id=\"ANIMATIONS\">\n" + teleport)) &&
           WriteIntoTheMod("mod-autoexec.nut", std::string("print(\"") + kAutoexecLine + "\");\n") &&
           WriteIntoTheMod("mod-info.xml", info) &&
           WriteIntoTheMod("language.xml",
                           Replaced(ReadFile(CV_ConvertStaticPathToNativeOSPath("res://data-en/language.xml").CStr()),
                                    "<node id=\"Quick Play\" to=\"Quick Play\"/>",
                                    "<node id=\"Quick Play\" to=\"Quick Crab Play\"/>")) &&
           WriteIntoTheMod("meta-game/chapter1.xml",
                           Replaced(ReadShipped("meta-game/chapter1.xml"),
                                    "<node id=\"monster_1\" probability=\"1\" actor_type=\"actors/monsters/dagon.xml\"",
                                    "<node id=\"monster_1\" probability=\"1\" actor_type=\"actors/monsters/iron-crab.xml\""));
}

// In the particle editor: a value field of the selected component found with the filter, its text replaced
// by typing, Enter applying it.
void TypeParticleParameter(ScriptedRun& script, const std::string& parameter, const std::string& value)
{
    // The filter brings the parameter's row into view, where its value field can then be clicked.
    // The 60 backspaces are meant for curve texts, which are much longer than a plain number.
    script.FilterParticleParameters(parameter);
    script.Click("VALUE_" + parameter);
    script.Key(SDLK_END);
    for (int i = 0; i < 60; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type(value);
    script.Key(SDLK_RETURN);
    script.Wait(3);
}

// From the editors menu: the dagon's death burst opened in the particle editor, its LOW list picked in the
// detail-level drop-down with the keys; its spark made 80 green particles, its scale curve drawn in the curve
// editor from the "grow" preset with the multiplier raised to 5; saved; back on the editors menu.
void EditTheDagonsDeathBurst(ScriptedRun& script)
{
    script.Click("ParticleEffectEditor");
    script.WaitTop("ParticleEffectEditor");
    script.Click("OpenEffect");
    script.PickFile("death-dagon", "ParticleEffectEditor");
    script.Wait(10);
    script.Click("DetailLevel");
    script.Wait(30);
    // Two presses take the drop-down from its present entry to LOW, and Enter chooses it. The next
    // session reads exactly that list, so a change to the order of the entries shows there.
    script.Key(SDLK_DOWN);
    script.Key(SDLK_DOWN);
    script.Key(SDLK_RETURN);
    script.Wait(10);
    TypeParticleParameter(script, "number_of_particles", "80");
    // Two nodes of four numbers, the time and then red, green and blue: (0.2, 1, 0.2) at the start
    // and (0.1, 0.6, 0.1) at the end, green being the strongest in both.
    TypeParticleParameter(script, "color_curve", "0,0.2,1,0.2;1,0.1,0.6,0.1");
    script.FilterParticleParameters("scale_curve");
    script.Click("PickCURVE_scale_curve");
    script.WaitTop("EditorFloatCurveEditor");
    script.Click("Filter");
    script.Type("grow");
    script.Wait(10);
    script.ClickAt("the grow preset", [](float* x, float* y) { return ListLineAt("Values", 0, x, y); });
    // Four steps of 1 raise the multiplier from 1 to 5, the 5 at the end of the curve "0,1;1,5"
    // that the next session expects.
    for (int i = 0; i < 4; ++i)
    {
        script.Click("plus");
        script.Wait(2);
    }
    script.Click("Select");
    script.WaitTop("ParticleEffectEditor");
    script.Wait(5);
    script.Click("SaveEffect");
    script.Wait(10);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
}

// The top screen's scrolling view "TF" turned by the wheel until the component lies well inside it.
void ScrollIntoView(ProgramRun& run, ScriptedRun& script, const std::string& comp)
{
    // Counts the tries in a row that find the component in place; the shared_ptr keeps the count
    // between tries.
    auto wheels = std::make_shared<int>(0);
    script.Do("scroll to " + comp,
              [&run, comp, wheels]
              {
                  Screen* top = GetScreenManager().PeekScreen(0);
                  UIComp* view = top != nullptr ? top->GetComp("TF") : nullptr;
                  float x = 0.0f;
                  float y = 0.0f;
                  if (view == nullptr || !ProgramRun::FindTopComp(comp.c_str(), &x, &y))
                  {
                      return false;
                  }
                  const UIPoint topLeft = view->GetTopLeft();
                  // The view can reach below the window, so the lower limit is the nearer of the
                  // two. A view from 100 that is 900 high would end at 1000; with 720 the
                  // component has to lie between 130 and 690, where a click can reach it.
                  const float bottom = std::min(topLeft.y + view->height * view->totalScale, 720.0f);
                  if (y > topLeft.y + 30.0f && y < bottom - 30.0f)
                  {
                      // Eleven tries in a row inside the limits, so that a component merely
                      // passing through while the view scrolls is not clicked.
                      return ++*wheels > 10;
                  }
                  *wheels = 0;
                  run.MouseWheel(topLeft.x + 100.0f, topLeft.y + 100.0f, y >= bottom - 30.0f ? -1 : 1);
                  return false;
              },
              3000);
}

// In the actor type editor: a field scrolled into view, its value replaced by typing, Enter keeping it.
void TypeIntoField(ProgramRun& run, ScriptedRun& script, const char* field, const char* value)
{
    // The field has to be in view before it is clicked. Values of up to 6 characters are cleared;
    // longer ones would leave a rest in front of the new value.
    ScrollIntoView(run, script, field);
    script.Click(field);
    for (int i = 0; i < 6; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type(value);
    script.Key(SDLK_RETURN);
    script.Wait(3);
}

// In the actor type editor: Save As under a plain name, in the mod's folder the picker opens in.
void SaveTheTypeAs(ScriptedRun& script, const char* name)
{
    // Leaves the editor on the new type, so fields typed after this call change the copy. The
    // first session uses that to give the iron crab its own values right after saving it.
    script.Click("SaveActorTypeAs");
    script.WaitTop("FilePicker");
    script.Key(SDLK_END);
    for (int i = 0; i < 24; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type(name);
    script.Click("Select");
    script.WaitTop("ActorTypeEditor");
    script.Wait(5);
}

// Where the game finds a file now, into `out`.
std::function<bool()> NoteFoundAt(const char* file, char* out, size_t size)
{
    // Gives back a step that always succeeds and just notes the answer. It holds plain pointers to
    // the file name and to the caller's buffer, so both must live until the script has been
    // played.
    return [file, out, size]
    {
        snprintf(out, size, "%s", FindFileInSearchPaths(file).CStr());
        return true;
    };
}

// In the AI dialog: the behaviour on the list's line selected, one of its key values typed in the key-values
// dialog, Enter keeping it, Back.
void TypeBehaviourKeyValue(ScriptedRun& script, int line, const char* key, const char* value)
{
    script.ClickAt("the behaviour", [line](float* x, float* y) { return ListLineAt("AIBehaviors", line, x, y); });
    script.Wait(3);
    script.Click("EditBehaviorKeyValues");
    script.WaitTop("KeyValueStoreEditor");
    // The name of the value's field, found out by one step and used by the next. A shared_ptr lets
    // both steps hold the same string.
    auto box = std::make_shared<std::string>();
    script.Do(std::string("the row of ") + key,
              [box, key]
              {
                  auto* editor = static_cast<ScreenKeyValueStoreEditor*>(Screen::FindScreen("KeyValueStoreEditor"));
                  for (int i = 0; editor->store != nullptr && i < editor->store->GetNumberOfKeyValues(); ++i)
                  {
                      // The fields are numbered by the place of the key in the store, not by its
                      // name: a key at index 2 has the field "value_2_value". While the key is not
                      // there the name stays empty and the step is tried again.
                      if (strcmp(editor->store->GetKeyValueByIndex(i)->GetName(), key) == 0)
                      {
                          *box = "value_" + std::to_string(i) + "_value";
                      }
                  }
                  return !box->empty();
              });
    script.ClickAt(std::string("the value of ") + key,
                   [box](float* x, float* y) { return ProgramRun::FindTopComp(box->c_str(), x, y); });
    // Clears the old value from its end, up to 8 characters, before the new one is typed.
    script.Key(SDLK_END);
    for (int i = 0; i < 8; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type(value);
    script.Key(SDLK_RETURN);
    script.Wait(3);
    script.Click("Back");
    script.WaitTop("ActorTypeAIProperties");
}

// The dagon made a monster of the mod in the actor type editor: hit points, speed, size and colour in its
// panels, a MonsterTeleport added and the bite's damage typed in the AI dialog, saved.
void EditTheDagon(ProgramRun& run, ScriptedRun& script)
{
    // Expects the actor type editor on top, with any type in it, and ends there with the dagon
    // saved. The panels and the AI dialog change the same type, so one save at the end covers them
    // all.
    script.Click("SelectActorType");
    script.PickFile("monsters/dagon.xml", "ActorTypeEditor");
    TypeIntoField(run, script, "Actor_max_hit_points", "250");
    TypeIntoField(run, script, "Actor_max_move_speed", "60");
    TypeIntoField(run, script, "Actor_initial_scale", "1.8");
    script.Click("RendererProperties");
    script.WaitTop("ActorTypeRendererProperties");
    script.Click("ActorColor");
    script.WaitTop("ColorPicker");
    // Red and blue near 0 with the green slider untouched: the dagon becomes green, which the last
    // checks read back from the actor in play.
    script.ClickAt("red near 0", [](float* x, float* y) { return SliderStart("SliderRed", x, y); });
    script.ClickAt("blue near 0", [](float* x, float* y) { return SliderStart("SliderBlue", x, y); });
    script.Click("Select");
    script.WaitTop("ActorTypeRendererProperties");
    script.Click("Back");
    script.WaitTop("ActorTypeEditor");
    script.Click("AIProperties");
    script.WaitTop("ActorTypeAIProperties");
    script.Click("AddAIBehavior");
    script.WaitTop("EditorValueSelector");
    script.Click("Filter");
    script.Type("MonsterTeleport");
    script.Wait(5);
    script.ClickAt("the one behaviour the filter leaves", [](float* x, float* y) { return ListLineAt("Values", 0, x, y); });
    script.Click("Select");
    script.WaitTop("ActorTypeAIProperties");
    // The dagon's third behaviour is its bite, the one added its fourth.
    TypeBehaviourKeyValue(script, 3, "interval", "3");
    // The line numbers count from 0, so 3 is the fourth behaviour and 2 the third. Adding the
    // teleport at the end left the bite on its old line.
    TypeBehaviourKeyValue(script, 2, "damage", "40");
    script.Click("Back");
    script.WaitTop("ActorTypeEditor");
    script.Click("SaveActorType");
    script.Wait(5);
}

// The first session: a mod made; the main menu's subtitle in the UI editor; in the actor type editor the crab's
// hit points, a new iron crab saved from it by Save As, the dagon; the guide's hand edits; the dagon's death
// burst in the particle and curve editors; a new level with a crab and an iron crab saved into the mod by Save
// As; then the game is left.
void RoundTripFirstSession(const std::string& userBase, RoundTripFirstSeen* seen)
{
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    // The folder becomes "crab-yard", the one kRoundTripMod names; another title here would break
    // the paths used by the hand edits and by the checks.
    script.MakeAndApplyANewMod("Crab Yard");
    EditTheSubtitleInTheUIEditor(run, script, "Iron crabs hold the line");
    OpenTheCrab(script);
    TypeIntoField(run, script, "Actor_max_hit_points", "400");
    script.Click("SaveActorType");
    script.Wait(5);
    script.Do("the crab's file", NoteFoundAt(kCrab, seen->crabSavedAt, sizeof(seen->crabSavedAt)));
    // Saved from the crab after its 400 hit points, then given 80 of its own. The next session
    // finds 400 on the crab and 80 on the copy, which shows that the later edits did not reach the
    // crab.
    SaveTheTypeAs(script, "iron-crab");
    TypeIntoField(run, script, "Actor_max_hit_points", "80");
    TypeIntoField(run, script, "Actor_initial_scale", "2.2");
    script.Click("SaveActorType");
    script.Wait(5);
    script.Do("the iron crab's file", NoteFoundAt(kIronCrab, seen->ironCrabSavedAt, sizeof(seen->ironCrabSavedAt)));
    EditTheDagon(run, script);
    script.Do("the dagon's file", NoteFoundAt(kDagon, seen->dagonSavedAt, sizeof(seen->dagonSavedAt)));
    // Made outside the editors, on the files already saved. The dagon is not saved from the editor
    // after this, as that could write the editor's version over the teleport animation put in
    // here.
    script.Do("the hand edits", MakeTheHandEdits);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    EditTheDagonsDeathBurst(script);
    script.Do("the death burst's file", NoteFoundAt(kDagonDeath, seen->deathSavedAt, sizeof(seen->deathSavedAt)));
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Do("place a crab and an iron crab",
              []
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType(kCrab, true);
                  ActorType* ironCrab = ActorTypeRegistry::Global().GetActorType(kIronCrab, true);
                  // Both types come from the registry by their paths, so this also shows that the
                  // new iron crab is known to the game in the session that created it.
                  return stage != nullptr && crab != nullptr && ironCrab != nullptr &&
                         stage->CreateActor(crab, Vector3{300.0f, 300.0f, 0.0f}, true, 0.0f) != nullptr &&
                         stage->CreateActor(ironCrab, Vector3{500.0f, 300.0f, 0.0f}, true, 0.0f) != nullptr;
              });
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("SaveAs");
    script.WaitTop("FilePicker");
    script.Click("Filter");
    script.Key(SDLK_END);
    // Clears the name the picker offers, so that the typed one stands alone. This name is also the
    // one the mod's launch_stage gives.
    for (int i = 0; i < 20; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type("crab-yard.xml");
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Do("the stage's file",
              [seen]
              {
                  Stage* stage = GetCurrentStage();
                  snprintf(seen->stageSavedAt, sizeof(seen->stageSavedAt), "%s",
                           stage != nullptr ? stage->fileName.CStr() : "");
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    RunNoting(run, script, seen);
}

// The same count as CountCrabs for any type, given by its path.
int CountOfType(Stage* stage, const char* type)
{
    int count = 0;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        count += actor != nullptr && actor->type != nullptr && strcmp(actor->type->GetName(), type) == 0;
    }
    return count;
}

void NoteMonster(SOActor* actor, MonsterInPlay* seen)
{
    // For a missing actor only `found` is set, to 0, and the other fields keep their zeros, which
    // none of the expected values equals.
    seen->found = actor != nullptr;
    if (actor == nullptr)
    {
        return;
    }
    // Taken from the actor and not from its type, so the values are those that were handed on to a
    // monster in play.
    seen->hitPoints = actor->properties.maxHitPoints;
    seen->moveSpeed = actor->properties.maxMoveSpeed;
    seen->scale = actor->transform.GetScale();
    seen->color[0] = actor->properties.color.r;
    seen->color[1] = actor->properties.color.g;
    seen->color[2] = actor->properties.color.b;
    seen->teleports = 0;
    for (AIBehavior* behavior : actor->GetBehaviors())
    {
        // Counted and not just noted, because the test wants the behaviour exactly once: an edit
        // saved twice over would give 2.
        seen->teleports += behavior->name.Equals("MonsterTeleport");
        if (behavior->name.Equals("MeleeAttack"))
        {
            seen->biteDamage = behavior->parameters.GetFloat("damage", -1.0f);
        }
    }
}

SOActor* FirstOfType(Stage* stage, const char* type)
{
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor != nullptr && actor->type != nullptr && strcmp(actor->type->GetName(), type) == 0)
        {
            return actor;
        }
    }
    return nullptr;
}

// The next session, on a system in English: the mod applied without a visit to the Mods screen, its texts on
// the main menu, its author and Play stage; the level opened from Open and test played with the edited crab,
// the iron crab and a dagon let loose far from the hero; back to the editor.
void RoundTripNextSession(const std::string& userBase, RoundTripNextSeen* seen)
{
    // Set before the program starts, and with overwriting on, so the machine's own language does
    // not matter. The mod's language file is made from the English one, and its changed text shows
    // only in English. The child process keeps the setting away from other tests.
    setenv("LANG", "en_GB.UTF-8", 1);
    ProgramRun run(ModderArgs({"--user-base", userBase}));
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the mod",
              [seen]
              {
                  seen->modApplied = FindFileInSearchPaths(kCrab).Equals(
                      "docs://Emberline Mods/crab-yard/actors/monsters/crab.xml");
                  Screen* menu = Screen::FindScreen("MainMenu");
                  UIComp* quickPlay = menu->GetComp("QuickPlay");
                  // The component holds the key "Quick Play", and the words on screen come from
                  // translating it, so a localized button's text is passed through the translation
                  // here. Without that step the mod's "Quick Crab Play" could not be seen in it.
                  const String text = quickPlay != nullptr ? ScreenManager::GetCompText(quickPlay) : String();
                  snprintf(seen->quickPlayText, sizeof(seen->quickPlayText), "%s",
                           quickPlay != nullptr && quickPlay->localize
                               ? LocalizationManager::GetInstance()->Translate(text.CStr())
                               : text.CStr());
                  UIComp* subtitle = menu->GetComp("subtitle");
                  snprintf(seen->subtitle, sizeof(seen->subtitle), "%s",
                           subtitle != nullptr ? ScreenManager::GetCompText(subtitle).CStr() : "");
                  ModManager& mods = GetModManager();
                  for (int i = 0; i < mods.GetModCount(); ++i)
                  {
                      if (mods.GetMod(i)->folder.Equals("docs://Emberline Mods/crab-yard"))
                      {
                          snprintf(seen->author, sizeof(seen->author), "%s", mods.GetMod(i)->author.CStr());
                          snprintf(seen->launchStage, sizeof(seen->launchStage), "%s",
                                   mods.GetMod(i)->launch_stage.CStr());
                      }
                  }
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    script.Type("crab-yard");
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Do("the level in the editor",
              [seen]
              {
                  // Counted in the editor and once more in the test play, so a monster lost when
                  // the file is read can be told from one lost when the play begins.
                  seen->crabsInEditor = CountCrabs(GetCurrentStage());
                  seen->ironCrabsInEditor = CountOfType(GetCurrentStage(), kIronCrab);
                  return true;
              });
    script.TestPlayFromTheStageEditor();
    script.Do("the monsters in play",
              [seen]
              {
                  Stage* stage = GetCurrentStage();
                  seen->crabsInPlay = CountCrabs(stage);
                  SOActor* crab = FirstOfType(stage, kCrab);
                  seen->crabHitPointsInPlay = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  NoteMonster(FirstOfType(stage, kIronCrab), &seen->ironCrab);
                  return true;
              });
    script.Do("the dagon's death burst",
              [seen]
              {
                  ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(kDagonDeath);
                  ParticleComponentList* low = effect != nullptr ? effect->ChooseList(PARTICLE_DETAIL_LOW) : nullptr;
                  if (low == nullptr || low->Count() == 0)
                  {
                      // Ends the step with the three texts still empty. The test then fails on
                      // their comparison and the rest of the session is still played.
                      return true;
                  }
                  ParticleEffectComponent* spark = (*low)[0];
                  auto text = [spark](const char* name)
                  {
                      ParticleEffectParameter* parameter = spark->GetParameterByName(name);
                      return parameter != nullptr ? parameter->ToString() : String();
                  };
                  // text() returns a String by value that lives until the end of this statement,
                  // long enough for its characters to be copied.
                  snprintf(seen->deathParticles, sizeof(seen->deathParticles), "%s", text("number_of_particles").CStr());
                  snprintf(seen->deathColours, sizeof(seen->deathColours), "%s", text("color_curve").CStr());
                  snprintf(seen->deathScale, sizeof(seen->deathScale), "%s", text("scale_curve").CStr());
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.ClickText("Back to editor");
    script.WaitTop("StageEditor");
    script.Do("back", [seen] { return seen->backInEditor = 1, true; });
    script.Do("the first level", [] { return ProgramRun::StartCampaignLevel(1, 0), true; });
    // The hero is part of the condition because the next step places the dagon relative to him and
    // uses his stage without a further check.
    script.Do("in the first level",
              [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::TopScreenReady() && ProgramRun::Hero() != nullptr; },
              3000);
    auto dagonWasAt = std::make_shared<Vector3>();
    script.Do("its monsters, and a dagon let loose",
              [seen, dagonWasAt]
              {
                  for (const MonsterEntry& monster : MetaGame::Get().GetLevelMonsters())
                  {
                      // The `||` keeps a hit from an earlier entry, so the iron crab may stand
                      // anywhere in the level's list of monsters.
                      seen->ironCrabInChapterOne = seen->ironCrabInChapterOne || monster.actorType.Equals(kIronCrab);
                  }
                  SOActor* hero = ProgramRun::Hero();
                  ActorType* dagon = ActorTypeRegistry::Global().GetActorType(kDagon, true);
                  if (dagon == nullptr)
                  {
                      return false;
                  }
                  Vector3 at = hero->transform.worldPosition;
                  // Far from the hero, so that the dagon has a way to go and its steps can be
                  // watched before it reaches him.
                  at.x += 500.0f;
                  SOActor* made = SOActor_From(hero->stage->CreateActor(dagon, at, true, 0.0f));
                  // Noted right after creation, before play can change anything about it.
                  NoteMonster(made, &seen->dagon);
                  *dagonWasAt = at;
                  return made != nullptr;
              });
    // The dagon's steps for some seconds of play: a teleport is one step longer than a walk could be.
    auto frames = std::make_shared<int>(0);
    // One try compares the dagon's place with that of the try before. The step ends at the first
    // jump of more than 100, or after 480 tries without one, and then the last check of the test
    // reports that it never teleported. The limit of 600 leaves room for those 480.
    script.Do(
        "the dagon's steps",
        [seen, dagonWasAt, frames]
        {
            SOActor* dagon = FirstOfType(GetCurrentStage(), kDagon);
            if (dagon == nullptr)
            {
                // A dagon that is gone ends the watch with the longest step seen so far.
                return true;
            }
            const Vector3 now = dagon->transform.worldPosition;
            // The distance across the ground: (30, 40) from one try to the next gives 50. Height
            // is left out, so a hop on the spot is not taken for a teleport.
            const float step = std::hypot(now.x - dagonWasAt->x, now.y - dagonWasAt->y);
            seen->dagonLongestStep = std::max(seen->dagonLongestStep, step);
            *dagonWasAt = now;
            return ++*frames >= 480 || seen->dagonLongestStep > 100.0f;
        },
        600);
    RunNoting(run, script, seen);
    // Read after the run, from the log files in the user folder. The folder also holds the first
    // session's log, and the line has to come from a start that ran the mod's script.
    seen->autoexecRan = HasLine(UserFolderLogLines(userBase), kAutoexecLine);
}
} // namespace

// A modder's job through the tools (and the hand edits the guide asks for), and the game started again: every
// change is in play.
TEST(ModderRoundTrip, AMonsterEditedAndALevelBuiltInAModPlayAfterARestart)
{
    // Ties the two sessions together through one temporary user folder. The checks on the first
    // one tell where each file was saved, so that a failure in the second can be traced to saving
    // or to loading.
    char pattern[] = "/tmp/emberline-roundtrip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string userBase = pattern;
    RoundTripFirstSeen first;
    ASSERT_TRUE(programtest::RunInChild<RoundTripFirstSeen>(
        [&](RoundTripFirstSeen* out) { RoundTripFirstSession(userBase, out); }, &first));
    EXPECT_STREQ(first.failed, "");
    EXPECT_STREQ(first.crabSavedAt, "docs://Emberline Mods/crab-yard/actors/monsters/crab.xml");
    EXPECT_STREQ(first.ironCrabSavedAt, "docs://Emberline Mods/crab-yard/actors/monsters/iron-crab.xml");
    EXPECT_STREQ(first.dagonSavedAt, "docs://Emberline Mods/crab-yard/actors/monsters/dagon.xml");
    EXPECT_STREQ(first.stageSavedAt, "docs://Emberline Mods/crab-yard/stages/crab-yard.xml");
    EXPECT_STREQ(first.deathSavedAt, "docs://Emberline Mods/crab-yard/effects/death-dagon.xml");
    RoundTripNextSeen next;
    ASSERT_TRUE(programtest::RunInChild<RoundTripNextSeen>(
        [&](RoundTripNextSeen* out) { RoundTripNextSession(userBase, out); }, &next));
    EXPECT_STREQ(next.failed, "");
    EXPECT_TRUE(next.modApplied);
    EXPECT_TRUE(next.autoexecRan) << "no log line of the mod's script";
    EXPECT_STREQ(next.quickPlayText, "Quick Crab Play");
    EXPECT_STREQ(next.subtitle, "Iron crabs hold the line");
    EXPECT_STREQ(next.author, "A. Modder");
    EXPECT_STREQ(next.launchStage, "stages/crab-yard.xml");
    EXPECT_EQ(next.crabsInEditor, 1);
    EXPECT_EQ(next.ironCrabsInEditor, 1);
    EXPECT_EQ(next.crabsInPlay, 1);
    EXPECT_FLOAT_EQ(next.crabHitPointsInPlay, 400.0f);
    EXPECT_TRUE(next.ironCrab.found);
    EXPECT_FLOAT_EQ(next.ironCrab.hitPoints, 80.0f);
    EXPECT_FLOAT_EQ(next.ironCrab.scale, 2.2f);
    EXPECT_TRUE(next.dagon.found);
    EXPECT_FLOAT_EQ(next.dagon.hitPoints, 250.0f);
    EXPECT_FLOAT_EQ(next.dagon.moveSpeed, 60.0f);
    EXPECT_FLOAT_EQ(next.dagon.scale, 1.8f);
    // Red and blue taken down to near 0: a green dagon.
    EXPECT_LT(next.dagon.color[0], 0.1f);
    // Green has to be exactly 1, the value its slider was never moved from, while the two clicked
    // sliders may stand anywhere below a tenth.
    EXPECT_FLOAT_EQ(next.dagon.color[1], 1.0f);
    EXPECT_LT(next.dagon.color[2], 0.1f);
    EXPECT_EQ(next.dagon.teleports, 1);
    // At a move speed of 60 the dagon does not walk 100 units between two looks, so a longer step
    // needs the MonsterTeleport behaviour and the animation copied from the warper.
    EXPECT_GT(next.dagonLongestStep, 100.0f) << "the dagon never teleported";
    EXPECT_FLOAT_EQ(next.dagon.biteDamage, 40.0f);
    EXPECT_STREQ(next.deathParticles, "80");
    EXPECT_STREQ(next.deathColours, "0,0.2,1,0.2;1,0.1,0.6,0.1");
    EXPECT_STREQ(next.deathScale, "0,1;1,5");
    EXPECT_TRUE(next.backInEditor);
    EXPECT_TRUE(next.ironCrabInChapterOne);
    std::string command = std::string("rm -rf '") + pattern + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

namespace
{
// `saved` and `copy` hold the differences as text and are empty when a file is as expected, so a
// failure shows the lines themselves.
struct LinesSeen : Seen
{
    char saved[600] = {};
    char copy[600] = {};
    char copyShownAs[64] = {};
};

// Where `actual` departs from `expected` line by line: the first few such lines of each; empty when the
// texts are the same.
std::string LineDifferences(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string shown;
    std::string left;
    std::string right;
    int line = 1;
    int listed = 0;
    for (bool more = true; more && listed < 4; ++line)
    {
        const bool haveLeft = static_cast<bool>(std::getline(a, left));
        const bool haveRight = static_cast<bool>(std::getline(b, right));
        more = haveLeft || haveRight;
        // A line that one text has and the other has not counts as a difference, even if it is
        // blank. "a", "b" against "a", "c", "d" gives "2: 'b' became 'c'" and "3: '(none)' became
        // 'd'".
        if (more && (haveLeft != haveRight || left != right))
        {
            shown += std::to_string(line) + ": '" + (haveLeft ? left : "(none)") + "' became '" +
                     (haveRight ? right : "(none)") + "'\n";
            ++listed;
        }
    }
    return shown;
}

// The dagon's hit points typed and saved into the mod, then saved as a new monster by Save As.
void SaveTheDagonAndACopy(LinesSeen* seen)
{
    // Types one value, saves, and then saves the same monster under a new name, so both files
    // should hold the same text.
    ProgramRun run(ModderArgs());
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod("Crab Yard");
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.PickFile("monsters/dagon.xml", "ActorTypeEditor");
    TypeIntoField(run, script, "Actor_max_hit_points", "250");
    script.Click("SaveActorType");
    script.Wait(5);
    SaveTheTypeAs(script, "dagon-copy");
    script.Do("the copy's name",
              [seen]
              {
                  UIComp* name = Screen::FindScreen("ActorTypeEditor")->GetComp("ActorName");
                  snprintf(seen->copyShownAs, sizeof(seen->copyShownAs), "%s",
                           name != nullptr ? ScreenManager::GetCompText(name).CStr() : "");
                  return true;
              });
    script.Do("the files",
              [seen]
              {
                  // The expected text is the shipped file with this one line replaced, spaces and
                  // all. Both files of the mod are held against it, so any other line the editor
                  // rewrites shows up.
                  const std::string expected =
                      Replaced(ReadShipped(kDagon), "<node id=\"max_hit_points\" value=\"60\" />",
                               "<node id=\"max_hit_points\" value=\"250\" />");
                  snprintf(seen->saved, sizeof(seen->saved), "%s",
                           LineDifferences(expected, ReadInTheMod(kDagon)).c_str());
                  snprintf(seen->copy, sizeof(seen->copy), "%s",
                           LineDifferences(expected, ReadInTheMod("actors/monsters/dagon-copy.xml")).c_str());
                  // Empty when the shipped dagon no longer has the line with 60 hit points; the
                  // comparison would then mean nothing, and the step counts as not done.
                  return !expected.empty();
              });
    RunNoting(run, script, seen);
}
} // namespace

// Save changes only the edited line of the dagon's file: no blank lines added, its bite animation's node
// still on the lines the file gives it; Save As writes the same text under the new name, and the editor
// shows the copy with the name its file holds.
TEST(ModderRun, SaveAndSaveAsOfAMonsterKeepTheFilesOwnLines)
{
    LinesSeen seen;
    ASSERT_TRUE(programtest::RunInChild<LinesSeen>(SaveTheDagonAndACopy, &seen));
    // The two checks after this one expect an empty text, which is also what the struct starts
    // with, so they count only when the script is known to have finished.
    EXPECT_STREQ(seen.failed, "");
    EXPECT_STREQ(seen.saved, "");
    EXPECT_STREQ(seen.copy, "");
    // The editor shows the name the copy's file holds.
    EXPECT_STREQ(seen.copyShownAs, "Dagon");
}
