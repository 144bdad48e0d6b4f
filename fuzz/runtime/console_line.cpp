// Arbitrary key sequences, typed lines, clipboard texts and registered words fed to the developer console,
// drawn after every step through recording-free draw hooks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cv/Console.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
// What Clipboard_GetText hands out. The pointer comes from c_str(), so it holds only until
// operation 8 assigns a new text.
std::string g_clipboard;
// A non-null handle with no font behind it. The hooks below ignore it, and nothing may dereference
// it.
cv_font_t* const kFont = reinterpret_cast<cv_font_t*>(0x1000);
// Sums the lengths of texts handed to the hooks; taking the length walks each one to its
// terminator.
size_t g_sink = 0;

const char* Clipboard(const char* name, const char* parameter)
{
    if (strcmp(name, "Clipboard_SetText") == 0)
    {
        g_sink += parameter != nullptr ? strlen(parameter) : 0;
        return nullptr;
    }
    if (strcmp(name, "Clipboard_GetText") == 0)
    {
        return g_clipboard.c_str();
    }
    return nullptr;
}

int ProgramEvent(cv_event_t* event)
{
    if (event->type == CV_EVENT_CONSOLE_COMMAND)
    {
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        g_sink += text != nullptr ? strlen(text) : 0;
    }
    return 1;
}

cv_font_t* GetFont(const char*)
{
    return kFont;
}
float LineHeight(cv_font_t*)
{
    return 18.0f;
}
float FontSize(cv_font_t*)
{
    return 16.0f;
}
// Fixed width per byte, so "abc" measures 21 and layout depends on the length alone.
float TextWidth(cv_font_t*, const char* text)
{
    return 7.0f * (float)strlen(text);
}
void DrawText(cv_font_t*, float, float, const char* text)
{
    g_sink += strlen(text);
}
void DrawRect(float, float, float, float) {}
void SetColor(float, float, float) {}
void SetFloat(float) {}
void SetInt(int) {}
void SetTransform(float, float, float) {}

// Filled by position, so the order must follow the struct's fields. SetInt and SetFloat each serve
// two slots.
const cv_console_draw_hooks_t kHooks = {GetFont,  LineHeight, FontSize, TextWidth, DrawText, DrawRect,
                                        SetColor, SetFloat,   SetInt,   SetInt,    SetFloat, SetTransform};

cv_program_t g_program;

// Holds what lasts for the whole process; the state an input may change is set again at the start
// of each run.
void SetUpOnce()
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_ResetState();
    CVI_InitializeApi(CVI_GetApi());
    cv_platform_services_t platform = {};
    platform.CallExtension = Clipboard;
    CVI_SetPlatformServices(&platform);
    CVI_SetConsoleDrawHooks(&kHooks);
    g_program.Event = ProgramEvent;
    g_cvDisplay.screen.width = 640;
    g_cvDisplay.screen.height = 480;
}

// Keys the console knows, so that most key events mean something.
const int kKeys[] = {8, 9, 13, 16, 17, 33, 34, 35, 36, 37, 38, 39, 40, 46, 67, 86};
} // namespace

// Treats the input as a small program: an operation byte, then the operands that operation takes
// from the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SetUpOnce();
        ready = true;
    }
    CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
    g_cvState.console = 1;
    g_cvState.logging = 0;
    g_cvState.developer_mode = 1;
    g_cvState.logging_verbose_level = 0;
    g_cvState.console_toggle_key = 192;
    CVI_OpenLog(CVI_GetConsole());
    CVI_InstallConsole();
    // The configured program is current while the log opens and the console is installed; only
    // then does g_program, with ProgramEvent as its handler, take over.
    CVI_SetCurrentProgram(&g_program);
    CVI_SetInputEngineInitialized(true);
    cv_console_t* console = CVI_GetConsole();
    console->open = 1;

    size_t at = 0;
    // Past the end it yields 0, so an operation cut short still gets its operands.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto text = [&]() -> std::string
    {
        size_t length = next();
        // One length byte gives at most 255 characters, clamped to what is left: a length of 200
        // with 10 bytes remaining takes 10. Since at never passes size, the subtraction cannot
        // wrap.
        length = length <= size - at ? length : size - at;
        std::string out(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return out;
    };

    // Each pass consumes at least the operation byte, so the loop ends.
    while (at < size)
    {
        const uint8_t op = next();
        cv_event_t event;
        switch (op % 12)
        {
        case 0:
        case 1:
        case 2:
            CV_Core_InitInputEvent(&event, CV_EVENT_CHARACTER);
            CV_EventSet<uint8_t>(&event, CV_EVENT_AT_CHARACTER, next());
            CVI_ProcessInputEvent(&event);
            break;
        case 3:
        {
            const std::string line = text();
            // A line arrives as single character events, as typing would, and may hold NUL or
            // control bytes.
            for (char c : line)
            {
                CV_Core_InitInputEvent(&event, CV_EVENT_CHARACTER);
                CV_EventSet<uint8_t>(&event, CV_EVENT_AT_CHARACTER, (uint8_t)c);
                CVI_ProcessInputEvent(&event);
            }
            break;
        }
        case 4:
        case 5:
        {
            const uint8_t key = next();
            // Bit 16 of the operation picks up or down independently of the remainder: 4 and 40
            // are key down, 16 and 28 key up, though all four leave 4.
            CV_Core_InitInputEvent(&event, (op & 16) != 0 ? CV_EVENT_KEY_UP : CV_EVENT_KEY_DOWN);
            // Keys from 128 up go in raw, which lets 192, the toggle key set above, through. Lower
            // ones pick from the 16 table entries: 17 leaves 1, which is key 9.
            CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX,
                                 (key & 128) != 0 ? (int32_t)key
                                                  : kKeys[key % (sizeof(kKeys) / sizeof(kKeys[0]))]);
            CVI_ProcessInputEvent(&event);
            break;
        }
        case 6:
            CV_Core_InitInputEvent(&event, CV_EVENT_MOUSE_WHEEL);
            CV_EventSet<int16_t>(&event, CV_EVENT_AT_WHEEL_DELTA, (int16_t)(next() << 8 | next()));
            CVI_ProcessInputEvent(&event);
            break;
        case 7:
            CV_Core_InitInputEvent(&event, CV_EVENT_POINTER_PRESSED);
            // Reaches 0 to 510 in steps of 2, so presses can also land below the 480 high screen.
            CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, (int32_t)next() * 2);
            CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, CV_INPUT_MOUSE_BUTTON_LEFT);
            CVI_ProcessInputEvent(&event);
            break;
        case 8:
            g_clipboard = text();
            break;
        case 9:
        {
            const std::string word = text();
            const std::string help = text();
            CV_Core_RegisterAutocompletion(word.c_str(), help.c_str());
            break;
        }
        case 10:
            // The text is an argument of "%s", so percent signs in it are not read as formats.
            CV_Core_Log(next() % 4, "%s", text().c_str());
            break;
        default:
            // Remainder 11 lands here; the step ranges from 0 to 255 / 64, just under 4.
            CVI_UpdateConsole(console, (float)next() / 64.0f);
            break;
        }
        // The record is shared and public: whatever happened, the line stays terminated and inside it.
        if (strnlen(console->input_line, sizeof(console->input_line)) > 511 || console->cursor < 0 ||
            console->cursor > (int)strlen(console->input_line))
        {
            // The order of the tests matters: the unbounded strlen runs only after strnlen has
            // found the line within 511 characters. A cursor equal to the length is valid,
            // standing after the last character.
            __builtin_trap();
        }
    }
    // Inside the loop only remainder 11 updates the console, so this covers what the last
    // operations left behind, and is the sole update for an empty input.
    CVI_UpdateConsole(console, 0.5f);

    // Takes down what this run set up, so that the next input can open the log and install the
    // console again.
    CVI_SetInputEngineInitialized(false);
    CVI_DestroyConsole();
    CVI_FreeLogHistory(console);
    CVI_ResetInputState();
    return 0;
}
