// Null-safe calls of the HUD into the renderer's table (tests run with a recording table).
#pragma once

#include <cstdint>

#include "cv/Bitmap.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"

namespace hud
{
// Asked for again on each call and not cached, so a table that is swapped at run time takes effect
// with the next draw call. Null when there is no engine.
inline cv_graphics_api_t* Gfx()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

inline void SetAlpha(float a)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetAlpha != nullptr)
    {
        // The table takes its floats by address; the parameter is a local copy, so the caller's
        // value cannot change.
        g->SetAlpha(&a);
    }
}

inline void SetColor(float r, float gr, float b)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetColor != nullptr)
    {
        g->SetColor(&r, &gr, &b);
    }
}

inline void SetBlendMode(int mode)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetBlendMode != nullptr)
    {
        g->SetBlendMode(mode);
    }
}

inline int GetBlendMode()
{
    cv_graphics_api_t* g = Gfx();
    return g != nullptr && g->GetBlendMode != nullptr ? g->GetBlendMode() : 1;
}

// Drawing methods save this before SetDepth and put it back when done. Without a renderer it gives
// 0, and the restoring call then does nothing either.
inline float GetDepth()
{
    cv_graphics_api_t* g = Gfx();
    return g != nullptr && g->GetDepth != nullptr ? g->GetDepth() : 0.0f;
}

inline void SetDepth(float depth)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetDepth != nullptr)
    {
        g->SetDepth(&depth);
    }
}

inline void DrawBitmapRS(cv_bitmap_t* bitmap, float x, float y, float angle, float scale)
{
    cv_graphics_api_t* g = Gfx();
    // A picture that failed to load is simply not drawn, so callers can pass the result of Load
    // straight on.
    if (bitmap != nullptr && g != nullptr && g->DrawBitmapRS != nullptr)
    {
        g->DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
    }
}

// The frame stays selected on the bitmap after the call, so code that shares it should return to
// frame 0.
inline void SetFrame(cv_bitmap_t* bitmap, int frame)
{
    cv_graphics_api_t* g = Gfx();
    if (bitmap != nullptr && g != nullptr && g->SetBitmapFrame != nullptr)
    {
        g->SetBitmapFrame(bitmap, frame);
    }
}

// Unlike DrawBitmapRS this hands a null bitmap on to the renderer; callers that want nothing drawn
// must test it themselves.
inline void DrawQuad(cv_bitmap_t* bitmap, const cv_quad_t& quad)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->DrawBitmapQuad != nullptr)
    {
        g->DrawBitmapQuad(bitmap, &quad);
    }
}

inline void DrawTriangles(cv_bitmap_t* bitmap, const cv_vertex_2d_t* vertices, int count,
                          const uint16_t* indices, int indexCount)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->DrawTriangles != nullptr && count > 0)
    {
        g->DrawTriangles(bitmap, vertices, count, indices, indexCount);
    }
}

// Holds for later text until it is set again; go back to 1, 1, 0 after scaled text.
inline void SetTextTransform(float xScale, float yScale, float angle)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetTextTransform != nullptr)
    {
        g->SetTextTransform(&xScale, &yScale, &angle);
    }
}

inline void SetTextAlign(int32_t flags)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetTextAlign != nullptr)
    {
        g->SetTextAlign(&flags);
    }
}

inline void DrawText(cv_font_t* font, float x, float y, const char* text)
{
    cv_graphics_api_t* g = Gfx();
    if (font != nullptr && text != nullptr && g != nullptr && g->DrawText != nullptr)
    {
        // The text goes in as an argument, so a percent sign in it is drawn and not read as a
        // format.
        g->DrawText(font, &x, &y, "%s", text);
    }
}

inline float GetTextHeight(cv_font_t* font, const char* text)
{
    cv_graphics_api_t* g = Gfx();
    // Without a font or renderer the height is 0, and layouts based on it just lose the space for
    // the text line.
    return font != nullptr && g != nullptr && g->GetTextHeight != nullptr ? g->GetTextHeight(font, "%s", text)
                                                                          : 0.0f;
}

// Each push needs its PopWorld on all paths, or later drawing stays shifted and scaled.
inline void PushWorld(const Matrix4& matrix)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->PushWorldTransform != nullptr)
    {
        g->PushWorldTransform(&matrix);
    }
}

inline void PopWorld()
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->PopWorldTransform != nullptr)
    {
        g->PopWorldTransform();
    }
}

inline cv_bitmap_t* Load(const char* name)
{
    cv_graphics_api_t* g = Gfx();
    return g != nullptr && g->LoadBitmap != nullptr ? g->LoadBitmap(name, 0) : nullptr;
}

inline void SetWhite()
{
    SetColor(1.0f, 1.0f, 1.0f);
}

// A quad over (x, y, w, h) with one vertex colour and texture coordinates u0..u1, v0..v1.
inline cv_quad_t MakeQuad(float x, float y, float w, float h, uint32_t argb, float u0 = 0.0f, float v0 = 0.0f,
                          float u1 = 1.0f, float v1 = 1.0f)
{
    cv_quad_t quad = {};
    // The corners run in rows, not around the edge: (x, y), (x+w, y), (x, y+h), (x+w, y+h). The u
    // and v tables below must keep the same order.
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
    {
        quad.v[i].x = xs[i];
        quad.v[i].y = ys[i];
        quad.v[i].z = 0.0f;
        quad.v[i].color = argb;
        quad.v[i].u = us[i];
        quad.v[i].v = vs[i];
    }
    return quad;
}
} // namespace hud
