// The background task that loads the next stage: the old stage is freed on the main thread, the game's
// "Stage" implementation loads the level on the task-queue thread, and the stage-ready flag is set back on
// the main thread.
#pragma once

#include "cv/String.h"
#include "framework/EmberlineTask.h"

class EmberlineTaskLoadNextStage : public EmberlineTask
{
  public:
    explicit EmberlineTaskLoadNextStage(const char* stageName);

    // Main thread: counts the load, frees the current stage, clears the stage-ready flag.
    void Prepare() override;
    // Task-queue thread (or the main thread without multithreaded loading).
    void Process() override;
    // Main thread: sets the stage-ready flag and ends the count.
    void Finalize() override;

    const char* GetStageName() const { return stageName.CStr(); }

    // The loading screen shows its "Loading" component until the stage is ready.
    static bool IsStageReady();
    static void SetStageReady(bool ready);
    // Background loads in progress (shared with the program's other loads).
    static int GetLoadsInProgress();
    static void AddLoadInProgress(int delta);

  private:
    String stageName;
};
