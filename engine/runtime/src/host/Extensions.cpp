// Extension functions called by name: the service and platform handlers first, then the names the engine
// answers itself. Results are texts the caller must copy to keep.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "HostInternal.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

namespace
{
// Looks up an extension name along a fixed chain and returns the first answer found.
// CV_Core_CallExtension offers the call to the hooks, then to its own names, passing Renderer,
// ProgramInfo and PlatformInfo questions to helpers. These report through a handled flag, because
// null can also be the answer to a known question. Composed answers live in the static buffers
// below and are overwritten when the same question is asked again. Setting the overlay zoom goes
// further and changes the shared display state.
String s_features;
String s_overlayZoom;
char s_textureSize[32];
char s_date[64];
char s_timeStamp[64];
// Width and height have separate buffers, so a caller can hold both answers at once.
char s_desktopWidth[16];
char s_desktopHeight[16];
char s_modeWidth[16];
char s_modeHeight[16];

// A null text matches nothing, so parameters can be tested without a check first; name itself must
// not be null.
bool Is(const char* text, const char* name)
{
    return text != nullptr && strcmp(text, name) == 0;
}

// Uses localtime_r, which fills the caller's struct instead of the static one localtime shares
// between calls.
struct tm LocalNow()
{
    time_t now = time(nullptr);
    struct tm local;
    memset(&local, 0, sizeof(local));
    localtime_r(&now, &local);
    return local;
}

// Reads through the graphics table, and the caller asks only while a renderer exists. An unknown
// parameter returns with handled still false.
const char* Renderer(const char* parameter, bool* handled)
{
    *handled = false;
    cv_graphics_api_t* graphics = CVI_GetApi()->graphics;
    if (Is(parameter, "SupportedResolutions"))
    {
        *handled = true;
        const char* modes = graphics->GetSupportedDisplayModes();
        // An empty list is turned into null, yet the question still counts as handled, so the
        // search ends there.
        return modes != nullptr && modes[0] != 0 ? modes : nullptr;
    }
    if (Is(parameter, "EyeMode"))
    {
        *handled = true;
        return "Mono";
    }
    if (Is(parameter, "MaximumTextureSize"))
    {
        *handled = true;
        snprintf(s_textureSize, sizeof(s_textureSize), "%d", graphics->GetMaximumTextureSize());
        return s_textureSize;
    }
    return nullptr;
}

// Starts from handled being true and takes it back only at the end, so each new branch can simply
// return its answer.
const char* ProgramInfo(const char* parameter, bool* handled)
{
    *handled = true;
    if (Is(parameter, "ProgramId"))
    {
        cv_program_t* program = CVI_GetCurrentProgram();
        // While the configured program is the current one, or there is none, the answer is the
        // four-letter text "null", not a null pointer.
        if (program == nullptr || program == CVI_GetConfiguredProgram())
        {
            return "null";
        }
        return program->id;
    }
    if (Is(parameter, "Features"))
    {
        s_features.Clear();
        const char* lists[3] = {g_cvState.application_features, g_cvState.variant_features,
                                g_cvState.command_line_features};
        // Joins the lists with commas and skips missing or empty ones: "A,B", an empty list and
        // "C" give "A,B,C". Names found in more than one list are repeated.
        for (const char* list : lists)
        {
            if (list == nullptr || list[0] == 0)
            {
                continue;
            }
            if (!s_features.IsEmpty())
            {
                s_features.Append(",");
            }
            s_features.Append(list);
        }
        return s_features.CStr();
    }
    if (Is(parameter, "ControlInterfaces"))
    {
        return g_cvState.control_interfaces.Data();
    }
    *handled = false;
    return nullptr;
}

const char* PlatformInfo(const char* parameter, bool* handled)
{
    *handled = true;
    if (Is(parameter, "DeviceModel"))
    {
        return g_cvDevice.model;
    }
    if (Is(parameter, "OS"))
    {
        return g_cvDevice.os;
    }
    // These names only log a warning and count as unhandled, so the caller goes on searching and
    // ends with null.
    if (Is(parameter, "OSMajor") || Is(parameter, "OSMinor") || Is(parameter, "CorvidImp"))
    {
        CV_Core_Report(CV_LOG_WARNING, "PlatformInfo.%s is removed.", parameter);
        *handled = false;
        return nullptr;
    }
    if (Is(parameter, "UniqueId"))
    {
        return "0000";
    }
    if (Is(parameter, "GPUDesc"))
    {
        return g_cvDevice.gpu;
    }
    if (Is(parameter, "CPUDesc"))
    {
        return g_cvDevice.cpu;
    }
    // The display's size: in a window that is the desktop's, not the window's.
    const bool desktopKnown = g_cvDisplay.screen.desktop_width > 0 && g_cvDisplay.screen.desktop_height > 0;
    // Falls back to the screen record while the desktop size is unknown; both desktop sides must
    // be positive for it to be used.
    if (Is(parameter, "DesktopWidth"))
    {
        snprintf(s_desktopWidth, sizeof(s_desktopWidth), "%d",
                 desktopKnown ? g_cvDisplay.screen.desktop_width : g_cvDisplay.screen.width);
        return s_desktopWidth;
    }
    if (Is(parameter, "DesktopHeight"))
    {
        snprintf(s_desktopHeight, sizeof(s_desktopHeight), "%d",
                 desktopKnown ? g_cvDisplay.screen.desktop_height : g_cvDisplay.screen.height);
        return s_desktopHeight;
    }
    // The display mode in use: a window's size, or the full screen's. An autoscaled program keeps its own
    // size in its parameters and is drawn scaled into this.
    if (Is(parameter, "DisplayModeWidth"))
    {
        snprintf(s_modeWidth, sizeof(s_modeWidth), "%d", g_cvDisplay.validated.width);
        return s_modeWidth;
    }
    if (Is(parameter, "DisplayModeHeight"))
    {
        snprintf(s_modeHeight, sizeof(s_modeHeight), "%d", g_cvDisplay.validated.height);
        return s_modeHeight;
    }
    if (Is(parameter, "PlatformId"))
    {
        return CVI_GetPlatformName(g_cvDevice.platform_id);
    }
    if (Is(parameter, "ScreenSizeId"))
    {
        return CVI_GetScreenSizeName(g_cvDevice.screen_size_class);
    }
    *handled = false;
    return nullptr;
}

// Stores the zoom with matching centred offsets. A missing parameter, or a locked zoom, gives 1,
// which brings both offsets to 0.
void SetOverlayZoom(const char* parameter)
{
    float zoom = parameter != nullptr ? (float)atof(parameter) : 1.0f;
    // "nan" or "inf" from a console line would make the offsets meaningless integers.
    if (g_cvDisplay.zoom_locked || !std::isfinite(zoom))
    {
        zoom = 1.0f;
    }
    g_cvDisplay.overlay_zoom = zoom;
    // The offsets are taken in the program's orientation: the screen's axes turn when its native orientation
    // is not the program's (the same test as the autoscale's). The current orientation code says nothing
    // here: a landscape program runs as 8 on a landscape screen.
    float width = (float)g_cvDisplay.screen.width;
    float height = (float)g_cvDisplay.screen.height;
    if (g_cvDisplay.screen.native_orientation != CVI_GetReferenceOrientation())
    {
        float swap = width;
        width = height;
        height = swap;
    }
    // The same formula as in CVI_UpdateAutoscaleFactors, so a later recomputation agrees with it.
    // Zoom 2 on 1920x1080 gives -960 and -540.
    g_cvDisplay.zoom_offset_x = (int32_t)((width - zoom * width) * 0.5f);
    g_cvDisplay.zoom_offset_y = (int32_t)((height - zoom * height) * 0.5f);
    // Must come last, since it passes on the zoom and offsets just written.
    CVI_RefreshTouchTransform();
}

// Expects a button word, a comma and the message. Only the first comma splits, so in "OK,Saved,
// closing" the message is "Saved, closing". The answer is the name of the pressed button, or null
// for any other result.
const char* ShowPopup(const char* parameter)
{
    if (parameter == nullptr)
    {
        return nullptr;
    }
    const char* comma = strchr(parameter, ',');
    size_t wordLength = comma != nullptr ? (size_t)(comma - parameter) : strlen(parameter);
    // The shortest known word, "OK", has 2 letters, and 511 is the most that fits in the buffer
    // with its terminating zero.
    if (wordLength < 2 || wordLength > 511)
    {
        return nullptr;
    }
    char word[512];
    memcpy(word, parameter, wordLength);
    word[wordLength] = 0;
    // A word that matches none of the known ones leaves 0, and the popup is still shown.
    int buttons = 0;
    if (strcmp(word, "OK") == 0)
    {
        buttons = 1;
    }
    else if (strcmp(word, "OK_CANCEL") == 0)
    {
        buttons = 2;
    }
    else if (strcmp(word, "YES_NO_CANCEL") == 0)
    {
        buttons = 3;
    }
    else if (strcmp(word, "CANCEL_TRY_CONTINUE") == 0)
    {
        buttons = 4;
    }
    // Without a comma there is no message: an empty one is shown rather than reading past the text.
    const char* message = comma != nullptr ? comma + 1 : "";
    switch (CVI_ShowPopup(CV_LOG_INFO, buttons, message, 0))
    {
    case CV_POPUP_OK:
        return "OK";
    case CV_POPUP_CANCEL:
        return "CANCEL";
    case CV_POPUP_TRY_AGAIN:
        return "TRY_AGAIN";
    case CV_POPUP_CONTINUE:
        return "CONTINUE";
    case CV_POPUP_YES:
        return "YES";
    case CV_POPUP_NO:
        return "NO";
    default:
        return nullptr;
    }
}
} // namespace

// Reports the engine's own flag; the program's parameters.developer_mode is a separate one, tested
// in CV_Core_CallExtension.
bool CV_Core_IsDeveloperModeEnabled()
{
    return g_cvState.developer_mode != 0;
}

// Builds the text line by line from the device record and hands it over. An empty CPU or GPU name
// and a memory size of 0 appear as "Unknown".
void CVI_BuildSystemInfoString()
{
    String text = String::Format("CPU: %s", g_cvDevice.cpu[0] != 0 ? g_cvDevice.cpu : "Unknown");
    text.AppendFormat("\nGPU: %s", g_cvDevice.gpu[0] != 0 ? g_cvDevice.gpu : "Unknown");
    text.Append("\nMemory: ");
    if (g_cvDevice.memory_bytes != 0)
    {
        // Adding one byte less than a full unit before dividing rounds up: 17000000000 bytes are
        // about 15.8 units and print as 16 GB.
        text.AppendFormat("%llu GB",
                          (unsigned long long)((g_cvDevice.memory_bytes + 1073741823ull) / 1073741824ull));
    }
    else
    {
        text.Append("Unknown");
    }
    text.AppendFormat("\nOS: %s", g_cvDevice.os);
    text.Append("\nDisplays: Unknown");
    CVI_SetSystemInfoString(text.CStr());
}

// Order decides who answers: a hook that returns text for a name hides the engine's own answer to
// it. Names nobody knows, and a null name, give null.
const char* CV_Core_CallExtension(const char* name, const char* parameter)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    const cv_overlay_hooks_t* tools = CVI_GetOverlayHooks();
    // Does not return: after the reload the same call still goes through the handlers below.
    if (Is(name, "Cache") && Is(parameter, "ReloadResources") &&
        CV_HookSet(tools->ReloadChangedResources, "cv_overlay_hooks_t.ReloadChangedResources"))
    {
        tools->ReloadChangedResources();
    }

    const cv_service_hooks_t* services = CVI_GetServiceHooks();
    const char* answer = nullptr;
    // The answer is assigned inside the condition, and only when the hook is set. A null means the
    // handler does not claim the name, and the next one is asked.
    if (CV_HookSet(services->CallGameCenter, "cv_service_hooks_t.CallGameCenter") &&
        (answer = services->CallGameCenter(name, parameter)) != nullptr)
    {
        return answer;
    }
    if (CV_HookSet(services->CallLocalNotifications, "cv_service_hooks_t.CallLocalNotifications") &&
        (answer = services->CallLocalNotifications(name, parameter)) != nullptr)
    {
        return answer;
    }
    const cv_platform_services_t* platform = CVI_GetPlatformServices();
    if (CV_HookSet(platform->CallExtension, "cv_platform_services_t.CallExtension") &&
        (answer = platform->CallExtension(name, parameter)) != nullptr)
    {
        return answer;
    }

    cv_program_t* program = CVI_GetCurrentProgram();
    // Either the feature or the program's own developer flag opens this block. The test handler's
    // result is not used, but the three availability names are answered "YES" here.
    if (program != nullptr && (CVI_HasFeature("TEST_EXTENSIONS") || program->parameters.developer_mode))
    {
        if (CV_HookSet(services->CallTestExtension, "cv_service_hooks_t.CallTestExtension"))
        {
            services->CallTestExtension(name, parameter);
        }
        if (Is(name, "Facebook_IsAvailable") || Is(name, "Twitter_IsAvailable") ||
            Is(name, "_SinaWeibo_IsAvailable"))
        {
            return "YES";
        }
    }

    bool handled = false;
    if (Is(name, "Console_AddCommand"))
    {
        cv_api_t* api = CVI_GetApi();
        if (api->RegisterAutocompletion != nullptr && parameter != nullptr)
        {
            api->RegisterAutocompletion(parameter, nullptr);
        }
        return nullptr;
    }
    if (Is(name, "Renderer"))
    {
        // Renderer questions end with null until a renderer exists, before the graphics table is
        // touched.
        if (!CVI_RendererExists())
        {
            return nullptr;
        }
        answer = Renderer(parameter, &handled);
        if (handled)
        {
            return answer;
        }
    }
    if (Is(name, "ProgramInfo"))
    {
        answer = ProgramInfo(parameter, &handled);
        if (handled)
        {
            return answer;
        }
    }
    if (Is(name, "GetProductValue"))
    {
        return CVI_GetProgramParameter(parameter);
    }
    if (Is(name, "PlatformInfo"))
    {
        answer = PlatformInfo(parameter, &handled);
        if (handled)
        {
            return answer;
        }
    }
    if (Is(name, "GetDate"))
    {
        struct tm local = LocalNow();
        // tm_year counts from 1900 and tm_mon from 0, hence the additions. The .2 precision pads
        // with a zero, so month 3 prints as 03.
        snprintf(s_date, sizeof(s_date), "%d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday);
        return s_date;
    }
    if (Is(name, "GetTimeStamp"))
    {
        struct tm local = LocalNow();
        snprintf(s_timeStamp, sizeof(s_timeStamp), "%d-%.2d-%.2d:%.2d-%.2d", local.tm_year + 1900,
                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        return s_timeStamp;
    }
    // Nothing in these two files clears the flag again; ReinitializeWithParameters reads it to
    // accept windows of any size.
    if (Is(name, "Hacks") && Is(parameter, "AllowAllResolutions"))
    {
        g_cvState.allow_all_resolutions = 1;
    }
    if (Is(name, "UI") && (Is(parameter, "BeginKeyboardInput") || Is(parameter, "EndKeyboardInput")))
    {
        CV_Core_Report(CV_LOG_WARNING, "Unimplemented.");
    }
    if (Is(name, "RefreshMemUsageEstimates"))
    {
        if (CV_HookSet(tools->RefreshMemUsageEstimates, "cv_overlay_hooks_t.RefreshMemUsageEstimates"))
        {
            tools->RefreshMemUsageEstimates();
        }
        return nullptr;
    }
    if (Is(name, "ListResourceUsage"))
    {
        if (CV_HookSet(tools->ListResourceUsage, "cv_overlay_hooks_t.ListResourceUsage"))
        {
            tools->ListResourceUsage();
        }
        return nullptr;
    }
    // Accepted as known names, but without any effect.
    if (Is(name, "SwitchProgramBasePath") || Is(name, "SwitchUserDataPath"))
    {
        return nullptr;
    }
    if (Is(name, "GetOverlayZoom"))
    {
        // %g drops trailing zeros, so a zoom of 1 reads "1" and one and a half reads "1.5".
        s_overlayZoom.AssignFormat("%g", (double)g_cvDisplay.overlay_zoom);
        return s_overlayZoom.CStr();
    }
    if (Is(name, "SetOverlayZoom"))
    {
        SetOverlayZoom(parameter);
        return nullptr;
    }
    if (Is(name, "ShowPopup"))
    {
        return ShowPopup(parameter);
    }
    return nullptr;
}
