// The layers above the framework plugged into it, each by its own install, in the order their tables chain:
// the screen manager, the world, the actors, the rules, the screens, the developer tools, the scripts and the
// framework's own later steps. Only the executable sees every layer at once, so what joins layers that do not
// see each other lives here: the mods mounted before the framework starts (the editors' mod manager) and the
// platform's accounts over the screens, the timeline and the campaign.
#include <cstring>

#include "EmberlineHost.h"
#include "actors/ActorServices.h"
#include "cv/AccountManager.h"
#include "cv/Core.h"
#include "cv/LocalizationManager.h"
#include "cv/Manager.h"
#include "cv/Threading.h"
#include "editors/EditorsRegistration.h"
#include "editors/mods/ModManager.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/FrameworkWiring.h"
#include "framework/Timeline.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/RulesServices.h"
#include "rules/progress/MetaGame.h"
#include "screens/ScreensWiring.h"
#include "screens/menus/ScreenLoading.h"
#include "scripting/ScriptingWiring.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/StageDefinition.h"
#include "world/WorldServices.h"

namespace
{
cv_game_manager_hooks_t s_chained = {};

// This build has no loading screen: the framework starts on the main thread in the program's
// initialisation, as the loading screen does without multithreaded loading, instead of waiting for
// screens that nothing preloads.
bool (*s_initializeFramework)() = nullptr;

// The mods ticked in an earlier run are searched before the framework reads any of the game's data; their
// autoexec scripts run once the framework has its script machines.
bool InitializeFrameworkWithMods()
{
    // The stages the editor saves name this program and its version (prog.xml's) as their maker.
    if (const cv_program_t* program = Framework_GetProgram())
    {
        const String id = String::Format("%.*s", (int)strnlen(program->id, sizeof(program->id)), program->id);
        const String version = String::Format(
            "%.*s", (int)strnlen(program->version, sizeof(program->version)), program->version);
        StageFile_SetCreator(id.CStr(), version.CStr());
    }
    GetModManager().MountEnabledMods();
    bool initialized =
        s_initializeFramework != nullptr ? s_initializeFramework() : GetEmberlineCore().Initialize();
    // The language's own folder went in front of the mods when the framework chose the language: a mod's
    // language.xml gives the texts, read again now that the mods are searched first.
    GetModManager().RestoreAppliedSearchPaths();
    if (LocalizationManager* localization = LocalizationManager::GetInstance())
    {
        localization->ReloadLanguageFile();
    }
    CV_Threading_BeginSynchronize();
    GetModManager().RunAutoexecs();
    CV_Threading_EndSynchronize();
    return initialized;
}

void StartFrameworkWithoutLoadingScreen()
{
    CV_Core_Log(CV_LOG_WARNING, "No loading screen: starting the framework on the main thread.");
    EmberlineCore& core = GetEmberlineCore();
    InitializeFrameworkWithMods();
    core.LoadEngineAssets();
    Screen::PreloadAll(false);
    // With no screen registered there was nothing to preload.
    GetScreenManager().allScreensPreloaded = true;
    core.CreateGroundEffects();
}

void (*s_pushScreen)(const char* name, int depth) = nullptr;

void PushScreen(const char* name, int depth)
{
    s_pushScreen(name, depth);
    if (name != nullptr && strcmp(name, "Loading") == 0 &&
        !GetScreenManager().IsScreenInStackByName("Loading"))
    {
        StartFrameworkWithoutLoadingScreen();
    }
}

// Accounts: the platform's account manager over the screen manager, the timeline and the campaign.
void InstallAccounts()
{
    cv_account_screen_hooks_t screens = {};
    screens.AreScreensReady = [] { return GetScreenManager().allScreensPreloaded.load(); };
    screens.SetInputSuspended = [](bool suspended) { GetScreenManager().inputDisabled = suspended; };
    screens.GetBusyCount = [] { return (int32_t)GetScreenManager().loadingIndicatorRequests; };
    screens.ChangeBusyCount = [](int32_t delta) { GetScreenManager().loadingIndicatorRequests += delta; };
    screens.IsTopScreenSettled = []
    {
        Screen* top = GetScreenManager().PeekScreen(0);
        return top == nullptr || (top->leaving ? top->alpha <= 0.0f : top->alpha >= 1.0f);
    };
    screens.GetScreenSize = [](int32_t* width, int32_t* height)
    {
        *width = GetScreenManager().width;
        *height = GetScreenManager().height;
    };
    screens.GetTextScale = [] { return GetScreenManager().uiScale; };
    screens.StartTimelineEvent = [](const char* id)
    {
        TimelineStartParameters parameters;
        parameters.resume = false;
        parameters.request = TIMELINE_REQUEST_DEFAULT;
        parameters.store = true;
        GetTimeline().StartEvent(id, parameters);
    };
    GetAccountManager().SetScreenHooks(screens);

    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    manager.InitializeAccounts = [] { GetAccountManager().Initialize(); };
    manager.ShutdownAccounts = [] { GetAccountManager().Shutdown(); };
    CVI_SetGameManagerHooks(&manager);

    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.SetupWelcomeText =
        [](cv_font_t* font, const float* primary, const float* secondary, float scale, float seconds)
    { GetAccountManager().SetNotificationStyle(font, primary, secondary, scale, seconds); };
    services.SetupReconnectPrompt =
        [](cv_font_t* font, const float* primary, const float* secondary, float scale, const char* image)
    { GetAccountManager().SetReconnectOverlayStyle(font, primary, secondary, image, scale); };
    services.IsGameRunning = [] { return GetAccountManager().IsGameRunning(); };
    services.UpdateAccounts = [](float dt)
    {
        const char* top = GetEmberlineHooks().screens.GetTopScreenName != nullptr
                              ? GetEmberlineHooks().screens.GetTopScreenName()
                              : nullptr;
        GetAccountManager().Update(top != nullptr && strcmp(top, "Stage") == 0, dt);
    };
    services.DrawAccounts = [] { GetAccountManager().Draw(); };
    services.HandleAccountEvent = [](cv_event_t* event) { return GetAccountManager().OnInputEvent(event); };
    services.IsAccountManagementOn = [] { return GetAccountManager().enabled; };
    services.IsAccountInteractionAllowed = [] { return GetAccountManager().interactionAllowed; };
    services.PairAccountGamepad = [](int gamepad) { GetAccountManager().PairGamepad(gamepad); };
    MetaGame::Get().Services().UpdateRichPresence = [](const char* text)
    { GetAccountManager().UpdateRichPresence(text); };
}

// The mods list belongs to this start's user folder: a later start in the same process reads its own.
void ShutdownScreenManager()
{
    if (s_chained.ShutdownScreenManager != nullptr)
    {
        s_chained.ShutdownScreenManager();
    }
    GetModManager().Reset();
}

// The mods ticked in an earlier run are mounted before the framework starts, from the loading screen's step
// or, without one, when the loading screen is pushed.
void InstallModsAtFrameworkStart()
{
    // The loading screen is registered once per process and keeps its steps: a later start's install does not
    // chain the step onto itself.
    if (ScreenLoading_Steps().initializeFramework != InitializeFrameworkWithMods)
    {
        s_initializeFramework = ScreenLoading_Steps().initializeFramework;
        ScreenLoading_Steps().initializeFramework = InitializeFrameworkWithMods;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    s_pushScreen = screens.PushScreen;
    screens.PushScreen = PushScreen;
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    s_chained = manager;
    manager.ShutdownScreenManager = ShutdownScreenManager;
    CVI_SetGameManagerHooks(&manager);
}
} // namespace

void EmberlineInstallLayers()
{
    // The screen manager's hooks first: they fill the game manager's screen steps the later installs chain.
    ScreenManager_InstallHooks();
    // World, then actors over it, then the rules: each layer fills what the layers below it ask of it.
    World_InstallHooks();
    Actors_InstallHooks();
    Rules_InstallHooks();
    Screens_InstallHooks();
    // Developer mode: the stage editor and its sub-screens (lights relight the actors near them), then the
    // content tools, mods and diagnostics reached from the editors menu. A player's start does not preload
    // their screens.
    Screen::SetMakingDeveloperTools(true);
    StageEditor_RegisterScreens();
    StageEditor_InstallRelightHooks();
    Editors_RegisterScreens();
    Screen::SetMakingDeveloperTools(false);
    InstallModsAtFrameworkStart();
    InstallAccounts();
    EmberlineInstallScreenServices();
    Scripting_InstallHooks();
    Framework_InstallHooks();
}
