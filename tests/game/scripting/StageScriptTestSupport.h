// Fixture of the script tests that need a stage: small object pools, a 4 x 4 stage made current, and an
// initialised script manager whose main VM the tests run code in; the same with the script side of the stage
// services installed.
#pragma once

#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace scripttest
{
class StageScriptFixture : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 8);
        }
        StageObjectPool::Global()->Init();
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));
        SetCurrentStage(&stage);
        ASSERT_TRUE(manager.Init());
        vm = manager.GetMainVM();
        ClearCaptured();
    }

    void TearDown() override
    {
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        manager.Shutdown();
        ScriptFixture::TearDown();
    }

    std::string Eval(const std::string& expression)
    {
        manager.ExecString(vm, ("v <- " + expression + ";").c_str());
        return Global(vm, "v");
    }

    void Run(const std::string& code) { manager.ExecString(vm, code.c_str()); }

    StageObject* NewObject(uint32_t kind = SO_KIND_LIGHT)
    {
        StageObject* object = stage.CreateStageObject(kind, Vector3{});
        EXPECT_NE(object, nullptr);
        return object;
    }

    static std::string HandleOf(StageObject* object) { return std::to_string(object->GetHandle()); }

    Stage stage;
    SquirrelManager manager;
    HSQUIRRELVM vm = nullptr;
};

class StageServicesScriptFixture : public StageScriptFixture
{
  protected:
    void SetUp() override
    {
        StageScriptFixture::SetUp();
        SetStageServices(&services);
        scriptstage::SetManager(&manager);
        RegisterStageScriptAPI(&manager);
    }
    void TearDown() override
    {
        // Markers and the stage's script give their VMs back through the services while the stage is freed.
        StageScriptFixture::TearDown();
        SetStageServices(nullptr);
        scriptstage::SetManager(nullptr);
    }

    ScriptStageServices<StageServices> services;
};
} // namespace scripttest
