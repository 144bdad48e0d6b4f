#include "framework/FrameworkWiring.h"

#include "framework/EmberlineTask.h"
#include "framework/FrameStatistics.h"
#include "framework/ScreenLoadingStage.h"
#include "framework/Timeline.h"

void Framework_InstallHooks()
{
    EmberlineTaskQueue_InstallHooks();
    FrameStatistics_InstallHooks();
    // The stage loading screen queues the world's next-stage task.
    ScreenLoadingStage_Register();
    Timeline_InstallHooks();
    ScreenTimeline_Register();
}
