// Null-safe calls of the screens into the engine's root table (tests run without some sub-tables).
#pragma once

#include <cstdint>

#include "cv/Matrix4.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"

namespace screens
{
// Asks the framework for the root table on each call instead of keeping the pointer. The result
// can be null, so the helpers below test it before they read a member.
inline cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

inline cv_graphics_api_t* Gfx()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->graphics : nullptr;
}

// The argument is pasted where g is already declared, so it can name the table and can itself be
// an if statement. Commas in it must stand inside parentheses, or the preprocessor would take them
// for further macro arguments. The local g would hide a parameter of that name, hence g0 for green
// in the colour calls.
#define CV_SCREENS_GFX(call)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        cv_graphics_api_t* g = Gfx();                                                                        \
        if (g != nullptr)                                                                                    \
        {                                                                                                    \
            call;                                                                                            \
        }                                                                                                    \
    } while (0)

inline void SetAlpha(float a)
{
    // The entry gets the address of this function's own parameter, which is valid only until the
    // function returns.
    CV_SCREENS_GFX(if (g->SetAlpha) g->SetAlpha(&a));
}
inline void SetColor(float r, float g0, float b)
{
    CV_SCREENS_GFX(if (g->SetColor) g->SetColor(&r, &g0, &b));
}
inline void SetBlendMode(int mode)
{
    CV_SCREENS_GFX(if (g->SetBlendMode) g->SetBlendMode(mode));
}
inline void SetDepth(float depth)
{
    CV_SCREENS_GFX(if (g->SetDepth) g->SetDepth(&depth));
}
inline void DrawRect(float x, float y, float w, float h)
{
    CV_SCREENS_GFX(if (g->DrawRect) g->DrawRect(&x, &y, &w, &h));
}
inline void DrawLine(float x0, float y0, float x1, float y1)
{
    CV_SCREENS_GFX(if (g->DrawLine) g->DrawLine(&x0, &y0, &x1, &y1));
}
inline void ClearRGB(float r, float g0, float b)
{
    // Unlike SetColor, this entry takes the three values themselves and not their addresses.
    CV_SCREENS_GFX(if (g->ClearRGB) g->ClearRGB(r, g0, b));
}
inline void PushScissor(int32_t x, int32_t y, int32_t w, int32_t h)
{
    CV_SCREENS_GFX(if (g->PushScissorRectangle) g->PushScissorRectangle(x, y, w, h));
}
inline void PopScissor()
{
    CV_SCREENS_GFX(if (g->PopScissorRectangle) g->PopScissorRectangle());
}
inline void PushWorld(const Matrix4& m)
{
    // This is the address of the caller's own matrix, since m is a reference.
    CV_SCREENS_GFX(if (g->PushWorldTransform) g->PushWorldTransform(&m));
}
inline void PopWorld()
{
    CV_SCREENS_GFX(if (g->PopWorldTransform) g->PopWorldTransform());
}

// Gives 0 when the table or the entry is missing, which IsKeyHeld reads as a key that is up.
inline uint32_t KeyState(int index)
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetKeyState != nullptr ? api->GetKeyState(index) : 0;
}
inline float Axis(int index)
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetAxisValue != nullptr ? api->GetAxisValue(index) : 0.0f;
}
// The result is null when the call can't be made, so a caller that reads the text must test it
// first.
inline const char* CallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = Api();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}
} // namespace screens
