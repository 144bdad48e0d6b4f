/*
 * Turns "RRGGBB" or "RRGGBBAA" hex text, with or without a leading '#', into four float channels
 * from 0 to 1; rejected text leaves the color as it was.
 */
#include "cv/Color.h"

#include <cstring>

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool Color::FromHex(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    if (*text == '#')
    {
        ++text;
    }
    size_t digits = strlen(text);
    if (digits != 6 && digits != 8)
    {
        return false;
    }
    // Alpha starts at 1, so six digits give an opaque color.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < digits / 2; ++i)
    {
        int hi = HexDigit(text[i * 2]);
        int lo = HexDigit(text[i * 2 + 1]);
        if (hi < 0 || lo < 0)
        {
            return false;
        }
        // "80" is 8 * 16 + 0 = 128, stored as about 0.502.
        channels[i] = (float)(hi * 16 + lo) / 255.0f;
    }
    r = channels[0];
    g = channels[1];
    b = channels[2];
    a = channels[3];
    return true;
}
