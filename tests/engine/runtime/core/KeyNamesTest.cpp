#include <gtest/gtest.h>

#include "cv/Core.h"

TEST(KeyNamesTest, NamesGiveInputCodes)
{
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"BACK", 8},
        {"BACKSPACE", 8},
        {"RETURN", 13},
        {"ESCAPE", 27},
        {"SPACE", 32},
        {"LEFT", 37},
        {"DOWN", 40},
        {"HELP", 47},
        {"NUMPAD0", 96},
        {"NUMPAD9", 105},
        {"DIVIDE", 111},
        {"a", 65},
        {"A", 65},
        {"z", 90},
        {"7", 55},
        {"ab", 0},
        {"left", 0},
        {"MENU", 300},
        {"RIGHT_ALT", 165},
        {"MOUSE_WHEEL", 507},
        {"MOUSE_BUTTON_LEFT", 510},
        {"MOUSE_BUTTON_1", 511},
        {"MOUSE_BUTTON_7", 517},
        {"ACCELEROMETER_Z", 1612},
        {"VOLUME_DOWN", 1633},
        {"BACKQUOTE", 192},
        {"F1", 112},
        {"F12", 123},
        {"F13", 0},
        {"f1", 0},
        {"GAMEPAD_0_LEFT_TRIGGER", 801},
        {"GAMEPAD_1_BUTTON_A", 890},
        {"GAMEPAD_3_RIGHT_THUMB_Y", 999},
        {"GAMEPAD_2_DPAD_RIGHT", 941},
        {"GAMEPAD_4_BUTTON_A", 0},
        {"GAMEPAD_1_BUTTON_Z", 0},
        {"GAMEPAD_1", 0},
        {"GAMEPAD_", 0},
        {"GAMEPAD_-1_BUTTON_A", 0},
        {"", 0},
        {"!", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CVI_KeyCodeFromName(c.name), c.code) << c.name;
    }
    EXPECT_EQ(CVI_KeyCodeFromName(nullptr), 0);
}

TEST(KeyNamesTest, OverlongPadNumberIsRefused)
{
    std::string name = "GAMEPAD_" + std::string(200, '1') + "_BUTTON_A";
    EXPECT_EQ(CVI_KeyCodeFromName(name.c_str()), 0);
}
