// The installed neighbours of the stage and the current stage pointer.
#include "world/StageServices.h"

#include "framework/GameStage.h"

namespace
{
StageActorServices s_defaultActorServices;
StageServices s_defaultStageServices;
// Both service pointers start at a default object and return to it when null is set, so their
// getters do not return null. The listener and the current stage have no such default and must be
// checked.
StageActorServices* s_actorServices = &s_defaultActorServices;
StageServices* s_stageServices = &s_defaultStageServices;
StageListener* s_listener = nullptr;
Stage* s_currentStage = nullptr;
} // namespace

StageActorServices* GetStageActorServices()
{
    return s_actorServices;
}

// The pointer is stored without taking ownership, so the installed object must live until it is
// replaced.
void SetStageActorServices(StageActorServices* services)
{
    s_actorServices = services != nullptr ? services : &s_defaultActorServices;
}

StageListener* GetActiveStageListener()
{
    return s_listener;
}

void SetActiveStageListener(StageListener* listener)
{
    s_listener = listener;
}

StageServices* GetStageServices()
{
    return s_stageServices;
}

void SetStageServices(StageServices* services)
{
    s_stageServices = services != nullptr ? services : &s_defaultStageServices;
}

Stage* GetCurrentStage()
{
    return s_currentStage;
}

void SetCurrentStage(Stage* stage)
{
    s_currentStage = stage;
}

// The "Stage" implementation has to be made active first, since the level is loaded through
// whichever implementation is active. If that fails, nothing is loaded.
bool StageServices::LoadLevel(const char* stageName)
{
    if (!GameImplementation_SetActive("Stage"))
    {
        return false;
    }
    GameImplementation* game = GameImplementation_GetActive();
    return game != nullptr && game->LoadLevel(stageName) != 0;
}
