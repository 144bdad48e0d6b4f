// Clamping shared by every layer of the engine and the game.
#pragma once

// value limited to [low, high]. A NaN value passes through unchanged (both comparisons are false); low is
// expected not to exceed high.
constexpr float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
constexpr int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
// value limited to [0, 1]; a NaN passes through.
constexpr float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}
