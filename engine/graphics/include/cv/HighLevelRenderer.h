// The renderer's front end: transform, render-target, scissor and shader stacks, clears, the drawing state
// with its 2D batch, triangle draws and geometry-buffer draws, as the graphics sub-table offers them.
#pragma once

#include <cstdint>

#include "cv/Matrix4.h"
#include "cv/RenderState.h"
#include "cv/cv_api.h"

// The 2D vertex (24 bytes): colour 0xAARRGGBB, so blue, green, red, alpha in memory.
struct cv_vertex_2d_t
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(cv_vertex_2d_t) == 24);

// Top-left, top-right, bottom-left, bottom-right.
struct cv_quad_t
{
    cv_vertex_2d_t v[4];
};

// A mask of the CV_VERTEX_* component bits.
struct cv_vertex_format_t
{
    uint32_t mask;
};

const int kCVTriangleBatchLimit = 16384;

// Front-end state beside the shared drawing-state record: the stacks the back end does not read, the
// 2D template quad and the camera position.
struct cv_front_end_state_t
{
    int32_t scissors[kCVStackSize][4];
    int32_t scissorTop = -1;
    cv_shader_t* shaders[kCVStackSize];
    int32_t shaderTop = -1;
    float depth = 0.5f;
    float alpha = 1.0f;
    cv_vertex_2d_t quad[4];
    float viewPosition[3];
    uint8_t viewPositionValid = 0;
    int32_t swapInterval = -1;
};
extern cv_front_end_state_t g_cvFrontEnd;

// ---------------------------------------------------------------------------------------------------------
// Render stacks.

namespace HighLevelRenderer
{
void PushWorldTransform(const Matrix4* matrix);
void PopWorldTransform();
void PushViewTransform(const Matrix4* matrix);
void PopViewTransform();
void PushProjectionTransform(const Matrix4* matrix);
void PopProjectionTransform();
void PopRenderTargets();
void PopScissorRectangle();
void PushShader(cv_shader_t* shader);
void PopShader();
void ClearDepth(float depth);
} // namespace HighLevelRenderer

Matrix4 CV_Graphics_PeekWorldTransform();
Matrix4 CV_Graphics_PeekViewTransform();
Matrix4 CV_Graphics_PeekProjectionTransform();
void CV_Graphics_PushRenderTarget(cv_bitmap_t* color);
void CV_Graphics_PushRenderTargetEx(cv_bitmap_t* color, cv_bitmap_t* depth);
void CV_Graphics_PushRenderTargets(const cv_render_target_t* targets);
cv_bitmap_t* CV_Graphics_PeekRenderTarget();
void CV_Graphics_PushScissorRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void CV_Graphics_SetScissorRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void CV_Graphics_SetProjectionDepthRange(float nearValue, float distance, float farValue);
void CV_Graphics_GetViewportSize(int* width, int* height);
const float* CV_Graphics_GetViewPosition();
void CV_Graphics_ClearRGB(float r, float g, float b);
void CV_Graphics_ClearRGBA(float r, float g, float b, float a);

// Stack tops back to the renderer-start state (world, view and target bottoms, others empty).
void CVI_ResetRenderStacks();
// Depths (top index + 1) of the world, view, projection and render-target stacks.
void CVI_GetRenderStackDepths(int depths[4]);

// ---------------------------------------------------------------------------------------------------------
// Drawing state and the 2D batch.

void CV_Graphics_SetColor(const float* r, const float* g, const float* b);
void CV_Graphics_SetColorRGBA(const float* rgba);
void CV_Graphics_SetAlpha(const float* alpha);
void CV_Graphics_GetColor(float* r, float* g, float* b, float* a);
float CV_Graphics_GetAlpha();
void CV_Graphics_SetDepth(const float* depth);
float CV_Graphics_GetDepth();
void CV_Graphics_SetBlendMode(int mode);
int CV_Graphics_GetBlendMode();
void CV_Graphics_SetRenderStateValue(int index, int value);
bool CV_Graphics_IsRenderStateEnabled(int index);
int CV_Graphics_GetRenderStateValue(int index);
void CV_Graphics_SetTextureBitmap(int unit, cv_bitmap_t* bitmap);
void CV_Graphics_SetTextureAddressMode(int unit, int u, int v, int w);
void CV_Graphics_SetTextureUnitFilter(int unit, int minFilter, int magFilter, int mipFilter);
void CV_Graphics_SetTextureFilter(int filter);
int CV_Graphics_GetTextureFilter();
void CV_Graphics_ResetRenderStateCache();
void CV_Graphics_FlushBatch();
void CV_Graphics_DrawBitmap(cv_bitmap_t* bitmap, const float* x, const float* y);
void CV_Graphics_DrawBitmapRS(cv_bitmap_t* bitmap, const float* x, const float* y, const float* angle,
                              const float* scale);
void CV_Graphics_DrawBitmapSection(cv_bitmap_t* bitmap, const float* x, const float* y, const float* left,
                                   const float* top, const float* right, const float* bottom);
void CV_Graphics_DrawBitmapQuad(cv_bitmap_t* bitmap, const cv_quad_t* quad);
void CV_Graphics_DrawBitmapLine(cv_bitmap_t* bitmap, const float* from, const float* to,
                                const float* fromColor, const float* toColor, float fromWidth, float toWidth);
void CV_Graphics_DrawRect(const float* x, const float* y, const float* w, const float* h);
void CV_Graphics_DrawLine(const float* x0, const float* y0, const float* x1, const float* y1);
void CV_Graphics_DrawLineVertices(const cv_vertex_2d_t* vertices);
void CV_Graphics_SetSwapInterval(int interval);
uint32_t CV_Graphics_GetRendererCapabilityBits();
const char* CV_Graphics_GetSupportedDisplayModes();

// Flushes the batch when it holds vertices.
void CVI_FlushBatchIfHolding();
// The drawing state as a frame starts (template quad white and opaque at the current depth).
void CVI_ResetDrawingDefaults();

// ---------------------------------------------------------------------------------------------------------
// Triangle draws and geometry buffers.

namespace BatchRenderer
{
void DrawTriangles(cv_bitmap_t* bitmap, const cv_vertex_2d_t* vertices, int count, const uint16_t* indices,
                   int indexCount);
}
void CV_Graphics_DrawTrianglesWithVertexFormat(const cv_vertex_format_t* format, const void* vertices,
                                               int count, const uint16_t* indices, int indexCount);
cv_vertex_buffer_t* CV_Graphics_CreateVertexBuffer(const cv_vertex_format_t* format, const void* data,
                                                   int count, int usage);
cv_index_buffer_t* CV_Graphics_CreateIndexBuffer(const uint16_t* data, int count, int usage);
void CV_Graphics_DrawVertexBuffer(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices);
void CV_Graphics_DrawVertexBufferRange(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int unused,
                                       const int* count);
void CV_Graphics_DrawVertexBufferEx(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int instances);
// The per-format streaming buffers of DrawTrianglesWithVertexFormat, released with the renderer.
void CVI_ReleaseFormatStreams();

// ---------------------------------------------------------------------------------------------------------
// Installation.

// Fills every slot of the graphics sub-table the graphics layer answers (bitmaps included).
void CVI_FillGraphicsApi(cv_graphics_api_t* graphics);
// The renderer (back end and front end) as the engine's renderer: host hooks and the sub-table filler.
void CVI_InstallGraphics();
