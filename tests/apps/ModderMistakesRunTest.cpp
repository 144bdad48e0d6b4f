// A modder's mistakes met in the game as a modder meets them: a mod made and applied on the Mods screens, its
// files written the way a hand edit leaves them, the game played. Every mistake is told with the file that
// holds it, and nothing of a mod stays in play once the mod is off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Log.h"
#include "cv/Model.h"
#include "rules/progress/MetaGame.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::HasLine;
using programtest::ProgramRun;
using programtest::ReadEngineFile;
using programtest::ScriptedRun;
using programtest::WriteEngineFile;

namespace
{
const char* const kMod = "docs://Emberline Mods/my-mod/";
const char* const kDagon = "actors/monsters/dagon.xml";
const char* const kIronCrab = "actors/monsters/iron-crab.xml";

// A shipped file with one text replaced; empty when the text is not there.
std::string ShippedWith(const char* file, const std::string& from, const std::string& to)
{
    std::string text = ReadEngineFile(std::string("res://data/") + file);
    size_t at = text.find(from);
    if (at == std::string::npos)
    {
        return "";
    }
    return text.replace(at, from.size(), to);
}

bool WriteIntoTheMod(const char* file, const std::string& text)
{
    return !text.empty() && WriteEngineFile(std::string(kMod) + file, text);
}

// The index of the first line holding the text, or -1.
int LineWith(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find(text) != std::string::npos)
        {
            return (int)i;
        }
    }
    return -1;
}

bool RosterHas(const char* type)
{
    for (const MonsterEntry& monster : MetaGame::Get().GetLevelMonsters())
    {
        if (monster.actorType.Equals(type))
        {
            return true;
        }
    }
    return false;
}

// In a level, after its loading: the hero is there and the level is on top.
void WaitInTheLevel(ScriptedRun& script)
{
    script.Do("in the level",
              [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::TopScreenReady() && ProgramRun::Hero() != nullptr; },
              3000);
}
} // namespace

// The dagon of a mod names a model that is not there and a behaviour that does not exist. In play it is drawn
// with a stand-in (not an invisible monster that bites), and each message names the mod's dagon file.
TEST(ModderMistakes, AMonsterWhoseModelIsMissingIsSeenInPlayAndTheMessagesNameTheModsFile)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    int drawnSurfaces = -1;
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    script.Do("the mod's dagon, its model and a behaviour mistyped",
              []
              {
                  std::string dagon = ShippedWith(kDagon, "models/monsters/dagon.xml", "models/monsters/no-such-model.xml");
                  const std::string behaviors = "<array id=\"AI_BEHAVIORS\">";
                  size_t at = dagon.find(behaviors);
                  if (at == std::string::npos)
                  {
                      return false;
                  }
                  dagon.insert(at + behaviors.size(), "\n\t\t<node id=\"FlyToTheMoon\" />");
                  return WriteIntoTheMod(kDagon, dagon);
              });
    script.ApplyModsAsTicked();
    script.Do("into the first level", [] { return ProgramRun::StartCampaignLevel(0, 0), true; });
    WaitInTheLevel(script);
    script.Do("a dagon beside the hero",
              [&]
              {
                  SOActor* hero = ProgramRun::Hero();
                  ActorType* dagon = ActorTypeRegistry::Global().GetActorType(kDagon, true);
                  Vector3 at = hero->transform.worldPosition;
                  at.x += 200.0f;
                  SOActor* actor = SOActor_From(hero->stage->CreateActor(dagon, at, true, 0.0f));
                  Model* drawn = actor != nullptr ? actor->modelInstance.model : nullptr;
                  drawnSurfaces = drawn != nullptr ? drawn->surfaces.Count() : 0;
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_GT(drawnSurfaces, 0) << "the dagon is invisible";
    const std::vector<std::string> lines = run.LogLines();
    const std::string file = "(reading 'docs://Emberline Mods/my-mod/actors/monsters/dagon.xml')";
    for (const char* message : {"[POPUP] Model file 'models/monsters/no-such-model.model' not found.",
                                "[POPUP] Unknown SOActor AI Behavior 'FlyToTheMoon'."})
    {
        int at = LineWith(lines, message);
        ASSERT_GE(at, 0) << message;
        ASSERT_LT(at + 1, (int)lines.size());
        EXPECT_NE(lines[at + 1].find(file), std::string::npos) << message << " does not name its file: " << lines[at + 1];
    }
}

// A mod's new monster in the waves of the tutorial's levels; the mod switched off with Deactivate All and
// Apply Mods in the same run. The next Quick Play has the game's own monsters only, and the mod's monster is
// no longer one that can be spawned.
TEST(ModderMistakes, AModSwitchedOffTakesItsMonstersOutOfTheNextLevelInTheSameRun)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    bool ironCrabsWithTheMod = false;
    bool ironCrabUsableAfter = true;
    bool ironCrabsAfter = true;
    bool dagonsAfter = false;
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    script.Do("a new monster in the mod's waves",
              []
              {
                  return WriteIntoTheMod(kIronCrab, ShippedWith("actors/monsters/crab.xml", "\"max_hit_points\" value=\"20\"",
                                                                "\"max_hit_points\" value=\"80\"")) &&
                         WriteIntoTheMod("meta-game/tutorial.xml",
                                         ShippedWith("meta-game/tutorial.xml", kDagon, kIronCrab));
              });
    script.ApplyModsAsTicked();
    script.Click("QuickPlay");
    WaitInTheLevel(script);
    script.Do("the waves with the mod", [&] { return ironCrabsWithTheMod = RosterHas(kIronCrab), true; });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.Click("Quit");
    script.WaitTop("QuitLevelConfirm");
    script.Click("button_1");
    script.WaitTop("MainMenu");
    script.ApplyModsAsTicked(nullptr, true);
    script.Do("the mod's monster",
              [&]
              {
                  ActorType* crab = ActorTypeRegistry::Global().Find(kIronCrab);
                  ironCrabUsableAfter = crab != nullptr && crab->IsUsable();
                  return true;
              });
    script.Click("QuickPlay");
    WaitInTheLevel(script);
    script.Do("the waves without the mod",
              [&]
              {
                  ironCrabsAfter = RosterHas(kIronCrab);
                  dagonsAfter = RosterHas(kDagon);
                  return true;
              });
    run.Run(std::ref(script), 40000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(ironCrabsWithTheMod) << "the mod's waves were not played";
    EXPECT_FALSE(ironCrabsAfter) << "the switched-off mod's monster is still in the waves";
    EXPECT_TRUE(dagonsAfter) << "the game's own waves are not back";
    EXPECT_FALSE(ironCrabUsableAfter) << "the last copy of the mod's monster stays in play";
}

// An error of a line typed into the developer console is shown there, not also in a message box over it.
TEST(ModderMistakes, AConsoleErrorStaysInTheConsole)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    // The boxes the engine asks the platform for, counted (a headless run shows none).
    static int boxes = 0;
    script.Do("count the boxes",
              []
              {
                  CVI_SetMessageBoxHandler([](int, int, const char*) { return ++boxes, 4; });
                  return true;
              });
    script.Key(SDLK_BACKQUOTE);
    script.Do("console open", [] { return CVI_GetConsole()->open != 0; });
    script.Type("local x = ;");
    script.Key(SDLK_RETURN);
    script.Wait(10);
    script.Key(SDLK_BACKQUOTE);
    script.Do("console closed", [] { return CVI_GetConsole()->open == 0; });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(HasLine(lines, "[POPUP] Squirrel compiler error in 'local x = ;'")) << "the error is not in the console";
    EXPECT_EQ(boxes, 0) << "the error opened a message box over the console";
}
