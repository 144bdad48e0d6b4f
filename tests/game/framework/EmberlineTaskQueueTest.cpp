// The background task queue: prepare and finalise on the main thread, process on a worker, one task at a
// time, and what shutdown does with tasks that are running or still waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/EmberlineTask.h"

namespace
{
std::mutex s_stepsMutex;
std::vector<std::string> s_steps;

void Step(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_stepsMutex);
    s_steps.push_back(text);
}

std::vector<std::string> Steps()
{
    std::lock_guard<std::mutex> lock(s_stepsMutex);
    return s_steps;
}

// Logs its steps with the thread each ran on; Process may wait for a gate or fail.
class LogTask : public EmberlineTask
{
  public:
    LogTask(const char* taskName, std::thread::id mainThread) : name(taskName), main(mainThread) {}
    ~LogTask() override { Step("delete " + name); }
    void Prepare() override { Step("prepare " + name + Where()); }
    void Process() override
    {
        while (gate != nullptr && !gate->load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (fails)
        {
            // The task's own business: the queue neither knows nor cares.
            Step("process failed " + name + Where());
            return;
        }
        Step("process " + name + Where());
    }
    void Finalize() override { Step("finalize " + name + Where()); }

    std::string Where() const { return std::this_thread::get_id() == main ? " main" : " worker"; }

    std::string name;
    std::thread::id main;
    std::atomic<bool>* gate = nullptr;
    bool fails = false;
};

class EmberlineTaskQueueTest : public fwtest::FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        s_steps.clear();
        queue.Init();
    }

    void TearDown() override
    {
        queue.Shutdown();
        FrameworkFixture::TearDown();
    }

    LogTask* Make(const char* name) { return new LogTask(name, std::this_thread::get_id()); }

    // Until the current task's worker has finished (bounded, so that a broken queue fails instead of
    // hanging the test run).
    void WaitForWorker()
    {
        for (int i = 0; i < 2000 && !queue.IsCurrentTaskDone(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(queue.IsCurrentTaskDone());
    }

    EmberlineTaskQueue queue;
};
} // namespace

TEST_F(EmberlineTaskQueueTest, TwoTasksRunOneAfterTheOtherWithProcessOnAWorker)
{
    std::atomic<bool> gate{false};
    LogTask* first = Make("A");
    first->gate = &gate;
    queue.Push(first);
    queue.Push(Make("B"));
    EXPECT_EQ(queue.GetPendingCount(), 2);

    queue.Update();
    EXPECT_EQ(queue.GetCurrentTask(), first);
    // The task being processed is not counted.
    EXPECT_EQ(queue.GetPendingCount(), 1);
    // While the worker runs, frames go on without finalising or taking the next task.
    queue.Update();
    queue.Update();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"prepare A main"}));

    gate.store(true);
    WaitForWorker();
    // Finalised one frame after processing; the second task starts in that same update.
    queue.Update();
    WaitForWorker();
    queue.Update();
    EXPECT_EQ(queue.GetCurrentTask(), nullptr);
    EXPECT_EQ(queue.GetPendingCount(), 0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"prepare A main", "process A worker", "finalize A main",
                                                 "delete A", "prepare B main", "process B worker",
                                                 "finalize B main", "delete B"}));
}

TEST_F(EmberlineTaskQueueTest, InlineProcessingPreparesAndProcessesInOneUpdateAndFinalisesInTheNext)
{
    queue.processInline = 1;
    queue.Push(Make("A"));
    queue.Update();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"prepare A main", "process A main"}));
    EXPECT_TRUE(queue.IsCurrentTaskDone());
    queue.Update();
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"prepare A main", "process A main", "finalize A main", "delete A"}));
}

TEST_F(EmberlineTaskQueueTest, AFailingTaskIsStillFinalisedAndTheQueueGoesOn)
{
    LogTask* failing = Make("A");
    failing->fails = true;
    queue.Push(failing);
    queue.Push(Make("B"));
    for (int frame = 0; frame < 4; ++frame)
    {
        queue.Update();
        WaitForWorker();
    }
    EXPECT_EQ(Steps(), (std::vector<std::string>{"prepare A main", "process failed A worker",
                                                 "finalize A main", "delete A", "prepare B main",
                                                 "process B worker", "finalize B main", "delete B"}));
}

TEST_F(EmberlineTaskQueueTest, ShutdownWaitsForTheRunningTaskAndDropsWaitingOnesUnprepared)
{
    std::atomic<bool> gate{false};
    LogTask* running = Make("A");
    running->gate = &gate;
    queue.Push(running);
    queue.Push(Make("B"));
    queue.Update();

    std::thread opener(
        [&gate]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            gate.store(true);
        });
    queue.Shutdown();
    opener.join();
    // The running task ended within the wait; neither task is finalised, the waiting one never prepared.
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"prepare A main", "process A worker", "delete A", "delete B"}));
    EXPECT_EQ(queue.GetCurrentTask(), nullptr);
    EXPECT_EQ(queue.GetPendingCount(), 0);
}

TEST_F(EmberlineTaskQueueTest, ATaskPushedFromAnotherThreadWaitsForTheNextUpdate)
{
    LogTask* task = Make("T");
    std::thread pusher([this, task] { queue.Push(task); });
    pusher.join();
    EXPECT_EQ(queue.GetPendingCount(), 1);
    queue.processInline = 1;
    queue.Update();
    queue.Update();
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"prepare T main", "process T main", "finalize T main", "delete T"}));
}

TEST_F(EmberlineTaskQueueTest, AWorkerThatCannotStartLeavesTheTaskToTheMainThreadInsteadOfHanging)
{
    cv_threading_api_t threading = *api.threading;
    threading.CreateThread = [](const char*, cv_thread_entry_t, void*, int) -> uint32_t { return 0; };
    cv_threading_api_t* original = api.threading;
    api.threading = &threading;
    queue.Push(Make("A"));
    queue.Update();
    EXPECT_TRUE(queue.IsCurrentTaskDone());
    queue.Update();
    api.threading = original;
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"prepare A main", "process A main", "finalize A main", "delete A"}));
}
