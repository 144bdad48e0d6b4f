// Small pieces the component classes share: bitmap tests and the screen enter/leave reference rule, the
// natural-size step of every layout, the text state resets and the developer report of dynamic texts.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cv/String.h"

struct cv_bitmap_t;
struct cv_font_t;
class UIComp;

// Set and not the engine's placeholder (a name beginning with '!').
bool UI_IsRealBitmap(const cv_bitmap_t* bitmap);
// A font that is set and whose name does not begin with '!'.
bool UI_IsRealFont(const cv_font_t* font);
// Mode 3 releases the bitmap; mode 2 takes it again (directly above four references, otherwise through the
// bitmap table, which reloads it when it was unloaded). Null slots and other modes do nothing.
void UI_ApplyBitmapCacheMode(cv_bitmap_t** slot, int mode);
void UI_ApplyBitmapCacheMode(std::initializer_list<cv_bitmap_t**> slots, int mode);
// Natural size to layout: the unscaled size (also the size the fit factors measure), UpdateScale, and the
// scaled size.
void UI_SetNaturalSize(UIComp* comp, float w, float h);
// Text transform x by y at angle; wrap width (0 = none); align flags.
void UI_SetTextTransform(float sx, float sy, float angle);
void UI_SetTextWrap(float width);
void UI_SetTextAlign(int flags);
// The text with backslash escapes resolved; empty for null.
String UI_Unescape(const char* text);
// LocalizationManager::Translate when localize is set, else the text itself; null results become empty.
String UI_TranslateIf(bool localize, const char* text);
// "Setting dynamic text ..." for a localised component made by a UI file, in developer mode, outside the
// UI editor.
void UI_ReportDynamicText(UIComp* comp, const char* text);
// Packs r, g, b, a (0..1, cut to bytes) as ARGB with alpha in the top byte.
uint32_t UI_PackColor(float r, float g, float b, float a);
// Prepares (UI effects) and binds the component's shader effect, when it has one.
void UI_BindShaderEffect(UIComp* comp);
// MULTIPLY, MULTIPLY_2X, MULTIPLY_ADD and MIX_ADD take colours pre-multiplied by the alpha.
bool UI_IsMultiplyingBlendMode(int mode);
void UI_SetColorAlpha(float r, float g, float b, float a);
void UI_SetAlpha(float a);
// The plain draw state of the classes that bind no shader effect: false (nothing to draw) when the drawing
// alpha, color.a times the effective alpha, is 0 or below; otherwise colour (pre-multiplied for the
// multiplying blend modes), alpha, blend mode and pixel filter are set.
bool UI_BeginPlainDraw(UIComp* comp, float* drawAlpha);
// The cursor's distance from the component's position in unscaled whole pixels, doubled on a centred axis;
// false (nothing set) at a total scale of 0.
bool UI_CursorSize(UIComp* comp, int* w, int* h);

// SetSize's rule: each positive dimension replaces its value (cut to the value's type).
template <typename T> void UI_TakePositiveSize(float w, float h, T* width, T* height)
{
    if (w > 0.0f)
    {
        *width = (T)w;
    }
    if (h > 0.0f)
    {
        *height = (T)h;
    }
}

// A new component of the source's class under the new name, with the source's type, template values,
// inherit and parent.
template <typename T> T* UI_CloneOf(T* source, const char* newName)
{
    T* copy = new T();
    copy->name.Assign(newName);
    copy->type = source->type;
    copy->CopyFromTemplate(source);
    copy->inherit = source->inherit;
    copy->parent = source->parent;
    return copy;
}
