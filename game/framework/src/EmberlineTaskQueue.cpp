// The framework's background task queue.
#include "cv/FeatureManager.h"
#include "framework/EmberlineTask.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"

namespace
{
// Works through queued tasks one at a time: Update prepares a task, has it processed on a worker
// thread or inline, and a later Update finalises and deletes it. The mutex made in Init guards the
// pending list, while `done` tells the updating thread when it may touch `current` again. Init has
// to come first, because it creates the mutex and resets both.
EmberlineTaskQueue s_queue;

cv_threading_api_t* Threading()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->threading : nullptr;
}

bool RunsInline(int choice)
{
    // A negative choice leaves the decision to the product feature; 0 asks for a worker and a
    // positive value for inline processing.
    return choice >= 0 ? choice != 0 : GetFeatureManager().ProductFeatureExists("NO_MULTITHREADED_LOADING");
}
} // namespace

EmberlineTaskQueue::~EmberlineTaskQueue()
{
    for (EmberlineTask* task : pending)
    {
        delete task;
    }
}

void EmberlineTaskQueue::Init()
{
    current = nullptr;
    done.store(true);
    cv_threading_api_t* threading = Threading();
    mutex = threading != nullptr ? threading->GetMutex(nullptr) : nullptr;
}

// The queue owns the task from here on, so the caller must not delete it.
void EmberlineTaskQueue::Push(EmberlineTask* task)
{
    if (task == nullptr)
    {
        return;
    }
    cv_threading_api_t* threading = Threading();
    if (mutex != nullptr)
    {
        threading->LockMutex(mutex);
    }
    pending.Add(task);
    if (mutex != nullptr)
    {
        threading->UnlockMutex(mutex);
    }
}

// Counts waiting tasks only; the one in `current` has already left the list.
int EmberlineTaskQueue::GetPendingCount()
{
    cv_threading_api_t* threading = Threading();
    if (mutex != nullptr)
    {
        threading->LockMutex(mutex);
    }
    int count = pending.Count();
    if (mutex != nullptr)
    {
        threading->UnlockMutex(mutex);
    }
    return count;
}

void EmberlineTaskQueue::WorkerEntry(void* argument)
{
    EmberlineTaskQueue* queue = static_cast<EmberlineTaskQueue*>(argument);
    queue->current->Process();
    // This must stay last: once `done` reads true, Update may delete the task.
    queue->done.store(true);
}

void EmberlineTaskQueue::Update()
{
    if (current != nullptr)
    {
        if (!done.load())
        {
            return;
        }
        current->Finalize();
        delete current;
        current = nullptr;
    }

    cv_threading_api_t* threading = Threading();
    if (mutex != nullptr)
    {
        threading->LockMutex(mutex);
    }
    if (pending.Count() > 0)
    {
        current = pending[0];
        // Cleared before a worker can exist. Cleared after the start, it could wipe out the
        // worker's own signal, and the task would never be finalised.
        done.store(false);
        pending.RemoveAt(0);
    }
    if (mutex != nullptr)
    {
        threading->UnlockMutex(mutex);
    }
    if (current == nullptr)
    {
        return;
    }

    // Prepare runs after the unlock, so other threads can push while it works.
    current->Prepare();
    // A worker that cannot be started would leave the task undone forever and the loading screen waiting
    // for it; the task then runs here.
    if (!RunsInline(processInline) && threading != nullptr && threading->CreateThread != nullptr &&
        threading->CreateThread("EmberlineTaskQueue", WorkerEntry, this, 0) != 0)
    {
        return;
    }
    // This point is reached by choice or after a failed thread start; only the failure is logged.
    if (!RunsInline(processInline))
    {
        Framework_GetEngineApi()->Log(1,
                                      "EmberlineTaskQueue: no worker thread, processing on the main thread.");
    }
    // Even an inline task is finalised by the next Update, not by this one.
    current->Process();
    done.store(true);
}

void EmberlineTaskQueue::Shutdown()
{
    cv_threading_api_t* threading = Threading();
    if (current != nullptr && !done.load() && threading != nullptr)
    {
        // Waits for at most 101 sleeps of 100 ms, about ten seconds, and stops early once the
        // worker signals.
        for (int step = 0; step < 101 && !done.load(); ++step)
        {
            threading->SleepMilliseconds(100);
        }
    }
    // A finished task is deleted unfinalised; one still running is abandoned to its worker, which still
    // writes `done` when it ends.
    if (current != nullptr && done.load())
    {
        delete current;
    }
    current = nullptr;
    if (mutex != nullptr && threading != nullptr)
    {
        threading->LockMutex(mutex);
    }
    // Tasks never prepared are dropped without their steps.
    for (EmberlineTask* task : pending)
    {
        delete task;
    }
    pending.Free();
    if (mutex != nullptr && threading != nullptr)
    {
        threading->UnlockMutex(mutex);
        threading->DestroyMutex(mutex);
    }
    mutex = nullptr;
}

EmberlineTaskQueue& GetEmberlineTaskQueue()
{
    return s_queue;
}

void EmberlineTaskQueue_InstallHooks()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.InitializeTaskQueue = [] { s_queue.Init(); };
    services.UpdateTaskQueue = [](float) { s_queue.Update(); };
    services.ShutdownTaskQueue = [] { s_queue.Shutdown(); };
}
