// The players' input sources behind the framework's service hooks and the mapped texts: the input manager
// sets up the players and their sources, rumbles, clips the cursor, and says which control interface player
// one uses.
#include "framework/InputServices.h"

#include <cstring>

#include "cv/LocalizationManager.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/input/VirtualControls.h"
#include "ui/input/InputManager.h"

namespace
{
void InstallTextServices()
{
    cv_localization_hooks_t texts = LocalizationManager::GetInstance()->GetHooks();
    // Mapped texts follow what player one last used; a desktop without a pad or touches reads the mouse's.
    texts.GetPrimaryControlInterface = [](void*) -> const char*
    {
        int scheme = GetInputManager().GetPlayerScheme(0);
        return scheme == CONTROL_SCHEME_GAMEPAD ? "GAMEPAD"
               : scheme == CONTROL_SCHEME_TOUCH ? "TOUCH"
                                                : "MOUSE";
    };
    // Every preloaded screen takes the new language's texts.
    texts.OnLanguageChanged = [](const char*, void*) { GetScreenManager().RequestLocalizationUpdate(); };
    LocalizationManager::GetInstance()->SetHooks(&texts);
}

void InstallPlayerServices()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.SetupPlayers = [](int count) { GetInputManager().SetupPlayers(count); };
    services.ResetPlayerSources = [](int player) { GetInputManager().ResetPlayerSources(player); };
    services.UpdateVibration = [](float dt) { GetInputManager().UpdateVibration(dt); };
    // The controls screen's "clip cursor to window" choice.
    services.GetLockCursorToWindow = [] { return GetInputManager().GetLockCursorToWindow(); };
    GetEmberlineHooks().screens.GetConsoleFont = []() -> cv_font_t*
    {
        cv_api_t* api = Framework_GetEngineApi();
        return api != nullptr && api->graphics != nullptr && api->graphics->GetFont != nullptr
                   ? api->graphics->GetFont("core/console.qfn")
                   : nullptr;
    };
}

void InstallVirtualControls()
{
    ScreenManagerServices& screens = ScreenManager_Services();
    if (screens.tickVirtualControls == nullptr)
    {
        screens.tickVirtualControls = [](float dt)
        {
            // Touches steer only while a level is on top; elsewhere every control lets go.
            Screen* top = GetScreenManager().PeekScreen(0);
            GetVirtualControls().SetInputEnabled(top != nullptr && strcmp(top->GetName(), "Stage") == 0);
            GetVirtualControls().Update(dt);
        };
    }
    if (screens.drawVirtualControls == nullptr)
    {
        screens.drawVirtualControls = [] { GetVirtualControls().Draw(); };
    }
    if (screens.virtualControlsInputEvent == nullptr)
    {
        screens.virtualControlsInputEvent = [](cv_event_t* event)
        {
            GetVirtualControls().HandleInputEvent(event);
            return false;
        };
    }
}
} // namespace

void Framework_InstallInputServices()
{
    InstallTextServices();
    InstallPlayerServices();
    InstallVirtualControls();
}
