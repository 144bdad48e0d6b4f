// Script files and the stage's game script.
#include "scripting/Script.h"

#include <cstdlib>

#include "ScriptSupport.h"
#include "scripting/SquirrelManager.h"

// Loads Squirrel scripts into VMs obtained from a manager and gives those VMs back to it. One
// class keeps a file's text together with the VM that ran it, and can make further instance VMs
// from that text or from a named file. The other holds the stage's script, looks up its event
// functions once after loading and forwards game events to those that exist. Both fall back to the
// global manager when constructed without an owner, and both release their old VM before loading
// again.
Script::Script(SquirrelManager* owner) : manager(owner) {}

Script::Script(const char* path, SquirrelManager* owner) : manager(owner)
{
    Load(path);
}

Script::~Script()
{
    // The text comes from ScriptReadFile, which allocates it with malloc, so it is released with
    // free and not delete.
    free(source);
    source = nullptr;
    ReleaseVM();
}

SquirrelManager* Script::Manager() const
{
    return manager != nullptr ? manager : &GetSquirrelManager();
}

void Script::ReleaseVM()
{
    if (vm != nullptr)
    {
        Manager()->ReleaseVM(vm);
        vm = nullptr;
    }
}

void Script::Load(const char* path, int64_t workBudget)
{
    // Goes before the read, so a failed reload does not leave the VM of the previous file running.
    ReleaseVM();
    char* data = nullptr;
    uint64_t size = 0;
    // A file that is missing (or refused as too large) leaves the script without a VM and its old text.
    if (ScriptReadFile(path, &data, &size) != SCRIPT_FILE_OK)
    {
        return;
    }
    // The old text is dropped only once the new one has been read.
    free(source);
    source = data;
    sourcePath.Assign(path);
    vm = Manager()->CreateVM();
    if (vm == nullptr)
    {
        return;
    }
    // The limit is set between creating the VM and running the text, so that it covers the file's
    // top-level code; a budget of 0 or less sets none.
    if (workBudget > 0)
    {
        sq_setinstructionlimit(vm, (SQInteger)workBudget);
    }
    // Run as a text under the file's name, so that compile errors name the file.
    Manager()->ExecString(vm, source, path);
    // Set back to 0 so that the load budget does not carry over into later calls on this VM.
    if (workBudget > 0)
    {
        sq_setinstructionlimit(vm, 0);
    }
}

StringMap Script::ReadMetaData()
{
    if (vm == nullptr || !Manager()->FunctionExists(vm, "OnMetaDataRead"))
    {
        return StringMap();
    }
    return Manager()->CallFunctionReturningTable(vm, "OnMetaDataRead");
}

// The new VM is separate from the script's own and is not kept here: the caller has to release it
// through the manager. The result is either a VM whose code ran or null.
HSQUIRRELVM Script::CreateInstanceVM(bool fromSource)
{
    SquirrelManager* owner = Manager();
    HSQUIRRELVM instance = owner->CreateVM();
    if (instance == nullptr)
    {
        return nullptr;
    }
    bool ran = fromSource
                   ? owner->ExecString(instance, source, name.IsEmpty() ? sourcePath.CStr() : name.CStr())
                   : owner->ExecFile(instance, name.CStr());
    if (!ran)
    {
        owner->ReleaseVM(instance);
        return nullptr;
    }
    return instance;
}

StageScript::StageScript(SquirrelManager* owner) : manager(owner) {}

StageScript::~StageScript()
{
    Free();
}

SquirrelManager* StageScript::Manager() const
{
    return manager != nullptr ? manager : &GetSquirrelManager();
}

void StageScript::Load(const char* name)
{
    Free();
    fileName.Assign(name);
    if (fileName.IsEmpty())
    {
        return;
    }
    SquirrelManager* owner = Manager();
    vm = owner->CreateVM();
    if (vm == nullptr)
    {
        return;
    }
    // A missing file has been reported and leaves an empty VM: the stage runs without hooks.
    owner->ExecFile(vm, fileName.CStr());
    // Looked up once per load, so that an event the script does not define costs a test and no
    // search at each frame or actor.
    hasOnGameStart = owner->FunctionExists(vm, "OnGameStart");
    hasOnUpdate = owner->FunctionExists(vm, "OnUpdate");
    hasOnDraw = owner->FunctionExists(vm, "OnDraw");
    hasOnActorBirth = owner->FunctionExists(vm, "OnActorBirth");
    hasOnActorDeath = owner->FunctionExists(vm, "OnActorDeath");
}

// The event flags keep their old values here, which is why each event also tests the VM.
void StageScript::Free()
{
    if (vm != nullptr)
    {
        Manager()->ReleaseVM(vm);
        vm = nullptr;
    }
}

void StageScript::OnGameStart()
{
    if (vm != nullptr && hasOnGameStart)
    {
        Manager()->CallFunction(vm, "OnGameStart");
    }
}

void StageScript::OnUpdate(float dt)
{
    if (vm != nullptr && hasOnUpdate)
    {
        Manager()->CallFunctionWithFloat(vm, "OnUpdate", dt);
    }
}

void StageScript::OnActorBirth(int actorHandle)
{
    if (vm != nullptr && hasOnActorBirth)
    {
        Manager()->CallFunctionWithInteger(vm, "OnActorBirth", actorHandle);
    }
}

void StageScript::OnActorDeath(int actorHandle)
{
    if (vm != nullptr && hasOnActorDeath)
    {
        Manager()->CallFunctionWithInteger(vm, "OnActorDeath", actorHandle);
    }
}

void StageScript::OnDraw()
{
    if (vm != nullptr && hasOnDraw)
    {
        Manager()->CallFunction(vm, "OnDraw");
    }
}
