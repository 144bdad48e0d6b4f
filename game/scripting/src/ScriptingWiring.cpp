#include "scripting/ScriptingWiring.h"

#include "actors/core/AIBehavior.h"
#include "actors/types/ActorType.h"
#include "content/ParticleFX.h"
#include "cv/Manager.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameTexts.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/UIScriptFunctions.h"
#include "rules/progress/GameManager.h"
#include "screens/menus/ScreenUnlocks.h"
#include "scripting/GameManagerLuaAPI.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/LuaManager.h"
#include "scripting/ParticleFXLua.h"
#include "scripting/Script.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/GroundGrid.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawingServices.h"
#include "world/StageServices.h"

namespace
{
// UI event scripts run in VMs of the program's Squirrel manager.
class SquirrelUIScriptRunner : public UIScriptRunner
{
  public:
    HSQUIRRELVM CreateVM() override { return GetSquirrelManager().CreateVM(); }
    void ReleaseVM(HSQUIRRELVM vm) override { GetSquirrelManager().ReleaseVM(vm); }
    void SetForeignPointer(HSQUIRRELVM vm, void* pointer) override
    {
        SquirrelManager::SetForeignPointer(vm, pointer);
    }
    bool ExecFile(HSQUIRRELVM vm, const char* path) override
    {
        return GetSquirrelManager().ExecFile(vm, path);
    }
    bool ExecString(HSQUIRRELVM vm, const char* text) override
    {
        return GetSquirrelManager().ExecString(vm, text);
    }
    bool FunctionExists(HSQUIRRELVM vm, const char* name) override
    {
        return GetSquirrelManager().FunctionExists(vm, name);
    }
    void CallFunction(HSQUIRRELVM vm, const char* name) override
    {
        GetSquirrelManager().CallFunction(vm, name);
    }
    void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text) override
    {
        GetSquirrelManager().CallFunctionWithString(vm, name, text);
    }
    // The components' optional hooks, through the manager so that they run within its budget.
    void CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value) override
    {
        if (GetSquirrelManager().FunctionExists(vm, name))
        {
            GetSquirrelManager().CallFunctionWithFloat(vm, name, value);
        }
    }
    void CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* a, const char* b) override
    {
        if (GetSquirrelManager().FunctionExists(vm, name))
        {
            GetSquirrelManager().CallFunctionWithStrings(vm, name, a, b);
        }
    }
};

// The screen scripts' calls with arguments of their own.
class SquirrelScreenScriptCalls : public ScreenScriptCalls
{
  public:
    bool CallWithFloat(HSQUIRRELVM vm, const char* function, float value) override
    {
        if (vm == nullptr || !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        GetSquirrelManager().CallFunctionWithFloat(vm, function, value);
        return true;
    }
    bool CallWithStrings(HSQUIRRELVM vm, const char* function, const char* a, const char* b) override
    {
        if (vm == nullptr || !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        GetSquirrelManager().CallFunctionWithStrings(vm, function, a, b);
        return true;
    }
    bool CallWithInts(HSQUIRRELVM vm, const char* function, const int* values, int count,
                      bool* result) override
    {
        if (vm == nullptr || (values == nullptr && count != 0) ||
            !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        SquirrelManager& manager = GetSquirrelManager();
        // OnBackAction takes no arguments.
        if (count == 0)
        {
            manager.CallFunction(vm, function);
            *result = true;
            return true;
        }
        if (count == 1)
        {
            manager.CallFunctionWithInteger(vm, function, values[0]);
            *result = true;
            return true;
        }
        if (count == 2)
        {
            *result = manager.CallFunctionWithIntegersReturningBool(vm, function, values[0], values[1]);
            return true;
        }
        return false;
    }
    bool ExecMainString(const char* text) override
    {
        HSQUIRRELVM vm = GetSquirrelManager().GetMainVM();
        return vm != nullptr && text != nullptr && GetSquirrelManager().ExecString(vm, text);
    }
    bool ExecMainFile(const char* path) override
    {
        HSQUIRRELVM vm = GetSquirrelManager().GetMainVM();
        return vm != nullptr && path != nullptr && GetSquirrelManager().ExecFile(vm, path);
    }
};

// The stage's spatial index, scripts, lighting and ground grid. The index kind follows the engine setting at
// each stage's initialisation, so a change in the settings screen applies from the next stage on.
class EmberlineStageServices
    : public GroundGridStageServices<StageLightingServices<ScriptStageServices<SpatialDatabaseStageServices>>>
{
  public:
    void CreateSpatialDatabase(Stage* stage) override
    {
        EmberlineCore& core = GetEmberlineCore();
        useReferenceDatabase = core.GetSetting(SETTING_USE_REFERENCE_SPATIAL_DATABASE) != nullptr &&
                               core.GetSettingBool(SETTING_USE_REFERENCE_SPATIAL_DATABASE);
        SpatialDatabaseStageServices::CreateSpatialDatabase(stage);
    }
};

SquirrelUIScriptRunner s_uiScripts;
SquirrelScreenScriptCalls s_screenScripts;
EmberlineStageServices s_stageServices;
cv_game_manager_hooks_t s_chained = {};

// After the screens are gone the screens' and UI sets' scripts lose their machines.
void ShutdownScreenManager()
{
    if (s_chained.ShutdownScreenManager != nullptr)
    {
        s_chained.ShutdownScreenManager();
    }
    ScreenManager_SetScriptCalls(nullptr);
    UI_SetScriptRunner(nullptr);
}

// The scripts behind the UI sets and screens; the UI script functions go into every VM through the script
// manager's registry.
void InstallScreenScripts()
{
    UI_SetScriptRunner(&s_uiScripts);
    ScreenManager_SetScriptCalls(&s_screenScripts);
    UIScript_Hooks().registerFunction = [](const char* name, SQFUNCTION function, const char* returnType,
                                           const char* parameters, const char* help)
    { GetSquirrelManager().RegisterFunction(name, function, returnType, parameters, help); };
    UIScript_Hooks().getMainVM = [] { return GetSquirrelManager().GetMainVM(); };
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    s_chained = manager;
    manager.ShutdownScreenManager = ShutdownScreenManager;
    CVI_SetGameManagerHooks(&manager);
}

// The game text pass reads the ability and perk scripts' metadata and the actor types' texts.
void InstallGameTextSources()
{
    GameTextSources& texts = GameTexts_Sources();
    texts.readScriptMetaData =
        [](const char* path, void (*visit)(const char*, const char*, void*), void* user)
    {
        Script script(path);
        StringMap values = script.ReadMetaData();
        for (const StringMapEntry& entry : values)
        {
            visit(entry.key.CStr(), entry.value.CStr(), user);
        }
    };
    texts.readActorTypeTexts = [](const char* path, String* name, String* description, String* title)
    {
        ActorType* type = ActorTypeRegistry::Global().GetActorType(path, true);
        if (type == nullptr)
        {
            return false;
        }
        for (AIBehavior* behavior : type->properties.behaviors)
        {
            if (behavior != nullptr && behavior->name == "Collectible")
            {
                name->Assign(behavior->parameters.GetString("display_name", ""));
                break;
            }
        }
        const KeyValueStore* values = type->properties.customKeyValues;
        description->Assign(values != nullptr ? values->GetString("description", "") : "");
        title->Assign(values != nullptr ? values->GetString("title", "") : "");
        return true;
    };
}

// UI effects named "*.lua" come from the FX library; the screen manager registers its Lua functions, and the
// developer's Ctrl+E runs its definition files again.
void InstallUIParticleEffects()
{
    Scripting_InstallUIParticles();
    Scripting_InstallUIParticleFX();
    if (ScreenManager_Services().registerParticleLuaFunctions == nullptr)
    {
        ScreenManager_Services().registerParticleLuaFunctions = []
        { GetParticleFXSystem().RegisterLuaFunctions(); };
    }
    // The template set's own Lua state: it holds every Lua function the program registers (those added later
    // too) and answers the set as its owner. A second start lets the first state go; the Lua manager's
    // shutdown releases it.
    if (ScreenManager_Services().createTemplateLuaState == nullptr)
    {
        ScreenManager_Services().createTemplateLuaState = [](UISet* templates) -> void*
        {
            GetLuaManager().ReleaseLuaState(static_cast<lua_State*>(GetScreenManager().templateLuaState));
            GetScreenManager().templateLuaState = nullptr;
            lua_State* state = GetLuaManager().CreateLuaState();
            LuaManager::SetStateUserPointer(state, templates);
            return static_cast<void*>(state);
        };
    }
    if (GetEmberlineHooks().content.ReloadAllParticleEffects == nullptr)
    {
        GetEmberlineHooks().content.ReloadAllParticleEffects = [] { GetParticleFXSystem().ReloadAll(); };
    }
}
} // namespace

void Scripting_InstallHooks()
{
    InstallScreenScripts();
    SetStageServices(&s_stageServices);
    InstallGameTextSources();
    // The unlocks screen's weapon numbers come from the script side.
    ScreenUnlocks_Services().ComputeWeaponDPS = [](const char* path)
    {
        float exact = 0.0f;
        GameScript_ComputeWeaponDPS(path, &exact);
        return exact;
    };
    GameManager::Get().registerLuaFunctions = GameManagerLua_Register;
    InstallUIParticleEffects();
}
