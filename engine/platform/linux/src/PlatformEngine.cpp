// What the shell hands the engine for its start-up and frames: the platform services, a stand-in renderer
// implementation until the graphics layer brings its own, and the configuration database reader of the data
// layer.
#include "cv/PlatformEngine.h"

#include <cstring>

#include "GLFunctions.h"
#include "PlatformInternal.h"
#include "cv/ContextImpLinux.h"
#include "cv/DataManager.h"
#include "cv/ExtensionModuleLinux.h"
#include "cv/Engine.h"
#include "cv/PlatformLinux.h"
#include "cv/ProgramConfig.h"

namespace
{
void FillScreenRecord(cv_screen_record_t* screen)
{
    const cv_platform_shell_state_t& state = CVI_PlatformState();
    cv_platform_screen_size_t desktop = {};
    CVI_PlatformGetScreenSize(&desktop);
    // The drawable is the program's whole screen; its size is fixed while the engine runs.
    screen->width = state.drawableWidth > 0 ? state.drawableWidth : desktop.width;
    screen->height = state.drawableHeight > 0 ? state.drawableHeight : desktop.height;
    screen->fixed_size = 1;
    screen->native_orientation = screen->width < screen->height ? 1 : 4;
    screen->desktop_width = desktop.known ? desktop.width : 0;
    screen->desktop_height = desktop.known ? desktop.height : 0;
}

int SetDisplayMode(int, int width, int height, bool windowed)
{
    return CVI_PlatformSetWindowMode(width, height, windowed) ? 0 : 1;
}

bool IsDisplayModeSupported(int, int width, int height)
{
    return CVI_PlatformIsDisplayModeSupported(width, height);
}

void GetDesktopSize(int, int* width, int* height)
{
    cv_platform_screen_size_t desktop = {};
    CVI_PlatformGetScreenSize(&desktop);
    *width = desktop.width;
    *height = desktop.height;
}

// The stand-in renderer: the context the shell made is the whole renderer until the graphics layer lands.
bool StandInCreate()
{
    return true;
}
bool StandInInitialize()
{
    return CVI_GetContextImpLinux()->IsLoaded();
}
bool StandInIsReady()
{
    return CVI_GetContextImpLinux()->IsLoaded();
}
const char* StandInRendererString()
{
    if (!g_platformGL.loaded || g_platformGL.GetString == nullptr)
    {
        return nullptr;
    }
    return reinterpret_cast<const char*>(g_platformGL.GetString(GL_RENDERER));
}
} // namespace

void CVI_PlatformInstallConfigDatabase()
{
    CVI_Data_InstallConfigDatabase();
}

void CVI_PlatformInstallEngineHooks()
{
    cv_platform_services_t services = {};
    services.GetDeviceInfo = CVI_PlatformGetDeviceInfo;
    services.IsTablet = CVI_PlatformIsTablet;
    services.FillScreenRecord = FillScreenRecord;
    services.CreateWindow = CVI_PlatformCreateWindow;
    services.DestroyWindow = CVI_PlatformDestroyWindow;
    services.CallExtension = CVI_CallPlatformExtensionFunction;
    services.SetCursorHidden = CVI_PlatformSetCursorHidden;
    services.SetPopupsSuppressed = CVI_PlatformSetPopupsSuppressed;
    services.SetDisplayMode = SetDisplayMode;
    services.IsDisplayModeSupported = IsDisplayModeSupported;
    services.GetDesktopSize = GetDesktopSize;
    CVI_SetPlatformServices(&services);
    // The platform's own services: registered with the built-in modules at pre-initialisation.
    CVI_PlatformInstallExtensionModule();

    // The graphics layer replaces these when it is linked in.
    if (CVI_GetRendererHooks()->Create == nullptr)
    {
        cv_renderer_hooks_t renderer = {};
        renderer.Create = StandInCreate;
        renderer.Initialize = StandInInitialize;
        renderer.IsReady = StandInIsReady;
        renderer.GetRendererString = StandInRendererString;
        CVI_SetRendererHooks(&renderer);
    }
    CVI_PlatformInstallConfigDatabase();
}
