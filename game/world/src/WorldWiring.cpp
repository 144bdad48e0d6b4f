#include "world/WorldServices.h"

#include "cv/Core.h"
#include "cv/Manager.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectMaterial.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "content/ModelShaderEffects.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"
#include "world/Camera.h"
#include "world/EmberlineTaskLoadNextStage.h"
#include "world/ModelWorldServices.h"
#include "world/Stage.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"
#include "world/StageObject.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

namespace
{
cv_game_manager_hooks_t s_chained = {};

void ScreenSize(int* width, int* height)
{
    ScreenManager& manager = GetScreenManager();
    *width = (int)manager.width;
    *height = (int)manager.height;
}

bool StageState(ShaderEffectStageState* state)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return false;
    }
    state->timeMs = stage->GetTime();
    if (StageObject* camera = stage->GetMainCamera())
    {
        Vector3 position = camera->transform.GetPosition();
        state->cameraPosition[0] = position.x;
        state->cameraPosition[1] = position.y;
        state->cameraPosition[2] = position.z;
    }
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    if (world.GetStageSize != nullptr)
    {
        world.GetStageSize(stage, &state->worldWidth, &state->worldDepth);
    }
    return true;
}

void InitializeShaderEffects()
{
    CV_Core_Log(CV_LOG_INFO, "Emberline: starting the shader effects.");
    ShaderEffectManager::Get()->Initialize();
    PostProcessingEffects::Create();
    // The variant follows the options every frame: at start-up "use_fxaa" is not written yet, and the
    // Graphics page changes it while the game runs.
    GetEmberlineHooks().services.SelectPostProcessing = PostProcessingEffects::SelectCurrent;
    ModelShaderEffects_Install();
    ShaderEffect_SetStageStateHook(StageState);
}

// After the screens are gone and before the script managers stop: the effects go in the reverse order of
// their start, and the stage's services with them.
void ShutdownScreenManager()
{
    if (s_chained.ShutdownScreenManager != nullptr)
    {
        s_chained.ShutdownScreenManager();
    }
    CV_Core_Log(CV_LOG_INFO, "Emberline: stopping the shader effects.");
    ShaderEffect_SetStageStateHook(nullptr);
    GetEmberlineHooks().services.SelectPostProcessing = nullptr;
    ModelShaderEffects_Uninstall();
    GroundEffects::Destroy();
    PostProcessingEffects::Destroy();
    // The screens outlive the effects (a second start in one process keeps them): no component keeps an
    // effect that is about to go.
    // The registry is a ring: each screen once.
    Screen* screen = Screen::GetFirstScreen();
    for (int n = 0; screen != nullptr && n < Screen::GetScreenCount(); ++n, screen = screen->next)
    {
        for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
        {
            screen->uiSet->GetCompByIndex(i)->shader_effect = nullptr;
        }
    }
    ShaderEffectManager::Get()->Shutdown();
    SetStageActorServices(nullptr);
    SetStageServices(nullptr);
    SOCamera_SetScreenSizeFunction(nullptr);
}

void* CreateGroundEffect(const char* name, const char*)
{
    // Both ground effects come as one record; the water asks first and creates it.
    GroundEffects* effects = GroundEffects::Get();
    if (effects->water == nullptr)
    {
        GroundEffects::Create();
    }
    if (name != nullptr && name[0] == 'W')
    {
        return effects->water;
    }
    return effects->diffuseGeneratedTC;
}

void InstallShaderEffectSteps()
{
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    s_chained = manager;
    manager.InitializeShaderEffects = InitializeShaderEffects;
    manager.ShutdownScreenManager = ShutdownScreenManager;
    CVI_SetGameManagerHooks(&manager);
    GetEmberlineHooks().services.CreateGroundEffect = CreateGroundEffect;
}

// The stage loading screen queues the world's next-stage task.
void InstallNextStageTask()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.CreateLoadNextStageTask = [](const char* file) -> EmberlineTask*
    { return new EmberlineTaskLoadNextStage(file); };
    services.IsNextStageLoaded = [] { return EmberlineTaskLoadNextStage::IsStageReady(); };
    services.SetNextStageLoaded = [](bool loaded) { EmberlineTaskLoadNextStage::SetStageReady(loaded); };
}
} // namespace

void World_InstallServices()
{
    World_InstallFrameworkHooks();
    World_InstallStageGameHooks();
    World_InstallParticleServices();
    World_InstallModelServices();
    World_InstallUIModels();
}

void World_InstallHooks()
{
    World_InstallServices();
    SOCamera_SetScreenSizeFunction(ScreenSize);
    InstallShaderEffectSteps();
    InstallNextStageTask();
}
