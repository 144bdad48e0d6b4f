#include "actors/collision/GameHelpers.h"

#include <cmath>
#include <cstdint>

float WrapAngle(float angle)
{
    double units = (double)angle * 10430.378350470453;
    if (!std::isfinite(units))
    {
        units = 0.0;
    }
    // fmod is exact, so the low 16 bits of the truncated value stay the same for angles from files that
    // would overflow the integer conversion.
    int32_t n = (int32_t)std::fmod(units, 65536.0);
    uint32_t bits = (uint32_t)n & 0xFFFFu;
    float a = (float)((double)bits * 9.587379924285257e-05);
    const double pi = 3.14159265358979323846;
    if ((double)a < -pi)
    {
        a += 6.2831855f;
    }
    else if ((double)a > pi)
    {
        a -= 6.2831855f;
    }
    return a;
}
