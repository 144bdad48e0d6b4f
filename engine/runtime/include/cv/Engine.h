// The engine host: start-up and shutdown, the engine frame, and the hooks through which the platform shell
// and the layers above the runtime (renderer, sound, extension modules and online services, developer
// overlays) take part in them. A hook left unset answers "not available" or does nothing.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"

// ---------------------------------------------------------------------------------------------------------
// Platform services (set by the platform shell before pre-initialisation).

// The screen as the platform reports it.
struct cv_screen_record_t
{
    int32_t width;
    int32_t height;
    uint8_t fixed_size;         // the screen size cannot be chosen
    int32_t native_orientation; // orientation code (1, 2, 4, 8)
    int32_t desktop_width;      // 0 when the platform gives none
    int32_t desktop_height;
};

struct cv_platform_services_t
{
    // Device values "SystemName", "SystemVersion", "Model"; returns the length copied.
    int32_t (*GetDeviceInfo)(char* buffer, int32_t capacity, const char* key);
    bool (*IsTablet)();
    void (*FillScreenRecord)(cv_screen_record_t* screen);
    bool (*CreateWindow)();
    void (*DestroyWindow)();
    // The platform's extension functions by name; null when it has no answer.
    const char* (*CallExtension)(const char* name, const char* parameter);
    void (*SetCursorHidden)(bool hidden);
    void (*SetPopupsSuppressed)(bool suppressed);
    // Reconfigures the context for a display mode: 0 when done.
    int (*SetDisplayMode)(int display_index, int width, int height, bool windowed);
    bool (*IsDisplayModeSupported)(int display_index, int width, int height);
    void (*GetDesktopSize)(int display_index, int* width, int* height);
    // The GL context's end of frame.
    void (*EndFrame)();
};

void CVI_SetPlatformServices(const cv_platform_services_t* services);
// Never null: unset members are left null and the engine checks them.
const cv_platform_services_t* CVI_GetPlatformServices();

// ---------------------------------------------------------------------------------------------------------
// Renderer implementation (the graphics layer; the shell installs a stand-in until it lands).

struct cv_renderer_hooks_t
{
    bool (*Create)();  // makes the renderer implementation
    void (*Destroy)(); // destroys it
    bool (*Initialize)();
    void (*Shutdown)();
    bool (*IsReady)();
    // The graphics driver's renderer string (GL_RENDERER); may be null.
    const char* (*GetRendererString)();
    void (*UpdateSupportedResolutions)(int display_index);
    // Depths of the world, view, projection and render-target stacks.
    void (*GetStackDepths)(int depths[4]);
    // Per-frame state to its defaults, batch buffer mapped.
    void (*ResetFrameState)();
    // Drawing state back to its defaults after the program's draw.
    void (*ResetDrawingState)();
    // Queued renderer jobs, buffer queues and shader loads.
    void (*ProcessQueuedWork)();
    // Batch submission at the end of the frame.
    void (*EndFrame)();
    // The renderer's viewport (x, y, width, height), checked after a quick display re-initialisation.
    void (*GetViewport)(int viewport[4]);
    void (*SetViewport)(int x, int y, int width, int height);
};

void CVI_SetRendererHooks(const cv_renderer_hooks_t* hooks);
const cv_renderer_hooks_t* CVI_GetRendererHooks();
bool CVI_RendererExists();
bool CVI_RendererIsReady();
// Creates the renderer implementation when there is none yet and refills the graphics sub-table.
void CVI_CreateRendererImplementation();
// Shuts the renderer down and destroys the implementation (shutdown).
void CVI_DestroyRendererImplementation();

// ---------------------------------------------------------------------------------------------------------
// Sound implementation (the audio layer). Without one the silent implementation serves.

struct cv_sound_hooks_t
{
    // Starting a back end after the silent one also reloads the loaded sounds for it (the audio layer's
    // sound table).
    bool (*Initialize)(const cv_parameters_t* validated);
    void (*Shutdown)();
    void (*Reinitialize)(const cv_parameters_t* validated);
    void (*PreUpdate)();
    // The music state and channel slides (once per frame).
    void (*UpdateAudioState)();
    void (*Update)();
    void (*SetEffectVolume)(float volume);
};

void CVI_SetSoundHooks(const cv_sound_hooks_t* hooks);
const cv_sound_hooks_t* CVI_GetSoundHooks();
// True while the silent implementation is current.
bool CVI_IsSoundSilent();
// A sound implementation again after running silent (display re-initialisation).
void CVI_RecreateSoundImplementation();
// The current implementation re-initialised for the validated parameters.
void CVI_ReinitializeSound();

// ---------------------------------------------------------------------------------------------------------
// Extension modules and service implementations (the online layer).

struct cv_extension_module_t
{
    const char* (*GetName)(cv_extension_module_t* module);
    bool (*Initialize)(cv_extension_module_t* module, cv_api_t* api);
    bool (*IsPausingProgram)(cv_extension_module_t* module);
    void (*Update)(cv_extension_module_t* module, float dt);
    void (*Shutdown)(cv_extension_module_t* module);
    void (*Destroy)(cv_extension_module_t* module);
    void* user;
};

typedef cv_extension_module_t* (*cv_extension_module_factory_t)();

// Factories in registration order; each makes one module at pre-initialisation (at most 8).
void CVI_AddExtensionModuleFactory(cv_extension_module_factory_t factory);
void CVI_ClearExtensionModuleFactories();
int CVI_GetExtensionModuleCount();
// Shuts the resolved services down, then every module, and destroys the modules (shutdown).
void CVI_ShutdownExtensionModules();

struct cv_service_hooks_t
{
    void (*ResolveServices)();        // choose and initialise one implementation per service
    void (*UpdateServices)(float dt); // every resolved implementation's Update
    void (*ShutdownServices)();       // every resolved implementation's Shutdown
    const char* (*CallGameCenter)(const char* name, const char* parameter);
    const char* (*CallLocalNotifications)(const char* name, const char* parameter);
    void (*CallTestExtension)(const char* name, const char* parameter);
};

void CVI_SetServiceHooks(const cv_service_hooks_t* hooks);
const cv_service_hooks_t* CVI_GetServiceHooks();

// ---------------------------------------------------------------------------------------------------------
// Developer overlays and console.

struct cv_overlay_hooks_t
{
    void (*DrawDeveloperOverlays)(float dt);
    void (*DrawSoundChannels)();
    void (*FreeMemoryHistory)();
    void (*CloseConsole)();
    // Overlay zoom: push the zoom render targets (false when they cannot be made); pop them and draw the
    // zoomed picture.
    bool (*BeginOverlayZoom)();
    void (*EndOverlayZoom)();
    // The frame-time test graph of the debug switch.
    void (*DrawFrameTimeGraph)(float dt);
    // Developer tools over the resource tables (extension functions "RefreshMemUsageEstimates",
    // "ListResourceUsage" and "Cache" "ReloadResources").
    void (*RefreshMemUsageEstimates)();
    void (*ListResourceUsage)();
    void (*ReloadChangedResources)();
};

void CVI_SetOverlayHooks(const cv_overlay_hooks_t* hooks);
const cv_overlay_hooks_t* CVI_GetOverlayHooks();

// ---------------------------------------------------------------------------------------------------------
// Start-up, frame and shutdown.

// Device facts recorded by pre-initialisation.
struct cv_device_facts_t
{
    int32_t platform_id;       // 3 "IOS"
    int32_t screen_size_class; // 0 SMALL, 1 MEDIUM, 2 LARGE
    char model[32];
    char os[256];
    char cpu[256];
    char gpu[256];
    uint64_t memory_bytes; // 0: unknown
};

struct cv_engine_run_t
{
    uint8_t engine_initialized;
    uint8_t program_initialized;
    uint8_t hosted;
    uint8_t fatal_reinit_failure;
    uint8_t debug_black_screen;
    uint8_t debug_time_delta_test;
    uint8_t show_fps;
    uint8_t has_focus;
    // Frame timing: the step in seconds; the shell writes it when it supplies the step.
    float frame_step;
    uint8_t platform_supplies_step;
    uint8_t reset_step;
    uint8_t ticks_started;
    int64_t previous_ticks;
    void* host_window;
    int32_t default_bitmap_cache_mode;
    float master_volume;
    uint8_t print_reference_count_changes;
};

extern cv_engine_run_t g_cvRun;
extern cv_device_facts_t g_cvDevice;

// The command line handed over at start (read for "--features" and "--launch-uri"); set before
// pre-initialisation.
void CVI_SetCommandLine(const char* text);

// Developer mode asked for by the one who started the program (the executable's --developer), whatever the
// configuration's DEVELOPER node says; set before pre-initialisation.
void CVI_SetDeveloperModeRequested(bool requested);
bool CVI_IsDeveloperModeRequested();

// 1 ready, 0 failed. Main thread, once, before anything else of the engine.
int CVI_PreInitialize(void* host_window);
// 1 ready, 0 failed. Once, after the platform has set the orientation.
int CVI_InitializeWindowAndGraphics();
// After shutdown was signalled and CORE_IMP taken and released by the shell.
void CVI_Shutdown();
// One frame of the engine (main thread, CORE_IMP held, GL context current).
void CVI_RunFrame();
// Sets the frame time step (g_cvRun.frame_step).
void CVI_DetermineFrameTimeDelta();
// The world matrix that maps the program's coordinates onto the screen (pushed by every frame).
struct Matrix4;
void CVI_BuildFrameTransform(Matrix4* out);

// Steps of start-up.
void CVI_InitializeGlobals();
void CVI_ResolveLocale();
void CVI_InitializeExtensionModules();
void CVI_BuildSystemInfoString();

// Shutdown's wait for engine threads: tries and the sleep between them (tests shorten them).
void CVI_SetShutdownThreadWait(int tries, uint32_t sleep_milliseconds);
// Shutdown's wait for the engine threads; those still running after it are logged and listed.
void CVI_WaitForThreadsToExit();
// The process end after a fatal configuration error (a missing platform variant); exit by default.
typedef void (*cv_exit_function_t)(int status);
void CVI_SetExitFunction(cv_exit_function_t function);
void CVI_ExitProcess(int status);
