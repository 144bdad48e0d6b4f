// The script side of the stage services: ".nut" stages run in the main VM, and the VMs of marker scripts.
// Whoever composes the stage services at start-up adds these to its own class:
// SetStageServices(new ScriptStageServices<SpatialDatabaseStageServices>).
#pragma once

#include "world/StageServices.h"

class SquirrelManager;

namespace scriptstage
{
// The manager whose VMs the stage uses; null restores the program's one.
void SetManager(SquirrelManager* manager);
SquirrelManager* GetManager();

// Runs a stage script in the manager's main VM; false without a main VM or for a missing file.
bool ExecStageScript(const char* path);
// A new VM that has run the file (a missing file is reported and leaves the VM empty).
void* CreateScriptVM(const char* path);
void ReleaseScriptVM(void* vm);
// A missing function or a script error is reported by the manager; the caller goes on.
void CallScriptFunction(void* vm, const char* name);
void CallScriptFunctionWithFloat(void* vm, const char* name, float value);

// The stage's game script kept in Stage::script (made on first use, released with the stage).
void LoadStageScript(Stage* stage, const char* fileName);
void FreeStageScript(Stage* stage);
const char* GetStageScriptFileName(Stage* stage);
void StageScriptOnGameStart(Stage* stage);
void StageScriptOnUpdate(Stage* stage, float dt);
// The hooks receive the actor's handle.
void StageScriptOnActorBirth(Stage* stage, StageObject* actor);
void StageScriptOnActorDeath(Stage* stage, StageObject* actor);
} // namespace scriptstage

template <class Base = StageServices> class ScriptStageServices : public Base
{
  public:
    bool ExecStageScript(Stage*, const char* path) override { return scriptstage::ExecStageScript(path); }
    void* CreateScriptVM(const char* path) override { return scriptstage::CreateScriptVM(path); }
    void ReleaseScriptVM(void* vm) override { scriptstage::ReleaseScriptVM(vm); }
    void CallScriptFunction(void* vm, const char* name) override
    {
        scriptstage::CallScriptFunction(vm, name);
    }
    void CallScriptFunctionWithFloat(void* vm, const char* name, float value) override
    {
        scriptstage::CallScriptFunctionWithFloat(vm, name, value);
    }
    void LoadStageScript(Stage* stage, const char* fileName) override
    {
        scriptstage::LoadStageScript(stage, fileName);
    }
    void FreeStageScript(Stage* stage) override { scriptstage::FreeStageScript(stage); }
    const char* GetStageScriptFileName(Stage* stage) override
    {
        return scriptstage::GetStageScriptFileName(stage);
    }
    void StageScriptOnGameStart(Stage* stage) override { scriptstage::StageScriptOnGameStart(stage); }
    void StageScriptOnUpdate(Stage* stage, float dt) override { scriptstage::StageScriptOnUpdate(stage, dt); }
    void StageScriptOnActorBirth(Stage* stage, StageObject* actor) override
    {
        scriptstage::StageScriptOnActorBirth(stage, actor);
    }
    void StageScriptOnActorDeath(Stage* stage, StageObject* actor) override
    {
        scriptstage::StageScriptOnActorDeath(stage, actor);
    }
};
