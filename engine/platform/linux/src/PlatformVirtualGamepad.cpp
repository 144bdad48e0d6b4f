// A game controller for machines with none plugged in: an SDL virtual controller whose buttons and axes
// follow the lines another program writes into a named pipe, opened by the shell like a real one.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cv/PlatformInput.h"
#include "cv/PlatformLinux.h"

namespace
{
// Longer lines are no command: they are dropped up to their end.
const int kMaxLine = 128;

SDL_JoystickID g_instance = -1;
SDL_Joystick* g_stick = nullptr;
int g_pipe = -1;
char g_line[kMaxLine + 1];
int g_lineLength = 0;
bool g_lineTooLong = false;

// The next word of a line: skips blanks, cuts the word off and returns it (null at the line's end).
char* NextWord(char** cursor)
{
    char* at = *cursor;
    while (*at == ' ' || *at == '\t' || *at == '\r')
    {
        ++at;
    }
    if (*at == 0)
    {
        *cursor = at;
        return nullptr;
    }
    char* word = at;
    while (*at != 0 && *at != ' ' && *at != '\t' && *at != '\r')
    {
        ++at;
    }
    if (*at != 0)
    {
        *at++ = 0;
    }
    *cursor = at;
    return word;
}

// A whole decimal number within the range; false for anything else.
bool ReadNumber(const char* word, long low, long high, long* out)
{
    if (word == nullptr)
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long value = strtol(word, &end, 10);
    if (errno != 0 || end == word || *end != 0 || value < low || value > high)
    {
        return false;
    }
    *out = value;
    return true;
}

void ApplyLine(const char* line)
{
    if (!CVI_PlatformApplyVirtualGamepadLine(line))
    {
        CVI_PlatformLog(
            2, "Virtual game controller: line '%s' is not 'button NAME 0|1' or 'axis NAME VALUE'.", line);
    }
}
} // namespace

bool CVI_PlatformApplyVirtualGamepadLine(const char* line)
{
    if (g_stick == nullptr || line == nullptr)
    {
        return false;
    }
    char copy[kMaxLine + 1];
    snprintf(copy, sizeof(copy), "%s", line);
    char* cursor = copy;
    const char* kind = NextWord(&cursor);
    const char* name = NextWord(&cursor);
    const char* value = NextWord(&cursor);
    long number = 0;
    if (kind == nullptr)
    {
        // A blank line says nothing.
        return true;
    }
    if (name == nullptr || NextWord(&cursor) != nullptr)
    {
        return false;
    }
    if (strcmp(kind, "button") == 0)
    {
        SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
        return button != SDL_CONTROLLER_BUTTON_INVALID && ReadNumber(value, 0, 1, &number) &&
               SDL_JoystickSetVirtualButton(g_stick, button, static_cast<Uint8>(number)) == 0;
    }
    if (strcmp(kind, "axis") == 0)
    {
        SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name);
        return axis != SDL_CONTROLLER_AXIS_INVALID && ReadNumber(value, -32768, 32767, &number) &&
               SDL_JoystickSetVirtualAxis(g_stick, axis, static_cast<Sint16>(number)) == 0;
    }
    return false;
}

bool CVI_PlatformAttachVirtualGamepad(const char* pipePath)
{
    if (pipePath == nullptr || pipePath[0] == 0 || g_stick != nullptr)
    {
        return false;
    }
    struct stat info;
    if (stat(pipePath, &info) != 0 && (errno != ENOENT || mkfifo(pipePath, 0600) != 0))
    {
        CVI_PlatformLog(2, "Virtual game controller: pipe '%s' cannot be made: %s", pipePath,
                        strerror(errno));
        return false;
    }
    // Not blocking: the pipe opens and reads without waiting for a writer.
    g_pipe = open(pipePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (g_pipe < 0)
    {
        CVI_PlatformLog(2, "Virtual game controller: pipe '%s' cannot be opened: %s", pipePath,
                        strerror(errno));
        return false;
    }
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    g_instance = device >= 0 ? SDL_JoystickGetDeviceInstanceID(device) : -1;
    g_stick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    if (g_stick == nullptr)
    {
        CVI_PlatformLog(2, "Virtual game controller cannot be attached: %s", SDL_GetError());
        CVI_PlatformDetachVirtualGamepad();
        return false;
    }
    g_lineLength = 0;
    g_lineTooLong = false;
    CVI_PlatformLog(3, "Virtual game controller attached: its buttons and axes are read from '%s'.",
                    pipePath);
    return true;
}

void CVI_PlatformPollVirtualGamepad()
{
    if (g_pipe < 0)
    {
        return;
    }
    char buffer[512];
    for (;;)
    {
        // Nothing waiting, or no writer: the controller keeps its state.
        const ssize_t count = read(g_pipe, buffer, sizeof(buffer));
        if (count <= 0)
        {
            return;
        }
        for (ssize_t i = 0; i < count; ++i)
        {
            const char c = buffer[i];
            if (c == '\n')
            {
                g_line[g_lineLength] = 0;
                if (!g_lineTooLong)
                {
                    ApplyLine(g_line);
                }
                g_lineLength = 0;
                g_lineTooLong = false;
            }
            else if (g_lineLength < kMaxLine)
            {
                g_line[g_lineLength++] = c == 0 ? ' ' : c;
            }
            else
            {
                g_lineTooLong = true;
            }
        }
    }
}

void CVI_PlatformDetachVirtualGamepad()
{
    if (g_stick != nullptr)
    {
        SDL_JoystickClose(g_stick);
        g_stick = nullptr;
    }
    // Device indices move as controllers come and go; the instance finds it.
    for (int i = 0; g_instance >= 0 && i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_JoystickGetDeviceInstanceID(i) == g_instance)
        {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    g_instance = -1;
    if (g_pipe >= 0)
    {
        close(g_pipe);
        g_pipe = -1;
    }
    g_lineLength = 0;
    g_lineTooLong = false;
}
