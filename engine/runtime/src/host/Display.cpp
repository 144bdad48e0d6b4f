// Display parameters, orientation and autoscaling, and the display re-initialisation the frame applies.
#include "cv/Display.h"

#include <cmath>
#include <cstring>

#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

// Keeps the one shared display state and carries a size and window mode from request, through
// checking, to the screen and the touch transform. CVI_ValidateDisplayParameters settles the first
// choice before video init, and CVI_SetupOrientation fits it to the screen. Later,
// ReinitializeWithParameters only stores and flags a request; CVI_ApplyPendingReinit compares
// requested with validated and lets CVI_ReinitializeDisplay make the change. Under autoscaling the
// program's own width and height are replaced by its reference size, while validated and screen
// keep the real one. Code that changes scale, offsets or overlay zoom must end by refreshing the
// touch transform, which is filled from those fields.
cv_display_state_t g_cvDisplay;

namespace
{
// May return null, so each use here checks the pointer before reading parameters.
cv_program_t* Program()
{
    return CVI_GetCurrentProgram();
}

const char* WindowedText(bool windowed)
{
    return windowed ? "windowed" : "fullscreen";
}

// Hands over the present autoscale flag, offsets, inverse scales and zoom, so it has to run after
// they are all written. The factors are the inverses: at a scale of 2 the touch factor is 0.5. The
// struct lives on the stack and is gone once this returns.
void UpdateTouchTransform()
{
    cv_touch_transform_t transform;
    transform.autoscale = g_cvState.autoscale;
    transform.offset_x = g_cvDisplay.offset_x;
    transform.offset_y = g_cvDisplay.offset_y;
    transform.factor_x = g_cvDisplay.inverse_scale_x;
    transform.factor_y = g_cvDisplay.inverse_scale_y;
    transform.zoom = g_cvDisplay.overlay_zoom;
    transform.zoom_origin_x = (float)g_cvDisplay.zoom_offset_x;
    transform.zoom_origin_y = (float)g_cvDisplay.zoom_offset_y;
    CVI_SetTouchTransform(&transform);
}

// Runs the renderer's resolution update only when the display differs from the one last recorded.
// The -1 set by CVI_ResetDisplayState matches no real index, so the first request gets past the
// early return.
void RebuildModesWhenDisplayChanged(int displayIndex)
{
    if (displayIndex == g_cvDisplay.modes_display_index)
    {
        return;
    }
    const cv_renderer_hooks_t* renderer = CVI_GetRendererHooks();
    if (CVI_RendererExists() &&
        CV_HookSet(renderer->UpdateSupportedResolutions, "cv_renderer_hooks_t.UpdateSupportedResolutions"))
    {
        renderer->UpdateSupportedResolutions(displayIndex);
    }
    g_cvDisplay.modes_display_index = displayIndex;
}

// Requests the screen size when a supported-resolutions text exists; false when there is none. The full
// screen is the desktop's size where that is known: the screen's own size is a window's while one is shown.
bool Autoselect(bool windowed)
{
    // The text is only tested for presence; no mode is read from it. When it is null, requested is
    // left untouched and the caller has to cope with the old size.
    if (g_cvState.supported_resolutions == nullptr)
    {
        return false;
    }
    const cv_screen_record_t& screen = g_cvDisplay.screen;
    CV_Core_DeveloperPrint("Selecting optimal resolution for %s%s.", WindowedText(windowed), "");
    CV_Core_DeveloperPrint("Desktop size %dx%d.", screen.desktop_width, screen.desktop_height);
    // With a desktop of 1920x1080 and a screen record of 1280x720, full screen requests 1920x1080
    // and a window requests 1280x720. Only the size is written; requested.windowed stays the
    // caller's business.
    const bool desktop = !windowed && screen.desktop_width > 0 && screen.desktop_height > 0;
    g_cvDisplay.requested.width = desktop ? screen.desktop_width : screen.width;
    g_cvDisplay.requested.height = desktop ? screen.desktop_height : screen.height;
    CV_Core_DeveloperPrint("Selected resolution %dx%d.", g_cvDisplay.requested.width,
                           g_cvDisplay.requested.height);
    return true;
}

// Builds one of two event layouts: the re-initialise event carries the two flags, and any other
// type carries the program's size and ignores them. That size is read at call time, so after
// CVI_SetupAutoscale an autoscaled program is told its reference size, not the window's. Width and
// height travel as 16-bit values, and are 0 when there is no program.
void ProcessDisplayEvent(uint32_t type, uint8_t done, uint8_t full)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, type);
    if (type == CV_EVENT_DISPLAY_REINITIALIZE)
    {
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, done);
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG_2, full);
    }
    else
    {
        cv_program_t* program = Program();
        CV_EventSet<int16_t>(&event, CV_EVENT_AT_WIDTH,
                             (int16_t)(program != nullptr ? program->parameters.width : 0));
        CV_EventSet<int16_t>(&event, CV_EVENT_AT_HEIGHT,
                             (int16_t)(program != nullptr ? program->parameters.height : 0));
    }
    CVI_ProcessInputEvent(&event);
}
} // namespace

void CVI_ResetDisplayState()
{
    // Clears the state bytewise, so the struct has to stay plain data. The lines below then set
    // the fields whose neutral value is not zero, such as scales of 1.
    memset(&g_cvDisplay, 0, sizeof(g_cvDisplay));
    g_cvDisplay.boot_windowed = 1;
    // Orientation codes are single bits, and 12 is 4 | 8, both landscape codes.
    g_cvDisplay.orientation_mask = 12;
    g_cvDisplay.current_orientation = 8;
    g_cvDisplay.target_orientation = 8;
    g_cvDisplay.presentation_orientation = 8;
    g_cvDisplay.scale_x = 1.0f;
    g_cvDisplay.scale_y = 1.0f;
    g_cvDisplay.inverse_scale_x = 1.0f;
    g_cvDisplay.inverse_scale_y = 1.0f;
    g_cvDisplay.overlay_zoom = 1.0f;
    g_cvDisplay.modes_display_index = -1;
    UpdateTouchTransform();
}

// Names one code, not a mask: 4 and 8 both give LANDSCAPE, but the combined mask 12 falls to
// UNKNOWN.
const char* CVI_GetOrientationName(int code)
{
    switch (code)
    {
    case 1:
    case 2:
        return "PORTRAIT";
    case 4:
    case 8:
        return "LANDSCAPE";
    default:
        return "UNKNOWN";
    }
}

// Gives degrees for a single code. Code 1 is the unrotated case and shares the 0 of the default
// branch with unknown codes.
float CVI_GetOrientationAngle(int code)
{
    switch (code)
    {
    case 2:
        return 180.0f;
    case 4:
        return -90.0f;
    case 8:
        return 90.0f;
    default:
        return 0.0f;
    }
}

// Reduces the program's reference size to 1 or 4, the same two codes that native_orientation is
// given, so the two can be compared directly. It never returns 2 or 8, so do not compare it with
// current_orientation, which is 8 for a landscape program.
int CVI_GetReferenceOrientation()
{
    cv_program_t* program = Program();
    if (program == nullptr)
    {
        return 1;
    }
    return program->parameters.reference_width > program->parameters.reference_height ? 4 : 1;
}

// Lets the program adjust its parameters, then settles on either its own size or an autoselected
// one. The outcome is written to requested, validated and the program's parameters, so that the
// three agree on size and window mode.
void CVI_ValidateDisplayParameters()
{
    cv_program_t* program = Program();
    if (program == nullptr)
    {
        return;
    }
    g_cvDisplay.validated = program->parameters;
    g_cvDisplay.requested = program->parameters;
    CV_Core_Log(CV_LOG_SYSTEM, "Checking parameters with the program before video init.");
    // The handler receives a pointer to the live parameters, so whatever it writes there is what
    // the checks below read.
    if (program->Event != nullptr)
    {
        cv_event_t event;
        CV_Core_InitInputEvent(&event, CV_EVENT_INTERFACE_RENEWED);
        CV_EventSet<cv_api_t*>(&event, CV_EVENT_AT_POINTER_1, CVI_GetApi());
        CV_EventSet<cv_parameters_t*>(&event, CV_EVENT_AT_POINTER_2, &program->parameters);
        program->Event(&event);
    }
    // Comes after the event so that developer mode wins over a full-screen choice made by the
    // handler.
    if (g_cvState.developer_mode)
    {
        program->parameters.windowed = 1;
    }
    cv_parameters_t& parameters = program->parameters;
    bool chosen = false;
    // The program's own size counts only with the FREE_RESOLUTION feature and when both sides are
    // non-zero. Otherwise chosen stays false and the size is autoselected.
    if (parameters.width != 0 && parameters.height != 0 && CVI_HasFeature("FREE_RESOLUTION"))
    {
        CV_Core_DeveloperPrint("Checking if program selected resolution (%dx%d %s) is supported by device.",
                               parameters.width, parameters.height, WindowedText(parameters.windowed != 0));
        if (CVI_IsResolutionSupported(parameters.display_index, parameters.width, parameters.height,
                                      parameters.windowed != 0))
        {
            g_cvDisplay.requested = parameters;
            chosen = true;
        }
        else
        {
            CV_Core_DeveloperPrint(
                "Resolution is not supported, falling back to autoselected resolution for this run.");
        }
    }
    if (!chosen)
    {
        // The size is chosen here; window or full screen stays the program's choice, but a window as large
        // as the desktop is the full screen.
        g_cvDisplay.requested.windowed = parameters.windowed;
        RebuildModesWhenDisplayChanged(parameters.display_index);
        const cv_screen_record_t& screen = g_cvDisplay.screen;
        // Autoselect must stand first in this condition, because it writes the requested size the
        // later operands read. On a 1920x1080 desktop a selected window of 1920x1080 becomes full
        // screen, while one of 1280x720 stays a window.
        if (Autoselect(parameters.windowed != 0) && screen.desktop_width > 0 && screen.desktop_height > 0 &&
            g_cvDisplay.requested.width >= screen.desktop_width &&
            g_cvDisplay.requested.height >= screen.desktop_height)
        {
            g_cvDisplay.requested.windowed = 0;
        }
    }
    // With validated equal to requested, CVI_ApplyPendingReinit sees no difference until a new
    // request arrives.
    g_cvDisplay.validated = g_cvDisplay.requested;
    parameters.width = g_cvDisplay.requested.width;
    parameters.height = g_cvDisplay.requested.height;
    parameters.windowed = g_cvDisplay.requested.windowed;
}

// Reconciles the program's size with the screen. A fixed-size screen dictates the boot size and
// the program's parameters; on other screens the parameters dictate the boot size and the screen
// record.
void CVI_SetupOrientation()
{
    cv_program_t* program = Program();
    if (program == nullptr)
    {
        return;
    }
    cv_parameters_t& parameters = program->parameters;
    cv_screen_record_t& screen = g_cvDisplay.screen;
    // A portrait reference allows codes 1 and 2 (mask 3) and starts at 1; otherwise 4 and 8 (mask
    // 12) are allowed, starting at 8. The fixed-size branch below may set the mask again.
    if (parameters.reference_width < parameters.reference_height)
    {
        g_cvDisplay.orientation_mask = 3;
        g_cvDisplay.current_orientation = 1;
    }
    else
    {
        g_cvDisplay.orientation_mask = 12;
        g_cvDisplay.current_orientation = 8;
    }
    g_cvDisplay.target_orientation = g_cvDisplay.current_orientation;

    if (screen.fixed_size)
    {
        screen.native_orientation = screen.width < screen.height ? 1 : 4;
    }
    else
    {
        // Provisional for a screen without a fixed size: the last branch below sets it again from
        // the final parameters.
        screen.native_orientation = screen.desktop_width <= screen.desktop_height ? 1 : 4;
    }
    if (screen.width == 0 || screen.height == 0)
    {
        screen.width = g_cvDisplay.boot_width;
        screen.height = g_cvDisplay.boot_height;
    }
    // Uses the boot size when either side is missing. boot_override is also set further down for
    // fixed-size screens, so a repeated call takes the boot size there and disregards the
    // program's values.
    if (parameters.width == 0 || parameters.height == 0 || g_cvDisplay.boot_override)
    {
        CV_Core_DeveloperPrint("Important parameter is 0: width=%d height=%d override=%d. Forcing override.",
                               parameters.width, parameters.height, g_cvDisplay.boot_override);
        parameters.width = g_cvDisplay.boot_width;
        parameters.height = g_cvDisplay.boot_height;
        CV_Core_DeveloperPrint("Parameters after override: width=%d height=%d override=%d.", parameters.width,
                               parameters.height, g_cvDisplay.boot_override);
    }
    const int reference = CVI_GetReferenceOrientation();
    if (screen.fixed_size)
    {
        // A landscape program on a portrait panel boots with the sides swapped: a 1080x1920 screen
        // gives a boot size of 1920x1080. The screen record itself keeps 1080x1920, and
        // CVI_UpdateAutoscaleFactors swaps its axes when it compares the orientations.
        if (screen.native_orientation == 1 && reference == 4)
        {
            g_cvDisplay.orientation_mask = 12;
            g_cvDisplay.boot_width = screen.height;
            g_cvDisplay.boot_height = screen.width;
        }
        else
        {
            g_cvDisplay.orientation_mask = reference == 4 ? 12 : 3;
            g_cvDisplay.boot_width = screen.width;
            g_cvDisplay.boot_height = screen.height;
        }
        parameters.width = g_cvDisplay.boot_width;
        parameters.height = g_cvDisplay.boot_height;
        g_cvDisplay.boot_override = 1;
    }
    else
    {
        // Without a fixed size the screen follows the program, so its native orientation is taken
        // from the same numbers and cannot disagree with them.
        g_cvDisplay.boot_width = parameters.width;
        g_cvDisplay.boot_height = parameters.height;
        screen.width = parameters.width;
        screen.height = parameters.height;
        screen.native_orientation = parameters.width < parameters.height ? 1 : 4;
    }
    CV_Core_DeveloperPrint("Program orientation: %s.",
                           CVI_GetOrientationName(g_cvDisplay.current_orientation));
    CV_Core_DeveloperPrint("Native device screen buffer orientation: %s.",
                           CVI_GetOrientationName(screen.native_orientation));
}

// Recomputes scale, centring offsets and zoom offsets from the screen record, then passes them to
// the touch code. It leaves the program's parameters alone, so unlike CVI_SetupAutoscale it can be
// repeated freely.
void CVI_UpdateAutoscaleFactors()
{
    float extentX = (float)g_cvDisplay.screen.width;
    float extentY = (float)g_cvDisplay.screen.height;
    // Turns the screen's axes into the program's orientation, so that width is divided by
    // reference width even on a panel mounted the other way.
    if (g_cvDisplay.screen.native_orientation != CVI_GetReferenceOrientation())
    {
        float swap = extentX;
        extentX = extentY;
        extentY = swap;
    }
    // With autoscaling off, the scales and offsets keep their present values and only the zoom
    // offsets below are renewed.
    if (g_cvState.autoscale)
    {
        const float referenceWidth = (float)g_cvDisplay.validated.reference_width;
        const float referenceHeight = (float)g_cvDisplay.validated.reference_height;
        float scaleX = referenceWidth != 0.0f ? extentX / referenceWidth : 1.0f;
        float scaleY = referenceHeight != 0.0f ? extentY / referenceHeight : 1.0f;
        // Taking the smaller factor makes the whole picture fit. Reference 1280x720 on a 1920x1200
        // screen gives 1.5 and about 1.67, so both become 1.5; the picture is 1920x1080 and
        // offset_y is (1200 - 1080) / 2 = 60.
        if (CVI_HasFeature("AUTOSCALE_RETAIN_ASPECT_RATIO"))
        {
            float smaller = scaleX < scaleY ? scaleX : scaleY;
            scaleX = smaller;
            scaleY = smaller;
        }
        g_cvDisplay.scale_x = scaleX;
        g_cvDisplay.scale_y = scaleY;
        // Truncated to whole pixels: 61 spare pixels give an offset of 30, not 30.5. Without the
        // aspect-ratio feature the scaled picture fills the screen and nothing is left to centre.
        g_cvDisplay.offset_x = std::trunc((extentX - scaleX * referenceWidth) / 2.0f);
        g_cvDisplay.offset_y = std::trunc((extentY - scaleY * referenceHeight) / 2.0f);
        // A screen side of 0 yields a scale of 0, and the fallback of 1 avoids dividing by it.
        g_cvDisplay.inverse_scale_x = scaleX != 0.0f ? 1.0f / scaleX : 1.0f;
        g_cvDisplay.inverse_scale_y = scaleY != 0.0f ? 1.0f / scaleY : 1.0f;
    }
    const float zoom = g_cvDisplay.overlay_zoom;
    // Keeps the zoom centred. At zoom 2 an extent of 1920 gives (1920 - 3840) / 2 = -960, so half
    // of the excess lies on either side.
    g_cvDisplay.zoom_offset_x = (int32_t)((extentX - zoom * extentX) / 2.0f);
    g_cvDisplay.zoom_offset_y = (int32_t)((extentY - zoom * extentY) / 2.0f);
    UpdateTouchTransform();
}

// Starts autoscaling, or resets to a scale of 1 when it is off or not needed. It expects the real
// target size in the program's parameters and overwrites it with the reference size. Write the
// real size back before calling it again, as the re-initialise and framebuffer paths do; otherwise
// both sizes match and autoscaling is switched off.
void CVI_SetupAutoscale()
{
    cv_program_t* program = Program();
    if (!g_cvState.autoscale || program == nullptr)
    {
        g_cvDisplay.scale_x = 1.0f;
        g_cvDisplay.scale_y = 1.0f;
        g_cvDisplay.inverse_scale_x = 1.0f;
        g_cvDisplay.inverse_scale_y = 1.0f;
        g_cvDisplay.offset_x = 0.0f;
        g_cvDisplay.offset_y = 0.0f;
        UpdateTouchTransform();
        return;
    }
    cv_parameters_t& parameters = program->parameters;
    CV_Core_Log(CV_LOG_SYSTEM, "Setting up autoscaling from %dx%d -> %dx%d.", parameters.reference_width,
                parameters.reference_height, parameters.width, parameters.height);
    if (parameters.reference_width == parameters.width && parameters.reference_height == parameters.height)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Target resolution matches source, no need for scaling.");
        g_cvState.autoscale = 0;
        // Calls itself once only: the flag is now 0, so the second pass takes the reset branch
        // above and returns.
        CVI_SetupAutoscale();
        return;
    }
    // From here on the program works in reference units; the real size remains in validated and
    // screen.
    parameters.width = parameters.reference_width;
    parameters.height = parameters.reference_height;
    CVI_UpdateAutoscaleFactors();
    CV_Core_Log(CV_LOG_SYSTEM, "Offset x=%.2f y=%.2f", g_cvDisplay.offset_x, g_cvDisplay.offset_y);
    CV_Core_Log(CV_LOG_SYSTEM, "Scale x=%.2f y=%.2f", g_cvDisplay.scale_x, g_cvDisplay.scale_y);
}

// Decides by the cheapest rule that applies: the desktop's own size is accepted for full screen, a
// window is measured against a known desktop, and the rest is left to the platform. A side of 0 is
// refused.
bool CVI_IsResolutionSupported(int display_index, int width, int height, bool windowed)
{
    if (width == 0 || height == 0)
    {
        return false;
    }
    const cv_screen_record_t& screen = g_cvDisplay.screen;
    const bool desktopKnown = screen.desktop_width > 0 && screen.desktop_height > 0;
    if (!windowed && width == screen.desktop_width && height == screen.desktop_height)
    {
        return true;
    }
    if (desktopKnown && windowed)
    {
        // A window must be at least 50 narrower and 70 lower than the desktop: on 1920x1080 the
        // largest accepted is 1870x1010. The platform is not asked.
        return width <= screen.desktop_width - 50 && height <= screen.desktop_height - 70;
    }
    const cv_platform_services_t* platform = CVI_GetPlatformServices();
    // Reached for full-screen sizes other than the desktop's and for windows when the desktop size
    // is unknown. An unset hook counts as unsupported.
    bool supported =
        CV_HookSet(platform->IsDisplayModeSupported, "cv_platform_services_t.IsDisplayModeSupported") &&
        platform->IsDisplayModeSupported(display_index, width, height);
    if (supported)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Requested resolution %dx%d (windowed=%d) is supported.", width, height,
                    windowed ? 1 : 0);
    }
    return supported;
}

// Comparator in the form qsort expects, over entries that begin with two int32 values. The first
// decides and the second breaks ties: 1280x720, 1280x1024, 1920x1080. Comparing instead of
// subtracting avoids integer overflow.
int CVI_CompareResolutionAscending(const void* a, const void* b)
{
    const int32_t* left = static_cast<const int32_t*>(a);
    const int32_t* right = static_cast<const int32_t*>(b);
    if (left[0] != right[0])
    {
        return left[0] < right[0] ? -1 : 1;
    }
    if (left[1] != right[1])
    {
        return left[1] < right[1] ? -1 : 1;
    }
    return 0;
}

int CVI_CompareResolutionDescending(const void* a, const void* b)
{
    // Plain negation reverses the order because the ascending result is only ever -1, 0 or 1.
    return -CVI_CompareResolutionAscending(a, b);
}

// Checks a request and, on success, leaves it in requested with reinit_requested set; the display
// itself is not touched here. Returns 1 when the request was taken and 0 when it was refused.
int ReinitializeWithParameters(cv_parameters_t* parameters)
{
    // A second request is refused while one is pending, since it would overwrite the requested
    // values that CVI_ApplyPendingReinit has yet to use.
    if (Program() == nullptr || !CVI_RendererExists() || g_cvDisplay.reinit_pending || parameters == nullptr)
    {
        return 0;
    }
    cv_parameters_t& requested = g_cvDisplay.requested;
    requested = *parameters;
    CV_Core_Log(CV_LOG_SYSTEM, "Attempting to reinitialize with parameters: %dx%d windowed=%d",
                requested.width, requested.height, requested.windowed);
    // Skips every size check, the one for zero included, but only for windows. The flag is set by
    // the AllowAllResolutions extension call.
    if (requested.windowed && g_cvState.allow_all_resolutions)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Allowing all resolutions.");
        g_cvDisplay.reinit_requested = 1;
        return 1;
    }
    if (requested.width == 0 || requested.height == 0)
    {
        RebuildModesWhenDisplayChanged(requested.display_index);
        Autoselect(requested.windowed != 0);
    }
    // As in the first validation, the caller's size survives only with FREE_RESOLUTION and a
    // positive check; otherwise it is replaced by the autoselected one.
    bool keep = CVI_HasFeature("FREE_RESOLUTION") &&
                CVI_IsResolutionSupported(requested.display_index, requested.width, requested.height,
                                          requested.windowed != 0);
    if (!keep)
    {
        RebuildModesWhenDisplayChanged(requested.display_index);
        if (!Autoselect(requested.windowed != 0))
        {
            return 0;
        }
    }
    CV_Core_DeveloperPrint("Selected resolution %dx%d", requested.width, requested.height);
    // Checked again because Autoselect may have replaced the size since the last test.
    bool supported = CVI_IsResolutionSupported(requested.display_index, requested.width, requested.height,
                                               requested.windowed != 0);
    if (supported)
    {
        CV_Core_DeveloperPrint("Resolution %dx%d is supported by device.", requested.width, requested.height);
    }
    else
    {
        CV_Core_DeveloperPrint("Resolution %dx%d not available.", requested.width, requested.height);
        // Last attempt: the same request as a window of the screen's current size, which must
        // still fit inside the desktop margins.
        requested.windowed = 1;
        Autoselect(true);
        supported =
            CVI_IsResolutionSupported(requested.display_index, requested.width, requested.height, true);
        if (!supported)
        {
            CV_Core_Log(CV_LOG_WARNING, "Requested resolution %dx%d (windowed=%d) not available.",
                        requested.width, requested.height, requested.windowed);
            // Puts back the size and mode in force, so the refused values are not mistaken for a
            // wanted change.
            requested.width = g_cvDisplay.validated.width;
            requested.height = g_cvDisplay.validated.height;
            requested.windowed = g_cvDisplay.validated.windowed;
            return 0;
        }
    }
    g_cvDisplay.reinit_requested = 1;
    return 1;
}

// Carries out the stored request. Sound is handled first and on its own terms, then the display is
// changed if something that concerns it differs or a re-initialisation is forced.
void CVI_ApplyPendingReinit()
{
    cv_parameters_t& requested = g_cvDisplay.requested;
    cv_parameters_t& validated = g_cvDisplay.validated;
    // Below 640x480 full screen is not used. Both records get the same rule, so a small size that
    // was already in use, say 320x240, does not count as a change merely because of its window
    // flag.
    if (requested.width < 640 || requested.height < 480)
    {
        requested.windowed = 1;
    }
    if (validated.width < 640 || validated.height < 480)
    {
        validated.windowed = 1;
    }
    cv_program_t* program = Program();
    // Only the step from no sound to sound needs a new implementation; the opposite direction does
    // nothing here.
    if (validated.no_sound && !requested.no_sound)
    {
        CVI_RecreateSoundImplementation();
        if (program != nullptr)
        {
            program->parameters.no_sound = requested.no_sound;
        }
    }
    bool differs = requested.width != validated.width || requested.height != validated.height ||
                   requested.windowed != validated.windowed ||
                   requested.display_index != validated.display_index;
    // Force overrides the comparison, but not hosting: a hosted run never reaches
    // CVI_ReinitializeDisplay from here.
    if ((g_cvDisplay.reinit_forced || differs) && !g_cvRun.hosted)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Applying ReInit: %dx%d (%s) -> %dx%d (%s) display index %d",
                    validated.width, validated.height, validated.windowed ? "w" : "fs", requested.width,
                    requested.height, requested.windowed ? "w" : "fs", requested.display_index);
        CVI_ReinitializeDisplay(g_cvDisplay.reinit_forced != 0);
        g_cvDisplay.reinit_forced = 0;
    }
    // Cleared whether or not anything changed, because ReinitializeWithParameters refuses requests
    // while it is set.
    g_cvDisplay.reinit_pending = 0;
}

// Tries a quick mode change first and falls back to rebuilding window and renderer. Both ways
// publish the new size and then share the steps at the end: desktop size, autoscale, key states,
// sound and the two events.
void CVI_ReinitializeDisplay(bool force_full)
{
    cv_program_t* program = Program();
    const cv_platform_services_t* platform = CVI_GetPlatformServices();
    const cv_renderer_hooks_t* renderer = CVI_GetRendererHooks();
    cv_parameters_t& requested = g_cvDisplay.requested;
    bool full = force_full;
    if (!full)
    {
        // Bitmap is locked before sound and released in the reverse order; keep this order
        // wherever both are held. The locks cover the quick change only, and the full rebuild runs
        // after they are released.
        CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
        CVI_LockEngineMutex(CV_LOCK_GET_SOUND);
        // SetDisplayMode reports success with 0. An unset hook leaves done false, which leads to
        // the full rebuild.
        bool done = CV_HookSet(platform->SetDisplayMode, "cv_platform_services_t.SetDisplayMode") &&
                    platform->SetDisplayMode(requested.display_index, requested.width, requested.height,
                                             requested.windowed != 0) == 0;
        if (done)
        {
            // The new drawable starts at the origin; a viewport left from the old size would cut it.
            if (CV_HookSet(renderer->GetViewport, "cv_renderer_hooks_t.GetViewport") &&
                CV_HookSet(renderer->SetViewport, "cv_renderer_hooks_t.SetViewport"))
            {
                int viewport[4] = {0, 0, 0, 0};
                renderer->GetViewport(viewport);
                if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != requested.width ||
                    viewport[3] != requested.height)
                {
                    renderer->SetViewport(0, 0, requested.width, requested.height);
                }
            }
            g_cvDisplay.validated = requested;
            if (program != nullptr)
            {
                // An autoscaled program holds its reference size here. The real size has to be
                // written back before CVI_SetupAutoscale compares the two.
                program->parameters.width = requested.width;
                program->parameters.height = requested.height;
                program->parameters.windowed = requested.windowed;
                program->parameters.display_index = requested.display_index;
            }
            // A fixed-size screen keeps its physical size whatever mode was requested.
            if (!g_cvDisplay.screen.fixed_size)
            {
                g_cvDisplay.screen.width = requested.width;
                g_cvDisplay.screen.height = requested.height;
                g_cvDisplay.boot_width = requested.width;
                g_cvDisplay.boot_height = requested.height;
            }
        }
        CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        full = !done;
    }
    if (full)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Unable to do quick reinit. Doing full shutdown and init.");
        // The order matters: the renderer shuts down while its window still exists, and it is
        // initialised again only after the new window has been created.
        if (CV_HookSet(renderer->Shutdown, "cv_renderer_hooks_t.Shutdown"))
        {
            renderer->Shutdown();
        }
        if (CV_HookSet(platform->DestroyWindow, "cv_platform_services_t.DestroyWindow"))
        {
            platform->DestroyWindow();
        }
        g_cvDisplay.validated = requested;
        if (program != nullptr)
        {
            program->parameters.width = requested.width;
            program->parameters.height = requested.height;
            program->parameters.windowed = requested.windowed;
            program->parameters.display_index = requested.display_index;
        }
        // An unset CreateWindow hook counts as success; only a hook that returns false is a
        // failure.
        bool created = !CV_HookSet(platform->CreateWindow, "cv_platform_services_t.CreateWindow") ||
                       platform->CreateWindow();
        if (!created)
        {
            CV_Core_Report(CV_LOG_ERROR, "Reinitialization failed. Please restart the application.");
            // Leaves before autoscale, sound and events, so the program gets no re-initialise
            // event for a display that does not exist.
            g_cvRun.fatal_reinit_failure = 1;
            return;
        }
        if (CV_HookSet(renderer->Initialize, "cv_renderer_hooks_t.Initialize"))
        {
            renderer->Initialize();
        }
    }
    // Read again because the request may have moved to another display with a different desktop.
    if (!g_cvDisplay.screen.fixed_size &&
        CV_HookSet(platform->GetDesktopSize, "cv_platform_services_t.GetDesktopSize"))
    {
        platform->GetDesktopSize(requested.display_index, &g_cvDisplay.screen.desktop_width,
                                 &g_cvDisplay.screen.desktop_height);
    }
    CVI_SetupAutoscale();
    // CVI_SetupAutoscale skips this computation when no scaling is needed, yet the zoom offsets
    // still depend on the new screen size.
    CVI_UpdateAutoscaleFactors();
    CVI_ClearKeyStatesForReinitialize();
    CVI_ReinitializeSound();
    // Sent after scaling is settled, so a program that lays itself out in response sees final
    // values. The last argument tells it whether window and renderer were rebuilt.
    ProcessDisplayEvent(CV_EVENT_DISPLAY_REINITIALIZE, 1, full ? 1 : 0);
    ProcessDisplayEvent(CV_EVENT_WINDOW_SIZE, 0, 0);
}

// Sets the target and restarts the timer; current_orientation is not changed here. With mask 12
// and current code 8, a request for 1 is ignored because 1 & 12 is 0, one for 8 because it is
// current, and one for 4 is accepted.
void CVI_BeginRotation(int orientation, float duration)
{
    if ((orientation & g_cvDisplay.orientation_mask) == 0 || orientation == g_cvDisplay.current_orientation)
    {
        return;
    }
    g_cvDisplay.target_orientation = orientation;
    g_cvDisplay.transition_timer = 0.0f;
    g_cvDisplay.transition_duration = duration;
}

void CVI_SetApplicationFocus(bool focused)
{
    g_cvRun.has_focus = focused ? 1 : 0;
}

// Gives other files access to the local helper, for code that changes the zoom fields directly.
void CVI_RefreshTouchTransform()
{
    UpdateTouchTransform();
}

// Records the size of a new framebuffer and, once the engine is running, treats a changed size as
// a new screen. Before that only the boot and window sizes and the orientation are stored.
void CVI_FramebufferCreated(int width, int height)
{
    // Has to be worked out before the screen record is overwritten below, or no change would be
    // found.
    const bool resized = g_cvRun.engine_initialized &&
                         (width != g_cvDisplay.screen.width || height != g_cvDisplay.screen.height);
    g_cvDisplay.boot_width = width;
    g_cvDisplay.boot_height = height;
    g_cvDisplay.window_width = width;
    g_cvDisplay.window_height = height;
    cv_program_t* program = Program();
    if (resized && width > 0 && height > 0)
    {
        // A desktop window is the program's whole screen: a new window size is a new screen, taken up as a
        // display re-initialisation would (autoscale again from the reference size, then tell the program).
        g_cvDisplay.screen.width = width;
        g_cvDisplay.screen.height = height;
        g_cvDisplay.screen.native_orientation = width < height ? 1 : 4;
        if (program != nullptr)
        {
            program->parameters.width = width;
            program->parameters.height = height;
            g_cvDisplay.validated.width = width;
            g_cvDisplay.validated.height = height;
            g_cvDisplay.requested.width = width;
            g_cvDisplay.requested.height = height;
            // Taken from the feature again because CVI_SetupAutoscale clears the flag when sizes
            // match. A window opened at its 1280x720 reference size and then enlarged to 1920x1080
            // would otherwise stay unscaled.
            g_cvState.autoscale = CVI_HasFeature("AUTOSCALE") ? 1 : 0;
            CVI_SetupAutoscale();
            CVI_UpdateAutoscaleFactors();
            // The program lays its screens out again for the size it now has (the reference size when
            // autoscaled): a screen laid out for the window's pixels would be scaled twice.
            ProcessDisplayEvent(CV_EVENT_DISPLAY_REINITIALIZE, 1, 0);
            ProcessDisplayEvent(CV_EVENT_WINDOW_SIZE, 0, 0);
        }
    }
    // Read after autoscaling, so a scaled program is judged by its reference size, not by the
    // window's shape. Setting current and target to the same code also drops a rotation target set
    // earlier.
    int presentation = program != nullptr && program->parameters.width > program->parameters.height ? 8 : 1;
    g_cvDisplay.presentation_orientation = presentation;
    g_cvDisplay.current_orientation = presentation;
    g_cvDisplay.target_orientation = presentation;
}
