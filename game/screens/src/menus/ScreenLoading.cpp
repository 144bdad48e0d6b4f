// The loading screen and its loader thread.
#include "screens/menus/ScreenLoading.h"

#include <cstring>

#include "cv/BlendMode.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Features.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "cv/Threading.h"
#include "cv/cv_api.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"
#include "rules/missions/AchievementManager.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
ScreenLoading* s_screen = nullptr;
ScreenLoadingSteps s_steps;

bool InitializeFramework()
{
    return GetEmberlineCore().Initialize();
}

void LoadEngineAssets()
{
    GetEmberlineCore().LoadEngineAssets();
}

bool PreloadOneScreen()
{
    return Screen::PreloadAll(true);
}

bool IsQuitting()
{
    return Framework_IsQuitSignalled();
}

void CreateGroundEffects()
{
    GetEmberlineCore().CreateGroundEffects();
}

void ProfilesReady(bool reload)
{
    ProfileManager& profiles = ProfileManager::Get();
    if (reload)
    {
        // What is queued for storage (a profile made at start-up, the index) is there before it is read.
        profiles.FlushSaves();
        if (DataManager* data = DataManager::GetFrameworkInstance())
        {
            data->ReleaseDatabaseByName("user://profiles/index.xml");
        }
        profiles.LoadAllProfiles();
        // The missions and the balance are built again from what was read.
        MissionManager::Get().FollowActiveProfile();
        MetaCrystals::Get().ReloadCrystals();
    }
    profiles.SetReadyToLogInProfiles();
}

bool IsIntroSeen()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr && profile->IsAcknowledged("INTRO", "FirstEntry");
}

void MarkIntroSeen()
{
    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
    {
        profile->SetAcknowledged("INTRO", "FirstEntry", true);
    }
}

void SwitchTo(const char* names, bool fade)
{
    if (fade)
    {
        GetScreenManager().SwitchScreen(names);
    }
    else
    {
        GetTimelineTransition().SwitchToScreens(names, 0.0f);
    }
}

void SetVisible(Screen* screen, const char* compName, bool visible, bool animated)
{
    UIComp* comp = screen->GetComp(compName);
    if (comp == nullptr)
    {
        return;
    }
    if (animated)
    {
        ScreenManager::SetCompVisibleWithAnimation(comp, visible);
    }
    else
    {
        ScreenManager::SetCompVisible(comp, visible);
    }
}

// How long a frame of the loading screen lends the frame's lock to the loader, at most.
constexpr int kLoaderLendMilliseconds = 25;

// The account event the platform posts (type 43): its kind, an i32 at byte 8.
constexpr uint32_t kAccountEvent = 43;
constexpr int kAccountEventKind = 8;

// The account manager lives in the platform shell; the program fills these hooks with its flags.
bool IsAccountManagementOn()
{
    const EmberlineServiceHooks& services = GetEmberlineHooks().services;
    return CV_HookSet(services.IsAccountManagementOn, "EmberlineServiceHooks.IsAccountManagementOn") &&
           services.IsAccountManagementOn();
}

bool IsAccountInteractionAllowed()
{
    const EmberlineServiceHooks& services = GetEmberlineHooks().services;
    return CV_HookSet(services.IsAccountInteractionAllowed,
                      "EmberlineServiceHooks.IsAccountInteractionAllowed") &&
           services.IsAccountInteractionAllowed();
}

void PairGamepad(int gamepad)
{
    const EmberlineServiceHooks& services = GetEmberlineHooks().services;
    if (IsAccountManagementOn() &&
        CV_HookSet(services.PairAccountGamepad, "EmberlineServiceHooks.PairAccountGamepad"))
    {
        services.PairAccountGamepad(gamepad);
    }
}

void ResendAchievements()
{
    AchievementManager::Get().ResendAchievements(false);
}

bool IsMultithreaded()
{
    return !CV_Core_IsFeatureEnabled("NO_MULTITHREADED_LOADING");
}

// The pairing buttons: START and A of gamepads 1 to 4.
int PairedGamepadOfKey(int key)
{
    for (int pad = 0; pad < 4; ++pad)
    {
        int base = 800 + 64 * pad;
        if (key == base + 20 || key == base + 26)
        {
            return pad;
        }
    }
    return -1;
}
} // namespace

ScreenLoadingSteps& ScreenLoading_Steps()
{
    return s_steps;
}

void ScreenLoading_ResetSteps()
{
    s_steps = ScreenLoadingSteps();
    s_steps.initializeFramework = InitializeFramework;
    s_steps.loadEngineAssets = LoadEngineAssets;
    s_steps.preloadOneScreen = PreloadOneScreen;
    s_steps.isQuitting = IsQuitting;
    s_steps.createGroundEffects = CreateGroundEffects;
    s_steps.profilesReady = ProfilesReady;
    s_steps.isIntroSeen = IsIntroSeen;
    s_steps.markIntroSeen = MarkIntroSeen;
    s_steps.resendAchievements = ResendAchievements;
    s_steps.switchScreen = SwitchTo;
}

// ---------------------------------------------------------------------------------------------------------
// ScreenLoadingBase

ScreenLoadingBase::ScreenLoadingBase()
{
    SetName("Loading");
}

bool ScreenLoadingBase::Preload()
{
    stopped = CV_Core_IsFeatureEnabled("STOP_AT_LOADING_SCREEN");
    // The manager keeps no pending-load count of its own; the flag alone records the hold.
    holding = !stopped;
    return true;
}

bool ScreenLoadingBase::AreAllScreensPreloaded() const
{
    return GetScreenManager().allScreensPreloaded;
}

void ScreenLoadingBase::OnEnter()
{
    timer = 0;
    profilesLoaded = false;
    waitForPress = waitForPress || (IsAccountManagementOn() && IsAccountInteractionAllowed());
    paired = false;
    SetVisible(this, "Start", false, false);
    CV_Core_CallExtension("HideSplashScreen", "");
}

bool ScreenLoadingBase::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || !AreAllScreensPreloaded())
    {
        return false;
    }
    if (stopped && (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_POINTER_PRESSED))
    {
        stopped = false;
        return true;
    }
    if (!paired && event->type == CV_EVENT_KEY_UP)
    {
        int pad = PairedGamepadOfKey(CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX));
        if (pad >= 0)
        {
            PairGamepad(pad);
            paired = true;
            return true;
        }
    }
    if (event->type == kAccountEvent)
    {
        int32_t kind = CV_EventGet<int32_t>(event, kAccountEventKind);
        if (kind == 1)
        {
            proceed = true;
        }
        else if (kind == 2)
        {
            // The pairing was undone: ask again, or go on where no one may be asked.
            paired = false;
            proceed = !IsAccountInteractionAllowed();
        }
    }
    return false;
}

bool ScreenLoadingBase::OnClick(UIComp*)
{
    if (!AreAllScreensPreloaded())
    {
        return false;
    }
    if (stopped)
    {
        stopped = false;
    }
    else if (!paired)
    {
        PairGamepad(0);
        paired = true;
    }
    return true;
}

void ScreenLoadingBase::Update(float dt)
{
    if (!AreAllScreensPreloaded())
    {
        return;
    }
    timer += dt;
    bool accounts = IsAccountManagementOn();
    if (!proceed)
    {
        if (accounts)
        {
            // No one may be asked to press: the first gamepad is paired after a second.
            if (!IsAccountInteractionAllowed() && !paired && timer >= 1.0f)
            {
                PairGamepad(0);
                paired = true;
            }
        }
        else if (!waitForPress)
        {
            paired = true;
            proceed = true;
        }
    }
    if (proceed && !profilesLoaded)
    {
        if (s_steps.profilesReady != nullptr)
        {
            // Read again only where something else may have changed them since the start read them: a
            // player signing in, or a cloud that other games on the same folder share. Profiles in files of
            // their own were last written by this run.
            bool profilesInCloud =
                CV_Core_IsFeatureEnabled("CLOUD") && ProfileManager::Get().GetSwitches().useCloud;
            s_steps.profilesReady(accounts || profilesInCloud);
        }
        if (accounts && s_steps.resendAchievements != nullptr)
        {
            s_steps.resendAchievements();
        }
        profilesLoaded = true;
    }
    holding = false;
    if (waitForPress)
    {
        SetVisible(this, "Start", !paired, true);
    }
}

// ---------------------------------------------------------------------------------------------------------
// ScreenLoading

ScreenLoading::ScreenLoading() = default;

ScreenLoading::~ScreenLoading()
{
    WaitForLoader(10000);
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenLoading::Preload()
{
    ScreenLoadingBase::Preload();
    // No content yet is no reason to stop the game: the screen then draws nothing of its own.
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Loading: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenLoading::OnEnter()
{
    ScreenLoadingBase::OnEnter();
    groundEffectsCreated = false;
    buttonsShown = false;
    SetVisible(this, "ButtonGroup", false, false);
    SetVisible(this, "Exit", false, false);
    if (Stage* stage = GetCurrentStage())
    {
        stage->Free();
    }
    CV_Core_CallExtension("HideSplashScreen", "");
}

void ScreenLoading::OnLeave()
{
    if (IsLoaderRunning() && !WaitForLoader(30000))
    {
        CV_Core_Log(CV_LOG_ERROR, "Loading: the loader thread is still running as the screen is left.");
    }
}

void ScreenLoading::Unload()
{
    loaderStarted = false;
    loadOnMainThread = false;
    groundEffectsCreated = false;
    loaderDone.store(false, std::memory_order_release);
    loaderFailed.store(false, std::memory_order_release);
}

void ScreenLoading::Draw()
{
    DrawComponents();
    // What is drawn after the screen starts from white, opaque and the normal blend mode.
    cv_api_t* api = Framework_GetEngineApi();
    cv_graphics_api_t* graphics = api != nullptr ? api->graphics : nullptr;
    if (graphics == nullptr)
    {
        return;
    }
    float one = 1.0f;
    if (graphics->SetColor != nullptr)
    {
        graphics->SetColor(&one, &one, &one);
    }
    if (graphics->SetAlpha != nullptr)
    {
        graphics->SetAlpha(&one);
    }
    if (graphics->SetBlendMode != nullptr)
    {
        graphics->SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
}

void ScreenLoading::OnScreenMessage(const char* key, const char* value)
{
    (void)value;
    if (key != nullptr && strcmp(key, "QuickPlay") == 0)
    {
        quickPlay = true;
    }
}

bool ScreenLoading::OnInputEvent(cv_event_t* event)
{
    ScreenLoadingBase::OnInputEvent(event);
    return true;
}

bool ScreenLoading::OnClick(UIComp* comp)
{
    ScreenLoadingBase::OnClick(comp);
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    ScreenManager& manager = GetScreenManager();
    if (strcmp(name, "MainMenu") == 0)
    {
        manager.SwitchScreen("MainMenu");
    }
    else if (strcmp(name, "Qrv") == 0)
    {
        GetEmberlineCore().SetActiveListener("Qrv");
        manager.PushScreenByName("CharacterSelection", 0);
    }
    else if (strcmp(name, "QrvVisualTest") == 0)
    {
        GetEmberlineCore().SetActiveListener("Qrv");
        TimelineStartParameters parameters;
        parameters.resume = false;
        parameters.request = TIMELINE_REQUEST_DEFAULT;
        parameters.store = false;
        GetTimeline().StartEvent("QuillonGameVisualTest", parameters);
    }
    else if (strcmp(name, "Editor") == 0)
    {
        manager.PushScreenByName("Editors", 0);
    }
    else if (strcmp(name, "PerformanceTests") == 0)
    {
        manager.PushScreenByName("PerformanceTests", 0);
    }
    return true;
}

bool ScreenLoading::AreAllScreensPreloaded() const
{
    // The loader's end publishes everything it did; the manager's flag alone is a plain boolean.
    if (loaderStarted && !loadOnMainThread)
    {
        return loaderDone.load(std::memory_order_acquire) && !loaderFailed.load(std::memory_order_acquire) &&
               GetScreenManager().allScreensPreloaded;
    }
    return GetScreenManager().allScreensPreloaded;
}

bool ScreenLoading::StartFramework()
{
    if (s_steps.createListener != nullptr)
    {
        s_steps.createListener();
    }
    if (s_steps.initializeFramework != nullptr && !s_steps.initializeFramework())
    {
        CV_Core_Log(CV_LOG_ERROR, "Loading: the framework failed to start; no screen is preloaded.");
        loaderFailed.store(true, std::memory_order_release);
        return false;
    }
    if (s_steps.loadEngineAssets != nullptr)
    {
        s_steps.loadEngineAssets();
    }
    return true;
}

void ScreenLoading::LoaderThreadMain(void* argument)
{
    ScreenLoading* screen = static_cast<ScreenLoading*>(argument);
    if (screen == nullptr)
    {
        return;
    }
    CV_Core_DeveloperPrint("Spawned loading thread.\n");
    if (screen->StartFramework())
    {
        for (;;)
        {
            bool done = s_steps.preloadOneScreen == nullptr || s_steps.preloadOneScreen();
            if (done || (s_steps.isQuitting != nullptr && s_steps.isQuitting()))
            {
                break;
            }
            // The next screen follows at once; the loader only gives way to the other threads.
            CV_Threading_Yield();
        }
    }
    CV_Core_LogTiming("screens preloaded");
    screen->loaderDone.store(true, std::memory_order_release);
    screen->loaderRunning.store(false, std::memory_order_release);
}

bool ScreenLoading::WaitForLoader(uint32_t milliseconds)
{
    for (uint32_t waited = 0; IsLoaderRunning() && waited < milliseconds; ++waited)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    return !IsLoaderRunning();
}

void ScreenLoading::Update(float dt)
{
    if (!AreAllScreensPreloaded() && loaderStarted && !loadOnMainThread)
    {
        // The loader's synchronize blocks (a script machine for every screen) can only run while the frame
        // lets go of the lock: the wait lends it, or each screen would cost a whole frame. It ends as soon as
        // the loader is done, so that the next screen does not wait out the rest of it.
        for (int waited = 0; waited < kLoaderLendMilliseconds && !AreAllScreensPreloaded(); ++waited)
        {
            CV_Threading_SleepOpenToSynchronize(1);
        }
    }
    if (stopped)
    {
        return;
    }
    ScreenLoadingBase::Update(dt);
    if (proceed && !groundEffectsCreated)
    {
        if (s_steps.createGroundEffects != nullptr)
        {
            s_steps.createGroundEffects();
        }
        groundEffectsCreated = true;
    }
    ScreenManager& manager = GetScreenManager();
    if (manager.GetTopScreen() != this)
    {
        return;
    }
    if (groundEffectsCreated)
    {
        if (timer >= 0.5f && !buttonsShown)
        {
            SetVisible(this, "ButtonGroup", true, true);
            SetVisible(this, "Exit", true, true);
            buttonsShown = true;
        }
        // Once everything is loaded nothing is left to wait for: the next screen follows in the same frame.
        if (s_steps.switchScreen != nullptr)
        {
            // A build without the intro screen goes straight on; the intro stays unseen for a later build.
            bool introExists = Screen::FindScreen("QuillonGameIntro") != nullptr;
            if (!introExists || (s_steps.isIntroSeen != nullptr && s_steps.isIntroSeen()))
            {
                // A returning player waits for no fade to black: the menu follows at once and fades in.
                s_steps.switchScreen(quickPlay ? "WorldMap" : "MainMenu", false);
                quickPlay = false;
            }
            else
            {
                if (Screen* intro = Screen::FindScreen("QuillonGameIntro"))
                {
                    manager.SendScreenMessage(intro, "IntroSourceFile", "animated_intro.xml");
                    manager.SendScreenMessage(intro, "ReturnTarget", "MAINMENU");
                }
                if (s_steps.markIntroSeen != nullptr)
                {
                    s_steps.markIntroSeen();
                }
                s_steps.switchScreen("QuillonGameIntro", true);
            }
        }
    }
    if (!loaderStarted)
    {
        loaderStarted = true;
        loadOnMainThread = !IsMultithreaded();
        if (!loadOnMainThread)
        {
            loaderDone.store(false, std::memory_order_release);
            loaderRunning.store(true, std::memory_order_release);
            if (CV_Threading_CreateThread("Loader", LoaderThreadMain, this, 0) != 0)
            {
                return;
            }
            // Without the thread the work still has to be done: here, one screen per frame.
            CV_Core_Log(CV_LOG_ERROR,
                        "Loading: the loader thread could not be started; loading on the main thread.");
            loaderRunning.store(false, std::memory_order_release);
            loadOnMainThread = true;
        }
        if (!StartFramework())
        {
            return;
        }
    }
    else if (!loadOnMainThread || HasLoaderFailed())
    {
        return;
    }
    if (s_steps.preloadOneScreen != nullptr)
    {
        s_steps.preloadOneScreen();
    }
}

ScreenLoading* ScreenLoading_Register()
{
    if (s_screen == nullptr)
    {
        ScreenLoading_ResetSteps();
        s_screen = new ScreenLoading();
    }
    return s_screen;
}

void ScreenLoading_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
