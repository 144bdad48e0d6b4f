// The background task that loads the next stage: the old stage is freed on the main thread, the game's
// "Stage" implementation loads the level on the task-queue thread, and the stage-ready flag is set back on
// the main thread.
#pragma once

#include "cv/String.h"

class EmberlineTaskLoadNextStage
{
  public:
    explicit EmberlineTaskLoadNextStage(const char* stageName);
    virtual ~EmberlineTaskLoadNextStage() = default;

    // Main thread: counts the load, frees the current stage, clears the stage-ready flag.
    virtual void Prepare();
    // Task-queue thread (or the main thread without multithreaded loading).
    virtual void Process();
    // Main thread: sets the stage-ready flag and ends the count.
    virtual void Finalize();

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
