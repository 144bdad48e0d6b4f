// Engine threads with small ids, named recursive mutexes, the synchronize block and the worker pool.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"

class String;
template <typename T> class Array;

// A named recursive mutex. Named mutexes are shared by name; the engine's own locks and platform locks are
// made without a name entry (CVI_CreateMutexObject).
struct cv_mutex_t
{
    char* name;     // heap text, may be empty
    void* handle;   // the platform recursive mutex (heap)
    uint8_t locked; // set after locking, cleared before unlocking; informational only
};

// Text settings of one thread, kept in the thread's block right after its id (used by text drawing).
struct cv_text_state_t
{
    int32_t align;
    float angle;
    float wrap_width;
    float x_scale;
    float y_scale;
    float character_spacing;
    float line_spacing;
    uint8_t markup_disabled;
    uint8_t fixed_width;
};

// Per-thread block of an engine thread (the main thread and every thread made by CV_Threading_CreateThread).
struct cv_thread_block_t
{
    uint32_t id;
    cv_text_state_t text;
};

// Registry entry of a live engine thread.
struct cv_thread_record_t
{
    char* reserved; // freed with the record
    char* name;     // heap copy; null for the main thread's record
    void* handle;   // platform thread handle (pthread_t)
    uint32_t id;
};

// ---------------------------------------------------------------------------------------------------------
// Threading sub-table (slot order of cv_threading_api_t).

// Starts a named engine thread running entry(argument). flags must be 0. Returns the new id, 0 on refusal or
// when the platform could not start the thread.
uint32_t CV_Threading_CreateThread(const char* name, cv_thread_entry_t entry, void* argument, int flags);
// The caller's id: 1 on the main thread, 0 on a thread not started through the engine.
uint32_t CV_Threading_GetCurrentThreadId();
// The mutex of that name, created on first request; an empty or null name always makes a new one.
cv_mutex_t* CV_Threading_GetMutex(const char* name);
bool CV_Threading_IsMainThread();
bool CV_Threading_IsMainThreadOrSynchronized();
int CV_Threading_LockMutex(cv_mutex_t* mutex);
void CV_Threading_DestroyMutex(cv_mutex_t* mutex);
// Queues a task on the two-thread worker pool; refused with a report once the pool has been finished.
void CV_Threading_QueueTask(cv_task_function_t function, void* argument);
void CV_Threading_SleepMilliseconds(uint32_t milliseconds);
// On the main thread inside the engine frame, sleeps with the frame's synchronize lock released, so that a
// thread waiting for a synchronize block runs it meanwhile; the lock is taken back before the frame goes on.
// Elsewhere a plain sleep.
void CV_Threading_SleepOpenToSynchronize(uint32_t milliseconds);
void CV_Threading_SleepNanoseconds(uint64_t nanoseconds);
void CV_Threading_BeginSynchronize();
void CV_Threading_EndSynchronize();
bool CV_Threading_TryLockMutex(cv_mutex_t* mutex);
int CV_Threading_UnlockMutex(cv_mutex_t* mutex);
// Waits until the pool's queue is empty, stops and joins the workers. The pool stays finished afterwards.
void CV_Threading_FinishQueuedTasks();
void CV_Threading_Yield();

// ---------------------------------------------------------------------------------------------------------
// Engine-internal.

// Start-up: the calling thread becomes the main thread (id 1). Safe to call again; repeated calls keep the
// first main thread.
void CVI_InitThreading();
// End of shutdown: frees the registry and the main thread's block.
void CVI_ShutdownThreading();

// Mutex objects outside the named list (engine locks, platform locks). Both accept null.
cv_mutex_t* CVI_CreateMutexObject(const char* name);
void CVI_DestroyMutexObject(cv_mutex_t* mutex);
int CVI_LockMutex(cv_mutex_t* mutex);
int CVI_UnlockMutex(cv_mutex_t* mutex);

// The caller's per-thread block, null on a thread not started through the engine.
cv_thread_block_t* CVI_GetCurrentThreadBlock();
// The caller's registry record (made on first use for the main thread), null on a foreign thread.
cv_thread_record_t* CVI_GetCurrentThreadRecord();
// Live engine threads: the count and their names, for shutdown's wait and report.
int CVI_GetLiveThreadCount();
void CVI_GetLiveThreadNames(Array<String>* names);
// Every registered thread with its id, in registry order; a thread without a name gives an empty text.
void CVI_GetLiveThreads(Array<String>* names, Array<uint32_t>* ids);

// The synchronize lock that the engine frame holds while it works, and the number of workers inside or
// waiting for a synchronize block (the frame yields to them between frames).
void CVI_LockSynchronize();
void CVI_UnlockSynchronize();
int CVI_GetSynchronizeWaiters();

// True once CV_Threading_FinishQueuedTasks has run: later tasks are refused.
bool CVI_IsWorkerPoolFinished();
// A new run in the same process: finishes the pool if it still runs and accepts tasks again.
void CVI_ResetWorkerPool();

// Test seam: replaces the platform thread start (pthread_create's signature); null restores it.
typedef int (*cv_thread_launcher_t)(void* thread, const void* attributes, void* (*body)(void*),
                                    void* argument);
void CVI_SetThreadLauncher(cv_thread_launcher_t launcher);
