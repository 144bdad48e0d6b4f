// The frame driver: window or headless context, the framebuffer passes, the engine's start-up and frames,
// the life cycle of the window, and termination.
#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "GLFunctions.h"
#include "PlatformInternal.h"
#include "cv/ContextImpLinux.h"
#include "cv/Features.h"
#include "cv/PlatformInput.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
const int kInitialWidth = 1280;
const int kInitialHeight = 720;
// Headless frames advance a clock of their own, one display refresh at a time.
const double kHeadlessRefreshRate = 60.0;
// How long a window takes to turn when its shape changes between landscape and portrait.
const float kRotationDuration = 0.3f;

volatile std::sig_atomic_t g_signalledQuit = 0;

void OnQuitSignal(int)
{
    g_signalledQuit = 1;
}

struct Shell
{
    const cv_platform_options_t* options = nullptr;
    const cv_platform_host_t* host = nullptr;
    const cv_platform_input_sink_t* sink = nullptr;
    ContextImpLinux* context = nullptr;
    cv_platform_input_t input;
    bool sdlStarted = false;
    bool preInitializationDone = false;
    bool windowInitializationDone = false;
    bool engineFailed = false;
    bool quitRequested = false;
    bool screenshotWritten = false;
    bool screenshotFailed = false;

    int64_t frameCount = 0;
    // Headless: the display refreshes the frames so far took (each takes the frame interval's count).
    int64_t headlessRefreshes = 0;
    double previousTimestamp = 0.0;
    double refreshRate = 60.0;
    uint64_t lastFrameStart = 0;
};

double NowSeconds(const Shell& shell)
{
    if (CVI_PlatformState().headless)
    {
        // A steady clock that starts well after 0, so the first frame sees a long delta as on a display. A
        // frame lasts the frame interval's refreshes, as a window paces it (the 30 fps mode takes two).
        return 1.0 + static_cast<double>(shell.headlessRefreshes) / kHeadlessRefreshRate;
    }
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool HasDisplay()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != 0) || (wayland != nullptr && wayland[0] != 0);
}

bool StartWindow(Shell& shell)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    {
        CVI_PlatformLog(1, "SDL video could not start: %s", SDL_GetError());
        return false;
    }
    shell.sdlStarted = true;
    // Where no controller is plugged in, a test run may play one from a pipe.
    const char* virtualPad = getenv("CV_VIRTUAL_GAMEPAD");
    if (virtualPad != nullptr && virtualPad[0] != 0)
    {
        CVI_PlatformAttachVirtualGamepad(virtualPad);
    }
    // A touch screen is played with the on-screen controls, as on the phone.
    const int touchDevices = SDL_GetNumTouchDevices();
    CVI_SetDeviceFeatureWords(CVI_PlatformTouchFeatureWords(touchDevices));
    if (touchDevices > 0)
    {
        CVI_PlatformLog(3, "Touch screen found: the on-screen controls are on.");
    }
    // SDL keeps the screensaver off by default; the game's idle-timer choice decides instead.
    CVI_PlatformSetIdleTimerEnabled(CVI_PlatformIsIdleTimerEnabled());
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window =
        SDL_CreateWindow("Emberline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kInitialWidth,
                         kInitialHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr)
    {
        CVI_PlatformLog(1, "SDL window could not be created: %s", SDL_GetError());
        return false;
    }
    if (!shell.context->CreateWindowContext(window))
    {
        SDL_DestroyWindow(window);
        return false;
    }
    state.window = window;
    // Vertical sync where the driver offers it; the frame driver paces itself either way.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
    {
        shell.refreshRate = mode.refresh_rate;
    }
    return true;
}

void StopWindow(Shell& shell)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    CVI_PlatformCloseAllGamepads();
    CVI_PlatformDetachVirtualGamepad();
    shell.context->DestroyContext();
    if (state.window != nullptr)
    {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    // A message box still open keeps using SDL; the process ends without tearing it down under the box.
    if (shell.sdlStarted && CVI_PlatformOpenMessageBoxCount() == 0)
    {
        SDL_Quit();
        shell.sdlStarted = false;
    }
}

int OrientationOf(int width, int height)
{
    return width >= height ? CV_ORIENTATION_LANDSCAPE_RIGHT : CV_ORIENTATION_PORTRAIT;
}

bool CaptureScreenshot(Shell& shell)
{
    const cv_platform_shell_state_t& state = CVI_PlatformState();
    const int width = state.drawableWidth;
    const int height = state.drawableHeight;
    if (width <= 0 || height <= 0 || !g_platformGL.loaded)
    {
        return false;
    }
    // The engine may have left one of its own render targets bound.
    GLint bound = 0;
    g_platformGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_platformGL.BindFramebuffer(GL_FRAMEBUFFER, shell.context->GetDefaultFramebuffer());
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(size));
    bool ok = pixels != nullptr && shell.context->ReadPixels(0, 0, width, height, pixels);
    g_platformGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    ok = ok && CVI_PlatformWritePNG(shell.options->screenshot.CStr(), width, height, pixels, true);
    free(pixels);
    return ok;
}

// One frame: the time since the previous one, the frame lock, the engine frame, the gamepads, present.
void DrawView(Shell& shell, bool capture)
{
    const cv_platform_host_t* host = shell.host;
    if (!CVI_PlatformState().applicationActive)
    {
        return;
    }
    double now = NowSeconds(shell);
    float dt = static_cast<float>(now - shell.previousTimestamp);
    shell.previousTimestamp = now;

    if (host->LockFrame != nullptr)
    {
        host->LockFrame(host->user);
    }
    shell.context->MakeCurrent();

    bool signalled = host->IsShutdownSignalled != nullptr && host->IsShutdownSignalled(host->user);
    if (signalled)
    {
        // The engine is shutting down: no more frames; the run ends after this present.
        shell.quitRequested = true;
    }
    else if (!shell.engineFailed)
    {
        if (host->RunFrame != nullptr && !host->RunFrame(host->user, dt))
        {
            shell.quitRequested = true;
        }
        if (host->WantsGamepads != nullptr && host->WantsGamepads(host->user) && shell.sdlStarted)
        {
            CVI_PlatformPollGamepads(shell.sink);
        }
    }
    if (capture && !shell.options->screenshot.IsEmpty())
    {
        shell.screenshotWritten = CaptureScreenshot(shell);
        shell.screenshotFailed = !shell.screenshotWritten;
    }
    shell.context->DiscardAttachments(2);
    shell.context->Present();

    if (host->UnlockFrame != nullptr)
    {
        host->UnlockFrame(host->user);
    }
    ++shell.frameCount;
    shell.headlessRefreshes += CVI_PlatformGetFrameInterval();
}

bool IsLastFrame(const Shell& shell)
{
    return shell.options->frames > 0 && shell.frameCount + 1 >= shell.options->frames;
}

// The layout pass: (re)build the framebuffer; the first one starts the engine.
bool Layout(Shell& shell)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    const cv_platform_host_t* host = shell.host;
    shell.context->MakeCurrent();
    shell.context->DeleteFramebuffer();

    int pointsWidth = kInitialWidth;
    int pointsHeight = kInitialHeight;
    int targetWidth = kInitialWidth;
    int targetHeight = kInitialHeight;
    if (state.window == nullptr && state.headlessWidth > 0 && state.headlessHeight > 0)
    {
        pointsWidth = targetWidth = state.headlessWidth;
        pointsHeight = targetHeight = state.headlessHeight;
    }
    if (state.window != nullptr)
    {
        SDL_GetWindowSize(state.window, &pointsWidth, &pointsHeight);
        SDL_GL_GetDrawableSize(state.window, &targetWidth, &targetHeight);
    }
    int orientation = OrientationOf(targetWidth, targetHeight);

    if (!shell.preInitializationDone)
    {
        // The engine reads its screen size at pre-initialisation: the drawable about to be made.
        state.drawableWidth = targetWidth;
        state.drawableHeight = targetHeight;
        shell.preInitializationDone = true;
        if (host->PreInitialize != nullptr && !host->PreInitialize(host->user))
        {
            CVI_PlatformLog(2, "Engine pre-initialisation failed.");
            shell.engineFailed = true;
            return false;
        }
    }

    state.contentScale =
        pointsWidth > 0 ? static_cast<float>(targetWidth) / static_cast<float>(pointsWidth) : 1.0f;
    shell.input.contentScale = state.contentScale;
    shell.input.windowWidth = pointsWidth;
    shell.input.windowHeight = pointsHeight;

    bool ok = shell.context->CreateFramebuffer(targetWidth, targetHeight);
    int backingWidth = 0;
    int backingHeight = 0;
    shell.context->GetDrawableSize(&backingWidth, &backingHeight);
    state.drawableWidth = backingWidth;
    state.drawableHeight = backingHeight;
    if (host->FramebufferCreated != nullptr)
    {
        host->FramebufferCreated(host->user, backingWidth, backingHeight, orientation);
    }
    state.orientation = orientation;
    if (!ok)
    {
        // A window may lay out again later; headless has nothing else to wait for.
        return state.window != nullptr;
    }

    if (!shell.windowInitializationDone)
    {
        shell.windowInitializationDone = true;
        if (host->InitializeWindowAndGraphics != nullptr && !host->InitializeWindowAndGraphics(host->user))
        {
            CVI_PlatformLog(2, "Engine window and graphics initialisation failed.");
            shell.engineFailed = true;
            return false;
        }
    }
    DrawView(shell, IsLastFrame(shell));
    return true;
}

void PumpEvents(Shell& shell)
{
    if (g_signalledQuit != 0)
    {
        shell.quitRequested = true;
    }
    if (!shell.sdlStarted)
    {
        return;
    }
    bool needsLayout = false;
    // The virtual controller's new state reaches SDL's events in this pump.
    CVI_PlatformPollVirtualGamepad();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            shell.quitRequested = true;
            break;
        case SDL_APP_LOWMEMORY:
        case SDL_WINDOWEVENT:
            CVI_PlatformHandleLifeCycleEvent(&event, shell.host, &needsLayout);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            CVI_PlatformOpenGamepad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CVI_PlatformCloseGamepad(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
            {
                int index = CVI_PlatformGamepadIndex(event.cbutton.which);
                if (index >= 0)
                {
                    CVI_PlatformGamepadPause(index, shell.sink);
                }
            }
            break;
        default:
            CVI_PlatformHandleInputEvent(&event, &shell.input, shell.sink);
            break;
        }
    }
    if (needsLayout && !shell.engineFailed)
    {
        Layout(shell);
    }
}

// Makes the folders above a file path, as "mkdir -p" would; false when one cannot be made.
bool MakeParentFolders(const char* path)
{
    String folder(path);
    for (int i = 1; i < folder.Length(); ++i)
    {
        if (folder[i] != '/')
        {
            continue;
        }
        String prefix = folder.Substring(0, i);
        if (mkdir(prefix.CStr(), 0755) != 0 && errno != EEXIST)
        {
            return false;
        }
    }
    return true;
}

// Sleeps out the rest of the frame's share of the display refresh when vertical sync did not.
void Pace(Shell& shell)
{
    if (CVI_PlatformState().headless)
    {
        return;
    }
    const double period = static_cast<double>(CVI_PlatformGetFrameInterval()) / shell.refreshRate;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    if (shell.lastFrameStart != 0)
    {
        double elapsed = static_cast<double>(now - shell.lastFrameStart) / static_cast<double>(frequency);
        double remaining = period - elapsed;
        if (remaining > 0.001)
        {
            SDL_Delay(static_cast<Uint32>(remaining * 1000.0));
        }
    }
    shell.lastFrameStart = SDL_GetPerformanceCounter();
}
} // namespace

bool CVI_PlatformHandleLifeCycleEvent(const SDL_Event* event, const cv_platform_host_t* host,
                                      bool* needsLayout)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    if (event == nullptr || host == nullptr)
    {
        return false;
    }
    if (event->type == SDL_APP_LOWMEMORY)
    {
        if (host->MemoryWarning != nullptr)
        {
            host->MemoryWarning(host->user);
        }
        return true;
    }
    if (event->type != SDL_WINDOWEVENT)
    {
        return false;
    }
    switch (event->window.event)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        int width = static_cast<int>(static_cast<float>(event->window.data1) * state.contentScale);
        int height = static_cast<int>(static_cast<float>(event->window.data2) * state.contentScale);
        if (state.window != nullptr)
        {
            SDL_GL_GetDrawableSize(state.window, &width, &height);
        }
        int orientation = OrientationOf(width, height);
        // A window turning between landscape and portrait is the device rotating.
        if (orientation != state.orientation && host->Rotate != nullptr)
        {
            host->Rotate(host->user, orientation, kRotationDuration);
        }
        state.orientation = orientation;
        if (needsLayout != nullptr)
        {
            *needsLayout = true;
        }
        return true;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    {
        // A desktop window without the focus is still on screen: it goes on drawing (a running level shows
        // its pause menu), and only a minimised or hidden window stops its frames.
        bool focused = event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (host->FocusChanged != nullptr)
        {
            host->FocusChanged(host->user, focused);
        }
        return true;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Minimised or hidden is the background: announced once, whatever the focus did before.
        if (!state.inBackground && host->EnteredBackground != nullptr)
        {
            host->EnteredBackground(host->user);
        }
        state.inBackground = true;
        state.applicationActive = false;
        return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        // Back in the foreground: frames resume; no event announces it (the focus event follows).
        if (state.inBackground || event->window.event == SDL_WINDOWEVENT_SHOWN)
        {
            state.applicationActive = true;
        }
        state.inBackground = false;
        return true;
    default:
        return false;
    }
}

int CVI_PlatformRun(const cv_platform_options_t* options, const cv_platform_host_t* host,
                    const cv_platform_input_sink_t* input)
{
    static const cv_platform_host_t s_noHost;
    static const cv_platform_input_sink_t s_noInput;
    if (options == nullptr)
    {
        return 1;
    }
    Shell shell;
    shell.options = options;
    shell.host = host != nullptr ? host : &s_noHost;
    shell.sink = input != nullptr ? input : &s_noInput;
    shell.context = CVI_GetContextImpLinux();
    CVI_PlatformResetInput(&shell.input);
    g_signalledQuit = 0;

    cv_platform_shell_state_t& state = CVI_PlatformState();
    state.applicationActive = true;
    state.inBackground = false;
    state.orientation = 0;
    state.headless = options->headless;
    if (!state.headless && !HasDisplay())
    {
        CVI_PlatformLog(3, "No display available: running headless.");
        state.headless = true;
    }
    if (!state.headless && !StartWindow(shell))
    {
        CVI_PlatformLog(3, "No window available: running headless.");
        StopWindow(shell);
        state.headless = true;
    }
    if (state.headless)
    {
        if (!shell.context->CreateHeadlessContext())
        {
            CVI_PlatformLog(2, "No OpenGL ES context could be created.");
            return 1;
        }
        // Without SDL nobody turns Ctrl+C into a quit request.
        std::signal(SIGINT, OnQuitSignal);
        std::signal(SIGTERM, OnQuitSignal);
    }
    if (!shell.context->Initialize(nullptr, nullptr, 0))
    {
        StopWindow(shell);
        return 1;
    }
    CVI_PlatformLog(3, "OpenGL ES %d context (%s): %s, %s", shell.context->GetContextVersion(),
                    state.headless ? "headless" : "window",
                    reinterpret_cast<const char*>(g_platformGL.GetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(g_platformGL.GetString(GL_VERSION)));

    int exitCode = 0;
    if (!options->screenshot.IsEmpty() && !MakeParentFolders(options->screenshot.CStr()))
    {
        CVI_PlatformLog(1, "Screenshot folder for '%s' cannot be made.", options->screenshot.CStr());
    }
    if (!Layout(shell))
    {
        exitCode = 1;
    }
    while (exitCode == 0 && !shell.quitRequested)
    {
        if (shell.options->frames > 0 && shell.frameCount >= shell.options->frames)
        {
            break;
        }
        PumpEvents(shell);
        if (state.layoutRequested && !shell.engineFailed)
        {
            state.layoutRequested = false;
            Layout(shell);
        }
        if (shell.quitRequested)
        {
            // A window closed without a frame count still leaves its last picture behind.
            if (!shell.options->screenshot.IsEmpty() && !shell.screenshotWritten && !shell.engineFailed)
            {
                DrawView(shell, true);
            }
            break;
        }
        if (!state.applicationActive)
        {
            SDL_Delay(16);
            continue;
        }
        DrawView(shell, IsLastFrame(shell));
        Pace(shell);
    }
    if (shell.engineFailed || shell.screenshotFailed)
    {
        exitCode = 1;
    }
    // A start that failed has said why in a box: the window stays until the player has closed it, so the
    // reason is not left behind a program that is gone.
    if (shell.engineFailed && !state.headless)
    {
        while (CVI_PlatformOpenMessageBoxCount() > 0 && !shell.quitRequested)
        {
            PumpEvents(shell);
            SDL_Delay(16);
        }
    }

    if (shell.preInitializationDone && shell.host->Terminate != nullptr)
    {
        shell.host->Terminate(shell.host->user);
    }
    shell.context->MakeCurrent();
    shell.context->DeleteFramebuffer();
    shell.context->Shutdown();
    StopWindow(shell);
    if (state.headless)
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    return exitCode;
}
