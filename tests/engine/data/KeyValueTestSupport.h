// Counting stand-ins for the resources and stage objects that key values look up through their hooks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/Core.h"
#include "cv/KeyValue.h"

// One named resource of a fake registry.
struct FakeResource
{
    std::string name;
};

// Installs counting lookups for one resource kind while it lives; "!missing" answers null.
class FakeResources
{
  public:
    explicit FakeResources(int kind) : kind(kind)
    {
        cv_key_value_resource_hooks_t hooks = {&Acquire, &Release, &GetName, this};
        CVI_KeyValue_SetResourceHooks(kind, &hooks);
    }
    ~FakeResources() { CVI_KeyValue_SetResourceHooks(kind, nullptr); }

    int acquired = 0;
    int released = 0;
    std::vector<std::string> asked;
    std::map<std::string, std::unique_ptr<FakeResource>> byName;

  private:
    static void* Acquire(const char* name, void* user)
    {
        FakeResources* self = (FakeResources*)user;
        ++self->acquired;
        self->asked.emplace_back(name);
        if (std::string(name) == "!missing")
        {
            return nullptr;
        }
        std::unique_ptr<FakeResource>& slot = self->byName[name];
        if (!slot)
        {
            slot.reset(new FakeResource{name});
        }
        return slot.get();
    }
    static void Release(void*, void* user) { ++((FakeResources*)user)->released; }
    static const char* GetName(const void* resource, void*)
    {
        return ((const FakeResource*)resource)->name.c_str();
    }

    int kind;
};

// A stage whose handle table holds fake objects; a freed object keeps its memory but changes its serial.
struct FakeStageObject
{
    int handle = 0;
    uint32_t serial = 1;
};

class FakeStage
{
  public:
    explicit FakeStage(int slots) : objects(slots)
    {
        for (int i = 0; i < slots; ++i)
        {
            objects[i].handle = i;
            objects[i].serial = 100 + i;
        }
        cv_key_value_stage_hooks_t hooks = {&GetObject, &GetSerial, &GetHandle, this};
        CVI_KeyValue_SetStageHooks(&hooks);
    }
    ~FakeStage() { CVI_KeyValue_SetStageHooks(nullptr); }

    StageObject* At(int slot) { return (StageObject*)&objects[slot]; }
    void Free(int slot) { objects[slot].serial += 1000; }

    bool current = true;
    std::vector<FakeStageObject> objects;

  private:
    static StageObject* GetObject(int number, void* user)
    {
        FakeStage* self = (FakeStage*)user;
        // Slot 0 never holds an object.
        if (!self->current || number <= 0 || number >= (int)self->objects.size())
        {
            return nullptr;
        }
        return self->At(number);
    }
    static uint32_t GetSerial(const StageObject* object, void*)
    {
        return ((const FakeStageObject*)object)->serial;
    }
    static int GetHandle(const StageObject* object, void*)
    {
        return ((const FakeStageObject*)object)->handle;
    }
};

// Runs with the program descriptor's developer flag set.
class DeveloperMode
{
  public:
    DeveloperMode()
    {
        previous = CVI_GetCurrentProgram();
        program = cv_program_t();
        program.parameters.developer_mode = 1;
        CVI_SetCurrentProgram(&program);
    }
    ~DeveloperMode() { CVI_SetCurrentProgram(previous); }

  private:
    cv_program_t program;
    cv_program_t* previous;
};
