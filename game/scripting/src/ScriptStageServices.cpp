// Stage scripts and marker script VMs through the script manager.
#include "scripting/ScriptStageServices.h"

#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"
#include "world/Stage.h"

namespace
{
// Connects stage and marker code to Squirrel through free functions that keep script types out of
// their signatures. The stage calls share ScriptOf, which finds the StageScript in the stage's
// script slot and creates it only for a load that names a file, so the event calls do nothing for
// a stage without one. The calls on an existing VM cast the void pointer back and get the manager
// from the machine itself, not from this pointer, which GetManager replaces with the global
// manager while it is null.
SquirrelManager* s_manager = nullptr;

void DestroyStageScript(void* script)
{
    // Deleting through void would not run the destructor, so the cast back to the real type has to
    // come first.
    delete static_cast<StageScript*>(script);
}

StageScript* ScriptOf(Stage* stage, bool create)
{
    if (stage == nullptr)
    {
        return nullptr;
    }
    if (stage->script == nullptr && create)
    {
        stage->script = new StageScript(scriptstage::GetManager());
        // Set together with the script, so that code holding just the Stage can delete the object
        // without knowing its type.
        stage->scriptDestroy = &DestroyStageScript;
    }
    return static_cast<StageScript*>(stage->script);
}
} // namespace

namespace scriptstage
{
void SetManager(SquirrelManager* manager)
{
    s_manager = manager;
}

SquirrelManager* GetManager()
{
    return s_manager != nullptr ? s_manager : &GetSquirrelManager();
}

bool ExecStageScript(const char* path)
{
    SquirrelManager* manager = GetManager();
    HSQUIRRELVM vm = manager->GetMainVM();
    return vm != nullptr && manager->ExecFile(vm, path);
}

void* CreateScriptVM(const char* path)
{
    SquirrelManager* manager = GetManager();
    HSQUIRRELVM vm = manager->CreateVM();
    if (vm != nullptr)
    {
        // The outcome of the run is not passed on: a non-null return means that the machine
        // exists, not that the file ran.
        manager->ExecFile(vm, path);
    }
    return vm;
}

void ReleaseScriptVM(void* vm)
{
    HSQUIRRELVM machine = static_cast<HSQUIRRELVM>(vm);
    if (machine != nullptr)
    {
        SquirrelManager::FromVM(machine)->ReleaseVM(machine);
    }
}

void CallScriptFunction(void* vm, const char* name)
{
    HSQUIRRELVM machine = static_cast<HSQUIRRELVM>(vm);
    if (machine != nullptr)
    {
        SquirrelManager::FromVM(machine)->CallFunction(machine, name);
    }
}

void CallScriptFunctionWithFloat(void* vm, const char* name, float value)
{
    HSQUIRRELVM machine = static_cast<HSQUIRRELVM>(vm);
    if (machine != nullptr)
    {
        SquirrelManager::FromVM(machine)->CallFunctionWithFloat(machine, name, value);
    }
}

void LoadStageScript(Stage* stage, const char* fileName)
{
    // A stage that never names a script needs no script object.
    bool named = fileName != nullptr && fileName[0] != 0;
    // A null or empty name still reaches Load when the stage already has a script object;
    // otherwise ScriptOf returns null and nothing happens.
    if (StageScript* script = ScriptOf(stage, named))
    {
        script->Load(fileName);
    }
}

void FreeStageScript(Stage* stage)
{
    if (StageScript* script = ScriptOf(stage, false))
    {
        // The object stays in the stage's slot after this, so a later load uses it again instead
        // of creating another.
        script->Free();
    }
}

const char* GetStageScriptFileName(Stage* stage)
{
    StageScript* script = ScriptOf(stage, false);
    const char* name = script != nullptr ? script->GetFileName() : nullptr;
    // Null and empty names both come back as null, so callers have one case to test.
    return name != nullptr && name[0] != 0 ? name : nullptr;
}

void StageScriptOnGameStart(Stage* stage)
{
    if (StageScript* script = ScriptOf(stage, false))
    {
        script->OnGameStart();
    }
}

void StageScriptOnUpdate(Stage* stage, float dt)
{
    if (StageScript* script = ScriptOf(stage, false))
    {
        script->OnUpdate(dt);
    }
}

void StageScriptOnActorBirth(Stage* stage, StageObject* actor)
{
    StageScript* script = ScriptOf(stage, false);
    if (script != nullptr && actor != nullptr)
    {
        // The script receives the actor's handle as an integer, not a pointer to the actor.
        script->OnActorBirth((int)actor->GetHandle());
    }
}

void StageScriptOnActorDeath(Stage* stage, StageObject* actor)
{
    StageScript* script = ScriptOf(stage, false);
    if (script != nullptr && actor != nullptr)
    {
        script->OnActorDeath((int)actor->GetHandle());
    }
}
} // namespace scriptstage
