// Bitmap sequences: numbered frames, generated sequence files with linked duplicate frames, manifest scaling.
#include "../BitmapTestSupport.h"

using cvtest::BitmapTableTest;

namespace
{
// The tests below pass this cache mode to each of their gets, so the checks read pixel memory
// rather than textures.
const int kPixels = CV_CACHE_PIXELS;

// A created bitmap of the fixture formula with one byte raised, saved to the path.
void WriteChangedImage(const std::string& path, int seed, int raise)
{
    CV_File_CreateDirectory(path.substr(0, path.rfind('/')).c_str());
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 0};
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap(("changed:" + path).c_str(), &desc);
    // A fatal assertion returns only from this helper and needs it to be void. The calling test
    // runs on with its file absent, so a later frame count fails as well.
    ASSERT_NE(bitmap, nullptr);
    bitmap->flags |= CV_BITMAP_FLAG_ALPHA;
    for (int i = 0; i < 16; ++i)
    {
        // Index i runs row by row through the 4 x 4 picture at four bytes a pixel: i = 6 is column
        // 2, row 1, written at byte 24.
        cvtest::BitmapFixturePixel(seed, i % 4, i / 4, bitmap->pixels + i * 4);
    }
    // Byte 21 is the second channel of pixel 5, at column 1, row 1. A raise of 0 leaves two files
    // of one seed with equal pixels; the cast wraps a sum above 255.
    bitmap->pixels[5 * 4 + 1] = (uint8_t)(bitmap->pixels[5 * 4 + 1] + raise);
    EXPECT_EQ(CV_Graphics_SaveBitmap(bitmap, path.c_str(), 100), 1);
    CV_Graphics_ReleaseBitmap(bitmap);
}
} // namespace

TEST_F(BitmapTableTest, NumberedFramesStopAfterTheMissesInARow)
{
    // Both patterns first find number 3, so numbering need not start at 0. In fx/ the third frame
    // is number 10, so single missing numbers are stepped over and only a run of them ends the
    // search.
    struct Case
    {
        const char* name;
        int frames;
        const char* first;
    } cases[] = {{"fx/fx_*.png", 3, "fx/fx_0003.png"}, {"gap/fx_*.png", 1, "gap/fx_0003.png"}};
    for (const Case& c : cases)
    {
        cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(c.name, kPixels);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->frame_count, c.frames) << c.name << AllLines();
        EXPECT_STREQ(bitmap->frames[0].name, c.first);
        EXPECT_EQ(bitmap->current_frame, 0);
        EXPECT_EQ(bitmap->width, 4);
        // The sequence's own pixels pointer is an alias of the current frame's, not a second copy.
        // Choosing another frame moves it, as the check after CV_Graphics_SetBitmapFrame shows.
        EXPECT_EQ(bitmap->pixels, bitmap->frames[0].pixels);
        for (int i = 0; i < c.frames; ++i)
        {
            EXPECT_EQ(bitmap->frames[i].current_frame, i);
            EXPECT_EQ(bitmap->frames[i].state, CV_BITMAP_STATE_READY);
            EXPECT_NE(bitmap->frames[i].pixels, nullptr);
        }
    }
    // This second get of the same name raises the count to 2, which is why two releases are needed
    // below before the frames go.
    cv_bitmap_t* fx = CV_Graphics_GetBitmapWithCacheMode("fx/fx_*.png", kPixels);
    EXPECT_STREQ(fx->frames[2].name, "fx/fx_0010.png");
    // The argument is an index into frames, not the number in the file name: 2 selects
    // fx_0010.png.
    CV_Graphics_SetBitmapFrame(fx, 2);
    EXPECT_EQ(fx->pixels, fx->frames[2].pixels);

    // Released: the frames go with the data.
    CV_Graphics_ReleaseBitmap(fx);
    CV_Graphics_ReleaseBitmap(fx);
    // The record can still be read after the last release, because a bitmap loaded from a file
    // keeps its slot in the table and loses only its data.
    EXPECT_EQ(fx->frames, nullptr);
    EXPECT_EQ(fx->frame_count, 0);
    EXPECT_EQ(fx->pixels, nullptr);
}

TEST_F(BitmapTableTest, AMissingSequenceFileIsGeneratedBesideItsFrames)
{
    // Seed and raise decide which frames match: 0 and 1 have equal pixels, 3 is 3 above 2 in one
    // byte, and 4 is 4 above 3 and 7 above 2. Frame 4 is therefore too far from both to be linked
    // to either.
    WriteChangedImage("user://anim/walk-0000.png", 1, 0);
    WriteChangedImage("user://anim/walk-0001.png", 1, 0);
    WriteChangedImage("user://anim/walk-0002.png", 2, 0);
    WriteChangedImage("user://anim/walk-0003.png", 2, 3);
    WriteChangedImage("user://anim/walk-0004.png", 2, 7);
    // No walk.bms exists yet, so this load has to collect the walk-NNNN.png files, pack them and
    // write the sequence file.
    cv_bitmap_t* walk = CV_Graphics_GetBitmapWithCacheMode("user://anim/walk.bms", kPixels);
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(CV_File_FileExists("user://anim/walk.bms"));
    ASSERT_EQ(walk->frame_count, 5) << AllLines();
    ASSERT_NE(walk->atlas, nullptr);
    EXPECT_NE(walk->atlas->pixels, nullptr);
    // Equal frames (within 3 per channel) share one place in the atlas; frame 4 differs by 4 from frame 3.
    auto sameRect = [](const cv_bitmap_t& a, const cv_bitmap_t& b)
    { return a.uv_left == b.uv_left && a.uv_top == b.uv_top && a.uv_right == b.uv_right; };
    EXPECT_TRUE(sameRect(walk->frames[0], walk->frames[1]));
    EXPECT_TRUE(sameRect(walk->frames[2], walk->frames[3]));
    EXPECT_FALSE(sameRect(walk->frames[0], walk->frames[2]));
    EXPECT_FALSE(sameRect(walk->frames[3], walk->frames[4]));
    EXPECT_EQ(walk->width, 4);
    EXPECT_EQ(walk->state, CV_BITMAP_STATE_READY);

    // Later loads read the file and generate nothing.
    CV_Graphics_RemoveBitmapHandle(walk);
    // "Fits into" is logged while an atlas is being packed, so an unchanged count after the reload
    // shows that no packing took place.
    const int lines = CountLines("Fits into");
    cv_bitmap_t* again = CV_Graphics_GetBitmapWithCacheMode("user://anim/walk.bms", kPixels);
    ASSERT_EQ(again->frame_count, 5);
    EXPECT_EQ(CountLines("Fits into"), lines);
    EXPECT_TRUE(sameRect(again->frames[2], again->frames[3]));
}

TEST_F(BitmapTableTest, ManifestHeightScalesEveryFrame)
{
    // The number follows an underscore here and a hyphen in the walk frames; both forms are
    // collected for a .bms name.
    WriteChangedImage("user://anim/run_0000.png", 1, 0);
    WriteChangedImage("user://anim/run_0001.png", 2, 0);
    {
        cv_file_t* file = CV_File_OpenFile("user://manifest-anim.xml", "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"images\">\n"
                                 "<node id=\"user://anim/run.bms\" h=\"2\"/>\n</array>\n</root>\n";
        CV_File_WriteFile(text.data(), text.size(), file);
        CV_File_CloseFile(file);
    }
    // The manifest is added before the first get, so its h="2" is known when the frames are
    // loaded.
    CVI_AddManifest("user://manifest-anim.xml");
    cv_bitmap_t* run = CV_Graphics_GetBitmapWithCacheMode("user://anim/run.bms", kPixels);
    ASSERT_EQ(run->frame_count, 2) << AllLines();
    for (int i = 0; i < 2; ++i)
    {
        // Height 4 is scaled to 2, a factor of 0.5, and the width follows from 4 to 2. The stored
        // pixels are not resampled: pixel_height stays 4.
        EXPECT_EQ(run->frames[i].width, 2);
        EXPECT_EQ(run->frames[i].height, 2);
        EXPECT_EQ(run->frames[i].pixel_height, 4);
    }
    EXPECT_EQ(run->height, 2);
}

TEST_F(BitmapTableTest, GenerationUnderResFailsToWrite)
{
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode("res://fx/fx.bms", kPixels);
    // A failed load still returns a record, so a non-null pointer does not tell a caller that the
    // bitmap has data.
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(CV_File_FileExists("res://fx/fx.bms"));
    // One failure is logged at three levels, by the writer, the generator and the load. Each line
    // must appear exactly once, so a retry would fail the test.
    EXPECT_EQ(CountLines("ImageWriter: failed to open file 'res://fx/fx.bms'."), 1);
    EXPECT_EQ(CountLines("BitmapLoader: failed to generate a BMS file - 'res://fx/fx.bms'."), 1)
        << AllLines();
    EXPECT_EQ(CountLines("Failed to load bitmap 'res://fx/fx.bms'."), 1);
}
