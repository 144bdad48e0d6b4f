// One frame of the engine: the time step, the sound and extension ticks, a pending display
// re-initialisation, the frame transform, the program's Init (once), events, Update and Draw, the stack
// balance reports, the overlays and the work other threads queued for the main thread.
#include <cmath>

#include "HostInternal.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
// A step above 0.2 s is replaced rather than clamped: a stall of half a second advances the
// program by about 0.03 s. A step of exactly 0.2 s is kept.
const float kLongStep = 0.2f;
const float kStallStep = 0.030303031f;
const float kBackwardStep = 0.001f;

// Indexed by the slot of GetStackDepths, so the order must stay world, view, projection, render
// target.
const char* const kStackReports[4] = {
    "cv_program_t::Draw() has made too many world transform pushes.",
    "cv_program_t::Draw() has made too many view transform pushes.",
    "cv_program_t::Draw() has made too many projection transform pushes.",
    "cv_program_t::Draw() has made too many render target pushes.",
};

// Sets only the offset cells. Like the two helpers below, it needs a new Matrix4 to start as the
// identity.
Matrix4 Translation(float x, float y)
{
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    return m;
}

Matrix4 Scale(float x, float y)
{
    Matrix4 m;
    m.At(0, 0) = x;
    m.At(1, 1) = y;
    return m;
}

// The angle is in degrees. At 90 the point (1, 0) goes to (0, 1).
Matrix4 RotationZ(float degrees)
{
    const float radians = degrees * 3.14159265358979f / 180.0f;
    Matrix4 m;
    m.At(0, 0) = std::cos(radians);
    m.At(0, 1) = -std::sin(radians);
    m.At(1, 0) = std::sin(radians);
    m.At(1, 1) = std::cos(radians);
    return m;
}

// There is no separate flag: a transition runs for as long as the target differs from the current
// orientation, so storing a new target starts one.
bool TransitionRunning()
{
    return g_cvDisplay.target_orientation != g_cvDisplay.current_orientation;
}

// Advances the transition and then derives the angle that CVI_BuildFrameTransform reads, so it has
// to run before the transform is built. A dt of 0 holds a running transition where it is.
void UpdateOrientation(float dt, const cv_program_t* program)
{
    if (TransitionRunning())
    {
        g_cvDisplay.transition_timer += dt;
        if (g_cvDisplay.transition_timer >= g_cvDisplay.transition_duration)
        {
            // The timer goes back to zero here so that the next transition starts from its
            // beginning.
            g_cvDisplay.transition_timer = 0.0f;
            g_cvDisplay.current_orientation = g_cvDisplay.target_orientation;
        }
    }
    // A square program is not wider than it is high and gets 3.
    g_cvDisplay.orientation_mask = program->parameters.width > program->parameters.height ? 12 : 3;
    const float a = CVI_GetOrientationAngle(g_cvDisplay.current_orientation);
    g_cvDisplay.angle = a;
    // Asked again because the block above may just have ended the transition. The duration test
    // keeps the division below from dividing by zero.
    if (TransitionRunning() && g_cvDisplay.transition_duration > 0.0f)
    {
        const float b = CVI_GetOrientationAngle(g_cvDisplay.target_orientation);
        const float t = g_cvDisplay.transition_timer / g_cvDisplay.transition_duration;
        // Eases in and out: t = 0.25 gives 2.5 * 0.0625 = 0.156, so a turn from 0 to 90 degrees
        // stands at about 14. The angle runs straight from a to b without wrapping at 360.
        g_cvDisplay.angle = a + (3.0f - 2.0f * t) * t * t * (b - a);
    }
}

// Paints black bars around the program's area. The coordinates are the program's own, so the frame
// transform must still be pushed when this is called.
void DrawLetterbox(const cv_program_t* program)
{
    const bool transition = TransitionRunning();
    if (g_cvDisplay.offset_x <= 0.0f && g_cvDisplay.offset_y <= 0.0f && !transition)
    {
        return;
    }
    cv_graphics_api_t* graphics = CVI_GetApi()->graphics;
    const float w = (float)program->parameters.width;
    const float h = (float)program->parameters.height;
    const float black = 0.0f;
    const float white = 1.0f;
    graphics->SetColor(&black, &black, &black);
    // A transition draws all four bars whatever the offsets are, since the turning picture can
    // uncover any side.
    if (transition || g_cvDisplay.offset_y > 0.0f)
    {
        const float x = -w;
        const float y1 = h;
        const float y2 = -h;
        // Three program widths, starting one width to the left, also cover the corners: a 1000
        // wide program gets bars from -1000 to 2000.
        const float width = 3.0f * w;
        graphics->DrawRect(&x, &y1, &width, &h);
        graphics->DrawRect(&x, &y2, &width, &h);
    }
    if (transition || g_cvDisplay.offset_x > 0.0f)
    {
        const float x1 = w;
        const float x2 = -w;
        // The side bars reach one unit past the top and bottom edges, so they overlap the
        // horizontal bars and leave no seam.
        const float y = -1.0f;
        const float height = h + 2.0f;
        graphics->DrawRect(&x1, &y, &w, &height);
        graphics->DrawRect(&x2, &y, &w, &height);
    }
    graphics->SetColor(&white, &white, &white);
}

void CallProgramInit(cv_program_t* program)
{
    CV_Core_Log(CV_LOG_SYSTEM, "Initializing Program '%.*s'..", (int)sizeof(program->title), program->title);
    // Set before Init is called, so a failed Init is reported once and not tried again in the next
    // frame.
    g_cvRun.program_initialized = 1;
    // Zero means failure, and a program without an Init takes that path too.
    int result = program->Init != nullptr ? program->Init() : 0;
    if (result != 0)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Program initialization OK. Running program '%.*s' version %.*s.",
                    (int)sizeof(program->title), program->title, (int)sizeof(program->version),
                    program->version);
    }
    else
    {
        CV_Core_Report(CV_LOG_ERROR, "Program initialization failed.");
    }
    CV_Core_LogTiming("program initialised");
}

// Does the work of one frame. CVI_RunFrame calls it with the synchronize lock held and only when
// the renderer is ready.
void RunFrameWork(cv_program_t* program)
{
    const cv_renderer_hooks_t* renderer = CVI_GetRendererHooks();
    const cv_sound_hooks_t* sound = CVI_GetSoundHooks();
    const cv_service_hooks_t* services = CVI_GetServiceHooks();
    const cv_overlay_hooks_t* overlays = CVI_GetOverlayHooks();
    cv_graphics_api_t* graphics = CVI_GetApi()->graphics;
    // A local copy, so that a pausing module stops time for this frame without changing the
    // measured step.
    float dt = g_cvRun.frame_step;

    if (!CVI_IsSoundSilent() && CV_HookSet(sound->PreUpdate, "cv_sound_hooks_t.PreUpdate"))
    {
        sound->PreUpdate();
    }
    if (CV_HookSet(sound->UpdateAudioState, "cv_sound_hooks_t.UpdateAudioState"))
    {
        sound->UpdateAudioState();
    }

    cv_extension_module_t** modules = nullptr;
    const int moduleCount = CVI_GetExtensionModules(&modules);
    // Pausing is settled before any module is updated, so that all of them get the same dt
    // wherever the pausing one stands in the list.
    for (int i = 0; i < moduleCount; ++i)
    {
        if (modules[i]->IsPausingProgram != nullptr && modules[i]->IsPausingProgram(modules[i]))
        {
            dt = 0.0f;
            break;
        }
    }
    for (int i = 0; i < moduleCount; ++i)
    {
        if (modules[i]->Update != nullptr)
        {
            modules[i]->Update(modules[i], dt);
        }
    }
    if (CV_HookSet(services->UpdateServices, "cv_service_hooks_t.UpdateServices"))
    {
        services->UpdateServices(dt);
    }

    UpdateOrientation(dt, program);
    // Applied before the transform is built, so that this frame is laid out for the changed
    // display.
    if (g_cvDisplay.reinit_pending)
    {
        CVI_ApplyPendingReinit();
    }
    if (CV_HookSet(renderer->ResetFrameState, "cv_renderer_hooks_t.ResetFrameState"))
    {
        renderer->ResetFrameState();
    }

    Matrix4 transform;
    CVI_BuildFrameTransform(&transform);
    // Stays pushed until after the letterbox. The stack depths are first read later, so this push
    // does not count against Draw.
    graphics->PushWorldTransform(&transform);

    // Remembers whether the zoom really began, so that the end hook is called only as its
    // counterpart.
    bool zoomed = false;
    if (std::fabs(g_cvDisplay.overlay_zoom - 1.0f) >= 1e-6f && !g_cvDisplay.zoom_target_disabled &&
        CV_HookSet(overlays->BeginOverlayZoom, "cv_overlay_hooks_t.BeginOverlayZoom"))
    {
        zoomed = overlays->BeginOverlayZoom();
    }

    if (!g_cvRun.program_initialized)
    {
        CallProgramInit(program);
    }
    // The program gets the event in this frame, while the pending flag is not looked at until the
    // next one. It can thus react before the display changes.
    if (g_cvDisplay.reinit_requested)
    {
        g_cvDisplay.reinit_requested = 0;
        g_cvDisplay.reinit_pending = 1;
        cv_event_t event;
        CV_Core_InitInputEvent(&event, CV_EVENT_DISPLAY_REINITIALIZE);
        CVI_ProcessInputEvent(&event);
    }
    CVI_DispatchInputEvents();
    // A paused or reset frame has a dt of 0 and skips Update, but Draw still runs.
    if (dt > 0.0f && program->Update != nullptr)
    {
        program->Update(dt);
    }

    // Asked again because the program's Init and Update may have run since the caller checked the
    // renderer.
    if (CVI_RendererExists())
    {
        // Both arrays start at zero, so without the hook they compare equal and nothing is
        // reported.
        int before[4] = {0, 0, 0, 0};
        if (CV_HookSet(renderer->GetStackDepths, "cv_renderer_hooks_t.GetStackDepths"))
        {
            renderer->GetStackDepths(before);
        }
        if (g_cvRun.debug_black_screen)
        {
            graphics->ClearRGB(0.0f, 0.0f, 0.0f);
        }
        else if (program->Draw != nullptr)
        {
            program->Draw(dt);
        }
        if (g_cvRun.debug_time_delta_test &&
            CV_HookSet(overlays->DrawFrameTimeGraph, "cv_overlay_hooks_t.DrawFrameTimeGraph"))
        {
            overlays->DrawFrameTimeGraph(dt);
        }
        int after[4] = {0, 0, 0, 0};
        if (CV_HookSet(renderer->GetStackDepths, "cv_renderer_hooks_t.GetStackDepths"))
        {
            renderer->GetStackDepths(after);
        }
        for (int i = 0; i < 4; ++i)
        {
            if (after[i] != before[i])
            {
                CV_Core_Report(CV_LOG_ERROR, "%s", kStackReports[i]);
            }
        }
    }

    if (CV_HookSet(renderer->ResetDrawingState, "cv_renderer_hooks_t.ResetDrawingState"))
    {
        renderer->ResetDrawingState();
    }
    if (g_cvState.developer_mode && CVI_HasFeature("DRAW_SOUND_CHANNELS") &&
        CV_HookSet(overlays->DrawSoundChannels, "cv_overlay_hooks_t.DrawSoundChannels"))
    {
        overlays->DrawSoundChannels();
    }
    if (zoomed && CV_HookSet(overlays->EndOverlayZoom, "cv_overlay_hooks_t.EndOverlayZoom"))
    {
        overlays->EndOverlayZoom();
    }
    // Drawn after the program and the zoom, so the bars cover whatever was drawn outside the
    // program's area. The developer overlays come after the pop and stay on top.
    DrawLetterbox(program);
    graphics->PopWorldTransform();
    if (CV_HookSet(overlays->DrawDeveloperOverlays, "cv_overlay_hooks_t.DrawDeveloperOverlays"))
    {
        overlays->DrawDeveloperOverlays(dt);
    }

    const uint32_t start = CV_Core_GetTime();
    if (CV_HookSet(renderer->ProcessQueuedWork, "cv_renderer_hooks_t.ProcessQueuedWork"))
    {
        renderer->ProcessQueuedWork();
    }
    // The unsigned subtraction stays right when the millisecond counter wraps between the two
    // readings.
    const uint32_t spent = CV_Core_GetTime() - start;
    if (spent > 200)
    {
        CV_Core_Log(CV_LOG_WARNING, "Spent %i ms uploading resources to renderer!", (int)spent);
    }

    if (!CVI_IsSoundSilent() && CV_HookSet(sound->Update, "cv_sound_hooks_t.Update"))
    {
        sound->Update();
    }
    if (CV_HookSet(renderer->EndFrame, "cv_renderer_hooks_t.EndFrame"))
    {
        renderer->EndFrame();
    }
    const cv_platform_services_t* platform = CVI_GetPlatformServices();
    if (platform->EndFrame != nullptr)
    {
        platform->EndFrame();
    }
}
} // namespace

void CVI_DetermineFrameTimeDelta()
{
    if (!g_cvRun.platform_supplies_step)
    {
        // The first call starts the measurement at the present, so the first step does not include
        // the time before it.
        if (!g_cvRun.ticks_started)
        {
            g_cvRun.previous_ticks = CV_Core_GetTicks();
            g_cvRun.ticks_started = 1;
        }
        const cv_program_t* program = CVI_GetCurrentProgram();
        // Milliseconds to nanoseconds, widened first so that the product cannot overflow 32 bits:
        // 16 gives 16000000. A limit of 0 means no waiting.
        const int64_t limit =
            program != nullptr ? (int64_t)program->parameters.frame_time_limit * 1000000 : 0;
        int64_t now = CV_Core_GetTicks();
        int64_t elapsed = now - g_cvRun.previous_ticks;
        while (elapsed < limit)
        {
            // Sleeps only while more than 2 ms remain and then polls the clock, because a sleep
            // can last longer than asked. With a limit of 16 ms the polling starts at about 14 ms.
            if (elapsed < limit - 2000000)
            {
                CV_Threading_SleepMilliseconds(1);
            }
            now = CV_Core_GetTicks();
            elapsed = now - g_cvRun.previous_ticks;
        }
        g_cvRun.frame_step = (float)((double)elapsed * 1e-9);
        // Uses the same reading as the step, so no time is lost between two frames.
        g_cvRun.previous_ticks = now;
    }
    // Comes after the measurement, so the time before the reset is already consumed and does not
    // turn up in the next step.
    if (g_cvRun.reset_step)
    {
        g_cvRun.frame_step = 0.0f;
        g_cvRun.reset_step = 0;
        return;
    }
    // These limits also apply to a step that the platform supplied.
    if (g_cvRun.frame_step > kLongStep)
    {
        g_cvRun.frame_step = kStallStep;
    }
    else if (g_cvRun.frame_step < 0.0f)
    {
        if (g_cvState.developer_mode)
        {
            CV_Core_Log(CV_LOG_WARNING, "CVI_DetermineFrameTimeDelta(): time delta is negative (%g)",
                        (double)g_cvRun.frame_step);
        }
        g_cvRun.frame_step = kBackwardStep;
    }
}

// Puts the program's centre on the screen's centre. The product works from right to left: centre
// to origin, rotate, scale, move to the screen's middle. With a scale of 2, an 800x600 program on
// a 1600x1200 screen takes (0, 0) to (-400, -300), then (-800, -600), then back to (0, 0).
void CVI_BuildFrameTransform(Matrix4* out)
{
    if (out == nullptr)
    {
        return;
    }
    const cv_program_t* program = CVI_GetCurrentProgram();
    const float programWidth = program != nullptr ? (float)program->parameters.width : 0.0f;
    const float programHeight = program != nullptr ? (float)program->parameters.height : 0.0f;
    const cv_screen_record_t& screen = g_cvDisplay.screen;
    const bool turned = screen.native_orientation != CVI_GetReferenceOrientation();

    Matrix4 scale;
    const float zoom = g_cvDisplay.overlay_zoom;
    if (zoom != 1.0f || g_cvState.autoscale)
    {
        float sx = g_cvDisplay.scale_x;
        float sy = g_cvDisplay.scale_y;
        // Scaling follows the rotation and so works along the screen's axes, which is why the two
        // factors change places on a turned screen.
        if (g_cvState.autoscale && turned)
        {
            float swap = sx;
            sx = sy;
            sy = swap;
        }
        scale = Scale(zoom * sx, zoom * sy);
    }
    Matrix4 rotation;
    if (screen.fixed_size && turned)
    {
        rotation = RotationZ(g_cvDisplay.angle);
    }
    *out = Translation((float)screen.width / 2.0f, (float)screen.height / 2.0f) * scale * rotation *
           Translation(-programWidth / 2.0f, -programHeight / 2.0f);
}

void CVI_RunFrame()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    if (!g_cvRun.engine_initialized || program == nullptr)
    {
        return;
    }
    // The wait for the frame time limit happens before the lock is taken, so it does not hold up
    // other threads.
    CVI_DetermineFrameTimeDelta();
    CVI_LockSynchronize();
    if (CVI_RendererIsReady())
    {
        RunFrameWork(program);
    }
    CVI_UnlockSynchronize();
    // Without this pause the main thread could take the lock again before a waiting thread gets
    // its turn.
    if (CVI_GetSynchronizeWaiters() > 0)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    CVI_LockSynchronize();
    // Runs even when the renderer was not ready. New factors take effect in the next frame's
    // transform.
    if (g_cvState.autoscale)
    {
        CVI_UpdateAutoscaleFactors();
    }
    CVI_ShowPendingPopups();
    CVI_UnlockSynchronize();
}
