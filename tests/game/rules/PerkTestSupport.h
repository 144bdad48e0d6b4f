// Fixture of the perk, modifier and loot tests: the profile fixture with an active profile, files written
// under res://, the perk scripts run by the program's Squirrel manager, and every registry and hook table
// the perks touch emptied afterwards.
#pragma once

#include <string>
#include <sys/stat.h>

#include "RulesTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/types/ActorType.h"
#include "cv/KeyValueStore.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/LootManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"

namespace rulestest
{
class PerkFixture : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Manager().LoadAllProfiles();
        profile = Manager().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        // Plain paths are listed through the search paths below res://, as the game's data folders are.
        CV_File_AddSearchPath("res://data/", true);
        ASSERT_TRUE(GetSquirrelManager().Init());
        PerkScriptHooks hooks;
        hooks.loadScript = [](const char* path) -> void*
        {
            Script* script = new Script(&GetSquirrelManager());
            script->Load(path);
            return script;
        };
        hooks.releaseScript = [](void* script) { delete static_cast<Script*>(script); };
        hooks.getMachine = [](void* script) -> void* { return static_cast<Script*>(script)->GetVM(); };
        hooks.functionExists = [](void* machine, const char* name)
        { return GetSquirrelManager().FunctionExists(static_cast<HSQUIRRELVM>(machine), name); };
        hooks.callFunctionForTable = [](void* machine, const char* name)
        { return GetSquirrelManager().CallFunctionReturningTable(static_cast<HSQUIRRELVM>(machine), name); };
        hooks.callFunctionWithInteger = [](void* machine, const char* name, int32_t value)
        { GetSquirrelManager().CallFunctionWithInteger(static_cast<HSQUIRRELVM>(machine), name, value); };
        Rules_SetPerkScriptHooks(&hooks);
        GameDirector::Get().Clear();
        GameDirector::Get().Services() = DirectorServices();
        global.Clear();
        ActorRulesHooks actorHooks;
        actorHooks.user = &global;
        actorHooks.getGlobalModifiers = [](void* user) -> const ModifierSet*
        { return static_cast<ModifierSet*>(user); };
        Actors_SetRulesHooks(&actorHooks);
        ActorTypeRegistry::Global().Clear();
    }

    void TearDown() override
    {
        PerkManager::Get().Clear();
        LootManager::Get().Clear();
        ActorTypeRegistry::Global().Clear();
        Rules_SetPerkScriptHooks(nullptr);
        Actors_SetRulesHooks(nullptr);
        Actors_SetPlayerServices(nullptr);
        GameDirector::Get().Clear();
        GameDirector::Get().Services() = DirectorServices();
        GetSquirrelManager().Shutdown();
        ProfileFixture::TearDown();
    }

    // A file under the data search path, folders made on the way.
    void WriteResource(const std::string& path, const std::string& text)
    {
        std::string native = directory + "/bundle/data/" + path;
        std::string folder = native.substr(0, native.rfind('/'));
        std::string command = "mkdir -p '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        std::ofstream out(native, std::ios::binary);
        out << text;
    }

    Profile* profile = nullptr;
    // The game-wide modifiers the hooks answer.
    ModifierSet global;
};
} // namespace rulestest
