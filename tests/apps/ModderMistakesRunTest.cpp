// A modder's mistakes met in the game as a modder meets them: a mod made and applied on the Mods screens, its
// files written the way a hand edit leaves them, the game played. Every mistake is told with the file that
// holds it, and nothing of a mod stays in play once the mod is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/BehaviorNeeds.h"
#include "cv/LocalizationManager.h"
#include "cv/Log.h"
#include "content/Model.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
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
                  return WriteIntoTheMod(kDagon, dagon) &&
                         WriteIntoTheMod("effects/death-dagon.xml",
                                         ShippedWith("effects/death-dagon.xml", "effects/gfx/ring.png",
                                                     "effects/gfx/no-such-ring.png"));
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
    const std::string dagon = "(reading 'docs://Emberline Mods/my-mod/actors/monsters/dagon.xml')";
    const std::string effect = "(reading 'docs://Emberline Mods/my-mod/effects/death-dagon.xml')";
    const std::pair<const char*, std::string> reports[] = {
        {"[POPUP] Model file 'models/monsters/no-such-model.model' not found.", dagon},
        {"[POPUP] Unknown SOActor AI Behavior 'FlyToTheMoon'.", dagon},
        {"[POPUP] Failed to load bitmap 'effects/gfx/no-such-ring.png'.", effect}};
    for (const auto& [message, file] : reports)
    {
        int at = LineWith(lines, message);
        ASSERT_GE(at, 0) << message;
        ASSERT_LT(at + 1, (int)lines.size());
        EXPECT_NE(lines[at + 1].find(file), std::string::npos) << message << " does not name its file: " << lines[at + 1];
    }
}

// A mod's new monster in the waves of the first chapter's levels (Quick Play plays Stone Gate's waves); the
// mod switched off with Deactivate All and Apply Mods in the same run. The next Quick Play has the game's own
// monsters only, and the mod's monster is no longer one that can be spawned.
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
                         WriteIntoTheMod("meta-game/chapter1.xml",
                                         ShippedWith("meta-game/chapter1.xml", kDagon, kIronCrab));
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

// A mod's monster broken on disk after it played, then Apply Mods: its next level does not play the last good
// copy as if nothing were wrong, but says which file cannot be read.
TEST(ModderMistakes, AFailedApplyDoesNotKeepTheLastGoodCopyOfAMonsterInPlay)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::string told;
    bool played = false;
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
    script.Do("the monster broken by hand",
              []
              {
                  return WriteIntoTheMod(kIronCrab, ShippedWith("actors/monsters/crab.xml", "\"max_hit_points\" value=\"20\"",
                                                                "\"max_hit_points\" value=\"80\" <broken"));
              });
    script.ApplyModsAsTicked();
    script.Do("into the first level", [] { return ProgramRun::StartCampaignLevel(0, 0), true; });
    script.Do("the level's message",
              [&]
              {
                  played = played || (ProgramRun::TopScreenName() == "Stage" && ProgramRun::Hero() != nullptr);
                  const std::string text = programtest::TopPopupText();
                  if (text.rfind("Level cannot be loaded", 0) != 0)
                  {
                      return false;
                  }
                  told = text;
                  return true;
              },
              3000);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_FALSE(played) << "the level played with the last good copy";
    EXPECT_EQ(told, "Level cannot be loaded: 'actors/monsters/iron-crab.xml' is not a readable actor type file.");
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

namespace
{
struct NeedsCase
{
    const char* type;
    const char* added; // a behaviour added in the AI dialog, or null
    const char* warning;
};

class BehaviourNeeds : public testing::TestWithParam<NeedsCase>
{
};
} // namespace

// The Actor Type Editor's AI dialog says when a listed behaviour lacks the animation it waits for.
TEST_P(BehaviourNeeds, TheAIDialogSaysWhatAListedBehaviourLacks)
{
    const NeedsCase c = GetParam();
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    std::string shown = "(not read)";
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("ActorTypeEditor");
    script.WaitTop("ActorTypeEditor");
    script.Click("SelectActorType");
    script.PickFile(c.type, "ActorTypeEditor");
    script.Click("AIProperties");
    script.WaitTop("ActorTypeAIProperties");
    if (c.added != nullptr)
    {
        script.Click("AddAIBehavior");
        script.WaitTop("EditorValueSelector");
        script.Click("Filter");
        script.Type(c.added);
        script.Wait(5);
        script.ClickAt("the one behaviour the filter leaves",
                       [](float* x, float* y) { return programtest::ListLineAt("Values", 0, x, y); });
        script.Click("Select");
        script.WaitTop("ActorTypeAIProperties");
    }
    script.Do("the dialog's warning",
              [&]
              {
                  UIComp* needs = Screen::FindScreen("ActorTypeAIProperties")->GetComp("BehaviorNeeds");

                  shown = needs == nullptr ? "(no warning line)"
                          : needs->IsVisible() ? ScreenManager::GetCompText(needs).CStr()
                                               : "(hidden)";
                  return true;
              });
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(shown, c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    , BehaviourNeeds,
    testing::Values(
        NeedsCase{"monsters/dagon.xml", "MonsterTeleport",
                  "MonsterTeleport needs an animation 'teleport_start' whose event sends the command word 'teleport'."},
        NeedsCase{"monsters/warper.xml", nullptr, ""}, NeedsCase{"monsters/dagon.xml", nullptr, ""}));

// The guide's behaviour table tells what the editor warns of: every need on the line of its behaviour.
TEST(ModdingGuide, TheBehaviourTableSaysWhichAnimationsAndCommandWordsABehaviourNeeds)
{
    std::ifstream in(std::string(CV_ASSETS_DIR) + "/../docs/modding.md");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("| `", 0) == 0)
        {
            rows.push_back(line);
        }
    }
    for (const AIBehaviorNeed* need = AIBehavior_GetNeeds(); need->behavior != nullptr; ++need)
    {
        const std::string name = std::string("| `") + need->behavior + "` |";
        auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(name, 0) == 0; });
        ASSERT_NE(row, rows.end()) << need->behavior << " has no line in the guide's behaviour table";
        EXPECT_NE(row->find(std::string("`") + need->animation + "`"), std::string::npos) << *row;
        EXPECT_NE(row->find(std::string("`") + need->commandWord + "`"), std::string::npos) << *row;
    }
}

namespace
{
const char* const kReceivedMod = "iron-crabs";

void WriteNative(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code block of the guide right after the line that holds `label`; empty when there is none.
std::string GuideBlockAfter(const std::string& label)
{
    std::ifstream in(std::string(CV_ASSETS_DIR) + "/../docs/modding.md");
    std::string block;
    bool labelled = false;
    bool inside = false;
    for (std::string line; std::getline(in, line);)
    {
        if (inside)
        {
            if (line.rfind("```", 0) == 0)
            {
                return block;
            }
            block += line + "\n";
        }
        else if (labelled && line.rfind("```", 0) == 0)
        {
            inside = true;
        }
        else if (line.find(label) != std::string::npos)
        {
            labelled = true;
        }
    }
    return "";
}

// A mod as a modder zips it: its mod-info.xml (with a Play stage), a stronger crab and its stage.
void UnpackTheReceivedMod(const std::string& userBase)
{
    const std::filesystem::path mod = std::filesystem::path(userBase) / "documents" / "Emberline Mods" / kReceivedMod;
    WriteNative(mod / "mod-info.xml",
                "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"INFO\">\n"
                "\t\t<node id=\"title\" value=\"Iron Crabs\" />\n\t\t<node id=\"author\" value=\"A. Modder\" />\n"
                "\t</array>\n\t<array id=\"PLAY\">\n\t\t<node id=\"launch_stage\" value=\"stages/crab-yard.xml\" />\n"
                "\t</array>\n</root>\n");
    std::string crab = ReadNative(std::string(CV_ASSETS_DIR) + "/data/actors/monsters/crab.xml");
    const std::string from = "\"max_hit_points\" value=\"20\"";
    crab.replace(crab.find(from), from.size(), "\"max_hit_points\" value=\"400\"");
    WriteNative(mod / "actors/monsters/crab.xml", crab);
    WriteNative(mod / "stages/crab-yard.xml", ReadNative(std::string(CV_ASSETS_DIR) + "/data/stages/eldritch-land.xml"));
}
} // namespace

// A player (no developer mode, so no Mods screen) who receives a mod switches it on as the guide says: the
// list of switched-on mods, written as the guide shows it, is read at the next start.
TEST(ModderMistakes, APlayerSwitchesOnAReceivedModAsTheGuideSays)
{
    const std::string list = GuideBlockAfter("`Emberline Mods/active-mods.xml`");
    ASSERT_NE(list.find(std::string("docs://Emberline Mods/") + kReceivedMod), std::string::npos)
        << "the guide shows no list for the mod '" << kReceivedMod << "':\n"
        << list;
    ProgramRun run;
    UnpackTheReceivedMod(run.UserBase());
    WriteNative(std::filesystem::path(run.UserBase()) / "documents" / "Emberline Mods" / "active-mods.xml", list);
    float crabHitPoints = 0.0f;
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the crab the game plays",
              [&]
              {
                  ActorType* crab = ActorTypeRegistry::Global().GetActorType("actors/monsters/crab.xml", true);
                  crabHitPoints = crab != nullptr ? crab->properties.maxHitPoints : 0.0f;
                  return true;
              });
    run.Run(std::ref(script), 20000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_FLOAT_EQ(crabHitPoints, 400.0f) << "the received mod is not played";
}

// A mod's language.xml (a copy of the game's with one text changed) gives the menus its texts, on a system
// whose language is English (the game's texts come from language.xml only in a language the system names).
TEST(ModderMistakes, AModsLanguageFileGivesTheMenusItsTexts)
{
    const char* lang = getenv("LANG");
    const std::string before = lang != nullptr ? lang : "";
    setenv("LANG", "en_GB.UTF-8", 1);
    ProgramRun run;
    UnpackTheReceivedMod(run.UserBase());
    const std::filesystem::path mods = std::filesystem::path(run.UserBase()) / "documents" / "Emberline Mods";
    WriteNative(mods / "active-mods.xml", GuideBlockAfter("`Emberline Mods/active-mods.xml`"));
    std::string texts = ReadNative(std::string(CV_ASSETS_DIR) + "/data-en/language.xml");
    const std::string from = "<node id=\"Quick Play\" to=\"Quick Play\"/>";
    ASSERT_NE(texts.find(from), std::string::npos);
    texts.replace(texts.find(from), from.size(), "<node id=\"Quick Play\" to=\"Quick Crab Play\"/>");
    WriteNative(mods / kReceivedMod / "language.xml", texts);
    std::string shown;
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the Quick Play button",
              [&]
              {
                  UIComp* button = Screen::FindScreen("MainMenu")->GetComp("QuickPlay");
                  // The text as the button draws it.
                  const String text = button != nullptr ? ScreenManager::GetCompText(button) : String();
                  shown = button != nullptr && button->localize ? LocalizationManager::GetInstance()->Translate(text.CStr())
                                                                : text.CStr();
                  return true;
              });
    run.Run(std::ref(script), 20000);
    setenv("LANG", before.c_str(), 1);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(shown, "Quick Crab Play");
}

namespace
{
int KillsThisLevel(const char* monsterType)
{
    for (const MonsterKillTally& tally : GameDirector::Get().GetMonsterKillTally())
    {
        if (tally.monsterType.Equals(monsterType))
        {
            return tally.killsThisLevel;
        }
    }
    return -1;
}
} // namespace

// A monster copied from the crab, made its own kind as the guide says (its monster_type and its entry in the
// mod's monsterpedia.xml): its kills count for it, not for the crab.
TEST(ModderMistakes, ACopiedMonsterOfItsOwnKindCountsItsOwnKills)
{
    const std::string entry = GuideBlockAfter("Excerpt of `monsterpedia.xml`");
    ASSERT_NE(entry.find("<array id=\"iron-crab\">"), std::string::npos) << "the guide shows no entry:\n" << entry;
    ProgramRun run({"--developer"});
    UnpackTheReceivedMod(run.UserBase());
    const std::filesystem::path mods = std::filesystem::path(run.UserBase()) / "documents" / "Emberline Mods";
    WriteNative(mods / "active-mods.xml", GuideBlockAfter("`Emberline Mods/active-mods.xml`"));
    std::string crab = ReadNative(std::string(CV_ASSETS_DIR) + "/data/actors/monsters/crab.xml");
    const std::string kind = "\"monster_type\" type=\"STRING\" value=\"crab\"";
    ASSERT_NE(crab.find(kind), std::string::npos);
    crab.replace(crab.find(kind), kind.size(), "\"monster_type\" type=\"STRING\" value=\"iron-crab\"");
    WriteNative(mods / kReceivedMod / kIronCrab, crab);
    std::string pedia = ReadNative(std::string(CV_ASSETS_DIR) + "/data/monsterpedia.xml");
    pedia.insert(pedia.rfind("</root>"), entry);
    WriteNative(mods / kReceivedMod / "monsterpedia.xml", pedia);
    int ironCrabKills = -2;
    int crabKills = -2;
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("into the first level", [] { return ProgramRun::StartCampaignLevel(0, 0), true; });
    WaitInTheLevel(script);
    script.Do("an iron crab beside the hero, killed",
              []
              {
                  SOActor* hero = ProgramRun::Hero();
                  ActorType* type = ActorTypeRegistry::Global().GetActorType(kIronCrab, true);
                  Vector3 at = hero->transform.worldPosition;
                  at.x += 300.0f;
                  StageObject* crab = hero->stage->CreateActor(type, at, true, 0.0f);
                  if (crab == nullptr)
                  {
                      return false;
                  }
                  hero->stage->DealDamage(hero, crab, 0, 1.0e6f);
                  return true;
              });
    script.Wait(30);
    script.Do("the kills counted",
              [&]
              {
                  ironCrabKills = KillsThisLevel("iron-crab");
                  crabKills = KillsThisLevel("crab");
                  return true;
              });
    run.Run(std::ref(script), 20000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_EQ(ironCrabKills, 1) << "the iron crab is no kind of its own";
    EXPECT_EQ(crabKills, 0);
}

// The Mods screen of a received mod without a preview image: its publish screen shows no engine message about
// the missing image, its note names it at once and Validate too, and Play starts the mod's stage without a stray message.
TEST(ModderMistakes, ThePublishScreenNamesTheMissingPreviewAndPlayStartsTheModsStageQuietly)
{
    ProgramRun run({"--developer"});
    UnpackTheReceivedMod(run.UserBase());
    std::string validation;
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("Mods");
    script.WaitTop("PopupMessage");
    script.ClickText("I Agree");
    script.WaitTop("Mods");
    script.Wait(30);
    script.Click("PublishMod");
    script.WaitTop("PublishMod");
    std::string note;
    script.Do("the publish screen's note",
              [&note]
              {
                  UIComp* text = Screen::FindScreen("PublishMod")->GetComp("PublishNote");
                  note = text != nullptr ? ScreenManager::GetCompText(text).CStr() : "";
                  return true;
              });
    script.Click("Validate");
    script.Do("the validation", [&] { return !(validation = programtest::TopPopupText()).empty(); });
    script.ClickText("OK");
    script.WaitTop("PublishMod");
    script.Click("Back");
    script.WaitTop("Mods");
    script.Click("Play");
    WaitInTheLevel(script);
    script.Wait(30);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_NE(validation.find("Missing /preview.jpg file."), std::string::npos) << validation;
    // Said before anything is pressed, beside the reason Publish is off.
    EXPECT_NE(note.find("Missing /preview.jpg file."), std::string::npos) << note;
    EXPECT_NE(note.find("no mod upload service"), std::string::npos) << note;
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_FALSE(HasLine(lines, "[POPUP] Failed to load bitmap")) << "an engine message about the preview image";
    EXPECT_FALSE(HasLine(lines, "Unknown listener")) << "a stray message over the mod's stage";
}

// The round button beside a float curve shows its caret inside itself: light pixels of its text in the lower
// part of the button, where nothing else is light (the caret used to stand above the button's edge).
TEST(ModderMistakes, TheCurveButtonShowsItsCaret)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    ScriptedRun script(run);
    int light = -2;
    script.ReachMainMenu();
    script.OpenEffectInTheParticleEditor("explosion.xml");
    script.Click("FilterParameters");
    script.Type("alpha_curve");
    script.Wait(20);
    script.Do("the caret in its button",
              [&]
              {
                  float x = 0.0f;
                  float y = 0.0f;
                  if (!ProgramRun::FindTopComp("PickCURVE_alpha_curve", &x, &y))
                  {
                      return false;
                  }
                  // The middle of the button, below its top edge's highlight.
                  light = programtest::CountPixelsAround(x, y + 2.0f, 12, 12,
                                                         [](int r, int g, int b) { return r > 170 && g > 170 && b > 170; });
                  return true;
              });
    run.Run(std::ref(script), 20000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_GT(light, 3) << "no caret on the curve button";
}
