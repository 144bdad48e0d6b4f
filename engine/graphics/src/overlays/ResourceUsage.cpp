// The bitmap and font parts of the developer resource usage report ("ListResourceUsage").
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DeveloperOverlays.h"
#include "cv/Font.h"
#include "cv/OverlayDrawing.h"

namespace
{
// Reports how much memory each named bitmap and font takes, printing one line per resource and
// returning the total in bytes. Both listing functions walk their table under its lock, work out
// system and texture memory with Bytes, and pass entries to AddEntry. The list is optional and
// limited in length, but the printed lines and the totals cover every named slot regardless.
uint64_t Bytes(int32_t width, int32_t height)
{
    // An estimate at four bytes a pixel; a side of zero or less gives 0.
    return width > 0 && height > 0 ? 4ull * (uint64_t)width * (uint64_t)height : 0;
}

// Drops the entry without notice when there is no list or it already holds CV_RESOURCE_USAGE_LIMIT
// entries, so the list may add up to less than the returned total.
void AddEntry(Array<cv_resource_usage_t>* usage, const char* type, uint64_t bytes, int width, int height,
              const char* name)
{
    if (usage == nullptr || usage->Count() >= CV_RESOURCE_USAGE_LIMIT)
    {
        return;
    }
    cv_resource_usage_t entry;
    entry.type = type;
    entry.bytes = bytes;
    entry.width = width;
    entry.height = height;
    entry.name.Assign(name);
    usage->Add(entry);
}
} // namespace

// Under the table's lock: loader threads free names of released bitmaps at any time.
uint64_t CVI_ListBitmapUsage(Array<cv_resource_usage_t>* usage)
{
    uint64_t total = 0;
    // Held until the loop ends, because the names are still read by the print and by AddEntry.
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        const cv_bitmap_t* bitmap = CVI_GetBitmapSlot(i);
        if (bitmap == nullptr || bitmap->name == nullptr)
        {
            continue;
        }
        const uint64_t system = bitmap->pixels != nullptr ? Bytes(bitmap->width, bitmap->height) : 0;
        // Only the bitmap's own texture counts here, at texture size and not image size. A 100x50
        // bitmap with pixels and a 128x64 texture has 20000 system and 32768 texture bytes, 52768
        // together.
        const uint64_t gpu =
            bitmap->texture != nullptr ? Bytes(bitmap->texture_width, bitmap->texture_height) : 0;
        if (bitmap->pixels != nullptr)
        {
            CV_Core_DeveloperPrint(
                "Bitmap #%.3d %dx%d '%s' refc=%d sysmem=%.1fKB gpumem=%.1fKB texture=%dx%d", i, bitmap->width,
                bitmap->height, bitmap->name, bitmap->reference_count, (double)system / 1024.0,
                (double)gpu / 1024.0, bitmap->texture_width, bitmap->texture_height);
        }
        else
        {
            CV_Core_DeveloperPrint("Bitmap #%.3d %dx%d '%s' refc=%d gpumem=%.1fKB  texture=%dx%d", i,
                                   bitmap->width, bitmap->height, bitmap->name, bitmap->reference_count,
                                   (double)gpu / 1024.0, bitmap->texture_width, bitmap->texture_height);
        }
        // Bitmaps without a texture are left out of the list, yet their pixels still count in the
        // total below.
        if (bitmap->texture != nullptr)
        {
            AddEntry(usage, "GFX", system + gpu, bitmap->width, bitmap->height, bitmap->name);
        }
        total += system + gpu;
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
    return total;
}

uint64_t CVI_ListFontUsage(Array<cv_resource_usage_t>* usage)
{
    uint64_t total = 0;
    CVI_LockEngineMutex(CV_LOCK_GET_FONT);
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        const cv_font_t* font = CVI_GetFontSlot(i);
        if (font == nullptr || font->name == nullptr)
        {
            continue;
        }
        const cv_bitmap_t& atlas = font->atlas;
        const uint64_t system = atlas.pixels != nullptr ? Bytes(atlas.width, atlas.height) : 0;
        const uint64_t gpu = atlas.texture != nullptr ? Bytes(atlas.texture_width, atlas.texture_height) : 0;
        if (atlas.pixels != nullptr)
        {
            CV_Core_DeveloperPrint("Font #%.3d '%s' refc=%d sysmem=%.1fKB gpumem=%.1fKB ", i, font->name,
                                   font->reference_count, (double)system / 1024.0, (double)gpu / 1024.0);
        }
        else
        {
            CV_Core_DeveloperPrint("Font #%.3d '%s' refc=%d gpumem=%.1fKB ", i, font->name,
                                   font->reference_count, (double)gpu / 1024.0);
        }
        // Fonts are listed even when their atlas has no texture, unlike bitmaps, and pass 0 for
        // both sides.
        AddEntry(usage, "FNT", system + gpu, 0, 0, font->name);
        total += system + gpu;
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
    return total;
}
