// Key, axis, button and gamepad control names as used in configuration and UI files.
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"

namespace
{
// A code must not be 0, since FindName returns 0 for "not found".
struct KeyName
{
    const char* name;
    int code;
};

// Tested in order; the first match wins.
const KeyName kNamedKeys[] = {
    {"BACK", 8},       {"BACKSPACE", 8}, {"TAB", 9},        {"CLEAR", 12},    {"RETURN", 13},
    {"SHIFT", 16},     {"CONTROL", 17},  {"ALT", 18},       {"ESCAPE", 27},   {"SPACE", 32},
    {"PAGEUP", 33},    {"PAGEDOWN", 34}, {"END", 35},       {"HOME", 36},     {"LEFT", 37},
    {"UP", 38},        {"RIGHT", 39},    {"DOWN", 40},      {"SELECT", 41},   {"INSERT", 45},
    {"DELETE", 46},    {"HELP", 47},     {"NUMPAD0", 96},   {"NUMPAD1", 97},  {"NUMPAD2", 98},
    {"NUMPAD3", 99},   {"NUMPAD4", 100}, {"NUMPAD5", 101},  {"NUMPAD6", 102}, {"NUMPAD7", 103},
    {"NUMPAD8", 104},  {"NUMPAD9", 105}, {"MULTIPLY", 106}, {"ADD", 107},     {"SEPARATOR", 108},
    {"SUBTRACT", 109}, {"DECIMAL", 110}, {"DIVIDE", 111},
};

// Searched after the single characters. Several names may share a code: MOUSE_BUTTON_0 and
// MOUSE_BUTTON_LEFT are both 510.
const KeyName kLaterNamedKeys[] = {
    {"MENU", 300},
    {"LEFT_SHIFT", 160},
    {"RIGHT_SHIFT", 161},
    {"LEFT_CONTROL", 162},
    {"RIGHT_CONTROL", 163},
    {"LEFT_ALT", 164},
    {"RIGHT_ALT", 165},
    {"MOUSE_X", 504},
    {"MOUSE_Y", 505},
    {"MOUSE_Z", 506},
    {"MOUSE_WHEEL", 507},
    {"MOUSE_BUTTON_0", 510},
    {"MOUSE_BUTTON_LEFT", 510},
    {"MOUSE_BUTTON_1", 511},
    {"MOUSE_BUTTON_RIGHT", 511},
    {"MOUSE_BUTTON_2", 512},
    {"MOUSE_BUTTON_3", 513},
    {"MOUSE_BUTTON_4", 514},
    {"MOUSE_BUTTON_5", 515},
    {"MOUSE_BUTTON_6", 516},
    {"MOUSE_BUTTON_7", 517},
    {"ACCELEROMETER_X", 1610},
    {"ACCELEROMETER_Y", 1611},
    {"ACCELEROMETER_Z", 1612},
    {"VOLUME_UP", 1632},
    {"VOLUME_DOWN", 1633},
    // Keys a desktop keyboard adds, under the codes the shell gives them: the developer console's key
    // must be one the game leaves unbound.
    {"BACKQUOTE", 192},
    {"F1", 112},
    {"F2", 113},
    {"F3", 114},
    {"F4", 115},
    {"F5", 116},
    {"F6", 117},
    {"F7", 118},
    {"F8", 119},
    {"F9", 120},
    {"F10", 121},
    {"F11", 122},
    {"F12", 123},
};

// Names as they stand after "GAMEPAD_<digit>_", with the codes of pad 0. The codes span less than
// 64, so the pads never overlap: pad 0 ends at 829 and pad 1 starts at 801 + 64 = 865.
const KeyName kGamepadControls[] = {
    {"LEFT_TRIGGER", 801},
    {"RIGHT_TRIGGER", 802},
    {"LEFT_THUMB_X", 804},
    {"LEFT_THUMB_Y", 805},
    {"RIGHT_THUMB_X", 806},
    {"RIGHT_THUMB_Y", 807},
    {"DPAD_UP", 810},
    {"DPAD_DOWN", 811},
    {"DPAD_LEFT", 812},
    {"DPAD_RIGHT", 813},
    {"BUTTON_START", 820},
    {"BUTTON_BACK", 821},
    {"BUTTON_LEFT_THUMB", 822},
    {"BUTTON_RIGHT_THUMB", 823},
    {"BUTTON_LEFT_SHOULDER", 824},
    {"BUTTON_RIGHT_SHOULDER", 825},
    {"BUTTON_A", 826},
    {"BUTTON_B", 827},
    {"BUTTON_X", 828},
    {"BUTTON_Y", 829},
};

// Exact match, case included. The table's size is deduced, so entries can be added without keeping
// a count.
template <size_t N> int FindName(const KeyName (&table)[N], const char* name)
{
    for (const KeyName& entry : table)
    {
        if (strcmp(entry.name, name) == 0)
        {
            return entry.code;
        }
    }
    return 0;
}

// "GAMEPAD_2_BUTTON_A" has "2" between the prefix and the next underscore and "BUTTON_A" from
// character 10 on: 826 + 64 * 2 = 954.
int GamepadCodeFromName(const char* name)
{
    const size_t prefixLength = 8; // "GAMEPAD_"
    if (strncmp(name, "GAMEPAD_", prefixLength) != 0)
    {
        return 0;
    }
    const char* digits = name + prefixLength;
    const char* end = strchr(digits, '_');
    size_t length = end != nullptr ? (size_t)(end - digits) : strlen(digits);
    // The buffer below holds 126 characters and the terminator.
    if (length > 126)
    {
        return 0;
    }
    char number[127];
    memcpy(number, digits, length);
    number[length] = 0;
    int pad = atoi(number);
    if (pad < 0 || pad > 3)
    {
        return 0;
    }
    // The control name starts after "GAMEPAD_<digit>_".
    if (strlen(name) < 10)
    {
        // In a shorter name, name + 10 would point past the terminator.
        return 0;
    }
    // A name of exactly ten characters leaves an empty control name, which matches no entry.
    int control = FindName(kGamepadControls, name + 10);
    return control != 0 ? control + 64 * pad : 0;
}
} // namespace

// Tries the named keys, single characters, the later names and the gamepad controls, in that
// order. Null, empty and unknown names all give 0.
int CVI_KeyCodeFromName(const char* name)
{
    if (name == nullptr || name[0] == 0)
    {
        return 0;
    }
    int code = FindName(kNamedKeys, name);
    if (code != 0)
    {
        return code;
    }
    // Digits and letters stand for their own ASCII code, letters in upper case: "a" and "A" are
    // both 65. Another single character falls through and ends as 0.
    if (name[1] == 0)
    {
        char c = name[0];
        if (c >= '0' && c <= '9')
        {
            return c;
        }
        if (c >= 'a' && c <= 'z')
        {
            return c - 'a' + 'A';
        }
        if (c >= 'A' && c <= 'Z')
        {
            return c;
        }
    }
    code = FindName(kLaterNamedKeys, name);
    if (code != 0)
    {
        return code;
    }
    return GamepadCodeFromName(name);
}
