// Helpers the UI editor's parts share: its font and text measures, and paths made relative to the engine's
// search paths.
#pragma once

#include "cv/String.h"

struct cv_font_t;
class Screen;
class UIComp;

namespace uieditor
{
// "core/console.qfn", or null when the engine has no such font.
cv_font_t* Font();
// Measures without a font fall back to a fixed cell so that layouts stay usable.
float LineHeight(cv_font_t* font);
float TextWidth(cv_font_t* font, const char* text);
void DrawText(cv_font_t* font, float x, float y, const char* text);
void SetColor(float r, float g, float b, float a);
// The path after the first search path that begins it; false when none does.
bool RelativeToSearchPath(const char* path, String* relative);
// A component asked about is still there when the answer comes (the game's text prompt answers later): it is
// in the set of the screen that owned it then. One that belonged to no screen cannot be checked and counts.
bool IsStillThere(Screen* owner, UIComp* comp);
} // namespace uieditor
