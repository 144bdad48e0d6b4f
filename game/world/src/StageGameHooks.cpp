// The stage game's frame members of the framework's world table, over the stage and its main camera.
#include "world/StageGameHooks.h"

#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "world/Camera.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"

namespace
{
SOCamera* MainCamera(Stage* stage)
{
    return stage != nullptr ? static_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
}
} // namespace

void World_InstallStageGameHooks()
{
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    world.IsStagePaused = [](Stage* stage) { return stage != nullptr && stage->IsPaused(); };
    world.UpdateStage = [](Stage* stage, float dt)
    {
        if (stage != nullptr)
        {
            stage->Update(dt);
        }
    };
    world.LoadStage = [](Stage* stage, const char* fileName)
    {
        if (stage != nullptr && fileName != nullptr)
        {
            stage->Load(fileName);
        }
    };
    world.StartStageGame = [](Stage* stage)
    {
        if (stage != nullptr)
        {
            stage->StartGame();
        }
    };
    world.RenderStage = [](Stage* stage)
    {
        if (stage != nullptr)
        {
            stage->Render(MainCamera(stage));
        }
    };
    world.PushCameraTransforms = [](Stage* stage)
    {
        if (SOCamera* camera = MainCamera(stage))
        {
            camera->PushTransforms();
        }
    };
    world.PopCameraTransforms = [](Stage* stage)
    {
        if (SOCamera* camera = MainCamera(stage))
        {
            camera->PopTransforms();
        }
    };
    world.DrawPathfindingConnections = [](Stage* stage)
    {
        if (stage != nullptr)
        {
            Stage_GetPathfinding(stage)->DrawDebug(GetScreenManager().defaultTextFont);
        }
    };
    world.DrawDebugShapes = [](Stage* stage)
    {
        if (stage != nullptr)
        {
            stage->DrawDebugShapes();
        }
    };
    world.GetCameraPerspective = [](Stage* stage, float* nearValue, float* farValue, float* fieldOfView)
    {
        SOCamera* camera = MainCamera(stage);
        if (camera == nullptr)
        {
            return false;
        }
        *nearValue = camera->GetNearZ();
        *farValue = camera->GetFarZ();
        *fieldOfView = camera->GetFieldOfView();
        return true;
    };
}
