// The stage loading screen: the next-stage task is queued once, only after the screen is fully shown on top,
// and the screen switches to the stage when the task's finalise reports the stage loaded.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "framework/EmberlineTask.h"
#include "framework/ScreenLoadingStage.h"

using namespace sctest;

namespace
{
// The loaded flag is shared by the hooks and the task: a task's finalise sets it, and the screen
// reads it through IsNextStageLoaded to know when to switch. Each test runs frames that update the
// screens and then the task queue, while hooks and task note what happens in one common log. The
// checks then compare counts and positions in that log, so the order of queueing, finalising and
// switching is tested as well as the result.
bool s_loaded = true;

// Loads nothing: each phase notes its name and the stage file, which shows the order and that the
// file name arrived. The name is copied into a string, so the caller's text need not outlive the
// constructor.
class StageTask : public EmberlineTask
{
  public:
    explicit StageTask(const char* file) : stage(file) {}
    void Prepare() override { Note("prepare " + stage); }
    void Process() override { Note("process " + stage); }
    void Finalize() override
    {
        s_loaded = true;
        Note("finalize " + stage);
    }
    std::string stage;
};

class ScreenLoadingStageTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        s_loaded = true;
        EmberlineServiceHooks& services = GetEmberlineHooks().services;
        services.CreateLoadNextStageTask = [](const char* file) -> EmberlineTask*
        {
            Note(std::string("task ") + file);
            return new StageTask(file);
        };
        services.IsNextStageLoaded = [] { return s_loaded; };
        services.SetNextStageLoaded = [](bool loaded) { s_loaded = loaded; };
        ScreenManager_Services().switchScreens = [](const char* names)
        { Note(std::string("switch ") + names); };
        // The queue is set up anew for each test, and TearDown shuts it down and puts
        // processInline back to -1, since the queue is shared.
        GetEmberlineTaskQueue().Init();
        GetEmberlineTaskQueue().processInline = 1;
        screen = ScreenLoadingStage_Register();
        screen->preloaded = true;
    }

    void TearDown() override
    {
        GetEmberlineTaskQueue().Shutdown();
        GetEmberlineTaskQueue().processInline = -1;
        // The manager lets go of its screens before the loading screen is destroyed, so it never
        // holds a pointer to a deleted one.
        GetScreenManager().ResetState();
        ScreenLoadingStage_Destroy();
        ScreenFixture::TearDown();
    }

    // One frame as the program runs it: screens, then the framework core's task queue.
    void Frame(float dt)
    {
        // A task queued during the screens' update can be picked up by the queue in the same
        // frame, but the screen sees its result in the next frame at the earliest.
        Manager().Update(dt);
        GetEmberlineTaskQueue().Update();
    }

    ScreenLoadingStage* screen = nullptr;
};
} // namespace

// The screen is held in its fade by two short frames first, then given time in steps of 0.5 s.
TEST_F(ScreenLoadingStageTest, TheTaskIsQueuedOnceFullyShownAndTheStageFollowsItsFinalise)
{
    Manager().SendScreenMessage(screen, "Stage", "stages/arena.xml");
    // A message with another name must not replace the stage file; the task below still gets
    // arena.xml.
    Manager().SendScreenMessage(screen, "Other", "ignored");
    Manager().PushScreen(screen, 0);
    Frame(0.0f);
    // Still fading in: nothing queued yet.
    Frame(0.1f);
    EXPECT_FALSE(screen->IsTaskQueued());
    EXPECT_EQ(Count("task stages/arena.xml"), 0);

    // Stops at the switch, or after 10 frames so that a screen that never switches fails the
    // checks instead of hanging the test.
    for (int frame = 0; frame < 10 && Count("switch Stage") == 0; ++frame)
    {
        Frame(0.5f);
    }
    EXPECT_EQ(Count("task stages/arena.xml"), 1);
    EXPECT_EQ(Count("switch Stage"), 1);
    EXPECT_LT(IndexOf("task stages/arena.xml"), IndexOf("prepare stages/arena.xml"));
    EXPECT_LT(IndexOf("finalize stages/arena.xml"), IndexOf("switch Stage"));
    EXPECT_TRUE(screen->IsSwitching());

    // Once switching, further frames neither queue again nor switch again.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(Count("task stages/arena.xml"), 1);
    EXPECT_EQ(Count("switch Stage"), 1);
}

// Being shown is not enough: with another screen above it the loading screen queues nothing, even
// after 2.5 s. Both input handlers still report the event as handled, also for a null event.
TEST_F(ScreenLoadingStageTest, AScreenCoveredByAnotherWaitsAndSwallowsInput)
{
    LogScreen* cover = MakeScreen("Cover");
    cover->preloaded = true;
    Manager().PushScreen(screen, 0);
    Manager().PushScreen(cover, 0);
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.5f);
    }
    EXPECT_FALSE(screen->IsTaskQueued());
    EXPECT_TRUE(screen->OnClick(nullptr));
    EXPECT_TRUE(screen->OnInputEvent(nullptr));
}

TEST_F(ScreenLoadingStageTest, WithoutATaskFactoryTheFailureIsReportedAndTheStageFollows)
{
    // Has to come after SetUp, which installs a factory. Without one the screen still goes on to
    // the stage instead of waiting for a task that does not exist.
    GetEmberlineHooks().services.CreateLoadNextStageTask = nullptr;
    Manager().PushScreen(screen, 0);
    for (int frame = 0; frame < 10 && Count("switch Stage") == 0; ++frame)
    {
        Frame(0.5f);
    }
    EXPECT_EQ(Count("switch Stage"), 1);
    // One report for the whole run, not one in every frame.
    EXPECT_EQ(reports.Count("LoadingStage: no task loads the stage"), 1);
}
