// Steps of start-up: window and graphics initialisation with its failures and the sound choice, the locale,
// and extension modules that fail to initialise.
#include <atomic>

#include "../HostTestSupport.h"
#include "cv/Threading.h"

using cvtest::HostFixture;
using cvtest::Record;

namespace
{
// One row: what the faked window and renderer report, the value initialisation should return, and
// a log line that should appear once more.
struct StartUpCase
{
    bool windowOk;
    bool rendererOk;
    int result;
    const char* line;
};

// Atomic because the test's thread sets it while the running threads poll it.
std::atomic<bool> s_releaseThreads{false};

// Keeps its thread alive until the test sets the flag, which makes the shutdown wait run out on
// purpose.
void StuckEntry(void*)
{
    while (!s_releaseThreads.load())
    {
        CV_Threading_SleepMilliseconds(1);
    }
}

// The hooks below are plain function pointers made from lambdas without captures, so the faked
// outcomes and the counter have to live in statics.
bool s_windowOk = true;
bool s_rendererOk = true;
int s_soundInitializations = 0;
} // namespace

TEST_F(HostFixture, WindowAndGraphicsInitialisationFailures)
{
    const StartUpCase cases[] = {
        {false, true, 0, "[POPUP] Unable to create window. Please try rebooting your system."},
        {true, false, 0,
         "[POPUP] Unable to initialize the graphics (1280x720 windowed). Please try restarting"},
        {true, true, 1, "Endianness: 1234."},
    };
    for (const StartUpCase& c : cases)
    {
        Record().calls.clear();
        s_windowOk = c.windowOk;
        s_rendererOk = c.rendererOk;
        cv_platform_services_t platform = {};
        platform.CreateWindow = []()
        {
            Record().calls.push_back("CreateWindow");
            return s_windowOk;
        };
        platform.DestroyWindow = []() { Record().calls.push_back("DestroyWindow"); };
        CVI_SetPlatformServices(&platform);
        // Starts from the hooks already installed, so everything but the two replaced functions
        // keeps working as the fixture set it up.
        cv_renderer_hooks_t renderer = *CVI_GetRendererHooks();
        renderer.Initialize = []() { return s_rendererOk; };
        renderer.GetRendererString = []() { return "Fake GPU"; };
        CVI_SetRendererHooks(&renderer);
        // Cleared for each case, so the later check sees what this call did and not a value left
        // by an earlier one.
        g_cvRun.engine_initialized = 0;
        g_cvDisplay.requested.width = 1280;
        g_cvDisplay.requested.height = 720;
        g_cvDisplay.requested.windowed = 1;

        // Log lines add up over the cases, so the check is on the difference rather than the
        // total.
        const int before = CountLines(c.line);
        EXPECT_EQ(CVI_InitializeWindowAndGraphics(), c.result);
        EXPECT_EQ(CountLines(c.line), before + 1) << c.line;
        EXPECT_EQ(g_cvRun.engine_initialized, c.result);
        // When the renderer fails, the window that was already created has to be destroyed again,
        // exactly once and after its creation.
        if (!c.rendererOk)
        {
            EXPECT_EQ(Record().calls, (std::vector<std::string>{"CreateWindow", "DestroyWindow"}));
        }
    }
    // The last case is the successful one, so the state it left behind can be checked after the
    // loop.
    EXPECT_STREQ(g_cvDevice.gpu, "Fake GPU");
    EXPECT_TRUE(CVI_IsInputEngineInitialized());
}

TEST_F(HostFixture, NoSoundUsesTheSilentImplementationWithoutTryingAnother)
{
    cv_sound_hooks_t sound = {};
    sound.Initialize = [](const cv_parameters_t*)
    {
        ++s_soundInitializations;
        return true;
    };
    CVI_SetSoundHooks(&sound);
    // The silent round runs first: no_sound 1 must leave the counter at 0, then no_sound 0 must
    // raise it to 1. Each round logs its own message, hence one of each below.
    for (int noSound : {1, 0})
    {
        s_soundInitializations = 0;
        program->parameters.no_sound = (uint8_t)noSound;
        ASSERT_EQ(CVI_InitializeWindowAndGraphics(), 1);
        EXPECT_EQ(s_soundInitializations, noSound ? 0 : 1);
        EXPECT_EQ(CVI_IsSoundSilent(), noSound != 0);
    }
    EXPECT_EQ(CountLines("Sounds disabled. Null Sound Implementation used."), 1);
    EXPECT_EQ(CountLines("Sound Implementation initialized."), 1);
    // The last round left no_sound at 0, so the silent implementation chosen here comes from the
    // absent hooks and not from the parameter.
    CVI_SetSoundHooks(nullptr);
    CVI_RecreateSoundImplementation();
    EXPECT_TRUE(CVI_IsSoundSilent());
}

TEST_F(HostFixture, LocaleAutoWithoutAnAnswerStaysAuto)
{
    // No language answer is available yet, so "auto" itself is used as the locale, and its data
    // package is appended to the list: "extra" becomes "extra,data-auto".
    CVI_SetStateText(&g_cvState.locale, "auto");
    g_cvState.addon_packages.Assign("extra");
    CVI_ResolveLocale();
    EXPECT_STREQ(g_cvState.locale, "auto");
    EXPECT_STREQ(g_cvState.addon_packages.CStr(), "extra,data-auto");
    EXPECT_EQ(CountLines("Locale resolved to 'auto'."), 1);

    // Answers the language question and returns null for any other extension name, so the second
    // attempt resolves "auto" to "fi".
    cv_platform_services_t platform = {};
    platform.CallExtension = [](const char* name, const char*)
    { return strcmp(name, "GetLanguage") == 0 ? "fi" : nullptr; };
    CVI_SetPlatformServices(&platform);
    CVI_SetStateText(&g_cvState.locale, "auto");
    CVI_ResolveLocale();
    EXPECT_STREQ(g_cvState.locale, "fi");
    // Compares the pointers, not the text: the program's parameters must refer to the very string
    // held in the state, or they would keep an outdated locale after a change.
    EXPECT_EQ(program->parameters.locale, g_cvState.locale);

    // A null locale is accepted and just logged; no language is looked up for it.
    CVI_SetStateText(&g_cvState.locale, nullptr);
    CVI_ResolveLocale();
    EXPECT_EQ(CountLines("Locale not set."), 1);
}

TEST_F(HostFixture, AFailedExtensionModuleIsReportedAndKept)
{
    // Static because the factory lambda has no captures and hands out this object's address.
    static cv_extension_module_t module;
    module = cv_extension_module_t();
    module.GetName = [](cv_extension_module_t*) { return "Broken"; };
    module.Initialize = [](cv_extension_module_t*, cv_api_t*) { return false; };
    module.Update = [](cv_extension_module_t*, float) { Record().moduleCalls.push_back("Update"); };
    module.Shutdown = [](cv_extension_module_t*) { Record().moduleCalls.push_back("Shutdown"); };
    module.Destroy = [](cv_extension_module_t*) { Record().moduleCalls.push_back("Destroy"); };
    CVI_AddExtensionModuleFactory([]() { return &module; });
    CVI_InitializeExtensionModules();
    EXPECT_EQ(CountLines("Initializing extension module 'Broken'..."), 1);
    EXPECT_EQ(CountLines("[POPUP] Failed to initialize extension 'Broken'"), 1);
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 1);
    // Initialize returned false, yet the module still gets its update for this frame and later its
    // Shutdown and Destroy, in that order. A module therefore has to cope with these calls after
    // its own failure.
    Frame(0.016f);
    CVI_ShutdownExtensionModules();
    EXPECT_EQ(Record().moduleCalls, (std::vector<std::string>{"Update", "Shutdown", "Destroy"}));
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 0);
}

TEST_F(HostFixture, ThreadsThatOutliveTheShutdownWaitAreListedWithTheirIds)
{
    g_cvState.developer_mode = 1;
    s_releaseThreads.store(false);
    const uint32_t named = CV_Threading_CreateThread("Stuck", StuckEntry, nullptr, 0);
    const uint32_t unnamed = CV_Threading_CreateThread(nullptr, StuckEntry, nullptr, 0);
    ASSERT_NE(named, 0u);
    ASSERT_NE(unnamed, 0u);
    // Both threads must be counted as live before the wait begins, or the "2 threads" messages
    // could show a smaller number.
    while (CVI_GetLiveThreadCount() < 2)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    CVI_SetShutdownThreadWait(3, 5);
    CVI_WaitForThreadsToExit();
    EXPECT_EQ(CountLines("Waiting for threads to exit... (2 threads)"), 1);
    EXPECT_EQ(CountLines("Time out: 2 threads left running!"), 1);
    EXPECT_EQ(CountLines("List of threads alive:"), 1);
    EXPECT_EQ(CountLines("'Stuck' (id " + std::to_string(named) + ")"), 1);
    // A thread created without a name is listed as '<null>', so its id is what tells it apart.
    EXPECT_EQ(CountLines("'<null>' (id " + std::to_string(unnamed) + ")"), 1);

    // Lets both threads finish and waits until none is counted. The second wait then reports 0
    // threads, and the "Time out:" count stays at the 1 from the first wait.
    s_releaseThreads.store(true);
    while (CVI_GetLiveThreadCount() > 0)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    CVI_WaitForThreadsToExit();
    EXPECT_EQ(CountLines("Waiting for threads to exit... (0 threads)"), 1);
    EXPECT_EQ(CountLines("Time out:"), 1);
    // Replaces the short values set above, which would otherwise stay in force for later waits in
    // this process.
    CVI_SetShutdownThreadWait(60, 200);
}
