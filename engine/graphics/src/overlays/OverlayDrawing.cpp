// Fills the drawing calls of the developer overlays and the console with the 2D batch and the font table.
#include "cv/OverlayDrawing.h"

#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Console.h"
#include "cv/DeveloperOverlays.h"
#include "cv/Display.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderTable.h"

namespace
{
// Connects the developer overlays and the console to the 2D renderer through tables of function
// pointers. CVI_InstallOverlayDrawing fills and hands over the tables, whose drawing entries are
// thin wrappers that take plain values and pass their addresses on. Font lookups return only fonts
// that have glyphs, and others come back as null, for which line height and size read 0. Two more
// hooks bracket a zoomed frame: BeginOverlayZoom redirects drawing into kept targets, and
// EndOverlayZoom restores the old ones and draws the result.
bool HasGlyphs(const cv_font_t* font)
{
    return font != nullptr && font->name != nullptr && font->glyphs != nullptr &&
           CVI_GetGlyphCount(font->glyphs) > 0;
}

// A font the overlays name: only fetched when its file is there, so that a missing developer font costs
// neither a table slot nor a warning each frame; null while it has no glyphs.
cv_font_t* GetFont(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    // Looks among the loaded fonts first, so the file check below is reached only for names that
    // have no slot yet.
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        cv_font_t* font = CVI_GetFontSlot(i);
        if (font != nullptr && font->name != nullptr && strcmp(font->name, name) == 0)
        {
            // A font that is in the table without glyphs ends the search with null; it is not
            // requested a second time.
            return HasGlyphs(font) ? font : nullptr;
        }
    }
    if (!CV_File_FileExists(name))
    {
        return nullptr;
    }
    cv_font_t* font = CV_Graphics_GetFont(name);
    return HasGlyphs(font) ? font : nullptr;
}

// Picks the usable font in the lowest slot, whatever its name, or null when none has glyphs.
cv_font_t* GetFirstFont()
{
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        cv_font_t* font = CVI_GetFontSlot(i);
        if (HasGlyphs(font))
        {
            return font;
        }
    }
    return nullptr;
}

float GetLineHeight(cv_font_t* font)
{
    return font != nullptr ? (float)font->line_height : 0.0f;
}

float GetFontSize(cv_font_t* font)
{
    return font != nullptr ? (float)font->size : 0.0f;
}

float GetTextWidth(cv_font_t* font, const char* text)
{
    return CV_Graphics_GetTextWidth(font, "%s", text != nullptr ? text : "");
}

void DrawText(cv_font_t* font, float x, float y, const char* text)
{
    // Text goes through "%s" so that a percent sign in it is drawn as it stands and not taken as a
    // format. Null text becomes an empty string.
    CV_Graphics_DrawText(font, &x, &y, "%s", text != nullptr ? text : "");
}

void DrawRect(float x, float y, float width, float height)
{
    CV_Graphics_DrawRect(&x, &y, &width, &height);
}

void DrawLine(float x0, float y0, float x1, float y1)
{
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
}

void SetColor(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}

void SetAlpha(float alpha)
{
    CV_Graphics_SetAlpha(&alpha);
}

void SetBlendMode(int mode)
{
    CV_Graphics_SetBlendMode(mode);
}

void SetTextAlign(int flags)
{
    const int32_t value = flags;
    CV_Graphics_SetTextAlign(&value);
}

void SetTextWrapWidth(float width)
{
    CV_Graphics_SetTextWrapWidth(&width);
}

void SetTextTransform(float x_scale, float y_scale, float angle)
{
    CV_Graphics_SetTextTransform(&x_scale, &y_scale, &angle);
}

void GetResourceCounts(int* bitmaps, int* fonts, int* shaders)
{
    int used = 0;
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        const cv_bitmap_t* bitmap = CVI_GetBitmapSlot(i);
        // A slot counts as used when its record has a name; the font count below follows the same
        // rule.
        used += bitmap != nullptr && bitmap->name != nullptr ? 1 : 0;
    }
    *bitmaps = used;
    used = 0;
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        const cv_font_t* font = CVI_GetFontSlot(i);
        used += font != nullptr && font->name != nullptr ? 1 : 0;
    }
    *fonts = used;
    *shaders = CVI_GetShaderCount();
}
uint64_t Bytes(int32_t width, int32_t height)
{
    // Counts four bytes a pixel whatever the real format, so 256x128 gives 131072. Sizes of zero
    // or less give 0, and widening before the multiplication keeps large sides from overflowing 32
    // bits.
    return width > 0 && height > 0 ? 4ull * (uint64_t)width * (uint64_t)height : 0;
}

// Walks the tables without their locks, as the developer tools do on the main thread.
void EstimateMemory(cv_graphics_memory_t* memory)
{
    // Amounts are added to what the caller's record already holds; nothing is reset here.
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        const cv_bitmap_t* bitmap = CVI_GetBitmapSlot(i);
        if (bitmap == nullptr || bitmap->name == nullptr)
        {
            continue;
        }
        if (bitmap->pixels != nullptr)
        {
            memory->system += Bytes(bitmap->width, bitmap->height);
        }
        // A bitmap without a texture of its own is measured by its owner's texture, while the
        // image size stays its own.
        const cv_bitmap_t* textured =
            bitmap->texture == nullptr && bitmap->owner != nullptr ? bitmap->owner : bitmap;
        if (textured->texture != nullptr)
        {
            // Frames multiply both sums. A 64x64 bitmap with 3 frames in a 128x128 texture adds 3
            // * 65536 = 196608 to texture and 3 * 16384 = 49152 to image.
            const uint64_t frames =
                bitmap->frames != nullptr && bitmap->frame_count > 1 ? (uint64_t)bitmap->frame_count : 1;
            memory->texture += frames * Bytes(textured->texture_width, textured->texture_height);
            memory->image += frames * Bytes(bitmap->width, bitmap->height);
        }
    }
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        const cv_font_t* font = CVI_GetFontSlot(i);
        if (font == nullptr || font->name == nullptr)
        {
            continue;
        }
        if (font->atlas.pixels != nullptr)
        {
            memory->system += Bytes(font->atlas.width, font->atlas.height);
        }
        if (font->atlas.texture != nullptr)
        {
            memory->texture += Bytes(font->atlas.texture_width, font->atlas.texture_height);
            memory->image += Bytes(font->atlas.width, font->atlas.height);
        }
    }
}
// Index 0 is the colour target and index 1 the depth target. Both are null until the first zoom.
cv_bitmap_t* s_zoomTargets[2] = {nullptr, nullptr};

// The zoom's colour and depth targets at the screen size: made on first use and kept, resized after.
bool BeginOverlayZoom()
{
    const int width = g_cvDisplay.screen.width;
    const int height = g_cvDisplay.screen.height;
    // False means that nothing was pushed, so EndOverlayZoom must not follow: it would pop targets
    // that belong to someone else.
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    const char* const names[2] = {"OVERLAY_ZOOM_COLOR", "OVERLAY_ZOOM_DEPTH"};
    const int formats[2] = {8, 3};
    for (int i = 0; i < 2; ++i)
    {
        // A table emptied meanwhile (tests, shutdown) leaves the record free: make the target again.
        if (s_zoomTargets[i] != nullptr &&
            (s_zoomTargets[i]->name == nullptr || strcmp(s_zoomTargets[i]->name, names[i]) != 0))
        {
            // Comparing names also catches a record that has since been given to another bitmap.
            // Only the pointer is dropped, as the record is no longer this code's target.
            s_zoomTargets[i] = nullptr;
        }
        if (s_zoomTargets[i] == nullptr)
        {
            cv_bitmap_desc_t desc = {};
            desc.format = formats[i];
            desc.type = 1;
            desc.mip_levels = 1;
            desc.width = width;
            desc.height = height;
            desc.depth = 1;
            desc.render_target = 1;
            s_zoomTargets[i] = CV_Graphics_CreateBitmap(names[i], &desc);
        }
        else if (s_zoomTargets[i]->width != width || s_zoomTargets[i]->height != height)
        {
            // Reached only for a target that still carries its name, so a change of screen size
            // keeps the same record.
            CV_Graphics_ResizeBitmap(s_zoomTargets[i], width, height);
        }
    }
    // Colour and depth are needed together. A slot that stayed null is tried again at the next
    // call.
    if (s_zoomTargets[0] == nullptr || s_zoomTargets[1] == nullptr)
    {
        return false;
    }
    cv_render_target_t set = {};
    set.color[0] = s_zoomTargets[0];
    set.depth = s_zoomTargets[1];
    CV_Graphics_PushRenderTargets(&set);
    return true;
}

void EndOverlayZoom()
{
    // The pop comes first so that the clear and the draw reach the targets that were active before
    // the zoom. The other way round, the clear would wipe the zoom image just drawn.
    HighLevelRenderer::PopRenderTargets();
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    const float origin = 0.0f;
    CV_Graphics_DrawBitmap(s_zoomTargets[0], &origin, &origin);
}
} // namespace

void CVI_InstallOverlayDrawing()
{
    // Starting from an empty record leaves every hook that is not assigned below null.
    cv_overlay_draw_hooks_t overlay = {};
    overlay.GetFont = GetFont;
    overlay.GetFirstFont = GetFirstFont;
    overlay.GetLineHeight = GetLineHeight;
    overlay.GetTextWidth = GetTextWidth;
    overlay.DrawText = DrawText;
    overlay.DrawRect = DrawRect;
    overlay.DrawLine = DrawLine;
    overlay.SetColor = SetColor;
    overlay.SetAlpha = SetAlpha;
    overlay.SetBlendMode = SetBlendMode;
    overlay.SetTextAlign = SetTextAlign;
    overlay.SetTextTransform = SetTextTransform;
    overlay.GetResourceCounts = GetResourceCounts;
    CVI_SetOverlayDrawHooks(&overlay);
    CVI_SetOverlayMemoryEstimate(EstimateMemory);
    // Reloading is done by CVI_ReloadChangedGraphics, which handles bitmaps and then fonts.
    CVI_SetOverlayResourceReload(CVI_ReloadChangedGraphics);
    CVI_SetOverlayZoomHooks(BeginOverlayZoom, EndOverlayZoom);
    // The host adds the sound section from the audio layer.
    CVI_SetOverlayUsageListers(CVI_ListBitmapUsage, nullptr, CVI_ListFontUsage);

    // The console shares most wrappers with the overlays, but also takes the font size and wrap
    // width, and gets no line drawing, first-font lookup or resource counts.
    cv_console_draw_hooks_t console = {};
    console.GetFont = GetFont;
    console.GetLineHeight = GetLineHeight;
    console.GetFontSize = GetFontSize;
    console.GetTextWidth = GetTextWidth;
    console.DrawText = DrawText;
    console.DrawRect = DrawRect;
    console.SetColor = SetColor;
    console.SetAlpha = SetAlpha;
    console.SetBlendMode = SetBlendMode;
    console.SetTextAlign = SetTextAlign;
    console.SetTextWrapWidth = SetTextWrapWidth;
    console.SetTextTransform = SetTextTransform;
    CVI_SetConsoleDrawHooks(&console);
}
