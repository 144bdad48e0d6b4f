// Texture sizes with their one-pixel borders, and the shelf packing of many small images into one atlas.
#include <cstring>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Memory.h"

namespace
{
// 0 counts as a power of two here.
bool IsPowerOfTwo(uint32_t value)
{
    // Subtracting one flips the lowest set bit and those below it, so the AND is zero when no
    // other bit is set: 64 & 63 is 0, but 96 & 95 is 64.
    return (value & (value - 1)) == 0;
}

// Smallest power of two not below the value: 100 gives 128, 128 stays 128 and 0 gives 1. The stop
// at 1 << 31 keeps the shift from wrapping to 0 and looping forever.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < (1u << 31))
    {
        result <<= 1;
    }
    return result;
}

// The first power of two strictly above the value.
uint32_t PowerOfTwoAbove(uint32_t value)
{
    // Differs from NextPowerOfTwo on exact powers: 1024 gives 2048 here, while 1023 gives 1024.
    uint32_t result = 1;
    while (result <= value && result < (1u << 31))
    {
        result <<= 1;
    }
    return result;
}

// Pixels the image would take as a power-of-two texture of its own, 128 x 64 = 8192 for 100 x 60.
// It feeds just the logged ratio.
uint64_t RoundedArea(const cv_bitmap_t* bitmap)
{
    return (uint64_t)NextPowerOfTwo((uint32_t)bitmap->width) * NextPowerOfTwo((uint32_t)bitmap->height);
}

// The shelf rule; calls place(j, x, y) for each bitmap. False when they do not all fit into w x h.
template <typename Place>
bool Shelve(cv_bitmap_t** bitmaps, int count, int rowHeight, int w, int h, Place place)
{
    // Two free pixels stay at the left and top edges and between neighbours, so filtering does not
    // mix adjacent images.
    int x = 2;
    int y = 2;
    for (int j = 0; j < count; ++j)
    {
        // The caller's rowHeight already includes the two-pixel gap below the row.
        if (y + rowHeight > h)
        {
            return false;
        }
        const int left = x;
        x += bitmaps[j]->width + 2;
        if (x > w)
        {
            return false;
        }
        place(j, left, y);
        // The wrap is decided by looking ahead. With w at 64 and images 20 wide, two end at x =
        // 46; a third would need 68, so it starts the next row at x = 2.
        if (j + 1 < count && x + bitmaps[j + 1]->width + 2 > w)
        {
            y += rowHeight;
            x = 2;
        }
    }
    return true;
}
} // namespace

// Starts from a one-pixel border on each side, or none for CV_PACK_NO_PADDING, and then drops it
// per axis where it would cost too much texture size.
void CVI_ChoosePadding(BitmapLoader* loader, bool power_of_two)
{
    const cv_bitmap_t* bitmap = loader->bitmap;
    const uint32_t padding = bitmap->pack_mode == CV_PACK_NO_PADDING ? 0 : 1;
    loader->paddingX = padding;
    loader->paddingY = padding;
    uint32_t* paddings[2] = {&loader->paddingX, &loader->paddingY};
    const uint32_t sizes[2] = {(uint32_t)bitmap->pixel_width, (uint32_t)bitmap->pixel_height};
    for (int axis = 0; axis < 2; ++axis)
    {
        const uint32_t size = sizes[axis];
        // Sides up to 1023 keep their border even if it crosses a power of two.
        if (size <= 1023)
        {
            continue;
        }
        // With power_of_two set, 2047 loses its border because 2049 would round up to 4096, while
        // 2046 keeps it and lands exactly on 2048.
        if (IsPowerOfTwo(size) || (power_of_two && PowerOfTwoAbove(size) < size + 2 * *paddings[axis]))
        {
            *paddings[axis] = 0;
        }
    }
}

// Settles pack mode, border and final texture size together. CVI_CreateBitmapTexture uses the
// results to place the pixels and compute the UVs.
void CVI_ChooseTextureSize(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    const uint32_t pw = (uint32_t)bitmap->pixel_width;
    const uint32_t ph = (uint32_t)bitmap->pixel_height;
    loader->textureWidth = pw;
    loader->textureHeight = ph;
    loader->paddingX = 0;
    loader->paddingY = 0;
    // Both sides must qualify: 256 x 100 still goes through the border rules and becomes 258 x
    // 102.
    if (IsPowerOfTwo(pw) && IsPowerOfTwo(ph))
    {
        bitmap->pack_mode = CV_PACK_NO_PADDING;
    }
    else if (bitmap->name != nullptr && strstr(bitmap->name, "textures/") != nullptr)
    {
        bitmap->pack_mode = CV_PACK_NO_PADDING;
    }
    else
    {
        // An opaque image gets a plain repeated edge. One with alpha stays undecided, which
        // CVI_FillPadding takes as the order to make the border transparent.
        if (bitmap->pack_mode == CV_PACK_DECIDED_BY_LOADER && (bitmap->flags & CV_BITMAP_FLAG_ALPHA) == 0)
        {
            bitmap->pack_mode = CV_PACK_PAD_EXPAND;
        }
        CVI_ChoosePadding(loader, bitmap->mip_levels != 1);
        // The mode has to agree with the result, since later code reads it without looking at the
        // border.
        if (loader->paddingX == 0 && loader->paddingY == 0)
        {
            bitmap->pack_mode = CV_PACK_NO_PADDING;
        }
        loader->textureWidth += 2 * loader->paddingX;
        loader->textureHeight += 2 * loader->paddingY;
    }
    // Mipmapped textures are rounded after the border is added: 300 x 200 becomes 302 x 202 and
    // then 512 x 256.
    if (bitmap->mip_levels != 1)
    {
        loader->textureWidth = NextPowerOfTwo(loader->textureWidth);
        loader->textureHeight = NextPowerOfTwo(loader->textureHeight);
    }
}

// Repeats the edge pixels outward so that filtering at the rim blends with the image's own colour.
// Rows come before columns, so the column pass also fills the corners from the finished border
// rows.
void CVI_FillPadding(BitmapLoader* loader, uint8_t* upload)
{
    const uint32_t w = loader->textureWidth;
    const uint32_t h = loader->textureHeight;
    const bool clearAlpha = loader->bitmap->pack_mode == CV_PACK_DECIDED_BY_LOADER;
    const size_t stride = (size_t)w * 4;
    if (loader->paddingY != 0 && h >= 2)
    {
        memcpy(upload, upload + stride, stride);
        memcpy(upload + (h - 1) * stride, upload + (h - 2) * stride, stride);
        if (clearAlpha)
        {
            // The corners are left to the column pass, which clears their alpha itself. Colour is
            // kept, so the edge fades out without a dark fringe.
            for (uint32_t x = loader->paddingX; x + loader->paddingX < w; ++x)
            {
                upload[x * 4 + 3] = 0;
                upload[(h - 1) * stride + x * 4 + 3] = 0;
            }
        }
    }
    if (loader->paddingX != 0 && w >= 2)
    {
        for (uint32_t y = 0; y < h; ++y)
        {
            uint8_t* row = upload + y * stride;
            memcpy(row, row + 4, 4);
            memcpy(row + (w - 1) * 4, row + (w - 2) * 4, 4);
            if (clearAlpha)
            {
                row[3] = 0;
                row[(w - 1) * 4 + 3] = 0;
            }
        }
    }
}

// Overwrites the record without freeing anything: the caller must have released pixels and name
// first.
void CVI_ResetAtlasRecord(cv_bitmap_t* atlas)
{
    memset(atlas, 0, sizeof(cv_bitmap_t));
    // Five letters and the terminator. The name is heap memory because the owners release it with
    // CV_Core_Free.
    atlas->name = (char*)CV_Core_Allocate(6);
    if (atlas->name != nullptr)
    {
        memcpy(atlas->name, "atlas", 6);
    }
    atlas->name_hash = CVI_HashBitmapName("atlas");
    atlas->resource_kind = 1;
    atlas->reference_count = 1;
    atlas->depth = 1;
    atlas->format = CV_TEXTURE_FORMAT_RGBA8;
    atlas->type = CV_TEXTURE_TYPE_2D;
    // One level keeps CVI_ChooseTextureSize from resizing the atlas, which would invalidate the
    // UVs computed while packing.
    atlas->mip_levels = 1;
    atlas->state = CV_BITMAP_STATE_CREATED;
    atlas->pack_mode = CV_PACK_NO_PADDING;
}

// Tries power-of-two sizes with a dry run of Shelve, then copies the pixels into the best one and
// writes each image's UVs. A limit of 0 means the renderer's maximum alone applies.
bool CVI_PackBitmaps(cv_bitmap_t* atlas, cv_bitmap_t** bitmaps, int count, int max_width, int max_height)
{
    if (atlas == nullptr || bitmaps == nullptr || count < 1)
    {
        return false;
    }
    int maximum = CV_Graphics_GetMaximumTextureSize();
    if (maximum <= 0)
    {
        maximum = 1 << 30;
    }
    const int widthLimit = max_width != 0 && max_width < maximum ? max_width : maximum;
    const int heightLimit = max_height != 0 && max_height < maximum ? max_height : maximum;

    // These must go before the reset, which would lose the pointers.
    CV_Core_Free(atlas->pixels);
    CV_Core_Free(atlas->name);
    CVI_ResetAtlasRecord(atlas);
    int rowHeight = 0;
    uint64_t rounded = 0;
    uint64_t area = 0;
    for (int j = 0; j < count; ++j)
    {
        // The tallest image sets the height of every row.
        rowHeight = bitmaps[j]->height > rowHeight ? bitmaps[j]->height : rowHeight;
        rounded += RoundedArea(bitmaps[j]);
        area += (uint64_t)bitmaps[j]->width * (uint64_t)bitmaps[j]->height;
    }
    rowHeight += 2;

    // Starts above any allowed candidate, so the first size that fits is always taken.
    uint64_t bestArea = 4ull * (uint64_t)widthLimit * (uint64_t)heightLimit;
    uint64_t bestW = 2ull * (uint64_t)widthLimit;
    uint64_t bestH = 2ull * (uint64_t)heightLimit;
    bool found = false;
    auto nothing = [](int, int, int) {};
    // The passes try sides of 32 to 1024, then 64 to 2048, then 128 to 4096. A later pass runs
    // just when the earlier ones found nothing.
    for (int pass = 0; pass < 3 && !found; ++pass)
    {
        for (int b = 5 + pass; b <= 10 + pass; ++b)
        {
            for (int a = 5 + pass; a <= 10 + pass; ++a)
            {
                const uint64_t w = 1ull << a;
                const uint64_t h = 1ull << b;
                if (w > (uint64_t)widthLimit || h > (uint64_t)heightLimit || w * h > bestArea)
                {
                    continue;
                }
                // Among equal areas the squarer one wins: 512 x 512 has ratio 1 and beats 256 x
                // 1024 with 0.25.
                if (w * h == bestArea)
                {
                    const float ratio = (float)(w < h ? w : h) / (float)(w > h ? w : h);
                    const float bestRatio =
                        (float)(bestW < bestH ? bestW : bestH) / (float)(bestW > bestH ? bestW : bestH);
                    if (ratio < bestRatio)
                    {
                        continue;
                    }
                }
                if (!Shelve(bitmaps, count, rowHeight, (int)w, (int)h, nothing))
                {
                    continue;
                }
                CV_Core_DeveloperPrint("Fits into %dx%d (%.2f full)", (int)w, (int)h,
                                       (double)area / (double)(w * h));
                bestArea = w * h;
                bestW = w;
                bestH = h;
                found = true;
            }
        }
    }
    if (!found)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "CVI_PackBitmaps unable to find large enough atlas size for %d bitmaps (first bm size %dx%d). "
            "All bitmaps need to fit into %dx%d atlas for 100%% cross-platform compatibility.",
            count, bitmaps[0]->width, bitmaps[0]->height, widthLimit, heightLimit);
        return false;
    }
    const int w = (int)bestW;
    const int h = (int)bestH;
    CV_Core_DeveloperPrint("Choosing %dx%d, packing pixels... (ratio %.2f vs single images)", w, h,
                           (double)rounded / (double)((uint64_t)w * h));
    atlas->pixels = (uint8_t*)CV_Core_Allocate((uint32_t)w * (uint32_t)h * 4);
    if (atlas->pixels == nullptr)
    {
        return false;
    }
    // Gaps and unused space become transparent black.
    memset(atlas->pixels, 0, (size_t)w * h * 4);
    atlas->width = atlas->pixel_width = w;
    atlas->height = atlas->pixel_height = h;
    const float invW = 1.0f / (float)w;
    const float invH = 1.0f / (float)h;
    // The same arguments reproduce the layout of the dry run that fitted, so the result needs no
    // check.
    Shelve(bitmaps, count, rowHeight, w, h,
           [&](int j, int x, int y)
           {
               cv_bitmap_t* bitmap = bitmaps[j];
               const size_t rowBytes = (size_t)bitmap->width * 4;
               for (int row = 0; bitmap->pixels != nullptr && row < bitmap->height; ++row)
               {
                   memcpy(atlas->pixels + ((size_t)(y + row) * w + x) * 4, bitmap->pixels + row * rowBytes,
                          rowBytes);
               }
               // An image 20 wide at x = 2 in a 64-wide atlas gets 2/64 = 0.03125 and 22/64 =
               // 0.34375. Images without pixels get UVs too.
               bitmap->uv_left = (float)x * invW;
               bitmap->uv_top = (float)y * invH;
               bitmap->uv_right = (float)(x + bitmap->width) * invW;
               bitmap->uv_bottom = (float)(y + bitmap->height) * invH;
           });
    CV_Core_DeveloperPrint("Successfully packed %d bitmaps into %dx%d atlas.", count, w, h);
    return true;
}

bool CVI_PackSequenceAtlas(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    std::vector<cv_bitmap_t*> packed;
    for (int i = 0; bitmap->frames != nullptr && i < bitmap->frame_count; ++i)
    {
        // A frame with an owner shares that frame's image, so it takes no space here;
        // CVI_CreateBitmapTextures copies the owner's UVs to it.
        if (bitmap->frames[i].owner == nullptr)
        {
            packed.push_back(&bitmap->frames[i]);
        }
    }
    if (packed.empty())
    {
        return false;
    }
    if (bitmap->atlas == nullptr)
    {
        bitmap->atlas = (cv_bitmap_t*)CV_Core_Allocate(sizeof(cv_bitmap_t));
        if (bitmap->atlas == nullptr)
        {
            return false;
        }
        // CVI_PackBitmaps frees the record's pixels and name at once, so they must not hold
        // garbage.
        memset(bitmap->atlas, 0, sizeof(cv_bitmap_t));
    }
    else if (bitmap->atlas->texture != nullptr)
    {
        // The old texture has to go before packing resets the record, or its pointer would be
        // lost.
        CVI_DestroyBitmapTexture(bitmap->atlas);
    }
    return CVI_PackBitmaps(bitmap->atlas, packed.data(), (int)packed.size(), 0, 0);
}
