/*
 * Checks what the Linux platform layer answers without a window: device facts, text getters,
 * language, display modes, message boxes, threads and the extension functions called by name.
 * Several tests run tables of inputs and expected texts, with some expectations taken from uname
 * or the environment at run time. Settings such as LANG and the frame interval are shared by the
 * process; ScopedLang puts the language variables back when its scope ends. One test forks real
 * processes and learns a box's process id through a pipe, and the last brings up threading,
 * mutexes and the log before it creates a window.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "PlatformTestSupport.h"

namespace
{
// Sets LANG for the test's duration.
struct ScopedLang
{
    std::string saved;
    // Tells a variable that was unset from one set to an empty text; both leave saved empty.
    bool had = false;
    std::string savedAll;
    bool hadAll = false;
    // A null value removes LANG, so a table can also cover the case where the variable does not
    // exist.
    explicit ScopedLang(const char* value)
    {
        // LC_ALL would come first.
        const char* all = getenv("LC_ALL");
        hadAll = all != nullptr;
        savedAll = hadAll ? all : "";
        unsetenv("LC_ALL");
        const char* old = getenv("LANG");
        had = old != nullptr;
        // Copied into a string, because the text behind getenv's pointer may change with the
        // setenv that follows.
        saved = had ? old : "";
        if (value != nullptr)
        {
            setenv("LANG", value, 1);
        }
        else
        {
            unsetenv("LANG");
        }
    }
    ~ScopedLang()
    {
        // Needs no other branch: the constructor has already removed LC_ALL, which is right if it
        // was not set before.
        if (hadAll)
        {
            setenv("LC_ALL", savedAll.c_str(), 1);
        }
        if (had)
        {
            setenv("LANG", saved.c_str(), 1);
        }
        else
        {
            unsetenv("LANG");
        }
    }
};
} // namespace

TEST(PlatformFunctions, DeviceFactsComeFromUname)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    char buffer[64];
    // The mixed spellings show that keys are matched without regard to case. An unknown key and an
    // empty one both answer "UNKNOWN".
    const struct
    {
        const char* key;
        std::string expected;
    } cases[] = {
        {"SystemName", names.sysname}, {"systemversion", names.release},
        {"MODEL", names.machine},      {"Name", names.nodename},
        {"Color", "UNKNOWN"},          {"", "UNKNOWN"},
    };
    for (const auto& c : cases)
    {
        std::string expected = c.expected.substr(0, sizeof(buffer) - 1);
        int length = CVI_PlatformGetDeviceInfo(buffer, sizeof(buffer), c.key);
        EXPECT_STREQ(buffer, expected.c_str()) << c.key;
        EXPECT_EQ(length, static_cast<int>(expected.size())) << c.key;
    }
    EXPECT_EQ(CVI_PlatformGetDeviceInfo(nullptr, 10, "Model"), 0);
    // A buffer too small even for "UNKNOWN" is cut by the copy rule, never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    // "UNKNOWN" has 7 characters and a buffer of 4 holds 3 beside the terminator, so it is cut to
    // capacity - 2, which is "UN".
    EXPECT_EQ(CVI_PlatformGetDeviceInfo(small, 4, "Color"), 2);
    EXPECT_STREQ(small, "UN");
}

TEST(PlatformFunctions, TextGettersCutByTheCopyRule)
{
    TempDir dir;
    char buffer[16];
    // A text that fits is copied whole; a longer one keeps capacity - 2 bytes, so with 16 a text
    // of 15 gives 15 and one of 16 gives 14. Capacity 2 therefore leaves nothing, and capacity 1
    // leaves nothing rather than a negative length.
    const struct
    {
        const char* path;
        int capacity;
        const char* expected;
        int length;
    } cases[] = {
        {"/abcdefghijklmn", 16, "/abcdefghijklmn", 15}, // capacity - 1 bytes: copied whole
        {"/abcdefghijklmno", 16, "/abcdefghijklm", 14}, // one byte longer: capacity - 2
        {"/short", 16, "/short", 6},
        {"/short", 2, "", 0},
        {"/short", 1, "", 0},
    };
    for (const auto& c : cases)
    {
        // Old content is overwritten with a letter, so a short text can't pass by means of what an
        // earlier case left behind.
        memset(buffer, 'z', sizeof(buffer));
        CVI_PlatformSetDocumentsPath(c.path);
        EXPECT_EQ(CVI_PlatformGetDocumentsPath(buffer, c.capacity), c.length) << c.path << " " << c.capacity;
        buffer[sizeof(buffer) - 1] = 0;
        EXPECT_EQ(std::string(buffer).substr(0, static_cast<size_t>(c.length)), c.expected);
        EXPECT_EQ(buffer[c.length], 0);
    }
    EXPECT_EQ(CVI_PlatformGetDocumentsPath(buffer, 0), 0);

    CVI_PlatformSetBundlePath(dir.path.c_str());
    char bundle[512];
    EXPECT_EQ(CVI_PlatformGetBundlePath(bundle, sizeof(bundle)), static_cast<int>(dir.path.size()));
    EXPECT_EQ(std::string(bundle), dir.path);

    // Without an override the documents folder is the user's XDG data folder.
    CVI_PlatformSetDocumentsPath(nullptr);
    const char* dataHome = getenv("XDG_DATA_HOME");
    // The value is copied before setenv replaces it; the pointer itself is used afterwards just to
    // tell set from unset.
    std::string savedDataHome = dataHome != nullptr ? dataHome : "";
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    EXPECT_EQ(CVI_PlatformGetDocumentsPath(bundle, sizeof(bundle)), static_cast<int>(dir.path.size()));
    EXPECT_EQ(std::string(bundle), dir.path);
    if (dataHome != nullptr)
    {
        setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    }
    else
    {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(PlatformFunctions, LanguageFromLang)
{
    // The encoding after the dot and the modifier after "@" are dropped, and usually the country
    // too: "de_DE@euro" gives "de". Brazil keeps its own form, "pt-BR", while both Chinese cases
    // give "zh-CN". "C" and "POSIX" name no language and give an empty text.
    const struct
    {
        const char* lang;
        const char* language;
    } cases[] = {
        {"en_GB.UTF-8", "en"},
        {"pt_BR.UTF-8", "pt-BR"},
        {"pt_PT", "pt"},
        {"zh_TW.UTF-8", "zh-CN"},
        {"zh", "zh-CN"},
        {"de_DE@euro", "de"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
    {
        ScopedLang lang(c.lang);
        EXPECT_STREQ(CVI_PlatformGetLanguage().CStr(), c.language) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(PlatformFunctions, ScreenAndDisplayModesOfAHeadlessRun)
{
    cv_platform_screen_size_t screen = {};
    CVI_PlatformGetScreenSize(&screen);
    EXPECT_TRUE(screen.known);
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_TRUE(CVI_PlatformIsDisplayModeSupported(screen.width, screen.height));
    // A mode counts in both orientations, so the screen's own size is accepted with its sides
    // swapped.
    EXPECT_TRUE(CVI_PlatformIsDisplayModeSupported(screen.height, screen.width));
    EXPECT_TRUE(CVI_PlatformIsDisplayModeSupported(480, 320));
    EXPECT_TRUE(CVI_PlatformIsDisplayModeSupported(320, 480));
    EXPECT_FALSE(CVI_PlatformIsDisplayModeSupported(333, 222));
    EXPECT_FALSE(CVI_PlatformIsTablet());
}

TEST(PlatformFunctions, MessageBoxAnswersAtOnceAndLogs)
{
    LogCapture log;
    // The first number picks the title: 2 gives Error, 1 Warning and 0 Info. The answer is 4 for
    // each of them, and it comes without waiting for a user.
    EXPECT_EQ(CVI_PlatformShowMessageBox(2, 3, "Disk full"), 4);
    EXPECT_EQ(log.Count("Message box 'Error': Disk full"), 1);
    EXPECT_EQ(CVI_PlatformShowMessageBox(1, 0, "Careful"), 4);
    EXPECT_EQ(log.Count("Message box 'Warning': Careful"), 1);
    EXPECT_EQ(CVI_PlatformShowMessageBox(0, 0, "Hello"), 4);
    EXPECT_EQ(log.Count("Message box 'Info': Hello"), 1);
    EXPECT_EQ(CVI_PlatformShowMessageBox(2, 0, nullptr), 4);

    // Suppression drops the log line but not the answer, so a caller that acts on the result
    // carries on as before.
    CVI_PlatformSetPopupsSuppressed(true);
    EXPECT_EQ(CVI_PlatformShowMessageBox(2, 0, "Hidden"), 4);
    EXPECT_EQ(log.Count("Hidden"), 0);
    CVI_PlatformSetPopupsSuppressed(false);
}

namespace
{
// Write end of the pipe, set only in the forked game process, because the box function gets no
// argument to carry it.
int g_boxPipe = -1;

// What SDL does for an X11 box: a forked copy of the process shows it and waits for the user's click.
void ShowLikeAnX11Box(void*)
{
    pid_t box = fork();
    if (box == 0)
    {
        // Much longer than the test watches, so a box found gone was ended and did not merely
        // finish its sleep.
        sleep(30);
        _exit(0);
    }
    // Sent before the wait below blocks this thread, since the test needs the process id while the
    // box is still open.
    ssize_t written = write(g_boxPipe, &box, sizeof(box));
    (void)written;
    waitpid(box, nullptr, 0);
}

// Running, not gone and not a zombie left for its new parent to reap.
bool Runs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The process name stands in parentheses and may itself hold spaces or ")", so the last ")" is
    // the one to look for. In "12 (a) b) S 1" the state S is two characters after it. A process
    // that is gone has no such file and counts as not running.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
    {
        return false;
    }
    const char state = line[line.rfind(')') + 2];
    return state != 'Z' && state != 'X';
}
} // namespace

// A box still open when the game ends (the user never clicked it, or the game was killed) goes with it.
TEST(PlatformFunctions, AProcessAMessageBoxForksEndsWithTheGame)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Empties the output buffers first, so the forked processes don't start with copies of
    // unwritten test output.
    fflush(nullptr);
    pid_t game = fork();
    if (game == 0)
    {
        close(fds[0]);
        g_boxPipe = fds[1];
        CVI_PlatformRunMessageBoxThread(ShowLikeAnX11Box, nullptr);
        // Gives the box time to be forked and its id to be sent before the game ends with the box
        // still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // _exit runs no destructors or exit handlers, so the box has to end without the game
        // cleaning up.
        _exit(0);
    }
    // Without this the read below could wait forever if the game ended early, as the pipe would
    // still have a writer here.
    close(fds[1]);
    pid_t box = -1;
    ASSERT_EQ(read(fds[0], &box, sizeof(box)), (ssize_t)sizeof(box));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    bool runs = true;
    // The box may end shortly after the game, so it is checked up to 100 times at 20 ms, about two
    // seconds.
    for (int i = 0; i < 100 && runs; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runs = Runs(box);
    }
    if (runs)
    {
        kill(box, SIGKILL);
    }
    EXPECT_FALSE(runs) << "the box's process " << box << " outlived the game";
}

TEST(PlatformFunctions, SeedsThreadsAndFrameInterval)
{
    // Two seeds from the random device agree only by a one in 2^64 chance.
    EXPECT_NE(CV_Core_GetRandomSeed(), CV_Core_GetRandomSeed());

    static int ran = 0;
    // Allocated with malloc because the thread entry takes ownership of the record; a local
    // variable must not be passed here.
    cv_platform_thread_start_t* start =
        static_cast<cv_platform_thread_start_t*>(malloc(sizeof(cv_platform_thread_start_t)));
    start->function = [](void* argument) { ran = *static_cast<int*>(argument); };
    int value = 42;
    start->argument = &value;
    CVI_PlatformThreadEntry(start); // frees the record
    EXPECT_EQ(ran, 42);
    CVI_PlatformThreadEntry(nullptr);

    CVI_PlatformSetFrameInterval(2);
    EXPECT_EQ(CVI_PlatformGetFrameInterval(), 2);
    // An interval of 0 is raised to 1, the smallest one kept.
    CVI_PlatformSetFrameInterval(0);
    EXPECT_EQ(CVI_PlatformGetFrameInterval(), 1);
    CVI_PlatformSetFrameInterval(1);
}

TEST(PlatformExtensions, LocaleLanguageAndRegionFromLang)
{
    const struct
    {
        const char* lang;
        const char* locale;
        const char* language;
        const char* region;
    } cases[] = {
        {"en_GB.UTF-8", "en_GB", "en", "GB"},
        {"pt_BR", "pt_BR", "pt-BR", "BR"},
        {"zh_TW.UTF-8", "zh_TW", "zh-CN", "TW"},
        {"fr", "fr", "fr", "??"},
        {"C", "??", "", "??"},
        {nullptr, "??", "", "??"},
    };
    for (const auto& c : cases)
    {
        ScopedLang lang(c.lang);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetLocale", nullptr), c.locale);
        // The IPHONE_ prefix makes no difference to the answer.
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("IPHONE_GetLocale", nullptr), c.locale);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetLanguage", nullptr), c.language);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetRegion", nullptr), c.region);
    }
    // A locale text longer than 30 characters is cut to 30.
    ScopedLang lang("abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJ");
    // The name set above has 26 + 1 + 10 = 37 characters, so the cut really takes place.
    EXPECT_EQ(strlen(CVI_CallPlatformExtensionFunction("GetLocale", nullptr)), 30u);
}

TEST(PlatformExtensions, NamesAndTheirAnswers)
{
    const struct
    {
        const char* name;
        const char* parameter;
        const char* answer; // null: no answer
    } cases[] = {
        {"FACEBOOK_GetStatus", nullptr, "FB_STATE_DISABLED"},
        {"EVERYPLAY_IsAvailable", nullptr, "NO"},
        {"BeginKeyboardInput", nullptr, "OK"},
        {"IPHONE_EndKeyboardInput", nullptr, "OK"},
        {"IPHONE_Vibration", nullptr, "OK"},
        {"LogEvent", "start,level,3", nullptr},
        {"RequestRateApp", nullptr, nullptr},
        {"Facebook_IsAvailable", nullptr, nullptr},
        {"NoSuchFunction", "x", nullptr},
        {nullptr, nullptr, nullptr},
    };
    // Null is no proof of an unknown name: "LogEvent" and "NoSuchFunction" answer alike.
    for (const auto& c : cases)
    {
        const char* answer = CVI_CallPlatformExtensionFunction(c.name, c.parameter);
        if (c.answer == nullptr)
        {
            EXPECT_EQ(answer, nullptr) << (c.name ? c.name : "(null)");
        }
        else
        {
            EXPECT_STREQ(answer, c.answer) << c.name;
        }
    }
    // Only the first 22 characters of the name are compared; no parameter means one refresh.
    CVI_CallPlatformExtensionFunction("SetRenderFrameInterval2", "2");
    EXPECT_EQ(CVI_PlatformGetFrameInterval(), 2);
    CVI_CallPlatformExtensionFunction("SetRenderFrameInterval", nullptr);
    EXPECT_EQ(CVI_PlatformGetFrameInterval(), 1);
    // Deprecated names and the removed device id are reported; the device id still answers.
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("FB_Post", "hello"), nullptr);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetDeviceUID", nullptr), "0000");
}

// Without a window the clipboard lives in the process: what is set is read back, null sets it empty.
TEST(PlatformExtensions, ClipboardKeepsTheLastTextWithoutAWindow)
{
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Clipboard_SetText", "copied, with a comma"), "OK");
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Clipboard_GetText", nullptr), "copied, with a comma");
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Clipboard_SetText", nullptr), "OK");
    // Clearing gives an empty text and not null, so a reader can still use the result as a string.
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Clipboard_GetText", nullptr), "");
}

TEST(PlatformFunctions, WindowCreationIsLoggedAndItsSizeDeveloperPrinted)
{
    // Threading comes before the mutexes and both before the log; the end of the test takes them
    // down in the reverse order.
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_ResetState();
    // Set after CVI_ResetState(), which would otherwise undo these values. They have to be in
    // place before the window is created, because its size line is a developer print.
    g_cvState.console = 1;
    g_cvState.developer_mode = 1;
    g_cvState.logging_verbose_level = 0;
    CVI_OpenLog(CVI_GetConsole());
    {
        LogCapture log;
        EXPECT_TRUE(CVI_PlatformCreateWindow());
        EXPECT_EQ(log.Count("Using precreated iPhone window."), 1);
        // The size line does not reach LogCapture, so its count there is 0; it is found once among
        // the lines that CountLogLines reads.
        EXPECT_EQ(log.Count("Corvid Created Window"), 0);
        EXPECT_EQ(cvtest::CountLogLines("Corvid Created Window ("), 1);
        CVI_PlatformDestroyWindow();
        EXPECT_EQ(log.Count("Corvid Destroying Window."), 1);
    }
    CVI_CloseLog(CVI_GetConsole());
    CVI_FreeLogHistory(CVI_GetConsole());
    CVI_ResetState();
    CVI_DestroyEngineMutexes();
    CVI_ShutdownThreading();
}
