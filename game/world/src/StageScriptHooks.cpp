// The stage's calls into its game script; the stage services' script side does the work.
#include "world/Stage.h"
#include "world/StageServices.h"

// These methods keep no script state in the stage; they pass the stage itself along with the event
// to the installed StageServices.
void Stage::SetStageScript(const char* scriptFileName)
{
    GetStageServices()->LoadStageScript(this, scriptFileName);
}

const char* Stage::GetStageScriptFileName()
{
    return GetStageServices()->GetStageScriptFileName(this);
}

void Stage::RunScriptGameStart()
{
    GetStageServices()->StageScriptOnGameStart(this);
}

// UpdateActors calls this in each sub-step after moving the clock, so one frame may run it several
// times.
void Stage::RunScriptUpdate(float timeDelta)
{
    GetStageServices()->StageScriptOnUpdate(this, timeDelta);
}

void Stage::RunScriptActorBirth(StageObject* actor)
{
    if (actor != nullptr)
    {
        GetStageServices()->StageScriptOnActorBirth(this, actor);
    }
}

void Stage::RunScriptActorDeath(StageObject* actor)
{
    if (actor != nullptr)
    {
        GetStageServices()->StageScriptOnActorDeath(this, actor);
    }
}
