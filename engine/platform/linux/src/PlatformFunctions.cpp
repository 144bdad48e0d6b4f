// Answers to the engine's questions about this machine, its folders and its messages.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "PlatformInternal.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/MessageBoxQueue.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
const int32_t kHeadlessScreenWidth = 1280;
const int32_t kHeadlessScreenHeight = 720;
// Message boxes waiting or open; beyond this many the text is only logged.
const int kMaxMessageBoxes = 32;

std::atomic<cv_platform_log_fn_t> g_logFunction{nullptr};
// Set on a message box's thread: what it forks is the box's and dies with the game.
thread_local bool t_showingMessageBox = false;
thread_local pid_t t_gameProcess = 0;

// In the child of a fork, before anything else runs there (only system calls: the child has one thread, and
// a lock another thread held at the fork stays taken in it).
void TieMessageBoxChildToTheGame()
{
    if (!t_showingMessageBox)
    {
        return;
    }
    // Sent when the thread that forked ends, and every thread ends with the game.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game may have ended between the fork and the line above.
    if (getppid() != t_gameProcess)
    {
        _exit(0);
    }
}

// The calling thread shows message boxes: a process it forks dies with the game.
void MarkMessageBoxThread()
{
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, TieMessageBoxChildToTheGame); });
    t_showingMessageBox = true;
    t_gameProcess = getpid();
}

// The boxes the desktop could not show (no dialog program, no fonts for the X11 box): the program shows them
// in its own way (CVI_PlatformTakeUnshownMessageBox).
std::mutex g_unshownLock;
std::deque<std::pair<std::string, std::string>> g_unshown;

MessageBoxQueue& MessageBoxes()
{
    // Never destroyed: a box still open when the process ends must not hold up its exit.
    static MessageBoxQueue* queue =
        new MessageBoxQueue([](uint32_t flags, const std::string& title, const std::string& text)
                            {
                                MarkMessageBoxThread();
                                if (SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr) != 0)
                                {
                                    CVI_PlatformLog(1, "Message box not shown by the desktop: %s", SDL_GetError());
                                    std::lock_guard<std::mutex> guard(g_unshownLock);
                                    g_unshown.emplace_back(title, text);
                                }
                            });
    return *queue;
}
} // namespace

void CVI_PlatformRunMessageBoxThread(void (*show)(void* data), void* data)
{
    std::thread(
        [show, data]()
        {
            MarkMessageBoxThread();
            show(data);
        })
        .detach();
}

cv_platform_shell_state_t& CVI_PlatformState()
{
    static cv_platform_shell_state_t state;
    return state;
}

void CVI_PlatformSetLogFunction(cv_platform_log_fn_t function)
{
    g_logFunction.store(function);
}

void CVI_PlatformLog(int level, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cv_platform_log_fn_t function = g_logFunction.load();
    if (function != nullptr)
    {
        function(level, text);
        return;
    }
    fprintf(stderr, "[platform %d] %s\n", level, text);
}

int32_t CVI_PlatformCopyText(char* buffer, int32_t capacity, const char* text)
{
    if (buffer == nullptr || capacity <= 0)
    {
        return 0;
    }
    if (text == nullptr)
    {
        text = "";
    }
    int32_t length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(capacity)));
    if (length < capacity)
    {
        std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
        return length;
    }
    // A one-byte buffer only holds the terminator.
    int32_t cut = capacity >= 2 ? capacity - 2 : 0;
    std::memcpy(buffer, text, static_cast<size_t>(cut));
    buffer[cut] = 0;
    return cut;
}

uint64_t CV_Core_GetRandomSeed()
{
    uint64_t seed = 0;
    FILE* file = fopen("/dev/urandom", "rb");
    if (file == nullptr)
    {
        return 0;
    }
    if (fread(&seed, 1, sizeof(seed), file) != sizeof(seed))
    {
        seed = 0;
    }
    fclose(file);
    return seed;
}

void CV_Core_SetMouseCursor(const char*) {}

void CVI_PlatformSetPopupsSuppressed(bool suppressed)
{
    CVI_PlatformState().popupsSuppressed = suppressed;
}

int32_t CVI_PlatformShowMessageBox(int32_t severity, int32_t, const char* text)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    if (state.popupsSuppressed || text == nullptr)
    {
        return 4;
    }
    const char* title = severity == 1 ? "Warning" : (severity == 2 ? "Error" : "Info");
    CVI_PlatformLog(3, "Message box '%s': %s", title, text);
    if (state.headless || state.window == nullptr)
    {
        return 4;
    }
    Uint32 flags = severity == 1 ? SDL_MESSAGEBOX_WARNING
                                 : (severity == 2 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION);
    // One box at a time, each until it is closed; the frame does not wait for it.
    MessageBoxes().Post(flags, title, text, kMaxMessageBoxes);
    return 4;
}

bool CVI_PlatformTakeUnshownMessageBox(std::string* title, std::string* text)
{
    std::lock_guard<std::mutex> guard(g_unshownLock);
    if (g_unshown.empty())
    {
        return false;
    }
    *title = g_unshown.front().first;
    *text = g_unshown.front().second;
    g_unshown.pop_front();
    return true;
}

int CVI_PlatformOpenMessageBoxCount()
{
    return MessageBoxes().Count();
}

bool CVI_PlatformCreateWindow()
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    CVI_PlatformLog(3, "Using precreated iPhone window.\n");
    CV_Core_DeveloperPrint("Corvid Created Window (%dx%d).\n", state.drawableWidth, state.drawableHeight);
    // The window was made before the program chose its mode: a window size the player kept is taken now.
    // The mode the engine validated holds it; the program's own size is the screen's by now.
    const cv_parameters_t& chosen = g_cvDisplay.validated;
    if (CVI_GetCurrentProgram() != nullptr && chosen.windowed != 0 && chosen.width > 0 && chosen.height > 0 &&
        (chosen.width != state.drawableWidth || chosen.height != state.drawableHeight))
    {
        CVI_PlatformSetWindowMode(chosen.width, chosen.height, true);
    }
    return true;
}

bool CVI_PlatformSetWindowMode(int32_t width, int32_t height, bool windowed)
{
    cv_platform_shell_state_t& state = CVI_PlatformState();
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    if (state.window == nullptr)
    {
        state.headlessWidth = width;
        state.headlessHeight = height;
        state.layoutRequested = width != state.drawableWidth || height != state.drawableHeight;
        return true;
    }
    if (!windowed)
    {
        // The window covers the desktop first: without a window manager to grow it, a full screen taken
        // from a window would keep the window's size and place while the game draws the desktop's.
        SDL_DisplayMode desktop;
        const int display = SDL_GetWindowDisplayIndex(state.window);
        if ((SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) == 0 &&
            SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) == 0)
        {
            const float scale = state.contentScale > 0.0f ? state.contentScale : 1.0f;
            SDL_SetWindowPosition(state.window, 0, 0);
            SDL_SetWindowSize(state.window, static_cast<int>(static_cast<float>(desktop.w) / scale + 0.5f),
                              static_cast<int>(static_cast<float>(desktop.h) / scale + 0.5f));
        }
        if (SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        {
            CVI_PlatformLog(2, "Full screen refused: %s", SDL_GetError());
            return false;
        }
        return true;
    }
    if ((SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(state.window, 0) != 0)
    {
        CVI_PlatformLog(2, "Leaving full screen refused: %s", SDL_GetError());
        return false;
    }
    // The window's size is in points; the mode is in drawable pixels.
    const float scale = state.contentScale > 0.0f ? state.contentScale : 1.0f;
    SDL_SetWindowSize(state.window, static_cast<int>(static_cast<float>(width) / scale + 0.5f),
                      static_cast<int>(static_cast<float>(height) / scale + 0.5f));
    SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return true;
}

void CVI_PlatformDestroyWindow()
{
    CVI_PlatformLog(3, "Corvid Destroying Window.\n");
}

void CVI_PlatformSetWindowTitle(const char* title)
{
    SDL_Window* window = CVI_PlatformState().window;
    if (window != nullptr && title != nullptr && title[0] != 0)
    {
        SDL_SetWindowTitle(window, title);
    }
}

void CVI_PlatformSetCursorHidden(bool hidden)
{
    if (CVI_PlatformState().window != nullptr)
    {
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
    }
}

bool CVI_PlatformIsTablet()
{
    return false;
}

void CVI_PlatformGetScreenSize(cv_platform_screen_size_t* record)
{
    if (record == nullptr)
    {
        return;
    }
    record->known = true;
    SDL_DisplayMode mode;
    if (!CVI_PlatformState().headless && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        record->width = mode.w;
        record->height = mode.h;
        return;
    }
    record->width = kHeadlessScreenWidth;
    record->height = kHeadlessScreenHeight;
}

static bool SameSizeEitherOrder(int32_t width, int32_t height, int32_t a, int32_t b)
{
    return (width == a && height == b) || (width == b && height == a);
}

void CVI_PlatformEnumerateDisplayModes(void (*sink)(void* user, int32_t width, int32_t height), void* user)
{
    if (sink == nullptr)
    {
        return;
    }
    cv_platform_screen_size_t screen = {};
    CVI_PlatformGetScreenSize(&screen);
    sink(user, screen.width, screen.height);
    if (CVI_PlatformState().headless || SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    // SDL lists a size once per refresh rate and pixel format.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || (mode.w == screen.width && mode.h == screen.height))
        {
            continue;
        }
        bool listed = false;
        for (int j = 0; j < i && !listed; ++j)
        {
            SDL_DisplayMode earlier;
            listed = SDL_GetDisplayMode(0, j, &earlier) == 0 && earlier.w == mode.w && earlier.h == mode.h;
        }
        if (!listed)
        {
            sink(user, mode.w, mode.h);
        }
    }
}

bool CVI_PlatformIsDisplayModeSupported(int32_t width, int32_t height)
{
    struct Query
    {
        int32_t width;
        int32_t height;
        bool found;
    } query = {width, height, false};
    CVI_PlatformEnumerateDisplayModes(
        [](void* user, int32_t w, int32_t h)
        {
            Query* q = static_cast<Query*>(user);
            q->found = q->found || SameSizeEitherOrder(q->width, q->height, w, h);
        },
        &query);
    return query.found || SameSizeEitherOrder(width, height, 320, 480);
}

void CVI_PlatformSetBundlePath(const char* path)
{
    CVI_PlatformState().bundlePath.Assign(path);
}

void CVI_PlatformSetDocumentsPath(const char* path)
{
    CVI_PlatformState().documentsPath.Assign(path);
}

int32_t CVI_PlatformGetDocumentsPath(char* buffer, int32_t capacity)
{
    const cv_platform_shell_state_t& state = CVI_PlatformState();
    if (!state.documentsPath.IsEmpty())
    {
        return CVI_PlatformCopyText(buffer, capacity, state.documentsPath.CStr());
    }
    // The user's data folder as the XDG rules give it.
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
    {
        return CVI_PlatformCopyText(buffer, capacity, dataHome);
    }
    const char* home = getenv("HOME");
    String path = String::Format("%s/.local/share", home != nullptr && home[0] != 0 ? home : ".");
    return CVI_PlatformCopyText(buffer, capacity, path.CStr());
}

int32_t CVI_PlatformGetBundlePath(char* buffer, int32_t capacity)
{
    return CVI_PlatformCopyText(buffer, capacity, CVI_PlatformState().bundlePath.CStr());
}

int32_t CVI_PlatformGetDeviceInfo(char* buffer, int32_t capacity, const char* key)
{
    if (buffer == nullptr)
    {
        return 0;
    }
    int32_t length = CVI_PlatformCopyText(buffer, capacity, "UNKNOWN");
    struct utsname names;
    if (key == nullptr || uname(&names) != 0)
    {
        return length;
    }
    if (strcasecmp(key, "Name") == 0)
    {
        return CVI_PlatformCopyText(buffer, capacity, names.nodename);
    }
    if (strcasecmp(key, "SystemName") == 0)
    {
        return CVI_PlatformCopyText(buffer, capacity, names.sysname);
    }
    if (strcasecmp(key, "SystemVersion") == 0)
    {
        return CVI_PlatformCopyText(buffer, capacity, names.release);
    }
    if (strcasecmp(key, "Model") == 0)
    {
        length = CVI_PlatformCopyText(buffer, capacity, "Unknown");
        if (names.machine[0] != 0)
        {
            length = CVI_PlatformCopyText(buffer, capacity, names.machine);
        }
        return length;
    }
    return length;
}

String CVI_PlatformGetLanguage()
{
    return CVI_PlatformLanguageFromLocale(CVI_PlatformEnvironmentLocale());
}

void CVI_PlatformThreadEntry(void* startRecord)
{
    if (startRecord == nullptr)
    {
        return;
    }
    cv_platform_thread_start_t* start = static_cast<cv_platform_thread_start_t*>(startRecord);
    if (start->function != nullptr)
    {
        start->function(start->argument);
    }
    free(start);
}

bool CVI_PlatformIsApplicationActive()
{
    return CVI_PlatformState().applicationActive;
}

bool CVI_PlatformIsHeadless()
{
    return CVI_PlatformState().headless;
}

float CVI_PlatformGetContentScale()
{
    return CVI_PlatformState().contentScale;
}

void CVI_PlatformSetFrameInterval(int32_t interval)
{
    // An interval below one refresh makes no sense; the display link refuses it too.
    CVI_PlatformState().frameInterval = interval < 1 ? 1 : interval;
}

int32_t CVI_PlatformGetFrameInterval()
{
    return CVI_PlatformState().frameInterval;
}
