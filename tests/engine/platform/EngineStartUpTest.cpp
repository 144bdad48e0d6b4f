// The engine's start-up, frames and shutdown in one process with a content folder of its own, and the game
// executable's first run.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "cv/Display.h"
#include "cv/Input.h"
#include "cv/Memory.h"

namespace
{
// One list shared by the program, the module, the platform and the renderer, so the order of calls
// between them can be compared. It is static because the callbacks cannot capture.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The entry function the engine calls to get its program. The descriptor is static because the
// engine keeps using the pointer after this returns, and it is rebuilt on each call so that a
// title or version written by an earlier test does not remain.
cv_program_t* StartUpProgram()
{
    static cv_program_t program;
    memset(&program, 0, sizeof(program));
    program.interface_version = CV_INTERFACE_VERSION;
    program.Init = []()
    {
        Calls().push_back("Init");
        // A result of 1 reports success; the engine then goes on to updates and draws.
        return 1;
    };
    program.Update = [](float) { Calls().push_back("Update"); };
    program.Draw = [](float) { Calls().push_back("Draw"); };
    program.Event = [](cv_event_t* event)
    {
        Calls().push_back("Event " + std::to_string(event->type));
        return 0;
    };
    program.Shutdown = []() { Calls().push_back("Shutdown"); };
    return &program;
}

// Factory for the test module. It returns a static object, so Destroy only records its call and
// frees nothing.
cv_extension_module_t* MakeModule()
{
    static cv_extension_module_t module;
    module = cv_extension_module_t();
    module.GetName = [](cv_extension_module_t*) { return "Recorder"; };
    module.Initialize = [](cv_extension_module_t*, cv_api_t* api)
    {
        // Initialize must be handed the engine's own API table. Any other pointer is recorded
        // under a different text and fails the comparison of calls.
        Calls().push_back(api == CVI_GetApi() ? "Module Initialize" : "Module Initialize without the table");
        return false; // reported, and the module stays registered
    };
    module.Update = [](cv_extension_module_t*, float) { Calls().push_back("Module Update"); };
    module.Shutdown = [](cv_extension_module_t*) { Calls().push_back("Module Shutdown"); };
    module.Destroy = [](cv_extension_module_t*) { Calls().push_back("Module Destroy"); };
    return &module;
}

void InstallRecordingPlatform()
{
    cv_platform_services_t platform = {};
    platform.GetDeviceInfo = [](char* buffer, int32_t capacity, const char* key)
    {
        // Every key except SystemName is answered with "9", which makes the system text "TestOS
        // 9".
        return (int32_t)snprintf(buffer, (size_t)capacity, "%s",
                                 strcmp(key, "SystemName") == 0 ? "TestOS" : "9");
    };
    // The screen is 1280 by 720, equal to the reference resolution in prog.xml, so the autoscaling
    // line in the log has the same size on both sides.
    platform.FillScreenRecord = [](cv_screen_record_t* screen)
    {
        Calls().push_back("Screen");
        *screen = {1280, 720, 1, 4, 1920, 1080};
    };
    platform.CreateWindow = []()
    {
        Calls().push_back("CreateWindow");
        return true;
    };
    platform.DestroyWindow = []() { Calls().push_back("DestroyWindow"); };
    // The "auto" locale of prog.xml is resolved with this language. All other extension calls are
    // answered with null.
    platform.CallExtension = [](const char* name, const char*)
    { return strcmp(name, "GetLanguage") == 0 ? "en" : nullptr; };
    CVI_SetPlatformServices(&platform);
    cv_renderer_hooks_t renderer = {};
    renderer.Create = []()
    {
        Calls().push_back("Renderer Create");
        return true;
    };
    renderer.Initialize = []()
    {
        Calls().push_back("Renderer Initialize");
        return true;
    };
    renderer.GetRendererString = []() { return "Test GPU"; };
    renderer.Shutdown = []() { Calls().push_back("Renderer Shutdown"); };
    CVI_SetRendererHooks(&renderer);
    cv_service_hooks_t services = {};
    services.ResolveServices = []() { Calls().push_back("ResolveServices"); };
    CVI_SetServiceHooks(&services);
}

// Index of the first line holding text at or after from; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    // A start at or past the end finds nothing and gives -1. The start must not be negative, since
    // it is converted to size_t.
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
    {
        if (lines[i].find(text) != std::string::npos)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Each text found after the one before it.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts)
{
    int at = 0;
    for (const std::string& text : texts)
    {
        int found = Find(lines, text, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << text;
        if (found >= 0)
        {
            // The search goes on from the next line, so two texts on one line do not count as in
            // order. After a miss the position stays where it was, and the remaining texts are
            // still checked.
            at = found + 1;
        }
    }
}

// Collects the lines of all .log files in a folder. A folder that does not exist gives an empty
// list, which lets a caller poll before the log has been created. Files are read in directory
// order, so the line order is only certain within one file.
std::vector<std::string> ReadLogFolder(const std::string& folder)
{
    std::vector<std::string> lines;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
    {
        return lines;
    }
    for (dirent* entry = readdir(directory); entry != nullptr; entry = readdir(directory))
    {
        std::string name = entry->d_name;
        // The length test keeps the substr start in range and leaves out a file named just ".log".
        if (name.size() > 4 && name.substr(name.size() - 4) == ".log")
        {
            std::ifstream in(folder + "/" + name);
            for (std::string line; std::getline(in, line);)
            {
                lines.push_back(line);
            }
        }
    }
    closedir(directory);
    return lines;
}

// Each package attribute feeds one part of the search paths checked below. The second package
// depends on a feature that is never set, so data-x must not appear; "tools" needs developer mode,
// and "extra" comes from the variant.
const char* const kProgXml =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"PARAMETERS\">\n"
    "<node id=\"APPLICATION\" program_id=\"startup\" name=\"Start Up\" developer=\"Tests\" version=\"3.1\" "
    "locale=\"auto\" reference_resolution=\"1280x720\" packages=\"data,@feature=NO_SUCH:data-x\" "
    "features=\"AUTOSCALE\" />\n"
    "<node id=\"DEVELOPER\" developer_mode=\"true\" logging=\"true\" logging_verbose_level=\"INFO\" "
    "console=\"true\" developer_packages=\"tools\" />\n</array>\n"
    "<array id=\"VARIANTS\">\n<node id=\"IOS\" addon_packages=\"extra\" gfx_packages=\"gfx-720\" "
    "/>\n</array>\n"
    "</root>\n";
} // namespace

TEST(EngineStartUp, PreInitialisationFramesAndShutdownInOrder)
{
    TempDir folder;
    const std::string bundle = folder.File("assets");
    // Only the name of the user folder is set. Unlike the bundle folder it is not created here,
    // yet the logs are read from it at the end.
    const std::string user = folder.File("user");
    ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
    cvtest::WriteText(bundle + "/prog.xml", kProgXml);
    ASSERT_EQ(mkdir((bundle + "/data").c_str(), 0755), 0);

    Calls().clear();
    InstallRecordingPlatform();
    CVI_PlatformInstallConfigDatabase();
    // The engine's data manager is shared by the process. It is emptied before and after the run
    // so that documents loaded from one test's folder are not used in another.
    DataManager::GetEngineInstance()->ReleaseAll();
    CVI_AddExtensionModuleFactory(MakeModule);
    // Folders, command line and program entry must all be set before CVI_PreInitialize, which
    // reads prog.xml, applies the features and loads the program.
    CVI_SetBundleDirectory(bundle.c_str());
    CVI_SetUserBaseDirectory(user.c_str());
    CVI_SetCommandLine("--features EXTRA_WORD");
    CVI_SetProgramEntry(StartUpProgram);

    ASSERT_EQ(CVI_PreInitialize(nullptr), 1) << CVI_GetStartUpError();
    // EXTRA_WORD comes from the command line and DEVELOPER_MODE from the DEVELOPER node, so both
    // sources end up in one feature list.
    EXPECT_TRUE(CVI_HasFeature("EXTRA_WORD"));
    EXPECT_TRUE(CVI_HasFeature("DEVELOPER_MODE"));
    // The descriptor was returned without a title, so this one was filled in from prog.xml.
    EXPECT_STREQ(CVI_GetCurrentProgram()->title, "Start Up");
    EXPECT_STREQ(g_cvDevice.os, "TestOS 9");
    EXPECT_EQ(CVI_GetCurrentProgram()->parameters.width, 1280);

    // The packages in their final priority, res:// last.
    cv_string_list_t* list = CV_File_GetSearchPaths();
    std::vector<std::string> paths;
    for (int i = 0; i < list->count; ++i)
    {
        paths.push_back(list->items[i]);
    }
    CV_Core_FreeStringList(list);
    // The localised package stands before the addon, and the addon before its base data. The
    // developer package follows, and the bundle root is the last place searched.
    const std::vector<std::string> expected = {"res://data-en/", "res://extra/", "res://data/",
                                               "res://tools/", "res://"};
    EXPECT_EQ(paths, expected);

    ASSERT_EQ(CVI_InitializeWindowAndGraphics(), 1);
    EXPECT_STREQ(g_cvDevice.gpu, "Test GPU");
    // The test gives the time step itself, so the frames do not depend on the clock. The step is
    // set again before each frame.
    g_cvRun.platform_supplies_step = 1;
    for (int frame = 0; frame < 3; ++frame)
    {
        g_cvRun.frame_step = 1.0f / 60.0f;
        CVI_RunFrame();
    }
    CV_Core_SignalShutdown();
    CVI_Shutdown();

    // Module updates come every frame; the rest in this order.
    std::vector<std::string> seen = Calls();
    seen.erase(std::remove(seen.begin(), seen.end(), "Module Update"), seen.end());
    // Three frames give three pairs of Update and Draw, after a single Init. The module is still
    // shut down and destroyed although its Initialize returned false, and this comes after the
    // window is gone.
    const std::vector<std::string> calls = {"Renderer Create",
                                            "Screen",
                                            "Module Initialize",
                                            "ResolveServices",
                                            "Event 16",
                                            "CreateWindow",
                                            "Renderer Initialize",
                                            "Init",
                                            "Update",
                                            "Draw",
                                            "Update",
                                            "Draw",
                                            "Update",
                                            "Draw",
                                            "Shutdown",
                                            "Renderer Shutdown",
                                            "DestroyWindow",
                                            "Module Shutdown",
                                            "Module Destroy"};
    EXPECT_EQ(seen, calls);

    // The log is read only after CVI_Shutdown, which writes the closing lines and closes the file.
    std::vector<std::string> lines = ReadLogFolder(user + "/logs");
    // The platform lines are written during pre-initialisation, before the renderer is
    // initialised. The GPU is therefore still "Unknown" here, although g_cvDevice.gpu held "Test
    // GPU" later in the run.
    ExpectInOrder(lines, {"Logging started on",
                          "Logging Verbose Level set to 0.",
                          "Platform info:",
                          "  GPU: Unknown",
                          "  OS: TestOS 9",
                          "Loading program implementation...",
                          "Program implementation validation OK.",
                          "Checking for multiple program instances...",
                          "No other instances running.",
                          "Initializing extension module 'Recorder'...",
                          "[POPUP] Failed to initialize extension 'Recorder'",
                          "Locale resolved to 'en'.",
                          "Checking parameters with the program before video init.",
                          "Adding packages...",
                          "Preinitialization complete.",
                          "Endianness: 1234.",
                          "Setting up autoscaling from 1280x720 -> 1280x720.",
                          "No Sound Implementation available. Null Sound Implementation used.",
                          "Initializing Program 'Start Up'..",
                          "Program initialization OK. Running program 'Start Up' version 3.1.",
                          "CORVID Shutdown.",
                          "Waiting for threads to exit... (0 threads)",
                          "Releasing Sound Implementation.",
                          "Shutdown successful. Closing console and logging.",
                          "CORVID log: "});
    // The gfx package of the reference height is the base data itself.
    EXPECT_EQ(Find(lines, "Using gfx package"), -1);

    // These settings are process-wide and point to this test's callbacks and folder, so each is
    // cleared before the next test runs.
    CVI_ClearExtensionModuleFactories();
    CVI_SetPlatformServices(nullptr);
    CVI_SetRendererHooks(nullptr);
    CVI_SetServiceHooks(nullptr);
    CVI_SetConfigDatabaseApi(nullptr);
    CVI_SetCommandLine(nullptr);
    CVI_SetUserBaseDirectory(nullptr);
    CVI_SetBundleDirectory(nullptr);
    DataManager::GetEngineInstance()->ReleaseAll();
}

// A wrong interface version is not an error of the start-up: pre-initialisation still returns 1,
// and the engine's default program takes the place of the one supplied.
TEST(EngineStartUp, AProgramOfAnotherInterfaceVersionRunsAsTheDefaultProgram)
{
    TempDir folder;
    const std::string bundle = folder.File("assets");
    ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
    cvtest::WriteText(bundle + "/prog.xml", kProgXml);
    ASSERT_EQ(mkdir((bundle + "/data").c_str(), 0755), 0);
    Calls().clear();
    InstallRecordingPlatform();
    CVI_PlatformInstallConfigDatabase();
    DataManager::GetEngineInstance()->ReleaseAll();
    CVI_SetBundleDirectory(bundle.c_str());
    CVI_SetUserBaseDirectory(folder.File("user").c_str());
    CVI_SetProgramEntry(
        []()
        {
            // StartUpProgram rebuilds the descriptor with the right version, so the wrong one has
            // to be written after that call.
            cv_program_t* program = StartUpProgram();
            // The version packs three numbers: the major from bit 22, the minor from bit 12, and
            // the last in the low bits. This gives 14.53.9, which the log line below names against
            // the engine's 15.53.9.
            program->interface_version = (14u << 22) | (53u << 12) | 9u;
            return program;
        });

    ASSERT_EQ(CVI_PreInitialize(nullptr), 1);
    EXPECT_TRUE(CVI_IsProgramIncompatible());
    cv_program_t* current = CVI_GetCurrentProgram();
    EXPECT_EQ(current, CVI_GetDefaultProgram());
    // The title from prog.xml is applied to the default program too, so the log still names the
    // application.
    EXPECT_STREQ(current->title, "Start Up");
    ASSERT_EQ(CVI_InitializeWindowAndGraphics(), 1);
    g_cvRun.platform_supplies_step = 1;
    g_cvRun.frame_step = 0.016f;
    CVI_RunFrame();
    CVI_Shutdown();
    // The program's own callbacks never ran.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Init"), 0);
    // The initialisation line in the log comes from the default program, since the recorded calls
    // hold no Init.
    std::vector<std::string> lines = ReadLogFolder(folder.File("user") + "/logs");
    ExpectInOrder(lines,
                  {"Program library uses incompatible CORVID interface (14.53.9 instead of 15.53.9).",
                   "Preinitialization complete.", "Program initialization OK. Running program 'Start Up'"});

    CVI_SetPlatformServices(nullptr);
    CVI_SetRendererHooks(nullptr);
    CVI_SetServiceHooks(nullptr);
    CVI_SetConfigDatabaseApi(nullptr);
    CVI_SetUserBaseDirectory(nullptr);
    CVI_SetBundleDirectory(nullptr);
    DataManager::GetEngineInstance()->ReleaseAll();
}

#ifdef EMBERLINE_EXECUTABLE
// Starts the game as a child process and judges it from outside, by its exit status, its
// screenshot and its log. The test exists only when the build defines the path of the executable.
TEST(Emberline, FirstRunLogsStartUpProgramInitialisationAndShutdownInOrder)
{
    TempDir dir;
    std::string shot = dir.File("out/first.png");
    std::string user = dir.File("user");
    pid_t child = fork();
    if (child == 0)
    {
        // The child's output is sent away so that it does not mix with the test's own. Exit
        // statuses 126 and 127 tell a failed redirect from a failed exec, and both fail the check
        // for 0 below.
        if (freopen("/dev/null", "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr)
        {
            _exit(126);
        }
        // Developer mode: the log then holds the engine's developer lines (shader caching) that mark the steps.
        execl(EMBERLINE_EXECUTABLE, EMBERLINE_EXECUTABLE, "--headless", "--developer", "--frames", "20000",
              "--screenshot", shot.c_str(), "--user-base", user.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it inherited from the test process.
        _exit(127);
    }
    // The loading thread runs beside the frames at whatever speed the machine's load leaves it, so no frame
    // count is sure to see it end: the run is asked to quit (as Ctrl+C does) once the ground effects, which
    // follow the loading, are in the log. The frame count only bounds a run that never gets there.
    int status = 0;
    pid_t ended = 0;
    bool asked = false;
    // At 50 milliseconds a turn, 3000 turns allow the run at least 150 seconds.
    for (int wait = 0; wait < 3000 && ended == 0; ++wait)
    {
        // With WNOHANG the call returns 0 while the child is still running and its process id once
        // it has ended, which also stops the loop.
        ended = waitpid(child, &status, WNOHANG);
        // The log is read afresh on each turn until the line appears. After that, asked keeps the
        // signal from being sent again while the game shuts down.
        if (ended == 0 && !asked && Find(ReadLogFolder(user + "/logs"), "Caching shader 'shaders/water.xml'") >= 0)
        {
            kill(child, SIGTERM);
            asked = true;
        }
        if (ended == 0)
        {
            usleep(50 * 1000);
        }
    }
    if (ended == 0)
    {
        // A child that does not react is killed, and the blocking wait then collects it so that no
        // process is left behind when the test fails.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the run did not end";
    }
    ASSERT_EQ(ended, child);
    // The game must handle the signal and end by itself. A child that the signal killed would not
    // count as exited.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // The run is normally ended by the signal and not by its frame count, so the screenshot has to
    // be written on that path as well.
    ASSERT_TRUE(ReadPNG(shot, &width, &height, &pixels));
    // Not the pure green of the engine's default program: the game's own descriptor was accepted.
    EXPECT_FALSE(pixels[0] == 0 && pixels[1] == 255 && pixels[2] == 0);

    std::vector<std::string> lines = ReadLogFolder(user + "/logs");
    ASSERT_FALSE(lines.empty());
    // The game manager's pre-initialisation (audio) runs inside the engine's, its initialisation in the
    // program's first frame: shader effects and the timeline. The loading screen's thread then starts the
    // framework core with the world's pools and stage and the engine assets, beside the main thread, and the
    // ground effects follow once the screens are preloaded. Shutdown empties the screens and stops the core
    // before the game manager takes the effects and the script managers down and the engine closes the log.
    ExpectInOrder(lines, {"[Loader]> Spawned loading thread.",
                          "Initializing Stage Object pools took",
                          "Stage::Init #1 (16, 10)",
                          "Loading engine assets...",
                          "Caching shader 'shaders/water.xml'",
                          "CORVID Shutdown."});
    // The loading thread and the main thread write to the same log, and the order between their
    // lines is not fixed. Each list is therefore searched from the top on its own, and only the
    // order within a list is required.
    ExpectInOrder(lines, {"AudioManager::Initialize.",
                          "Preinitialization complete.",
                          "Initializing Program 'Emberline'..",
                          "Emberline: starting the shader effects.",
                          "Caching shader 'shaders/post-processing.xml'",
                          "from 'timeline.xml'",
                          "Program initialization OK. Running program 'Emberline' version ",
                          "CORVID Shutdown.",
                          "EmberlineCore::Shutdown.",
                          "Manager::Shutdown.",
                          "Emberline: stopping the shader effects.",
                          "LuaManager::Shutdown.",
                          "SquirrelManager::Shutdown.",
                          "Shutdown successful. Closing console and logging."});
    // Here -1 is the wanted result: the failure line must not occur anywhere in the log.
    EXPECT_EQ(Find(lines, "Program initialization failed."), -1);
}
#endif
