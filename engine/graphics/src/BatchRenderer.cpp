// The drawing state setters, the 2D batch of quads and lines, triangle draws and geometry-buffer draws.
#include "cv/HighLevelRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/GLEntryPoints.h"
#include "cv/GeometryBuffers.h"
#include "cv/Shader.h"

namespace
{
cv_render_state_t& S()
{
    return g_cvRenderState;
}

bool RendererUp()
{
    return CVI_GetRenderer() != nullptr && CVI_IsRendererReady();
}

bool Ready(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->state == CV_BITMAP_STATE_READY && bitmap->texture != nullptr;
}

// Clamped first: an over-bright 1.2 must not wrap to a dark byte, and NaN or huge values have no int.
uint8_t Byte(float value)
{
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 1.0f)
    {
        return 255;
    }
    return (uint8_t)(int)(value * 255.0f);
}

uint32_t Pack(const float* rgba)
{
    return (uint32_t)Byte(rgba[3]) << 24 | (uint32_t)Byte(rgba[0]) << 16 | (uint32_t)Byte(rgba[1]) << 8 |
           (uint32_t)Byte(rgba[2]);
}

void UpdatePackedColor()
{
    cv_render_state_t& s = S();
    if (CVI_GetRenderer() != nullptr)
    {
        s.packedColor = Pack(s.color);
    }
    else
    {
        // Before the renderer exists colours are kept red-first.
        s.packedColor = (uint32_t)Byte(s.color[3]) << 24 | (uint32_t)Byte(s.color[2]) << 16 |
                        (uint32_t)Byte(s.color[1]) << 8 | (uint32_t)Byte(s.color[0]);
    }
}

// Unit 0 takes the texture a batched draw uses.
void SetUnitZero(cv_bitmap_t* bitmap, GL::Texture* texture)
{
    cv_render_state_t& s = S();
    if (s.units[0].texture != texture)
    {
        s.units[0].texture = texture;
        s.units[0].bitmap = bitmap;
        s.texturesClean = 0;
        s.applied = 0;
    }
}

cv_bitmap_t* White()
{
    return S().whiteTexture;
}

GL::Texture* WhiteTexture()
{
    return White() != nullptr ? White()->texture : nullptr;
}

cv_vertex_2d_t* WriteSlot(int count)
{
    cv_batch_buffers_t& b = g_cvBatch;
    if (b.writePointer == nullptr)
    {
        CVI_MapBatchBuffer();
    }
    if (b.writePointer == nullptr || b.vertexCount + count > kCVBatchVertexCapacity)
    {
        return nullptr;
    }
    return reinterpret_cast<cv_vertex_2d_t*>(b.writePointer) + b.vertexCount;
}

void QueueQuad(cv_bitmap_t* bitmap, GL::Texture* texture, const cv_vertex_2d_t* vertices)
{
    if (!RendererUp())
    {
        return;
    }
    cv_batch_buffers_t& b = g_cvBatch;
    SetUnitZero(bitmap, texture);
    if (b.vertexCount > 379)
    {
        CVI_FlushBatch();
    }
    else if (!(b.primitive == 1 && S().applied) && b.vertexCount > 0)
    {
        CVI_FlushBatch();
    }
    if (!S().applied)
    {
        CVI_ApplyPendingRenderState();
    }
    b.primitive = 1;
    cv_vertex_2d_t* slot = WriteSlot(4);
    if (slot == nullptr)
    {
        return;
    }
    memcpy(slot, vertices, 4 * sizeof(cv_vertex_2d_t));
    b.vertexCount += 4;
}

void QueueLine(const cv_vertex_2d_t* vertices)
{
    if (!RendererUp())
    {
        return;
    }
    cv_batch_buffers_t& b = g_cvBatch;
    SetUnitZero(White(), WhiteTexture());
    if (b.vertexCount > 381 || ((b.primitive != 0 || !S().applied) && b.vertexCount > 0))
    {
        CVI_FlushBatch();
    }
    if (!S().applied)
    {
        CVI_ApplyPendingRenderState();
    }
    b.primitive = 0;
    cv_vertex_2d_t* slot = WriteSlot(2);
    if (slot == nullptr)
    {
        return;
    }
    memcpy(slot, vertices, 2 * sizeof(cv_vertex_2d_t));
    b.vertexCount += 2;
}

// A quad with the current colour and depth; corners TL, TR, BL, BR and texture rectangle l, t, r, b.
void MakeQuad(cv_vertex_2d_t* q, const float* xs, const float* ys, float ul, float vt, float ur, float vb)
{
    const float us[4] = {ul, ur, ul, ur};
    const float vs[4] = {vt, vt, vb, vb};
    for (int i = 0; i < 4; ++i)
    {
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].z = g_cvFrontEnd.depth;
        q[i].color = S().packedColor;
        q[i].u = us[i];
        q[i].v = vs[i];
    }
}

void MakeRectangle(cv_vertex_2d_t* q, float x0, float y0, float x1, float y1, float ul, float vt, float ur,
                   float vb)
{
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    MakeQuad(q, xs, ys, ul, vt, ur, vb);
}
} // namespace

void CVI_FlushBatchIfHolding()
{
    if (g_cvBatch.vertexCount > 0 && RendererUp())
    {
        CVI_FlushBatch();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Colour, depth, blend and render states.

void CV_Graphics_SetColor(const float* r, const float* g, const float* b)
{
    cv_render_state_t& s = S();
    s.color[0] = r != nullptr ? *r : s.color[0];
    s.color[1] = g != nullptr ? *g : s.color[1];
    s.color[2] = b != nullptr ? *b : s.color[2];
    UpdatePackedColor();
}

void CV_Graphics_SetColorRGBA(const float* rgba)
{
    if (rgba == nullptr)
    {
        return;
    }
    memcpy(S().color, rgba, sizeof(S().color));
    g_cvFrontEnd.alpha = rgba[3];
    UpdatePackedColor();
}

void CV_Graphics_SetAlpha(const float* alpha)
{
    if (alpha == nullptr)
    {
        return;
    }
    float a = *alpha;
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    if (std::isnan(a))
    {
        a = 0.0f;
    }
    S().color[3] = a;
    g_cvFrontEnd.alpha = a;
    UpdatePackedColor();
}

void CV_Graphics_GetColor(float* r, float* g, float* b, float* a)
{
    const float* c = S().color;
    if (r != nullptr)
    {
        *r = c[0];
    }
    if (g != nullptr)
    {
        *g = c[1];
    }
    if (b != nullptr)
    {
        *b = c[2];
    }
    if (a != nullptr)
    {
        *a = c[3];
    }
}

float CV_Graphics_GetAlpha()
{
    return S().color[3];
}

void CV_Graphics_SetDepth(const float* depth)
{
    if (depth != nullptr)
    {
        g_cvFrontEnd.depth = *depth;
    }
}

float CV_Graphics_GetDepth()
{
    return g_cvFrontEnd.depth;
}

void CV_Graphics_SetBlendMode(int mode)
{
    cv_render_state_t& s = S();
    if (s.blendMode != mode)
    {
        s.blendMode = mode;
        s.blendClean = 0;
        s.applied = 0;
    }
}

int CV_Graphics_GetBlendMode()
{
    return S().blendMode;
}

void CV_Graphics_SetRenderStateValue(int index, int value)
{
    if (index < 0 || index >= kCVRenderStateCount)
    {
        return;
    }
    S().renderStates[index] = value;
    S().renderStateClean[index] = 0;
    S().applied = 0;
}

bool CV_Graphics_IsRenderStateEnabled(int index)
{
    return CV_Graphics_GetRenderStateValue(index) != 0;
}

int CV_Graphics_GetRenderStateValue(int index)
{
    return index >= 0 && index < kCVRenderStateCount ? S().renderStates[index] : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Texture units.

void CV_Graphics_SetTextureBitmap(int unit, cv_bitmap_t* bitmap)
{
    if (unit < 0 || unit >= kCVTextureUnits)
    {
        return;
    }
    cv_render_state_t& s = S();
    cv_bitmap_t* record = bitmap;
    GL::Texture* texture = nullptr;
    if (bitmap != nullptr)
    {
        texture = bitmap->texture;
        if (texture == nullptr)
        {
            record = White();
            texture = WhiteTexture();
        }
    }
    if (s.units[unit].texture != texture || s.units[unit].bitmap != record)
    {
        s.units[unit].texture = texture;
        s.units[unit].bitmap = record;
        s.texturesClean = 0;
        s.applied = 0;
    }
}

void CV_Graphics_SetTextureAddressMode(int unit, int u, int v, int w)
{
    if (unit < 0 || unit >= kCVTextureUnits)
    {
        return;
    }
    int32_t* modes = S().address[unit];
    if (modes[0] != u || modes[1] != v || modes[2] != w)
    {
        modes[0] = u;
        modes[1] = v;
        modes[2] = w;
        S().addressClean = 0;
        S().applied = 0;
    }
}

void CV_Graphics_SetTextureUnitFilter(int unit, int minFilter, int magFilter, int mipFilter)
{
    if (unit < 0 || unit >= kCVTextureUnits)
    {
        return;
    }
    int32_t* filters = S().filter[unit];
    const int32_t next[3] = {magFilter, minFilter, mipFilter == 3 ? 2 : mipFilter};
    if (memcmp(filters, next, sizeof(next)) != 0)
    {
        memcpy(filters, next, sizeof(next));
        S().filtersClean = 0;
        S().applied = 0;
    }
}

void CV_Graphics_SetTextureFilter(int filter)
{
    CV_Graphics_SetTextureUnitFilter(0, filter, filter, filter);
}

int CV_Graphics_GetTextureFilter()
{
    return S().filter[0][0];
}

void CV_Graphics_ResetRenderStateCache()
{
    cv_render_state_t& s = S();
    s.scissor[0] = -1;
    s.scissor[1] = s.scissor[2] = s.scissor[3] = 0;
    s.scissorClean = 0;
    s.applied = 0;
}

void CV_Graphics_FlushBatch()
{
    if (!RendererUp())
    {
        return;
    }
    CVI_FlushBatchIfHolding();
    if (!S().applied)
    {
        CVI_ApplyPendingRenderState();
    }
}

void CVI_ResetDrawingDefaults()
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CV_Graphics_SetColorRGBA(white);
    g_cvFrontEnd.depth = S().projectionDistance;
}

// ---------------------------------------------------------------------------------------------------------
// Quads and lines.

void CV_Graphics_DrawBitmap(cv_bitmap_t* bitmap, const float* x, const float* y)
{
    if (!Ready(bitmap) || x == nullptr || y == nullptr || !(S().color[3] > 0.0f))
    {
        return;
    }
    cv_vertex_2d_t q[4];
    MakeRectangle(q, *x, *y, *x + (float)bitmap->width, *y + (float)bitmap->height, bitmap->uv_left,
                  bitmap->uv_top, bitmap->uv_right, bitmap->uv_bottom);
    QueueQuad(bitmap, bitmap->texture, q);
}

void CV_Graphics_DrawRect(const float* x, const float* y, const float* w, const float* h)
{
    if (x == nullptr || y == nullptr || w == nullptr || h == nullptr || !(S().color[3] > 0.0f))
    {
        return;
    }
    cv_vertex_2d_t q[4];
    MakeRectangle(q, *x, *y, *x + *w, *y + *h, 0.5f, 0.5f, 0.5f, 0.5f);
    QueueQuad(White(), WhiteTexture(), q);
}

void CV_Graphics_DrawBitmapRS(cv_bitmap_t* bitmap, const float* x, const float* y, const float* angle,
                              const float* scale)
{
    if (!Ready(bitmap) || x == nullptr || y == nullptr || angle == nullptr || scale == nullptr)
    {
        return;
    }
    float s = *scale / 2.0f;
    float hw = s * (float)bitmap->width;
    float hh = s * (float)bitmap->height;
    float px = *x;
    float py = *y;
    if ((bitmap->width & 1) != 0)
    {
        px -= s;
    }
    if ((bitmap->height & 1) != 0)
    {
        py -= s;
    }
    float c = std::cos(*angle);
    float n = std::sin(*angle);
    const float xs[4] = {px - c * hw + n * hh, px + c * hw + n * hh, px - c * hw - n * hh,
                         px + c * hw - n * hh};
    const float ys[4] = {py - n * hw - c * hh, py + n * hw - c * hh, py - n * hw + c * hh,
                         py + n * hw + c * hh};
    cv_vertex_2d_t q[4];
    MakeQuad(q, xs, ys, bitmap->uv_left, bitmap->uv_top, bitmap->uv_right, bitmap->uv_bottom);
    QueueQuad(bitmap, bitmap->texture, q);
}

void CV_Graphics_DrawBitmapSection(cv_bitmap_t* bitmap, const float* x, const float* y, const float* left,
                                   const float* top, const float* right, const float* bottom)
{
    if (!Ready(bitmap) || x == nullptr || y == nullptr || left == nullptr || top == nullptr ||
        right == nullptr || bottom == nullptr || bitmap->width <= 0 || bitmap->height <= 0)
    {
        return;
    }
    float du = bitmap->uv_right - bitmap->uv_left;
    float dv = bitmap->uv_bottom - bitmap->uv_top;
    float w = (float)bitmap->width;
    float h = (float)bitmap->height;
    cv_vertex_2d_t q[4];
    MakeRectangle(q, *x, *y, *x + *right - *left, *y + *bottom - *top, bitmap->uv_left + *left / w * du,
                  bitmap->uv_top + *top / h * dv, bitmap->uv_left + *right / w * du,
                  bitmap->uv_top + *bottom / h * dv);
    QueueQuad(bitmap, bitmap->texture, q);
}

void CV_Graphics_DrawBitmapQuad(cv_bitmap_t* bitmap, const cv_quad_t* quad)
{
    if (quad == nullptr)
    {
        return;
    }
    cv_vertex_2d_t q[4];
    memcpy(q, quad->v, sizeof(q));
    if (bitmap == nullptr)
    {
        QueueQuad(White(), WhiteTexture(), q);
        return;
    }
    if (!Ready(bitmap))
    {
        return;
    }
    for (cv_vertex_2d_t& v : q)
    {
        v.u = bitmap->uv_left + v.u * (bitmap->uv_right - bitmap->uv_left);
        v.v = bitmap->uv_top + v.v * (bitmap->uv_bottom - bitmap->uv_top);
    }
    QueueQuad(bitmap, bitmap->texture, q);
}

void CV_Graphics_DrawBitmapLine(cv_bitmap_t* bitmap, const float* from, const float* to,
                                const float* fromColor, const float* toColor, float fromWidth, float toWidth)
{
    if (!Ready(bitmap) || from == nullptr || to == nullptr || fromColor == nullptr || toColor == nullptr)
    {
        return;
    }
    float dx = to[0] - from[0];
    float dy = to[1] - from[1];
    float length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 1e-6f))
    {
        return;
    }
    float mx = (to[1] - from[1]) / length;
    float my = (from[0] - to[0]) / length;
    const float xs[4] = {from[0] - mx * fromWidth / 2, from[0] + mx * fromWidth / 2, to[0] - mx * toWidth / 2,
                         to[0] + mx * toWidth / 2};
    const float ys[4] = {from[1] - my * fromWidth / 2, from[1] + my * fromWidth / 2, to[1] - my * toWidth / 2,
                         to[1] + my * toWidth / 2};
    cv_vertex_2d_t q[4];
    MakeQuad(q, xs, ys, bitmap->uv_left, bitmap->uv_top, bitmap->uv_right, bitmap->uv_bottom);
    q[0].color = q[1].color = Pack(fromColor);
    q[2].color = q[3].color = Pack(toColor);
    QueueQuad(bitmap, bitmap->texture, q);
}

void CV_Graphics_DrawLine(const float* x0, const float* y0, const float* x1, const float* y1)
{
    if (x0 == nullptr || y0 == nullptr || x1 == nullptr || y1 == nullptr)
    {
        return;
    }
    cv_vertex_2d_t v[2] = {{*x0, *y0, g_cvFrontEnd.depth, S().packedColor, 0.0f, 0.0f},
                           {*x1, *y1, g_cvFrontEnd.depth, S().packedColor, 0.0f, 0.0f}};
    QueueLine(v);
}

void CV_Graphics_DrawLineVertices(const cv_vertex_2d_t* vertices)
{
    if (vertices != nullptr)
    {
        QueueLine(vertices);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Device queries.

void CV_Graphics_SetSwapInterval(int interval)
{
    if (CVI_HasFeature("DISABLE_VSYNC") || interval == g_cvFrontEnd.swapInterval)
    {
        return;
    }
    g_cvFrontEnd.swapInterval = interval;
    RendererImplementation* r = CVI_GetRenderer();
    if (r != nullptr && r->context != nullptr)
    {
        r->context->SetSwapInterval(interval);
    }
}

uint32_t CV_Graphics_GetRendererCapabilityBits()
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr)
    {
        return 0;
    }
    return (r->HasCapability(CV_RENDERER_INSTANCED_DRAWING) ? 1u : 0u) |
           (r->HasCapability(CV_RENDERER_MULTIPLE_RENDER_TARGETS) ? 2u : 0u);
}

namespace
{
void CollectMode(void* user, int32_t width, int32_t height)
{
    static_cast<Array<cv_display_mode_t>*>(user)->Add(cv_display_mode_t{width, height});
}
} // namespace

const char* CV_Graphics_GetSupportedDisplayModes()
{
    static std::string s_text;
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr)
    {
        return nullptr;
    }
    r->displayModes.Empty();
    if (r->context != nullptr)
    {
        r->context->EnumerateDisplayModes(g_cvDisplay.validated.display_index, CollectMode, &r->displayModes);
    }
    if (r->displayModes.Count() == 0)
    {
        return nullptr;
    }
    std::sort(r->displayModes.begin(), r->displayModes.end(),
              [](const cv_display_mode_t& a, const cv_display_mode_t& b)
              { return a.width != b.width ? a.width < b.width : a.height < b.height; });
    s_text.clear();
    for (int i = 0; i < r->displayModes.Count(); ++i)
    {
        char entry[32];
        snprintf(entry, sizeof(entry), "%s%ix%i", i > 0 ? "," : "", r->displayModes[i].width,
                 r->displayModes[i].height);
        s_text += entry;
    }
    return s_text.c_str();
}
