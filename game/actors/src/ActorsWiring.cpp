#include "actors/ActorServices.h"

#include "actors/core/ActorFrameworkHooks.h"
#include "actors/core/ActorStageServices.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorStageGameHooks.h"
#include "actors/render/ActorWorldHooks.h"
#include "actors/types/ActorType.h"
#include "content/ModelManager.h"
#include "cv/Manager.h"
#include "world/StageRenderer.h"

void Actors_InstallServices()
{
    Actors_InstallFrameworkHooks();
    Actors_InstallStageServices();
    Actors_InstallStageGameHooks();
    Actors_InstallWorldHooks();
    // Blob shadows go into the stage renderer's ground queue of the pass being drawn.
    ActorRenderer_SetGroundQueueLookup(StageRenderer_GetShadowQueue);
}

void Actors_InstallHooks()
{
    Actors_InstallServices();
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    // Shutdown step 8: the screens and stages are gone by now, so no instance still draws a model. The actor
    // types hold models of their own: they go first, so that none releases a freed model at exit.
    manager.FreeAllModels = []
    {
        ActorTypeRegistry::Global().Clear();
        ModelManager::GetInstance()->FreeAllModels();
    };
    CVI_SetGameManagerHooks(&manager);
}
