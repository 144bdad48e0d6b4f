// Runs arbitrary text through the script manager's ExecString in a fresh VM under a work budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cv/Core.h"
#include "scripting/ScriptEngine.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Runs each input as a script in a VM of its own, then calls main and OnMetaDataRead whether or
// not the text defined them, and releases the VM. One manager, made on the first call with
// silenced reporting, serves all inputs.
int Silent(int, const char*, ...)
{
    return 0;
}

void NoWord(const char*, const char*) {}

bool DeveloperMode()
{
    return true;
}

SquirrelManager* Manager()
{
    static cv_api_t api = {};
    static SquirrelManager* manager = nullptr;
    if (manager == nullptr)
    {
        // Runs before the assignments below so that it cannot overwrite them.
        CVI_InitializeApi(&api);
        api.Report = Silent;
        api.Log = Silent;
        api.RegisterAutocompletion = NoWord;
        api.IsDeveloperModeEnabled = DeveloperMode;
        Scripting_SetEngineApi(&api);
        manager = new SquirrelManager;
        manager->Init();
    }
    return manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
    {
        return 0;
    }
    SquirrelManager* manager = Manager();
    HSQUIRRELVM vm = manager->CreateVM();
    if (vm == nullptr)
    {
        return 0;
    }
    // Must precede ExecString, or a text such as while(true){} would never return.
    sq_setinstructionlimit(vm, 20000);
    // The copy adds the terminator that data lacks.
    std::string text((const char*)data, size);
    manager->ExecString(vm, text.c_str());
    manager->CallFunction(vm, "main");
    manager->CallFunctionReturningTable(vm, "OnMetaDataRead");
    manager->ReleaseVM(vm);
    return 0;
}
