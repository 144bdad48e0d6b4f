// Texture sizes and padding, border fills and the shelf packing of atlases.
#include <vector>

#include "../BitmapTestSupport.h"

using cvtest::BitmapTableTest;

namespace
{
// One row of input and expected result: the loader picks texture size and padding from the
// bitmap's size, name, alpha, mip levels and pack mode, and may change the pack mode too.
struct SizeCase
{
    const char* name;
    int width;
    int height;
    bool alpha;
    // Zero makes the texture sides powers of two, while one keeps the padded size: 100 x 50
    // becomes 128 x 64 or 102 x 52.
    int mipLevels;
    int packMode;
    uint32_t textureWidth;
    uint32_t textureHeight;
    uint32_t paddingX;
    uint32_t paddingY;
    // The loader may rewrite mode 2: it becomes 0 without alpha, stays 2 with alpha and padding,
    // and becomes 3 when no padding is added.
    int packModeAfter;
};
} // namespace

TEST(TextureSize, PaddingAndPowersOfTwo)
{
    // Padding adds a pixel on both sides, 100 + 2 = 102. Width 2048 gets none, and neither does
    // 2047 with mips, as 2049 would round up past 2048. Alpha bitmaps with both sides a power of
    // two, like 64 x 32, stay as they are, but 256 x 100 is padded. The name
    // "models/textures/wall" alone turns padding off.
    const SizeCase cases[] = {
        {"a", 100, 50, false, 1, 2, 102, 52, 1, 1, 0},
        {"a", 100, 50, false, 0, 2, 128, 64, 1, 1, 0},
        {"a", 100, 50, true, 1, 2, 102, 52, 1, 1, 2},
        {"a", 256, 100, true, 1, 2, 258, 102, 1, 1, 2},
        {"a", 2048, 1000, false, 0, 2, 2048, 1024, 0, 1, 0},
        {"a", 2047, 600, false, 0, 2, 2048, 1024, 0, 1, 0},
        {"a", 2047, 600, false, 1, 2, 2049, 602, 1, 1, 0},
        {"models/textures/wall", 300, 300, false, 1, 2, 300, 300, 0, 0, 3},
        {"a", 64, 32, true, 1, 2, 64, 32, 0, 0, 3},
        {"a", 100, 50, true, 1, 3, 100, 50, 0, 0, 3},
        {"a", 2048, 1024 + 7, true, 1, 1, 2048, 1033, 0, 1, 1},
    };
    for (const SizeCase& c : cases)
    {
        // A fresh zeroed record for each row, because the call writes pack_mode and one row must
        // not affect the next.
        cv_bitmap_t bitmap = {};
        bitmap.name = const_cast<char*>(c.name);
        bitmap.pixel_width = c.width;
        bitmap.pixel_height = c.height;
        bitmap.flags = c.alpha ? CV_BITMAP_FLAG_ALPHA : 0;
        bitmap.mip_levels = (uint16_t)c.mipLevels;
        bitmap.pack_mode = c.packMode;
        BitmapLoader loader;
        loader.bitmap = &bitmap;
        CVI_ChooseTextureSize(&loader);
        // Names the failing row, since the expectations below share their line numbers between
        // rows.
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << c.width << "x" << c.height << " mips " << c.mipLevels);
        EXPECT_EQ(loader.textureWidth, c.textureWidth);
        EXPECT_EQ(loader.textureHeight, c.textureHeight);
        EXPECT_EQ(loader.paddingX, c.paddingX);
        EXPECT_EQ(loader.paddingY, c.paddingY);
        EXPECT_EQ(bitmap.pack_mode, c.packModeAfter);
    }
}

TEST(TextureSize, BorderFillCopiesEdgesAndClearsAlphaWhenTheLoaderDecides)
{
    // A 2 x 1 image in a 4 x 3 texture.
    for (int packMode : {0, 2})
    {
        cv_bitmap_t bitmap = {};
        bitmap.pack_mode = packMode;
        BitmapLoader loader;
        loader.bitmap = &bitmap;
        loader.textureWidth = 4;
        loader.textureHeight = 3;
        loader.paddingX = 1;
        loader.paddingY = 1;
        // The 0xEE filler differs from every colour and alpha used here, so a border byte the fill
        // misses is noticed.
        std::vector<uint8_t> buffer(4 * 3 * 4, 0xEE);
        const uint8_t left[4] = {10, 20, 30, 40};
        const uint8_t right[4] = {50, 60, 70, 80};
        // With one pixel of padding the image begins at (1, 1), byte (1 * 4 + 1) * 4 = 20, and its
        // right pixel follows at 24.
        memcpy(&buffer[(1 * 4 + 1) * 4], left, 4);
        memcpy(&buffer[(1 * 4 + 2) * 4], right, 4);
        CVI_FillPadding(&loader, buffer.data());
        // Border pixels copy the alpha of the nearest edge pixel, except in mode 2, where the
        // border becomes transparent but keeps its colour.
        const uint8_t alpha = packMode == 2 ? 0 : 40;
        const uint8_t alphaRight = packMode == 2 ? 0 : 80;
        for (int y = 0; y < 3; ++y)
        {
            SCOPED_TRACE(testing::Message() << "pack mode " << packMode << " row " << y);
            const uint8_t* row = &buffer[(size_t)y * 16];
            // Rows 0 and 2 are border throughout. In row 1 the two middle pixels are the image
            // itself and must keep alpha 40 and 80 in both modes.
            const bool edgeRow = y != 1;
            EXPECT_EQ(row[0], 10);
            EXPECT_EQ(row[4 + 0], 10);
            EXPECT_EQ(row[8 + 0], 50);
            EXPECT_EQ(row[12 + 0], 50);
            EXPECT_EQ(row[3], packMode == 2 ? 0 : 40);
            EXPECT_EQ(row[4 + 3], edgeRow ? alpha : 40);
            EXPECT_EQ(row[8 + 3], edgeRow ? alphaRight : 80);
            EXPECT_EQ(row[12 + 3], packMode == 2 ? 0 : 80);
        }
    }
}

namespace
{
// Bitmaps whose pixels hold their index in every byte.
struct Images
{
    // The records point into pixels, and pointers points into the records, so neither vector may
    // grow once the constructor has run.
    std::vector<cv_bitmap_t> records;
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<cv_bitmap_t*> pointers;

    explicit Images(const std::vector<std::pair<int, int>>& sizes)
    {
        // Both vectors get their final size before any address is taken; growing them inside the
        // loop would leave earlier pointers dangling.
        records.resize(sizes.size());
        pixels.resize(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            // The value is the index plus one, so the first image holds 1 and cannot be confused
            // with the zero of an empty gap.
            pixels[i].assign((size_t)sizes[i].first * sizes[i].second * 4, (uint8_t)(i + 1));
            records[i].width = sizes[i].first;
            records[i].height = sizes[i].second;
            records[i].pixels = pixels[i].data();
            pointers.push_back(&records[i]);
        }
    }
};

// Packing allocates the pixels and the name for the caller, who frees both; the record itself is
// on the test's stack.
void FreeAtlas(cv_bitmap_t* atlas)
{
    CV_Core_Free(atlas->pixels);
    CV_Core_Free(atlas->name);
}
} // namespace

TEST_F(BitmapTableTest, OneSmallBitmapPacksInto64)
{
    Images images({{30, 30}});
    cv_bitmap_t atlas = {};
    ASSERT_TRUE(CVI_PackBitmaps(&atlas, images.pointers.data(), 1, 0, 0));
    EXPECT_EQ(atlas.width, 64);
    EXPECT_EQ(atlas.height, 64);
    EXPECT_STREQ(atlas.name, "atlas");
    EXPECT_EQ(atlas.pack_mode, CV_PACK_NO_PADDING);
    // The fill is the image area over the atlas area: 900 / 4096 is 0.22.
    EXPECT_EQ(CountLines("Fits into 64x64 (0.22 full)"), 1) << AllLines();
    EXPECT_EQ(CountLines("Successfully packed 1 bitmaps into 64x64 atlas."), 1);
    // The image starts two pixels in; the gap stays transparent black.
    EXPECT_EQ(atlas.pixels[(2 * 64 + 2) * 4], 1);
    EXPECT_EQ(atlas.pixels[(1 * 64 + 1) * 4 + 3], 0);
    // The image spans columns 2 to 31, so column 32 is the first one past it and must be empty.
    EXPECT_EQ(atlas.pixels[(2 * 64 + 32) * 4], 0);
    // The coordinates enclose just the image, without the gap: from 2 / 64 to (2 + 30) / 64.
    EXPECT_FLOAT_EQ(images.records[0].uv_left, 2.0f / 64);
    EXPECT_FLOAT_EQ(images.records[0].uv_top, 2.0f / 64);
    EXPECT_FLOAT_EQ(images.records[0].uv_right, 32.0f / 64);
    EXPECT_FLOAT_EQ(images.records[0].uv_bottom, 32.0f / 64);
    FreeAtlas(&atlas);
}

TEST_F(BitmapTableTest, EqualAreasPreferTheLaterCandidate)
{
    // Fits 128 x 64 (one row) and 64 x 128 (two rows), not 64 x 64.
    Images images({{60, 60}, {60, 60}});
    cv_bitmap_t atlas = {};
    // One row needs 2 + 60 + 2 + 60 = 124 columns, so 128 x 64 would do. Both candidates cover
    // 8192 pixels, and the tie goes to 64 x 128.
    ASSERT_TRUE(CVI_PackBitmaps(&atlas, images.pointers.data(), 2, 0, 0));
    EXPECT_EQ(atlas.width, 64);
    EXPECT_EQ(atlas.height, 128);
    // The second image starts at row 2 + 60 + 2 = 64, and its pixels hold 2.
    EXPECT_FLOAT_EQ(images.records[1].uv_top, 64.0f / 128);
    EXPECT_EQ(atlas.pixels[(64 * 64 + 2) * 4], 2);
    FreeAtlas(&atlas);
}

TEST_F(BitmapTableTest, TooLargeForTheLimitFailsAfterThreePasses)
{
    Images images({{3000, 2}});
    cv_bitmap_t atlas = {};
    // A limit of 0 stands for the default of 2048, which a width of 3000 cannot meet.
    EXPECT_FALSE(CVI_PackBitmaps(&atlas, images.pointers.data(), 1, 0, 0));
    EXPECT_EQ(
        CountLines("CVI_PackBitmaps unable to find large enough atlas size for 1 bitmaps (first bm size "
                   "3000x2). All bitmaps need to fit into 2048x2048 atlas for 100% cross-platform "
                   "compatibility."),
        1)
        << AllLines();
    // A failed call leaves no pixels behind, so there is nothing to free and the same record can
    // be used again below.
    EXPECT_EQ(atlas.pixels, nullptr);

    // A limit of its own is kept too.
    Images small({{100, 10}});
    // A width of 100 exceeds the limit of 64 but fits into 128.
    EXPECT_FALSE(CVI_PackBitmaps(&atlas, small.pointers.data(), 1, 64, 0));
    EXPECT_TRUE(CVI_PackBitmaps(&atlas, small.pointers.data(), 1, 128, 0));
    EXPECT_EQ(atlas.width, 128);
    EXPECT_EQ(atlas.height, 32);
    FreeAtlas(&atlas);
}
