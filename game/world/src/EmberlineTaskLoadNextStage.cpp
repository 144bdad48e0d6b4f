// Next-stage loading task.
#include "world/EmberlineTaskLoadNextStage.h"

#include <atomic>

#include "cv/Core.h"
#include "world/StageLog.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Starts true, so a caller that asks before the first load has been prepared is told the stage is
// ready.
std::atomic<bool> s_stageReady{true};
std::atomic<int> s_loadsInProgress{0};
} // namespace

EmberlineTaskLoadNextStage::EmberlineTaskLoadNextStage(const char* name) : stageName(name) {}

// The counter goes up before anything is torn down and comes down in Finalize only after ready is
// true again. While one load runs, ready can therefore be false only while the counter is above
// zero; swapping either pair of steps would break that.
void EmberlineTaskLoadNextStage::Prepare()
{
    StageDeveloperPrint("EmberlineTaskLoadNextStage prepare.");
    AddLoadInProgress(1);
    if (Stage* stage = GetCurrentStage())
    {
        stage->Free();
    }
    SetStageReady(false);
}

void EmberlineTaskLoadNextStage::Process()
{
    GetStageServices()->LoadLevel(stageName.CStr());
}

void EmberlineTaskLoadNextStage::Finalize()
{
    SetStageReady(true);
    AddLoadInProgress(-1);
    StageDeveloperPrint("EmberlineTaskLoadNextStage finalize.");
}

bool EmberlineTaskLoadNextStage::IsStageReady()
{
    return s_stageReady.load();
}

void EmberlineTaskLoadNextStage::SetStageReady(bool ready)
{
    s_stageReady.store(ready);
}

int EmberlineTaskLoadNextStage::GetLoadsInProgress()
{
    return s_loadsInProgress.load();
}

void EmberlineTaskLoadNextStage::AddLoadInProgress(int delta)
{
    s_loadsInProgress.fetch_add(delta);
}
