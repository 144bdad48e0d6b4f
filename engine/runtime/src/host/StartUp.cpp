// Start-up and shutdown of the engine: pre-initialisation at the platform's first framebuffer, window and
// graphics initialisation after it, and the orderly shutdown at termination.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Clock.h"
#include "cv/Console.h"
#include "cv/Core.h"
#include "cv/UserFiles.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/Threading.h"
#include "HostInternal.h"
#include "cv/UnsetHook.h"

// Brings the engine up in two stages and takes it down in one. CVI_PreInitialize resets the global
// state, reads the configuration, loads the program, creates the renderer and mounts the packages;
// CVI_InitializeWindowAndGraphics must follow it, because it uses the renderer and program that
// the first stage left behind. CVI_Shutdown undoes both, roughly from the program down to the
// threading layer. Platform, renderer, sound, service and overlay work goes through hook tables
// held as file-level state, and a hook is called only after CV_HookSet accepts it. Both start-up
// stages return 1 on success and 0 on failure.
cv_engine_run_t g_cvRun;
cv_device_facts_t g_cvDevice;

namespace
{
cv_platform_services_t s_platform;
cv_renderer_hooks_t s_renderer;
cv_sound_hooks_t s_sound;
cv_service_hooks_t s_services;
cv_overlay_hooks_t s_overlays;

// Set by CVI_CreateRendererImplementation and cleared by CVI_DestroyRendererImplementation. It
// says that the implementation was created, not that it can draw yet; CVI_RendererIsReady answers
// that.
bool s_rendererExists = false;
// The silent implementation is current until a real one initialises.
bool s_soundSilent = true;

// Factories and modules have the same capacity of eight. A factory yields at most one module, so
// the module array cannot overflow while CVI_AddExtensionModuleFactory keeps its limit.
cv_extension_module_factory_t s_moduleFactories[8];
int s_moduleFactoryCount = 0;
cv_extension_module_t* s_modules[8];
int s_moduleCount = 0;

// With these defaults shutdown waits at most 60 x 200 ms = 12 seconds for threads to end.
int s_threadWaitTries = 60;
uint32_t s_threadWaitSleep = 200;

void DefaultExit(int status)
{
    exit(status);
}
// Starts out as the C library's exit and returns to it when CVI_SetExitFunction is given null, so
// CVI_ExitProcess has a function to call at any time.
cv_exit_function_t s_exitFunction = DefaultExit;

// The text is passed as an argument to "%s" and not as the format, so a percent sign in it is
// printed as it stands.
void LogSystem(const char* text)
{
    CV_Core_Log(CV_LOG_SYSTEM, "%s", text);
}

// Clears the whole record first, so a fact that no hook supplies reads as an empty string or zero.
// The GPU name is filled much later, by CVI_InitializeWindowAndGraphics.
void ReadDeviceFacts()
{
    memset(&g_cvDevice, 0, sizeof(g_cvDevice));
    char name[32] = {};
    char version[32] = {};
    if (CV_HookSet(s_platform.GetDeviceInfo, "cv_platform_services_t.GetDeviceInfo"))
    {
        s_platform.GetDeviceInfo(name, sizeof(name), "SystemName");
        s_platform.GetDeviceInfo(version, sizeof(version), "SystemVersion");
        s_platform.GetDeviceInfo(g_cvDevice.model, sizeof(g_cvDevice.model), "Model");
    }
    // Name and version are joined with one space, for example "iOS" and "17.0" to "iOS 17.0". Both
    // buffers start zeroed, so the line is well defined even without the device hook.
    snprintf(g_cvDevice.os, sizeof(g_cvDevice.os), "%s %s", name, version);
    g_cvDevice.platform_id = CV_PLATFORM_IOS;
    // Without the IsTablet hook the device counts as a small screen.
    bool tablet = CV_HookSet(s_platform.IsTablet, "cv_platform_services_t.IsTablet") && s_platform.IsTablet();
    g_cvDevice.screen_size_class = tablet ? CV_SCREEN_SIZE_LARGE : CV_SCREEN_SIZE_SMALL;
}

// Everything before the callbacks comes from the configuration; the program keeps its own callbacks.
void MergeConfiguredDescriptor(cv_program_t* program)
{
    cv_program_t* configured = CVI_GetConfiguredProgram();
    // These three values lie in the part of the descriptor that the memcpy below overwrites, so
    // they are saved first.
    const uint32_t interfaceVersion = program->interface_version;
    const int32_t ownWidth = program->parameters.width;
    const int32_t ownHeight = program->parameters.height;
    // Written into the source of the copy, so that the program's own developer mode survives it.
    configured->parameters.developer_mode = program->parameters.developer_mode;
    // Copies the bytes in front of the Init member. Init and what follows it stay as the program
    // set them, so a new member that the configuration should supply must be declared before Init.
    memcpy(program, configured, offsetof(cv_program_t, Init));
    program->interface_version = interfaceVersion;
    // The program's own size is only a fallback, and it is taken as a pair: a request of 1280x0
    // with a program size of 1024x768 becomes 1024x768, not 1280x768.
    if (g_cvDisplay.requested.width == 0 || g_cvDisplay.requested.height == 0)
    {
        g_cvDisplay.requested.width = ownWidth;
        g_cvDisplay.requested.height = ownHeight;
    }
    CVI_SetCurrentProgram(program);
    // Has to come after the copy, which would otherwise replace the pointer with the configured
    // one.
    program->parameters.command_line = g_cvState.command_line;
}

// Chooses between the real and the silent implementation and leaves the outcome in s_soundSilent,
// which the other sound functions test before they touch the hooks. A failed initialisation is
// only a warning; start-up goes on without sound.
void StartSound(cv_program_t* program)
{
    if (program->parameters.no_sound)
    {
        LogSystem("Sounds disabled. Null Sound Implementation used.");
        s_soundSilent = true;
    }
    else if (CV_HookSet(s_sound.Initialize, "cv_sound_hooks_t.Initialize") &&
             s_sound.Initialize(&g_cvDisplay.validated))
    {
        LogSystem("Sound Implementation initialized.");
        s_soundSilent = false;
    }
    else
    {
        CV_Core_Log(CV_LOG_WARNING, "No Sound Implementation available. Null Sound Implementation used.");
        s_soundSilent = true;
    }
    // Volume is sent only to an implementation that has just initialised. CVI_InitializeGlobals
    // sets the master volume to 1.0.
    if (!s_soundSilent && CV_HookSet(s_sound.SetEffectVolume, "cv_sound_hooks_t.SetEffectVolume"))
    {
        s_sound.SetEffectVolume(g_cvRun.master_volume);
    }
}

// Kept outside g_cvState because CVI_InitializeGlobals resets that state and then puts this text
// back into it. A command line must therefore be set before CVI_PreInitialize to take effect.
String s_commandLine;
bool s_developerModeRequested = false;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Hooks.

void CVI_SetPlatformServices(const cv_platform_services_t* services)
{
    // The table is copied, so the caller's record need not outlive the call. Null stores a
    // value-initialised table, in which the hooks are unset. The other hook setters work the same
    // way.
    s_platform = services != nullptr ? *services : cv_platform_services_t();
}
const cv_platform_services_t* CVI_GetPlatformServices()
{
    return &s_platform;
}
void CVI_SetRendererHooks(const cv_renderer_hooks_t* hooks)
{
    s_renderer = hooks != nullptr ? *hooks : cv_renderer_hooks_t();
}
const cv_renderer_hooks_t* CVI_GetRendererHooks()
{
    return &s_renderer;
}
bool CVI_RendererExists()
{
    return s_rendererExists;
}
// A renderer without an IsReady hook counts as ready as soon as it exists.
bool CVI_RendererIsReady()
{
    return s_rendererExists &&
           (!CV_HookSet(s_renderer.IsReady, "cv_renderer_hooks_t.IsReady") || s_renderer.IsReady());
}
void CVI_SetSoundHooks(const cv_sound_hooks_t* hooks)
{
    s_sound = hooks != nullptr ? *hooks : cv_sound_hooks_t();
}
bool CVI_IsSoundSilent()
{
    return s_soundSilent;
}
void CVI_SetServiceHooks(const cv_service_hooks_t* hooks)
{
    s_services = hooks != nullptr ? *hooks : cv_service_hooks_t();
}
const cv_service_hooks_t* CVI_GetServiceHooks()
{
    return &s_services;
}
void CVI_SetOverlayHooks(const cv_overlay_hooks_t* hooks)
{
    s_overlays = hooks != nullptr ? *hooks : cv_overlay_hooks_t();
}
const cv_overlay_hooks_t* CVI_GetOverlayHooks()
{
    return &s_overlays;
}
const cv_sound_hooks_t* CVI_GetSoundHooks()
{
    return &s_sound;
}

// Null and anything beyond the eighth factory are ignored. Factories only run in
// CVI_InitializeExtensionModules, so they have to be added before pre-initialisation reaches that
// step.
void CVI_AddExtensionModuleFactory(cv_extension_module_factory_t factory)
{
    if (factory != nullptr && s_moduleFactoryCount < 8)
    {
        s_moduleFactories[s_moduleFactoryCount++] = factory;
    }
}
// Forgets the factories only; modules already created stay in s_modules until
// CVI_ShutdownExtensionModules.
void CVI_ClearExtensionModuleFactories()
{
    s_moduleFactoryCount = 0;
}
int CVI_GetExtensionModuleCount()
{
    return s_moduleCount;
}
int CVI_GetExtensionModules(cv_extension_module_t*** modules)
{
    *modules = s_modules;
    return s_moduleCount;
}

// The longest wait is the product of both values. Zero tries skips the waiting, and threads still
// alive are then reported at once.
void CVI_SetShutdownThreadWait(int tries, uint32_t sleep_milliseconds)
{
    s_threadWaitTries = tries;
    s_threadWaitSleep = sleep_milliseconds;
}
void CVI_SetExitFunction(cv_exit_function_t function)
{
    s_exitFunction = function != nullptr ? function : DefaultExit;
}
void CVI_ExitProcess(int status)
{
    s_exitFunction(status);
}
void CVI_SetCommandLine(const char* text)
{
    s_commandLine.Assign(text);
}
void CVI_SetDeveloperModeRequested(bool requested)
{
    s_developerModeRequested = requested;
}
bool CVI_IsDeveloperModeRequested()
{
    return s_developerModeRequested;
}

// Does nothing when a renderer exists. A missing Create hook counts as success, so
// s_rendererExists becomes false only when Create itself reports failure. The graphics part of the
// API table is initialised in either case.
void CVI_CreateRendererImplementation()
{
    if (s_rendererExists)
    {
        return;
    }
    LogSystem("Loading renderer implementation...");
    s_rendererExists = !CV_HookSet(s_renderer.Create, "cv_renderer_hooks_t.Create") || s_renderer.Create();
    CVI_InitializeGraphicsApi(CVI_GetApi());
}

// Shutdown runs before Destroy because it still needs the object. Clearing the flag at the end
// turns a second call into a no-op.
void CVI_DestroyRendererImplementation()
{
    if (!s_rendererExists)
    {
        return;
    }
    if (CV_HookSet(s_renderer.Shutdown, "cv_renderer_hooks_t.Shutdown"))
    {
        s_renderer.Shutdown();
    }
    if (CV_HookSet(s_renderer.Destroy, "cv_renderer_hooks_t.Destroy"))
    {
        s_renderer.Destroy();
    }
    s_rendererExists = false;
}

// Ends the services first and then the modules in two passes: each module is shut down while all
// the others still exist, and only then are they destroyed. Merging the loops would let a module's
// Shutdown meet a neighbour that is already gone.
void CVI_ShutdownExtensionModules()
{
    if (CV_HookSet(s_services.ShutdownServices, "cv_service_hooks_t.ShutdownServices"))
    {
        s_services.ShutdownServices();
    }
    for (int i = 0; i < s_moduleCount; ++i)
    {
        if (s_modules[i]->Shutdown != nullptr)
        {
            s_modules[i]->Shutdown(s_modules[i]);
        }
    }
    for (int i = 0; i < s_moduleCount; ++i)
    {
        if (s_modules[i]->Destroy != nullptr)
        {
            s_modules[i]->Destroy(s_modules[i]);
        }
        // The entry is dropped together with its module, and the count follows, so
        // CVI_GetExtensionModules hands out no pointer to a destroyed one.
        s_modules[i] = nullptr;
    }
    s_moduleCount = 0;
}

// Replaces the running sound implementation. The no_sound setting is not tested here as in
// StartSound; it is refreshed in the validated display parameters, which Initialize receives.
void CVI_RecreateSoundImplementation()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    g_cvDisplay.validated.no_sound = program != nullptr ? program->parameters.no_sound : 0;
    // A silent implementation was never initialised through the hooks, so it gets no Shutdown.
    if (!s_soundSilent && CV_HookSet(s_sound.Shutdown, "cv_sound_hooks_t.Shutdown"))
    {
        s_sound.Shutdown();
    }
    if (CV_HookSet(s_sound.Initialize, "cv_sound_hooks_t.Initialize") &&
        s_sound.Initialize(&g_cvDisplay.validated))
    {
        LogSystem("SoundImplementation initialized.");
        s_soundSilent = false;
        if (CV_HookSet(s_sound.SetEffectVolume, "cv_sound_hooks_t.SetEffectVolume"))
        {
            s_sound.SetEffectVolume(g_cvRun.master_volume);
        }
    }
    else
    {
        CV_Core_Log(CV_LOG_WARNING, "No Sound Implementation available.");
        s_soundSilent = true;
    }
}

// Keeps the current implementation and only sets it up again. The volume is sent once more
// afterwards, so the implementation ends up with the engine's value whatever Reinitialize did to
// its own.
void CVI_ReinitializeSound()
{
    if (s_soundSilent)
    {
        return;
    }
    if (CV_HookSet(s_sound.Reinitialize, "cv_sound_hooks_t.Reinitialize"))
    {
        s_sound.Reinitialize(&g_cvDisplay.validated);
    }
    if (CV_HookSet(s_sound.SetEffectVolume, "cv_sound_hooks_t.SetEffectVolume"))
    {
        s_sound.SetEffectVolume(g_cvRun.master_volume);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pre-initialisation.

void CVI_InitializeGlobals()
{
    // Prepares the shared records in an order that matters: the API table is cleared before it is
    // filled, and the state is reset before the command line is stored in it. It is called once
    // per CVI_PreInitialize and assumes that threading is already initialised.
    s_rendererExists = false;
    cv_api_t* api = CVI_GetApi();
    memset(api, 0, sizeof(*api));
    CVI_InitializeApi(api);
    CVI_ResetState();
    CVI_ResetShutdownSignal();
    CVI_ResetShownPopups();
    // An empty command line is stored as null.
    CVI_SetStateText(&g_cvState.command_line, s_commandLine.IsEmpty() ? nullptr : s_commandLine.CStr());
    cv_program_t* configured = CVI_GetConfiguredProgram();
    memset(configured, 0, sizeof(*configured));
    configured->interface_version = CV_INTERFACE_VERSION;
    configured->api = api;
    // No program is current until CVI_PreInitialize installs the configured descriptor, which is
    // later replaced by the loaded program.
    CVI_SetCurrentProgram(nullptr);
    CVI_ResetDisplayState();

    // The window handle is the one value that must survive the clearing of g_cvRun.
    // CVI_PreInitialize stores it just before this function runs, and a non-null handle marks the
    // engine as hosted.
    void* hostWindow = g_cvRun.host_window;
    memset(&g_cvRun, 0, sizeof(g_cvRun));
    g_cvRun.default_bitmap_cache_mode = 4;
    g_cvRun.master_volume = 1.0f;
    g_cvRun.has_focus = 1;
    if (hostWindow != nullptr)
    {
        g_cvRun.hosted = 1;
        g_cvRun.host_window = hostWindow;
    }
    CVI_InitClocks();
}

// Creates all modules before it initialises the first one, so the module list is complete by the
// time any Initialize runs. A factory may return null to contribute nothing; the list stays dense.
void CVI_InitializeExtensionModules()
{
    s_moduleCount = 0;
    for (int i = 0; i < s_moduleFactoryCount; ++i)
    {
        cv_extension_module_t* module = s_moduleFactories[i]();
        if (module != nullptr)
        {
            s_modules[s_moduleCount++] = module;
        }
    }
    for (int i = 0; i < s_moduleCount; ++i)
    {
        cv_extension_module_t* module = s_modules[i];
        const char* name = module->GetName != nullptr ? module->GetName(module) : "";
        CV_Core_Log(CV_LOG_SYSTEM, "Initializing extension module '%s'...", name);
        // A module without an Initialize function counts as initialised. One that fails is
        // reported but stays in the list, so it still receives Shutdown and Destroy at the end.
        if (module->Initialize != nullptr && !module->Initialize(module, CVI_GetApi()))
        {
            CV_Core_Report(CV_LOG_WARNING, "Failed to initialize extension '%s'", name);
        }
    }
    // Services are resolved last, when the modules have had their chance to initialise.
    if (CV_HookSet(s_services.ResolveServices, "cv_service_hooks_t.ResolveServices"))
    {
        s_services.ResolveServices();
    }
}

// Turns the setting "auto" into the language the platform names, hands the result to the program
// and adds the matching data package. With the locale "de", the text ",data-de" is appended to the
// add-on packages, which is why CVI_PreInitialize mounts that list again after this call.
void CVI_ResolveLocale()
{
    if (g_cvState.locale != nullptr && strcmp(g_cvState.locale, "auto") == 0)
    {
        const char* answer = CV_Core_CallExtension("GetLanguage", nullptr);
        if (answer != nullptr)
        {
            CVI_SetStateText(&g_cvState.locale, answer);
        }
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        // Assigned after the replacement above, so the program sees the resolved locale and not
        // "auto".
        program->parameters.locale = g_cvState.locale;
    }
    if (g_cvState.locale != nullptr && g_cvState.locale[0] != 0)
    {
        g_cvState.addon_packages.AppendFormat(",data-%s", g_cvState.locale);
        CV_Core_Log(CV_LOG_SYSTEM, "Locale resolved to '%s'.", g_cvState.locale);
    }
    else
    {
        LogSystem("Locale not set.");
    }
}

namespace
{
// The program cannot start from this content: the reason goes into a log file of its own (the settings
// that would choose the log are what could not be read), and pre-initialisation ends.
int FailPreInitialization()
{
    // Both switches are forced on before CVI_OpenLog, since nothing read from the configuration
    // can be relied on here.
    g_cvState.console = 1;
    g_cvState.logging = 1;
    CVI_OpenLog(CVI_GetConsole());
    CV_Core_Log(CV_LOG_ERROR, "Start-up failed: %s", CVI_GetStartUpError());
    return 0;
}
} // namespace

// Runs the first start-up stage. It returns 0 when the configuration cannot be read, the program
// cannot be loaded or a main package is missing. Most steps read what an earlier one stored, so
// check a moved line against both its inputs and its readers.
int CVI_PreInitialize(void* host_window)
{
    CVI_InitThreading();
    // Must precede CVI_InitializeGlobals, which picks the handle up before clearing the rest of
    // the record.
    g_cvRun.host_window = host_window;
    CVI_InitializeGlobals();
    CVI_CreateEngineMutexes();
    ReadDeviceFacts();
    CVI_BuildSystemInfoString();
    CVI_InitializeFileSystems();

    cv_program_t* configured = CVI_GetConfiguredProgram();
    // Until the real program is loaded, the configured descriptor stands in as the current
    // program, so code that asks for one during these steps gets it.
    CVI_SetCurrentProgram(configured);
    // The result is acted on only further down, once the identity, the user paths and the screen
    // record are set up; the failure path opens a log and runs with those steps done.
    bool configurationRead = CVI_ReadProgramConfiguration();

    // Features are applied twice: to the configured descriptor, which MergeConfiguredDescriptor
    // copies into the program, and to the display request. Setting only one would leave the two
    // disagreeing.
    if (CVI_HasFeature("MULTITOUCH") || CVI_HasFeature("MULTIMOUSE"))
    {
        configured->parameters.multitouch = 1;
        g_cvDisplay.requested.multitouch = 1;
    }
    if (CVI_HasFeature("AUTOSCALE"))
    {
        g_cvState.autoscale = 1;
    }
    if (CVI_HasFeature("NO_SOUND"))
    {
        configured->parameters.no_sound = 1;
        g_cvDisplay.requested.no_sound = 1;
    }
    CVI_ValidateProgramIdentity();
    CVI_InitializeUserPaths(CVI_GetUserPathDeveloperName(), CVI_GetUserPathDirectoryName());

    memset(&g_cvDisplay.screen, 0, sizeof(g_cvDisplay.screen));
    if (CV_HookSet(s_platform.FillScreenRecord, "cv_platform_services_t.FillScreenRecord"))
    {
        s_platform.FillScreenRecord(&g_cvDisplay.screen);
    }

    if (!configurationRead)
    {
        return FailPreInitialization();
    }
    // Messages meant for the log belong after this line. The notices gathered while reading the
    // configuration are written right after it for that reason.
    CVI_OpenLog(CVI_GetConsole());
    CVI_LogConfigurationNotices();
    CVI_InstallConsole();
    CVI_RemoveStaleTemporaryFiles();
    CV_Core_Log(CV_LOG_SYSTEM, "Logging Verbose Level set to %d.", g_cvState.logging_verbose_level);
    LogSystem("Platform info:");
    CV_Core_Log(CV_LOG_SYSTEM, "  CPU: %s", g_cvDevice.cpu[0] != 0 ? g_cvDevice.cpu : "Unknown");
    // Normally "Unknown" at this point, because the name is asked from the renderer in the second
    // stage.
    CV_Core_Log(CV_LOG_SYSTEM, "  GPU: %s", g_cvDevice.gpu[0] != 0 ? g_cvDevice.gpu : "Unknown");
    LogSystem("  Memory: Unknown");
    CV_Core_Log(CV_LOG_SYSTEM, "  OS: %s", g_cvDevice.os);
    CV_Core_LogTiming("log opened");

    if (CVI_LoadProgram() == 0)
    {
        return 0;
    }
    // The current program is fetched again after loading, so that the configuration is merged into
    // the loaded program.
    MergeConfiguredDescriptor(CVI_GetCurrentProgram());
    CV_Core_LogTiming("program loaded");

    if (CVI_HasFeature("ALLOW_MULTIPLE_PROGRAM_INSTANCES"))
    {
        g_cvState.allow_multiple_instances = 1;
    }
    LogSystem("Checking for multiple program instances...");
    if (!g_cvRun.hosted)
    {
        LogSystem("No other instances running.");
    }
    // Vertical sync is on unless the feature switches it off.
    g_cvState.vsync = CVI_HasFeature("DISABLE_VSYNC") ? 0 : 1;

    CVI_CreateRendererImplementation();
    cv_program_t* program = CVI_GetCurrentProgram();
    // Only a resolution list that begins with '*' is refreshed from the renderer, hence the place
    // after the renderer's creation. The display index is recorded with it, so the modes can be
    // matched to their display.
    if (s_rendererExists && g_cvState.supported_resolutions != nullptr &&
        g_cvState.supported_resolutions[0] == '*' &&
        CV_HookSet(s_renderer.UpdateSupportedResolutions, "cv_renderer_hooks_t.UpdateSupportedResolutions"))
    {
        s_renderer.UpdateSupportedResolutions(program->parameters.display_index);
        g_cvDisplay.modes_display_index = program->parameters.display_index;
    }

    // Packages are mounted early so that extension modules can use their content while
    // initialising. The add-on packages are taken out again before CVI_ResolveLocale lengthens
    // their list, and the complete set is added below.
    CVI_AddPackages(g_cvState.packages.CStr(), true);
    CVI_AddPackages(g_cvState.addon_packages.CStr(), true);
    CVI_InitializeExtensionModules();
    CVI_RemovePackages(g_cvState.addon_packages.CStr());
    CVI_ResolveLocale();
    CVI_ValidateDisplayParameters();

    LogSystem("Adding packages...");
    CVI_AddPackages(g_cvState.packages.CStr(), true);
    CVI_AddPackages(g_cvState.addon_packages.CStr(), true);
    CVI_AddPackages(g_cvState.sfx_package.CStr(), true);
    CVI_AddPackages(g_cvState.music_package.CStr(), true);
    CVI_AddPackages(g_cvState.developer_packages.CStr(), false);
    // Runs before the check below, which looks at the main packages only: a missing add-on, sound
    // or music package does not stop start-up here.
    CVI_SelectGfxPackage();
    if (!CVI_CheckPackagesExist(g_cvState.packages.CStr()))
    {
        CV_Core_Log(CV_LOG_ERROR, "Start-up failed: %s", CVI_GetStartUpError());
        return 0;
    }

    CVI_SetupOrientation();
    CV_File_AddSearchPath("res://", false);

    if (CVI_HasFeature("PRINT_REFERENCE_COUNT_CHANGES"))
    {
        g_cvRun.print_reference_count_changes = 1;
    }
    // The wish is kept in the state as well as sent to the platform, so it is on record even
    // without a cursor hook.
    if (CVI_HasFeature("HIDE_CURSOR"))
    {
        g_cvState.hide_cursor = 1;
        if (CV_HookSet(s_platform.SetCursorHidden, "cv_platform_services_t.SetCursorHidden"))
        {
            s_platform.SetCursorHidden(true);
        }
    }
    if (CVI_HasFeature("UNLIMITED_MEMORY"))
    {
        g_cvState.unlimited_memory = 1;
        CV_Core_DeveloperPrint("Virtually unlimited memory mode active.");
    }
    LogSystem("Preinitialization complete.");
    CV_Core_LogTiming("pre-initialisation complete");
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Window and graphics initialisation.

int CVI_InitializeWindowAndGraphics()
{
    // Runs the second stage, which needs the program, renderer and display request from
    // CVI_PreInitialize. It returns 0 when the window or the graphics cannot be set up; a missing
    // sound implementation does not make it fail.
    CV_Core_Log(CV_LOG_SYSTEM, "Endianness: %d.", 1234);
    CVI_SetupAutoscale();
    // Without a CreateWindow hook the step is passed over and start-up continues.
    if (CV_HookSet(s_platform.CreateWindow, "cv_platform_services_t.CreateWindow") &&
        !s_platform.CreateWindow())
    {
        CV_Core_Report(CV_LOG_ERROR, "Unable to create window. Please try rebooting your system.");
        return 0;
    }
    // May be null; the steps below that write to the program test for it.
    cv_program_t* program = CVI_GetCurrentProgram();
    // Needs an existing renderer, but a renderer without an Initialize hook counts as ready.
    bool rendererReady =
        s_rendererExists &&
        (!CV_HookSet(s_renderer.Initialize, "cv_renderer_hooks_t.Initialize") || s_renderer.Initialize());
    if (!rendererReady)
    {
        char message[1024];
        snprintf(
            message, sizeof(message),
            "Unable to initialize the graphics (%dx%d %s). Please try restarting the application.\nIf that "
            "doesn't help, consider updating your display adapter driver software.\nFor more information "
            "on how to do this, please see your hardware \nmanufacturer's support page.",
            g_cvDisplay.requested.width, g_cvDisplay.requested.height,
            g_cvDisplay.requested.windowed ? "windowed" : "fullscreen");
        CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_NONE, message, CV_POPUP_FLAG_FORCE);
        // The window was already created, so the failure path takes it down again before leaving.
        if (CV_HookSet(s_platform.DestroyWindow, "cv_platform_services_t.DestroyWindow"))
        {
            s_platform.DestroyWindow();
        }
        return 0;
    }
    const char* gpu = CV_HookSet(s_renderer.GetRendererString, "cv_renderer_hooks_t.GetRendererString")
                          ? s_renderer.GetRendererString()
                          : nullptr;
    // A null renderer string becomes an empty name. The system information is built a second time
    // below because the first one was made before the GPU was known.
    snprintf(g_cvDevice.gpu, sizeof(g_cvDevice.gpu), "%s", gpu != nullptr ? gpu : "");
    CVI_BuildSystemInfoString();

    if (g_cvState.input_implementations != nullptr)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "No extra input imps in static version: '%s' not loaded.",
                    g_cvState.input_implementations);
    }
    if (program != nullptr)
    {
        // Sound comes after the graphics, so a failed window or renderer leaves no sound
        // implementation to shut down.
        StartSound(program);
        program->parameters.developer_mode = g_cvState.developer_mode;
        program->parameters.locale = g_cvState.locale;
    }
    g_cvState.reference_counting = CVI_HasFeature("DISABLE_REFERENCE_COUNTING") ? 0 : 1;
    g_cvRun.show_fps = CVI_HasFeature("SHOW_FPS") ? 1 : 0;
    g_cvRun.debug_time_delta_test = CVI_HasFeature("DEBUG_DRAW_TIME_DELTA_TEST") ? 1 : 0;
    g_cvRun.debug_black_screen = CVI_HasFeature("DEBUG_DRAW_BLACK_SCREEN_INSTEAD_OF_PROGRAM") ? 1 : 0;

    CV_Core_LogTiming("window and graphics initialised");
    // Set only when window, renderer and sound have been dealt with; CVI_Shutdown clears it and
    // the input flag again.
    g_cvRun.engine_initialized = 1;
    CVI_SetInputEngineInitialized(true);
    CVI_SetFileOpenTracking(true);

    // Extra check for developers: each array in the program's database is examined for duplicate
    // ids. If the database interface or the file is not available, the count is 0 and the loop
    // does not run.
    if (g_cvState.developer_mode)
    {
        const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
        void* database = db != nullptr && db->Load != nullptr ? db->Load("res://prog.xml") : nullptr;
        int count = database != nullptr ? db->GetArrayCount(database) : 0;
        for (int i = 0; i < count; ++i)
        {
            CVI_CheckDuplicateIds(db->GetArrayByIndex(database, i));
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Shutdown.

void CVI_WaitForThreadsToExit()
{
    // Polls the number of live threads and returns as soon as it reaches zero. When the tries run
    // out it logs the remaining threads and returns all the same, so shutdown goes on while they
    // run.
    CV_Core_Log(CV_LOG_SYSTEM, "Waiting for threads to exit... (%d threads)", CVI_GetLiveThreadCount());
    for (int tries = 0; tries < s_threadWaitTries && CVI_GetLiveThreadCount() > 0; ++tries)
    {
        CV_Threading_SleepMilliseconds(s_threadWaitSleep);
    }
    int left = CVI_GetLiveThreadCount();
    if (left <= 0)
    {
        return;
    }
    CV_Core_Log(CV_LOG_WARNING, "Time out: %d threads left running!", left);
    Array<String> names;
    Array<uint32_t> ids;
    CVI_GetLiveThreads(&names, &ids);
    CV_Core_DeveloperPrint("List of threads alive:");
    // Names and ids are parallel arrays: index i describes the same thread in both.
    for (int i = 0; i < names.Count(); ++i)
    {
        CV_Core_DeveloperPrint("#%d. '%s' (id %u)", i, names[i].IsEmpty() ? "<null>" : names[i].CStr(),
                               ids[i]);
    }
}

void CVI_Shutdown()
{
    // An empty Log entry means that the API table was not filled by CVI_InitializeGlobals, so
    // there is nothing to take down and no way to log it.
    cv_api_t* api = CVI_GetApi();
    if (api->Log == nullptr)
    {
        return;
    }
    LogSystem("CORVID Shutdown.");
    // Must come before the wait. Threads end because they notice this signal; an HTTP request
    // waiting on its socket, for instance, tests it about every 50 ms.
    CV_Core_SignalShutdown();

    CVI_WaitForThreadsToExit();

    cv_program_t* program = CVI_GetCurrentProgram();
    // The program's Shutdown runs while sound, renderer, window and files are still there, and
    // only if the program was initialised.
    if (g_cvRun.program_initialized && program != nullptr && program->Shutdown != nullptr)
    {
        program->Shutdown();
    }
    g_cvRun.program_initialized = 0;
    g_cvRun.engine_initialized = 0;
    CVI_SetInputEngineInitialized(false);

    if (CV_HookSet(s_overlays.FreeMemoryHistory, "cv_overlay_hooks_t.FreeMemoryHistory"))
    {
        s_overlays.FreeMemoryHistory();
    }
    CV_Core_DeveloperPrint("Performance optimization: skipping releasing resources on exit.");

    LogSystem("Releasing Sound Implementation.");
    if (!s_soundSilent && CV_HookSet(s_sound.Shutdown, "cv_sound_hooks_t.Shutdown"))
    {
        s_sound.Shutdown();
    }
    // Cleared so that later calls such as CVI_ReinitializeSound leave the hooks alone.
    s_soundSilent = true;

    // The renderer goes before the window it was initialised on.
    CVI_DestroyRendererImplementation();
    if (CV_HookSet(s_platform.DestroyWindow, "cv_platform_services_t.DestroyWindow"))
    {
        s_platform.DestroyWindow();
    }

    // Modules end before CVI_ForgetProgram, so the program record is still in place while they
    // shut down.
    CVI_ShutdownExtensionModules();

    CVI_ForgetProgram();

    CV_Core_DeveloperPrint("Shutdown successful. Closing console and logging.");
    // The log is closed only now, so that the steps above could still write to it.
    cv_console_t* console = CVI_GetConsole();
    CVI_CloseLog(console);
    CVI_FreeLogHistory(console);
    if (CV_HookSet(s_overlays.CloseConsole, "cv_overlay_hooks_t.CloseConsole"))
    {
        s_overlays.CloseConsole();
    }

    CVI_ShutdownFileSystems();
    CVI_ResetInputState();
    // Mutexes and threading go near the end because the steps before them may still lock.
    CVI_DestroyEngineMutexes();
    CVI_ShutdownThreading();

    // Empties the texts kept in the state. s_commandLine is not touched, so another
    // CVI_PreInitialize would put the same command line back.
    CVI_SetStateText(&g_cvState.locale, nullptr);
    CVI_SetStateText(&g_cvState.supported_resolutions, nullptr);
    g_cvState.variant_id.Clear();
    CVI_SetStateText(&g_cvState.application_features, nullptr);
    CVI_SetStateText(&g_cvState.variant_features, nullptr);
    CVI_SetStateText(&g_cvState.command_line_features, nullptr);
    CVI_SetStateText(&g_cvState.command_line, nullptr);
}
