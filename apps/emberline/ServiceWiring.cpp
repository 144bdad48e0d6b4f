// The services the UI, the texts and the players' input ask of the layers above them: the desktop clipboard
// (the platform shell's), the mapped texts' control interface, the players' input sources and the console
// font.
#include "EmberlineHost.h"
#include "cv/PlatformServices.h"
#include "framework/FrameworkApi.h"
#include "framework/InputServices.h"
#include "ui/UIContext.h"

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
} // namespace

void EmberlineInstallScreenServices()
{
    InstallUIServices();
    Framework_InstallInputServices();
}
