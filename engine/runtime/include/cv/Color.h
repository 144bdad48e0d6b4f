// r, g, b, a in 0..1.
#pragma once

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // Six or eight hexadecimal digits with an optional leading '#'; alpha 1 when absent.
    // Returns false and leaves the colour unchanged for any other text.
    bool FromHex(const char* text);
};
