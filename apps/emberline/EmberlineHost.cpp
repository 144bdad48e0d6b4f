// A small host loop until the engine's own start-up and frame take over: fill the root table, load the
// program, run Init on the first frame, then per frame dispatch events, Update with a positive step, Draw.
#include "EmberlineHost.h"

#include <cstdio>

#include "cv/Core.h"
#include "cv/Features.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
struct EmberlineHost
{
    const cv_platform_options_t* options = nullptr;
    bool ready = false;
    bool programInitialized = false;
    int width = 0;
    int height = 0;
};

EmberlineHost s_host;

int MessageBox(int severity, int buttons, const char* text)
{
    return CVI_PlatformShowMessageBox(severity, buttons, text);
}

// The engine's clamp of the frame step: a stall counts as one frame, a step backwards as a tiny one.
float DetermineFrameTimeDelta(float dt)
{
    if (dt > 0.2f)
    {
        return 0.030303031f;
    }
    if (dt < 0.0f)
    {
        return 0.001f;
    }
    return dt;
}

bool PreInitialize(void*)
{
    CVI_InitThreading();
    CVI_ResetState();
    CVI_AddApiFiller(CVI_PlatformFillApi);
    CVI_SetGraphicsApiFiller(CVI_PlatformFillGraphicsPlaceholders);
    CVI_InitializeApi(CVI_GetApi());
    CVI_CreateEngineMutexes();
    CVI_SetMessageBoxHandler(MessageBox);
    // What the command line hands on to the engine: folders, feature words, launch URI, the line itself.
    const cv_platform_options_t* options = s_host.options;
    CVI_SetBundleDirectory(options->resDir.CStr());
    CVI_SetUserBaseDirectory(options->userBase.IsEmpty() ? nullptr : options->userBase.CStr());
    if (!options->features.IsEmpty())
    {
        CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, options->features.CStr());
    }
    g_cvState.launch_uri = options->launchUri;
    CVI_SetStateText(&g_cvState.command_line,
                     options->commandLine.IsEmpty() ? nullptr : options->commandLine.CStr());
    CVI_SetProgramEntry(EmberlineGetProgram);
    if (CVI_LoadProgram() == 0)
    {
        return false;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    CVI_PlatformSetPopupsSuppressed(CVI_HasFeature("NO_POPUPS"));
    CVI_PlatformSetCursorHidden(CVI_HasFeature("HIDE_CURSOR"));
    if (program != nullptr)
    {
        CVI_PlatformSetWindowTitle(program->title);
    }
    CVI_PlatformLog(3, "Preinitialization complete.");
    return program != nullptr;
}

void FramebufferCreated(void*, int width, int height, int)
{
    s_host.width = width;
    s_host.height = height;
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        program->parameters.width = width;
        program->parameters.height = height;
    }
}

bool InitializeWindowAndGraphics(void*)
{
    if (!CVI_PlatformCreateWindow())
    {
        return false;
    }
    s_host.ready = true;
    CVI_SetInputEngineInitialized(true);
    return true;
}

void LockFrame(void*)
{
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
}

void UnlockFrame(void*)
{
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
}

bool RunFrame(void*, float step)
{
    if (CV_Core_IsShutdownSignalled())
    {
        return false;
    }
    if (!s_host.ready)
    {
        return true;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program == nullptr)
    {
        return false;
    }
    float dt = DetermineFrameTimeDelta(step);
    if (!s_host.programInitialized)
    {
        CVI_PlatformLog(3, "Initializing Program '%s'..", program->title);
        s_host.programInitialized = true;
        if (program->Init != nullptr && program->Init() != 0)
        {
            CVI_PlatformLog(3, "Program initialization OK. Running program '%s' version %s.", program->title,
                            program->version);
        }
        else
        {
            CV_Core_Report(CV_LOG_ERROR, "Program initialization failed.");
        }
    }
    CVI_DispatchInputEvents();
    if (dt > 0.0f && program->Update != nullptr)
    {
        program->Update(dt);
    }
    if (program->Draw != nullptr)
    {
        program->Draw(dt);
    }
    return !CV_Core_IsShutdownSignalled();
}

bool WantsGamepads(void*)
{
    return g_cvState.control_interfaces.Find("GAMEPAD") >= 0 || CVI_HasFeature("GAMEPAD_INTERFACE") ||
           CVI_HasFeature("GAMEPAD_INTERFACE_TOUCH_UI") || CVI_HasFeature("GAMEPADS");
}

bool IsShutdownSignalled(void*)
{
    return CV_Core_IsShutdownSignalled();
}

void FocusChanged(void*, bool focused)
{
    if (CVI_GetCurrentProgram() == nullptr || CV_Core_IsShutdownSignalled())
    {
        return;
    }
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_FOCUS);
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, focused ? 0 : 1);
    CVI_ProcessInputEvent(&event);
}

void EnteredBackground(void*)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_NAMED_MESSAGE);
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "SUSPENDED");
    CVI_PostInputEvent(&event);
}

void MemoryWarning(void*)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_LOW_MEMORY);
    CVI_ProcessInputEvent(&event);
}

void Terminate(void*)
{
    CV_Core_SignalShutdown();
    // Waits for a frame in progress.
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_PlatformLog(3, "CORVID Shutdown.");
    cv_program_t* program = CVI_GetCurrentProgram();
    if (s_host.programInitialized && program != nullptr && program->Shutdown != nullptr)
    {
        program->Shutdown();
    }
    s_host.programInitialized = false;
    s_host.ready = false;
    CVI_SetInputEngineInitialized(false);
    CVI_ResetInputState();
    CVI_PlatformDestroyWindow();
    CVI_ForgetProgram();
    CVI_PlatformLog(3, "Shutdown successful. Closing console and logging.");
    CVI_SetMessageBoxHandler(nullptr);
    CVI_DestroyEngineMutexes();
    CVI_ShutdownThreading();
}

// The engine's input entry points behind the shell's sink.
void SinkPostTouchEvent(void*, const cv_event_t* event)
{
    CVI_PostTouchEvent(event);
}

int SinkProcessInputEvent(void*, cv_event_t* event)
{
    return CVI_ProcessInputEvent(event);
}

void SinkPostInputEvent(void*, const cv_event_t* event)
{
    CVI_PostInputEvent(event);
}

void SinkPostKeyStateChange(void*, int index, bool pressed)
{
    CVI_PostKeyStateChange(index, pressed);
}

void SinkSetKeyState(void*, int index, uint32_t state)
{
    CV_Core_SetKeyState(index, state);
}

void SinkSetAxisValue(void*, int index, float value)
{
    CV_Core_SetAxisValue(index, value);
}
} // namespace

void EmberlineMakeHost(const cv_platform_options_t* options, cv_platform_host_t* host,
                       cv_platform_input_sink_t* input)
{
    s_host = EmberlineHost();
    s_host.options = options;

    *host = cv_platform_host_t();
    host->PreInitialize = PreInitialize;
    host->FramebufferCreated = FramebufferCreated;
    host->InitializeWindowAndGraphics = InitializeWindowAndGraphics;
    host->LockFrame = LockFrame;
    host->UnlockFrame = UnlockFrame;
    host->RunFrame = RunFrame;
    host->WantsGamepads = WantsGamepads;
    host->IsShutdownSignalled = IsShutdownSignalled;
    host->FocusChanged = FocusChanged;
    host->EnteredBackground = EnteredBackground;
    host->MemoryWarning = MemoryWarning;
    host->Terminate = Terminate;

    *input = cv_platform_input_sink_t();
    input->PostTouchEvent = SinkPostTouchEvent;
    input->ProcessInputEvent = SinkProcessInputEvent;
    input->PostInputEvent = SinkPostInputEvent;
    input->PostKeyStateChange = SinkPostKeyStateChange;
    input->SetKeyState = SinkSetKeyState;
    input->SetAxisValue = SinkSetAxisValue;
}
