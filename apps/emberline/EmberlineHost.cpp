// The game executable's host: the platform shell's hooks mapped onto the engine's start-up, frames, life
// cycle and shutdown.
#include "EmberlineHost.h"

#include "cv/Audio.h"
#include "cv/Core.h"
#include "cv/DeveloperOverlays.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/OnlineServices.h"
#include "cv/OverlayDrawing.h"
#include "cv/PlatformEngine.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"

namespace
{
// State of one run, kept in a file static because the hooks below leave the shell's user pointer
// unread. EmberlineMakeHost replaces it whole, so nothing carries over from an earlier run in the
// same process.
struct EmberlineHost
{
    // Borrowed from the caller and read again in PreInitialize, so the options must outlive the
    // call that hands them over.
    const cv_platform_options_t* options = nullptr;
    // Null means no callback. A false return signals shutdown from within RunFrame.
    bool (*afterFrame)(void* user, int frame) = nullptr;
    void* afterFrameUser = nullptr;
    // Counts only frames that reach the callback: it is raised in the call's own argument, so it
    // stays 0 without a callback and while the engine is not yet initialised.
    int frame = 0;
};

EmberlineHost s_host;
// The engine's input entry points of the running game, where the shell's events go.
cv_platform_input_sink_t s_input;
// Static because the shell and EmberlineHostHooks both hold its address. Only EmberlineRun fills
// it; a direct EmberlineMakeHost call writes to the caller's tables but still resets s_host.
cv_platform_host_t s_platformHost;

// The sound channel overlay over the audio layer's channel table: the slots in use, in table order.
int ActiveChannelCount()
{
    const cv_audio_state_t* audio = CVI_GetAudioState();
    int count = 0;
    // Bounded twice, by the table's own count and by its fixed size. Handle 0 marks a free slot:
    // handles 5, 0, 9 with a count of 3 give 2.
    for (int i = 0; i < audio->channel_count && i < CV_CHANNEL_SLOT_COUNT; ++i)
    {
        count += audio->channels[i].handle != 0 ? 1 : 0;
    }
    return count;
}

void RetireFinishedChannels()
{
    const cv_audio_state_t* audio = CVI_GetAudioState();
    // From the end: a retired slot takes the last one's place.
    for (int i = audio->channel_count - 1; i >= 0; --i)
    {
        // Indexes beyond the fixed table are stepped over here, since the loop starts from the
        // reported count.
        if (i < CV_CHANNEL_SLOT_COUNT && audio->channels[i].handle != 0)
        {
            // The answer is dropped; the query is made for its side effect of retiring a channel
            // whose sound has ended.
            CV_Audio_IsSoundPlaying(audio->channels[i].handle);
        }
    }
}

// The index counts active channels, not slots, in the order ActiveChannelCount counts them.
const char* ChannelSoundName(int index)
{
    const cv_audio_state_t* audio = CVI_GetAudioState();
    for (int i = 0; i < audio->channel_count && i < CV_CHANNEL_SLOT_COUNT; ++i)
    {
        // The decrement runs only for an active slot. With handles 5, 0, 9 and index 1, the first
        // slot lowers it to 0, the free slot leaves it alone and the third slot matches.
        if (audio->channels[i].handle != 0 && index-- == 0)
        {
            return audio->channels[i].sound != nullptr ? audio->channels[i].sound->name : nullptr;
        }
    }
    // Reached for a negative index or one past the last active channel. Null can also mean an
    // active channel without a sound or name, so callers cannot tell these apart.
    return nullptr;
}

int SoundCount()
{
    const cv_sound_t* sounds = CVI_GetSoundTable();
    const int used = CVI_GetSoundTableUsedCount();
    int count = 0;
    for (int i = 0; i < used && i < CV_SOUND_TABLE_SIZE; ++i)
    {
        count += sounds[i].name != nullptr ? 1 : 0;
    }
    return count;
}

uint64_t SoundMemory()
{
    const cv_sound_t* sounds = CVI_GetSoundTable();
    const int used = CVI_GetSoundTableUsedCount();
    uint64_t bytes = 0;
    for (int i = 0; i < used && i < CV_SOUND_TABLE_SIZE; ++i)
    {
        // Larger ones are music streams.
        if (sounds[i].name != nullptr && sounds[i].data_size > 0 && sounds[i].data_size <= 4194304)
        {
            // The size was tested to be positive first, so the cast cannot turn a negative one
            // into a huge count.
            bytes += (uint64_t)sounds[i].data_size;
        }
    }
    return bytes;
}

// Adds one entry per named sound and returns the total, which follows the same rule as SoundMemory
// so that both figures agree.
uint64_t ListSoundUsage(Array<cv_resource_usage_t>* usage)
{
    const cv_sound_t* sounds = CVI_GetSoundTable();
    const int used = CVI_GetSoundTableUsedCount();
    uint64_t total = 0;
    for (int i = 0; i < used && i < CV_SOUND_TABLE_SIZE; ++i)
    {
        const cv_sound_t& sound = sounds[i];
        if (sound.name == nullptr)
        {
            continue;
        }
        uint64_t bytes = sound.data_size > 0 ? (uint64_t)sound.data_size : 0;
        if (bytes > 4194304)
        {
            CV_Core_DeveloperPrint("Assuming Sound #%.3d '%s' is music and not counting its memory", i,
                                   sound.name);
            // Music stays in the list, but with 0 bytes. A size of exactly 4194304 is still
            // counted as a sound; one byte more is not.
            bytes = 0;
        }
        else
        {
            CV_Core_DeveloperPrint("Sound #%.3d '%s' refc=%d sysmem=%.1fKB", i, sound.name,
                                   sound.reference_count, (double)bytes / 1024.0);
        }
        // The limit cuts only the list. Sounds beyond it still go into the total, so the total can
        // exceed the sum of the entries.
        if (usage->Count() < CV_RESOURCE_USAGE_LIMIT)
        {
            cv_resource_usage_t entry;
            entry.type = "SND";
            entry.bytes = bytes;
            entry.width = 0;
            entry.height = 0;
            entry.name.Assign(sound.name);
            usage->Add(entry);
        }
        total += bytes;
    }
    return total;
}

void InstallOverlays()
{
    CVI_InstallDeveloperOverlays();
    cv_overlay_sound_hooks_t sound = {};
    sound.GetActiveChannelCount = ActiveChannelCount;
    sound.RetireFinishedChannels = RetireFinishedChannels;
    sound.GetChannelSoundName = ChannelSoundName;
    sound.GetSoundCount = SoundCount;
    sound.ReloadChangedSounds = CVI_ReloadChangedSounds;
    sound.GetSoundMemory = SoundMemory;
    CVI_SetOverlaySoundHooks(&sound);
    // One lister for each kind of resource, in the order bitmaps, sounds, fonts.
    CVI_SetOverlayUsageListers(CVI_ListBitmapUsage, ListSoundUsage, CVI_ListFontUsage);
}

int MessageBox(int severity, int buttons, const char* text)
{
    return CVI_PlatformShowMessageBox(severity, buttons, text);
}

bool PreInitialize(void*)
{
    // What the command line hands on to the engine: folders and the line itself (feature words and the
    // launch URI are read from it).
    const cv_platform_options_t* options = s_host.options;
    // From here on a layer calling up through an empty member of the wiring is reported.
    CV_Core_EnableUnsetHookReports(true);
    CVI_SetBundleDirectory(options->resDir.CStr());
    // An empty folder is passed as null rather than as an empty path; the command line below is
    // treated the same way.
    CVI_SetUserBaseDirectory(options->userBase.IsEmpty() ? nullptr : options->userBase.CStr());
    CVI_SetContentWritable(options->editContent);
    CVI_SetDeveloperModeRequested(options->developer);
    CVI_SetCommandLine(options->commandLine.IsEmpty() ? nullptr : options->commandLine.CStr());
    // Only registers the entry point. The layers are wired when the engine calls it, so it has to
    // be set before CVI_PreInitialize.
    CVI_SetProgramEntry(EmberlineGetProgram);
    CVI_AddApiFiller(CVI_PlatformFillApi);
    // The real renderer on the shell's GL context, before the shell's hooks so that no stand-in is needed.
    CVI_SetRendererContext(CVI_GetContextImplementation());
    CVI_InstallGraphics();
    CVI_InstallFonts();
    CVI_PlatformInstallEngineHooks();
    CVI_AudioInstallHooks();
    CVI_OnlineInstall();
    CVI_InstallOverlayDrawing();
    InstallOverlays();
    CVI_SetMessageBoxHandler(MessageBox);

    // Everything above must be in place by now: folders, program entry, renderer and hooks. A
    // result of 0 is failure and ends the start.
    if (CVI_PreInitialize(nullptr) == 0)
    {
        return false;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        CVI_PlatformSetWindowTitle(program->title);
    }
    // A start without a program counts as failed even though the engine's own step succeeded.
    return program != nullptr;
}

void FramebufferCreated(void*, int width, int height, int)
{
    CVI_FramebufferCreated(width, height);
    // From the first framebuffer on the shell measures the frame step.
    g_cvRun.platform_supplies_step = 1;
}

bool InitializeWindowAndGraphics(void*)
{
    return CVI_InitializeWindowAndGraphics() != 0;
}

void LockFrame(void*)
{
    // The same mutex Terminate takes, which is how a shutdown waits for a frame that runs between
    // LockFrame and UnlockFrame.
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
}

void UnlockFrame(void*)
{
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
}

// Runs one engine frame; false tells the shell to stop.
bool RunFrame(void*, float step)
{
    if (CV_Core_IsShutdownSignalled() || g_cvRun.fatal_reinit_failure)
    {
        return false;
    }
    // Not an error: the shell keeps going, but no engine frame runs and afterFrame is not called.
    if (!g_cvRun.engine_initialized)
    {
        return true;
    }
    // Stored before the frame runs, because CVI_RunFrame takes no step argument.
    g_cvRun.frame_step = step;
    CVI_RunFrame();
    // A report the desktop could not show comes up as the game's own popup: one at a time, each until OK.
    for (std::string title, text; CVI_PlatformTakeUnshownMessageBox(&title, &text);)
    {
        GetEmberlineCore().ShowPopup(title.c_str(), text.c_str(), "OK", nullptr, nullptr);
    }
    if (s_host.afterFrame != nullptr && !s_host.afterFrame(s_host.afterFrameUser, ++s_host.frame))
    {
        CV_Core_SignalShutdown();
    }
    // Asked again because the frame or the callback may have signalled shutdown; the run then ends
    // without one more frame.
    return !CV_Core_IsShutdownSignalled() && !g_cvRun.fatal_reinit_failure;
}

bool WantsGamepads(void*)
{
    // Find gives a position, so 0 is a match too. One of the four conditions is enough.
    return g_cvState.control_interfaces.Find("GAMEPAD") >= 0 || CVI_HasFeature("GAMEPAD_INTERFACE") ||
           CVI_HasFeature("GAMEPAD_INTERFACE_TOUCH_UI") || CVI_HasFeature("GAMEPADS");
}

bool IsShutdownSignalled(void*)
{
    return CV_Core_IsShutdownSignalled();
}

void FocusChanged(void*, bool focused)
{
    // Window events can come before the engine has its API and program; such a focus change is
    // dropped.
    if (CVI_GetApi()->Log == nullptr || CVI_GetCurrentProgram() == nullptr)
    {
        return;
    }
    // The focus state is recorded even during shutdown; only the event below is held back.
    CVI_SetApplicationFocus(focused);
    if (CV_Core_IsShutdownSignalled())
    {
        return;
    }
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_FOCUS);
    // The flag is inverted: 1 means focus was lost, 0 that it was gained.
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, focused ? 0 : 1);
    CVI_ProcessInputEvent(&event);
}

void EnteredBackground(void*)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_NAMED_MESSAGE);
    // A string literal, so the pointer is still valid when the posted event is read later.
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "SUSPENDED");
    CVI_PostInputEvent(&event);
}

void Rotate(void*, int orientation, float duration)
{
    CVI_BeginRotation(orientation, duration);
}

void MemoryWarning(void*)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_LOW_MEMORY);
    // Processed at once instead of posted, unlike the suspend message above.
    CVI_ProcessInputEvent(&event);
}

void Terminate(void*)
{
    if (CVI_GetApi()->Log != nullptr)
    {
        // Signalled before the lock is taken, so that a frame about to start returns at once.
        // Without a Log entry in the API the signal is skipped.
        CV_Core_SignalShutdown();
    }
    // Waits for a frame in progress.
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
    // Released before CVI_Shutdown: the lock serves only to wait and does not cover the shutdown.
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_Shutdown();
    // Comes last, so a message box asked for during shutdown still finds its handler.
    CVI_SetMessageBoxHandler(nullptr);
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
    // Also clears the afterFrame callback, so a caller that wants one must set it after this
    // function.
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
    host->Rotate = Rotate;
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

int EmberlineRun(const cv_platform_options_t* options, bool (*afterFrame)(void* user, int frame), void* user)
{
    CVI_PlatformSetBundlePath(options->resDir.CStr());
    if (!options->userBase.IsEmpty())
    {
        CVI_PlatformSetDocumentsPath(options->userBase.CStr());
    }
    CVI_PlatformLog(3, "Content folder: %s", options->resDir.CStr());

    EmberlineMakeHost(options, &s_platformHost, &s_input);
    // Has to follow EmberlineMakeHost, which has just cleared both fields.
    s_host.afterFrame = afterFrame;
    s_host.afterFrameUser = user;
    return CVI_PlatformRun(options, &s_platformHost, &s_input);
}

const cv_platform_input_sink_t* EmberlineInputSink()
{
    // The address never changes, but the entries are filled only once EmberlineRun has started.
    return &s_input;
}

const cv_platform_host_t* EmberlineHostHooks()
{
    return &s_platformHost;
}
