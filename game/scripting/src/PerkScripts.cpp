// The perk and powerup scripts run in the game's Squirrel manager: the rules load them, call their events
// and read their tables through these hooks.
#include "scripting/PerkScripts.h"

#include "cv/Core.h"
#include "actors/collision/ActorRulesHooks.h"
#include "rules/modes/PerkScriptHooks.h"
#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"

namespace
{
// The perk scripts' actor events by their argument kinds: i integer, f float, v three floats.
void CallPerkFunction(void* machine, const char* name, const ActorScriptArgument* arguments, int count)
{
    HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(machine);
    SquirrelManager& manager = GetSquirrelManager();
    char kinds[8] = {};
    for (int i = 0; i < count && i < 7; ++i)
    {
        kinds[i] = arguments[i].kind == ActorScriptArgument::INTEGER ? 'i'
                   : arguments[i].kind == ActorScriptArgument::FLOAT ? 'f'
                                                                     : 'v';
    }
    auto vector = [&](int i) {
        return Vector3{arguments[i].vector[0], arguments[i].vector[1], arguments[i].vector[2]};
    };
    String pattern(kinds);
    if (pattern == "i")
    {
        manager.CallFunctionWithInteger(vm, name, arguments[0].integer);
    }
    else if (pattern == "if")
    {
        manager.CallFunctionWithIntegerAndFloat(vm, name, arguments[0].integer, arguments[1].number);
    }
    else if (pattern == "ii")
    {
        manager.CallFunctionWithIntegers(vm, name, arguments[0].integer, arguments[1].integer);
    }
    else if (pattern == "iif")
    {
        manager.CallFunctionWithIntegersAndFloat(vm, name, arguments[0].integer, arguments[1].integer,
                                                 arguments[2].number);
    }
    else if (pattern == "iifi")
    {
        manager.CallFunctionWithIntegersFloatAndInteger(vm, name, arguments[0].integer, arguments[1].integer,
                                                        arguments[2].number, arguments[3].integer);
    }
    else if (pattern == "ivv")
    {
        manager.CallFunctionWithIntegerAndVectors(vm, name, arguments[0].integer, vector(1), vector(2));
    }
    else
    {
        CV_Core_Log(CV_LOG_ERROR, "No perk script call for '%s' with arguments '%s'.", name, kinds);
    }
}
// What a perk script may do while it is loaded (its file run, then each definition read), in calls and
// backward jumps: far more than any definition needs, and spent in milliseconds by an endless loop, which
// then stops with an error instead of holding the game at its start. Its events during play have the
// manager's larger budget of each call.
const int64_t kPerkLoadBudget = 1000000;
} // namespace

void Scripting_InstallPerkScripts()
{
    PerkScriptHooks perks;
    perks.loadScript = [](const char* path) -> void*
    {
        Script* script = new Script(&GetSquirrelManager());
        script->Load(path, kPerkLoadBudget);
        return script;
    };
    perks.releaseScript = [](void* script) { delete static_cast<Script*>(script); };
    perks.getMachine = [](void* script) -> void* { return static_cast<Script*>(script)->GetVM(); };
    perks.functionExists = [](void* machine, const char* name)
    { return GetSquirrelManager().FunctionExists(static_cast<HSQUIRRELVM>(machine), name); };
    // Only the loader asks for tables (OnMetaDataRead, OnModifierRead): each read has a budget of its own.
    perks.callFunctionForTable = [](void* machine, const char* name)
    {
        HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(machine);
        sq_setinstructionlimit(vm, kPerkLoadBudget);
        StringMap values = GetSquirrelManager().CallFunctionReturningTable(vm, name);
        sq_setinstructionlimit(vm, 0);
        return values;
    };
    perks.callFunctionWithInteger = [](void* machine, const char* name, int32_t value)
    { GetSquirrelManager().CallFunctionWithInteger(static_cast<HSQUIRRELVM>(machine), name, value); };
    perks.callFunction = CallPerkFunction;
    Rules_SetPerkScriptHooks(&perks);
}
