// Long loading work done in the background, one task at a time: prepared on the main thread, processed on
// the task queue's worker thread and finalised back on the main thread.
#pragma once

#include <atomic>

#include "cv/Array.h"
#include "cv/cv_api.h"

class EmberlineTask
{
  public:
    virtual ~EmberlineTask() = default;
    // Main thread: may touch the stage, the screens and GL resources.
    virtual void Prepare() {}
    // Worker thread ("EmberlineTaskQueue"), or the main thread with NO_MULTITHREADED_LOADING. Main-thread
    // state only inside the threading table's synchronise block.
    virtual void Process() {}
    // Main thread, at the earliest one frame after Process ended.
    virtual void Finalize() {}
};

class EmberlineTaskQueue
{
  public:
    EmberlineTaskQueue() = default;
    EmberlineTaskQueue(const EmberlineTaskQueue&) = delete;
    EmberlineTaskQueue& operator=(const EmberlineTaskQueue&) = delete;
    ~EmberlineTaskQueue();

    void Init();
    // Any thread; the queue owns the task until it deletes it after Finalize.
    void Push(EmberlineTask* task);
    // Waiting tasks; the one being processed is not counted.
    int GetPendingCount();
    // Main thread, once per frame: finalises a processed task, then takes and prepares the next one.
    void Update();
    // Waits for a running task up to 101 x 100 ms; a task still running then is abandoned.
    void Shutdown();

    // The task being processed or waiting for its Finalize.
    EmberlineTask* GetCurrentTask() const { return current; }
    bool IsCurrentTaskDone() const { return done.load(); }
    // -1 follows the product feature NO_MULTITHREADED_LOADING; 0 and 1 choose (tools and tests).
    int processInline = -1;

  private:
    static void WorkerEntry(void* argument);

    cv_mutex_t* mutex = nullptr;
    std::atomic<bool> done{true};
    EmberlineTask* current = nullptr;
    Array<EmberlineTask*> pending;
};

// The framework core's queue.
EmberlineTaskQueue& GetEmberlineTaskQueue();
// Points the core's task-queue steps (start, frame, shutdown) at GetEmberlineTaskQueue().
void EmberlineTaskQueue_InstallHooks();
