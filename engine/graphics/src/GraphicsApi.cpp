// The graphics layer as the engine's renderer: the sub-table slots of the front end and the host's
// per-frame renderer hooks.
#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/Font.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RendererImplementation.h"
#include "cv/ShaderTable.h"

namespace
{
// Reserved slot 40 answers what the renderer's context answers in its slot 4.
bool ContextSlotFour()
{
    RendererImplementation* renderer = CVI_GetRenderer();
    return renderer != nullptr && renderer->context != nullptr && renderer->context->Reserved4();
}

void GetStackDepths(int depths[4])
{
    CVI_GetRenderStackDepths(depths);
}

void ResetFrameState()
{
    if (!CVI_IsRendererReady())
    {
        return;
    }
    // What every frame starts from: colour and depth writes on, less-or-equal depth test off, normal blend,
    // the default shader.
    static const int kDefaults[5] = {1, 0, 0, 3, 1};
    for (int i = 0; i < 5; ++i)
    {
        CV_Graphics_SetRenderStateValue(i, kDefaults[i]);
    }
    CV_Graphics_SetBlendMode(1);
    g_cvFrontEnd.shaderTop = -1;
    CV_Graphics_SetShader(nullptr);
    CVI_ResetDrawingDefaults();
    g_cvFrontEnd.depth = g_cvRenderState.projectionDistance;
    CVI_MapBatchBuffer();
}

void ResetDrawingState()
{
    CVI_ResetDrawingDefaults();
}

void ProcessQueuedWork()
{
    CVI_ProcessQueuedBufferWork();
    CVI_ProcessQueuedShaderLoads();
}

void EndFrame()
{
    CVI_FlushBatchIfHolding();
}

void GetViewport(int viewport[4])
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr)
    {
        memset(viewport, 0, 4 * sizeof(int));
        return;
    }
    memcpy(viewport, r->cache.viewport, 4 * sizeof(int));
}

void SetViewport(int x, int y, int width, int height)
{
    if (CVI_GetRenderer() != nullptr)
    {
        CVI_SetViewport(x, y, width, height);
    }
}

void ReleaseGPUResources()
{
    CVI_ReleaseFormatStreams();
    CVI_ReleaseShaderPrograms();
    CVI_ReleaseFontAtlasTextures();
    CVI_ReleaseBitmapTextures();
}

void UploadFontAtlas(void* font)
{
    CVI_UploadFontAtlas(static_cast<cv_font_t*>(font));
}

int BoundAs(const cv_bitmap_t* bitmap)
{
    const cv_render_state_t& s = g_cvRenderState;
    if (bitmap == nullptr || s.targetTop < 0)
    {
        return 0;
    }
    const cv_render_target_t& set = s.targets[s.targetTop];
    for (const cv_bitmap_t* color : set.color)
    {
        if (color == bitmap)
        {
            return 1;
        }
    }
    return set.depth == bitmap ? 2 : 0;
}

void UnbindAll()
{
    CVI_FlushBatchIfHolding();
    cv_render_target_t screen = {};
    const cv_render_state_t& s = g_cvRenderState;
    CVI_SetPendingRenderTargets(&screen, s.targetTop >= 0 ? &s.targets[s.targetTop] : nullptr);
}
} // namespace

void CVI_FillGraphicsApi(cv_graphics_api_t* g)
{
    if (g == nullptr)
    {
        return;
    }
    CVI_FillBitmapApi(g);
    CVI_FillFontApi(g);
    g->ClearDepth = HighLevelRenderer::ClearDepth;
    g->ClearRGB = CV_Graphics_ClearRGB;
    g->ClearRGBA = CV_Graphics_ClearRGBA;
    g->CreateIndexBuffer = CV_Graphics_CreateIndexBuffer;
    g->CreateVertexBuffer = CV_Graphics_CreateVertexBuffer;
    g->ResetRenderStateCache = CV_Graphics_ResetRenderStateCache;
    g->DrawBitmap = CV_Graphics_DrawBitmap;
    g->DrawBitmapQuad = CV_Graphics_DrawBitmapQuad;
    g->DrawBitmapLine = CV_Graphics_DrawBitmapLine;
    g->DrawBitmapRS = CV_Graphics_DrawBitmapRS;
    g->DrawLine = CV_Graphics_DrawLine;
    g->DrawLineVertices = CV_Graphics_DrawLineVertices;
    g->DrawRect = CV_Graphics_DrawRect;
    g->DrawBitmapSection = CV_Graphics_DrawBitmapSection;
    g->DrawTriangles = BatchRenderer::DrawTriangles;
    g->DrawVertexBuffer = CV_Graphics_DrawVertexBuffer;
    g->DrawTrianglesWithVertexFormat = CV_Graphics_DrawTrianglesWithVertexFormat;
    g->DrawVertexBufferEx = CV_Graphics_DrawVertexBufferEx;
    g->DrawVertexBufferRange = CV_Graphics_DrawVertexBufferRange;
    g->DestroyIndexBuffer = CVI_DestroyIndexBuffer;
    g->DestroyVertexBuffer = CVI_DestroyVertexBuffer;
    g->GetAlpha = CV_Graphics_GetAlpha;
    g->GetBlendMode = CV_Graphics_GetBlendMode;
    g->GetColor = CV_Graphics_GetColor;
    g->GetDepth = CV_Graphics_GetDepth;
    g->Reserved40 = ContextSlotFour;
    g->GetRendererCapabilityBits = CV_Graphics_GetRendererCapabilityBits;
    g->GetTextureFilter = CV_Graphics_GetTextureFilter;
    g->IsRenderStateEnabled = CV_Graphics_IsRenderStateEnabled;
    g->GetRenderStateValue = CV_Graphics_GetRenderStateValue;
    g->GetSupportedDisplayModes = CV_Graphics_GetSupportedDisplayModes;
    g->GetViewportSize = CV_Graphics_GetViewportSize;
    g->GetViewPosition = CV_Graphics_GetViewPosition;
    g->LockIndexBuffer = CVI_LockIndexBuffer;
    g->LockVertexBuffer = CVI_LockVertexBuffer;
    g->PeekProjectionTransform = CV_Graphics_PeekProjectionTransform;
    g->PeekRenderTarget = CV_Graphics_PeekRenderTarget;
    g->PeekViewTransform = CV_Graphics_PeekViewTransform;
    g->PeekWorldTransform = CV_Graphics_PeekWorldTransform;
    g->PopProjectionTransform = HighLevelRenderer::PopProjectionTransform;
    g->PopRenderTargets = HighLevelRenderer::PopRenderTargets;
    g->PopScissorRectangle = HighLevelRenderer::PopScissorRectangle;
    g->PopShader = HighLevelRenderer::PopShader;
    g->PopViewTransform = HighLevelRenderer::PopViewTransform;
    g->PopWorldTransform = HighLevelRenderer::PopWorldTransform;
    g->PushProjectionTransform = HighLevelRenderer::PushProjectionTransform;
    g->PushRenderTarget = CV_Graphics_PushRenderTarget;
    g->PushRenderTargets = CV_Graphics_PushRenderTargets;
    g->PushRenderTargetEx = CV_Graphics_PushRenderTargetEx;
    g->PushScissorRectangle = CV_Graphics_PushScissorRectangle;
    g->PushShader = HighLevelRenderer::PushShader;
    g->PushViewTransform = HighLevelRenderer::PushViewTransform;
    g->PushWorldTransform = HighLevelRenderer::PushWorldTransform;
    g->SetAlpha = CV_Graphics_SetAlpha;
    g->SetBlendMode = CV_Graphics_SetBlendMode;
    g->SetColor = CV_Graphics_SetColor;
    g->SetColorRGBA = CV_Graphics_SetColorRGBA;
    g->SetDepth = CV_Graphics_SetDepth;
    g->SetProjectionDepthRange = CV_Graphics_SetProjectionDepthRange;
    g->SetTextureFilter = CV_Graphics_SetTextureFilter;
    g->SetSwapInterval = CV_Graphics_SetSwapInterval;
    g->SetRenderStateEnabled = CV_Graphics_SetRenderStateValue;
    g->SetRenderStateValue = CV_Graphics_SetRenderStateValue;
    g->SetScissorRectangle = CV_Graphics_SetScissorRectangle;
    g->SetTextureAddressMode = CV_Graphics_SetTextureAddressMode;
    g->SetTextureUnitFilter = CV_Graphics_SetTextureUnitFilter;
    g->SetTextureBitmap = CV_Graphics_SetTextureBitmap;
    g->FlushBatch = CV_Graphics_FlushBatch;
    g->UnlockIndexBuffer = CVI_UnlockIndexBuffer;
    g->UnlockVertexBuffer = CVI_UnlockVertexBuffer;
    CVI_FillShaderApi(g);
}

void CVI_InstallGraphics()
{
    CVI_InstallRenderer();
    cv_renderer_hooks_t hooks = *CVI_GetRendererHooks();
    hooks.GetStackDepths = GetStackDepths;
    hooks.ResetFrameState = ResetFrameState;
    hooks.ResetDrawingState = ResetDrawingState;
    hooks.ProcessQueuedWork = ProcessQueuedWork;
    hooks.EndFrame = EndFrame;
    hooks.GetViewport = GetViewport;
    hooks.SetViewport = SetViewport;
    CVI_SetRendererHooks(&hooks);
    // Texture jobs of other threads run before the buffer and shader work.
    CVI_InstallBitmapFrameWork();

    cv_renderer_resource_hooks_t resources = {};
    if (CVI_GetRendererResourceHooks() != nullptr)
    {
        resources = *CVI_GetRendererResourceHooks();
    }
    resources.RebuildBitmaps = CVI_RebuildBitmaps;
    resources.RebuildFonts = CVI_RebuildFontAtlases;
    resources.ReloadShaders = CVI_ReloadShaders;
    resources.ReleaseGPUResources = ReleaseGPUResources;
    CVI_SetRendererResourceHooks(&resources);
    CVI_SetRenderTargetHooks(BoundAs, UnbindAll);
    CVI_SetFontAtlasUploader(UploadFontAtlas);
    CVI_SetGraphicsApiFiller(CVI_FillGraphicsApi);
}
