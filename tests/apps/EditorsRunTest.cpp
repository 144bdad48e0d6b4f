// The content tools as a modder reaches them: from the main menu's "Editors" button, with real clicks and
// keys, each tool opens and Escape (or its own button) leads back; the console runs what is typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/ProgramConfig.h"
#include "cv/ContextImpLinux.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/KeyValueStore.h"
#include "cv/Manager.h"
#include "content/ParticleSystem.h"
#include "editors/ScreenKeyValueStoreEditor.h"
#include "editors/diagnostics/PerfLogger.h"
#include "editors/effects/EffectEditors.h"
#include "editors/mods/ScreenMods.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/OnScreenConsole.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "framework/screens/ScreenComponentProperties.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "ui/UICompListbox.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

using programtest::ProgramRun;

namespace
{
using Script = programtest::ScriptedRun;
using programtest::HasLine;
using programtest::ReadEngineFile;
using programtest::TopPopupText;

// Building a script only queues its steps; nothing in the program moves until this runs it.
// Variables that steps fill through references or pointers therefore have to live until this call
// returns, and the tests can read them only afterwards.
void RunScript(ProgramRun& run, Script& script)
{
    // std::ref makes the run work on the caller's script. With a copy, Finished() and failed below
    // would be asked of an object that took no step, and the message could not name the step that
    // hung.
    int code = run.Run(std::ref(script), 30000);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
}
} // namespace

namespace
{
// ASSERT_TRUE returns from the enclosing function, so it needs a function returning void. A failed
// write marks the test as failed but ends only this helper; the step that called it goes on.
void WriteNativeFile(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(programtest::WriteEngineFile(path, text));
}

// The first level in play, then the stage editor opened over it (SHIFT+Y) with its side panel out; the hero
// and the number of actors in play are read before.
void OpenTheStageEditorOverTheFirstLevel(ProgramRun& run, Script& script, SOActor** hero, int* actors)
{
    // These calls queue the opening and return at once. hero and actors are written later, when
    // the second step succeeds, so both must point to variables that outlive the run.
    script.ReachMainMenu();
    script.Do("start the first level",
              []
              {
                  ProgramRun::StartCampaignLevel(0, 0);
                  return true;
              });
    script.Do("the hero in play",
              [hero, actors]
              {
                  *hero = ProgramRun::Hero();
                  Stage* stage = GetCurrentStage();
                  // A step that returns false is tried again, so this one waits until there is a
                  // hero, a stage and a ready Stage screen on top. The actor count is taken after
                  // that, not while the level is still coming up.
                  if (*hero == nullptr || stage == nullptr || ProgramRun::TopScreenName() != "Stage" ||
                      !ProgramRun::TopScreenReady())
                  {
                      return false;
                  }
                  *actors = stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR);
                  return true;
              });
    // The comma operator drops KeyDown's result and yields true, so the step is done after one
    // try. Shift goes down and up in steps of their own around the Y key, and it is released
    // before the clicks that follow.
    script.Do("shift down", [&run] { return run.KeyDown(SDLK_LSHIFT), true; });
    script.Key(SDLK_y);
    script.Do("shift up", [&run] { return run.KeyUp(SDLK_LSHIFT), true; });
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
}
// From the start to the actor type editor through the Editors menu.
void OpenTheActorTypeEditor(Script& script)
{
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
}

// Empties the focused text box with End and Backspace, as a user does.
void ClearFocusedTextBox(Script& script)
{
    // End puts the caret behind the last character, so that Backspace eats the whole text from
    // there. The thirty presses are a fixed limit: "actors/player/quillon.xml" has 25 characters
    // and is emptied, while a text of 35 would keep its first five.
    script.Key(SDLK_END);
    for (int i = 0; i < 30; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
}
} // namespace

TEST(EditorsRun, TheStageEditorOverAPausedLevelKeepsTheLevelThroughTheReloadTools)
{
    ProgramRun run({"--developer"});
    Script script(run);
    SOActor* hero = nullptr;
    int actors = 0;
    OpenTheStageEditorOverTheFirstLevel(run, script, &hero, &actors);
    script.Click("Tab_Tools");
    script.Click("ToolReloadAllActorTypes");
    script.Click("ToolReloadAllModels");
    bool kept = false;
    // A start value of -1, also used when there is no stage, tells a lost stage apart from a stage
    // with zero actors.
    int actorsAfter = -1;
    script.Do("read the stage",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  actorsAfter = stage != nullptr ? stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR) : -1;
                  // The pointers are compared first, and && stops there if they differ. IsLive()
                  // is thus called only on an object that is still the hero in play, not through a
                  // pointer to one that the reload may have replaced.
                  kept = ProgramRun::Hero() == hero && hero->IsLive();
                  return true;
              });
    RunScript(run, script);
    EXPECT_TRUE(kept) << "the hero is still the one in play";
    EXPECT_EQ(actorsAfter, actors);
    // Without this, the equality above would also hold for zero actors before and zero after, and
    // would prove nothing.
    EXPECT_GT(actors, 0);
    // An unchanged stage alone could mean that the clicks did nothing. The logged refusal shows
    // that a reload tool was reached and turned the request down.
    EXPECT_TRUE(HasLine(run.LogLines(), "Reloading is not available while editing the paused game"));
}

TEST(EditorsRun, TheStageEditorsObjectListFindsTheHeroByItsTypesDisplayName)
{
    ProgramRun run({"--developer"});
    Script script(run);
    SOActor* hero = nullptr;
    int actors = 0;
    OpenTheStageEditorOverTheFirstLevel(run, script, &hero, &actors);
    // The object list's filter finds the hero by its type's display name, which neither its type's file
    // name nor its own name holds.
    script.Click("Tab_ObjectList");
    script.Click("ObjectListFilter");
    script.Type("Quillon");
    bool heroListed = false;
    std::string shownAs;
    script.Do("the filtered list",
              [&]
              {
                  // dynamic_cast gives null when the component is missing or is no list box. The
                  // loop condition below tests that on each turn, so the step then finds nothing
                  // and is tried again.
                  auto* list = dynamic_cast<UICompListbox*>(
                      Screen::FindScreen("StageEditor")->GetComp("StageObjectsList"));
                  for (int i = 0; list != nullptr && i < list->lines.Count(); ++i)
                  {
                      // A row is recognised by the actor pointer it carries and not by its text,
                      // so the check does not depend on how the list words its rows. The || keeps
                      // a hit found in an earlier row.
                      heroListed = heroListed || list->lines[i].userData == ProgramRun::Hero();
                  }
                  shownAs = std::string(hero->type->GetName()) + " / " + hero->GetName();
                  // Returning the result makes the step repeat until a row carries the hero. If
                  // none ever does, the script stops here and RunScript reports this step by name.
                  return heroListed;
              });
    RunScript(run, script);
    EXPECT_TRUE(heroListed);
    // The display name must not occur in what the rows could be matched by otherwise.
    // std::string::find respects case, so the type name "actors/player/quillon.xml" does not count
    // as holding "Quillon".
    EXPECT_EQ(shownAs.find("Quillon"), std::string::npos) << shownAs;
}

TEST(EditorsRun, AddActorTypeAsksBeforeItReplacesAnExistingType)
{
    ProgramRun run({"--developer"});
    Script script(run);
    OpenTheActorTypeEditor(script);
    script.Click("AddNewActorType");
    script.WaitTop("AddActorType");
    script.Click("Name");
    ClearFocusedTextBox(script);
    script.Type("actors/player/quillon.xml");
    script.Click("Create");
    std::string asked;
    // The assignment inside the condition keeps the popup's text while testing it. An empty text
    // means that no question is up yet, and the step is tried again.
    script.Do("the question", [&] { return !(asked = TopPopupText()).empty(); });
    script.ClickText("Cancel");
    script.WaitTop("AddActorType");
    std::string displayName = "(none)";
    script.Do("read the type",
              [&]
              {
                  // The type need not be in the registry at this point: a null result leaves
                  // "(none)", which the final check accepts beside "Quillon". A freshly created
                  // type in its place would show up through a different display name.
                  ActorType* type = ActorTypeRegistry::Global().Find("actors/player/quillon.xml");
                  displayName = type != nullptr ? type->displayName.CStr() : "(none)";
                  return true;
              });
    RunScript(run, script);
    EXPECT_EQ(asked, "Actor type 'actors/player/quillon.xml' already exists. Overwrite it?");
    // Cancelled: the hero's type was not replaced by a new one of that name.
    EXPECT_TRUE(displayName == "Quillon" || displayName == "(none)") << displayName;
}

TEST(EditorsRun, TheKeyValueEditorRefusesANameAnotherKeyHolds)
{
    ProgramRun run({"--developer"});
    Script script(run);
    OpenTheActorTypeEditor(script);
    script.Click("SelectActorType");
    script.WaitTop("FilePicker");
    script.Type("dagon");
    script.Click("Select");
    script.WaitTop("ActorTypeEditor");
    script.Click("ActorEditCustomKeyValues");
    script.WaitTop("KeyValueStoreEditor");
    // Two new keys; the last one's name box (focused when it is added) is given the other's name.
    script.Click("Add_STRING");
    script.Click("Add_STRING");
    KeyValueStore* store = nullptr;
    std::string taken;
    std::string own;
    script.Do(
        "read the keys",
        [&]
        {
            // The static_cast relies on the screen of this name being a ScreenKeyValueStoreEditor.
            // The store pointer is kept in a variable of the test because a later step reads the
            // names after that screen has closed.
            store = static_cast<ScreenKeyValueStoreEditor*>(Screen::FindScreen("KeyValueStoreEditor"))->store;
            int n = store != nullptr ? store->GetNumberOfKeyValues() : 0;
            // Two keys must exist before n - 2 is a valid index. With n = 2 the names come from
            // indexes 0 and 1; with five keys they come from 3 and 4, the two added last.
            if (n < 2)
            {
                return false;
            }
            taken = store->GetKeyValueByIndex(n - 2)->GetName();
            own = store->GetKeyValueByIndex(n - 1)->GetName();
            return true;
        });
    ClearFocusedTextBox(script);
    // The text is sent from inside a step because the name is not known while the script is being
    // built. Passing taken to script.Type here would hand over a string that is still empty, as
    // the step that fills it has not run.
    script.Do("type the taken name", [&] { return run.Text(taken.c_str()), true; });
    script.Click("Back");
    script.WaitTop("ActorTypeEditor");
    std::vector<std::string> names;
    script.Do("read the names",
              [&]
              {
                  // The editor screen is gone by now, so the store is read through the pointer
                  // saved earlier. This works as long as the store belongs to the edited type and
                  // not to the screen.
                  for (int i = 0; i < store->GetNumberOfKeyValues(); ++i)
                  {
                      names.push_back(store->GetKeyValueByIndex(i)->GetName());
                  }
                  return true;
              });
    RunScript(run, script);
    // An ASSERT, not an EXPECT, because the next line indexes with names.size() - 1, which for an
    // empty list would wrap round to a huge index.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 1], own);
    // Exactly one holder of the taken name: zero would mean that the other key lost it, and two
    // that the duplicate was let in.
    EXPECT_EQ(std::count(names.begin(), names.end(), taken), 1);
    EXPECT_TRUE(
        HasLine(run.LogLines(),
                ("Key name '" + taken + "' is already used; the key keeps the name '" + own + "'.").c_str()));
}

TEST(EditorsRun, TheAutomaticTestPlayerTakesAMarkedProfileOfItsOwnBesideAPlayersProfileInSlotThree)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    int ownSlot = -1;
    bool ownMarked = false;
    std::vector<int> markedPlayers;
    script.Do("a player's profile in slot 3, then the test player's start",
              [&]
              {
                  ProfileManager& profiles = ProfileManager::Get();
                  // The profile active at the start stands for the player's own. Slot 0 is assumed
                  // when no profile is active.
                  int before =
                      profiles.GetActiveProfile() != nullptr ? profiles.GetActiveProfile()->GetSlot() : 0;
                  if (profiles.GetProfile(3) == nullptr)
                  {
                      profiles.CreateProfile(3);
                  }
                  // Whatever CreateProfile does to the active profile, the player's own is put
                  // back before the test player starts. Otherwise the marking below might begin
                  // from the profile in slot 3.
                  profiles.SetActiveProfile(before);
                  CVI_GetGameManagerHooks()->MarkAutoPlayerProfile();
                  Profile* own = profiles.GetActiveProfile();
                  ownSlot = own != nullptr ? own->GetSlot() : -1;
                  ownMarked = own != nullptr && own->HasNode("AI_PLAYER", "is_ai_player_profile");
                  // Both player profiles are looked at, the one that was active and the one in
                  // slot 3. A slot lands in markedPlayers only if the test player's mark was
                  // written into it, so an empty list is the wanted result.
                  for (int slot : {before, 3})
                  {
                      if (profiles.GetProfile(slot)->HasNode("AI_PLAYER", "is_ai_player_profile"))
                      {
                          markedPlayers.push_back(slot);
                      }
                  }
                  return true;
              });
    RunScript(run, script);
    // With slot 3 taken by a player, the search from the top has to pass it over and stop at 2.
    EXPECT_EQ(ownSlot, 2) << "the highest free slot";
    EXPECT_TRUE(ownMarked);
    EXPECT_TRUE(markedPlayers.empty());
}

TEST(EditorsRun, ModsListRowsStayAboveTheButtonsAndPublishingSaysThereIsNoUploadService)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    // A full list of local mods, one of them ready to publish.
    script.Do("make mods",
              []
              {
                  cv_program_t* program = Framework_GetProgram();
                  // Counting from 1 makes kModRowCount - 1 plain mods, m01, m02 and so on. The
                  // ready mod written after the loop brings the total to kModRowCount, which fills
                  // the list's rows exactly.
                  for (int i = 1; i < kModRowCount; ++i)
                  {
                      char name[16];
                      snprintf(name, sizeof(name), "m%02d", i);
                      WriteNativeFile(
                          std::string("docs://Emberline Mods/") + name + "/mod-info.xml",
                          std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array "
                                      "id=\"INFO\"><node id=\"title\" value=\"Mod ") +
                              name + "\" /></array></root>\n");
                  }
                  // This mod carries a title, author, description, version, program id and API
                  // version, where the others have just a title. The program id is taken from the
                  // running program, so the mod stays a match if that id changes.
                  WriteNativeFile("docs://Emberline Mods/zz-ready/mod-info.xml",
                                  std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array "
                                              "id=\"INFO\"><node id=\"title\" value=\"Ready Mod\" /><node "
                                              "id=\"author\" value=\"Ann\" /><node id=\"description\" "
                                              "value=\"Changes a few things\" /><node id=\"mod_version\" "
                                              "value=\"1.0.0\" /><node id=\"required_program_id\" value=\"") +
                                      program->id +
                                      "\" /><node id=\"required_mod_api_version\" value=\"1\" "
                                      "/></array></root>\n");
                  WriteNativeFile("docs://Emberline Mods/zz-ready/preview.jpg", "not really a jpeg");
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    script.WaitTop("PopupMessage");
    script.ClickText("I Agree");
    script.WaitTop("Mods");
    std::vector<std::string> overlaps;
    int rows = 0;
    std::string readyRow;
    script.Do("measure the rows",
              [&]
              {
                  // Once the list is filled.
                  Screen* mods = Screen::FindScreen("Mods");
                  // The ready mod is looked for by its title in whichever row it landed, so the
                  // test does not depend on the list's order. The loop ends at the first match,
                  // because readyRow is then no longer empty.
                  for (int i = 0; i < kModRowCount && readyRow.empty(); ++i)
                  {
                      UIComp* title = mods->GetComp(String::Format("Mod_%d_title", i).CStr());
                      // Find gives the position of the match, and position 0 is a match too, hence
                      // >= 0.
                      if (title != nullptr && ScreenManager::GetCompText(title).Find("Ready Mod") >= 0)
                      {
                          // The component's name is kept, not its pointer: the press step further
                          // down looks it up again by name to get its place on the screen.
                          readyRow = title->name.CStr();
                      }
                  }
                  if (readyRow.empty())
                  {
                      return false;
                  }
                  // The lower edge of the last visible row seen so far. If a row starts at 100 and
                  // is 40 high, this becomes 140; a next row at 140 is fine, and one at 139 is
                  // noted as an overlap.
                  float lastBottom = 0.0f;
                  for (int i = 0; i < kModRowCount; ++i)
                  {
                      UIComp* row = mods->GetComp(String::Format("Mod_%d", i).CStr());
                      if (row == nullptr || !row->IsVisible())
                      {
                          // Hidden rows neither count nor move lastBottom. If the list showed
                          // fewer rows than it has, the later comparison with kModRowCount would
                          // tell.
                          continue;
                      }
                      ++rows;
                      float top = row->GetTopLeft().y;
                      if (top < lastBottom)
                      {
                          overlaps.push_back(std::string("row ") + std::to_string(i) + " over the row above");
                      }
                      lastBottom = top + row->height;
                  }
                  // lastBottom now belongs to the lowest visible row, so a button that starts
                  // above it is overlapped. Only heights are compared; where a button sits from
                  // left to right plays no part.
                  for (const char* button : {"DeactivateAll", "RefreshList", "BrowseMods", "CreateMod",
                                             "ModdingTools", "StageEditor"})
                  {
                      UIComp* comp = mods->GetComp(button);
                      if (comp != nullptr && comp->IsVisible() && comp->GetTopLeft().y < lastBottom)
                      {
                          overlaps.push_back(std::string("the last row over ") + button);
                      }
                  }
                  return true;
              });
    // Its row picked with the mouse, then Publish on its publish screen.
    auto at = std::make_shared<std::pair<float, float>>();
    // Press and release are two steps that share the point through a shared_ptr, so the release
    // lands where the press did. Capturing the pair itself by value would leave the release with a
    // copy made before the point was known.
    script.Do("press the ready mod's row",
              [&, at]
              {
                  if (readyRow.empty() || !ProgramRun::FindTopComp(readyRow.c_str(), &at->first, &at->second))
                  {
                      return false;
                  }
                  run.MouseMove(at->first, at->second);
                  run.MouseDown(at->first, at->second);
                  return true;
              });
    script.Do("release", [&, at] { return run.MouseUp(at->first, at->second), true; });
    script.Click("PublishMod");
    script.WaitTop("PublishMod");
    // No upload service: Publish stays off and the screen says why.
    std::string published;
    bool publishOff = false;
    script.Do("the publish button and its note",
              [&]
              {
                  Screen* publish = Screen::FindScreen("PublishMod");
                  UIComp* button = publish->GetComp("Publish");
                  // A missing button leaves publishOff false and fails the test. The button has to
                  // be there and be inactive; not being found does not count as off.
                  publishOff = button != nullptr && !button->IsActive();
                  UIComp* note = publish->GetComp("PublishNote");
                  // A note that exists but is hidden gives an empty string, so the comparison at
                  // the end fails unless the player can really see the explanation.
                  published = note != nullptr && note->IsVisible() ? ScreenManager::GetCompText(note).CStr() : "";
                  return true;
              });
    // A finished measurement's result has nowhere to go in the shipped game.
    std::string measured;
    script.Do("send a measurement",
              []
              {
                  // Setting the state by hand stands in for a finished measurement, so SendResult
                  // can be tried without running a performance test first.
                  GetPerfLogger().state = PERF_FINISHED;
                  GetPerfLogger().SendResult();
                  return true;
              });
    script.Do("the measurement result", [&] { return !(measured = TopPopupText()).empty(); });
    script.ClickText("OK");
    RunScript(run, script);
    EXPECT_EQ(rows, kModRowCount);
    // GoogleTest evaluates the streamed message only when the check fails. front() is therefore
    // called only on a list that has at least one entry.
    EXPECT_TRUE(overlaps.empty()) << overlaps.front();
    EXPECT_TRUE(publishOff) << "Publish is offered where nothing can be published";
    EXPECT_EQ(published, "Publishing is not available: this build has no mod upload service.");
    // The popup may say more than this sentence, so it is searched for as a part of the text and
    // not compared as a whole.
    EXPECT_NE(measured.find("The result was not sent: no results database is configured."), std::string::npos)
        << measured;
}

TEST(EditorsRun, EveryToolOpensFromTheEditorsMenuAndEscapeLeadsBack)
{
    // The button's name and the name of the screen it opens are held separately, although they
    // agree in the present rows. A tool whose names differ needs no change to the loop.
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
    ProgramRun run({"--developer"});
    Script script(run);
    // A tool's notice (the "saved" line) is drawn in a band below the screen's title, never over it.
    std::vector<std::string> covered;
    // Builds a step for the named screen. The step is run long after this call returns, so it
    // holds the name as a pointer and needs a string that lives on, which the literals passed here
    // do. The findings go into covered by reference.
    auto titlesClearOfNotices = [&covered](const char* screen)
    {
        return [&covered, screen]
        {
            Screen* top = Screen::FindScreen(screen);
            // The band's top is asked from the console for a screen 720 high, so the check follows
            // the console's own layout instead of repeating a number.
            const float band = OnScreenConsole::NoticesTop(720);
            for (int i = 0; top != nullptr && top->uiSet != nullptr && i < top->uiSet->GetNumComps(); ++i)
            {
                UIComp* comp = top->uiSet->GetCompByIndex(i);
                std::string name = comp->name.CStr();
                // A title is a component whose name ends in "Title": "PageTitle" counts and
                // "TitleBar" does not. The size test comes first because size() - 5 would wrap
                // round for a shorter name.
                bool title = name.size() >= 5 && name.compare(name.size() - 5, 5, "Title") == 0;
                if (comp->type != UICOMP_TEXTBOX || !title || !comp->IsVisible())
                {
                    continue;
                }
                // Two lines of notices.
                float y = comp->GetTopLeft().y;
                // Two spans overlap when each starts before the other ends. With the band at 60 it
                // reaches to 108: a title from 20 to 60 just touches it and passes, while one from
                // 20 to 61 is noted.
                if (y < band + 48.0f && y + comp->height > band)
                {
                    covered.push_back(std::string(screen) + "/" + name);
                }
            }
            // The step is done whatever it found. Findings are collected and judged after the run,
            // so one badly placed title does not hide those on the screens still to come.
            return true;
        };
    };
    // A tool's buttons keep a margin from the screen's left and right edges.
    std::vector<std::string> atEdge;
    std::vector<std::string> layoutFaults;
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Do("Editors' title", titlesClearOfNotices("Editors"));
    for (const Tool& tool : tools)
    {
        script.Click(tool.button);
        script.WaitTop(tool.screen);
        script.Do(std::string(tool.screen) + "'s title", titlesClearOfNotices(tool.screen));
        // The step captures tool by reference, which is good because the loop variable is itself a
        // reference into the tools array, and that lives until the run is over. Looping over
        // copies would leave the reference dangling.
        script.Do(std::string(tool.screen) + "'s buttons",
                  [&atEdge, &layoutFaults, &tool]
                  {
                      Screen* top = Screen::FindScreen(tool.screen);
                      for (int i = 0;
                           top != nullptr && top->uiSet != nullptr && i < top->uiSet->GetNumComps(); ++i)
                      {
                          UIComp* comp = top->uiSet->GetCompByIndex(i);
                          if (comp->type != UICOMP_BUTTON || !comp->IsVisible())
                          {
                              continue;
                          }
                          const float left = comp->GetTopLeft().x;
                          // The margin is 8 on both sides, so a button may span 8 to 1272. One
                          // that starts at 1200 passes with a width of 72 and is noted with 73.
                          if (left < 8.0f || left + comp->width > 1280.0f - 8.0f)
                          {
                              atEdge.push_back(std::string(tool.screen) + "/" + comp->name.CStr());
                          }
                      }
                      // The controls stand apart, each inside the screen (a scrolling list's rows where they
                      // show, each brought into view by some scroll).
                      for (const std::string& fault : programtest::LayoutFaults(top))
                      {
                          layoutFaults.push_back(std::string(tool.screen) + "/" + fault);
                      }
                      return true;
                  });
        script.Key(SDLK_ESCAPE);
        script.WaitTop("Editors");
    }
    // The stage editor opens through its timeline event on a new stage; leaving asks, then returns to the
    // menus.
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.LeaveStageEditor();
    // And on a chosen stage file: one match of the filter is selected, Select opens it.
    script.OpenStageFromEditorsMenu("moss-gate");
    std::string loaded;
    script.Do("read the stage",
              [&]
              {
                  Stage* stage = GetCurrentStage();
                  loaded = stage != nullptr ? stage->fileName.CStr() : "";
                  return true;
              });
    // Its Back button asks the same.
    script.Click("Back");
    script.ClickText("Leave");
    script.WaitTop("MainMenu");
    // Mods opens without a store message; Escape goes back to the main menu, as its Back does.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    // The screen has to be somewhere in the stack, not on top, so a popup over it is accepted as
    // well. TopScreenReady() then speaks of whichever screen lies uppermost.
    script.Do("mods screen or its popup",
              [] { return ProgramRun::IsScreenInStack("Mods") && ProgramRun::TopScreenReady(); });
    script.Do("Mods' title", titlesClearOfNotices("Mods"));
    RunScript(run, script);
    // The stage's file name may carry a folder in front, so just the end of the path is looked
    // for.
    EXPECT_NE(loaded.find("moss-gate.xml"), std::string::npos) << loaded;
    EXPECT_TRUE(atEdge.empty()) << atEdge.front() << " touches the screen's edge";
    std::string faults;
    for (const std::string& fault : layoutFaults)
    {
        faults += "\n  " + fault;
    }
    EXPECT_TRUE(layoutFaults.empty()) << faults;
    std::vector<std::string> lines = run.LogLines();
    // A separate check for each log line puts the offending line itself into the failure message.
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find("timeline event with id"), std::string::npos) << line;
    }
    EXPECT_FALSE(HasLine(lines, "Mods not enabled"));
    EXPECT_FALSE(HasLine(lines, "STEAM"));
    EXPECT_TRUE(covered.empty()) << covered.front() << " lies where notices are drawn";
}

// Each page of the model viewer's panel lays its controls apart and on the screen (Save and Save as once
// overlapped on the File page), and so does the popup a failed Save opens.
TEST(EditorsRun, TheModelViewersPagesKeepTheirControlsApart)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ModelViewer");
    script.WaitTop("ModelViewer");
    // The pages past File and View (and File's Save buttons) show once a model is loaded.
    script.Click("LoadModel");
    script.WaitTop("FilePicker");
    script.Type("quillon.model");
    script.Click("Select");
    script.WaitTop("ModelViewer");
    std::vector<std::string> faults;
    std::vector<std::string> pages;
    // The loop variable is a pointer to a literal. The step captures that pointer by value: the
    // variable is gone when the step runs, but the text it points to is not.
    for (const char* tab :
         {"Tab_File", "Tab_View", "Tab_Materials", "Tab_Surfaces", "Tab_Skeleton", "Tab_Animation"})
    {
        script.Click(tab);
        script.WaitTop("ModelViewer");
        script.Do(
            std::string("lay out ") + tab,
            [&faults, &pages, tab]
            {
                Screen* viewer = Screen::FindScreen("ModelViewer");
                // tab + 4 skips the four characters of "Tab_", so "Tab_Skeleton" leads to the
                // group "TabGroup_Skeleton". A new page has to follow the same pair of names to be
                // found here.
                std::string group = std::string("TabGroup_") + (tab + 4);
                UIComp* page = viewer != nullptr ? viewer->GetComp(group.c_str()) : nullptr;
                if (page != nullptr && page->IsVisible())
                {
                    // Only pages that really came into view are noted. A tab whose click changed
                    // nothing adds no entry, and the count of six after the run then fails.
                    pages.push_back(group);
                }
                // The Save button is tested on the File page alone. Without it a hidden button
                // would go unnoticed, as a control that is not shown cannot overlap another.
                if (group == "TabGroup_File" && viewer != nullptr &&
                    (viewer->GetComp("SaveModel") == nullptr || !viewer->GetComp("SaveModel")->IsVisible()))
                {
                    faults.push_back("Tab_File: no Save button shown");
                }
                for (const std::string& fault : programtest::LayoutFaults(viewer))
                {
                    faults.push_back(std::string(tab) + ": " + fault);
                }
                return true;
            });
    }
    // Save into the read-only content folder says why in a popup: its long text stays between the title and
    // the buttons.
    script.Click("Tab_File");
    script.WaitTop("ModelViewer");
    script.Click("SaveModel");
    script.WaitTop("PopupMessage");
    script.Do("lay out the popup",
              [&faults]
              {
                  Screen* popup = Screen::FindScreen("PopupMessage");
                  UIComp* title = popup->GetComp("Title");
                  UIComp* text = popup->GetComp("Text");
                  UIComp* button = popup->GetComp("Button_0");
                  float titleBottom = title->GetTopLeft().y + title->height;
                  float textTop = text->GetTopLeft().y;
                  float textBottom = textTop + text->height;
                  // The text box must be at least 100 high, start at or below the title's lower
                  // edge and end at or above the first button. With a title ending at 130 and a
                  // button at 270, a text from 140 to 260 passes; one from 140 to 280 does not.
                  if (text->height < 100.0f || textTop < titleBottom || textBottom > button->GetTopLeft().y)
                  {
                      faults.push_back("PopupMessage: the text (" + std::to_string(textTop) + " to " +
                                       std::to_string(textBottom) +
                                       ") leaves the space between the title (to " +
                                       std::to_string(titleBottom) + ") and the buttons (from " +
                                       std::to_string(button->GetTopLeft().y) + ")");
                  }
                  for (const std::string& fault : programtest::LayoutFaults(popup))
                  {
                      faults.push_back("PopupMessage: " + fault);
                  }
                  return true;
              });
    // Escape closes the popup, and the script ends back on the viewer. A popup that ignored the
    // key would leave the script stuck at the next wait.
    script.Key(SDLK_ESCAPE);
    script.WaitTop("ModelViewer");
    RunScript(run, script);
    EXPECT_EQ(pages.size(), 6u);
    std::string all;
    for (const std::string& fault : faults)
    {
        all += "\n  " + fault;
    }
    EXPECT_TRUE(faults.empty()) << all;
}

// The console's key is the backquote (Tab is the controls' Level up).
TEST(EditorsRun, ConsoleRunsACommandOnEnterAndKeypadEnterAndLeavesItsKeyToAFocusedTextBox)
{
    ProgramRun run({"--developer"});
    Script script(run);
    // Starts as true, the unwanted answer, so that a run which stops before the step that reads
    // the console cannot pass this check.
    bool openOverFilter = true;
    script.ReachMainMenu();
    script.Key(SDLK_BACKQUOTE);
    script.Do("console open", [] { return CVI_GetConsole()->open != 0; });
    script.Type("print(\"first-command\")");
    script.Key(SDLK_RETURN);
    // Typed straight after the first command without opening the console again, so this also needs
    // the console to stay open after Enter.
    script.Type("print(\"second-command\")");
    script.Key(SDLK_KP_ENTER);
    script.Key(SDLK_BACKQUOTE);
    script.Do("console closed", [] { return CVI_GetConsole()->open == 0; });
    // The file picker focuses its filter box: the console's key there does not open the console.
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("OpenStageInStageEditor");
    script.WaitTop("FilePicker");
    script.Key(SDLK_BACKQUOTE);
    script.Do("console still closed",
              [&]
              {
                  // The state is noted and the step ends either way. Waiting for a closed console
                  // would turn a failure into a script that hangs, with a less clear message.
                  openOverFilter = CVI_GetConsole()->open != 0;
                  return true;
              });
    RunScript(run, script);
    EXPECT_FALSE(openOverFilter);
    std::vector<std::string> lines = run.LogLines();
    // The text looked for includes the print( part, so it is the command as typed that has to be
    // in the log, not just the word that it prints.
    EXPECT_TRUE(HasLine(lines, "print(\"first-command\")"));
    EXPECT_TRUE(HasLine(lines, "print(\"second-command\")"));
}

namespace
{
const char* const kHeroType = "actors/player/quillon.xml";
const char* const kHeroInMod = "docs://Emberline Mods/my-mod/actors/player/quillon.xml";

// Runs the script (in a child's run) and notes the step it stopped at, empty when it finished.
void RunNoting(ProgramRun& run, Script& script, char* failed, size_t size)
{
    // The exit code is not used here. Whether the script reached its end is what is handed back,
    // as the name of the step where it stopped.
    run.Run(std::ref(script), 30000);
    // snprintf cuts a long step name to the buffer and still ends it with a zero. The name goes in
    // through "%s", so a percent sign in it is printed and not read as a format.
    snprintf(failed, size, "%s", script.Finished() ? "" : script.failed.c_str());
}

// What a child's run saw, handed back as bytes: where its script stopped first.
struct Seen
{
    // Results travel from the child as raw bytes, so this struct and those derived from it hold
    // plain numbers and fixed arrays only. A std::string or a pointer would refer to memory of the
    // child's run and mean nothing to the reader.
    char failed[256] = {};
};

// The defaults are values that the test rejects, so a field that was not filled shows up.
// errorBoxes is the exception, as zero is its wanted value; there the empty failed text tells that
// the run got far enough to count.
struct ModEditSeen : Seen
{
    int savedIntoMod = 0;
    int foundThroughSearchPaths = 0;
    float reloadedFromFile = 0.0f;
    float heroMaxHitPoints = 0.0f;
    int errorBoxes = 0;
};

// A first mod made and applied on the Mods screens, the hero's hit points edited in the actor type editor and
// saved, then a level played.
void EditTheHeroInAMod(ModEditSeen* seen)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    // Applying reloads the game's data and returns to the main menu.
    script.MakeAndApplyANewMod();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.WaitTop("FilePicker");
    script.Type("player/quillon.xml");
    script.Click("Select");
    script.WaitTop("ActorTypeEditor");
    script.Click("Actor_max_hit_points");
    // Six presses remove a value of up to six characters. Should one be left standing, the typed
    // digits would join it: a remaining 1 would give 1150 instead of 150.
    for (int i = 0; i < 6; ++i)
    {
        script.Key(SDLK_BACKSPACE);
    }
    script.Type("150");
    script.Key(SDLK_RETURN);
    script.Click("SaveActorType");
    script.Do("the file in the mod",
              [seen]
              {
                  // The file is read from the mod's own folder, so a save that went elsewhere
                  // leaves the text without the new value and savedIntoMod at 0.
                  const std::string text = ReadEngineFile(kHeroInMod);
                  seen->savedIntoMod = text.find("\"max_hit_points\" value=\"150\"") != std::string::npos;
                  // Looked up by its plain name, the type must resolve to the mod's copy. That is
                  // what makes the game play the edited file instead of the shipped one.
                  seen->foundThroughSearchPaths = FindFileInSearchPaths(kHeroType).Equals(kHeroInMod);
                  // Whatever the type holds now, Reload reads the file the game finds.
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kHeroType, false);
                  if (type != nullptr)
                  {
                      // The edit has already left 150 in memory, so a Reload that did nothing
                      // would look right. With 999 written over it, 150 can come back only by
                      // reading the file.
                      type->properties.maxHitPoints = 999.0f;
                  }
                  return true;
              });
    script.Click("ReloadActorType");
    script.Do("the type read again",
              [seen]
              {
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kHeroType, false);
                  seen->reloadedFromFile = type != nullptr ? type->properties.maxHitPoints : 0.0f;
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("MainMenu");
    script.Do("start the first level",
              []
              {
                  ProgramRun::StartCampaignLevel(0, 0);
                  return true;
              });
    script.Do("the hero in the level",
              [seen]
              {
                  SOActor* hero = ProgramRun::Hero();
                  if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
                  {
                      return false;
                  }
                  // Taken from the hero in the level and not from its type, so the edited value
                  // has to have travelled from the file through the type into a newly made actor.
                  seen->heroMaxHitPoints = hero->properties.maxHitPoints;
                  return true;
              });
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
    for (const std::string& line : run.LogLines())
    {
        // The two finds are joined by || before they are added, so a line counts once even if it
        // holds both texts. Lines of the whole run are searched, including those logged while the
        // mod was applied.
        seen->errorBoxes += line.find("[POPUP]") != std::string::npos ||
                            line.find("Message box 'Error'") != std::string::npos;
    }
}

struct NewStageSeen : Seen
{
    int savedInCopy = 0;
    int crabInFile = 0;
    int reopenedFile = 0;
    int crabsReopened = 0;
    // The running program's version and the one the saved file names as its creator's.
    char programVersion[24] = {};
    char creatorVersion[24] = {};
};

int CountCrabs(Stage* stage)
{
    int crabs = 0;
    // A null stage skips the loop and gives 0, so callers can pass GetCurrentStage() unchecked.
    // SOActor_From may give null for an object, which the test below allows for before it reads
    // the type.
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        crabs += actor != nullptr && actor->type != nullptr &&
                 strcmp(actor->type->GetName(), "actors/monsters/crab.xml") == 0;
    }
    return crabs;
}

// A new stage made in the stage editor of a developer started with --edit-content on a copy of the content
// folder, an actor placed, saved by Save As (no desktop dialog: the game's picker names it in the content
// folder) and opened again from the Editors menu.
void MakeAStageInTheContentFolder(const std::string& content, NewStageSeen* seen)
{
    // --res points the program at the copied folder, so what --edit-content lets it save goes
    // there and not into the shipped content.
    ProgramRun run({"--edit-content", "--res", content});
    Script script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Do("place a crab",
              []
              {
                  Stage* stage = GetCurrentStage();
                  ActorType* crab =
                      ActorTypeRegistry::Global().GetActorType("actors/monsters/crab.xml", true);
                  // While the stage or the type is missing, && stops before CreateActor and the
                  // step is tried again. A successful creation ends the step, so just one crab is
                  // placed, and the count after reopening relies on that.
                  return stage != nullptr && crab != nullptr &&
                         stage->CreateActor(crab, Vector3{300.0f, 300.0f, 0.0f}, true, 0.0f) != nullptr;
              });
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("SaveAs");
    script.WaitTop("FilePicker");
    // No name is typed: the picker's own proposal is taken as it stands. The next step finds the
    // result as new-stage.xml under data/stages of the copy.
    script.Click("Select");
    script.WaitTop("StageEditor");
    script.Do("the saved file",
              [seen, content]
              {
                  // The standard stream opens the real path, past the engine's search paths, so
                  // the file has to be on the disk in the copied folder. If it is missing, the
                  // text stays empty and savedInCopy becomes 0.
                  std::ifstream in(content + "/data/stages/new-stage.xml", std::ios::binary);
                  std::stringstream text;
                  text << in.rdbuf();
                  seen->savedInCopy = !text.str().empty();
                  seen->crabInFile = text.str().find("actors/monsters/crab.xml") != std::string::npos;
                  const cv_program_t* program = Framework_GetProgram();
                  // The precision in "%.*s" stops the print at the size of the version array, so
                  // it is read correctly even if its text fills the array with no zero at the end.
                  // With no program, the precision is 0 and the result is empty.
                  snprintf(seen->programVersion, sizeof(seen->programVersion), "%.*s",
                           program != nullptr ? (int)sizeof(program->version) : 0,
                           program != nullptr ? program->version : "");
                  const std::string node = "<node id=\"creator_version\" value=\"";
                  const size_t at = text.str().find(node);
                  if (at != std::string::npos)
                  {
                      const size_t start = at + node.size();
                      // start is the first character after the opening quote, and the copy runs to
                      // the next quote. For value="1.2" that is three characters, 1.2, without the
                      // quotes.
                      snprintf(seen->creatorVersion, sizeof(seen->creatorVersion), "%s",
                               text.str().substr(start, text.str().find('"', start) - start).c_str());
                  }
                  return true;
              });
    script.LeaveStageEditor();
    script.OpenStageFromEditorsMenu("new-stage");
    script.Do("the stage reopened",
              [seen]
              {
                  Stage* stage = GetCurrentStage();
                  seen->reopenedFile =
                      stage != nullptr && strstr(stage->fileName.CStr(), "new-stage.xml") != nullptr;
                  // The stage was left and loaded from its file again, so a crab counted here has
                  // survived both saving and loading.
                  seen->crabsReopened = CountCrabs(stage);
                  return true;
              });
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, AnActorTypeEditedWithAModAppliedIsSavedIntoTheModAndPlaysInALevel)
{
    ModEditSeen seen;
    // The run in the child just takes notes, and the expectations are made here on the bytes it
    // handed back. If the child fails to deliver them, the ASSERT ends the test before default
    // values are judged.
    ASSERT_TRUE(programtest::RunInChild<ModEditSeen>(EditTheHeroInAMod, &seen));
    // Checked first, because it names the step at which the script stopped. The failures below are
    // then easy to read as values that were not filled in.
    EXPECT_STREQ(seen.failed, "");
    EXPECT_TRUE(seen.savedIntoMod);
    EXPECT_TRUE(seen.foundThroughSearchPaths);
    EXPECT_FLOAT_EQ(seen.reloadedFromFile, 150.0f);
    EXPECT_FLOAT_EQ(seen.heroMaxHitPoints, 150.0f);
    // Applying a mod for the first time raised two error boxes: a search path "not found" and a type that
    // is only named by an AI parameter.
    EXPECT_EQ(seen.errorBoxes, 0);
}

TEST(EditorsRun, ANewStageWithAnActorIsSavedIntoTheContentFolderWithEditContentAndReopened)
{
    // mkdtemp writes the chosen letters over the six X in place, so this has to be a writable
    // array and not a pointer to a literal. From here on, pattern holds the real folder's name.
    char pattern[] = "/tmp/emberline-content-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string content = std::string(pattern) + "/assets";
    std::error_code error;
    // This overload reports trouble through error instead of throwing, so the next line can fail
    // the test with the reason. The target folder does not exist beforehand; the recursive copy
    // creates it.
    std::filesystem::copy(CV_ASSETS_DIR, content, std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    NewStageSeen seen;
    // RunInChild calls its function with the result struct alone. The lambda adds the folder,
    // which is known only at run time.
    ASSERT_TRUE(programtest::RunInChild<NewStageSeen>(
        [&](NewStageSeen* out) { MakeAStageInTheContentFolder(content, out); }, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_TRUE(seen.savedInCopy);
    EXPECT_TRUE(seen.crabInFile);
    EXPECT_TRUE(seen.reopenedFile);
    EXPECT_EQ(seen.crabsReopened, 1);
    // The stage names the program that made it by the program's own version.
    EXPECT_STRNE(seen.programVersion, "");
    // Read together with the line above: if both texts were empty they would be equal too, so the
    // program's version must be shown to hold something first.
    EXPECT_STREQ(seen.creatorVersion, seen.programVersion);
    // The shipped content is untouched.
    EXPECT_FALSE(std::filesystem::exists(std::string(CV_ASSETS_DIR) + "/data/stages/new-stage.xml"));
    // Removes the temporary folder with the copy inside. Passing error keeps a failed removal from
    // throwing after the checks are done.
    std::filesystem::remove_all(pattern, error);
}

namespace
{
struct PromptSeen : Seen
{
    // Starts at 1 although the test wants 0, so a run that stopped before asking is not taken for
    // one without dialogs.
    int dialogsAvailable = 1;
    char nameAfterOK[64] = {};
    char nameAfterEscape[64] = {};
    int shiftLoadOpenedThePicker = 0;
};

std::string CurrentStageName()
{
    Stage* stage = GetCurrentStage();
    return stage != nullptr ? stage->name.CStr() : "";
}

// The stage editor's "Set" of the stage name with no desktop dialog (a headless run has none): the game's own
// prompt asks, OK gives the name to the stage and Escape leaves it as it was; SHIFT with Load opens the
// game's file picker in place of the desktop's.
void NameAStageWithTheGamesPrompt(PromptSeen* seen)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    script.Do("no desktop dialog",
              [seen]
              {
                  // The extension answers with a pointer, and null is read as no dialogs being
                  // available. The rest of the script builds on that, as the game's own prompt and
                  // picker are what it waits for.
                  seen->dialogsAvailable = CV_Core_CallExtension("DialogsAvailable", nullptr) != nullptr;
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("StageEditor");
    script.WaitTop("StageEditor");
    script.Click("TogglePanel");
    script.Click("Tab_StageSettings");
    script.Click("SetStageName");
    script.WaitTop("TextPrompt");
    ClearFocusedTextBox(script);
    script.Type("Ember Court");
    script.Key(SDLK_RETURN);
    script.WaitTop("StageEditor");
    script.Do("the name given",
              [seen]
              {
                  snprintf(seen->nameAfterOK, sizeof(seen->nameAfterOK), "%s", CurrentStageName().c_str());
                  return true;
              });
    script.Click("SetStageName");
    script.WaitTop("TextPrompt");
    // Typed without clearing the box, so the prompt holds something other than the stage's name
    // when Escape comes. If Escape wrongly accepted it, the name would no longer be "Ember Court".
    script.Type(" Lost");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("StageEditor");
    script.Do("the name kept",
              [seen]
              {
                  snprintf(seen->nameAfterEscape, sizeof(seen->nameAfterEscape), "%s",
                           CurrentStageName().c_str());
                  return true;
              });
    // Shift has to be down while Load is clicked, since it is what chooses the game's picker. It
    // is let go in a step of its own, before the wait for that picker.
    script.Do("shift down", [&run] { return run.KeyDown(SDLK_LSHIFT), true; });
    script.Click("Load");
    script.Do("shift up", [&run] { return run.KeyUp(SDLK_LSHIFT), true; });
    script.Do("the game's picker",
              [seen]
              {
                  // The note is written anew on each try, so the value that remains is that of the
                  // last one. The step ends only once the picker is on top and ready, and Escape
                  // is sent after that.
                  seen->shiftLoadOpenedThePicker = ProgramRun::TopScreenName() == "FilePicker";
                  return ProgramRun::TopScreenName() == "FilePicker" && ProgramRun::TopScreenReady();
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("StageEditor");
    script.LeaveStageEditor();
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, WithoutADesktopDialogTheGamesOwnPromptAsksForTheStageNameAndShiftLoadOpensThePicker)
{
    PromptSeen seen;
    ASSERT_TRUE(programtest::RunInChild<PromptSeen>(NameAStageWithTheGamesPrompt, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_EQ(seen.dialogsAvailable, 0);
    EXPECT_STREQ(seen.nameAfterOK, "Ember Court");
    EXPECT_STREQ(seen.nameAfterEscape, "Ember Court");
    EXPECT_EQ(seen.shiftLoadOpenedThePicker, 1);
}

namespace
{
struct SpawnSeen : Seen
{
    // Zero is the wanted count before the spawn, so the start value is -1, which cannot be
    // mistaken for a measurement.
    int warmBefore = -1;
    int warmAfter = 0;
    int liveParticles = 0;
    int noParticlesNotice = 0;
    int noEffectNotice = 0;
};

// Warm (fire-coloured) pixels of the frame just drawn in a box around a point of the screen.
int WarmPixelsAround(float x, float y)
{
    // Red has to be above 110 and more than 50 above blue; green is ignored. A spark of (200, 120,
    // 60) counts, while a grey of (120, 110, 100) does not, as 120 is not above 150.
    return programtest::CountPixelsAround(x, y, 240, 180, [](int r, int, int b) { return r > 110 && r > b + 50; });
}

bool ConsoleHas(const char* text)
{
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    // Looks through the lines the console still holds and accepts the text anywhere within a line,
    // so a prefix or an ending added to the notice does not matter.
    for (int i = 0; i < console.GetLineCount(); ++i)
    {
        if (strstr(console.GetLineText(i).CStr(), text) != nullptr)
        {
            return true;
        }
    }
    return false;
}

// The particle effect editor from the Editors menu: Spawn before any effect says what to do; the shipped
// explosion opened and spawned lights up the preview where the spawn point is; a new effect, whose component
// has no bitmap, says why nothing shows.
void SpawnAnEffectInTheParticleEditor(SpawnSeen* seen)
{
    ProgramRun run({"--developer"});
    // The steps below count coloured pixels of the drawn frame, which is why this run asks for
    // full drawing and the others here do not.
    run.DrawInFull();
    Script script(run);
    auto at = std::make_shared<std::pair<float, float>>();
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ParticleEffectEditor");
    script.WaitTop("ParticleEffectEditor");
    script.Click("SpawnTest");
    script.Do("the no-effect notice",
              [seen]
              {
                  seen->noEffectNotice = ConsoleHas("No effect to spawn");
                  return true;
              });
    script.Click("OpenEffect");
    script.PickFile("explosion.xml", "ParticleEffectEditor");
    auto frames = std::make_shared<int>(0);
    script.Do("the preview before spawning",
              [seen, at, frames]
              {
                  // The counter goes up on each try, and || stops there for the first nineteen,
                  // which gives the preview time to appear. From the twentieth on, the preview's
                  // place is looked up as well, and the step waits until it is found.
                  if (++*frames < 20 || !ProgramRun::FindTopComp("Preview", &at->first, &at->second))
                  {
                      return false;
                  }
                  // The preview's camera looks at the spawn point in the middle of its stage.
                  seen->warmBefore = WarmPixelsAround(at->first, at->second);
                  return true;
              });
    script.Click("SpawnTest");
    auto after = std::make_shared<int>(0);
    script.Do("the effect in the preview",
              [seen, at, after]
              {
                  auto* editor =
                      dynamic_cast<ScreenParticleEffectEditor*>(Screen::FindScreen("ParticleEffectEditor"));
                  ParticleSystem* particles =
                      editor != nullptr ? Stage_FindParticleSystem(editor->preview.stage) : nullptr;
                  // Particles are born and die while the effect plays, so the highest count seen
                  // over the tries is kept. A single look could fall before the burst or after it.
                  if (particles != nullptr && particles->GetLiveCount() > seen->liveParticles)
                  {
                      seen->liveParticles = particles->GetLiveCount();
                  }
                  // The box lies around the point stored by the step before the spawn, so both
                  // counts are of the same part of the screen and the rise comes from the effect.
                  seen->warmAfter = std::max(seen->warmAfter, WarmPixelsAround(at->first, at->second));
                  // Eight tries are watched in any case, so the highest values cover a stretch of
                  // the effect and not just its first moment.
                  return ++*after >= 8;
              });
    script.Click("NewEffect");
    script.Click("SpawnTest");
    script.Do("the no-particles notice",
              [seen]
              {
                  seen->noParticlesNotice = ConsoleHas("The spawn made no particles");
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, AnEffectSpawnedInTheParticleEditorIsDrawnInThePreview)
{
    SpawnSeen seen;
    ASSERT_TRUE(programtest::RunInChild<SpawnSeen>(SpawnAnEffectInTheParticleEditor, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_EQ(seen.noEffectNotice, 1);
    EXPECT_GE(seen.liveParticles, 10);
    // The dim stone floor has no fire colours; the explosion's sparks and ring do.
    EXPECT_EQ(seen.warmBefore, 0);
    EXPECT_GE(seen.warmAfter, 40);
    EXPECT_EQ(seen.noParticlesNotice, 1);
}

namespace
{
struct PanelSeen : Seen
{
    // Per row: its value widget lies on screen, inside the panel's scrolled area, and is what a click there
    // reaches.
    int reachable[4] = {};
    char shownParticles[64] = {};
    char typedParticles[64] = {};
    char bitmapsAfterAdd[256] = {};
    // Three values are possible: 1 for a parameter that is set, 0 for one that is not, and -1 when
    // there is no such parameter or no component selected.
    int lineLengthSetBefore = -1;
    int lineLengthSetAfter = -1;
    float backLeft = -1.0f;
};

// reachable in PanelSeen is filled by the index of the name in this list and has room for four, so
// a fifth name needs a larger array there.
const char* const kPanelRows[] = {"VALUE_class", "VALUE_bitmaps", "AddVALUE_bitmaps", "BOOLEAN_line_length"};

// The cast gives null both when the screen is not there and when it is of another class. The two
// parameter readers below test for that; steps that use the result directly run after the editor
// has been waited for.
ScreenParticleEffectEditor* ParticleEditor()
{
    return dynamic_cast<ScreenParticleEffectEditor*>(Screen::FindScreen("ParticleEffectEditor"));
}

std::string SelectedParameterText(const char* name)
{
    ScreenParticleEffectEditor* editor = ParticleEditor();
    ParticleEffectParameter* p = editor != nullptr && editor->selected_component != nullptr
                                     ? editor->selected_component->GetParameterByName(name)
                                     : nullptr;
    // An empty text stands for a missing editor, component or parameter, so a caller comparing it
    // with an expected value fails cleanly instead of crashing.
    return p != nullptr ? p->ToString().CStr() : "";
}

int SelectedParameterSet(const char* name)
{
    ScreenParticleEffectEditor* editor = ParticleEditor();
    ParticleEffectParameter* p = editor != nullptr && editor->selected_component != nullptr
                                     ? editor->selected_component->GetParameterByName(name)
                                     : nullptr;
    return p != nullptr ? (int)p->is_set : -1;
}

bool Reachable(Screen* screen, UIComp* comp)
{
    // A widget narrower than 8 counts as not reachable. This catches one squeezed to nearly
    // nothing, which would still be visible as far as its flag goes.
    if (comp == nullptr || !comp->IsVisible() || !comp->IsInsideVisibleArea() || comp->width < 8.0f)
    {
        return false;
    }
    // Two things are asked: the whole widget lies within 1280 by 720, and a click at its centre
    // finds this very widget. One at x = 1200 with a width of 100 ends at 1300 and fails the
    // first; one with another control over its middle fails the second.
    UIPoint tl = comp->GetTopLeft();
    UIPoint centre = comp->GetCenter();
    return tl.x >= 0.0f && tl.y >= 0.0f && tl.x + comp->width <= 1280.0f && tl.y + comp->height <= 720.0f &&
           GetScreenManager().GetCompAtPosition(screen, centre.x, centre.y) == comp;
}

// The parameter panel of the shipped explosion's first component at 1280x720: its rows' value widgets are on
// screen and answer clicks; a typed value reaches the component, a bitmap is added through the file picker
// and a check box switches a parameter on.
void EditTheExplosionInTheParameterPanel(PanelSeen* seen)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    auto frames = std::make_shared<int>(0);
    script.Do("the panel's rows",
              [seen, frames]
              {
                  // The first nineteen tries just let time pass, so the panel's rows are measured
                  // after they have been laid out.
                  if (++*frames < 20)
                  {
                      return false;
                  }
                  Screen* editor = ParticleEditor();
                  for (size_t i = 0; i < std::size(kPanelRows); ++i)
                  {
                      seen->reachable[i] = Reachable(editor, editor->GetComp(kPanelRows[i]));
                  }
                  snprintf(seen->shownParticles, sizeof(seen->shownParticles), "%s",
                           ScreenManager::GetCompText(editor->GetComp("VALUE_number_of_particles")).CStr());
                  seen->lineLengthSetBefore = SelectedParameterSet("line_length");
                  seen->backLeft = editor->GetComp("Back")->GetTopLeft().x;
                  return true;
              });
    script.Click("VALUE_number_of_particles");
    ClearFocusedTextBox(script);
    // A value with a semicolon holds two numbers, as the 14;20 shown before does. The later step
    // reads it from the component and not from the text box, so the typing has to have reached the
    // data.
    script.Type("3;5");
    script.Key(SDLK_RETURN);
    script.Do("the typed value",
              [seen]
              {
                  snprintf(seen->typedParticles, sizeof(seen->typedParticles), "%s",
                           SelectedParameterText("number_of_particles").c_str());
                  return true;
              });
    script.Click("BOOLEAN_line_length");
    script.Do("the switched parameter",
              [seen]
              {
                  seen->lineLengthSetAfter = SelectedParameterSet("line_length");
                  return true;
              });
    script.Click("AddVALUE_bitmaps");
    script.PickFile("gfx/ring.png", "ParticleEffectEditor");
    script.Do("the added bitmap",
              [seen]
              {
                  snprintf(seen->bitmapsAfterAdd, sizeof(seen->bitmapsAfterAdd), "%s",
                           SelectedParameterText("bitmaps").c_str());
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, TheParticleEditorsParameterPanelShowsAndEditsTheValuesOfAComponent)
{
    PanelSeen seen;
    ASSERT_TRUE(programtest::RunInChild<PanelSeen>(EditTheExplosionInTheParameterPanel, &seen));
    EXPECT_STREQ(seen.failed, "");
    for (size_t i = 0; i < std::size(kPanelRows); ++i)
    {
        EXPECT_EQ(seen.reachable[i], 1) << kPanelRows[i];
    }
    EXPECT_STREQ(seen.shownParticles, "14;20");
    EXPECT_STREQ(seen.typedParticles, "3;5");
    // Expecting 0 and not just something other than 1 shuts out the -1 of a missing parameter. The
    // change to 1 below is then truly the check box's work.
    EXPECT_EQ(seen.lineLengthSetBefore, 0);
    EXPECT_EQ(seen.lineLengthSetAfter, 1);
    // The picked bitmap is added behind the one already there, with a semicolon between them. An
    // answer that replaced the list would leave ring.png alone.
    EXPECT_STREQ(seen.bitmapsAfterAdd, "effects/gfx/spark.png;effects/gfx/ring.png");
    // Back keeps a margin from the screen's left edge.
    EXPECT_GE(seen.backLeft, 8.0f);
}

namespace
{
struct FileFieldSeen : Seen
{
    // Starts at 1, the opposite of what the test wants, so that an unasked question fails. The two
    // fields below it are counts, one for each time the sheet opens the picker.
    int dialogsAvailable = 1;
    int pickerOpenedFromSheet = 0;
    int editorOffInPicker = 0;
    char bitmapChosen[128] = {};
    char bitmapAfterCancel[128] = {};
    int editorOnAfterCancel = 0;
    int pickerOpenedFromBrowse = 0;
    char bitmapBrowsed[128] = {};
    int movedAfterBrowse = 0;
    // The picker's layout: LayoutFaults' lines, and its buttons standing out of its panel.
    char pickerFaults[512] = {};
    int listFrameStretched = 0;
};

// What is wrong with the file picker's layout on top, one line each: LayoutFaults' lines and any button
// reaching out of the panel.
std::string PickerLayoutFaults(Screen* picker)
{
    std::string faults;
    for (const std::string& fault : programtest::LayoutFaults(picker))
    {
        faults += fault + "; ";
    }
    UIComp* panel = picker->GetComp("panel");
    UIPoint p = panel->GetTopLeft();
    for (const char* name : {"Select", "Cancel", "PlayPreview"})
    {
        UIComp* button = picker->GetComp(name);
        UIPoint b = button->GetTopLeft();
        // Each edge of the button is held against the same edge of the panel, and touching is
        // allowed. In a panel from 100 to 500, a button from 420 with a width of 80 ends at 500
        // and passes; with 81 it is reported.
        if (b.x < p.x || b.y < p.y || b.x + button->width > p.x + panel->width ||
            b.y + button->height > p.y + panel->height)
        {
            faults += std::string(name) + " out of the panel; ";
        }
    }
    return faults;
}

UIComp* MainMenuLogo()
{
    Screen* menu = Screen::FindScreen("MainMenu");
    return menu != nullptr ? menu->GetComp("dlc_logo") : nullptr;
}

// A property of the main menu's logo as text.
std::string LogoValue(const char* property)
{
    UIComp* logo = MainMenuLogo();
    UIValue* value = logo != nullptr ? logo->FindProperty(property) : nullptr;
    // A missing menu, logo or property gives an empty text. The tests compare with full paths or
    // scripts, so that shows as a failed comparison.
    return value != nullptr ? value->ToString().CStr() : "";
}

// CTRL+E switches the UI editor on or off.
void ToggleTheUIEditor(ProgramRun& run, Script& script)
{
    // Ctrl is held across the E key and released afterwards, so that the plain keys sent next,
    // such as O and B, do not arrive as Ctrl shortcuts.
    script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
    script.Key(SDLK_e);
    script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
}

// The middle of the property sheet's row of a property, where a click edits it.
bool SheetRow(const char* property, float* x, float* y)
{
    ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
    // Without a component, or with a row height still at zero, a row has no place yet. The callers
    // return false on this, so their steps try again.
    if (sheet == nullptr || sheet->comp == nullptr || sheet->rowHeight <= 0)
    {
        return false;
    }
    // The place follows from the index less the scroll, plus one row kept free at the top. With i
    // = 5, scroll 2, rows 20 high and the sheet at y = 40, the row starts at 40 + 4 * 20 = 120 and
    // its middle is 130.
    for (int i = 0; i < sheet->GetListedCount(); ++i)
    {
        const char* name = sheet->GetListed(i)->name;
        if (name != nullptr && strcmp(name, property) == 0)
        {
            *x = sheet->x + 20.0f;
            *y = sheet->y + (float)((i - sheet->scroll + 1) * sheet->rowHeight) +
                 0.5f * (float)sheet->rowHeight;
            return true;
        }
    }
    return false;
}

// The UI editor switched on over the main menu with the logo selected, and its property sheet open.
void OpenTheLogosPropertySheet(ProgramRun& run, Script& script)
{
    ToggleTheUIEditor(run, script);
    script.Do("the logo selected in the UI editor",
              []
              {
                  ScreenManager& manager = GetScreenManager();
                  // The logo is selected by setting the manager's field and not by a click. It is
                  // set again on each try until the editor is on, so the order in which the two
                  // take effect does not matter.
                  manager.editorSelected = MainMenuLogo();
                  return manager.editorMode && manager.editorSelected != nullptr;
              });
    script.Key(SDLK_o);
}

// The sheet is taller than the screen: the wheel brings a property's row up, then a click edits it.
void PressTheSheetRow(ProgramRun& run, Script& script, const char* property)
{
    auto row = std::make_shared<std::pair<float, float>>();
    script.Do(std::string("scroll the sheet to ") + property,
              [&run, row, property]
              {
                  ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
                  if (sheet == nullptr || !SheetRow(property, &row->first, &row->second))
                  {
                      return false;
                  }
                  // A row above 700 lies within the 720 high screen and can be clicked. A row
                  // further down needs more scrolling first.
                  if (row->second < 700.0f)
                  {
                      return true;
                  }
                  // One notch per try, then false, so the next try measures the row anew. Sending
                  // several at once could carry the row past the top.
                  run.MouseWheel(sheet->x + 20.0f, sheet->y + 40.0f, -1);
                  return false;
              });
    script.Do(std::string("press the row of ") + property,
              [&run, row, property]
              {
                  // The row is located once more at the moment of the press, as the sheet may have
                  // moved on since the scrolling step. The shared pair then gives the release the
                  // same point.
                  if (!SheetRow(property, &row->first, &row->second))
                  {
                      return false;
                  }
                  run.MouseMove(row->first, row->second);
                  run.MouseDown(row->first, row->second);
                  return true;
              });
    script.Do("release", [&run, row] { return run.MouseUp(row->first, row->second), true; });
}

// The UI editor on the main menu with no zenity or kdialog to be found: the property sheet's file field and
// the browse key (B) open the game's own picker, whose answer fills the field; cancelling it leaves the
// field, and the editor takes its keys again.
void BrowseAFileFieldWithTheGamesPicker(FileFieldSeen* seen)
{
    // An empty folder serves as the whole PATH, so a dialog tool looked up by name is not found
    // even on a machine that has one installed.
    const std::string noTools = std::filesystem::temp_directory_path().string() + "/cv-no-dialog-tools";
    std::filesystem::create_directories(noTools);
    // Set before the program is made, so the variable is in place when the program asks for
    // dialogs. The change stays in the child's run and does not reach the tests after it.
    setenv("PATH", noTools.c_str(), 1);
    ProgramRun run({"--developer"});
    Script script(run);
    auto logoX = std::make_shared<float>(0.0f);
    script.ReachMainMenu();
    script.Do("no desktop dialog",
              [seen]
              {
                  seen->dialogsAvailable = CV_Core_CallExtension("DialogsAvailable", nullptr) != nullptr;
                  return true;
              });
    OpenTheLogosPropertySheet(run, script);
    // Twice: a chosen file fills the field, a cancelled picker leaves it.
    for (int pass = 0; pass < 2; ++pass)
    {
        PressTheSheetRow(run, script, "image.bitmap");
        script.WaitTop("FilePicker");
        script.Do("the picker takes the input",
                  [seen]
                  {
                      // Raised in both passes, so the test expects 2. A plain flag could not show
                      // that the picker opened the second time as well.
                      seen->pickerOpenedFromSheet += 1;
                      // The UI editor has to step aside while the picker is up, or it would take
                      // the keys meant for the picker's filter. Adding the negated flag counts the
                      // passes in which it did.
                      seen->editorOffInPicker += !GetScreenManager().editorMode;
                      Screen* picker = Screen::FindScreen("FilePicker");
                      snprintf(seen->pickerFaults, sizeof(seen->pickerFaults), "%s",
                               PickerLayoutFaults(picker).c_str());
                      // The frame is drawn at the list's size, not as the panel bitmap's small square.
                      auto* list = picker->GetComp<UICompListbox>("FileList");
                      seen->listFrameStretched = list->ninePatchMargin > 0 && list->bmFrame != nullptr;
                      return true;
                  });
        // This choice is made while the script is built and not while it runs: the first pass
        // queues the steps that choose a file, the second those that cancel.
        if (pass == 0)
        {
            script.PickFile("gfx/ring.png", "MainMenu");
            script.Do("the chosen bitmap",
                      [seen]
                      {
                          snprintf(seen->bitmapChosen, sizeof(seen->bitmapChosen), "%s",
                                   LogoValue("image.bitmap").c_str());
                          return true;
                      });
        }
        else
        {
            // Something is typed before the Escape, so the picker is left in a changed state. The
            // bitmap chosen in the first pass must still stand afterwards.
            script.Type("spark");
            script.Key(SDLK_ESCAPE);
            script.WaitTop("MainMenu");
            script.Do("the field kept",
                      [seen]
                      {
                          snprintf(seen->bitmapAfterCancel, sizeof(seen->bitmapAfterCancel), "%s",
                                   LogoValue("image.bitmap").c_str());
                          seen->editorOnAfterCancel = GetScreenManager().editorMode;
                          return true;
                      });
        }
    }
    // Escape closes the sheet; B browses for the selected image.
    script.Key(SDLK_ESCAPE);
    script.Key(SDLK_b);
    script.WaitTop("FilePicker");
    script.Do("the browse's picker", [seen] { return seen->pickerOpenedFromBrowse = 1, true; });
    // The picker keeps the last filter of its folder.
    ClearFocusedTextBox(script);
    script.PickFile("gfx/spark.png", "MainMenu");
    script.Do("the browsed bitmap",
              [seen, logoX]
              {
                  snprintf(seen->bitmapBrowsed, sizeof(seen->bitmapBrowsed), "%s",
                           LogoValue("image.bitmap").c_str());
                  *logoX = MainMenuLogo()->GetPosition().x;
                  return true;
              });
    // The arrow key moves the selected component in the UI editor. That the logo moves right shows
    // that the editor takes keys again once the picker has closed.
    script.Key(SDLK_RIGHT);
    script.Do("the logo moved",
              [seen, logoX]
              {
                  seen->movedAfterBrowse = MainMenuLogo()->GetPosition().x > *logoX;
                  return true;
              });
    // The editor is switched off again, and the next step waits for it, so the run does not end
    // with the editor still on.
    ToggleTheUIEditor(run, script);
    script.Do("the UI editor off", [] { return !GetScreenManager().editorMode; });
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, WithoutDialogToolsTheUIEditorsFileFieldsUseTheGamesPickerLaidOutInsideItsPanel)
{
    FileFieldSeen seen;
    ASSERT_TRUE(programtest::RunInChild<FileFieldSeen>(BrowseAFileFieldWithTheGamesPicker, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_EQ(seen.dialogsAvailable, 0);
    EXPECT_EQ(seen.pickerOpenedFromSheet, 2);
    EXPECT_EQ(seen.editorOffInPicker, 2);
    EXPECT_STREQ(seen.bitmapChosen, "effects/gfx/ring.png");
    EXPECT_STREQ(seen.bitmapAfterCancel, "effects/gfx/ring.png");
    EXPECT_EQ(seen.editorOnAfterCancel, 1);
    EXPECT_EQ(seen.pickerOpenedFromBrowse, 1);
    EXPECT_STREQ(seen.bitmapBrowsed, "effects/gfx/spark.png");
    EXPECT_EQ(seen.movedAfterBrowse, 1);
    EXPECT_STREQ(seen.pickerFaults, "");
    EXPECT_EQ(seen.listFrameStretched, 1);
}

namespace
{
struct WheelSeen : Seen
{
    // Zero is a real scroll position, and the expected one at the start, so -1 marks a value that
    // was not read.
    float panelScrollBefore = -1.0f;
    float panelScrollAfterPanelWheel = -1.0f;
    float zoomBefore = -1.0f;
    float zoomAfterPanelWheel = -1.0f;
    float panelScrollAfterPreviewWheel = -1.0f;
    float zoomAfterPreviewWheel = -1.0f;
};

UICompTouchField* ParameterPanel()
{
    ScreenParticleEffectEditor* editor = ParticleEditor();
    return editor != nullptr ? editor->GetComp<UICompTouchField>("TF") : nullptr;
}

// The wheel in the particle editor with the shipped explosion open: over the parameter panel it scrolls the
// panel and leaves the preview's zoom; over the preview it zooms and leaves the panel.
void TurnTheWheelInTheParticleEditor(WheelSeen* seen)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    // One counter serves all the waiting steps below. Each sets it back to zero when it is done;
    // otherwise the next would find its wait already over.
    auto frames = std::make_shared<int>(0);
    // Three notches towards the user over a point, then the values once the scroll and zoom have eased out.
    auto wheelOver = [&run, &script, frames](const char* what, std::function<bool(float*, float*)> where,
                                             float* scroll, float* zoom)
    {
        // where is captured by value, because the arguments of wheelOver are gone when the step
        // runs. The scroll and zoom pointers are different: they point into seen, which outlives
        // the script.
        script.Do(std::string("wheel over the ") + what,
                  [&run, where]
                  {
                      float x = 0.0f;
                      float y = 0.0f;
                      if (!where(&x, &y))
                      {
                          return false;
                      }
                      // The three notches go out in one step at one point, so a panel moving under
                      // the pointer cannot lead the second notch to another place.
                      for (int i = 0; i < 3; ++i)
                      {
                          run.MouseWheel(x, y, -1);
                      }
                      return true;
                  });
        script.Do(std::string("after the wheel over the ") + what,
                  [frames, scroll, zoom]
                  {
                      // Sixty tries pass before the values are read, so that movement still easing
                      // out is not taken for the final state.
                      if (++*frames < 60)
                      {
                          return false;
                      }
                      *frames = 0;
                      *scroll = ParameterPanel()->GetValueY();
                      *zoom = ParticleEditor()->preview.target_distance;
                      return true;
                  });
    };
    script.Do("the values before",
              [seen, frames]
              {
                  if (++*frames < 20)
                  {
                      return false;
                  }
                  *frames = 0;
                  seen->panelScrollBefore = ParameterPanel()->GetValueY();
                  seen->zoomBefore = ParticleEditor()->preview.target_distance;
                  return true;
              });
    // Over the label of a row in the middle of the panel.
    wheelOver(
        "panel",
        [](float* x, float* y) { return ProgramRun::FindTopComp("TEXTBOX_number_of_particles", x, y); },
        &seen->panelScrollAfterPanelWheel, &seen->zoomAfterPanelWheel);
    // The second turn of the wheel starts from where the first left things. Its panel value is
    // therefore compared with the one after the first turn and not with the value at the start.
    wheelOver(
        "preview", [](float* x, float* y) { return ProgramRun::FindTopComp("Preview", x, y); },
        &seen->panelScrollAfterPreviewWheel, &seen->zoomAfterPreviewWheel);
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, TheWheelScrollsTheParticleEditorsParameterPanelAndZoomsOnlyOverThePreview)
{
    WheelSeen seen;
    ASSERT_TRUE(programtest::RunInChild<WheelSeen>(TurnTheWheelInTheParticleEditor, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_FLOAT_EQ(seen.panelScrollBefore, 0.0f);
    EXPECT_GT(seen.panelScrollAfterPanelWheel, 50.0f);
    // Compared for equality, as the wheel over the panel must not touch the zoom at all. The
    // panel's own movement needs just a lower limit, since its exact length is not the point here.
    EXPECT_FLOAT_EQ(seen.zoomAfterPanelWheel, seen.zoomBefore);
    EXPECT_FLOAT_EQ(seen.panelScrollAfterPreviewWheel, seen.panelScrollAfterPanelWheel);
    EXPECT_GT(seen.zoomAfterPreviewWheel, seen.zoomBefore);
}

namespace
{
struct LinesSeen : Seen
{
    int linesBoxShown = 0;
    int oneLineBoxHidden = 0;
    int openAfterEnter = 0;
    char scriptAfterOK[128] = {};
    char scriptAfterCancel[128] = {};
};

// A script field of the property sheet with no desktop dialog: the game's prompt asks in its multi-line box,
// where Enter breaks the line and OK answers; Cancel keeps the field.
void TypeAScriptIntoTheGamesPrompt(LinesSeen* seen)
{
    ProgramRun run({"--developer"});
    Script script(run);
    script.ReachMainMenu();
    OpenTheLogosPropertySheet(run, script);
    PressTheSheetRow(run, script, "on_click_script_call");
    script.WaitTop("TextPrompt");
    script.Do("the multi-line box",
              [seen]
              {
                  Screen* prompt = Screen::FindScreen("TextPrompt");
                  seen->linesBoxShown = prompt->GetComp("Lines")->IsVisible();
                  seen->oneLineBoxHidden = !prompt->GetComp("Value")->IsVisible();
                  return true;
              });
    ClearFocusedTextBox(script);
    script.Type("Shake(2)");
    // In the multi-line box Return adds a line break to the text and does not answer the prompt.
    // The script expected later, "Shake(2)\nGlow()", has its break from this key.
    script.Key(SDLK_RETURN);
    script.Type("Glow()");
    script.Do("still asking after Enter",
              [seen]
              {
                  // The step is done either way and leaves the judgement to the test. Had Return
                  // closed the prompt, this would be 0.
                  seen->openAfterEnter = ProgramRun::TopScreenName() == "TextPrompt";
                  return true;
              });
    script.Click("OK");
    script.WaitTop("MainMenu");
    script.Do("the script given",
              [seen]
              {
                  snprintf(seen->scriptAfterOK, sizeof(seen->scriptAfterOK), "%s",
                           LogoValue("on_click_script_call").c_str());
                  return true;
              });
    PressTheSheetRow(run, script, "on_click_script_call");
    script.WaitTop("TextPrompt");
    // The box is changed before Cancel is clicked, so an answer taken by mistake would show up as
    // a different script on the logo.
    script.Type("Lost()");
    script.Click("Cancel");
    script.WaitTop("MainMenu");
    script.Do("the script kept",
              [seen]
              {
                  snprintf(seen->scriptAfterCancel, sizeof(seen->scriptAfterCancel), "%s",
                           LogoValue("on_click_script_call").c_str());
                  return true;
              });
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, AScriptFieldIsTypedInTheGamesPromptOverSeveralLinesAndAnsweredByOK)
{
    LinesSeen seen;
    ASSERT_TRUE(programtest::RunInChild<LinesSeen>(TypeAScriptIntoTheGamesPrompt, &seen));
    EXPECT_STREQ(seen.failed, "");
    EXPECT_EQ(seen.linesBoxShown, 1);
    EXPECT_EQ(seen.oneLineBoxHidden, 1);
    EXPECT_EQ(seen.openAfterEnter, 1);
    EXPECT_STREQ(seen.scriptAfterOK, "Shake(2)\nGlow()");
    EXPECT_STREQ(seen.scriptAfterCancel, "Shake(2)\nGlow()");
}

namespace
{
struct QuickPlaySeen : Seen
{
    int players = 0;
    int heroesInStage = 0;
    int enemiesSeen = 0;
    float heroWalked = 0.0f;
    int won = 0;
    int lost = 0;
};

// Unlike the count of crabs above, this one asks for IsLive() too, so an object of the hero's type
// that is no longer live is left out.
int CountHeroes(Stage* stage)
{
    int heroes = 0;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        heroes += actor != nullptr && actor->IsLive() && actor->type != nullptr &&
                  strcmp(actor->type->GetName(), "actors/player/quillon.xml") == 0;
    }
    return heroes;
}

// Editors, Mods, the disclaimer agreed, Apply Mods (with no mod ticked), back to the main menu and Quick Play,
// on a fresh start with the players of a co-op start left over: one hero (in his mech) walks for ten seconds
// against the waves.
void QuickPlayAfterApplyingMods(QuickPlaySeen* seen)
{
    ProgramRun run(programtest::DeveloperModeArgs());
    Script script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    script.ClickText("I Agree");
    script.WaitTop("Mods");
    script.Click("ApplyMods");
    script.WaitTop("MainMenu");
    // Four players left in the director, as a co-op start leaves them.
    script.Do("four players of a co-op start",
              []
              {
                  GameDirector& director = GameDirector::Get();
                  // Starting from Reset keeps the step repeatable: if the count were not four, the
                  // next try would begin from an empty director and not pile up eight players.
                  director.Reset();
                  for (int i = 1; i <= 4; ++i)
                  {
                      director.AddPlayer(("characters/quillon-coop-" + std::to_string(i) + ".xml").c_str(),
                                         GameDirector::kHeroColour);
                  }
                  return director.GetNumberOfPlayers() == 4;
              });
    script.Click("QuickPlay");
    auto start = std::make_shared<Vector3>();
    auto frames = std::make_shared<int>(0);
    script.Do("the hero in the level",
              [start]
              {
                  // Quick Play's hero starts in the mech: the mech walks.
                  SOActor* hero = GameDirector::Get().GetPlayerActor(0, true);
                  // The hero alone is not enough: he must be in a stage, and that stage's screen
                  // must be on top and ready. The place he starts from is stored only then, as the
                  // later distance is measured from it.
                  if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage" ||
                      !ProgramRun::TopScreenReady())
                  {
                      return false;
                  }
                  *start = hero->transform.worldPosition;
                  return true;
              });
    // A moment for the touchdown before the keys take over.
    auto settle = std::make_shared<int>(0);
    // The counter goes up before the comparison, so the step is done at the sixty-first try.
    script.Do("the touchdown", [settle] { return ++*settle > 60; });
    // The key stays down over the whole of the next step, which releases it when it is done.
    // Without that the hero would not keep walking.
    script.Do("walk east", [&run] { return run.KeyDown(SDLK_d), true; });
    script.Do("play until the waves' first monsters",
              [seen, start, frames, &run]
              {
                  SOActor* hero = GameDirector::Get().GetPlayerActor(0, true);
                  if (hero == nullptr || hero->stage == nullptr)
                  {
                      return false;
                  }
                  // The hit points are filled up on each try, so damage from the monsters does not
                  // add up and end the walk before the time is over.
                  hero->properties.hitPoints = hero->properties.maxHitPoints;
                  // The highest number seen is kept, so monsters that have died by the end of the
                  // walk still count as having come.
                  seen->enemiesSeen = std::max(seen->enemiesSeen, GameDirector::Get().GetNumberOfLivingEnemies());
                  // Ten seconds at least, and on until the first wave's monsters are out (Quick Play's waves
                  // are Stone Gate's, whose first monsters come after some seconds of calm).
                  if (++*frames < 600 || (seen->enemiesSeen == 0 && *frames < 2400))
                  {
                      // Before 600 tries the step goes on in any case. From then on it ends as
                      // soon as an enemy has been seen, and at 2400 it ends without one;
                      // enemiesSeen is then 0 and the test fails on that, not on a stuck script.
                      return false;
                  }
                  run.KeyUp(SDLK_d);
                  seen->players = GameDirector::Get().GetNumberOfPlayers();
                  seen->heroesInStage = CountHeroes(hero->stage);
                  // Only the distance along x is taken, as the held key walks the hero east. A
                  // hero who was blocked, or pushed the other way, stays below the expected 100.
                  seen->heroWalked = hero->transform.worldPosition.x - start->x;
                  seen->won = GameDirector::Get().GetLevelState().won;
                  seen->lost = GameDirector::Get().GetLevelState().lost;
                  return true;
              });
    RunNoting(run, script, seen->failed, sizeof(seen->failed));
}
} // namespace

TEST(EditorsRun, QuickPlayAfterApplyModsPlaysOneHeroAgainstTheWaves)
{
    QuickPlaySeen seen;
    ASSERT_TRUE(programtest::RunInChild<QuickPlaySeen>(QuickPlayAfterApplyingMods, &seen));
    EXPECT_STREQ(seen.failed, "");
    // The four players put into the director beforehand must be gone. The next check looks for the
    // same in the stage, where a leftover player would show as a second hero.
    EXPECT_EQ(seen.players, 1);
    EXPECT_EQ(seen.heroesInStage, 1);
    EXPECT_GT(seen.heroWalked, 100.0f);
    EXPECT_GT(seen.enemiesSeen, 0);
    // Neither won nor lost means that the level is still going on after the walk, so it was not
    // decided early by leftovers of the earlier start.
    EXPECT_FALSE(seen.won);
    EXPECT_FALSE(seen.lost);
}
