// Stage scripts and marker script VMs through the script manager.
#include "scripting/ScriptStageServices.h"

#include "scripting/SquirrelManager.h"

namespace
{
SquirrelManager* s_manager = nullptr;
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
} // namespace scriptstage
