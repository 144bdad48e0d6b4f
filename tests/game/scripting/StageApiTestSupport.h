// Fixture of the stage and game script API tests: a 4 x 4 stage with the spatial index, ground grid, actor
// layer and script side of the stage services, small pools, stand-in actor types under
// "scripting/actors/", and a script manager with both APIs registered whose main VM runs the test code.
#pragma once

#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorStageServices.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "world/GroundGrid.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace scripttest
{
// Builds the process-wide state that stage scripts reach into (registries, object pools, services,
// the current stage) and takes it down again, so that no test sees what another left. The order in
// SetUp matters: pools and services stand before the stage is initialised, and the manager is
// initialised before the two script APIs are registered with it. Tests then send code to the main
// VM through Run, or through Eval when they want a value back as text. Both share one root table,
// so slots set by one call are there for the next.
class StageApiFixture : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        CV_File_AddSearchPath("res://", true);
        CommandWords_InternBuiltIns(CommandWordTable::Global(), g_commandWords);
        ActorAI_RegisterFrameworkAIs(&ActorAIRegistry::Global());
        ActorAIRegistry::Global().InitializePrototypes();
        ActorRendererRegistry::Global().Register(ActorRenderer_CreateFrameworkRenderer("Default", 4));
        LoadFriendGroups("scripting/actors/friend-groups.xml");

        Actors_InstallStageServices();
        // Kinds are numbered from 1 here; each gets room for 16 objects, set before the pool is
        // initialised.
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 16);
        }
        StageObjectPool::Global()->Init();
        SetStageServices(&services);
        SetCurrentStage(&stage);
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));

        ASSERT_TRUE(manager.Init());
        scriptstage::SetManager(&manager);
        RegisterStageScriptAPI(&manager);
        RegisterGameScriptAPI(&manager);
        vm = manager.GetMainVM();
        // Messages from the set-up are dropped, so a test may count reports from zero.
        ClearCaptured();
    }

    void TearDown() override
    {
        SetActiveStageListener(nullptr);
        // The stage gives up its objects while the pools and services they came from still exist;
        // only then are those removed.
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            // Pool sizes are process-wide and would otherwise stay at 16 for later tests.
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        manager.Shutdown();
        scriptstage::SetManager(nullptr);
        ActorTypeRegistry::Global().Clear();
        ActorRendererRegistry::Global().Clear();
        ActorAIRegistry::Global().Clear();
        ClearFriendGroups();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CV_File_RemoveSearchPath("res://");
        ScriptFixture::TearDown();
    }

    std::string Eval(const std::string& expression)
    {
        // If the expression throws, v is not assigned and the text returned is that of the
        // previous Eval.
        manager.ExecString(vm, ("v <- " + expression + ";").c_str());
        return Global(vm, "v");
    }

    void Run(const std::string& code) { manager.ExecString(vm, code.c_str()); }

    SOActor* CreateActor(const char* file, const Vector3& position)
    {
        ActorType* type = ActorTypeRegistry::Global().GetActorType(file, true);
        SOActor* actor =
            type != nullptr ? SOActor_From(stage.CreateActor(type, position, false, 0.0f)) : nullptr;
        // Not fatal, so a null actor is returned to the caller, who must check before using it.
        EXPECT_NE(actor, nullptr) << file;
        return actor;
    }

    // Scripts see handles as plain integers, so this decimal text can be compared with Eval's
    // result or pasted into code.
    static std::string HandleOf(const StageObject* object) { return std::to_string(object->GetHandle()); }

    static constexpr const char* kMonster = "scripting/actors/monster.xml";
    static constexpr const char* kHero = "scripting/actors/hero.xml";
    static constexpr const char* kWall = "scripting/actors/wall.xml";

    Stage stage;
    GroundGridStageServices<ScriptStageServices<SpatialDatabaseStageServices>> services;
    SquirrelManager manager;
    // Owned by the manager and gone after its Shutdown.
    HSQUIRRELVM vm = nullptr;
};
} // namespace scripttest
