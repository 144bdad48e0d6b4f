// Content scripts against the work budget of each call into them, in the running game: an endless loop stops
// with one error line naming the script and the function, and the game goes on; the shipped scripts stay
// far below the budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/core/SOActor.h"
#include "cv/File.h"
#include "content/ParticleFX.h"
#include "framework/screens/Screen.h"
#include "scripting/AbilityManager.h"
#include "scripting/SquirrelManager.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;
using programtest::WriteUserFile;

namespace
{
// The lines that report a spent budget, for the script named.
int BudgetLines(const std::vector<std::string>& lines, const std::string& script, const std::string& function)
{
    // The script may be named by a path of its own folder or one that the search paths resolve.
    const std::string wanted = script + "' function '" + function + "' stopped: instruction limit exceeded";
    int count = 0;
    for (const std::string& line : lines)
    {
        if (line.find(wanted) != std::string::npos)
        {
            ++count;
        }
    }
    return count;
}

int AllBudgetLines(const std::vector<std::string>& lines)
{
    int count = 0;
    for (const std::string& line : lines)
    {
        count += line.find("instruction limit exceeded") != std::string::npos ? 1 : 0;
    }
    return count;
}

const char* const kLoopingAbility =
    "function OnMetaDataRead() { return { id = \"abilities/looping.nut\" }; }\n"
    "function OnInitialize(handle, owner) { return true; }\n"
    "function OnUpdate(dt) { local n = 0; while (true) { n++; } }\n"
    "function IsFinished() { return false; }\n";

TEST(ScriptBudgetRun, AnEndlessLoopInEachKindOfScriptStopsWithOneErrorLineAndTheGameGoesOn)
{
    ProgramRun run;
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    void* ability = nullptr;
    UISet* looseSet = nullptr;
    bool abilityFinished = false;
    int startFrame = 0;
    int lastFrame = 0;
    bool heroAtEnd = false;
    run.RunInLevel(
        [&](int frame)
        {
            lastFrame = frame;
            if (frame == 1)
            {
                WriteUserFile("docs://budget/stage.nut", "function OnUpdate(dt) { while (true) {} }\n");
                WriteUserFile("docs://budget/ui-update.nut",
                              "function OnUpdate(dt) { for (local i = 0; ; ++i) {} }\n");
                WriteUserFile("docs://budget/ui-load.nut", "local t = 0; while (true) { t += 1; }\n");
                WriteUserFile("docs://budget/abilities/looping.nut", kLoopingAbility);
                WriteUserFile("docs://budget/abilities/looping-at-load.nut",
                              "function F() { return F(); }\nF();\n");
                WriteUserFile("docs://budget/fx-loop.lua", "while true do end\n");

                // Stage script: every update.
                GetCurrentStage()->SetStageScript("docs://budget/stage.nut");
                // UI scripts: the running screen's hooks every frame, and a set's own file at load.
                Screen* top = Screen::FindScreen(ProgramRun::TopScreenName().c_str());
                EXPECT_TRUE(top != nullptr && top->uiSet != nullptr);
                if (top != nullptr && top->uiSet != nullptr)
                {
                    top->uiSet->LoadEventScript("docs://budget/ui-update.nut");
                }
                looseSet = new UISet("docs://budget/loose.xml");
                looseSet->LoadEventScript("docs://budget/ui-load.nut");
                // Ability scripts: a folder of definitions as a mod adds one (each file run at load), then
                // an instance of one on the hero updated every frame.
                CV_File_AddSearchPath("docs://budget", true);
                AbilityManager::Load(&GetSquirrelManager());
                ability = services.createAbilityInstance(ProgramRun::Hero(), "abilities/looping.nut",
                                                         services.user);
                EXPECT_NE(ability, nullptr);
                // A Lua effect file.
                GetParticleFXSystem().LoadFX("docs://budget/fx-loop.lua", false, 4);
                startFrame = frame;
                return true;
            }
            if (ability != nullptr)
            {
                services.updateAbilityInstance(ability, 1.0f / 60.0f, services.user);
                abilityFinished = services.isAbilityInstanceFinished(ability, services.user);
                if (abilityFinished)
                {
                    services.destroyAbilityInstance(ability, services.user);
                    ability = nullptr;
                }
            }
            heroAtEnd = ProgramRun::Hero() != nullptr;
            return frame < startFrame + 60;
        },
        4000);
    delete looseSet;
    CV_File_RemoveSearchPath("docs://budget");

    // The game went on, frame after frame, with the hero in play.
    EXPECT_GE(lastFrame, startFrame + 60);
    EXPECT_TRUE(heroAtEnd);
    // The looping ability was ended once its script was switched off.
    EXPECT_TRUE(abilityFinished);
    const std::vector<std::string> lines = run.LogLines();
    // One line each, however many frames called the switched-off script again.
    EXPECT_EQ(BudgetLines(lines, "docs://budget/stage.nut", "OnUpdate"), 1);
    EXPECT_EQ(BudgetLines(lines, "docs://budget/ui-update.nut", "OnUpdate"), 1);
    EXPECT_EQ(BudgetLines(lines, "docs://budget/ui-load.nut", "(top level)"), 1);
    EXPECT_EQ(BudgetLines(lines, "abilities/looping.nut", "OnUpdate"), 1);
    EXPECT_EQ(BudgetLines(lines, "abilities/looping-at-load.nut", "(top level)"), 1);
    EXPECT_EQ(BudgetLines(lines, "docs://budget/fx-loop.lua", "(top level)"), 1);
    EXPECT_EQ(AllBudgetLines(lines), 6);
}

// The menus, the first level's play with its stage script, and each shipped ability used by the hero: no
// call into any of their scripts comes near the budget.
TEST(ScriptBudgetRun, TheShippedScriptsStayFarBelowTheBudget)
{
    ProgramRun run;
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    std::vector<void*> abilities;
    int used = 0;
    int64_t peak = 0;
    std::string stageScript;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame == 1)
            {
                stageScript = GetCurrentStage()->GetStageScriptFileName();
                for (int32_t i = 0; i < services.getNumberOfAbilities(services.user); ++i)
                {
                    BehaviorAbilityDefinition definition;
                    if (services.getAbility(i, &definition, services.user))
                    {
                        if (void* instance = services.createAbilityInstance(ProgramRun::Hero(), definition.id,
                                                                            services.user))
                        {
                            abilities.push_back(instance);
                            ++used;
                        }
                    }
                }
            }
            for (size_t i = 0; i < abilities.size();)
            {
                services.updateAbilityInstance(abilities[i], 1.0f / 60.0f, services.user);
                if (services.isAbilityInstanceFinished(abilities[i], services.user))
                {
                    services.destroyAbilityInstance(abilities[i], services.user);
                    abilities.erase(abilities.begin() + (long)i);
                    continue;
                }
                ++i;
            }
            peak = GetSquirrelManager().GetPeakEntryWork();
            return frame < 900;
        },
        8000);
    for (void* instance : abilities)
    {
        services.destroyAbilityInstance(instance, services.user);
    }
    ::testing::Test::RecordProperty("peak_entry_work", std::to_string(peak));
    EXPECT_EQ(stageScript, "stages/tutorial.nut");
    EXPECT_EQ(used, 2);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak * 100, SquirrelManager::kEntryBudget) << peak;
    EXPECT_EQ(AllBudgetLines(run.LogLines()), 0);
}
} // namespace
