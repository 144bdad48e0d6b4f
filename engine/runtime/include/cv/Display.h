// Display parameters, orientation and autoscaling: at what size and in which orientation the program runs,
// and how its reference resolution maps onto the screen.
#pragma once

#include <cstdint>

#include "cv/Engine.h"
#include "cv/cv_api.h"

// Orientation codes.
enum
{
    CV_ORIENTATION_CODE_PORTRAIT = 1,
    CV_ORIENTATION_CODE_PORTRAIT_UPSIDE_DOWN = 2,
    CV_ORIENTATION_CODE_LANDSCAPE_LEFT = 4,
    CV_ORIENTATION_CODE_LANDSCAPE_RIGHT = 8,
};

struct cv_display_state_t
{
    cv_parameters_t requested;
    cv_parameters_t validated;
    cv_screen_record_t screen;
    int32_t boot_width;
    int32_t boot_height;
    uint8_t boot_override;
    uint8_t boot_windowed;
    int32_t window_width;
    int32_t window_height;

    int32_t orientation_mask;
    int32_t current_orientation;
    int32_t target_orientation;
    int32_t presentation_orientation;
    float angle;
    float transition_timer;
    float transition_duration;

    // Autoscale (the flag itself is g_cvState.autoscale).
    float scale_x;
    float scale_y;
    float offset_x;
    float offset_y;
    float inverse_scale_x;
    float inverse_scale_y;
    float overlay_zoom;
    int32_t zoom_offset_x;
    int32_t zoom_offset_y;
    uint8_t zoom_target_disabled;
    uint8_t zoom_locked;

    int32_t modes_display_index; // display whose modes are known; -1 none
    uint8_t reinit_requested;
    uint8_t reinit_pending;
    uint8_t reinit_forced;
};

extern cv_display_state_t g_cvDisplay;

// Start values of pre-initialisation.
void CVI_ResetDisplayState();

const char* CVI_GetOrientationName(int code);
float CVI_GetOrientationAngle(int code);
// 4 when the program's reference width exceeds its reference height, else 1.
int CVI_GetReferenceOrientation();

void CVI_ValidateDisplayParameters();
void CVI_SetupOrientation();
void CVI_SetupAutoscale();
// Steps 4 and 5 of the autoscale set-up (also run every frame), and the touch mapping that follows them.
void CVI_UpdateAutoscaleFactors();
int ReinitializeWithParameters(cv_parameters_t* parameters);
bool CVI_IsResolutionSupported(int display_index, int width, int height, bool windowed);
int CVI_CompareResolutionAscending(const void* a, const void* b);
int CVI_CompareResolutionDescending(const void* a, const void* b);

// Display re-initialisation (engine frame).
void CVI_ApplyPendingReinit();
void CVI_ReinitializeDisplay(bool force_full);

// Hands the current autoscale and overlay-zoom mapping to the input events.
void CVI_RefreshTouchTransform();

// Shell hooks: a rotation has begun; the application's focus changed; a framebuffer of this size was made.
void CVI_BeginRotation(int orientation, float duration);
void CVI_SetApplicationFocus(bool focused);
void CVI_FramebufferCreated(int width, int height);
