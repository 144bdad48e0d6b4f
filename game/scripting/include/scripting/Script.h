// Script files held as text with a VM that has run them (definitions read their metadata from it and start
// further VMs from the same text), and the game script of the stage being played.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/StringMap.h"
#include "squirrel.h"

class SquirrelManager;

class Script
{
  public:
    // Without a manager the program's one serves.
    explicit Script(SquirrelManager* manager = nullptr);
    explicit Script(const char* path, SquirrelManager* manager = nullptr);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    virtual ~Script();

    // Reads the file and runs it in a new VM. A missing file leaves no VM and keeps the previous text. A work
    // budget above 0 (calls and backward jumps) stops the run with an error once spent; the VM keeps no
    // limit.
    void Load(const char* path, int64_t workBudget = 0);
    // The slots of the table that OnMetaDataRead returns, as texts; empty without that function or VM.
    StringMap ReadMetaData();
    // A new VM that has run the kept text (from source) or the file named by `name`; null when the file is
    // missing. The caller owns it and releases it through the manager.
    HSQUIRRELVM CreateInstanceVM(bool fromSource);

    const char* GetSource() const { return source; }
    HSQUIRRELVM GetVM() const { return vm; }

    // Never set by the script itself; owners that create instance VMs from the file set it.
    String name;
    // The file the kept text was read from.
    String sourcePath;

  private:
    SquirrelManager* Manager() const;
    void ReleaseVM();

    SquirrelManager* manager = nullptr;
    char* source = nullptr;
    HSQUIRRELVM vm = nullptr;
};

// The stage's game script: a file named by the stage, run in its own VM, whose hooks the stage calls when
// play starts, on every update and when actors are born or die. Script errors are reported and the stage
// goes on.
class StageScript
{
  public:
    explicit StageScript(SquirrelManager* manager = nullptr);
    StageScript(const StageScript&) = delete;
    StageScript& operator=(const StageScript&) = delete;
    ~StageScript();

    // Replaces the VM (globals do not survive); null or an empty name leaves the stage without a script.
    void Load(const char* fileName);
    // Releases the VM; the name stays until the next load.
    void Free();

    void OnGameStart();
    void OnUpdate(float dt);
    void OnActorBirth(int actorHandle);
    void OnActorDeath(int actorHandle);
    // The stage itself never draws through its script; a draw step that wants the hook calls this.
    void OnDraw();

    const char* GetFileName() const { return fileName.CStr(); }
    HSQUIRRELVM GetVM() const { return vm; }
    bool HasScript() const { return vm != nullptr; }

    bool hasOnGameStart = false;
    bool hasOnUpdate = false;
    bool hasOnDraw = false;
    bool hasOnActorBirth = false;
    bool hasOnActorDeath = false;

  private:
    SquirrelManager* Manager() const;

    SquirrelManager* manager = nullptr;
    String fileName;
    HSQUIRRELVM vm = nullptr;
};
