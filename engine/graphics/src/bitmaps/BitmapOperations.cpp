// Operations on existing bitmap records: resampling, refreshing, render-target copies, saving, frames and
// source rectangles.
#include <cctype>
#include <cstring>
#include <string>

#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Core.h"
#include "cv/ImageLoader.h"
#include "cv/File.h"
#include "cv/MathUtil.h"
#include "cv/Memory.h"
#include "cv/RendererImplementation.h"
#include "cv/Threading.h"

namespace
{
int BoundAs(cv_bitmap_t* bitmap)
{
    return CVI_GetRenderTargetBinding(bitmap);
}

bool IsRenderTarget(const cv_bitmap_t* bitmap)
{
    return (bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0;
}

// One channel of a packed sample: byte k in memory order.
uint8_t ChannelOf(uint32_t pixel, int k)
{
    uint8_t bytes[4];
    memcpy(bytes, &pixel, 4);
    return bytes[k];
}
} // namespace

int CV_Bitmaps_Resize(cv_bitmap_t* target, cv_bitmap_t* source, int width, int height)
{
    if (target == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Bitmaps_Resize - target is null.");
        return 0;
    }
    if (source == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Bitmaps_Resize - source is null.");
        return 0;
    }
    if (source->pixels == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Bitmaps_Resize - source ('%s') has no pixel data.",
                       source->name != nullptr ? source->name : "(null)");
        return 0;
    }
    if (width < 1 || width > 65534 || height < 1 || height > 65534 ||
        !CVI_IsImageSizeAcceptable((uint64_t)width, (uint64_t)height))
    {
        return 0;
    }
    const bool alpha = (source->flags & CV_BITMAP_FLAG_ALPHA) != 0;
    if (alpha)
    {
        CVI_FillTransparentEdgeColors(source);
    }
    CV_Core_Free(target->pixels);
    target->pixels = (uint8_t*)CV_Core_Allocate((uint32_t)width * (uint32_t)height * 4);
    if (target->pixels == nullptr)
    {
        return 0;
    }
    target->width = target->pixel_width = width;
    target->height = target->pixel_height = height;
    target->flags = (uint16_t)((target->flags & ~CV_BITMAP_FLAG_ALPHA) | (alpha ? CV_BITMAP_FLAG_ALPHA : 0));

    const int sw = source->pixel_width;
    const int sh = source->pixel_height;
    if (sw == width && sh == height)
    {
        memcpy(target->pixels, source->pixels, (size_t)width * height * 4);
    }
    else
    {
        // The sampler reads the drawn size; the resample works on the pixel block.
        cv_bitmap_t view = *source;
        view.width = sw;
        view.height = sh;
        const float rx = (float)sw / (float)width;
        const float ry = (float)sh / (float)height;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                uint8_t* out = target->pixels + ((size_t)y * width + x) * 4;
                if (rx <= 1.5f && ry <= 1.5f)
                {
                    uint32_t pixel = CVI_SampleBitmapBilinear(&view, (float)x / width, (float)y / height);
                    memcpy(out, &pixel, 4);
                    continue;
                }
                // Box filter over every whole step of the source area; colour from the visible samples only.
                const float x0 = (float)sw * x / width;
                const float y0 = (float)sh * y / height;
                float sums[4] = {0, 0, 0, 0};
                int visible = 0;
                int samples = 0;
                for (float sy = y0; sy <= y0 + ry; sy += 1.0f)
                {
                    for (float sx = x0; sx <= x0 + rx; sx += 1.0f)
                    {
                        uint32_t pixel = CVI_SampleBitmapBilinear(&view, sx / sw, sy / sh);
                        ++samples;
                        sums[3] += ChannelOf(pixel, 3) / 255.0f;
                        if (ChannelOf(pixel, 3) != 0)
                        {
                            ++visible;
                            for (int k = 0; k < 3; ++k)
                            {
                                sums[k] += ChannelOf(pixel, k) / 255.0f;
                            }
                        }
                    }
                }
                for (int k = 0; k < 3; ++k)
                {
                    out[k] = (uint8_t)(Clamp01(visible > 0 ? sums[k] / visible : 0.0f) * 255.0f);
                }
                out[3] = (uint8_t)(Clamp01(samples > 0 ? sums[3] / samples : 0.0f) * 255.0f);
            }
        }
    }
    if ((target->flags & CV_BITMAP_FLAG_ALPHA) != 0)
    {
        CVI_FillTransparentEdgeColors(target);
    }
    return 1;
}

void CV_Graphics_ResizeBitmap(cv_bitmap_t* bitmap, int width, int height)
{
    if (bitmap == nullptr || (width == bitmap->width && height == bitmap->height &&
                              width == bitmap->pixel_width && height == bitmap->pixel_height))
    {
        return;
    }
    RendererImplementation* renderer = CVI_GetRenderer();
    const int maximum = renderer != nullptr ? renderer->maxTextureSize : 0;
    if (maximum != 0)
    {
        if (width > maximum || height > maximum)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "%s: bitmap '%s' has too large dimension(s) (%i, %i), each dimension is clamped to %i.",
                "CV_Graphics_ResizeBitmap", bitmap->name, width, height, maximum);
        }
        width = width < 1 ? 1 : width > maximum ? maximum : width;
        height = height < 1 ? 1 : height > maximum ? maximum : height;
    }
    if (IsRenderTarget(bitmap))
    {
        const int bound = BoundAs(bitmap);
        if (bound != 0)
        {
            if (bound == 1)
            {
                CVI_UnbindAllRenderTargets();
            }
            CV_Core_Report(CV_LOG_WARNING,
                           "CV_Graphics_ResizeBitmap: Bitmap '%s' is set as a render target%s", bitmap->name,
                           " skipping resize");
            return;
        }
        if (width == bitmap->width && height == bitmap->height)
        {
            return;
        }
        CVI_TakeBitmap(bitmap);
        bitmap->width = bitmap->pixel_width = width;
        bitmap->height = bitmap->pixel_height = height;
        CV_Core_Free(bitmap->pixels);
        bitmap->pixels = nullptr;
        CVI_DestroyBitmapTextures(bitmap);
        CVI_CreateRenderTargetTexture(bitmap);
        CVI_GiveBackBitmap(bitmap);
        return;
    }
    cv_bitmap_t resized = {};
    CVI_TakeBitmap(bitmap);
    if (CV_Bitmaps_Resize(&resized, bitmap, width, height))
    {
        CV_Core_Free(bitmap->pixels);
        bitmap->pixels = resized.pixels;
        bitmap->width = bitmap->pixel_width = width;
        bitmap->height = bitmap->pixel_height = height;
    }
    else
    {
        CV_Core_Free(resized.pixels);
    }
    CVI_GiveBackBitmap(bitmap);
}

void CV_Graphics_RefreshBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap->name == nullptr)
    {
        return;
    }
    if (strncmp(bitmap->name, "http://", 7) == 0)
    {
        String cached = CVI_MakeCachePath(bitmap->name, false);
        CV_File_DeleteFile(cached.CStr());
        // The copy may carry the extension the download's headers chose.
        for (const char* extension : {".jpg", ".png", ".tga", ".bms"})
        {
            String candidate = String::Format("%s%s", cached.CStr(), extension);
            if (CV_File_FileExists(candidate.CStr()))
            {
                CV_File_DeleteFile(candidate.CStr());
            }
        }
        const int mode = bitmap->cache_mode;
        CV_Graphics_SetBitmapCacheMode(bitmap, CV_CACHE_NOTHING);
        CV_Graphics_SetBitmapCacheMode(bitmap, mode);
        return;
    }
    if (!CV_Threading_IsMainThread())
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "Refreshing bitmaps from non-main thread is not supported, not refreshing bitmap.");
        return;
    }
    if (IsRenderTarget(bitmap))
    {
        CV_Core_Log(CV_LOG_WARNING,
                    "You should use cv_graphics_api_t::CopyBitmapRenderTargetDataToPixels() instead of "
                    "cv_graphics_api_t::RefreshBitmap() to copy bitmap GPU data to pixels.");
        const int bound = BoundAs(bitmap);
        if (bound != 0)
        {
            if (bound == 1)
            {
                CVI_UnbindAllRenderTargets();
            }
            CV_Core_Report(CV_LOG_WARNING,
                           "CV_Graphics_RefreshBitmap: Bitmap '%s' is set as a render target%s", bitmap->name,
                           " skipping refresh");
            return;
        }
        CV_Graphics_CopyBitmapRenderTargetDataToPixels(bitmap);
        return;
    }
    if ((bitmap->flags & CV_BITMAP_FLAG_RELOADABLE) == 0)
    {
        CVI_TakeBitmap(bitmap);
        CVI_DestroyBitmapTextures(bitmap);
        CVI_LoadBitmapData(bitmap);
        CVI_GiveBackBitmap(bitmap);
        return;
    }
    const int mode = bitmap->cache_mode;
    if (mode != 0)
    {
        CV_Graphics_SetBitmapCacheMode(bitmap, CV_CACHE_NOTHING);
        CV_Graphics_SetBitmapCacheMode(bitmap, mode);
    }
}

bool CVI_LoadBitmapData(cv_bitmap_t* bitmap)
{
    if (!CV_Threading_IsMainThread())
    {
        CVI_QueueBitmapTexture(bitmap);
        return true;
    }
    bitmap->state = CV_BITMAP_STATE_LOADING;
    BitmapLoader loader;
    loader.bitmap = bitmap;
    loader.source = bitmap->name != nullptr ? bitmap->name : "";
    bool built = CVI_CreateBitmapTextures(&loader, true, true);
    bitmap->state = CV_BITMAP_STATE_READY;
    return built;
}

String CVI_MakeCachePath(const char* name, bool full)
{
    std::string safe(name != nullptr ? name : "");
    for (char& c : safe)
    {
        if (!isalnum((unsigned char)c) && c != '-' && c != '.' && c != '_')
        {
            c = '_';
        }
    }
    if (full)
    {
        return String::Format("%s/%s", CVI_GetBaseDirectory(CV_SCHEME_CACHE).CStr(), safe.c_str());
    }
    return String::Format("cache://%s", safe.c_str());
}

int CV_Graphics_CopyBitmapRenderTargetDataToPixels(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || !IsRenderTarget(bitmap))
    {
        return 0;
    }
    if (bitmap->type != CV_TEXTURE_TYPE_2D)
    {
        CV_Core_Log(CV_LOG_ERROR, "CopyBitmapRenderTargetDataToPixels(): unsupported texture type.");
        return 0;
    }
    if (bitmap->format != CV_TEXTURE_FORMAT_RGBA8 && bitmap->format != CV_TEXTURE_FORMAT_RGB8)
    {
        CV_Core_Log(CV_LOG_ERROR, "CopyBitmapRenderTargetDataToPixels(): unsupported texture format.");
        return 0;
    }
    if (bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0 ||
        !CVI_IsImageSizeAcceptable((uint64_t)bitmap->pixel_width, (uint64_t)bitmap->pixel_height))
    {
        return 0;
    }
    const uint32_t bytes = (uint32_t)bitmap->pixel_width * bitmap->pixel_height * 4;
    if (bitmap->pixels == nullptr)
    {
        bitmap->pixels = (uint8_t*)CV_Core_Allocate(bytes);
        if (bitmap->pixels == nullptr)
        {
            return 0;
        }
    }
    // Without a GPU copy the pixels are black and clear, never what the heap held before.
    memset(bitmap->pixels, 0, bytes);
    if (!CVI_IsRendererReady() || bitmap->texture == nullptr || !CV_Threading_IsMainThread())
    {
        return 0;
    }
    // Draws still waiting in the batch belong to the target's picture.
    CVI_FlushBatchIfHolding();
    const int textureHeight = bitmap->texture_height > 0 ? bitmap->texture_height : bitmap->pixel_height;
    if (!GLRenderer::ReadTexturePixels(bitmap->texture, textureHeight, bitmap->pixel_width,
                                       bitmap->pixel_height, bitmap->pixels))
    {
        CV_Core_Log(CV_LOG_ERROR, "CopyBitmapRenderTargetDataToPixels(): cannot read '%s' from the gpu.",
                    bitmap->name != nullptr ? bitmap->name : "");
        return 0;
    }
    return 1;
}

int CV_Graphics_SaveBitmap(cv_bitmap_t* bitmap, const char* file_name, int quality)
{
    if (bitmap == nullptr)
    {
        return 0;
    }
    if (bitmap->pixels == nullptr)
    {
        if (IsRenderTarget(bitmap))
        {
            CV_Core_Log(CV_LOG_WARNING,
                        "No pixel data present. Call  cv->graphics->CopyBitmapRenderTargetDataToPixels "
                        "to fetch the data from gpu.");
        }
        CV_Core_Log(CV_LOG_ERROR, "Unable to save bitmap as pixels data is null.");
        return 0;
    }
    CVI_TakeBitmap(bitmap);
    const bool written = CVI_WriteImageFile(file_name, bitmap, quality);
    CVI_GiveBackBitmap(bitmap);
    return written ? 1 : 0;
}

void CV_Graphics_SetBitmapFrame(cv_bitmap_t* bitmap, int frame)
{
    if (bitmap == nullptr || bitmap->frames == nullptr || bitmap->frame_count <= 0)
    {
        return;
    }
    const int index = (frame < 0 ? 0 : frame) % bitmap->frame_count;
    const cv_bitmap_t* selected = &bitmap->frames[index];
    bitmap->current_frame = index;
    bitmap->width = selected->width;
    bitmap->height = selected->height;
    bitmap->flags =
        (uint16_t)((bitmap->flags & ~CV_BITMAP_FLAG_ALPHA) | (selected->flags & CV_BITMAP_FLAG_ALPHA));
    bitmap->pixels = selected->pixels;
    bitmap->texture_ready = selected->texture_ready;
    bitmap->uv_left = selected->uv_left;
    bitmap->uv_top = selected->uv_top;
    bitmap->uv_right = selected->uv_right;
    bitmap->uv_bottom = selected->uv_bottom;
    bitmap->texture_width = selected->texture_width;
    bitmap->texture_height = selected->texture_height;
    bitmap->texture = selected->texture;
}

void CV_Graphics_SetBitmapSourceRectangle(cv_bitmap_t* bitmap, int x, int y, int w, int h)
{
    if (bitmap == nullptr || bitmap->texture_width == 0 || bitmap->texture_height == 0)
    {
        return;
    }
    const float tw = (float)bitmap->texture_width;
    const float th = (float)bitmap->texture_height;
    bitmap->uv_left = (float)x / tw;
    bitmap->uv_top = 1.0f - (float)y / th;
    bitmap->uv_right = (float)(x + w) / tw;
    bitmap->uv_bottom = 1.0f - (float)(y + h) / th;
}
