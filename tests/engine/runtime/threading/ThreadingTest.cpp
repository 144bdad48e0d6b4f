/*
 * Runs the engine's threading layer on real threads: ids and live-thread records, named mutexes,
 * the synchronize lock that a frame shares with its workers, the worker pool, sleeps and shutdown.
 * Thread bodies report through structs of atomics on the test's stack, so each struct has to
 * outlive the thread that writes to it. The usual handshake is that a worker stores its results,
 * raises a flag and then spins until the test releases it, which gives the test a steady moment to
 * inspect engine state. The fixture starts threading and sets the log level before each test,
 * because refusals are checked by searching the console history.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "cv/Array.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/String.h"
#include "cv/Threading.h"

namespace
{

// Polls until the condition holds or two seconds pass.
template <typename Condition> bool WaitFor(Condition condition)
{
    // The steady clock does not jump when the system time is set, so the limit stays two seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the deadline, so one that already holds returns at once. It
    // runs again on each poll, and the callers may give it work to do, as the open-sleep test
    // does.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The starting values are the opposite of what the tests expect from a created thread: id 0, main
// thread true. A check on them can therefore pass only if the thread really wrote its answer.
struct ThreadProbe
{
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    std::atomic<uint32_t> id{0};
    std::atomic<bool> isMain{true};
    std::atomic<bool> mainOrSynchronized{true};
};

void ProbeEntry(void* argument)
{
    ThreadProbe* probe = static_cast<ThreadProbe*>(argument);
    probe->id = CV_Threading_GetCurrentThreadId();
    probe->isMain = CV_Threading_IsMainThread();
    probe->mainOrSynchronized = CV_Threading_IsMainThreadOrSynchronized();
    // Raised last. These atomic stores are ordered, so a test that reads true here also sees the
    // id and the two flags stored above.
    probe->ran = true;
    // Staying in the body keeps the thread in the live list, so its name and the thread count can
    // be checked without a race.
    while (!probe->release)
    {
        CV_Threading_SleepMilliseconds(1);
    }
}

// Has the shape of pthread_create and reports failure through its return value. It does not call
// the entry, so no thread body runs while it is installed.
int FailingLauncher(void*, const void*, void* (*)(void*), void*)
{
    return EAGAIN;
}

// True when a recorded log line contains the text.
bool Logged(const char* text)
{
    // A history line may have a null text, which strstr must not be given. The match is on a part
    // of the line, so any prefix added by the logger does no harm.
    for (const cv_log_line_t& line : CVI_GetConsole()->history)
    {
        if (line.text != nullptr && strstr(line.text, text) != nullptr)
        {
            return true;
        }
    }
    return false;
}

// Fixture that gives each test a running threading layer and a console that records reports from
// info level up.
class ThreadingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_InitThreading();
        CVI_GetConsole()->enabled = 1;
        // Reports are checked in the history: earlier tests may have left a higher threshold.
        savedVerboseLevel = g_cvState.logging_verbose_level;
        g_cvState.logging_verbose_level = CV_LOG_INFO;
        CVI_GetConsole()->verbose_threshold = CV_LOG_INFO;
    }
    void TearDown() override
    {
        // Null brings the normal launcher back. It is repeated here so that a test that stops
        // early cannot leave the failing launcher in place for the next one.
        CVI_SetThreadLauncher(nullptr);
        // Without this, a search of the history in a later test could match a line left by an
        // earlier one.
        CVI_FreeLogHistory(CVI_GetConsole());
        g_cvState.logging_verbose_level = savedVerboseLevel;
    }
    int32_t savedVerboseLevel = 0;
};

} // namespace

TEST_F(ThreadingTest, MainThreadIsOneAndCreatedThreadsCountUpFromTwo)
{
    EXPECT_EQ(CV_Threading_GetCurrentThreadId(), 1u);
    EXPECT_TRUE(CV_Threading_IsMainThread());

    ThreadProbe first;
    ThreadProbe second;
    uint32_t firstId = CV_Threading_CreateThread("First", ProbeEntry, &first, 0);
    uint32_t secondId = CV_Threading_CreateThread("Second", ProbeEntry, &second, 0);
    // Just the lower bound and the step of one are checked, so the test also holds when other
    // tests have already used ids: 2 and 3 pass, and so do 7 and 8.
    EXPECT_GE(firstId, 2u);
    EXPECT_EQ(secondId, firstId + 1);
    ASSERT_TRUE(WaitFor([&] { return first.ran && second.ran; }));
    EXPECT_EQ(first.id, firstId);
    EXPECT_EQ(second.id, secondId);
    EXPECT_FALSE(first.isMain);
    // The created thread is not the main one and no synchronize block is open, so both reasons for
    // a true answer are absent.
    EXPECT_FALSE(first.mainOrSynchronized);

    // Both are registered by name while they run, and gone once they return.
    EXPECT_EQ(CVI_GetLiveThreadCount(), 2);
    Array<String> names;
    CVI_GetLiveThreadNames(&names);
    // The order of the names is not part of the contract, so each is looked up and any index from
    // 0 up will do.
    EXPECT_GE(names.IndexOf(String("First")), 0);
    EXPECT_GE(names.IndexOf(String("Second")), 0);
    first.release = true;
    second.release = true;
    // Waiting for an empty live list also keeps both probes in scope until the threads have
    // finished with them.
    EXPECT_TRUE(WaitFor([] { return CVI_GetLiveThreadCount() == 0; }));
}

TEST_F(ThreadingTest, ThreadsOutsideTheEngineHaveIdZeroAndNoRecord)
{
    // Both variables start with values the engine should not give here, so 0 and null must come
    // from the foreign thread. The made-up pointer is compared but not followed.
    uint32_t id = 99;
    cv_thread_record_t* record = reinterpret_cast<cv_thread_record_t*>(1);
    std::thread foreign(
        [&]
        {
            id = CV_Threading_GetCurrentThreadId();
            record = CVI_GetCurrentThreadRecord();
        });
    // The join orders the thread's writes before the reads below, which is why plain variables are
    // enough here.
    foreign.join();
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(record, nullptr);

    // The main thread's record is made on first use and has no name.
    cv_thread_record_t* main = CVI_GetCurrentThreadRecord();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->id, 1u);
    EXPECT_EQ(main->name, nullptr);
}

TEST_F(ThreadingTest, RefusedAndFailedThreadsReturnZero)
{
    ThreadProbe probe;
    // Set in advance so that a thread that does start leaves its wait loop at once.
    probe.release = true;
    EXPECT_EQ(CV_Threading_CreateThread("Flagged", ProbeEntry, &probe, 1), 0u);

    EXPECT_TRUE(Logged("'flags' must be set to zero"));

    CVI_SetThreadLauncher(FailingLauncher);
    EXPECT_EQ(CV_Threading_CreateThread("NoStart", ProbeEntry, &probe, 0), 0u);
    CVI_SetThreadLauncher(nullptr);
    EXPECT_TRUE(Logged("Error launching thread 'NoStart'."));

    // Gives a thread started by mistake time to show itself. Both refused calls share the probe,
    // so one check of its flag covers them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(probe.ran);
    // A failed launch must also take back any record made for the thread, or shutdown and the
    // count would include a thread that does not exist.
    EXPECT_EQ(CVI_GetLiveThreadCount(), 0);

    // A null name still starts a thread.
    uint32_t id = CV_Threading_CreateThread(nullptr, ProbeEntry, &probe, 0);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return probe.ran.load(); }));
    EXPECT_TRUE(WaitFor([] { return CVI_GetLiveThreadCount() == 0; }));
}

TEST_F(ThreadingTest, NamedMutexesAreSharedByNameOnly)
{
    cv_mutex_t* a = CV_Threading_GetMutex("DATAMAN");
    cv_mutex_t* b = CV_Threading_GetMutex("DATAMAN");
    cv_mutex_t* other = CV_Threading_GetMutex("dataman");
    cv_mutex_t* empty1 = CV_Threading_GetMutex("");
    cv_mutex_t* empty2 = CV_Threading_GetMutex("");
    cv_mutex_t* unnamed = CV_Threading_GetMutex(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other); // names compare case-sensitively
    // An empty name is not a key: each request makes a new mutex. A null name is treated the same
    // way and is stored as an empty string.
    EXPECT_NE(empty1, empty2);
    EXPECT_NE(unnamed, empty1);
    EXPECT_STREQ(unnamed->name, "");
    EXPECT_STREQ(a->name, "DATAMAN");

    // One destroy ends the use of both a and b, since they are the same pointer. The next request
    // must again give a usable mutex of that name, whether or not its address is new.
    CV_Threading_DestroyMutex(a);
    cv_mutex_t* again = CV_Threading_GetMutex("DATAMAN");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "DATAMAN");
    for (cv_mutex_t* m : {again, other, empty1, empty2, unnamed})
    {
        CV_Threading_DestroyMutex(m);
    }
}

TEST_F(ThreadingTest, MutexesAreRecursiveAndExcludeOtherThreads)
{
    cv_mutex_t* mutex = CV_Threading_GetMutex("ThreadingTest.Lock");
    EXPECT_EQ(CV_Threading_LockMutex(mutex), 0);
    EXPECT_EQ(mutex->locked, 1);
    EXPECT_TRUE(CV_Threading_TryLockMutex(mutex)); // recursive on the owner

    bool otherGot = true;
    // The attempt has to come from another thread, as the owner would succeed by recursion. The
    // result starts as true, so false proves that the call was refused.
    std::thread([&] { otherGot = CV_Threading_TryLockMutex(mutex); }).join();
    EXPECT_FALSE(otherGot);

    EXPECT_EQ(CV_Threading_UnlockMutex(mutex), 0);
    // The field drops to 0 at the first of two unlocks, while this thread still holds one level.
    // It is therefore no depth counter and does not show that others can get in.
    EXPECT_EQ(mutex->locked, 0);
    // Pairs with the successful try-lock above. Only after this second unlock can the other thread
    // take the mutex.
    EXPECT_EQ(CV_Threading_UnlockMutex(mutex), 0);
    std::thread(
        [&]
        {
            otherGot = CV_Threading_TryLockMutex(mutex);
            CV_Threading_UnlockMutex(mutex);
        })
        .join();
    EXPECT_TRUE(otherGot);

    // Null is allowed everywhere and does nothing.
    EXPECT_EQ(CV_Threading_LockMutex(nullptr), 0);
    EXPECT_EQ(CV_Threading_UnlockMutex(nullptr), 0);
    // The two ways of locking answer differently for null: the plain lock reports 0, its success
    // code, while the try-lock reports false.
    EXPECT_FALSE(CV_Threading_TryLockMutex(nullptr));
    CV_Threading_DestroyMutex(nullptr);
    CV_Threading_DestroyMutex(mutex);
}

namespace
{
struct SyncProbe
{
    std::atomic<bool> inside{false};
    std::atomic<bool> sawSynchronized{false};
    std::atomic<bool> leave{false};
    std::atomic<bool> done{false};
};

void SyncEntry(void* argument)
{
    SyncProbe* probe = static_cast<SyncProbe*>(argument);
    CV_Threading_BeginSynchronize();
    CV_Threading_BeginSynchronize(); // blocks nest
    probe->sawSynchronized = CV_Threading_IsMainThreadOrSynchronized();
    // Raised after the answer is stored and while the block is still open, so the test can look at
    // the engine from other threads until it sets leave.
    probe->inside = true;
    while (!probe->leave)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    CV_Threading_EndSynchronize();
    CV_Threading_EndSynchronize();
    CV_Threading_EndSynchronize(); // unmatched: ignored
    probe->done = true;
}
} // namespace

TEST_F(ThreadingTest, SynchronizeBlockWaitsForTheFrameAndMarksEveryThread)
{
    // On the main thread the block changes nothing.
    CV_Threading_BeginSynchronize();
    EXPECT_TRUE(CV_Threading_IsMainThreadOrSynchronized());
    CV_Threading_EndSynchronize();
    EXPECT_EQ(CVI_GetSynchronizeWaiters(), 0);

    // While the frame holds the lock, a worker waits at the door.
    SyncProbe probe;
    // The test plays the part of the frame here: holding this lock on the main thread keeps
    // workers out of their blocks.
    CVI_LockSynchronize();
    ASSERT_NE(CV_Threading_CreateThread("Sync", SyncEntry, &probe, 0), 0u);
    // One waiter proves that the worker has reached its begin call, so the pause below tests real
    // blocking and not a slow thread start.
    ASSERT_TRUE(WaitFor([] { return CVI_GetSynchronizeWaiters() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(probe.inside);
    CVI_UnlockSynchronize();

    ASSERT_TRUE(WaitFor([&] { return probe.inside.load(); }));
    EXPECT_TRUE(probe.sawSynchronized);
    bool foreignSees = false;
    // This thread has no engine record and opened no block, yet it gets true. The mark belongs to
    // the whole process, not to the thread that opened the block.
    std::thread([&] { foreignSees = CV_Threading_IsMainThreadOrSynchronized(); }).join();
    EXPECT_TRUE(foreignSees);

    probe.leave = true;
    ASSERT_TRUE(WaitFor([&] { return probe.done.load(); }));
    EXPECT_EQ(CVI_GetSynchronizeWaiters(), 0);
    bool foreignAfter = true;
    std::thread([&] { foreignAfter = CV_Threading_IsMainThreadOrSynchronized(); }).join();
    EXPECT_FALSE(foreignAfter);
    // The frame can take the lock again.
    CVI_LockSynchronize();
    CVI_UnlockSynchronize();
    EXPECT_TRUE(WaitFor([] { return CVI_GetLiveThreadCount() == 0; }));
}

namespace
{
struct ShortSyncProbe
{
    std::atomic<bool> done{false};
};

void ShortSyncEntry(void* argument)
{
    CV_Threading_BeginSynchronize();
    CV_Threading_EndSynchronize();
    // Set after the block has closed, so a false value while the worker is counted as a waiter
    // means that it has not got through.
    static_cast<ShortSyncProbe*>(argument)->done = true;
}
} // namespace

TEST_F(ThreadingTest, TheFrameLendsItsSynchronizeLockWhileItSleepsOpen)
{
    // A worker waiting at the door runs its block while the frame sleeps open.
    ShortSyncProbe first;
    CVI_LockSynchronize();
    ASSERT_NE(CV_Threading_CreateThread("Sync", ShortSyncEntry, &first, 0), 0u);
    ASSERT_TRUE(WaitFor([] { return CVI_GetSynchronizeWaiters() == 1; }));
    // The condition itself does the open sleep, so each poll lends the lock for another 2 ms. A
    // single window could pass before the worker is scheduled.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            CV_Threading_SleepOpenToSynchronize(2);
            return first.done.load();
        }));

    // After the sleep the frame holds the lock again: the next worker waits.
    ShortSyncProbe second;
    ASSERT_NE(CV_Threading_CreateThread("Sync", ShortSyncEntry, &second, 0), 0u);
    // The count is back at one and not two, so the first worker was taken off it when it got in.
    ASSERT_TRUE(WaitFor([] { return CVI_GetSynchronizeWaiters() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(second.done);

    // A frame lock taken twice is not lent out.
    CVI_LockSynchronize();
    CV_Threading_SleepOpenToSynchronize(20);
    EXPECT_FALSE(second.done);
    CVI_UnlockSynchronize();
    CVI_UnlockSynchronize();
    EXPECT_TRUE(WaitFor([&] { return second.done.load(); }));
    EXPECT_TRUE(WaitFor([] { return CVI_GetLiveThreadCount() == 0; }));

    // Without the frame's lock it is a plain sleep.
    CV_Threading_SleepOpenToSynchronize(1);
    CVI_LockSynchronize();
    CVI_UnlockSynchronize();
}

namespace
{
// Shared by the pool tasks of one test. The started list needs the mutex, while the counters and
// the gate are atomics.
struct PoolState
{
    std::mutex lock;
    std::vector<int> started;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::atomic<int> finished{0};
    std::atomic<bool> gate{false};
};

struct PoolTask
{
    PoolState* state;
    int number;
};

void PoolTaskBody(void* argument)
{
    PoolTask* task = static_cast<PoolTask*>(argument);
    PoolState* state = task->state;
    int now = ++state->running;
    int seen = state->maxRunning.load();
    // Raises the maximum without losing a higher value from another task. With now 2 and seen 1 it
    // stores 2; if another task stored 2 first, the failed exchange reloads seen as 2 and the loop
    // ends.
    while (now > seen && !state->maxRunning.compare_exchange_weak(seen, now))
    {
    }
    {
        // The inner scope frees the mutex before the wait on the gate. Holding it there would
        // block the second task and also the test when it reads the list.
        std::lock_guard<std::mutex> guard(state->lock);
        state->started.push_back(task->number);
    }
    while (!state->gate)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Lowered before the body returns, so a task that takes over this worker cannot push the count
    // to 3.
    --state->running;
    ++state->finished;
}

std::atomic<bool> g_lateTaskRan{false};
void LateTask(void*)
{
    g_lateTaskRan = true;
}
} // namespace

// The pool is process-wide and stays finished, so its whole life is one test (begun as a new run).
TEST_F(ThreadingTest, WorkerPoolRunsTwoAtATimeInOrderAndRefusesLateTasks)
{
    CVI_ResetWorkerPool();
    EXPECT_FALSE(CVI_IsWorkerPoolFinished());
    g_lateTaskRan = false;
    PoolState state;
    PoolTask tasks[3] = {{&state, 0}, {&state, 1}, {&state, 2}};
    for (PoolTask& task : tasks)
    {
        CV_Threading_QueueTask(PoolTaskBody, &task);
    }
    CV_Threading_QueueTask(nullptr, nullptr); // a null function is skipped

    // The gate is closed, so the first two tasks cannot end and this count stays put. The pause
    // that follows would let a third worker show up if there were one.
    ASSERT_TRUE(WaitFor([&] { return state.running == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    {
        std::lock_guard<std::mutex> guard(state.lock);
        ASSERT_EQ(state.started.size(), 2u);
        // The third task waits for a free worker: the first two are the ones running.
        EXPECT_TRUE((state.started[0] == 0 && state.started[1] == 1) ||
                    (state.started[0] == 1 && state.started[1] == 0));
    }
    // Has to come before the finish call, which waits for the tasks: with the gate closed they
    // would spin for ever.
    state.gate = true;
    CV_Threading_FinishQueuedTasks();
    // Read without polling, because the finish call returns only after all queued tasks have run,
    // including the third, which had not started when it was called.
    EXPECT_EQ(state.finished, 3);
    EXPECT_EQ(state.maxRunning, 2);
    EXPECT_EQ(state.started.back(), 2);

    EXPECT_TRUE(CVI_IsWorkerPoolFinished());
    CV_Threading_QueueTask(LateTask, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(g_lateTaskRan);
    EXPECT_TRUE(Logged("task refused"));
    CV_Threading_FinishQueuedTasks(); // finishing twice is harmless

    // A new run accepts tasks again.
    CVI_ResetWorkerPool();
    CV_Threading_QueueTask(LateTask, nullptr);
    CV_Threading_FinishQueuedTasks();
    EXPECT_TRUE(g_lateTaskRan);
}

TEST_F(ThreadingTest, SleepsLastAtLeastTheirSpan)
{
    auto start = std::chrono::steady_clock::now();
    // Only lower bounds are checked in this test, as a loaded system may wake a thread late.
    CV_Threading_SleepMilliseconds(1150); // whole second first, then the rest
    auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, std::chrono::milliseconds(1150));

    start = std::chrono::steady_clock::now();
    CV_Threading_SleepNanoseconds(3000000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
    CV_Threading_Yield();
}

namespace
{

struct FinishingProbe
{
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
};

// Still busy for a while after it is released, so that a shutdown that does not wait returns first.
void FinishingEntry(void* argument)
{
    FinishingProbe* probe = static_cast<FinishingProbe*>(argument);
    while (!probe->release)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    CV_Threading_SleepMilliseconds(50);
    probe->finished = true;
}

} // namespace

TEST_F(ThreadingTest, ShutdownWaitsForThreadsStillFinishing)
{
    FinishingProbe probes[3];
    for (FinishingProbe& probe : probes)
    {
        ASSERT_NE(CV_Threading_CreateThread("Finishing", FinishingEntry, &probe, 0), 0u);
    }
    // Shutdown knows nothing of the probes, so they are released first. Each thread is then still
    // busy for about 50 ms when shutdown begins.
    for (FinishingProbe& probe : probes)
    {
        probe.release = true;
    }
    CVI_ShutdownThreading();
    for (FinishingProbe& probe : probes)
    {
        // Checked directly and not with a polling wait, which would hide a shutdown that returned
        // too early.
        EXPECT_TRUE(probe.finished);
    }
    // Starts threading again, so the fixture's clean-up and later tests find it running.
    CVI_InitThreading();
    EXPECT_EQ(CVI_GetLiveThreadCount(), 0);
    EXPECT_EQ(CV_Threading_GetCurrentThreadId(), 1u);
}
