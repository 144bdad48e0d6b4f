#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "cv/ContextImpLinux.h"

namespace
{
// A host that records the shell's calls and clears the screen in its frames.
struct RecordingHost
{
    std::vector<std::string> calls;
    std::vector<float> steps;
    bool preInitializeResult = true;
    bool windowResult = true;
    int stopAfterFrames = 0; // RunFrame answers false from this frame on (0: never)
    int locks = 0;
    cv_platform_host_t host;

    RecordingHost()
    {
        host.user = this;
        host.PreInitialize = [](void* user)
        {
            Self(user)->calls.push_back("PreInitialize");
            return Self(user)->preInitializeResult;
        };
        host.FramebufferCreated = [](void* user, int width, int height, int orientation)
        {
            Self(user)->calls.push_back("Framebuffer " + std::to_string(width) + "x" +
                                        std::to_string(height) + " " + std::to_string(orientation));
        };
        host.InitializeWindowAndGraphics = [](void* user)
        {
            Self(user)->calls.push_back("InitializeWindowAndGraphics");
            return Self(user)->windowResult;
        };
        host.LockFrame = [](void* user) { ++Self(user)->locks; };
        host.UnlockFrame = [](void* user) { --Self(user)->locks; };
        host.RunFrame = [](void* user, float dt)
        {
            RecordingHost* self = Self(user);
            self->steps.push_back(dt);
            EXPECT_EQ(self->locks, 1);
            CVI_GetContextImpLinux()->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            return self->stopAfterFrames == 0 || static_cast<int>(self->steps.size()) < self->stopAfterFrames;
        };
        host.Terminate = [](void* user) { Self(user)->calls.push_back("Terminate"); };
    }
    static RecordingHost* Self(void* user) { return static_cast<RecordingHost*>(user); }
};

cv_platform_options_t HeadlessOptions(int frames, const std::string& screenshot)
{
    cv_platform_options_t options;
    options.headless = true;
    options.frames = frames;
    options.screenshot.Assign(screenshot.empty() ? nullptr : screenshot.c_str());
    return options;
}
} // namespace

TEST(PlatformShell, HeadlessRunStartsTheEngineDrivesFramesAndTerminates)
{
    TempDir dir;
    RecordingHost recorder;
    cv_platform_options_t options = HeadlessOptions(5, dir.File("shot.png"));
    ASSERT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 0);

    const std::vector<std::string> expected = {"PreInitialize", "Framebuffer 1280x720 8",
                                               "InitializeWindowAndGraphics", "Terminate"};
    EXPECT_EQ(recorder.calls, expected);
    ASSERT_EQ(recorder.steps.size(), 5u);
    // The first step is long, as the first display refresh's; later ones are one refresh each.
    EXPECT_GT(recorder.steps[0], 0.2f);
    for (size_t i = 1; i < recorder.steps.size(); ++i)
    {
        EXPECT_NEAR(recorder.steps[i], 1.0f / 60.0f, 1e-4f);
    }
    EXPECT_EQ(recorder.locks, 0);
    EXPECT_TRUE(CVI_PlatformIsHeadless());

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(dir.File("shot.png"), &width, &height, &pixels));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[pixels.size() - 2], 255);
    EXPECT_FALSE(CVI_GetContextImpLinux()->HasContext());
}

// The 30 frames a second mode (or a slow window) paces a frame over several refreshes: the headless clock
// follows, so a headless run can play at a lower frame rate. The interval changes from the next frame.
TEST(PlatformShell, HeadlessStepsLastTheFrameIntervalsRefreshes)
{
    RecordingHost recorder;
    recorder.host.RunFrame = [](void* user, float dt)
    {
        RecordingHost* self = RecordingHost::Self(user);
        self->steps.push_back(dt);
        CVI_PlatformSetFrameInterval(self->steps.size() < 3 ? 1 : 3);
        return true;
    };
    cv_platform_options_t options = HeadlessOptions(6, "");
    ASSERT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 0);
    CVI_PlatformSetFrameInterval(1);
    ASSERT_EQ(recorder.steps.size(), 6u);
    const float expected[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 20.0f, 1.0f / 20.0f, 1.0f / 20.0f};
    for (size_t i = 1; i < recorder.steps.size(); ++i)
    {
        EXPECT_NEAR(recorder.steps[i], expected[i - 1], 1e-4f) << i;
    }
}

TEST(PlatformShell, ShutdownSignalledByTheEngineEndsTheRun)
{
    RecordingHost recorder;
    recorder.stopAfterFrames = 3;
    cv_platform_options_t options = HeadlessOptions(100, "");
    EXPECT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 0);
    EXPECT_EQ(recorder.steps.size(), 3u);
    EXPECT_EQ(recorder.calls.back(), "Terminate");
}

TEST(PlatformShell, ShutdownSignalledOutsideTheFrameEndsTheRunWithoutAnotherFrame)
{
    RecordingHost recorder;
    static int asked = 0;
    asked = 0;
    // Signalled between the second and the third frame, as by another thread.
    recorder.host.IsShutdownSignalled = [](void*) { return ++asked > 2; };
    cv_platform_options_t options = HeadlessOptions(100, "");
    EXPECT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 0);
    EXPECT_EQ(recorder.steps.size(), 2u);
    EXPECT_EQ(recorder.calls.back(), "Terminate");
}

TEST(PlatformShell, FailedStartUpEndsWithAnErrorAndNoFrames)
{
    for (bool failPreInitialize : {true, false})
    {
        RecordingHost recorder;
        recorder.preInitializeResult = !failPreInitialize;
        recorder.windowResult = false;
        cv_platform_options_t options = HeadlessOptions(3, "");
        EXPECT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 1);
        EXPECT_TRUE(recorder.steps.empty());
        EXPECT_EQ(recorder.calls.back(), "Terminate");
        EXPECT_EQ(recorder.calls.size(), failPreInitialize ? 2u : 4u);
    }
}

TEST(PlatformShell, ScreenshotFoldersAreMadeAndAnUnwritablePathFailsTheRun)
{
    TempDir dir;
    RecordingHost made;
    cv_platform_options_t options = HeadlessOptions(1, dir.File("out/shots/shot.png"));
    EXPECT_EQ(CVI_PlatformRun(&options, &made.host, nullptr), 0);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(ReadPNG(dir.File("out/shots/shot.png"), &width, &height, &pixels));

    // A plain file where a folder should be.
    FILE* file = fopen(dir.File("blocker").c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    RecordingHost recorder;
    options = HeadlessOptions(2, dir.File("blocker/shot.png"));
    EXPECT_EQ(CVI_PlatformRun(&options, &recorder.host, nullptr), 1);
    EXPECT_EQ(recorder.steps.size(), 2u);
}

#ifdef EMBERLINE_EXECUTABLE
namespace
{
// errors, when set, names a file that takes the run's standard error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Every log file of a folder, one after the other.
std::string ReadLogs(const std::string& folder)
{
    std::string all;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] != '.')
            {
                all += ReadFile(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    return all;
}

int RunEmberline(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                 const std::string& errors = "", const std::string& workingFolder = "")
{
    pid_t child = fork();
    if (child == 0)
    {
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
        {
            _exit(125);
        }
        for (const std::string& variable : environment)
        {
            putenv(const_cast<char*>(variable.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(EMBERLINE_EXECUTABLE));
        for (const std::string& argument : arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // Quiet: the run's lines are not the test's output.
        if (freopen(errors.empty() ? "/dev/null" : errors.c_str(), "w", stderr) == nullptr ||
            freopen("/dev/null", "w", stdout) == nullptr)
        {
            _exit(126);
        }
        execv(EMBERLINE_EXECUTABLE, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}
} // namespace

TEST(Emberline, HeadlessRunExitsCleanlyWithTheGamesOwnFrame)
{
    TempDir dir;
    std::string shot = dir.File("first.png");
    ASSERT_EQ(
        RunEmberline({"--headless", "--frames", "4", "--screenshot", shot, "--user-base", dir.File("user")}),
        0);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(shot, &width, &height, &pixels));
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // The game's own program runs (its loading screen over the cleared frame), not the engine's default,
    // which clears to pure green.
    for (size_t at : {size_t(0), pixels.size() / 2 & ~size_t(3), pixels.size() - 4})
    {
        EXPECT_FALSE(pixels[at + 0] == 0 && pixels[at + 1] == 255 && pixels[at + 2] == 0) << at;
        EXPECT_EQ(pixels[at + 3], 255);
    }
}

namespace
{
// A virtual X server for one test: started with -displayfd so that it picks a free display itself.
struct VirtualDisplay
{
    pid_t pid = -1;
    std::string name;

    VirtualDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
        {
            return;
        }
        int fds[2];
        if (pipe(fds) != 0)
        {
            return;
        }
        pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            if (freopen("/dev/null", "w", stderr) == nullptr)
            {
                _exit(126);
            }
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[32] = {};
        ssize_t got = pid > 0 ? read(fds[0], number, sizeof(number) - 1) : -1;
        close(fds[0]);
        if (got > 0)
        {
            name = ":" + std::to_string(atoi(number));
        }
    }
    ~VirtualDisplay()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};
} // namespace

TEST(Emberline, WindowedRunUnderAVirtualDisplay)
{
    VirtualDisplay display;
    if (display.name.empty())
    {
        GTEST_SKIP() << "no virtual X server";
    }
    TempDir dir;
    std::string shot = dir.File("window.png");
    // The system's X and D-Bus libraries keep blocks past exit; those are not this program's leaks.
    std::string environment = "DISPLAY=" + display.name;
    ASSERT_EQ(RunEmberline({"--frames", "3", "--screenshot", shot, "--user-base", dir.File("user")},
                           {environment, "ASAN_OPTIONS=detect_leaks=0"}),
              0);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(shot, &width, &height, &pixels));
    EXPECT_GT(width, 0);
    // The game's own frame, not the default program's pure green.
    EXPECT_FALSE(pixels[0] == 0 && pixels[1] == 255 && pixels[2] == 0);
}

// Every content folder the game cannot start from ends the run at once with one message naming the path
// and what is wrong, on standard error and in the run's log, and a non-zero exit code.
TEST(Emberline, ContentItCannotStartFromIsReportedAndTheRunFails)
{
    const std::string progXml = ReadFile(std::string(CV_ASSETS_DIR) + "/prog.xml");
    ASSERT_FALSE(progXml.empty());
    struct Case
    {
        const char* name;
        std::function<std::string(const TempDir&)> makeContent; // the --res folder
        std::function<std::string(const std::string&)> message;
    };
    auto folderWith = [](const TempDir& dir, const std::string& prog)
    {
        std::string content = dir.File("content");
        mkdir(content.c_str(), 0755);
        mkdir((content + "/data").c_str(), 0755);
        if (!prog.empty())
        {
            WriteFile(content + "/prog.xml", prog);
        }
        return content;
    };
    std::string noApplication = progXml;
    noApplication.replace(noApplication.find("id=\"APPLICATION\""), 16, "id=\"APPLICATIOM\"");
    const Case cases[] = {
        {"missing folder", [](const TempDir& dir) { return dir.File("nowhere"); },
         [](const std::string& res) { return "The content folder '" + res + "' does not exist."; }},
        {"a file, not a folder",
         [](const TempDir& dir)
         {
             WriteFile(dir.File("plain"), "text");
             return dir.File("plain");
         },
         [](const std::string& res) { return "The content folder '" + res + "' is not a folder."; }},
        {"no prog.xml", [&](const TempDir& dir) { return folderWith(dir, ""); },
         [](const std::string& res)
         {
             return "Cannot find prog.xml. It should be located in res://. The "
                    "content folder is '" +
                    res + "'.";
         }},
        {"garbage prog.xml", [&](const TempDir& dir) { return folderWith(dir, "\x01\x02<<not xml&&"); },
         [](const std::string& res) {
             return "prog.xml in the content folder '" + res +
                    "' cannot be read: it is not a valid XML database.";
         }},
        {"prog.xml without its application node",
         [&](const TempDir& dir) { return folderWith(dir, noApplication); },
         [](const std::string& res) {
             return "prog.xml in the content folder '" + res +
                    "' has no APPLICATION node in a PARAMETERS array.";
         }},
        {"a package missing",
         [&](const TempDir& dir)
         {
             std::string content = folderWith(dir, progXml);
             rmdir((content + "/data").c_str());
             return content;
         },
         [](const std::string& res) {
             return "The package 'data' that prog.xml names is missing: neither the folder '" + res +
                    "/data'";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string res = c.makeContent(dir);
        std::string errors = dir.File("stderr.txt");
        int code = RunEmberline(
            {"--headless", "--frames", "50", "--res", res, "--user-base", dir.File("user")}, {}, errors);
        EXPECT_NE(code, 0);
        std::string expected = c.message(res);
        EXPECT_NE(ReadFile(errors).find(expected), std::string::npos) << ReadFile(errors);
        std::string log = ReadLogs(dir.File("user/logs"));
        EXPECT_NE(log.find("Start-up failed: " + expected), std::string::npos) << log;
        // Nothing ran: no frames, no program, no profile written.
        EXPECT_EQ(log.find("Initializing Program"), std::string::npos);
        EXPECT_EQ(access(dir.File("user/profiles").c_str(), F_OK), -1);
    }
}

// A content folder named relative to the working folder is the one the user named, "../" and all.
TEST(Emberline, AContentFolderNamedWithStepsUpIsTheOneUsed)
{
    TempDir dir;
    std::string work = dir.File("work");
    mkdir(work.c_str(), 0755);
    ASSERT_EQ(symlink(CV_ASSETS_DIR, dir.File("content").c_str()), 0);
    std::string errors = dir.File("stderr.txt");
    for (const char* res : {"../content", "./../content/"})
    {
        SCOPED_TRACE(res);
        EXPECT_EQ(RunEmberline({"--headless", "--frames", "5", "--res", res, "--user-base", dir.File("user")}, {},
                               errors, work),
                  0)
            << ReadFile(errors);
    }
}

// A user folder the game cannot write is told on standard error too, once per cause, so that a headless or
// scripted run has a trace of it (its log cannot be written there either).
TEST(Emberline, AnUnusableUserFolderIsToldOnStandardError)
{
    TempDir dir;
    WriteFile(dir.File("plain"), "text");
    std::string errors = dir.File("stderr.txt");
    EXPECT_EQ(RunEmberline({"--headless", "--frames", "30", "--user-base", dir.File("plain")}, {}, errors), 0);
    std::string text = ReadFile(errors);
    std::string line = "Progress cannot be saved: Not a directory (" + dir.File("plain") + ")\n";
    size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "told once: " << text;
}

TEST(Emberline, BadOptionsExitWithUsageError)
{
    EXPECT_EQ(RunEmberline({"--frames", "zero"}), 2);
    EXPECT_EQ(RunEmberline({"--bogus"}), 2);
    EXPECT_EQ(RunEmberline({"--help"}), 0);
}
#endif

TEST(PlatformShell, WindowLifeCycleMapsToFocusBackgroundAndRotation)
{
    struct LifeCycle
    {
        std::vector<std::string> calls;
    } record;
    cv_platform_host_t host;
    host.user = &record;
    host.FocusChanged = [](void* user, bool focused)
    { static_cast<LifeCycle*>(user)->calls.push_back(focused ? "focus" : "resign"); };
    host.EnteredBackground = [](void* user) { static_cast<LifeCycle*>(user)->calls.push_back("background"); };
    host.Rotate = [](void* user, int orientation, float duration)
    {
        EXPECT_FLOAT_EQ(duration, 0.3f);
        static_cast<LifeCycle*>(user)->calls.push_back("rotate " + std::to_string(orientation));
    };
    host.MemoryWarning = [](void* user) { static_cast<LifeCycle*>(user)->calls.push_back("memory"); };

    auto window = [](Uint8 kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event event;
        memset(&event, 0, sizeof(event));
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    };
    const struct
    {
        SDL_Event event;
        bool active;
        const char* call; // null: none
    } steps[] = {
        {window(SDL_WINDOWEVENT_SHOWN), true, nullptr},
        // A window without the focus is still on screen and keeps drawing.
        {window(SDL_WINDOWEVENT_FOCUS_LOST), true, "resign"},
        {window(SDL_WINDOWEVENT_MINIMIZED), false, "background"}, // after losing focus: still announced
        {window(SDL_WINDOWEVENT_HIDDEN), false, nullptr},         // once only
        {window(SDL_WINDOWEVENT_RESTORED), true, nullptr},        // no message on the way back
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), true, "focus"},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), true, "resign"},
        {window(SDL_WINDOWEVENT_RESTORED), true, nullptr}, // un-maximising changes nothing
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), true, "focus"},
    };
    for (const auto& step : steps)
    {
        record.calls.clear();
        EXPECT_TRUE(CVI_PlatformHandleLifeCycleEvent(&step.event, &host, nullptr));
        EXPECT_EQ(CVI_PlatformIsApplicationActive(), step.active);
        EXPECT_EQ(record.calls.size(), step.call != nullptr ? 1u : 0u);
        if (step.call != nullptr && !record.calls.empty())
        {
            EXPECT_EQ(record.calls[0], step.call);
        }
    }

    // Turning between landscape and portrait rotates; every size change rebuilds the framebuffer.
    const float scale = CVI_PlatformGetContentScale();
    ASSERT_GT(scale, 0.0f);
    bool layout = false;
    SDL_Event resize = window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    CVI_PlatformHandleLifeCycleEvent(&resize, &host, &layout);
    EXPECT_TRUE(layout);
    record.calls.clear();
    resize = window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800);
    CVI_PlatformHandleLifeCycleEvent(&resize, &host, &layout);
    resize = window(SDL_WINDOWEVENT_SIZE_CHANGED, 700, 900);
    CVI_PlatformHandleLifeCycleEvent(&resize, &host, &layout);
    resize = window(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 700);
    CVI_PlatformHandleLifeCycleEvent(&resize, &host, &layout);
    const std::vector<std::string> rotations = {"rotate 1", "rotate 8"};
    EXPECT_EQ(record.calls, rotations);

    record.calls.clear();
    SDL_Event memory;
    memset(&memory, 0, sizeof(memory));
    memory.type = SDL_APP_LOWMEMORY;
    EXPECT_TRUE(CVI_PlatformHandleLifeCycleEvent(&memory, &host, nullptr));
    SDL_Event key;
    memset(&key, 0, sizeof(key));
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(CVI_PlatformHandleLifeCycleEvent(&key, &host, nullptr));
    EXPECT_EQ(record.calls, std::vector<std::string>{"memory"});
}
