/*
 * Builds numbered, named threads, recursive mutexes, a synchronize lock, a two-thread task pool
 * and sleeps on top of POSIX threads. CV_Threading_CreateThread hands a ThreadStart to ThreadMain,
 * which puts a block under a thread-specific key and a record in the registry, runs the entry and
 * then undoes both. The id in that block tells later calls which thread they are on; 1 is the
 * thread that called CVI_InitThreading. The registry has its own lock, and a separate list of
 * launched threads lets CVI_ShutdownThreading wait before it frees what they use.
 */
#include "cv/Threading.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <vector>

#include "cv/Array.h"
#include "cv/String.h"
#include "threading/LogBridge.h"

namespace
{

// Carries the launch parameters to the new thread. After a successful launch ThreadMain owns it
// and deletes it; after a failed one CV_Threading_CreateThread does.
struct ThreadStart
{
    cv_thread_entry_t entry;
    char* name;
    void* argument;
    uint32_t id;
    std::atomic<uint8_t> started;
};

// Null is copied as an empty string, so a null result means only that the allocation failed. The
// copy is released with free.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
    {
        text = "";
    }
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != nullptr)
    {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

// Takes untyped pointers to fit cv_thread_launcher_t and keeps the result convention of
// pthread_create: 0 for success, an error number otherwise.
int DefaultLauncher(void* thread, const void* attributes, void* (*body)(void*), void* argument)
{
    return pthread_create(static_cast<pthread_t*>(thread), static_cast<const pthread_attr_t*>(attributes),
                          body, argument);
}

// Set-up state: the thread-specific key, the registry and its lock. Created on first use so that mutexes and
// the pool work even before start-up ran (tools, tests); CVI_InitThreading then claims the main thread.
std::mutex g_setupMutex;
// Stored with release order after the key and the registry lock exist, so a thread that reads true
// with acquire order also sees both of them.
std::atomic<bool> g_ready{false};
pthread_key_t g_key;
// Guards g_records, g_liveThreads and g_nextId while threads are running.
cv_mutex_t* g_registryLock = nullptr;
Array<cv_thread_record_t*> g_records;
// Threads between RegisterThread and UnregisterThread; the main thread passes through neither and
// is not counted.
int g_liveThreads = 0;
// Starts at 2 because 1 is the main thread and 0 stands for a failed launch or a thread without a
// block.
uint32_t g_nextId = 2;
cv_thread_block_t* g_mainBlock = nullptr;
std::atomic<cv_thread_launcher_t> g_launcher{DefaultLauncher};

// Shutdown waits for every thread it started to leave ThreadMain before it frees the registry they
// unregister from: each thread marks itself finished as the last thing it does.
struct LaunchedThread
{
    uint32_t id;
    bool finished;
};
// Made on first use and never destroyed: a thread still finishing when the process exits must not meet
// them torn down.
struct LaunchedThreads
{
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by the mutex above, as are the finished flags in it.
    std::vector<LaunchedThread> list;
};
LaunchedThreads& Launched()
{
    static LaunchedThreads* launched = new LaunchedThreads();
    return *launched;
}

constexpr int kShutdownWaitSeconds = 10;

void MarkThreadFinished(uint32_t id)
{
    std::lock_guard<std::mutex> lock(Launched().mutex);
    for (LaunchedThread& thread : Launched().list)
    {
        if (thread.id == id)
        {
            thread.finished = true;
        }
    }
    Launched().wake.notify_all();
}

// Called with the launched threads' mutex held.
void ForgetFinishedThreads()
{
    // After an erase the next entry slides into position i, so i moves on only when an entry is
    // kept. A list of finished, running, finished ends up with just the running one.
    for (size_t i = 0; i < Launched().list.size();)
    {
        if (Launched().list[i].finished)
        {
            Launched().list.erase(Launched().list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}

// Waits for every thread still listed; answers false when some did not finish in time (whatever they may
// still use is then kept).
bool WaitForAllThreads()
{
    std::unique_lock<std::mutex> lock(Launched().mutex);
    // The predicate is tested again after each MarkThreadFinished. The result of the wait is not
    // needed, because entries left after the clean-up below are the ones that ran out of time.
    Launched().wake.wait_for(lock, std::chrono::seconds(kShutdownWaitSeconds),
                             []
                             {
                                 for (const LaunchedThread& thread : Launched().list)
                                 {
                                     if (!thread.finished)
                                     {
                                         return false;
                                     }
                                 }
                                 return true;
                             });
    ForgetFinishedThreads();
    bool allFinished = Launched().list.empty();
    for (const LaunchedThread& thread : Launched().list)
    {
        CVI_BRIDGE_LOG(1, "Thread #%u still running at shutdown.", thread.id);
    }
    Launched().list.clear();
    return allFinished;
}

void FreeRecord(cv_thread_record_t* record);

// Records still listed at exit (threads never waited for, the main thread's) go with the process.
struct RegistryTeardown
{
    // g_records is defined earlier in this file and so is destroyed later, which means the array
    // still exists here. After a complete CVI_ShutdownThreading it is empty and nothing is left to
    // free.
    ~RegistryTeardown()
    {
        for (cv_thread_record_t* record : g_records)
        {
            FreeRecord(record);
        }
        g_records.Free();
    }
} g_registryTeardown;

// Named mutexes; a leaf lock held only for the list operations.
std::mutex g_namedMutexLock;
Array<cv_mutex_t*>* g_namedMutexes = nullptr;

// Synchronize block.
std::recursive_mutex g_syncMutex;
// How often this thread holds the synchronize lock as the frame (CVI_LockSynchronize).
thread_local int t_frameSyncDepth = 0;
// Rises before the lock is taken, so it includes threads still waiting as well as the holder, and
// each nested begin counts once more.
std::atomic<int> g_syncCount{0};
// Begins of this thread not yet ended; lets CV_Threading_EndSynchronize recognise an unmatched
// call.
thread_local int t_syncDepth = 0;

void EnsureThreading()
{
    if (g_ready.load(std::memory_order_acquire))
    {
        return;
    }
    std::lock_guard<std::mutex> guard(g_setupMutex);
    // Another thread may have completed the set-up while this one waited for the mutex; a second
    // pass would replace the key and lock already in use.
    if (g_ready.load(std::memory_order_relaxed))
    {
        return;
    }
    // The key has no destructor, so a thread's block is not freed on its own at exit;
    // UnregisterThread does that. Nothing called from here on may come back to EnsureThreading,
    // since g_setupMutex is held and not recursive.
    pthread_key_create(&g_key, nullptr);
    g_registryLock = CVI_CreateMutexObject("CVT_TIM");
    g_ready.store(true, std::memory_order_release);
}

// Zeroed except for the id and the text scales, which start at 1. If it returns null, the thread
// runs without a block and its id reads as 0.
cv_thread_block_t* CreateBlock(uint32_t id)
{
    cv_thread_block_t* block = static_cast<cv_thread_block_t*>(calloc(1, sizeof(cv_thread_block_t)));
    if (block == nullptr)
    {
        return nullptr;
    }
    block->id = id;
    block->text.x_scale = 1.0f;
    block->text.y_scale = 1.0f;
    return block;
}

// Only frees the memory; a caller that keeps using g_records has to take the entry out first.
void FreeRecord(cv_thread_record_t* record)
{
    free(record->reserved);
    free(record->name);
    free(record);
}

// Both called with the registry lock held.
int FindRecord(uint32_t id)
{
    for (int i = 0; i < g_records.count; ++i)
    {
        if (g_records[i]->id == id)
        {
            return i;
        }
    }
    return -1;
}

// The new record has no name. RegisterThread sets one right away, while a record made through
// CVI_GetCurrentThreadRecord stays unnamed here.
cv_thread_record_t* AddRecord(uint32_t id)
{
    cv_thread_record_t* record = static_cast<cv_thread_record_t*>(calloc(1, sizeof(cv_thread_record_t)));
    if (record == nullptr)
    {
        return nullptr;
    }
    record->id = id;
    g_records.Add(record);
    return record;
}

// Must run on the new thread itself, because both the key's slot and pthread_self belong to the
// caller.
void RegisterThread(ThreadStart* start)
{
    cv_thread_block_t* block = CreateBlock(start->id);
    pthread_setspecific(g_key, block);
    CVI_LockMutex(g_registryLock);
    ++g_liveThreads;
    int index = FindRecord(start->id);
    cv_thread_record_t* record = index >= 0 ? g_records[index] : AddRecord(start->id);
    if (record != nullptr)
    {
        free(record->name);
        record->name = DuplicateText(start->name);
        record->handle = reinterpret_cast<void*>(pthread_self());
    }
    CVI_UnlockMutex(g_registryLock);
}

void UnregisterThread(uint32_t id)
{
    CVI_LockMutex(g_registryLock);
    --g_liveThreads;
    if (g_liveThreads < 0)
    {
        CVI_BRIDGE_LOG(1, "Thread ref counter reporting %d", g_liveThreads);
    }
    int index = FindRecord(id);
    if (index >= 0)
    {
        cv_thread_record_t* record = g_records[index];
        g_records.RemoveAt(index);
        FreeRecord(record);
    }
    CVI_UnlockMutex(g_registryLock);
    cv_thread_block_t* block = static_cast<cv_thread_block_t*>(pthread_getspecific(g_key));
    // The slot is cleared before the block is freed, so a later lookup on this thread finds null
    // and not freed memory.
    pthread_setspecific(g_key, nullptr);
    free(block);
}

void* ThreadMain(void* argument)
{
    ThreadStart* start = static_cast<ThreadStart*>(argument);
    start->started.store(1);
    RegisterThread(start);
    if (start->entry != nullptr)
    {
        start->entry(start->argument);
    }
    // Copied out because start is deleted before MarkThreadFinished needs the id. That call has to
    // stay last: once it is made, shutdown may destroy the registry lock.
    uint32_t id = start->id;
    UnregisterThread(id);
    free(start->name);
    delete start;
    MarkThreadFinished(id);
    return nullptr;
}

// The worker pool: two threads started by the first queued task, FIFO start order.
struct WorkerPool
{
    struct Task
    {
        cv_task_function_t function;
        void* argument;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::thread> threads;
    std::deque<Task> queue;
    std::atomic<bool> stop{false};

    // Destroying a std::thread that is still joinable ends the process through std::terminate, so
    // the workers are joined here if nobody did so earlier.
    ~WorkerPool() { Finish(); }

    void Run()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return !queue.empty() || stop.load(); });
            if (stop.load())
            {
                return;
            }
            Task task = queue.front();
            queue.pop_front();
            // Released before the task runs, so the other worker can take the next one and the
            // task itself can queue more.
            lock.unlock();
            if (task.function != nullptr)
            {
                task.function(task.argument);
            }
        }
    }

    // Answers false, without storing the task, once the pool has stopped. The workers start on the
    // first call, under the mutex, so two callers cannot both start a pair.
    bool Queue(cv_task_function_t function, void* argument)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stop.load())
            {
                return false;
            }
            if (threads.empty())
            {
                for (int i = 0; i < 2; ++i)
                {
                    threads.emplace_back([this] { Run(); });
                }
            }
            queue.push_back(Task{function, argument});
        }
        wake.notify_one();
        return true;
    }

    // Waits for the queue to empty, then sets stop and joins the workers. An empty queue means
    // only that the last tasks were taken; the join is what waits for them to end. Must not be
    // called from a task, as that worker would have to join itself. A second call finds no threads
    // and returns.
    void Finish()
    {
        for (;;)
        {
            size_t pending;
            {
                std::lock_guard<std::mutex> lock(mutex);
                pending = queue.size();
            }
            if (pending == 0)
            {
                break;
            }
            CV_Threading_SleepNanoseconds(1000);
        }
        // Moved out under the mutex, so that two callers do not join the same thread. The joins
        // happen without the mutex because a worker needs it to wake, see stop and leave.
        std::vector<std::thread> joining;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop.store(true);
            joining.swap(threads);
        }
        wake.notify_all();
        for (std::thread& thread : joining)
        {
            if (thread.joinable())
            {
                thread.join();
            }
        }
    }
};

WorkerPool g_pool;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown.

void CVI_InitThreading()
{
    EnsureThreading();
    std::lock_guard<std::mutex> guard(g_setupMutex);
    // Makes the calling thread the main one. A repeated call changes nothing, and a thread that
    // already has a block cannot take over id 1.
    if (g_mainBlock == nullptr && pthread_getspecific(g_key) == nullptr)
    {
        g_mainBlock = CreateBlock(1);
        pthread_setspecific(g_key, g_mainBlock);
    }
}

void CVI_ShutdownThreading()
{
    bool allFinished = WaitForAllThreads();
    std::lock_guard<std::mutex> guard(g_setupMutex);
    if (!g_ready.load())
    {
        return;
    }
    if (!allFinished)
    {
        // A thread still running may yet lock the registry: it is left in place, not freed.
        return;
    }
    CVI_DestroyMutexObject(g_registryLock);
    g_registryLock = nullptr;
    for (cv_thread_record_t* record : g_records)
    {
        FreeRecord(record);
    }
    g_records.Free();
    g_liveThreads = 0;
    if (g_mainBlock != nullptr)
    {
        // The slot is per thread, so it can be cleared only when shutdown runs on the main thread
        // itself.
        if (pthread_getspecific(g_key) == g_mainBlock)
        {
            pthread_setspecific(g_key, nullptr);
        }
        free(g_mainBlock);
        g_mainBlock = nullptr;
    }
    // With g_ready false again, the next EnsureThreading makes a new key and lock. g_nextId is not
    // reset, so ids go on from where they were.
    pthread_key_delete(g_key);
    g_ready.store(false);
}

// ---------------------------------------------------------------------------------------------------------
// Threads.

uint32_t CV_Threading_CreateThread(const char* name, cv_thread_entry_t entry, void* argument, int flags)
{
    EnsureThreading();
    if (name == nullptr && CVI_BRIDGE_IS_DEVELOPER_MODE())
    {
        CVI_BRIDGE_REPORT(1, "CV_Threading_CreateThread: creating a thread with null name.");
    }
    if (flags != 0)
    {
        CVI_BRIDGE_REPORT(
            1, "CV_Threading_CreateThread: 'flags' must be set to zero - reserved for future use.");
        return 0;
    }

    CVI_LockMutex(g_registryLock);
    uint32_t id = g_nextId;
    // Skips 0xFFFFFFFF, 0 and 1 when the numbers run out: after 0xFFFFFFFE the next id is 2.
    g_nextId = (g_nextId + 1 == 0xFFFFFFFFu) ? 2 : g_nextId + 1;
    CVI_UnlockMutex(g_registryLock);

    ThreadStart* start = new ThreadStart();
    start->entry = entry;
    start->name = DuplicateText(name);
    start->argument = argument;
    start->id = id;
    start->started.store(0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached, so no pthread_join is needed and the system reclaims the thread at its end; the
    // launched list is what shutdown waits on instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int result;
    {
        // Held across the launch so that the thread is listed before it can mark itself finished.
        std::lock_guard<std::mutex> lock(Launched().mutex);
        // Clearing out finished entries at each launch keeps the list from growing with the number
        // of threads started over time.
        ForgetFinishedThreads();
        result = g_launcher.load()(&thread, &attributes, ThreadMain, start);
        if (result == 0)
        {
            Launched().list.push_back(LaunchedThread{id, false});
        }
    }
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // An id that no thread will ever carry would look live to callers waiting on it.
        CVI_BRIDGE_LOG(2, "Error launching thread '%s'.", start->name != nullptr ? start->name : "");
        free(start->name);
        delete start;
        return 0;
    }
    // The local id is returned because after a successful launch start belongs to the thread,
    // which may already have ended and deleted it.
    return id;
}

// Null restores the default. A launcher has to run the body on another thread: it is called with
// the launched threads' mutex held, and ThreadMain takes that mutex at its end.
void CVI_SetThreadLauncher(cv_thread_launcher_t launcher)
{
    g_launcher.store(launcher != nullptr ? launcher : DefaultLauncher);
}

// Null before set-up and on threads that were neither started here nor claimed as the main thread;
// their id is then reported as 0.
cv_thread_block_t* CVI_GetCurrentThreadBlock()
{
    if (!g_ready.load(std::memory_order_acquire))
    {
        return nullptr;
    }
    return static_cast<cv_thread_block_t*>(pthread_getspecific(g_key));
}

uint32_t CV_Threading_GetCurrentThreadId()
{
    cv_thread_block_t* block = CVI_GetCurrentThreadBlock();
    return block != nullptr ? block->id : 0;
}

bool CV_Threading_IsMainThread()
{
    return CV_Threading_GetCurrentThreadId() == 1;
}

// Creates the record on first request, which is how the main thread gets into the registry. The
// record stays owned by the registry and is freed when the thread unregisters or at shutdown, so
// it must not be freed or kept beyond that.
cv_thread_record_t* CVI_GetCurrentThreadRecord()
{
    cv_thread_block_t* block = CVI_GetCurrentThreadBlock();
    if (block == nullptr)
    {
        return nullptr;
    }
    CVI_LockMutex(g_registryLock);
    int index = FindRecord(block->id);
    cv_thread_record_t* record = index >= 0 ? g_records[index] : AddRecord(block->id);
    CVI_UnlockMutex(g_registryLock);
    return record;
}

int CVI_GetLiveThreadCount()
{
    EnsureThreading();
    CVI_LockMutex(g_registryLock);
    int count = g_liveThreads;
    CVI_UnlockMutex(g_registryLock);
    return count;
}

// Appends to both arrays in the same order without clearing them, so if they start out empty,
// names[i] belongs to ids[i].
void CVI_GetLiveThreads(Array<String>* names, Array<uint32_t>* ids)
{
    if (names == nullptr || ids == nullptr)
    {
        return;
    }
    EnsureThreading();
    CVI_LockMutex(g_registryLock);
    for (cv_thread_record_t* record : g_records)
    {
        // A record without a name is listed all the same (the caller shows it as such).
        names->Add(String(record->name));
        ids->Add(record->id);
    }
    CVI_UnlockMutex(g_registryLock);
}

void CVI_GetLiveThreadNames(Array<String>* names)
{
    if (names == nullptr)
    {
        return;
    }
    EnsureThreading();
    CVI_LockMutex(g_registryLock);
    for (cv_thread_record_t* record : g_records)
    {
        if (record->name != nullptr)
        {
            names->Add(String(record->name));
        }
    }
    CVI_UnlockMutex(g_registryLock);
}

// ---------------------------------------------------------------------------------------------------------
// Mutexes.

cv_mutex_t* CVI_CreateMutexObject(const char* name)
{
    cv_mutex_t* mutex = static_cast<cv_mutex_t*>(calloc(1, sizeof(cv_mutex_t)));
    pthread_mutex_t* handle = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
    char* copy = DuplicateText(name);
    if (mutex == nullptr || handle == nullptr || copy == nullptr)
    {
        free(mutex);
        free(handle);
        free(copy);
        return nullptr;
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive: the holder may lock again, and the mutex opens for others after as many unlocks
    // as locks.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(handle, &attributes);
    pthread_mutexattr_destroy(&attributes);
    mutex->name = copy;
    mutex->handle = handle;
    mutex->locked = 0;
    return mutex;
}

void CVI_DestroyMutexObject(cv_mutex_t* mutex)
{
    if (mutex == nullptr)
    {
        return;
    }
    pthread_mutex_t* handle = static_cast<pthread_mutex_t*>(mutex->handle);
    if (handle != nullptr)
    {
        pthread_mutex_destroy(handle);
        free(handle);
    }
    free(mutex->name);
    free(mutex);
}

// Returns the pthread error number. Null gives 0 as well, so 0 alone does not prove that something
// was locked.
int CVI_LockMutex(cv_mutex_t* mutex)
{
    if (mutex == nullptr)
    {
        return 0;
    }
    int result = pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex->handle));
    if (result == 0)
    {
        mutex->locked = 1;
    }
    return result;
}

int CVI_UnlockMutex(cv_mutex_t* mutex)
{
    if (mutex == nullptr)
    {
        return 0;
    }
    mutex->locked = 0;
    return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex->handle));
}

int CV_Threading_LockMutex(cv_mutex_t* mutex)
{
    return CVI_LockMutex(mutex);
}

int CV_Threading_UnlockMutex(cv_mutex_t* mutex)
{
    return CVI_UnlockMutex(mutex);
}

// Unlike CVI_LockMutex, null counts as failure here, because the caller takes true to mean it
// holds a mutex.
bool CV_Threading_TryLockMutex(cv_mutex_t* mutex)
{
    if (mutex == nullptr)
    {
        return false;
    }
    if (pthread_mutex_trylock(static_cast<pthread_mutex_t*>(mutex->handle)) != 0)
    {
        return false;
    }
    mutex->locked = 1;
    return true;
}

cv_mutex_t* CV_Threading_GetMutex(const char* name)
{
    if (name == nullptr)
    {
        name = "";
    }
    cv_mutex_t* mutex = nullptr;
    {
        // Held over both the search and the creation, so two threads asking for one new name get
        // the same mutex.
        std::lock_guard<std::mutex> guard(g_namedMutexLock);
        if (g_namedMutexes == nullptr)
        {
            // Never freed: mutexes handed out may be used until the process ends.
            g_namedMutexes = new Array<cv_mutex_t*>();
            g_namedMutexes->shrinkOnRemove = true;
        }
        // An empty or null name is never looked up: each such call makes a mutex of its own.
        if (name[0] != '\0')
        {
            for (cv_mutex_t* listed : *g_namedMutexes)
            {
                if (strcmp(listed->name, name) == 0)
                {
                    return listed;
                }
            }
        }
        mutex = CVI_CreateMutexObject(name);
        if (mutex == nullptr)
        {
            return nullptr;
        }
        g_namedMutexes->Add(mutex);
    }
    CVI_BRIDGE_DEVPRINT("Created Mutex '%s'..", name);
    return mutex;
}

// Callers that asked for the same name share one object and no holders are counted, so nobody else
// may still be using it.
void CV_Threading_DestroyMutex(cv_mutex_t* mutex)
{
    if (mutex == nullptr)
    {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(g_namedMutexLock);
        if (g_namedMutexes != nullptr)
        {
            // Taken off the list before it is freed, since a search in CV_Threading_GetMutex reads
            // the names of listed mutexes.
            int index = g_namedMutexes->IndexOf(mutex);
            if (index >= 0)
            {
                g_namedMutexes->RemoveAt(index);
            }
        }
    }
    CVI_DestroyMutexObject(mutex);
}

// ---------------------------------------------------------------------------------------------------------
// Synchronize block.

void CV_Threading_BeginSynchronize()
{
    if (CV_Threading_IsMainThread())
    {
        return;
    }
    g_syncCount.fetch_add(1);
    g_syncMutex.lock();
    ++t_syncDepth;
}

void CV_Threading_EndSynchronize()
{
    // An unmatched end would release a lock this thread does not hold.
    if (CV_Threading_IsMainThread() || t_syncDepth == 0)
    {
        return;
    }
    --t_syncDepth;
    g_syncMutex.unlock();
    g_syncCount.fetch_sub(1);
}

bool CV_Threading_IsMainThreadOrSynchronized()
{
    return CV_Threading_IsMainThread() || g_syncCount.load() > 0;
}

void CVI_LockSynchronize()
{
    g_syncMutex.lock();
    ++t_frameSyncDepth;
}

void CVI_UnlockSynchronize()
{
    // Has to be called on the thread that locked, once per lock; the depth counter belongs to that
    // thread.
    --t_frameSyncDepth;
    g_syncMutex.unlock();
}

void CV_Threading_SleepOpenToSynchronize(uint32_t milliseconds)
{
    // Only the frame's own single hold can be lent out; a deeper one would stay held through the sleep.
    bool open = CV_Threading_IsMainThread() && t_frameSyncDepth == 1;
    if (open)
    {
        CVI_UnlockSynchronize();
    }
    CV_Threading_SleepMilliseconds(milliseconds);
    // The depth is back at 0 by now, so the saved flag decides whether to lock again. That may
    // take longer than the sleep if another thread is still in its synchronize block.
    if (open)
    {
        CVI_LockSynchronize();
    }
}

int CVI_GetSynchronizeWaiters()
{
    return g_syncCount.load();
}

// ---------------------------------------------------------------------------------------------------------
// Worker pool.

void CV_Threading_QueueTask(cv_task_function_t function, void* argument)
{
    if (!g_pool.Queue(function, argument))
    {
        CVI_BRIDGE_REPORT(1, "CV_Threading_QueueTask: the worker pool has been finished; task refused.");
    }
}

void CV_Threading_FinishQueuedTasks()
{
    g_pool.Finish();
}

bool CVI_IsWorkerPoolFinished()
{
    return g_pool.stop.load();
}

// Finishes the old workers before it clears stop. The thread list is empty afterwards, so the next
// queued task starts a new pair.
void CVI_ResetWorkerPool()
{
    g_pool.Finish();
    std::lock_guard<std::mutex> lock(g_pool.mutex);
    g_pool.stop.store(false);
}

// ---------------------------------------------------------------------------------------------------------
// Sleeps.

void CV_Threading_SleepMilliseconds(uint32_t milliseconds)
{
    // Whole seconds are slept separately because nanosleep rejects a nanosecond part of one second
    // or more: 2500 becomes 2 s and then 500000000 ns.
    if (milliseconds > 999)
    {
        struct timespec whole = {static_cast<time_t>(milliseconds / 1000), 0};
        // When a signal interrupts the sleep, nanosleep writes the remaining time into its second
        // argument, here the same struct, so the loop sleeps only what is left.
        while (nanosleep(&whole, &whole) != 0 && errno == EINTR)
        {
        }
        milliseconds %= 1000;
    }
    struct timespec rest = {0, static_cast<long>(milliseconds) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR)
    {
    }
}

void CV_Threading_SleepNanoseconds(uint64_t nanoseconds)
{
    // 1500000000 splits into 1 s and 500000000 ns, which keeps the second field below one second.
    struct timespec span = {static_cast<time_t>(nanoseconds / 1000000000ull),
                            static_cast<long>(nanoseconds % 1000000000ull)};
    while (nanosleep(&span, &span) != 0 && errno == EINTR)
    {
    }
}

void CV_Threading_Yield()
{
    sched_yield();
}
