// The Linux platform shell: options, the host interface the engine plugs into, the frame driver and the
// platform functions the engine asks for (device facts, folders, message box, random seed).
#pragma once

#include <string>

#include <cstdint>

#include "cv/String.h"

// ---------------------------------------------------------------------------------------------------------
// Logging. The shell logs through a hook so that the engine's log can take its lines once it is up.

typedef void (*cv_platform_log_fn_t)(int level, const char* text);

// Null restores the default (standard error).
void CVI_PlatformSetLogFunction(cv_platform_log_fn_t function);
void CVI_PlatformLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------------------------------------
// Command line.

struct cv_platform_options_t
{
    bool headless = false;
    bool help = false;
    int32_t frames = 0;       // 0: run until the window is closed
    String screenshot;        // PNG written from the last frame
    String resDir;            // content folder mounted as res://
    String userBase;          // moves the user data base (documents path)
    String features;          // passed through to the engine
    String launchUri;         // passed through to the engine
    bool editContent = false; // res:// takes the tools' saves of content files (implies developer)
    bool developer = false;   // developer mode whatever prog.xml says (--developer, --edit-content)
    String commandLine;       // the whole command line as one text, for the engine
};

// Fills options from argv[1..]. False with a message in error for unknown options or bad values.
bool CVI_PlatformParseOptions(int argc, const char* const* argv, cv_platform_options_t* options,
                              String* error);
const char* CVI_PlatformUsage();

// Finds the content folder "assets" in the executable's folder or one of its parents, then in the working
// folder or one of its parents. False when none exists.
bool CVI_PlatformFindResourceDirectory(const char* executablePath, const char* workingDirectory, String* out);

// ---------------------------------------------------------------------------------------------------------
// Host interface: the engine's entry points as the shell drives them. Every hook may be null.

struct cv_platform_host_t
{
    void* user = nullptr;
    // Engine pre-initialisation, once, at the first framebuffer creation. False ends the run.
    bool (*PreInitialize)(void* user) = nullptr;
    // After every framebuffer creation: drawable size in pixels and the orientation code it implies.
    void (*FramebufferCreated)(void* user, int width, int height, int orientation) = nullptr;
    // Window and graphics initialisation, once, after the first good framebuffer.
    bool (*InitializeWindowAndGraphics)(void* user) = nullptr;
    // The frame lock (the engine lock CORE_IMP) around each frame.
    void (*LockFrame)(void* user) = nullptr;
    void (*UnlockFrame)(void* user) = nullptr;
    // One engine frame with the time since the previous one in seconds; false once shutdown is signalled.
    bool (*RunFrame)(void* user, float dt) = nullptr;
    bool (*WantsGamepads)(void* user) = nullptr;
    bool (*IsShutdownSignalled)(void* user) = nullptr;
    // Life cycle: focus lost/regained, entering the background, rotation start, low memory.
    void (*FocusChanged)(void* user, bool focused) = nullptr;
    void (*EnteredBackground)(void* user) = nullptr;
    void (*Rotate)(void* user, int orientation, float duration) = nullptr;
    void (*MemoryWarning)(void* user) = nullptr;
    // Termination: signal shutdown, wait for the frame, shut the engine down.
    void (*Terminate)(void* user) = nullptr;
};

struct cv_platform_input_sink_t;

// Runs the shell: context (window or headless), framebuffer, engine start-up, frames until the window closes,
// the frame count is reached or shutdown is signalled, then termination. Returns the process exit code.
int CVI_PlatformRun(const cv_platform_options_t* options, const cv_platform_host_t* host,
                    const cv_platform_input_sink_t* input);

// Window life cycle: focus, background, size (rotation and a new framebuffer) and low memory, mapped to the
// host's hooks and the application-active flag. needsLayout is set when the framebuffer must be rebuilt.
union SDL_Event;
bool CVI_PlatformHandleLifeCycleEvent(const SDL_Event* event, const cv_platform_host_t* host,
                                      bool* needsLayout);

// The window's title and the mouse cursor over it (feature HIDE_CURSOR); nothing without a window.
void CVI_PlatformSetWindowTitle(const char* title);
void CVI_PlatformSetCursorHidden(bool hidden);
// A display mode for the program's screen: a window of that many drawable pixels, centred on the desktop, or
// the whole desktop (full screen keeps the desktop's own mode). Headless, the off-screen drawable takes the
// size at the next layout. The new size reaches the engine as a new framebuffer. False when refused.
bool CVI_PlatformSetWindowMode(int32_t width, int32_t height, bool windowed);

// Engine orientation codes.
enum
{
    CV_ORIENTATION_PORTRAIT = 1,
    CV_ORIENTATION_PORTRAIT_UPSIDE_DOWN = 2,
    CV_ORIENTATION_LANDSCAPE_LEFT = 4,
    CV_ORIENTATION_LANDSCAPE_RIGHT = 8,
};

// Frame driver state.
bool CVI_PlatformIsApplicationActive();
bool CVI_PlatformIsHeadless();
float CVI_PlatformGetContentScale();
// Raises the number of display refreshes per frame (1 = every refresh).
void CVI_PlatformSetFrameInterval(int32_t interval);
int32_t CVI_PlatformGetFrameInterval();

// ---------------------------------------------------------------------------------------------------------
// Platform functions the engine calls.

struct cv_platform_screen_size_t
{
    int32_t width;
    int32_t height;
    bool known;
};

uint64_t CV_Core_GetRandomSeed();
void CV_Core_SetMouseCursor(const char* cursorName);
// Logs the text and, in a window, shows it without blocking the frame. Always answers 4.
int32_t CVI_PlatformShowMessageBox(int32_t severity, int32_t boxKind, const char* text);
// Runs a message box's showing on a detached thread of its own. A process that the showing forks (SDL shows
// an X11 box from a forked copy of the game) is killed when the game ends, however it ends: no box, nor the
// game's memory and open files it holds, outlives the game.
void CVI_PlatformRunMessageBoxThread(void (*show)(void* data), void* data);
// A message box the desktop could not show (oldest first); false when there is none. The program shows it in
// a window of its own, so that no report goes unseen.
bool CVI_PlatformTakeUnshownMessageBox(std::string* title, std::string* text);
// Message boxes are suppressed (feature NO_POPUPS).
void CVI_PlatformSetPopupsSuppressed(bool suppressed);
bool CVI_PlatformCreateWindow();
void CVI_PlatformDestroyWindow();
bool CVI_PlatformIsTablet();
void CVI_PlatformGetScreenSize(cv_platform_screen_size_t* record);
bool CVI_PlatformIsDisplayModeSupported(int32_t width, int32_t height);
// Hands every display mode of the first display to the sink, each size once: the desktop's first (the
// headless screen without a window), then the others SDL lists.
void CVI_PlatformEnumerateDisplayModes(void (*sink)(void* user, int32_t width, int32_t height), void* user);
// Text getters: copy rule of the shell (a text that does not fit is cut to capacity - 2 bytes).
int32_t CVI_PlatformGetDocumentsPath(char* buffer, int32_t capacity);
int32_t CVI_PlatformGetBundlePath(char* buffer, int32_t capacity);
int32_t CVI_PlatformGetDeviceInfo(char* buffer, int32_t capacity, const char* key);
// The preferred language from LC_ALL or LANG ("en", "pt-BR", "zh-CN"); empty when unknown.
String CVI_PlatformGetLanguage();
// The folders the getters answer; set from the options before the engine starts.
void CVI_PlatformSetBundlePath(const char* path);
void CVI_PlatformSetDocumentsPath(const char* path);

// The platform's extension functions by name ("GetLanguage", "GetLocale", "GetRegion", keyboard entry,
// idle timer, frame interval ...): an answer text, or null when the platform has none. Answers stay valid
// until the next call of the same function.
const char* CVI_CallPlatformExtensionFunction(const char* name, const char* parameter);

// A job started on a new engine thread: the record is a malloc block the entry frees.
struct cv_platform_thread_start_t
{
    void (*function)(void* argument);
    void* argument;
};
void CVI_PlatformThreadEntry(void* startRecord);

// ---------------------------------------------------------------------------------------------------------
// Pictures.

// Writes RGBA8 pixels as a PNG (atomically: temporary file, then rename). Rows bottom-up when flip is set.
bool CVI_PlatformWritePNG(const char* path, int32_t width, int32_t height, const uint8_t* rgba, bool flip);

// ---------------------------------------------------------------------------------------------------------
// Root table slots the shell answers.

struct cv_api_t;
struct cv_graphics_api_t;

// Fills the root slots owned by the platform (random seed, mouse cursor); registered with CVI_AddApiFiller.
void CVI_PlatformFillApi(cv_api_t* api);
// Until the graphics layer takes the graphics sub-table: the screen clears through the shell's GL loader.
void CVI_PlatformFillGraphicsPlaceholders(cv_graphics_api_t* graphics);
