// Helpers shared by the FX library and its emitters.
#pragma once

#include <cstdint>

struct cv_bitmap_t;
struct cv_font_t;

namespace fxsupport
{
// A malloc copy (null for null).
char* CopyText(const char* text);
// Through the resource hooks, or the graphics sub-table when none are set.
cv_bitmap_t* LoadBitmap(const char* name, int cacheMode);
void ReleaseBitmap(cv_bitmap_t* bitmap);
cv_font_t* GetFont(const char* name);
void* LoadSound(const char* name);
void PlaySound(void* sound, float delay, float volume, float pan, float frequency);
// Saturating conversions of script numbers.
int32_t ToInt(double value);
float ToFloat(double value);
// minimum + (maximum - minimum) * rand() / 2147483647, in double.
float Uniform(float minimum, float maximum);
} // namespace fxsupport
