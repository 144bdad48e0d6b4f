#include "actors/ActorServices.h"

#include "actors/core/ActorFrameworkHooks.h"
#include "actors/core/ActorStageServices.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorStageGameHooks.h"
#include "actors/render/ActorWorldHooks.h"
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
