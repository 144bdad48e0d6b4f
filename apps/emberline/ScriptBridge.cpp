// The script managers behind the engine's and the framework's script hooks: the game manager starts and
// stops them, the feature manager registers its language-neutral functions with them, and the framework
// core makes its virtual machine through them.
#include <utility>

// Script managers accept plain native function pointers, while the engine hands over
// language-neutral handlers, so this code joins the two through fixed tables. Registering a
// function claims a slot by name, stores the handler there and gives the manager the trampoline
// compiled for that slot. When a script calls it, the trampoline wraps the virtual machine in a
// cv_script_call_t with that language's argument and result callbacks, then runs the stored
// handler. The install function puts these registrations, the managers' start and stop steps, and
// the framework's virtual machine and lookup calls into the hook tables.
extern "C"
{
#include <lua.h>
}

#include "EmberlineHost.h"
#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/Manager.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "scripting/AbilityManager.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/LuaManager.h"
#include "scripting/ParticleFXLua.h"
#include "scripting/PerkScripts.h"
#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"

namespace
{
// Native functions carry no data of their own, so each registered function gets a trampoline of its own
// slot.
const int kSlotCount = 16;
// Handlers indexed by slot; a trampoline reads its entry at call time, so replacing an entry
// redirects a trampoline that was registered earlier.
cv_script_function_t s_luaFunctions[kSlotCount];
cv_script_function_t s_squirrelFunctions[kSlotCount];
// Entry i names the handler in slot i of the same language's function table. The languages are
// numbered separately, so one name may hold slot 0 for Lua and slot 3 for Squirrel.
String s_luaNames[kSlotCount];
String s_squirrelNames[kSlotCount];
// Slots in use, filled from 0 upward without gaps. Nothing here lowers the count, so a slot stays
// with its name for the life of the process.
int s_luaCount = 0;
int s_squirrelCount = 0;

// The slot of a function name: a name an earlier start in the same process bridged keeps its slot, so the
// trampoline a script manager still holds for it calls the function registered now. -1 when all are taken.
int BridgeSlot(String* names, int* count, const char* name)
{
    // A null name is treated as the empty name, so both share one slot.
    const char* text = name != nullptr ? name : "";
    for (int i = 0; i < *count; ++i)
    {
        if (names[i] == text)
        {
            return i;
        }
    }
    // Checked after the search, so with all 16 slots taken a known name still finds its slot and
    // only a seventeenth distinct name gets -1.
    if (*count >= kSlotCount)
    {
        return -1;
    }
    names[*count].Assign(text);
    // Returns the index just filled, then counts it: with 2 names stored, the new one is in slot 2
    // and the count becomes 3.
    return (*count)++;
}

// Arguments count from 0 here and from 1 on the Lua stack, so index 0 reads stack position 1. Null
// means the argument is missing or not a string.
const char* LuaString(cv_script_call_t* call, int index)
{
    lua_State* state = static_cast<lua_State*>(call->context);
    // The type test comes first because lua_tostring also accepts numbers and converts them in
    // place on the stack.
    return lua_type(state, index + 1) == LUA_TSTRING ? lua_tostring(state, index + 1) : nullptr;
}

void LuaPushBool(cv_script_call_t* call, bool value)
{
    lua_pushboolean(static_cast<lua_State*>(call->context), value ? 1 : 0);
}

void LuaPushNull(cv_script_call_t* call)
{
    lua_pushnil(static_cast<lua_State*>(call->context));
}

void LuaPushString(cv_script_call_t* call, const char* text)
{
    // Null text still pushes one value, so a handler that reports one result stays correct.
    if (text == nullptr)
    {
        LuaPushNull(call);
        return;
    }
    lua_pushstring(static_cast<lua_State*>(call->context), text);
}

// The slot is a template argument, which gives each slot a distinct function address that needs no
// user data to find its handler.
template <int Slot> int LuaTrampoline(lua_State* state)
{
    // The call record lives on this stack frame, so a handler must not keep its pointer after
    // returning.
    cv_script_call_t call = {CV_SCRIPT_LANGUAGE_LUA, state,      LuaString, LuaPushBool,
                             LuaPushString,          LuaPushNull};
    // The handler's return value goes straight to Lua, which reads it as the number of results on
    // top of the stack.
    return s_luaFunctions[Slot](&call);
}

// The first script argument is stack index 2 (index 1 is the environment).
const char* SquirrelString(cv_script_call_t* call, int index)
{
    HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(call->context);
    const SQChar* text = nullptr;
    // Numbers and other types are refused rather than converted; index 1, the second argument,
    // reads stack position 3.
    if (sq_gettype(vm, index + 2) != OT_STRING || SQ_FAILED(sq_getstring(vm, index + 2, &text)))
    {
        return nullptr;
    }
    return text;
}

void SquirrelPushBool(cv_script_call_t* call, bool value)
{
    sq_pushbool(static_cast<HSQUIRRELVM>(call->context), value ? SQTrue : SQFalse);
}

void SquirrelPushNull(cv_script_call_t* call)
{
    sq_pushnull(static_cast<HSQUIRRELVM>(call->context));
}

void SquirrelPushString(cv_script_call_t* call, const char* text)
{
    if (text == nullptr)
    {
        SquirrelPushNull(call);
        return;
    }
    // Length -1 makes Squirrel measure the text up to its terminating zero.
    sq_pushstring(static_cast<HSQUIRRELVM>(call->context), text, -1);
}

template <int Slot> SQInteger SquirrelTrampoline(HSQUIRRELVM vm)
{
    cv_script_call_t call = {CV_SCRIPT_LANGUAGE_SQUIRREL,
                             vm,
                             SquirrelString,
                             SquirrelPushBool,
                             SquirrelPushString,
                             SquirrelPushNull};
    // Squirrel reads 1 as "the top value is the result" and 0 as no result, so a handler must push
    // before returning 1.
    return s_squirrelFunctions[Slot](&call);
}

template <int... Slots>
constexpr LuaNativeFunction LuaTrampolineAt(int slot, std::integer_sequence<int, Slots...>)
{
    // A template argument must be known at compile time but the slot is known only at run time, so
    // all 16 instantiations are listed and indexed. The slot must lie in 0 to 15, which callers
    // ensure by rejecting -1.
    constexpr LuaNativeFunction table[] = {LuaTrampoline<Slots>...};
    return table[slot];
}

template <int... Slots>
constexpr SQFUNCTION SquirrelTrampolineAt(int slot, std::integer_sequence<int, Slots...>)
{
    constexpr SQFUNCTION table[] = {SquirrelTrampoline<Slots>...};
    return table[slot];
}

bool AddLuaFunction(const char* name, cv_script_function_t function)
{
    // A null handler skips BridgeSlot, so it uses up no slot.
    const int slot = function != nullptr ? BridgeSlot(s_luaNames, &s_luaCount, name) : -1;
    if (slot < 0)
    {
        CV_Core_Log(CV_LOG_ERROR, "No room for the Lua function '%s'.", name != nullptr ? name : "");
        return false;
    }
    // Stored before the manager learns of the trampoline, so the trampoline has its target from
    // the first call.
    s_luaFunctions[slot] = function;
    GetLuaManager().AddLuaFunction(name,
                                   LuaTrampolineAt(slot, std::make_integer_sequence<int, kSlotCount>()));
    return true;
}

void RegisterSquirrelFunction(const char* name, cv_script_function_t function, const char* returnType,
                              const char* parameters, const char* help)
{
    const int slot = function != nullptr ? BridgeSlot(s_squirrelNames, &s_squirrelCount, name) : -1;
    if (slot < 0)
    {
        CV_Core_Log(CV_LOG_ERROR, "No room for the Squirrel function '%s'.", name != nullptr ? name : "");
        return;
    }
    s_squirrelFunctions[slot] = function;
    GetSquirrelManager().RegisterFunction(
        name, SquirrelTrampolineAt(slot, std::make_integer_sequence<int, kSlotCount>()), returnType,
        parameters, help);
}

bool FindConstant(const char* name, String* value)
{
    const ScriptConstant* constant = GetSquirrelManager().FindConstant(name);
    if (constant == nullptr)
    {
        return false;
    }
    // The value travels as decimal text, so a constant of 12 arrives as "12"; the cast matches the
    // argument to %lld.
    value->AssignFormat("%lld", (long long)constant->value);
    return true;
}

bool FindFunction(const char* name, String* returnType, String* parameters, String* help)
{
    const ScriptFunctionRegistration* function = GetSquirrelManager().FindFunction(name);
    if (function == nullptr)
    {
        return false;
    }
    returnType->Assign(function->returnType);
    parameters->Assign(function->parameters);
    help->Assign(function->help);
    return true;
}

bool GetFunctionByIndex(int index, String* name, String* returnType, String* parameters, String* help)
{
    const ScriptFunctionRegistration* function = GetSquirrelManager().GetFunction(index);
    // Without a registration the output strings keep their earlier contents, so callers must test
    // the result first.
    if (function == nullptr)
    {
        return false;
    }
    name->Assign(function->name.CStr());
    // Missing descriptions become empty strings.
    returnType->Assign(function->returnType != nullptr ? function->returnType : "");
    parameters->Assign(function->parameters != nullptr ? function->parameters : "");
    help->Assign(function->help != nullptr ? function->help : "");
    return true;
}
} // namespace

void EmberlineInstallScriptBridge()
{
    cv_script_registry_hooks_t registry = {};
    registry.AddLuaFunction = AddLuaFunction;
    registry.RegisterSquirrelFunction = RegisterSquirrelFunction;
    CVI_SetScriptRegistryHooks(&registry);

    // Starts from the installed hooks, so members not assigned below keep their present values.
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    manager.InitializeLua = [] { GetLuaManager().Init(); };
    manager.InitializeSquirrel = [] { GetSquirrelManager().Init(); };
    manager.ShutdownLua = []
    {
        // The template set's state goes with its set; a script left in it could reach the freed set.
        ScreenManager& screens = GetScreenManager();
        GetLuaManager().ReleaseLuaState(static_cast<lua_State*>(screens.templateLuaState));
        // Cleared so that nothing reaches the released state through the screen manager.
        screens.templateLuaState = nullptr;
        GetLuaManager().Shutdown();
    };
    manager.ShutdownSquirrel = []
    {
        // The ability definitions the level loaded hold scripts of this manager.
        AbilityManager::Clear();
        GetSquirrelManager().Shutdown();
    };
    CVI_SetGameManagerHooks(&manager);

    // A reference to the shared table: the assignments below take effect at once, with no set
    // call.
    EmberlineScriptHooks& scripts = GetEmberlineHooks().scripts;
    // The machine crosses the hook table as void*; ReleaseVM and ExecFile cast it back, so they
    // must be given a pointer that came from here.
    scripts.CreateVM = [] { return static_cast<void*>(GetSquirrelManager().CreateVM()); };
    scripts.ReleaseVM = [](void* vm) { GetSquirrelManager().ReleaseVM(static_cast<HSQUIRRELVM>(vm)); };
    scripts.ExecFile = [](void* vm, const char* path)
    { return GetSquirrelManager().ExecFile(static_cast<HSQUIRRELVM>(vm), path); };
    // The game's functions follow the stage's in the same block, as the game listener's registration would.
    scripts.RegisterStageScriptFunctions = []
    {
        RegisterStageScriptAPI(&GetSquirrelManager());
        RegisterGameScriptAPI(&GetSquirrelManager());
    };
    scripts.FindConstant = FindConstant;
    scripts.FindFunction = FindFunction;
    scripts.GetFunctionByIndex = GetFunctionByIndex;
    Scripting_InstallPerkScripts();
    Scripting_InstallAbilityServices();
    Scripting_InstallParticleFX();
}
