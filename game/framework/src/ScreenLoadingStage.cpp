// The stage loading screen.
#include "framework/ScreenLoadingStage.h"

#include <cstring>

#include "cv/UnsetHook.h"
#include "framework/EmberlineTask.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Sole instance, created by ScreenLoadingStage_Register and deleted by ScreenLoadingStage_Destroy.
ScreenLoadingStage* s_screen = nullptr;

// Does nothing when the screen has no "Loading" component, so a layout without one still works.
void ShowLoading(Screen* screen, bool show, bool animated)
{
    UIComp* loading = screen->GetComp("Loading");
    if (loading == nullptr)
    {
        return;
    }
    if (animated)
    {
        ScreenManager::SetCompVisibleWithAnimation(loading, show);
    }
    else
    {
        ScreenManager::SetCompVisible(loading, show);
    }
}
} // namespace

ScreenLoadingStage::ScreenLoadingStage()
{
    SetName("LoadingStage");
}

ScreenLoadingStage::~ScreenLoadingStage()
{
    // The pointer is cleared after the delete so that nothing running later in destruction finds a
    // dangling one.
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenLoadingStage::Preload()
{
    LoadUISet("ui");
    return true;
}

// Reads as false while the hook is unset, so callers then keep waiting instead of switching.
bool ScreenLoadingStage::IsNextStageLoaded() const
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    return CV_HookSet(services.IsNextStageLoaded, "EmberlineServiceHooks.IsNextStageLoaded") &&
           services.IsNextStageLoaded();
}

void ScreenLoadingStage::Draw()
{
    // The flag can still be true from an earlier load until Update clears it, so taskQueued is
    // tested too. With flag true and taskQueued false, the indicator stays shown.
    ShowLoading(this, !IsNextStageLoaded() || !taskQueued, true);
    DrawComponents();
}

void ScreenLoadingStage::OnEnter()
{
    // Rearms the screen for another load; without this a second visit would stop at the switching
    // test in Update.
    taskQueued = false;
    switching = false;
    ShowLoading(this, true, false);
}

void ScreenLoadingStage::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "Stage") == 0)
    {
        // Update reads this name once, when it creates the task, so the message has to arrive
        // before that. A null value becomes an empty name.
        stageFile.Assign(value != nullptr ? value : "");
    }
}

void ScreenLoadingStage::Update(float)
{
    ScreenManager& manager = GetScreenManager();
    // Once a switch is requested, later updates do nothing until OnEnter clears the flag, so it is
    // requested only once per visit.
    if (manager.editorMode || manager.resizeMode || switching)
    {
        return;
    }
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    // Loading starts once per visit, and only when the screen is fully opaque, on top and not
    // leaving.
    if (!taskQueued && !leaving && alpha >= 1.0f && manager.GetTopScreen() == this)
    {
        taskQueued = true;
        GameStage_BeginLevelLoading();
        // Null asks only whether there is a failure; GiveUp fetches the text.
        if (GameStage_GetLevelContentFailure(nullptr))
        {
            GiveUp();
            return;
        }
        // Cleared before the task exists, otherwise a true left by the previous stage would end
        // the wait at once.
        if (CV_HookSet(services.SetNextStageLoaded, "EmberlineServiceHooks.SetNextStageLoaded"))
        {
            services.SetNextStageLoaded(false);
        }
        EmberlineTask* task =
            CV_HookSet(services.CreateLoadNextStageTask, "EmberlineServiceHooks.CreateLoadNextStageTask")
                ? services.CreateLoadNextStageTask(stageFile.CStr())
                : nullptr;
        if (task == nullptr)
        {
            // Nothing could ever set the flag: go on to the stage rather than wait for ever.
            UI_Report(2, "LoadingStage: no task loads the stage '%s'.", stageFile.CStr());
            if (CV_HookSet(services.SetNextStageLoaded, "EmberlineServiceHooks.SetNextStageLoaded"))
            {
                services.SetNextStageLoaded(true);
            }
            switching = true;
            manager.SwitchScreen("Stage");
            return;
        }
        GetEmberlineTaskQueue().Push(task);
    }
    if (!taskQueued)
    {
        return;
    }
    if (!IsNextStageLoaded())
    {
        // Gives the loader the time of the frame.
        cv_api_t* api = Framework_GetEngineApi();
        if (api != nullptr && api->threading != nullptr && api->threading->SleepMilliseconds != nullptr)
        {
            // Holds the wait to at most about 40 updates a second (1000 / 25).
            api->threading->SleepMilliseconds(25);
        }
        return;
    }
    // Checked again because a failure may be recorded while the task runs, even though the loaded
    // flag is set.
    if (GameStage_GetLevelContentFailure(nullptr))
    {
        GiveUp();
        return;
    }
    switching = true;
    manager.SwitchScreen("Stage");
}

// Call only when a content failure is recorded, as its text goes to both the log and the popup.
void ScreenLoadingStage::GiveUp()
{
    String failure;
    GameStage_GetLevelContentFailure(&failure);
    UI_Report(2, "%s", failure.CStr());
    ScreenManager& manager = GetScreenManager();
    switching = true;
    // Back where levels are chosen, with the reason on screen.
    manager.SwitchScreen("WorldMap");
    manager.ShowPopup("Error", failure.CStr(), "OK", nullptr, nullptr);
}

ScreenLoadingStage* ScreenLoadingStage_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenLoadingStage();
    }
    return s_screen;
}

// Safe to repeat: deleting null does nothing, and the reset lets Register create a new instance.
void ScreenLoadingStage_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
