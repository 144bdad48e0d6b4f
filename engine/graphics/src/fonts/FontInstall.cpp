// Fonts in the running engine: text drawn through the 2D batch, the frame's text reset, atlases with the
// renderer, and the font slots of the graphics sub-table.
#include <cmath>
#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RendererImplementation.h"
#include "cv/ScreenProjection.h"
#include "cv/ShaderTable.h"

namespace
{
void (*s_previousReleaseGPU)() = nullptr;
void (*s_previousResetFrame)() = nullptr;

void AddQuad(const cv_text_quad_t* quad)
{
    cv_bitmap_t* atlas = quad->texture_owner;
    if (atlas == nullptr)
    {
        return;
    }
    // The batch takes uvs relative to the bitmap's texture rectangle.
    const float du = atlas->uv_right - atlas->uv_left;
    const float dv = atlas->uv_bottom - atlas->uv_top;
    if (du == 0.0f || dv == 0.0f)
    {
        return;
    }
    cv_quad_t q;
    for (int k = 0; k < 4; ++k)
    {
        q.v[k].x = quad->x[k];
        q.v[k].y = quad->y[k];
        q.v[k].z = g_cvFrontEnd.depth;
        q.v[k].color = g_cvRenderState.packedColor;
        q.v[k].u = (quad->u[k] - atlas->uv_left) / du;
        q.v[k].v = (quad->v[k] - atlas->uv_top) / dv;
    }
    CV_Graphics_DrawBitmapQuad(atlas, &q);
}

void SetColor(const float rgb[3])
{
    CV_Graphics_SetColor(&rgb[0], &rgb[1], &rgb[2]);
}

void SetAlpha(float alpha)
{
    CV_Graphics_SetAlpha(&alpha);
}

void GetColor(float rgba[4])
{
    CV_Graphics_GetColor(&rgba[0], &rgba[1], &rgba[2], &rgba[3]);
}

void UseShader(cv_shader_t* shader)
{
    CV_Graphics_SetShader(shader);
}

cv_shader_t* GetCurrentShader()
{
    cv_shader_t* current = g_cvRenderState.shader;
    return current == g_cvRenderState.defaultProgram ? nullptr : current;
}

void DrawImage(cv_bitmap_t* bitmap, float x, float y, float angle, float scale)
{
    CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
}

cv_shader_t* GetDistanceFieldProgram()
{
    return g_cvRenderState.distanceFieldProgram;
}

void FillWithFonts(cv_graphics_api_t* graphics)
{
    CVI_FillGraphicsApi(graphics);
    CVI_FillFontApi(graphics);
}

void ReleaseGPUResources()
{
    CVI_ReleaseFontAtlasTextures();
    if (s_previousReleaseGPU != nullptr)
    {
        s_previousReleaseGPU();
    }
}

void ResetFrameState()
{
    if (s_previousResetFrame != nullptr)
    {
        s_previousResetFrame();
    }
    CVI_ResetTextRendering();
}

void UploadQueuedFont(void* font)
{
    CVI_UploadFontAtlas((cv_font_t*)font);
}
} // namespace

void CVI_SetDistanceFieldConstants(cv_font_t* font, cv_shader_t* program, float x, float y)
{
    if (font == nullptr || program == nullptr)
    {
        return;
    }
    int width = 0;
    int height = 0;
    CV_Graphics_GetViewportSize(&width, &height);
    const Matrix4 projection = CV_Graphics_PeekProjectionTransform();
    const Matrix4 viewWorld = CV_Graphics_PeekViewTransform() * CV_Graphics_PeekWorldTransform();
    const float depth = g_cvFrontEnd.depth;
    const cv_screen_point_t a =
        CVI_ProjectToScreen(projection, viewWorld, (float)width, (float)height, x, y, depth);
    const cv_screen_point_t b =
        CVI_ProjectToScreen(projection, viewWorld, (float)width, (float)height, x + 1.0f, y + 1.0f, depth);
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const cv_text_state_t* state = CVI_GetTextState();
    const float larger = state->x_scale > state->y_scale ? state->x_scale : state->y_scale;
    const float k = length * 0.714f * font->display_scale * larger * font->df_spread;
    if (!(k > 0.0f))
    {
        return;
    }
    const float* current = (const float*)CV_Graphics_GetShaderPixelConstant(program, 0);
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (current != nullptr)
    {
        memcpy(values, current, sizeof(values));
    }
    const float smoothing = font->df_smoothing / k;
    if (current == nullptr || values[0] != smoothing)
    {
        values[0] = smoothing;
        CV_Graphics_SetShaderPixelConstant(program, 0, 0, values);
    }
}

void CVI_SetDefaultTextDrawHooks()
{
    cv_text_draw_hooks_t hooks = {};
    hooks.AddQuad = AddQuad;
    hooks.SetColor = SetColor;
    hooks.SetAlpha = SetAlpha;
    hooks.GetColor = GetColor;
    hooks.UseShader = UseShader;
    hooks.GetCurrentShader = GetCurrentShader;
    hooks.DrawImage = DrawImage;
    hooks.GetDistanceFieldProgram = GetDistanceFieldProgram;
    hooks.SetDistanceFieldConstants = CVI_SetDistanceFieldConstants;
    CVI_SetTextDrawHooks(&hooks);
}

void CVI_InstallFonts()
{
    CVI_SetDefaultTextDrawHooks();
    CVI_SetFontAtlasUploader(UploadQueuedFont);
    CVI_SetGraphicsApiFiller(FillWithFonts);

    cv_renderer_resource_hooks_t resources = {};
    if (CVI_GetRendererResourceHooks() != nullptr)
    {
        resources = *CVI_GetRendererResourceHooks();
    }
    if (resources.ReleaseGPUResources != ReleaseGPUResources)
    {
        s_previousReleaseGPU = resources.ReleaseGPUResources;
    }
    resources.RebuildFonts = CVI_RebuildFontAtlases;
    resources.ReleaseGPUResources = ReleaseGPUResources;
    CVI_SetRendererResourceHooks(&resources);

    cv_renderer_hooks_t hooks = *CVI_GetRendererHooks();
    if (hooks.ResetFrameState != ResetFrameState)
    {
        s_previousResetFrame = hooks.ResetFrameState;
    }
    hooks.ResetFrameState = ResetFrameState;
    CVI_SetRendererHooks(&hooks);
}
