// The services the UI, the texts, the players' input and the models ask of the layers above them: the
// desktop clipboard, the mapped texts' control interface, the players' input sources, the console font and
// the models' engine settings and ground light.
#include "EmberlineHost.h"
#include "cv/LocalizationManager.h"
#include "cv/PlatformServices.h"
#include "framework/FrameworkHooks.h"
#include "framework/FrameworkApi.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"
#include "world/ModelWorldServices.h"

namespace
{
void InstallUIServices()
{
    UIHooks ui = UI_GetHooks();
    ui.getClipboardText = []
    {
        cv_api_t* api = Framework_GetEngineApi();
        const char* text = api != nullptr && api->CallExtension != nullptr
                               ? api->CallExtension("Clipboard_GetText", "")
                               : nullptr;
        return String(text != nullptr ? text : "");
    };
    ui.setClipboardText = [](const char* text) { (void)CVI_PlatformSetClipboardText(text); };
    UI_SetHooks(&ui);
}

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
} // namespace

void EmberlineInstallScreenServices()
{
    InstallUIServices();
    InstallTextServices();
    InstallPlayerServices();
    World_InstallModelServices();
}
